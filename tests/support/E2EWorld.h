// End-to-end test support: waiting on another program, and the shared world as it reads.
#pragma once

#include "sim/SimControl.h"

#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>

// True once the condition holds, looking every 20 ms for up to ms.
inline bool Eventually(const std::function<bool()>& condition, DWORD ms)
{
    for (DWORD waited = 0; waited < ms; waited += 20, ::Sleep(20)) {
        if (condition())
            return true;
    }
    return condition();
}

// A value of the world's first adapter.
inline std::string World(const char* key)
{
    char text[256] = {};
    Sim_GetState(0, key, text, sizeof text);
    return text;
}

// The world's last calls, for a failure's message.
inline std::string LastCalls(int count = 60)
{
    std::string calls;
    char text[300];
    for (int i = std::max(0, Sim_GetCallCount() - count); i < Sim_GetCallCount(); ++i) {
        if (Sim_GetCall(i, text, sizeof text, nullptr, nullptr, nullptr))
            calls += std::string(text) + "\n";
    }
    return calls;
}
