// Test support: a fresh simulated world without delays and the driver-access library
// bound to its first adapter, with the adapter globals as the adapter start sets them.
#pragma once

#include "engine/Calvora.h"
#include "engine/Globals.h"
#include "sim/SimControl.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

// False when the scenario has an error or the adapter does not initialise.
inline bool StartFirstAdapter(const std::string& scenario)
{
    if (!Sim_ResetWorld(scenario.c_str()))
        return false;
    Sim_SetTimeScale(0);
    auto list = std::make_unique<AdapterList>();
    std::memset(list.get(), 0, sizeof(AdapterList));
    QV_GetAdapterList(list.get(), 0);
    QV_SetDefaultAdapterIndex(0);
    if (QV_Initialize(0) != 1)
        return false;
    std::memset(g_DriverPath, 0, sizeof g_DriverPath);
    QV_GetDriverPath(g_DriverPath);
    std::snprintf(NicGuid, sizeof NicGuid, "%s", list->Names[0]);
    return true;
}
