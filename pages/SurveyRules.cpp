// The survey page's rules over SiteSurveyEntry records.
#include "pages/SurveyRules.h"

#include <algorithm>
#include <cstring>
#include <utility>

// Turns raw survey records into what the list shows and what a double-click needs. The survey
// thread first cuts the reported count to the array's capacity and sorts the entries by channel
// and SSID; the page then asks for the column texts row by row. A double-clicked entry becomes a
// new profile record, with its authentication and cipher settled where the entry allows it. The
// functions keep no state between calls and work on the caller's records, of which only sorting
// and swapping change any.
int ClampSurveyCount(int reported)
{
    return std::clamp(reported, 0, kSurveyCapacity);
}

std::string SurveySsid(const SiteSurveyEntry& entry)
{
    return std::string(entry.Ssid, strnlen(entry.Ssid, 32));
}

int CompareSurveyEntries(const SiteSurveyEntry& a, const SiteSurveyEntry& b)
{
    // Comparing instead of subtracting gives the right sign for any two channel values.
    if (a.Channel != b.Channel)
        return a.Channel < b.Channel ? -1 : 1;
    const size_t la = strnlen(a.Ssid, 32), lb = strnlen(b.Ssid, 32);
    int c = std::memcmp(a.Ssid, b.Ssid, std::min(la, lb));  // memcmp compares unsigned bytes
    if (c != 0)
        return c;
    // The common part is equal here, so the length decides: "net" comes before "network".
    return la < lb ? -1 : la > lb ? 1 : 0;
}

void SwapSurveyEntries(SiteSurveyEntry& a, SiteSurveyEntry& b)
{
    std::swap(a, b);
}

void SortSurveyEntries(SiteSurveyEntry* entries, int first, int last)
{
    // An empty or single-entry range (first >= last) ends at once.
    while (first < last) {
        if (last - first == 1) {
            if (CompareSurveyEntries(entries[first], entries[last]) > 0)
                SwapSurveyEntries(entries[first], entries[last]);
            return;
        }
        // Lomuto partition around the first element: equal ones go to its left.
        int store = first;
        // Entries first + 1 to store are not above the pivot, those from store + 1 up to i are.
        // Equal entries may change their order, so the sort is not stable.
        for (int i = first + 1; i <= last; ++i)
            if (CompareSurveyEntries(entries[i], entries[first]) <= 0)
                SwapSurveyEntries(entries[++store], entries[i]);
        // Puts the pivot in its final place. Both sides leave out store, so each pass shrinks the
        // range and the loop ends.
        SwapSurveyEntries(entries[first], entries[store]);
        // Recurse into the smaller side, loop over the larger: the stack stays shallow.
        if (store - first < last - store) {
            SortSurveyEntries(entries, first, store - 1);
            first = store + 1;
        } else {
            SortSurveyEntries(entries, store + 1, last);
            last = store - 1;
        }
    }
}

std::string SurveySignalText(unsigned signal, unsigned random)
{
    static const int kWeak[4] = {10, 20, 24, 28};
    // Signal 15 with random 6 gives index 6 % 4 = 2 and shows "24%". Values 0, 1 and 40 upward
    // show as they are.
    int shown = signal >= 2 && signal <= 39 ? kWeak[random % 4] : static_cast<int>(signal);
    return std::to_string(shown) + "%";
}

namespace {
std::string JoinNames(uint32_t mask, const uint32_t (&bits)[4], const std::string (&names)[4])
{
    // With the cipher bits of SurveySecurityText a mask of 0x14 gives "TKIP/AES"; bits outside the
    // table are ignored.
    std::string list;
    for (int i = 0; i < 4; ++i)
        if (mask & bits[i])
            list += (list.empty() ? "" : "/") + names[i];
    return list;
}
}  // namespace

std::string SurveySecurityText(const SiteSurveyEntry& entry, const SurveyTexts& texts)
{
    static const uint32_t kCipherBits[4] = {0x2, 0x4, 0x10, 0x20};
    static const uint32_t kKeyBits[4] = {0x2, 0x4, 0x20, 0x40};
    std::string text;
    if (entry.Privacy == 0)
        text = texts.none;
    else if (!(entry.SecurityInfo & 0x2))
        text = texts.wep;
    else {
        std::string keys = JoinNames(entry.KeyManagement, kKeyBits, texts.keyManagement);
        std::string ciphers = JoinNames(entry.PairwiseCipher, kCipherBits, texts.ciphers);
        // One empty side makes the whole text the "none" text. The joined text can reach 99 + 3 +
        // 99 characters, so the return cuts it again.
        text = keys.empty() || ciphers.empty() ? texts.none : keys.substr(0, 99) + " - " + ciphers.substr(0, 99);
    }
    return text.substr(0, 99);
}

std::string SurveyTypeText(const SiteSurveyEntry& entry, bool meshRow, const SurveyTexts& texts)
{
    return meshRow ? texts.mesh : entry.NetworkType == 0 ? texts.ibss : texts.infrastructure;
}

const char* SurveyModeText(uint32_t wirelessMode)
{
    switch (wirelessMode) {
    case 1: return "B";
    case 2: return "G";
    case 3: return "A";
    case 4: case 5: return "N,G";
    case 6: return "N,A";
    default: return "";
    }
}

ProfileRecord BuildSurveyProfile(const SiteSurveyEntry& entry, bool meshMode, int meshRole, const char* meshMapSsid)
{
    ProfileRecord r;
    // The SSID copies below write no terminator, so the bytes after them rely on this zero fill,
    // as do the fields that are not set here.
    std::memset(&r, 0, sizeof r);
    const std::string ssid = SurveySsid(entry);
    std::memcpy(r.ProfileName, ssid.data(), ssid.size());
    std::memcpy(r.Ssid, ssid.data(), ssid.size());
    if (meshMode) {
        std::memcpy(r.MeshId, ssid.data(), ssid.size());
        if (meshRole == 2) {
            // Clears the entry's SSID first, so that a shorter replacement leaves no tail of it.
            // MeshId keeps the entry's own name.
            std::memset(r.Ssid, 0, sizeof r.Ssid);
            std::memcpy(r.Ssid, meshMapSsid, strnlen(meshMapSsid, 32));
        }
    }
    std::memcpy(r.Bssid, entry.Bssid, 6);
    r.Channel = entry.Channel;
    r.SetPrivacy(entry.Privacy != 0 ? 1 : 0);
    r.SetInfrastructure(entry.NetworkType == 0 ? 0 : 1);
    r.SecurityInfo = static_cast<int32_t>(entry.SecurityInfo);
    r.GroupCipher = static_cast<int32_t>(entry.GroupCipher);
    r.PairwiseCipher = static_cast<int32_t>(entry.PairwiseCipher);
    r.KeyManagement = static_cast<int32_t>(entry.KeyManagement);
    // For an ad hoc entry the pairwise cipher supplies the key management: cipher 0x4 adds key bit
    // 0x4, which then gives authentication mode 2. Cipher bit 0x4 wins over 0x10.
    if (entry.NetworkType == 0) {
        if (r.PairwiseCipher & 0x4)
            r.KeyManagement |= 0x4;
        else if (r.PairwiseCipher & 0x10)
            r.KeyManagement |= 0x10;
        if (r.KeyManagement & 0x4)
            r.SetAuthMode(2);
        else if (r.KeyManagement & 0x40)
            r.SetAuthMode(3);
        else if (r.KeyManagement & 0x10)
            r.SetAuthMode(2);
    }
    // ApAuthSelection takes this value as the sign of a survey record and derives the entry from
    // the key management and cipher.
    r.DefaultKeyId = kKeyIdNotChosen;
    r.OfferedCombos = static_cast<int32_t>(entry.OfferedCombos);
    // Exactly the two bits 0x4 and 0x40 leave the choice open, so the offered combinations settle
    // it. The table order is the preference: OfferedCombos 0x22 matches 0x20 before 0x2 and gives
    // mode 3, keys 0x40, cipher 2, pairwise 0x4. Without a match the record keeps both bits.
    if (r.KeyManagement == 0x44) {
        struct Pick { int32_t combo; unsigned auth; int32_t keys; unsigned cipher; int32_t pairwise; };
        static const Pick kPicks[] = {{0x40, 3, 0x40, 3, 0x10}, {0x20, 3, 0x40, 2, 0x4},
                                      {0x2, 2, 0x4, 2, 0x4}, {0x4, 2, 0x4, 3, 0x10}};
        for (const Pick& p : kPicks)
            if (r.OfferedCombos & p.combo) {
                r.SetAuthMode(p.auth);
                r.KeyManagement = p.keys;
                r.SetCipher(p.cipher);
                r.PairwiseCipher = p.pairwise;
                break;
            }
    }
    r.ValidateServer = 0;
    r.CcxRadioMeasurement = 1;
    return r;
}
