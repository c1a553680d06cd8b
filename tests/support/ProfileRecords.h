// Test support: profile records as the tests make them.
#pragma once

#include "engine/ProfileRecord.h"

#include <cstring>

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
