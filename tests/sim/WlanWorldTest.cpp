// The portable rules of the simulated Native Wi-Fi service: the profile document check, the
// driver's frame checks and command table, and the scenario sections of the service.
#include "sim/World.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each byte becomes one UTF-16 unit, with no UTF-8 decoding, so the texts given here must stay
// ASCII. The control character \x01 passes through as U+0001, which the UnprintableKey case relies
// on.
std::u16string U16(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

// A document in the form the library writes, with the key type and key text given.
std::string Document(const std::string& ssid, const std::string& keyType, const std::string& key)
{
    // The arguments go in unescaped, and the SSID lands in both name elements. A caller that wants
    // a literal ampersand writes the entity itself; the raw ampersand and raw less-than cases
    // depend on nothing being escaped here.
    return "<?xml version=\"1.0\"?><WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\">"
           "<name>" + ssid + "</name><SSIDConfig><SSID><name>" + ssid + "</name></SSID></SSIDConfig>"
           "<connectionType>ESS</connectionType><connectionMode>manual</connectionMode><MSM><security>"
           "<authEncryption><authentication>WPA2PSK</authentication><encryption>AES</encryption>"
           "<useOneX>false</useOneX>\t</authEncryption><sharedKey><keyType>" + keyType + "</keyType>\t"
           "<protected>false</protected>\t<keyMaterial>" + key + "</keyMaterial></sharedKey>"
           "</security></MSM></WLANProfile>";
}

// One row of the table. Ssid and Key hold the text after entities are resolved, and stay empty in
// a refused row because the test returns before comparing them.
struct DocumentCase
{
    const char* Name;
    std::string Xml;
    bool Kept;
    std::string Ssid;   // as bytes, when kept
    std::string Key;
};

class ProfileDocumentTest : public ::testing::TestWithParam<DocumentCase>
{
};

TEST_P(ProfileDocumentTest, IsKeptOrRefused)
{
    const DocumentCase& c = GetParam();
    std::u16string xml = U16(c.Xml);
    sim::ProfileDocument doc;
    // Starts at 0, so a nonzero value after a refusal must have been written by the parser.
    uint32_t reason = 0;
    bool kept = sim::ParseProfileDocument(xml.data(), xml.size(), doc, &reason);
    EXPECT_EQ(kept, c.Kept);
    if (!kept) {
        EXPECT_NE(reason, 0u);
        return;
    }
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(doc.Ssid), doc.SsidLength), c.Ssid);
    EXPECT_EQ(doc.Key, c.Key);
}

const std::string k63(63, 'p');
const std::string kHex64 = "00112233445566778899AABBCCDDEEFF00112233445566778899aabbccddeeff";
// Has the right length of 64 but ends in G, which leaves the digit check to refuse it.
const std::string kNonHex64 = std::string(63, 'A') + "G";

// kHex64 is refused as passPhrase and kept as networkKey, so the key type picks the rule. The
// quoted key is 18 characters in the document and 8 once decoded, the shortest length kept. The
// unprintable key also has 8, which leaves its control character as the ground for refusal.
// Unclosed is cut inside the closing authentication tag, before the key. The last argument makes
// Name the test's name, so names must be unique.
INSTANTIATE_TEST_SUITE_P(
    Documents, ProfileDocumentTest,
    ::testing::Values(
        DocumentCase{"Passphrase8", Document("Net", "passPhrase", "12345678"), true, "Net", "12345678"},
        DocumentCase{"Passphrase63", Document("Net", "passPhrase", k63), true, "Net", k63},
        DocumentCase{"Passphrase7", Document("Net", "passPhrase", "1234567"), false, "", ""},
        DocumentCase{"Passphrase64", Document("Net", "passPhrase", kHex64), false, "", ""},
        DocumentCase{"NetworkKey64Hex", Document("Net", "networkKey", kHex64), true, "Net", kHex64},
        DocumentCase{"NetworkKey64NonHex", Document("Net", "networkKey", kNonHex64), false, "", ""},
        DocumentCase{"NetworkKey63", Document("Net", "networkKey", kHex64.substr(1)), false, "", ""},
        DocumentCase{"Ampersand", Document("A&amp;B", "passPhrase", "key&amp;&lt;&gt;pass"), true, "A&B", "key&<>pass"},
        DocumentCase{"LessThanAndQuote", Document("&lt;&quot;&apos;", "passPhrase", "&quot;quoted&quot;"), true,
                     "<\"'", "\"quoted\""},
        DocumentCase{"NumericReference", Document("&#65;&#x42;", "passPhrase", "12345678"), true, "AB", "12345678"},
        DocumentCase{"RawAmpersand", Document("A&B", "passPhrase", "12345678"), false, "", ""},
        DocumentCase{"RawLessThan", Document("A<B", "passPhrase", "12345678"), false, "", ""},
        DocumentCase{"UnknownEntity", Document("A&nbsp;B", "passPhrase", "12345678"), false, "", ""},
        DocumentCase{"Unclosed", Document("Net", "passPhrase", "12345678").substr(0, 300), false, "", ""},
        DocumentCase{"WrongClose", "<WLANProfile><name>x</nam></WLANProfile>", false, "", ""},
        DocumentCase{"TrailingText", Document("Net", "passPhrase", "12345678") + "x", false, "", ""},
        DocumentCase{"UnprintableKey", Document("Net", "passPhrase", "1234567\x01"), false, "", ""},
        DocumentCase{"Ssid33", Document(std::string(33, 's'), "passPhrase", "12345678"), false, "", ""},
        DocumentCase{"NoKey", "<WLANProfile><name>x</name><SSIDConfig><SSID><name>x</name></SSID></SSIDConfig>"
                              "<connectionType>ESS</connectionType><MSM><security><authEncryption>"
                              "<authentication>WPA2PSK</authentication><encryption>AES</encryption>"
                              "</authEncryption></security></MSM></WLANProfile>",
                     false, "", ""}),
    [](const ::testing::TestParamInfo<DocumentCase>& info) { return std::string(info.param.Name); });

// The Native Wi-Fi sections refuse what they cannot read and keep the rest.
TEST(WlanScenario, EveryBadValueIsNamedAndTheRestIsRead)
{
    const std::string text = "[Wlan]\n"                              // 1
                             "Service=banana\n"                      // 2
                             "HostedEnabled=perhaps\n"               // 3
                             "HostedActive=no\n"                     // 4
                             "[WlanInterface1]\n"                    // 5
                             "P2P=maybe\n"                           // 6
                             "Band5=sometimes\n"                     // 7
                             "DeviceName=" + std::string(64, 'd') + "\n"  // 8
                             "Description=Kept\n"                    // 9
                             "Present=off\n";                        // 10
    auto w = std::make_unique<sim::World>();
    EXPECT_EQ(sim::LoadScenario(*w, text, 0), "line 2: bad key or value: service=banana\n"
                                              "line 3: bad key or value: hostedenabled=perhaps\n"
                                              "line 6: bad key or value: p2p=maybe\n"
                                              "line 7: bad key or value: band5=sometimes\n"
                                              "line 8: bad key or value: devicename=" + std::string(64, 'd'));
    EXPECT_FALSE(w->Wlan.ServiceStopped) << "an unknown word stops nothing";
    // Sections count from 1 and the array from 0. The refused P2P and Band5 words leave both flags
    // set, as they were before the section was read.
    const sim::WlanInterface& i = w->Wlan.Interfaces[0];
    EXPECT_TRUE(i.P2p);
    EXPECT_TRUE(i.Attributes & sim::kBand5);
    EXPECT_STREQ(i.DeviceName, "SimDevice") << "a name that does not fit is not stored cut";
    EXPECT_STREQ(i.Description, "Kept");
    EXPECT_FALSE(i.Present);
}

// A world with the default interfaces, read through the scenario parser.
class DriverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        world = std::make_unique<sim::World>();
        // Index 0 becomes the port with P2P and 5 GHz, index 1 the plain port with neither, and
        // the tests rely on this split. An error here is fatal in SetUp, so no test body runs on a
        // half-read world.
        ASSERT_EQ(sim::LoadScenario(*world,
                                    "[WlanInterface1]\nGuid={11111111-2222-3333-4444-555555555501}\nMac=00:11:22:33:44:01\n"
                                    "[WlanInterface2]\nP2P=0\nBand5=0\n",
                                    0),
                  "");
    }
    // A frame of command code with data, in the size the library sends.
    static std::vector<uint8_t> Frame(uint32_t code, const std::vector<uint8_t>& data, uint32_t signature = sim::kDriverSignature)
    {
        // The 12-byte header plus the data is rounded up to a multiple of 4: 1 byte gives 16, 5
        // give 20, 33 give 48. No data would give 12, so 16 is set apart. The vector starts
        // zeroed, and so does the padding.
        std::vector<uint8_t> f(data.empty() ? 16 : (data.size() + 15) / 4 * 4);
        auto put = [&](size_t at, uint32_t v) { std::memcpy(&f[at], &v, 4); };
        put(0, signature);
        put(4, code);
        put(8, static_cast<uint32_t>(data.size()));
        std::copy(data.begin(), data.end(), f.begin() + 12);
        return f;
    }
    // The OID query of the channel list: 32 bytes, type 1, OID 0xFF0101BC, length 64.
    static std::vector<uint8_t> OidChannelQuery()
    {
        std::vector<uint8_t> query(32);
        query[0] = 1;
        const uint32_t oid = 0xFF0101BC;
        std::memcpy(&query[4], &oid, 4);
        query[16] = 64;
        return Frame(sim::kDriverOidCommand, query);
    }
    // iface is the zero-based index, not the number in the section name. The defaults suit
    // commands that give no answer.
    uint32_t Send(int iface, const std::vector<uint8_t>& frame, uint8_t* out = nullptr, uint32_t outSize = 0,
                  uint32_t* returned = nullptr)
    {
        return sim::DriverControl(*world, iface, frame.data(), static_cast<uint32_t>(frame.size()), out, outSize,
                                  returned, 0);
    }
    std::string LastRequest() const
    {
        const sim::WlanWorld& w = world->Wlan;
        // Requests is a ring and RequestSequence counts what went in, so the newest entry stands
        // at the sequence less one, modulo the size. At least one Send must come first.
        return sim::DriverRequestText(w.Requests[(w.RequestSequence - 1) % sim::kMaxDriverRequests]);
    }
    std::unique_ptr<sim::World> world;
};

// The rows run in order against one world. Among the refusals, 87 answers a malformed frame or
// value, 50 a command that the table or the port does not offer, and 122 a buffer too small for
// the answer.
TEST_F(DriverTest, FrameChecksAndAnswers)
{
    const uint32_t base = sim::kDriverCommandBase;
    struct Case
    {
        const char* Name;
        int Interface;
        std::vector<uint8_t> Frame;
        uint32_t OutSize;
        uint32_t Result;
        uint32_t Returned;
    };
    std::vector<uint8_t> shortFrame = Frame(base + 0x0D, {});
    shortFrame.resize(8);
    // One data byte gives a 16-byte frame with room for 4 behind the header; a claim of 9 would
    // need 21.
    std::vector<uint8_t> overlong = Frame(base + 0x06, {1});
    overlong[8] = 9;  // says 9 data bytes in a 16-byte frame
    // The row with a short buffer gets 6 in returned, the size it needed, while the other refusals
    // give 0. The plain port is refused the P2P commands but still answers for its MAC.
    const Case cases[] = {
        {"attributes", 0, Frame(base + 0x0D, {}), 4, 0, 4},
        {"bad signature", 0, Frame(base + 0x0D, {}, 0x814CE001), 4, 87, 0},
        {"shorter than a header", 0, shortFrame, 4, 87, 0},
        {"data beyond the frame", 0, overlong, 0, 87, 0},
        {"unknown interface", -1, Frame(base + 0x0D, {}), 4, 87, 0},
        {"output too small", 0, Frame(base + 0x10, {}), 5, 122, 6},
        {"never-sent code", 0, Frame(base + 0x04, {}), 0, 50, 0},
        {"code past the table", 0, Frame(base + 0x27, {}), 0, 50, 0},
        {"wrong data length", 0, Frame(base + 0x00, {1, 0, 6}), 0, 87, 0},
        {"P2P query, P2P port", 0, Frame(base + 0x01, {}), 1, 0, 1},
        {"P2P query, plain port", 1, Frame(base + 0x01, {}), 1, 50, 0},
        {"P2P command, plain port", 1, Frame(base + 0x26, {}), 0, 50, 0},
        {"MAC, plain port", 1, Frame(base + 0x10, {}), 6, 0, 6},
        {"listen channel 0", 0, Frame(base + 0x11, {0}), 0, 87, 0},
        {"listen channel 255", 0, Frame(base + 0x11, {255}), 0, 87, 0},
        {"listen channel 6", 0, Frame(base + 0x11, {6}), 0, 0, 0},
        {"postfix of 24", 0, Frame(base + 0x1D, std::vector<uint8_t>(33, 24)), 0, 87, 0},
    };
    for (const Case& c : cases) {
        uint8_t out[64] = {};
        // No row expects 99, so a row expecting 0 also proves that the count is written when the
        // call fails.
        uint32_t returned = 99;
        EXPECT_EQ(Send(c.Interface, c.Frame, out, c.OutSize, &returned), c.Result) << c.Name;
        EXPECT_EQ(returned, c.Returned) << c.Name;
    }
    // Refused frames are recorded too, even the one for interface -1.
    EXPECT_EQ(world->Wlan.RequestSequence, std::size(cases));
    // The last row carries 33 bytes of 24, which is 18 in hex. The text gives interface number,
    // code, frame size, data and result; the size 48 is 12 + 33 rounded up.
    std::string postfix;
    for (int i = 0; i < 33; ++i)
        postfix += "18";
    EXPECT_EQ(LastRequest(), "1 8020001D 48 " + postfix + " 87");
}

TEST_F(DriverTest, ChannelListsAndGroupParameters)
{
    const uint32_t base = sim::kDriverCommandBase;
    uint8_t out[64];
    uint32_t returned = 0;
    ASSERT_EQ(Send(0, OidChannelQuery(), out, 64, &returned), 0u);
    EXPECT_EQ(returned, 64u);
    // The first byte counts the channels that follow, so the last of 35 is at out[35]. The answer
    // still measures 64 bytes, though 36 carry the list.
    EXPECT_EQ(out[0], 35);  // 11 channels of 2.4 GHz and 24 of 5 GHz
    EXPECT_EQ(out[1], 1);
    EXPECT_EQ(out[35], 165);
    EXPECT_EQ(Send(1, OidChannelQuery(), out, 64, &returned), 0u);
    EXPECT_EQ(out[0], 11);  // the plain port has no 5 GHz

    EXPECT_EQ(Send(0, Frame(base + 0x0F, {3, 1, 6, 11})), 0u);
    ASSERT_EQ(Send(0, Frame(base + 0x0E, {}), out, 64, &returned), 0u);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{3, 1, 6, 11}));
    EXPECT_EQ(Send(0, Frame(base + 0x0F, {3, 1, 6})), 87u);  // count and length disagree

    EXPECT_EQ(Send(0, Frame(base + 0x00, {1, 0, 6, 36, 14})), 0u);
    // 36 and 14 appear as 24 and 0E in hex. The frame is 20 bytes long, but its 3 padding bytes
    // are left out of the text.
    EXPECT_EQ(LastRequest(), "1 80200000 20 010006240E 0");
    EXPECT_EQ(std::vector<uint8_t>(world->Wlan.Interfaces[0].GroupParams, world->Wlan.Interfaces[0].GroupParams + 5),
              (std::vector<uint8_t>{1, 0, 6, 36, 14}));
}

TEST_F(DriverTest, FaultStepsShapeACommandsAnswerAndItsByteCount)
{
    const uint32_t base = sim::kDriverCommandBase;
    const std::vector<uint8_t> listFrame = Frame(base + 0x0E, {}), oidFrame = OidChannelQuery();
    // A port's step, then one of any port; each applies to one call.
    ASSERT_EQ(sim::AddFaultStep(*world, "Ihv.0E@1", false, sim::kFaultNone, 1, 0, "output.Count=64;returned=5"), "");
    ASSERT_EQ(sim::AddFaultStep(*world, "Oid.FF0101BC", false, sim::kFaultReturn, 1, 0,
                                "output.Channels=hex:2428;returned=0"), "");
    uint8_t out[64];
    uint32_t returned = 0;
    ASSERT_EQ(Send(0, listFrame, out, 64, &returned), 0u);
    // A count of 64 is more than the 63 bytes behind it can hold, and 5 is not the size of the
    // answer: a step may make an answer contradict itself.
    EXPECT_EQ(out[0], 64);
    EXPECT_EQ(out[1], 1);  // the rest is the driver's own answer
    EXPECT_EQ(returned, 5u);
    ASSERT_EQ(Send(0, oidFrame, out, 64, &returned), 0u);
    // hex:2428 covers two bytes from the first channel on, so 1 and 2 become 36 and 40, while the
    // count 35 and the third channel stay the driver's own.
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{35, 0x24, 0x28, 3}));
    EXPECT_EQ(returned, 0u);
    // Spent: the driver answers for itself again.
    ASSERT_EQ(Send(0, listFrame, out, 64, &returned), 0u);
    EXPECT_EQ(out[0], 35);
    EXPECT_EQ(returned, 64u);

    // A failing step writes nothing; a buffer too small for the answer gets no more than its size.
    ASSERT_EQ(sim::AddFaultStep(*world, "Ihv.10", false, sim::kFaultFail, 1, 31, "returned=6;output=hex:0A0B0C0D0E0F"), "");
    // The pattern shows which bytes a call wrote. The failing call leaves it intact, so it also
    // serves the short-buffer check below.
    std::memset(out, 0xCC, sizeof out);
    EXPECT_EQ(Send(0, Frame(base + 0x10, {}), out, 6, &returned), 31u);
    EXPECT_EQ(returned, 0u);
    EXPECT_EQ(out[0], 0xCC);
    ASSERT_EQ(sim::AddFaultStep(*world, "Ihv.10", false, sim::kFaultNone, 1, 0, "output=hex:0A0B0C0D0E0F"), "");
    EXPECT_EQ(Send(0, Frame(base + 0x10, {}), out, 2, &returned), 122u);
    // The buffer of 2 takes 0A and 0B, the next byte keeps its 0xCC, and returned still gives the
    // full size of 6.
    EXPECT_EQ(std::vector<uint8_t>(out, out + 3), (std::vector<uint8_t>{0x0A, 0x0B, 0xCC}));
    EXPECT_EQ(returned, 6u);

    // Only answers a command gives, and values that fit them.
    EXPECT_NE(sim::AddFaultStep(*world, "Ihv.0F", false, sim::kFaultNone, 1, 0, "output=1"), "");
    EXPECT_NE(sim::AddFaultStep(*world, "Ihv.0E", false, sim::kFaultNone, 1, 0, "output.Count=256"), "");
    // Seven bytes do not fit the 6-byte answer of this command.
    EXPECT_NE(sim::AddFaultStep(*world, "Ihv.10", false, sim::kFaultNone, 1, 0, "output=hex:01020304050607"), "");
}

TEST_F(DriverTest, CommandsRaiseTheDriversEventsOnTheirPort)
{
    const uint32_t base = sim::kDriverCommandBase;
    world->Wlan.Interfaces[0].Hosted = 1;
    // Collects the event ids from a remembered sequence up to now. Events is a ring, so no more
    // than kMaxWlanEvents may be raised between taking from and calling this, or the oldest are
    // overwritten. The id is the first 4 bytes of the data, so an event needs at least that many.
    auto events = [&](uint64_t from) {
        std::vector<uint32_t> ids;
        for (uint64_t seq = from; seq < world->Wlan.EventSequence; ++seq) {
            const sim::WlanEvent& e = world->Wlan.Events[seq % sim::kMaxWlanEvents];
            std::vector<uint8_t> data(e.DataSize);
            EXPECT_TRUE(sim::ReadWlanEventData(world->Wlan, e, data.data()));
            EXPECT_EQ(e.Source, sim::kSourceIhv);
            uint32_t id = 0;
            std::memcpy(&id, data.data(), 4);
            ids.push_back(id);
        }
        return ids;
    };
    uint64_t from = world->Wlan.EventSequence;
    ASSERT_EQ(Send(0, Frame(base + 0x02, {255})), 0u);
    ASSERT_EQ(Send(0, Frame(base + 0x02, {253})), 0u);
    EXPECT_EQ(events(from), (std::vector<uint32_t>{0xFF000019, 0xFF000019, 0xFF00001F}));
    // Taken again before the next command, so that its list starts without the earlier events.
    from = world->Wlan.EventSequence;
    // An autonomous group on the hosted network's port: operating, group owner, start the AP.
    ASSERT_EQ(Send(0, Frame(base + 0x00, {1, 1, 11, 149, 14})), 0u);
    EXPECT_EQ(events(from), (std::vector<uint32_t>{0xFF000019, 0xFF00001E, 0xFF000011}));
    EXPECT_EQ(world->Wlan.Interfaces[0].Role, 3u);
    uint8_t activity = 0;
    ASSERT_EQ(Send(0, Frame(base + 0x01, {}), &activity, 1), 0u);
    EXPECT_EQ(activity, 1);
    from = world->Wlan.EventSequence;
    // Ending the group raises the first two ids of its start in reverse order, and the role goes
    // back from 3 to 1.
    ASSERT_EQ(Send(0, Frame(base + 0x0A, {})), 0u);
    EXPECT_EQ(events(from), (std::vector<uint32_t>{0xFF00001E, 0xFF000019}));
    EXPECT_EQ(world->Wlan.Interfaces[0].Role, 1u);
}

}  // namespace
