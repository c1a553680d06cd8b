// Test support: a GUID from its "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" text (links ole32).
#pragma once

#include <windows.h>

#include <objbase.h>

inline GUID GuidFromText(const char* text)
{
    wchar_t wide[40] = {};
    ::MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 40);
    GUID g{};
    ::CLSIDFromString(wide, &g);
    return g;
}
