// Test support: the simulated world of Dravik's tests.
#include "tests/dravik/TestWorld.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

const char* const kDevicePort = "{6B1F0C2A-5D3E-4A7B-9C21-0E8F4A6D3B10}";
const char* const kGoPort = "{6B1F0C2A-5D3E-4A7B-9C21-0E8F4A6D3B20}";
const char* const kClientPort = "{6B1F0C2A-5D3E-4A7B-9C21-0E8F4A6D3B30}";

bool ResetTestWorld(const std::string& changes, double worldScale)
{
    // Built once per process, so later calls reset the same world while test processes running
    // side by side keep to their own.
    static const std::string world = "dravik_tests_" + std::to_string(::GetCurrentProcessId());
    char error[256] = {};
    // The order counts: open, reset to the default, then apply the changes on top. The first step
    // to fail skips the rest, and its error is printed.
    if (!Sim_OpenWorld(world.c_str()) || !Sim_ResetWorld(nullptr) ||
        (!changes.empty() && !Sim_ApplyScenario(changes.c_str()))) {
        Sim_GetLastError(error, sizeof error);
        std::fprintf(stderr, "scenario: %s\n", error);
        return false;
    }
    // Set after the scenario, so worldScale wins over a time scale in the text.
    Sim_SetTimeScale(worldScale);
    ClearRecords();
    return true;
}

std::vector<std::string> DriverRequests()
{
    std::vector<std::string> out;
    char text[512];
    for (int i = 0, n = Sim_GetDriverRequestCount(); i < n; ++i)
        if (Sim_GetDriverRequest(i, text, sizeof text))
            out.push_back(text);
    return out;
}

std::vector<std::string> RecordedCalls(const char* prefix)
{
    std::vector<std::string> out;
    char text[512];
    // An empty prefix has length 0 and matches any call.
    for (int i = 0, n = Sim_GetCallCount(); i < n; ++i)
        if (Sim_GetCall(i, text, sizeof text, nullptr, nullptr, nullptr) && std::strncmp(text, prefix, std::strlen(prefix)) == 0)
            out.push_back(text);
    return out;
}

void ClearRecords()
{
    Sim_ClearCalls();
    Sim_ClearDriverRequests();
}

std::string WlanState(int iface, const char* key)
{
    // Zeroed, so the result is terminated text even if nothing is written.
    char text[8192] = {};
    Sim_GetWlanState(iface, key, text, sizeof text);
    return text;
}
