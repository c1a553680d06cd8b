// The profile editor's security rules.
#include "pages/ProfileEditorRules.h"

#include "engine/VendorRecords.h"

#include <cctype>
#include <cstdio>

namespace {
// Survey entries of ad hoc networks mark AES in the key-management mask with this bit.
constexpr int32_t kAdHocAesKeyMgmt = 0x10;

// True when at least one of the given bits is set, not only when all are.
bool Has(int32_t mask, uint32_t bits) { return (static_cast<uint32_t>(mask) & bits) != 0; }

// TKIP at 0, AES at 1 of the WPA encryption list.
constexpr int kTkipPosition = 0, kAesPosition = 1;

// The WPA and WPA2 rules for a network surveyed with several offers: keep the record's
// cipher when both of the family's offers are there, else take the one offered.
int PskSelection(ProfileRecord& r, uint32_t tkipOffer, uint32_t aesOffer, bool wpa2)
{
    // Both masks are copied before anything is written, so the choice rests on the record as it
    // came in.
    const int32_t combos = r.OfferedCombos, pairwise = r.PairwiseCipher;
    const bool tkipOnly = Has(pairwise, kSurveyCipherTkip) && !Has(pairwise, kSurveyCipherAes);
    // The families differ when the record names neither cipher: WPA2 falls to AES, WPA to TKIP.
    // With both ciphers named, each takes AES.
    const int byRecord = wpa2 ? (tkipOnly ? kTkipPosition : kAesPosition)
                              : (Has(pairwise, kSurveyCipherAes) ? kAesPosition : kTkipPosition);
    if (Has(combos, tkipOffer) && Has(combos, aesOffer))
        return byRecord;
    if (Has(combos, kSurveyComboWpa2Aes)) {
        r.KeyManagement = kSurveyKeyMgmtWpa2Psk;
        r.PairwiseCipher = kSurveyCipherAes;
        return kAesPosition;
    }
    if (Has(combos, kSurveyComboWpa2Tkip)) {
        r.KeyManagement = kSurveyKeyMgmtWpa2Psk;
        r.PairwiseCipher = kSurveyCipherTkip;
        return kTkipPosition;
    }
    // No WPA2 offer was found, for example with OfferedCombos 0: the record's own cipher decides
    // and the record stays unchanged.
    return byRecord;
}
}  // namespace

std::string EntryText(AuthEntry entry, const TableTexts& texts)
{
    switch (entry) {
    case AuthEntry::OpenSystem: return texts.openSystem;
    case AuthEntry::SharedKey: return texts.sharedKey;
    case AuthEntry::WpaPsk: return "WPA-PSK";
    case AuthEntry::Wpa2Psk: return "WPA2-PSK";
    case AuthEntry::Wpa8021X: return "WPA 802.1x";
    case AuthEntry::Wpa28021X: return "WPA2 802.1x";
    case AuthEntry::Wep8021X: return "WEP 802.1x";
    case AuthEntry::WpaCckm: return "WPA CCKM";
    case AuthEntry::Wpa2Cckm: return "WPA2 CCKM";
    case AuthEntry::WpaNone: return "WPA-None";
    }
    return {};
}

std::string EntryText(CipherEntry entry, const TableTexts& texts)
{
    switch (entry) {
    case CipherEntry::Disabled: return texts.disabled;
    case CipherEntry::Wep: return "WEP";
    case CipherEntry::Tkip: return "TKIP";
    case CipherEntry::Aes: return "AES";
    }
    return {};
}

int ChannelFrequency(int channel)
{
    // Channel 6 gives 2412 + 5 * 5 = 2437. Channel 14 lies off the 5 MHz grid and has its own
    // case. Channel 36 gives 5180, and 184 gives 4000 + 920 = 4920.
    if (channel <= 13)
        return 2412 + 5 * (channel - 1);
    if (channel == 14)
        return 2484;
    return (channel < 184 ? 5000 : 4000) + 5 * channel;
}

std::string ChannelLabel(int channel)
{
    char text[32];
    std::snprintf(text, sizeof text, channel < 10 ? "%d  (%dMHz)" : "%d (%dMHz)", channel, ChannelFrequency(channel));
    return text;
}

std::vector<AuthEntry> AuthenticationList(bool adHocContext, bool wpa2Hidden, bool show8021X)
{
    if (adHocContext)
        return {AuthEntry::OpenSystem, AuthEntry::WpaNone};
    // SelectAuthentication relies on this order through fixed positions. The full list runs from
    // Open System at 0 to WEP 802.1x at 6; with WPA2 hidden, WPA 802.1x moves from 4 to 3 and WEP
    // 802.1x from 6 to 4. A new entry in between means changing those numbers too.
    std::vector<AuthEntry> list = {AuthEntry::OpenSystem, AuthEntry::SharedKey, AuthEntry::WpaPsk};
    if (!wpa2Hidden)
        list.push_back(AuthEntry::Wpa2Psk);
    if (show8021X) {
        list.push_back(AuthEntry::Wpa8021X);
        if (!wpa2Hidden)
            list.push_back(AuthEntry::Wpa28021X);
        list.push_back(AuthEntry::Wep8021X);
    }
    return list;
}

PrefixSearch SearchIn(const std::vector<std::string>& items)
{
    // The items are captured by copy, so the search may outlive the caller's vector.
    return [items](int startAfter, const std::string& text) {
        const int n = static_cast<int>(items.size());
        for (int i = 1; i <= n; ++i) {
            // With four items and startAfter 2 the order is 3, 0, 1, 2: the start itself comes
            // last. Any negative start begins at 0. An empty list never enters the loop, so there
            // is no division by zero.
            int at = ((startAfter < 0 ? -1 : startAfter) + i) % n;
            const std::string& item = items[static_cast<size_t>(at)];
            bool prefix = item.size() >= text.size();
            // The length test above keeps item[c] in range. The casts are needed because tolower
            // is undefined for negative char values.
            for (size_t c = 0; prefix && c < text.size(); ++c)
                prefix = std::tolower(static_cast<unsigned char>(item[c])) ==
                         std::tolower(static_cast<unsigned char>(text[c]));
            if (prefix)
                return at;
        }
        return -1;
    };
}

AuthSelection SelectAuthentication(ProfileRecord& r, const std::vector<AuthEntry>& list, const TableTexts& texts,
                                   const PrefixSearch& search, bool adHocContext, bool wpa2Hidden)
{
    AuthSelection s;
    // Turns a position beyond the list into -1, for example 4 when the 802.1X entries are not
    // shown.
    auto at = [&](int position) { return position >= 0 && position < static_cast<int>(list.size()) ? position : -1; };

    // A survey record is read by its masks just once: the marker is replaced here, so a second
    // call takes the branches further down. The order of the tests sets the priority, so a network
    // offering both WPA2-PSK and WPA-PSK opens with WPA2-PSK.
    if (r.DefaultKeyId == kKeyIdNotChosen) {
        r.DefaultKeyId = 0;
        const int32_t keys = r.KeyManagement, pairwise = r.PairwiseCipher;
        if (keys == 0) {
            s.position = at(0);
        } else if (Has(pairwise, kSurveyCipherWep40 | kSurveyCipherWep104)) {
            s.position = at(1);
        } else if (Has(keys, kSurveyKeyMgmtWpa2Psk)) {
            // Nothing is selected while WPA2 is hidden; the flag lets the caller tell this from a
            // network that matched no case.
            s.position = wpa2Hidden ? -1 : at(3);
            s.hiddenWpa2Psk = wpa2Hidden;
        } else if (Has(keys, kSurveyKeyMgmtWpaPsk | kAdHocAesKeyMgmt)) {
            s.position = at(adHocContext ? 1 : 2);
        } else if (Has(keys, kSurveyKeyMgmtWpa8021X)) {
            // The record is written even if the entry is not in the list and the position becomes
            // -1.
            r.SetUse8021X(1);
            r.SetKind8021X(kKind8021XWpa);
            r.SetCipher(Has(pairwise, kSurveyCipherAes) ? kFlagCipherAes : kFlagCipherTkip);
            s.position = at(wpa2Hidden ? 3 : 4);
            s.certificates = true;
        } else if (Has(keys, kSurveyKeyMgmtWpa28021X) && !wpa2Hidden) {
            r.SetUse8021X(1);
            r.SetKind8021X(kKind8021XWpa2);
            // TKIP is taken only when it is named without AES; a mask with neither gives AES. The
            // WPA case above does the opposite and falls to TKIP.
            bool aes = Has(pairwise, kSurveyCipherAes) || !Has(pairwise, kSurveyCipherTkip);
            r.SetCipher(aes ? kFlagCipherAes : kFlagCipherTkip);
            s.position = at(5);
            s.certificates = true;
        }
        return s;
    }

    if (r.Use8021X()) {
        // By Kind8021X: WPA, WPA2, WEP, WPA CCKM, WPA2 CCKM; the WPA2 entries may be hidden.
        static const int shown[] = {4, 5, 6, 7, 8};
        static const int hidden[] = {3, -1, 4, 5, -1};
        unsigned kind = r.Kind8021X();
        // Kind 0 gives 4, or 3 with WPA2 hidden. The CCKM positions lie beyond the longest list
        // AuthenticationList builds, so at() makes them -1.
        s.position = kind < 5 ? at((wpa2Hidden ? hidden : shown)[kind]) : -1;
        return s;
    }
    if (adHocContext) {
        s.position = at(r.AuthMode() != kAuthOpen ? 1 : 0);
        return s;
    }
    static const AuthEntry byMode[] = {AuthEntry::OpenSystem, AuthEntry::SharedKey, AuthEntry::WpaPsk,
                                       AuthEntry::Wpa2Psk};
    // AuthMode indexes the table and must be 0 to 3. The search starts after 0, so the first entry
    // is reached last, on the way round. The texts must be the ones the list was filled with, or
    // nothing matches and the position is -1.
    s.position = at(search(0, EntryText(byMode[r.AuthMode()], texts)));
    return s;
}

EncryptionChoice ChooseAuthentication(ProfileRecord& r, const AuthEntry* entry, bool adHocBox, bool meshFlag)
{
    EncryptionChoice c;
    // Cleared first, even when nothing is chosen; the 802.1X cases below set it again. Leaving
    // such an entry thus needs no step of its own.
    r.SetUse8021X(0);
    if (!entry)
        return c;
    const std::vector<CipherEntry> wpa = {CipherEntry::Tkip, CipherEntry::Aes};
    switch (*entry) {
    case AuthEntry::OpenSystem:
        c.items = {CipherEntry::Disabled};
        if (!meshFlag)
            c.items.push_back(CipherEntry::Wep);
        // Position 1 exists only when WEP was added, hence the second test of the mesh flag.
        c.selection = r.Privacy() && !meshFlag ? 1 : 0;
        break;
    case AuthEntry::SharedKey:
        c.items = {CipherEntry::Wep};
        c.selection = 0;
        break;
    case AuthEntry::WpaPsk:
    case AuthEntry::WpaNone:
        c.items = wpa;
        // In the ad hoc box the record's cipher decides alone, with TKIP winning if both are set.
        // PskSelection is bypassed, so KeyManagement and PairwiseCipher stay as they are.
        if (adHocBox)
            c.selection = Has(r.PairwiseCipher, kSurveyCipherTkip) ? kTkipPosition : kAesPosition;
        else
            c.selection = PskSelection(r, kSurveyComboWpaTkip, kSurveyComboWpaAes, false);
        break;
    case AuthEntry::Wpa2Psk:
        c.items = wpa;
        c.selection = PskSelection(r, kSurveyComboWpa2Tkip, kSurveyComboWpa2Aes, true);
        break;
    case AuthEntry::Wpa8021X:
    case AuthEntry::Wpa28021X:
        c.items = wpa;
        r.SetUse8021X(1);
        r.SetKind8021X(*entry == AuthEntry::Wpa8021X ? kKind8021XWpa : kKind8021XWpa2);
        // Every cipher code other than TKIP selects AES.
        c.selection = r.Cipher() == kFlagCipherTkip ? kTkipPosition : kAesPosition;
        c.runEap = true;
        break;
    case AuthEntry::Wep8021X:
        c.items = {CipherEntry::Wep};
        r.SetUse8021X(1);
        r.SetKind8021X(kKind8021XWep);
        c.selection = 0;
        c.runEap = true;
        break;
    case AuthEntry::WpaCckm:
    case AuthEntry::Wpa2Cckm:
        break;  // never offered
    }
    return c;
}

int KeyControlsPosition(int position, bool adHocContext)
{
    return adHocContext && position == 1 ? 2 : position;
}

bool IsWepKeyCase(int authPosition, int encryptionPosition)
{
    // The sum is 1 for Open System (0) with WEP at 1 and for Shared Key (1) with WEP at 0. WPA-PSK
    // (2) with TKIP at 0 gives 2, so it is no WEP case. From position 4 on, k is 0 and the
    // encryption position decides alone.
    int k = authPosition >= 1 && authPosition <= 3 ? authPosition : 0;
    return encryptionPosition + k == 1;
}

int CommitPosition(int position, bool adHocContext, bool adHocRecord)
{
    if (adHocContext && position == 1)
        return adHocRecord ? 3 : 2;
    return position;
}

EapFields EapFieldsFor(int eapPosition, unsigned peapInner)
{
    switch (eapPosition) {
    case 0: return {kEapGtc, false, true, true, false, TunnelList::Off};
    case 1: return {kEapTls, true, true, false, false, TunnelList::Off};
    case 2: return {kEapLeap, false, true, true, false, TunnelList::Off};
    case 3: return {kEapTtls, true, true, true, true, TunnelList::Ttls};
    // An inner method of 2 switches the password field off; the identity, user name and
    // certificate fields stay on.
    case 4: return {kEapPeap, true, true, peapInner != 2, true, TunnelList::Peap};
    default: return {kEapMd5, false, true, true, false, TunnelList::Off};
    }
}
