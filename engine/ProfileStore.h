// The profile store: profile records as sealed registry values below the per-install key,
// the station list, the access-point and mesh profiles with their defaults.
#pragma once

#include "engine/ProfileRecord.h"

#include <windows.h>

#include <string>

// The station list as GetDefaultProfile last read it, and the MAP mesh profile's SSID.
extern ProfileRecord g_ProfileList[kMaxProfiles];
extern char g_MeshMapSsid[36];

// "Software\Tandrel\<install>\Profile\<adapter id>".
std::string ProfileKeyPath();
// The key single values live in: the profile key, or the per-install key itself while
// UIType is 1 and g_SwMode is 2.
std::string ProfileValueKeyPath();

// 1 and the record filled; 0 when missing or not valid, and then the record is untouched.
// *last (when given) is set to the value's last-in-list mark whenever the key opened
// (false for a missing value).
int ReadProfileValue(ProfileRecord* record, const char* name, bool* last);
// The station list "Profile0", "Profile1", ... into records (capacity kMaxProfiles); a
// damaged value is skipped, the list ends at a missing number or after the last mark.
int ReadProfileList(ProfileRecord* records);
// Seals and stores one value; a missing key or a failure leaves the registry unchanged.
void WriteProfileValue(const ProfileRecord* record, const char* name, bool last);
// Stores the whole list, then removes the numbers from count up.
void WriteProfileList(const ProfileRecord* records, int count);
// For tests: called on the writing thread at the start of every WriteProfileList with its
// arguments (null: none). It may block, to hold a writer.
using ProfileListWriteHook = void (*)(const ProfileRecord* records, int count);
void SetProfileListWriteHook(ProfileListWriteHook hook);

// The default of the station list, read into g_ProfileList; nullptr when none.
ProfileRecord* GetDefaultProfile();

// The access-point profile ("SPProfile" with UIType 1, else "Access Point Mode"); with a
// mesh role the mesh profile. Always gives a usable record, made and stored when missing.
void LoadAPProfile(ProfileRecord* record);
void SaveAPProfile(ProfileRecord* record);
// The mesh profile of g_MeshRole; only while the library is initialised.
void LoadMeshProfile(ProfileRecord* record);
// Names the record after the role and stores it.
void SaveMeshProfile(ProfileRecord* record);

// The registry's computer name into text (256 bytes, always terminated; empty on failure).
LONG ReadComputerName(char* text);
