// Registry settings (per-install key with the base key as fallback) and INI texts.
#pragma once

#include <windows.h>

#include <string>

// The base key under HKEY_LOCAL_MACHINE; the per-install key is below it.
constexpr const char kTandrelKey[] = "Software\\Tandrel";

// "Software\Tandrel\" + the install name.
std::string PerInstallKeyPath();

// Reads one REG_SZ value. With the base key kTandrelKey the per-install key is asked
// first. The buffer always ends up terminated: a missing value, a value of another
// type or one that does not fit with its terminator reads as empty.
void ReadSetting(const char* name, char* buffer, const char* baseKey, DWORD size);

// Stores one REG_SZ value (with its terminator) in the per-install key, or in the base
// key when the per-install key does not open. Keys are never created here.
void WriteSetting(const char* name, const char* text);

// A flag setting is on only when its text reads as the number 1.
bool IsSettingOn(const char* text);

// One INI text into the shared 512-byte g_IniText: for the user-interface thread.
const char* ReadIniString(const char* file, const char* section, const char* key, const char* defaultText);
// The same into the caller's buffer: for worker threads.
const char* ReadIniString(const char* file, const char* section, const char* key, const char* defaultText,
                          char* buffer, DWORD size);

extern char g_IniText[512];

// Zeroes 255 bytes of the destination and copies at most 254 characters into it.
char* CopyTextBuffer(const char* source, char* destination);

// The DHCP server address of the access point: "DHCPServIP" re-formatted when it holds four
// numbers 0-255, else (missing, empty or anything else) "192.168.159.1".
std::string ReadDhcpServerIp();
