// The survey page's rules over SiteSurveyEntry records: the order of the list, the texts of
// its columns and the profile a double-click makes. SSIDs come from the air: every rule here
// reads at most 32 bytes of one, whether or not a NUL follows.
#pragma once

#include "engine/ProfileRecord.h"
#include "engine/VendorRecords.h"

#include <string>

constexpr int kSurveyCapacity = 100;

// The reported count as the array can hold it: 0..100 (a negative count lists nothing).
int ClampSurveyCount(int reported);

// The entry's SSID: at most 32 bytes, up to a NUL.
std::string SurveySsid(const SiteSurveyEntry& entry);

// Order by channel, then SSID by unsigned bytes (a prefix first). <0, 0 or >0.
int CompareSurveyEntries(const SiteSurveyEntry& a, const SiteSurveyEntry& b);
void SwapSurveyEntries(SiteSurveyEntry& a, SiteSurveyEntry& b);
// In-place quicksort of entries first..last (inclusive), first element as pivot.
void SortSurveyEntries(SiteSurveyEntry* entries, int first, int last);

// The signal column: "%d%%"; 2 to 39 show as 10, 20, 24 or 28 by the random number.
std::string SurveySignalText(unsigned signal, unsigned random);

// The texts of the security and type columns, read once from String.ini.
struct SurveyTexts {
    std::string none = "None", wep = "WEP";
    std::string ciphers[4] = {"WEP-40", "TKIP", "AES", "WEP-104"};
    std::string keyManagement[4] = {"WPA 802.1x", "WPA Pre-SharedKey", "WPA2 802.1x", "WPA2 Pre-SharedKey"};
    std::string ibss = "IBSS", infrastructure = "Infrastructure", mesh = "Mesh";
};
// The security column, cut to the 99 characters its work texts hold.
std::string SurveySecurityText(const SiteSurveyEntry& entry, const SurveyTexts& texts);
// The type column; a mesh row is a type-2 entry in mesh mode.
std::string SurveyTypeText(const SiteSurveyEntry& entry, bool meshRow, const SurveyTexts& texts);
// The mode column: "B", "G", "A", "N,G", "N,A" or empty.
const char* SurveyModeText(uint32_t wirelessMode);

// The new profile of a double-clicked entry. Any non-zero Privacy means encrypted.
// meshMapSsid: in mesh mode as MAP (role 2) the SSID of the record.
ProfileRecord BuildSurveyProfile(const SiteSurveyEntry& entry, bool meshMode, int meshRole, const char* meshMapSsid);
