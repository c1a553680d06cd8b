// The profile editor's security rules: channel labels, the authentication list the switches
// leave, the entry a record opens with, and what choosing an entry does.
#include "pages/ProfileEditorRules.h"

#include "engine/VendorRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
// Checks the editor's rule functions on plain records and switches, with no window involved. The
// switches give AuthenticationList its entries, the entries are turned into texts, and
// SelectAuthentication returns an index into that same list, so the expected positions shift with
// the switches. A record whose DefaultKeyId is kKeyIdNotChosen has its security worked out from
// the surveyed masks and written back; a stored one is read and left as it is.
// ChooseAuthentication goes the other way, from a picked entry to the encryption list and the
// record's fields.
std::vector<std::string> Texts(const std::vector<AuthEntry>& list, const TableTexts& texts = {})
{
    std::vector<std::string> out;
    for (AuthEntry e : list)
        out.push_back(EntryText(e, texts));
    return out;
}

std::vector<std::string> Texts(const std::vector<CipherEntry>& list)
{
    std::vector<std::string> out;
    for (CipherEntry e : list)
        out.push_back(EntryText(e, TableTexts{}));
    return out;
}

// Runs the list and the selection as a pair: the search is made from the same list and texts that
// the selection gets, so a found position indexes the list on show. The record is passed by
// reference because a surveyed one is changed.
AuthSelection Select(ProfileRecord& r, bool adHoc, bool wpa2Hidden, bool show8021X = true,
                     const TableTexts& texts = {})
{
    std::vector<AuthEntry> list = AuthenticationList(adHoc, wpa2Hidden, show8021X);
    return SelectAuthentication(r, list, texts, SearchIn(Texts(list, texts)), adHoc, wpa2Hidden);
}

ProfileRecord SurveyRecord(int32_t keys, int32_t pairwise)
{
    ProfileRecord r = {};
    // This marker is what makes the selection derive the security from the masks set below.
    r.DefaultKeyId = kKeyIdNotChosen;
    r.KeyManagement = keys;
    r.PairwiseCipher = pairwise;
    return r;
}
}  // namespace

TEST(ChannelLabel, NumberAndCentreFrequencyWithTwoBlanksBelowTen)
{
    // The frequencies step by 5 MHz per channel from three bases: 2407 + 5 * 6 = 2437, 5000 + 5 *
    // 36 = 5180 and 4000 + 5 * 184 = 4920. Channel 14 lies off that grid at 2484, and 183 and 184
    // stand on the two sides of a change of base.
    struct Case {
        int channel;
        const char* label;
    } cases[] = {{1, "1  (2412MHz)"},   {6, "6  (2437MHz)"},    {9, "9  (2452MHz)"},    {10, "10 (2457MHz)"},
                 {13, "13 (2472MHz)"},  {14, "14 (2484MHz)"},   {36, "36 (5180MHz)"},   {165, "165 (5825MHz)"},
                 {183, "183 (5915MHz)"}, {184, "184 (4920MHz)"}, {196, "196 (4980MHz)"}};
    for (const Case& c : cases)
        EXPECT_EQ(ChannelLabel(c.channel), c.label);
}

TEST(AuthenticationList, TheSwitchesLeaveOutEntriesAndCckmIsNeverOffered)
{
    // Order counts as well as content, because the selection works with positions. Hiding WPA2
    // drops both its PSK and its 802.1x entry. The last two rows give the ad hoc list the same two
    // entries under opposite settings of the other switches.
    struct Case {
        bool adHoc, wpa2Hidden, show8021X;
        std::vector<std::string> entries;
    } cases[] = {
        {false, false, true,
         {"Open System", "Shared Key", "WPA-PSK", "WPA2-PSK", "WPA 802.1x", "WPA2 802.1x", "WEP 802.1x"}},
        {false, true, true, {"Open System", "Shared Key", "WPA-PSK", "WPA 802.1x", "WEP 802.1x"}},
        {false, false, false, {"Open System", "Shared Key", "WPA-PSK", "WPA2-PSK"}},
        {false, true, false, {"Open System", "Shared Key", "WPA-PSK"}},
        {true, false, true, {"Open System", "WPA-None"}},
        {true, true, false, {"Open System", "WPA-None"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "adHoc " << c.adHoc << " wpa2Hidden " << c.wpa2Hidden << " 802.1X "
                                        << c.show8021X);
        EXPECT_EQ(Texts(AuthenticationList(c.adHoc, c.wpa2Hidden, c.show8021X)), c.entries);
    }
}

TEST(SelectAuthentication, ASurveyRecordOpensWithItsNetworksSecurity)
{
    // The rows with overlapping masks fix which answer comes first. Keys 0x04 with pairwise 0x04
    // give WPA-PSK at 2, but with pairwise 0x20 the answer is 1, the WEP entry; keys 0x44 hold
    // both PSK bits and give WPA2-PSK at 3. For 802.1X the cipher is TKIP when pairwise 0x04
    // stands alone, and AES for 0x14 or 0.
    struct Case {
        const char* name;
        int32_t keys, pairwise;
        bool adHoc, wpa2Hidden, show8021X;
        // An index into the list the switches leave: WPA 802.1x is 4 in the full list and 3 once
        // WPA2 is hidden. -1 means that the list has no entry for the network.
        int position;
        // What the selection writes into the record. It can do so with no entry to select: the row
        // "not shown" gives -1 and still sets 802.1X, the kind and the cipher.
        unsigned use8021X, kind, cipher;
        bool certificates, hiddenWpa2Psk;
    } cases[] = {
        {"open", 0, 0, false, false, true, 0, 0, 0, 0, false, false},
        {"WEP before PSK", 0x04, 0x20, false, false, true, 1, 0, 0, 0, false, false},
        {"WPA2-PSK AES only", 0x40, 0x10, false, false, true, 3, 0, 0, 0, false, false},
        {"WPA2-PSK before WPA-PSK", 0x44, 0x14, false, false, true, 3, 0, 0, 0, false, false},
        {"WPA2-PSK hidden", 0x40, 0x10, false, true, true, -1, 0, 0, 0, false, true},
        {"WPA2-PSK in ad hoc", 0x40, 0x10, true, false, true, -1, 0, 0, 0, false, false},
        {"WPA-PSK", 0x04, 0x04, false, false, true, 2, 0, 0, 0, false, false},
        {"WPA-PSK in ad hoc", 0x04, 0x04, true, false, true, 1, 0, 0, 0, false, false},
        {"ad hoc AES bit", 0x10, 0x10, true, false, true, 1, 0, 0, 0, false, false},
        {"WPA 802.1X AES", 0x02, 0x10, false, false, true, 4, 1, kKind8021XWpa, kFlagCipherAes, true, false},
        {"WPA 802.1X TKIP", 0x02, 0x04, false, false, true, 4, 1, kKind8021XWpa, kFlagCipherTkip, true, false},
        {"WPA 802.1X WPA2 hidden", 0x02, 0x10, false, true, true, 3, 1, kKind8021XWpa, kFlagCipherAes, true, false},
        {"WPA 802.1X not shown", 0x02, 0x10, false, false, false, -1, 1, kKind8021XWpa, kFlagCipherAes, true, false},
        {"WPA2 802.1X TKIP", 0x20, 0x04, false, false, true, 5, 1, kKind8021XWpa2, kFlagCipherTkip, true, false},
        {"WPA2 802.1X both", 0x20, 0x14, false, false, true, 5, 1, kKind8021XWpa2, kFlagCipherAes, true, false},
        {"WPA2 802.1X no cipher", 0x20, 0, false, false, true, 5, 1, kKind8021XWpa2, kFlagCipherAes, true, false},
        {"WPA2 802.1X hidden", 0x20, 0x10, false, true, true, -1, 0, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProfileRecord r = SurveyRecord(c.keys, c.pairwise);
        AuthSelection s = Select(r, c.adHoc, c.wpa2Hidden, c.show8021X);
        EXPECT_EQ(s.position, c.position);
        // The marker is gone even where no entry was found, so a second opening takes the stored
        // path.
        EXPECT_EQ(r.DefaultKeyId, 0) << "chosen once";
        EXPECT_EQ(r.Use8021X(), c.use8021X);
        EXPECT_EQ(r.Kind8021X(), c.kind);
        EXPECT_EQ(r.Cipher(), c.cipher);
        EXPECT_EQ(s.certificates, c.certificates);
        EXPECT_EQ(s.hiddenWpa2Psk, c.hiddenWpa2Psk);
    }
}

TEST(SelectAuthentication, AStoredRecordOpensWithItsAuthenticationAndIsOnlyRead)
{
    // Ad hoc reuses kAuthWpa2 for WPA-None, so the same mode is 3 in one list and 1 in the other.
    // The CCKM kinds have names of their own but no entry, so they give -1 just as the unknown
    // kind 7 does.
    struct Case {
        const char* name;
        unsigned authMode;
        bool use8021X;
        unsigned kind;
        bool adHoc, wpa2Hidden;
        int position;
    } cases[] = {
        {"open", kAuthOpen, false, 0, false, false, 0},
        {"shared", kAuthShared, false, 0, false, false, 1},
        {"WPA-PSK", kAuthWpa, false, 0, false, false, 2},
        {"WPA2-PSK", kAuthWpa2, false, 0, false, false, 3},
        {"WPA2-PSK hidden", kAuthWpa2, false, 0, false, true, -1},
        {"ad hoc open", kAuthOpen, false, 0, true, false, 0},
        {"ad hoc WPA-None", kAuthWpa2, false, 0, true, false, 1},
        {"WPA 802.1X", 0, true, kKind8021XWpa, false, false, 4},
        {"WPA2 802.1X", 0, true, kKind8021XWpa2, false, false, 5},
        {"WEP 802.1X", 0, true, kKind8021XWep, false, false, 6},
        {"WPA CCKM", 0, true, kKind8021XWpaCckm, false, false, -1},
        {"WPA2 CCKM", 0, true, kKind8021XWpa2Cckm, false, false, -1},
        {"unknown kind", 0, true, 7, false, false, -1},
        {"WPA 802.1X WPA2 hidden", 0, true, kKind8021XWpa, false, true, 3},
        {"WPA2 802.1X WPA2 hidden", 0, true, kKind8021XWpa2, false, true, -1},
        {"WEP 802.1X WPA2 hidden", 0, true, kKind8021XWep, false, true, 4},
        {"WPA CCKM WPA2 hidden", 0, true, kKind8021XWpaCckm, false, true, -1},
        {"802.1X in ad hoc", 0, true, kKind8021XWpa, true, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProfileRecord r = {};
        // A key id that is neither the marker nor 0: the record counts as stored, and a reset to 0
        // would show in the byte comparison.
        r.DefaultKeyId = 7;
        r.SetAuthMode(c.authMode);
        r.SetUse8021X(c.use8021X);
        r.SetKind8021X(c.kind);
        ProfileRecord before = r;
        EXPECT_EQ(Select(r, c.adHoc, c.wpa2Hidden).position, c.position);
        EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);
    }
}

TEST(SelectAuthentication, LocalisedTableTextsAreFoundByTheirOwnText)
{
    // The search goes by the text on show, so the entry must be looked up under the replaced word;
    // the English one is not in this list.
    TableTexts texts;
    texts.openSystem = "Offen";
    texts.sharedKey = "Gemeinsam";
    for (unsigned mode : {kAuthOpen, kAuthShared}) {
        ProfileRecord r = {};
        r.SetAuthMode(mode);
        EXPECT_EQ(Select(r, false, false, true, texts).position, static_cast<int>(mode));
    }
}

TEST(ChooseAuthentication, GivesTheEncryptionListAndTheRecordsSecurity)
{
    const std::vector<std::string> wpa = {"TKIP", "AES"};
    // Where combos holds both ciphers of the entry's own kind, the pairwise cipher decides and the
    // record stays: WPA with combos 0x06 and pairwise 0x10 selects AES at 1. With a single WPA2
    // offer the offer wins and is written back: WPA with combos 0x40 and pairwise 0x04 selects AES
    // and leaves keys 0x40 and pairwise 0x10. With no offer the masks stay as they were.
    struct Case {
        const char* name;
        AuthEntry entry;
        // The ad hoc rows carry offers that point the other way, 0x40 for TKIP and 0x20 for AES,
        // so a selection that followed the offer there would fail.
        bool adHocBox, mesh;
        unsigned privacy, cipher;
        int32_t pairwise, combos;
        std::vector<std::string> items;
        int selection;
        unsigned use8021X, kind;
        int32_t keysAfter, pairwiseAfter;  // -1: unchanged
        bool runEap;
    } cases[] = {
        {"open with privacy", AuthEntry::OpenSystem, false, false, 1, 0, 0, 0, {"Disabled", "WEP"}, 1, 0, 0, -1, -1, false},
        {"open without", AuthEntry::OpenSystem, false, false, 0, 0, 0, 0, {"Disabled", "WEP"}, 0, 0, 0, -1, -1, false},
        {"open in mesh", AuthEntry::OpenSystem, false, true, 1, 0, 0, 0, {"Disabled"}, 0, 0, 0, -1, -1, false},
        {"shared", AuthEntry::SharedKey, false, false, 0, 0, 0, 0, {"WEP"}, 0, 0, 0, -1, -1, false},
        {"ad hoc TKIP", AuthEntry::WpaPsk, true, false, 0, 0, 0x04, 0x40, wpa, 0, 0, 0, -1, -1, false},
        {"ad hoc AES", AuthEntry::WpaNone, true, false, 0, 0, 0, 0x20, wpa, 1, 0, 0, -1, -1, false},
        {"WPA both offers AES", AuthEntry::WpaPsk, false, false, 0, 0, 0x10, 0x06, wpa, 1, 0, 0, -1, -1, false},
        {"WPA both offers TKIP", AuthEntry::WpaPsk, false, false, 0, 0, 0x04, 0x06, wpa, 0, 0, 0, -1, -1, false},
        {"WPA offers WPA2 AES", AuthEntry::WpaPsk, false, false, 0, 0, 0x04, 0x40, wpa, 1, 0, 0, 0x40, 0x10, false},
        {"WPA offers WPA2 TKIP", AuthEntry::WpaPsk, false, false, 0, 0, 0x10, 0x20, wpa, 0, 0, 0, 0x40, 0x04, false},
        {"WPA no offer", AuthEntry::WpaPsk, false, false, 0, 0, 0x04, 0, wpa, 0, 0, 0, -1, -1, false},
        {"WPA-None outside the box", AuthEntry::WpaNone, false, false, 0, 0, 0, 0x40, wpa, 1, 0, 0, 0x40, 0x10, false},
        {"WPA2 both offers TKIP", AuthEntry::Wpa2Psk, false, false, 0, 0, 0x04, 0x60, wpa, 0, 0, 0, -1, -1, false},
        {"WPA2 both offers mixed", AuthEntry::Wpa2Psk, false, false, 0, 0, 0x14, 0x60, wpa, 1, 0, 0, -1, -1, false},
        {"WPA2 AES offer", AuthEntry::Wpa2Psk, false, false, 0, 0, 0x04, 0x40, wpa, 1, 0, 0, 0x40, 0x10, false},
        {"WPA2 TKIP offer", AuthEntry::Wpa2Psk, false, false, 0, 0, 0x10, 0x20, wpa, 0, 0, 0, 0x40, 0x04, false},
        {"WPA2 no offer", AuthEntry::Wpa2Psk, false, false, 0, 0, 0, 0, wpa, 1, 0, 0, -1, -1, false},
        {"WPA 802.1X TKIP", AuthEntry::Wpa8021X, false, false, 0, kFlagCipherTkip, 0, 0, wpa, 0, 1, 0, -1, -1, true},
        {"WPA 802.1X AES", AuthEntry::Wpa8021X, false, false, 0, kFlagCipherAes, 0, 0, wpa, 1, 1, 0, -1, -1, true},
        {"WPA2 802.1X", AuthEntry::Wpa28021X, false, false, 0, kFlagCipherNone, 0, 0, wpa, 1, 1, 1, -1, -1, true},
        {"WEP 802.1X", AuthEntry::Wep8021X, false, false, 0, 0, 0, 0, {"WEP"}, 0, 1, 2, -1, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProfileRecord r = {};
        // Set beforehand, so an entry without 802.1X is seen to clear it.
        r.SetUse8021X(1);
        r.SetPrivacy(c.privacy);
        r.SetCipher(c.cipher);
        r.PairwiseCipher = c.pairwise;
        r.OfferedCombos = c.combos;
        // A value that no row expects as a result, so an unchanged mask can't be taken for a
        // written one.
        r.KeyManagement = 0x01;
        EncryptionChoice choice = ChooseAuthentication(r, &c.entry, c.adHocBox, c.mesh);
        EXPECT_EQ(Texts(choice.items), c.items);
        EXPECT_EQ(choice.selection, c.selection);
        EXPECT_EQ(choice.runEap, c.runEap);
        EXPECT_EQ(r.Use8021X(), c.use8021X);
        if (c.use8021X) {
            EXPECT_EQ(r.Kind8021X(), c.kind);
        }
        EXPECT_EQ(r.KeyManagement, c.keysAfter < 0 ? 0x01 : c.keysAfter);
        EXPECT_EQ(r.PairwiseCipher, c.pairwiseAfter < 0 ? c.pairwise : c.pairwiseAfter);
    }
}

TEST(ChooseAuthentication, NothingChosenGivesNoEncryptionAndNo8021X)
{
    // A null entry stands for a list with nothing selected. The flag set here must still be
    // cleared, or the record would keep 802.1X from an earlier choice.
    ProfileRecord r = {};
    r.SetUse8021X(1);
    EncryptionChoice choice = ChooseAuthentication(r, nullptr, false, false);
    EXPECT_TRUE(choice.items.empty());
    EXPECT_EQ(choice.selection, -1);
    EXPECT_EQ(r.Use8021X(), 0u);
}

TEST(KeyControls, TheWepCaseAndThePositionsOfAdHocContext)
{
    // The function sees positions and not entries. Open needs encryption 1, since Disabled stands
    // at 0, while shared key is a WEP case at 0 because WEP is its one item. The pair of -1 covers
    // lists with nothing selected.
    struct Case {
        int auth, encryption;
        bool wep;
    } cases[] = {{0, 1, true}, {0, 0, false}, {1, 0, true}, {2, 0, false}, {2, 1, false}, {3, 0, false},
                 {4, 1, true}, {5, 1, true}, {4, 0, false}, {6, 0, false}, {-1, -1, false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsWepKeyCase(c.auth, c.encryption), c.wep) << c.auth << "/" << c.encryption;

    // The ad hoc list has WPA-None at 1, where the full list has Shared Key, so position 1 is
    // moved to 2, the place of WPA-PSK. Open is at 0 in both lists and stays.
    EXPECT_EQ(KeyControlsPosition(1, true), 2);
    EXPECT_EQ(KeyControlsPosition(1, false), 1);
    EXPECT_EQ(KeyControlsPosition(0, true), 0);
    // An ad hoc record is committed as 3, the place of WPA2-PSK, which fits the stored WPA-None
    // row with its kAuthWpa2. The infrastructure record takes 2, and -1 passes through.
    EXPECT_EQ(CommitPosition(1, true, true), 3);
    EXPECT_EQ(CommitPosition(1, true, false), 2) << "mesh mode with an infrastructure record";
    EXPECT_EQ(CommitPosition(1, false, false), 1);
    EXPECT_EQ(CommitPosition(-1, true, true), -1);
}

TEST(EapFields, EachMethodEnablesItsFields)
{
    struct Case {
        // Nothing selected, -1, gives the MD5 method with the same fields as position 0, whose
        // method is GTC.
        int position;
        // Makes the difference at position 4: the inner value 2 turns the password field off and 3
        // leaves it on, with the other fields equal.
        unsigned peapInner;
        unsigned method;
        bool certificate, identity, password, userName;
        TunnelList tunnel;
    } cases[] = {
        {-1, 0, kEapMd5, false, true, true, false, TunnelList::Off},
        {0, 0, kEapGtc, false, true, true, false, TunnelList::Off},
        {1, 0, kEapTls, true, true, false, false, TunnelList::Off},
        {2, 0, kEapLeap, false, true, true, false, TunnelList::Off},
        {3, 0, kEapTtls, true, true, true, true, TunnelList::Ttls},
        {4, 3, kEapPeap, true, true, true, true, TunnelList::Peap},
        {4, 2, kEapPeap, true, true, false, true, TunnelList::Peap},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        EapFields f = EapFieldsFor(c.position, c.peapInner);
        EXPECT_EQ(f.method, c.method);
        EXPECT_EQ(f.certificate, c.certificate);
        EXPECT_EQ(f.identity, c.identity);
        EXPECT_EQ(f.password, c.password);
        EXPECT_EQ(f.userName, c.userName);
        EXPECT_EQ(f.tunnel, c.tunnel);
    }
}
