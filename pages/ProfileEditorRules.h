// The profile editor's security rules that need no window: channel labels, the
// authentication entries the switches offer, the entry a record opens with, what choosing an
// entry does to the encryption list and the record, and the EAP fields each method uses.
// Positions are list positions, -1 for no selection. Portable: no Windows header.
#pragma once

#include "engine/ProfileRecord.h"

#include <functional>
#include <string>
#include <vector>

// The authentication table in its order; WpaNone is the ad hoc table's own third entry.
enum class AuthEntry { OpenSystem, SharedKey, WpaPsk, Wpa2Psk, Wpa8021X, Wpa28021X, Wep8021X, WpaCckm, Wpa2Cckm, WpaNone };
// The encryption table in its order: the position of an entry is its Cipher code.
enum class CipherEntry { Disabled, Wep, Tkip, Aes };

// The table entries the editor localises, as String.ini gives them.
struct TableTexts {
    std::string openSystem = "Open System";
    std::string sharedKey = "Shared Key";
    std::string disabled = "Disabled";
};
std::string EntryText(AuthEntry entry, const TableTexts& texts);
std::string EntryText(CipherEntry entry, const TableTexts& texts);

// Centre frequency in MHz: 2.4 GHz for 1-14, 5 GHz for 15-183, 4.9 GHz from 184 on.
int ChannelFrequency(int channel);
// "6  (2437MHz)" below 10, "14 (2484MHz)" from there on.
std::string ChannelLabel(int channel);

// The authentication list: ad hoc context "Open System", "WPA-None"; infrastructure the
// PSK entries, then the 802.1X ones when shown; the WPA2 entries unless hidden.
std::vector<AuthEntry> AuthenticationList(bool adHocContext, bool wpa2Hidden, bool show8021X);

// The first position after startAfter whose text begins with the text (any case), going
// round to the start; -1 when none does. A combo box's own prefix search answers the same.
using PrefixSearch = std::function<int(int startAfter, const std::string& text)>;
PrefixSearch SearchIn(const std::vector<std::string>& items);

struct AuthSelection {
    int position = -1;
    bool certificates = false;  // fill the certificate list and select CertIndex
    bool hiddenWpa2Psk = false; // a surveyed WPA2-PSK network while the WPA2 entries are hidden
};
// The entry a record opens with. A record made from a survey entry (DefaultKeyId 0xFFFF)
// gets DefaultKeyId 0 and, by its network's masks, Use8021X, Kind8021X and Cipher; other
// records are only read. search looks through the list as built from `list`.
AuthSelection SelectAuthentication(ProfileRecord& record, const std::vector<AuthEntry>& list,
                                   const TableTexts& texts, const PrefixSearch& search, bool adHocContext,
                                   bool wpa2Hidden);

struct EncryptionChoice {
    std::vector<CipherEntry> items;
    int selection = -1;
    bool runEap = false;  // an 802.1X entry: the EAP handler follows
};
// Choosing an authentication entry (none: nothing chosen): the encryption list with its
// selection; writes Use8021X, Kind8021X and for WPA networks KeyManagement and PairwiseCipher.
EncryptionChoice ChooseAuthentication(ProfileRecord& record, const AuthEntry* entry, bool adHocBox, bool meshFlag);

// The position the key controls reckon with: in ad hoc context "WPA-None" at 1 counts as 2.
int KeyControlsPosition(int position, bool adHocContext);
// "Open System" or "Shared Key" with "WEP", or an 802.1X entry at encryption position 1.
bool IsWepKeyCase(int authPosition, int encryptionPosition);
// The position OK reckons with: in ad hoc context 1 counts as 2, and as 3 for an ad hoc record.
int CommitPosition(int position, bool adHocContext, bool adHocRecord);

// The EAP list holds GTC, TLS, LEAP, TTLS, PEAP: position p is method p + 1, none is MD5.
enum class TunnelList { Off, Ttls, Peap };
struct EapFields {
    unsigned method;
    bool certificate, identity, password, userName;
    TunnelList tunnel;
};
EapFields EapFieldsFor(int eapPosition, unsigned peapInner);
