// Platform helpers: the Windows version, the program folder, the message pump used inside
// waits, adapter arrival notices, the link duration text and process counting.
#pragma once

#include <windows.h>

#include <string>

#include "engine/OsVersion.h"
#include "framework/Wait.h"  // PumpMessages and the dispatching waits

// Sets g_OsCode, g_OsName and g_OsServicePack from the running system; 0 when the
// version cannot be read.
int DetectOSVersion();
// The same from a given version record (tests inject one).
void ApplyOsVersion(const OSVERSIONINFOA& info, bool is64Bit);

// The program folder with a trailing backslash.
std::string GetAppDir();


// Asks for device-interface notices of network adapters (WM_DEVICECHANGE) for the window.
int RegisterAdapterNotification(HWND window);

// "hh:mm:ss" since the start point; the first call or restart sets the start point.
int FormatElapsedTime(char* out, size_t size, bool restart);

// Closes a Toolhelp snapshot unless it is INVALID_HANDLE_VALUE.
void CloseSnapshotHandle(HANDLE snapshot);

// Number of running processes whose executable name begins with the prefix (any case).
int CountProcessesNamed(const char* prefix);
int CountDhcpHelperProcesses();
