// Applying a profile: the sequence of driver-access calls that makes the adapter join (or, as
// an access point or mesh node, serve) the network of one ProfileRecord, and the small
// registry readers of the access-point station lists.
#pragma once

#include "engine/ProfileRecord.h"

#include <atomic>
#include <functional>

// Set at the end of every full run to the applied record's Use8021X bit; read by the
// status page's authentication monitor.
extern std::atomic<bool> g_Linked8021X;

// True once a newer request has taken over the run; it is tested before every step, and a
// run that is told so makes no further driver call. Empty: the run is never superseded.
using LinkSuperseded = std::function<bool()>;

// Applies the profile of that name from a list of one record (the link thread passes its
// copy of g_CurrentProfile). May clear Use8021X in the record (access point). No result:
// success shows in the link. A record whose credentials or passphrase cannot be passed
// whole is not applied at all: the SSID is never set for it.
void LinkProfile(ProfileRecord* list, const char* name, const LinkSuperseded& superseded = {});
// The same for the Windows versions before Windows 2000 (g_OsCode below 103).
void LinkProfileLegacy(ProfileRecord* list, const char* name, const LinkSuperseded& superseded = {});

// The Windows logon credentials as the driver-access library knows them. They hold a
// password: wipe them with WipeLogonCredentials as soon as they are used.
struct LogonCredentials
{
    char User[100];
    char Password[100];
    char Domain[100];
};
void GetLogonCredentials(LogonCredentials* out);
void WipeLogonCredentials(LogonCredentials* credentials);

// The driver's power save mode and rates set back as the driver reports them (the first
// rate value as a truth value): part of every link and of the parking.
void ReapplyPowerSave();
void ReapplyRates();

// The last call of every run: waits up to 50 x 100 ms for a running site survey, then the
// SSID (outside mesh mode, or as a mesh access point) and in mesh mode the mesh ID. A run
// superseded before or during the wait sets nothing and gets false.
bool SetSsidOrMeshId(const char* ssid, const char* meshId, const LinkSuperseded& superseded = {});

// Station-list entries count only as REG_BINARY values of exactly their size; any other
// value is skipped with a log line.
// "LOCKED_STA_ADDRESS%d" (6 bytes) and "SET_DATA_RATE_STA%d" (8 bytes) with %d = n from
// Software\Tandrel\<install>: Missing ends a numbered list, Skipped does not.
enum class StationEntry { Missing, Skipped, Read };
StationEntry ReadLockedStaAddress(int n, unsigned char out[6]);
StationEntry ReadDataRateSta(int n, unsigned char out[8]);
// Counts the 6-byte entries of ...\<install>\<adapter id>\MP_FILTER and, when out is
// given, copies at most capacity of them into it (6 bytes each); the list ends at a value
// that cannot be read whole (a name over 49 characters, data over 6 bytes). Returns the
// count: all entries without out, at most capacity with it; 0 when the key does not open.
int ReadMpFilterList(unsigned char* out, int capacity);

// True when the text holds a Big5 double-byte pair (lead 0xA1-0xF9, trail 0x40-0x7F or
// 0xA1-0xFE).
bool HasDoubleByteText(const char* text);
