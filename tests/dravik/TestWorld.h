// Test support for Dravik's tests: a simulated world of the test process's own, made fresh per
// test from the default scenario plus a test's changes, and what the world recorded.
#pragma once

#include "sim/SimControl.h"

#include <string>
#include <vector>

// Interfaces of the default scenario: the device port, the GO port and the client port.
extern const char* const kDevicePort;
extern const char* const kGoPort;
extern const char* const kClientPort;

// A fresh world: the default scenario, then `changes` (scenario text) applied, no delays
// unless worldScale says otherwise. False (with the error) when the scenario is refused.
bool ResetTestWorld(const std::string& changes = "", double worldScale = 0);
// The driver's record of requests, oldest first.
std::vector<std::string> DriverRequests();
// The recorded calls of the stand-ins that begin with prefix.
std::vector<std::string> RecordedCalls(const char* prefix = "");
void ClearRecords();
std::string WlanState(int iface, const char* key);
