// Switching the adapter between station and access-point mode, and connection sharing.
//
// Three kinds of worker, at most one of each at a time: the switch to station, the switch to
// access point and the sharing set-up on a public connection. Each kind has its idle event
// (engine/Globals.h), reset by the starter on the user-interface thread and set by the worker
// at its end; the workers keep the exit rule of engine/WorkerExit.h and hand their results to
// the main timer through g_StationResultPending, g_APResultPending and g_ReloadSettings.
#pragma once

#include "framework/Afx.h"

#include <string>

// Start the switch worker of that kind unless one already runs (its idle event is reset);
// return false, logged, when one runs. Called on the user-interface thread.
bool StartStationSwitchThread();
bool StartApSwitchThread();

// Shares the named public connection with the access point; a newer request wins.
void EzSetupNicSetPublic(const char* publicName);
// Drops a running sharing set-up without a new name.
void CancelPublicNicSetup();
// Starts the DHCP server program of the program folder with "-v" or "-q", hidden.
bool StartDhcpServerProgram(const char* option);
// The same from the given folder (with its trailing backslash): REVUVOR.exe there by its full
// path, quoted, without a shell. Any option but "-v" and "-q" is refused.
bool StartDhcpServerProgramFrom(const std::string& folder, const char* option);

// The worker procedures (parameter: the main window, or null; result 0).
UINT SWtoStationThread(LPVOID mainWindow);
UINT SWtoAPThread(LPVOID mainWindow);
UINT EzSetupNicSetPublicThread(LPVOID);

// The adapter's IP address text as Ostrel reports it; empty when it is not found.
std::string ReadAdapterIp();

// The name of the newest sharing request and the running sharing worker's thread object
// (only tell null from not null). Both are guarded inside Switching.cpp: use
// EzSetupNicSetPublic and CancelPublicNicSetup.
extern char g_PublicNicName[128];
extern CWinThread* g_pPublicNicThread;
