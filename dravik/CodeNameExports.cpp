// The code-name exports: a name into the caller's buffer, narrow or wide.
#include "dravik/CodeNames.h"
#include "dravik/Dravik.h"

#include <algorithm>
#include <cstring>

namespace {

BOOLEAN Describe(const char* name, BYTE wide, DWORD size, void* buffer)
{
    if (!name)
        return 0;
    if (!wide) {
        if (size == 0)
            return 1;
        size_t n = std::strlen(name);
        if (n + 1 > size)
            n = size - 1;
        std::memcpy(buffer, name, n);
        static_cast<char*>(buffer)[n] = '\0';
        return 1;
    }
    // At most size / 2 - 1 characters (a longer name is cut); the last whole slot ends the text.
    DWORD slots = size / 2;
    if (slots == 0)
        return 1;
    wchar_t converted[dravik::kCodeNameSize] = {};
    int length = ::MultiByteToWideChar(CP_ACP, 0, name, -1, converted, dravik::kCodeNameSize);
    DWORD n = length > 0 ? static_cast<DWORD>(length) : 0;  // with the NUL
    auto* text = static_cast<wchar_t*>(buffer);
    std::memcpy(text, converted, std::min(n, slots - 1) * sizeof(wchar_t));
    text[slots - 1] = L'\0';
    return 1;
}

}  // namespace

BOOLEAN DRAVIKAPI DravikGetErrorCodeDescription(DWORD code, BYTE wide, DWORD size, void* buffer)
{
    return Describe(dravik::ErrorCodeName(code), wide, size, buffer);
}

BOOLEAN DRAVIKAPI DravikGetSDErrorCodeDescription(DWORD code, BYTE wide, DWORD size, void* buffer)
{
    return Describe(dravik::SDErrorCodeName(code), wide, size, buffer);
}

BOOLEAN DRAVIKAPI DravikGetStatusCodeDescription(DWORD code, BYTE wide, DWORD size, void* buffer)
{
    return Describe(dravik::StatusCodeName(code), wide, size, buffer);
}
