// The Soft AP page's rules: server addresses and lease ranges, the connections that may be
// shared and the one picked, the authentication list and its opening entry, netsh's lines.
#include "pages/SoftApRules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
// Builds an entry for the rules to judge. The structure starts zeroed and each copy stops one byte
// short, so a name that is too long is cut but still terminated. Status 2 is connected and 7
// stands for not connected.
IcsConnectionEntry Connection(const char* name, const char* device, int32_t characteristics, bool connected,
                              bool shared = false)
{
    IcsConnectionEntry e = {};
    std::strncpy(e.ConnectionName, name, sizeof e.ConnectionName - 1);
    std::strncpy(e.DeviceName, device, sizeof e.DeviceName - 1);
    e.Characteristics = characteristics;
    e.Status = connected ? 2 : 7;
    e.Shared = shared ? 1 : 0;
    return e;
}
}  // namespace

TEST(SoftApRules, AddressTextsParseOnlyAsFourNumbers)
{
    struct Case {
        const char* text;
        bool parses;
        const char* formatted;
    } cases[] = {
        {"192.168.0.1", true, "192.168.0.1"}, {"010.0.0.1", true, "10.0.0.1"}, {"0.0.0.0", true, "0.0.0.0"},
        {"255.255.255.255", true, "255.255.255.255"}, {"256.1.1.1", false, ""}, {"1.2.3", false, ""},
        {"1.2.3.4.5", false, ""}, {"1.2.3.4 & x", false, ""}, {" 1.2.3.4", false, ""}, {"1.2.3.-4", false, ""},
        {"1..3.4", false, ""}, {"1.2.3.1234", false, ""}, {"", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::optional<Quad> q = ParseQuad(c.text);
        // The assertion ends the test on a wrong result, and the value is read only where there is
        // one.
        ASSERT_EQ(q.has_value(), c.parses);
        if (q) {
            EXPECT_EQ(FormatQuad(*q), c.formatted);
        }
    }
}

TEST(SoftApRules, ServerAddressesNeedAUsableNetworkAndALeaseRange)
{
    // The rows sit on both sides of each limit: 223 passes and 224 fails as first number, 253
    // passes and 254 fails as last. The server needs at least one address above it, up to .254, to
    // lease.
    struct Case {
        Quad address;
        bool usable;
    } cases[] = {
        {{192, 168, 0, 1}, true}, {{10, 0, 0, 253}, true}, {{223, 1, 1, 1}, true},
        {{0, 0, 0, 0}, false},    {{127, 0, 0, 1}, false}, {{224, 0, 0, 1}, false},
        {{10, 0, 0, 0}, false},   {{10, 0, 0, 254}, false}, {{10, 0, 0, 255}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsUsableServerAddress(c.address), c.usable) << FormatQuad(c.address);

    LeaseRange range = LeaseRangeFor({192, 168, 0, 1});
    EXPECT_EQ(range.first, "192.168.0.2");
    EXPECT_EQ(range.last, "192.168.0.254");
    // The highest usable server address leaves a range of a single lease, .254.
    EXPECT_EQ(LeaseRangeFor({10, 0, 0, 253}).first, "10.0.0.254");
}

TEST(SoftApRules, OnlyUsableConnectionsAreListedAndTheCountIsCutToTen)
{
    // Being down does not exclude a connection; FireWire as the device does. Of the two high bits
    // in 0x300001, 0x100000 alone is accepted, but both together are refused, as are the values 0
    // and 9.
    struct Case {
        IcsConnectionEntry entry;
        bool usable;
    } cases[] = {
        {Connection("Local Area Connection", "Ethernet", 0x1, true), true},
        {Connection("1394 Connection", "FireWire", 0x1, true), false},
        {Connection("Zero", "Dev", 0, true), false},
        {Connection("Nine", "Dev", 9, true), false},
        {Connection("Both", "Dev", 0x300001, true), false},
        {Connection("One high bit", "Dev", 0x100001, true), true},
        {Connection("Down", "Dev", 0x1, false), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsUsableConnection(c.entry), c.usable) << c.entry.ConnectionName;

    // Twelve usable entries come back as ten, and a negative count gives an empty list without
    // reading the array.
    std::vector<IcsConnectionEntry> many(12, Connection("LAN", "Ethernet", 1, true));
    EXPECT_EQ(UsableConnections(many.data(), 12).size(), 10u);
    EXPECT_TRUE(UsableConnections(many.data(), -3).empty());
}

TEST(SoftApRules, ThePickOrderPrefersTheFastestThenSharedThenModemThenAnyConnected)
{
    // This entry is marked as shared yet not connected, so the cases using it prove that sharing
    // does not help a connection that is down.
    const IcsConnectionEntry down = Connection("Down LAN", "Ethernet", 1, false, true);
    const IcsConnectionEntry lan = Connection("Local Area Connection", "Ethernet", 1, true);
    const IcsConnectionEntry modem = Connection("Mobile", "USB 3G Modem", 1, true);
    const IcsConnectionEntry shared = Connection("Shared LAN", "Ethernet 2", 1, true, true);
    // Each row removes the rule that decided the one before: the named fastest, then shared, then
    // the modem, then whatever is connected. Indexes count within the row's own list, so the modem
    // is 1 in the first row and 2 in the third. Only a pick made without the fastest name asks for
    // OK to be disabled.
    struct Case {
        const char* name;
        std::vector<IcsConnectionEntry> entries;
        std::string fastest;
        int index;
        bool disableOk;
    } cases[] = {
        {"fastest, any case", {lan, modem, shared}, "mobile", 1, false},
        {"fastest unknown: shared", {lan, modem, shared}, "Elsewhere", 2, true},
        {"modem", {down, lan, modem}, "", 2, true},
        {"any connected", {down, lan}, "", 1, true},
        {"none connected", {down}, "", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pick pick = PickConnection(c.entries, c.fastest);
        EXPECT_EQ(pick.index, c.index);
        EXPECT_EQ(pick.disableOk, c.disableOk);
    }
    // The shared entry is connected too, so its image shows that sharing is tested before the
    // connection state.
    EXPECT_EQ(OtherEntryImage(shared), kImageShared);
    EXPECT_EQ(OtherEntryImage(lan), kImageConnected);
    EXPECT_EQ(OtherEntryImage(Connection("x", "y", 1, false)), kImageNotConnected);
}

TEST(SoftApRules, TheAuthenticationListFollowsWindowsMeshAndTheWpa2Switch)
{
    using A = AuthEntry;
    // The first two calls differ only in the last argument, and that alone adds Wpa2Psk at the
    // end. The remaining three also pass true there and still get no Wpa2Psk, so the switch cannot
    // add it to those shorter lists. Order counts, since selections are positions in the list.
    EXPECT_EQ(ApAuthenticationList(false, false, true, true), (std::vector<A>{A::OpenSystem, A::SharedKey, A::WpaPsk, A::Wpa2Psk}));
    EXPECT_EQ(ApAuthenticationList(false, false, true, false), (std::vector<A>{A::OpenSystem, A::SharedKey, A::WpaPsk}));
    EXPECT_EQ(ApAuthenticationList(false, true, false, true), (std::vector<A>{A::OpenSystem, A::WpaNone}));
    EXPECT_EQ(ApAuthenticationList(true, false, true, true), (std::vector<A>{A::OpenSystem}));
    EXPECT_EQ(ApAuthenticationList(true, true, false, true), (std::vector<A>{A::OpenSystem, A::SharedKey}));
}

TEST(SoftApRules, ARecordOpensWithItsEntry)
{
    const TableTexts texts;
    // Turns the list into the texts a combo box would hold and searches those, so the selection
    // runs without a window. The record is taken by reference because the selection may change its
    // key id.
    auto select = [&](ProfileRecord& r, const std::vector<AuthEntry>& list, bool adHoc) {
        std::vector<std::string> items;
        for (AuthEntry e : list)
            items.push_back(EntryText(e, texts));
        return ApAuthSelection(r, list, texts, SearchIn(items), adHoc, !adHoc);
    };
    const std::vector<AuthEntry> four = ApAuthenticationList(false, false, true, true);
    const std::vector<AuthEntry> three = ApAuthenticationList(false, false, true, false);
    // The key id decides how a row is read. With a chosen id the record is a stored one and
    // authMode selects the entry; with kKeyIdNotChosen it comes from a survey and the two cipher
    // values do: 0x40 with 0x10 gives WPA2 at position 3, 0x04 with 0x04 gives WPA-PSK at 2. An
    // entry that is recognised but not listed gives -1, while unrecognised survey values open at
    // 0.
    struct Case {
        const char* name;
        uint16_t keyId;
        int32_t keys, pairwise;
        unsigned authMode;
        bool dot1x, wpa2Listed;
        int position;
    } cases[] = {
        {"stored WPA2", 0, 0, 0, kAuthWpa2, false, true, 3},
        {"stored WPA2, not listed", 0, 0, 0, kAuthWpa2, false, false, -1},
        {"stored shared", 1, 0, 0, kAuthShared, false, true, 1},
        {"stored 802.1X", 0, 0, 0, kAuthWpa, true, true, -1},
        {"survey open", kKeyIdNotChosen, 0, 0, 0, false, true, 0},
        {"survey WEP", kKeyIdNotChosen, 1, 0x20, 0, false, true, 1},
        {"survey WPA2", kKeyIdNotChosen, 0x40, 0x10, 0, false, true, 3},
        {"survey WPA2, not listed", kKeyIdNotChosen, 0x40, 0x10, 0, false, false, -1},
        {"survey WPA", kKeyIdNotChosen, 0x04, 0x04, 0, false, true, 2},
        {"survey other", kKeyIdNotChosen, 0x02, 0x04, 0, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProfileRecord r = {};
        r.SetInfrastructure(1);
        r.DefaultKeyId = c.keyId;
        r.KeyManagement = c.keys;
        r.PairwiseCipher = c.pairwise;
        r.SetAuthMode(c.authMode);
        r.SetUse8021X(c.dot1x ? 1 : 0);
        EXPECT_EQ(select(r, c.wpa2Listed ? four : three, false), c.position);
        EXPECT_NE(r.DefaultKeyId, kKeyIdNotChosen) << "a survey record stores key 0";
    }
    // In an ad hoc network a record with kAuthWpa opens on Open System, the first entry, and not
    // on WpaNone.
    ProfileRecord mesh = {};
    mesh.SetAuthMode(kAuthWpa);
    EXPECT_EQ(select(mesh, ApAuthenticationList(false, true, false, true), true), 0);
}

TEST(SoftApRules, NetshGetsTheNameQuotedAndTheAddressReformatted)
{
    // The address is passed as four numbers and written out anew, so no text from a setting
    // reaches the command line unparsed.
    EXPECT_EQ(NetshDeleteAddressLines("Wireless Network Connection 2", {192, 168, 159, 1}),
              (std::vector<std::string>{
                  "interface ipv4 delete address name=\"Wireless Network Connection 2\" address=192.168.159.1",
                  "interface ipv4 delete address name=\"Wireless Network Connection 2\" address=192.168.159.1 "
                  "gateway=all"}));
    // A quote would end the quoted name and a line break would split the line, so these names are
    // refused; an ampersand within the quotes is allowed.
    for (const char* name : {"a\"b", "a\rb", "a\nb"})
        EXPECT_FALSE(IsQuotableConnectionName(name));
    EXPECT_TRUE(IsQuotableConnectionName("Local Area Connection & more"));
}

TEST(SoftApRules, AsciiKeysBecomeTwoDigitsPerByte)
{
    EXPECT_EQ(AsciiKeyHex("abc"), "616263");
    // Bytes above 0x7F must still give two digits each; a sign-extended char would print as
    // FFFFFF80.
    EXPECT_EQ(AsciiKeyHex("\x80\xFF"), "80FF");
    // Thirteen characters make the 26 digits of a 104-bit WEP key.
    EXPECT_EQ(AsciiKeyHex(std::string(13, '\xE9')).size(), 26u);
}
