// Test support: profile records as the tests make them.
#pragma once

#include "engine/Globals.h"
#include "engine/ProfileRecord.h"
#include "engine/ProfileStore.h"

#include <cstdio>
#include <cstring>
#include <string>

// An open infrastructure profile of that name and SSID.
inline ProfileRecord OpenProfile(const char* name, const char* ssid, uint16_t channel = 1)
{
    ProfileRecord r = {};
    std::strncpy(r.ProfileName, name, sizeof r.ProfileName - 1);
    std::strncpy(r.Ssid, ssid, sizeof r.Ssid - 1);
    r.SetInfrastructure(1);
    r.Channel = channel;
    return r;
}

// The station list of an installation and adapter holds one open profile, its default.
inline void StoreDefaultProfile(const std::string& installName, const char* driverPath, const char* name,
                                const char* ssid, uint16_t channel)
{
    g_InstallName = installName;
    std::snprintf(g_DriverPath, sizeof g_DriverPath, "%s", driverPath);
    ProfileRecord profile = OpenProfile(name, ssid, channel);
    profile.SetDefault(1);
    WriteProfileList(&profile, 1);
}
