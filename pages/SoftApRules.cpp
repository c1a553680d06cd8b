// The Soft AP page's portable rules.
#include "pages/SoftApRules.h"

#include "engine/FieldText.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {
bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

constexpr int32_t kAdHocAesKeyMgmt = 0x10;  // an ad hoc network's AES key management

bool BothHighBits(int32_t characteristics)
{
    // Comparing with the whole mask demands both bits: 0x100000 alone gives false, which a plain
    // non-zero test would not.
    return (characteristics & 0x300000) == 0x300000;
}

bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    // The sizes are compared first, since std::equal reads as many characters of b as a holds. The
    // unsigned char parameters keep bytes above 0x7F from reaching std::tolower as negative
    // values, which it does not allow.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}
}  // namespace

bool IsUsableServerAddress(const Quad& q)
{
    return q[0] >= 1 && q[0] <= 223 && q[0] != 127 && q[3] >= 1 && q[3] <= 253;
}

LeaseRange LeaseRangeFor(const Quad& server)
{
    Quad first = server, last = server;
    first[3] = std::min(server[3] + 1, 254);
    last[3] = 254;
    return {FormatQuad(first), FormatQuad(last)};
}

std::string EntryName(const IcsConnectionEntry& e)
{
    return FieldText(e.ConnectionName, sizeof e.ConnectionName);
}

std::string EntryDevice(const IcsConnectionEntry& e)
{
    return FieldText(e.DeviceName, sizeof e.DeviceName);
}

bool IsConnected(const IcsConnectionEntry& e)
{
    return e.Status == 2;
}

bool IsUsableConnection(const IcsConnectionEntry& e)
{
    return !Contains(EntryName(e), "1394") && e.Characteristics != 0 && e.Characteristics != 9 &&
           !BothHighBits(e.Characteristics);
}

std::vector<IcsConnectionEntry> UsableConnections(const IcsConnectionEntry* entries, int count)
{
    std::vector<IcsConnectionEntry> usable;
    // The clamp bounds the reads as well: a reported count of 12 reads ten entries, and a negative
    // one reads none.
    for (int i = 0; i < std::clamp(count, 0, 10); ++i) {
        if (IsUsableConnection(entries[i]))
            usable.push_back(entries[i]);
    }
    return usable;
}

int OtherEntryImage(const IcsConnectionEntry& e)
{
    if (e.Shared)
        return kImageShared;
    return IsConnected(e) ? kImageConnected : kImageNotConnected;
}

Pick PickConnection(const std::vector<IcsConnectionEntry>& entries, const std::string& fastestName)
{
    const int n = static_cast<int>(entries.size());
    // A name match wins even when that connection is not connected, and it leaves disableOk false.
    // An empty name skips this step.
    if (!fastestName.empty()) {
        for (int i = 0; i < n; ++i) {
            if (SameIgnoringCase(EntryName(entries[i]), fastestName))
                return {i, false};
        }
    }
    // Returns the lowest index that is connected and meets the rule, or -1.
    auto first = [&](auto rule) {
        for (int i = 0; i < n; ++i) {
            if (IsConnected(entries[i]) && rule(entries[i]))
                return i;
        }
        return -1;
    };
    // The order of the three results is their priority: a shared connection at index 5 beats a 3G
    // modem at index 0.
    for (int i : {first([](const IcsConnectionEntry& e) { return e.Shared == 1; }),
                  first([](const IcsConnectionEntry& e) { return Contains(EntryDevice(e), "3G Modem"); }),
                  first([](const IcsConnectionEntry& e) {
                      return !Contains(EntryName(e), "1394") && !BothHighBits(e.Characteristics);
                  })}) {
        if (i >= 0)
            return {i, true};
    }
    return {};
}

std::vector<AuthEntry> ApAuthenticationList(bool oldWindows, bool adHocContext, bool infrastructureOutsideMesh,
                                            bool wpa2Allowed)
{
    if (oldWindows) {
        if (infrastructureOutsideMesh)
            return {AuthEntry::OpenSystem};
        return {AuthEntry::OpenSystem, AuthEntry::SharedKey};
    }
    if (adHocContext)
        return {AuthEntry::OpenSystem, AuthEntry::WpaNone};
    std::vector<AuthEntry> list = {AuthEntry::OpenSystem, AuthEntry::SharedKey, AuthEntry::WpaPsk};
    if (wpa2Allowed)
        list.push_back(AuthEntry::Wpa2Psk);
    return list;
}

int ApAuthSelection(ProfileRecord& r, const std::vector<AuthEntry>& list, const TableTexts& texts,
                    const PrefixSearch& search, bool adHocContext, bool infrastructureOutsideMesh)
{
    // Turns a position outside the list, including a failed search, into -1, so the caller never
    // selects an entry that is not there.
    auto at = [&](int position) { return position >= 0 && position < static_cast<int>(list.size()) ? position : -1; };
    if (r.DefaultKeyId == kKeyIdNotChosen) {
        // Clearing the mark changes the record, so a second call with it takes the path for edited
        // records below.
        r.DefaultKeyId = 0;
        const int32_t keys = r.KeyManagement, pairwise = r.PairwiseCipher;
        if (keys == 0)
            return at(0);
        if (pairwise & static_cast<int32_t>(kSurveyCipherWep40 | kSurveyCipherWep104))
            return at(1);
        // WPA2 is tested before WPA, so a record with both bits opens as WPA2. If the list lacks
        // that entry the result is -1, not a weaker neighbour.
        if (keys & static_cast<int32_t>(kSurveyKeyMgmtWpa2Psk))
            return list.size() > 3 && list[3] == AuthEntry::Wpa2Psk ? 3 : -1;
        // Position 2 is WPA-PSK in the long list, position 1 is WPA-None in the ad hoc list.
        if (keys & (kSurveyKeyMgmtWpaPsk | kAdHocAesKeyMgmt))
            return at(infrastructureOutsideMesh ? 2 : 1);
        return at(0);
    }
    if (r.Use8021X())
        return -1;
    if (adHocContext)
        return at(0);
    // Indexed by AuthMode(), so the order must follow the mode numbers and the mode must stay
    // within 0 to 3.
    static const AuthEntry byMode[] = {AuthEntry::OpenSystem, AuthEntry::SharedKey, AuthEntry::WpaPsk,
                                       AuthEntry::Wpa2Psk};
    return at(search(0, EntryText(byMode[r.AuthMode()], texts)));
}

bool IsQuotableConnectionName(const std::string& name)
{
    return name.find_first_of("\"\r\n") == std::string::npos;
}

std::vector<std::string> NetshDeleteAddressLines(const std::string& connectionName, const Quad& address)
{
    // The name is quoted but not escaped, so it must have passed IsQuotableConnectionName first.
    std::string base = "interface ipv4 delete address name=\"" + connectionName + "\" address=" + FormatQuad(address);
    return {base, base + " gateway=all"};
}

std::string AsciiKeyHex(const std::string& text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    // Reading the bytes as unsigned keeps c >> 4 within 0 to 15; "k" is 0x6B and becomes "6B".
    for (unsigned char c : text) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}
