// The portable world core: the pass-phrase key, scenario reading and its errors, the
// default scenario, the time scale, address texts, PIN checksums, fault scripts and the
// output texts that shape what a call writes.
#include "sim/World.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Returns the world even when the text had errors, and drops them silently if no error pointer is
// given, so such callers must check the contents instead. The load happens at time 1000, which the
// push-button check below counts from.
std::unique_ptr<sim::World> Load(const std::string& text, std::string* error = nullptr)
{
    auto w = std::make_unique<sim::World>();
    std::string e = sim::LoadScenario(*w, text, 1000);
    if (error)
        *error = e;
    return w;
}

TEST(WorldCore, DerivesTheWpaKeyOfTheStandardsTestVectors)
{
    struct Case
    {
        const char* Passphrase;
        const char* Ssid;
        const char* Key;
    };
    // The expected keys are the 32 derived bytes as 64 upper-case hex digits, the form HexBytes
    // writes. Both lengths are passed without the terminator.
    const Case cases[] = {
        {"password", "IEEE", "F42406B6315650A8A7C6DD80734F3A2D4C2D8787DBE933EA37BEAB3AAFA68808"},
        {"ThisIsAPassword", "ThisIsASSID", "0DC01789C661D352DCEF655CA35DFD6C01275C699982B1AAA95C3BB3A36F7EF7"},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ",
         "2D43D0DABFDD635377172EFA1FC4B4B87DBFC4219193909DED9A7CFB89A3097B"},
    };
    for (const Case& c : cases) {
        uint8_t key[32];
        sim::DerivePsk(c.Passphrase, std::strlen(c.Passphrase), reinterpret_cast<const uint8_t*>(c.Ssid),
                       std::strlen(c.Ssid), key);
        EXPECT_EQ(sim::HexBytes(key, 32), c.Key) << c.Passphrase;
    }
}

TEST(WorldCore, TheDefaultScenarioReadsCleanWithEverySecurityKind)
{
    std::string error;
    auto w = Load(sim::DefaultScenarioText(), &error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(sim::PluggedAdapterCount(*w), 1);
    bool kinds[5] = {};
    int wps = 0;
    for (const sim::Network& n : w->Networks)
        if (n.Used) {
            // The enum value serves as the index, so the kinds must stay within 0 to 4; a further
            // kind needs a larger array, or this writes past its end.
            kinds[static_cast<int>(n.Kind)] = true;
            wps += n.Wps;
        }
    for (bool k : kinds)
        EXPECT_TRUE(k);
    EXPECT_EQ(wps, 1);
    std::vector<SiteSurveyEntry> entries(100);
    EXPECT_GE(sim::BuildSurvey(*w, w->Adapters[0], entries.data(), 100), 8);
}

TEST(WorldCore, ScenarioErrorsNameTheLineAndKeepTheRest)
{
    struct Case
    {
        const char* Text;
        const char* Error;  // lines counted within Text
    };
    const Case cases[] = {
        {"[Network1]\nSsid=A\nChannel=6\nColour=blue\n",
         "line 4: bad key or value: colour=blue\nline 1: [network1] not added"},
        {"[Network1]\nSsid=0123456789012345678901234567890123\n",
         "line 2: bad key or value: ssid=0123456789012345678901234567890123\nline 1: [network1] not added"},
        {"[Network1]\nSecurity=wpa2-psk\nPassphrase=short\n",
         "line 3: bad key or value: passphrase=short\n"
         "line 1: [network1]: a network of that security needs a Passphrase or a Psk\nline 1: [network1] not added"},
        {"[Network1]\nSecurity=wep\n", "line 1: [network1]: WEP network without its default key\nline 1: [network1] not added"},
        {"[Adapter9]\nMac=00:00:00:00:00:01\n", "line 1: [adapter9]: number outside 1-8"},
        {"[Galaxy]\nStars=many\n", "line 1: unknown section [galaxy]"},
        {"[Adapter1]\nMac=00:11:22\n", "line 2: bad key or value: mac=00:11:22"},
        {"[Adapter1]\nIp=300.1.1.1\n", "line 2: bad key or value: ip=300.1.1.1"},
        {"no section line\n", "line 1: expected key=value"},
        {"[Network1]\nDhcp=192.168.1.0\n", "line 2: bad key or value: dhcp=192.168.1.0\nline 1: [network1] not added"},
    };
    for (const Case& c : cases) {
        std::string error;
        auto w = Load((std::string("[Network2]\nSsid=Kept\n") + c.Text).c_str(), &error);
        // The lines are counted from the two kept ones.
        std::string expected;
        for (size_t at = 0; at < std::strlen(c.Error);) {
            std::string line = c.Error + at;
            line = line.substr(0, line.find('\n'));
            at += line.size() + 1;
            int number = std::stoi(line.substr(5)) + 2;
            expected += (expected.empty() ? "" : "\n") + ("line " + std::to_string(number)) + line.substr(line.find(':'));
        }
        EXPECT_EQ(error, expected) << c.Text;
        EXPECT_TRUE(w->Networks[1].Used);
        // The SSID is a counted byte array, so it is read by its length and not up to a
        // terminator.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(w->Networks[1].Ssid), w->Networks[1].SsidLength), "Kept");
        EXPECT_FALSE(w->Networks[0].Used) << "a refused network is not added: " << c.Text;
    }
}

// Every kind of bad value at once: each is named with its line, nothing of it is taken,
// and everything sound around it is read.
TEST(WorldCore, EveryBadValueIsNamedAndTheRestIsRead)
{
    std::string text =
        "LogonUser=early\n"                                       // 1: before any section
        "[World]\n"                                               // 2
        "TimeScale=1e300\n"                                       // 3
        "TimeScale=nan\n"                                         // 4
        "TimeScale=0.5\n"                                         // 5
        "AssociationMs=-4\n"                                      // 6
        "LogonUser=bob\n"                                         // 7
        "[Adapter1]\n"                                            // 8
        "MeshRole=9\n"                                            // 9
        "Channels=1,6,300\n"                                      // 10
        "Plugged=maybe\n"                                         // 11
        "Mac=00:0C:43:30:52:7A\n"                                 // 12
        "[Network1]\n"                                            // 13
        "Ssid=Loud\n"                                             // 14
        "Channel=1000\n"                                          // 15
        "[Network2]\n"                                            // 16
        "Ssid=Strong\n"                                           // 17
        "Signal=300\n"                                            // 18
        "[Network3]\n"                                            // 19
        "Ssid=Crowd\n"                                            // 20
        "Type=adhoc\n"                                            // 21
        "AdHocPeers=-1\n"                                         // 22
        "[Network4]\n"                                            // 23
        "Ssid=Keyless\n"                                          // 24
        "Security=wpa2-psk\n"                                     // 25
        "[Network5]\n"                                            // 26
        "Ssid=0123456789abcdef0123456789abcdefX\n"                // 27
        "[Network6]\n"                                            // 28
        "Ssid=Good\n"                                             // 29
        "Cipher=tkipx\n"                                          // 30: refused, so not added
        "[Network7]\n"                                            // 31
        "Ssid=Fine\n"                                             // 32
        "Security=wpa2-psk\n"                                     // 33
        "Passphrase=fine-passphrase\n"                            // 34
        "InRange=0\n"                                             // 35
        "[Network7]\n"                                            // 36: duplicate
        "Ssid=Twice\n"                                            // 37
        "[Network8]\n"                                            // 38
        "Ssid=After\n";                                          // 39
    // The length of 7 is given because the literal begins with a NUL: one NUL, five characters and
    // the line feed. Without it the constructor would stop at once and append nothing.
    text += std::string("\0Nul=1\n", 7);                         // 40
    // This line still belongs to [Network8]. The check for a signal of 12 below shows that the NUL
    // line before it did not end the section.
    text += "Signal=12\n"                                         // 41
            "[Network9]\n"                                        // 42
            "Ssid=Last\n";                                        // 43
    std::string error;
    auto w = std::make_unique<sim::World>();
    error = sim::LoadScenario(*w, text, 1000);
    const char* expected =
        "line 1: key outside a section: logonuser=early\n"
        "line 3: bad key or value: timescale=1e300\n"
        "line 4: bad key or value: timescale=nan\n"
        "line 6: bad key or value: associationms=-4\n"
        "line 9: bad key or value: meshrole=9\n"
        "line 10: bad key or value: channels=1,6,300\n"
        "line 11: bad key or value: plugged=maybe\n"
        "line 15: bad key or value: channel=1000\n"
        "line 13: [network1] not added\n"
        "line 18: bad key or value: signal=300\n"
        "line 16: [network2] not added\n"
        "line 22: bad key or value: adhocpeers=-1\n"
        "line 19: [network3] not added\n"
        "line 23: [network4]: a network of that security needs a Passphrase or a Psk\n"
        "line 23: [network4] not added\n"
        "line 27: bad key or value: ssid=0123456789abcdef0123456789abcdefX\n"
        "line 26: [network5] not added\n"
        "line 30: bad key or value: cipher=tkipx\n"
        "line 28: [network6] not added\n"
        "line 36: duplicate section [network7]\n"
        "line 40: NUL byte in the line";
    EXPECT_EQ(error, expected);
    // The sound 0.5 takes effect after two refused values for the same key, whereas the refused -4
    // leaves AssociationMs at its default.
    EXPECT_EQ(w->TimeScale, 0.5);
    EXPECT_EQ(w->AssociationMs, 300);
    EXPECT_STREQ(w->LogonUserName, "bob");
    const sim::Adapter& a = w->Adapters[0];
    EXPECT_EQ(a.Mac[5], 0x7A);
    EXPECT_EQ(a.Plugged, 1);
    // One channel out of range refuses the list as a whole; it is not shortened to 1 and 6.
    EXPECT_EQ(a.ChannelCount, 35);  // the default channels
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(w->Networks[i].Used) << "network " << i + 1;
    const sim::Network& fine = w->Networks[6];
    ASSERT_TRUE(fine.Used);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(fine.Ssid), fine.SsidLength), "Fine");
    EXPECT_EQ(fine.Seen, 0) << "out of range at the start: not scanned";
    // The key was given as a pass phrase, and the network still ends up with its Psk set.
    EXPECT_TRUE(fine.PskSet);
    ASSERT_TRUE(w->Networks[7].Used);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(w->Networks[7].Ssid), w->Networks[7].SsidLength), "After");
    EXPECT_EQ(w->Networks[7].Signal, 12);
    // In range at the load, so it counts as seen at once, unlike [Network7] with InRange=0.
    EXPECT_EQ(w->Networks[7].Seen, 1);
    EXPECT_TRUE(w->Networks[8].Used);
}

TEST(WorldCore, AnEditThatMakesANetworkUnsoundIsRefusedWhole)
{
    auto w = Load("[Network1]\nSsid=Home\nSecurity=wpa2-psk\nPsk=" + std::string(64, 'A') + "\n");
    ASSERT_TRUE(w->Networks[0].Used);
    // The edit is judged as a whole before it is stored. Signal=5 is sound on its own, but it goes
    // with the refused change of security, so the signal stays at 70.
    std::string error = sim::ApplyScenario(*w, "[Network1]\nSecurity=wep\nSignal=5\n", 2000);
    EXPECT_EQ(error, "line 1: [network1]: WEP network without its default key");
    EXPECT_EQ(w->Networks[0].Kind, sim::Security::Psk);
    EXPECT_EQ(w->Networks[0].Signal, 70);
    // A sound edit applies, and a network that comes back into range needs a scan.
    EXPECT_EQ(sim::ApplyScenario(*w, "[Network1]\nInRange=0", 2000), "");
    // Set by hand to stand for a scan made earlier, so the 0 checked at the end must come from the
    // edit that brings the network back into range.
    w->Networks[0].Seen = 1;
    EXPECT_EQ(sim::ApplyScenario(*w, "[Network1]\nInRange=1\nSignal=33", 2000), "");
    EXPECT_EQ(w->Networks[0].Signal, 33);
    EXPECT_EQ(w->Networks[0].Seen, 0);
}

TEST(WorldCore, ANetworksKeysCannotOpenAnotherSection)
{
    auto w = Load("[World]\nLogonUser=alice\n");
    sim::Network n;
    // The text is read as the body of network 1, with its lines counted from 1. After the refused
    // section line the reader stays in the network, so LogonUser is a bad key there and the
    // world's own name is untouched.
    std::string error = sim::ReadNetworkKeys(*w, 1, "Ssid=Evil\n[World]\nLogonUser=mallory", 2000, n);
    EXPECT_EQ(error, "line 2: a network's keys cannot open a section: [World]\nline 3: bad key or value: logonuser=mallory");
    EXPECT_FALSE(n.Used);
    EXPECT_STREQ(w->LogonUserName, "alice");
    // The same n is used again, which shows that an earlier refusal does not spoil a later sound
    // reading.
    EXPECT_EQ(sim::ReadNetworkKeys(*w, 1, "Ssid=Fine\nChannel=11", 2000, n), "");
    EXPECT_TRUE(n.Used);
    EXPECT_EQ(n.Channel, 11);
}

TEST(WorldCore, TimeGoesThroughTheScaleWithinBounds)
{
    auto w = Load("[World]\nTimeScale=0.001\n[Network1]\nSsid=Button\nWps=1\nPbc=1\n");
    // 300 ms at a scale of 0.001 is 0.3 ms and comes out as 0, while 120000 ms gives 120.
    EXPECT_EQ(sim::ScaledMs(*w, 300), 0u);
    EXPECT_EQ(sim::ScaledMs(*w, 120000), 120u);
    EXPECT_EQ(w->Networks[0].PbcUntil, 1000u + 120u) << "the push-button window lasts 120 s of world time";
    w->TimeScale = 1000;
    // The product is held to the largest signed 32-bit value instead of overflowing, and a
    // negative time counts as no time.
    EXPECT_EQ(sim::ScaledMs(*w, INT64_MAX), 2147483647u);
    EXPECT_EQ(sim::ScaledMs(*w, -5), 0u);
    w->TimeScale = 0;
    // A scale of 0 would close a window the moment it opens, so its end becomes the largest time
    // there is. A window of length 0 gives 0 at the same scale, so it does not stay open.
    EXPECT_EQ(sim::WindowEnd(*w, 5, 120000), UINT64_MAX) << "without delays a window stays open";
    EXPECT_EQ(sim::WindowEnd(*w, 5, 0), 0u);
    // NaN has to be refused explicitly or by the form of the comparison, since it compares false
    // with both bounds. Zero is a valid scale and means no delays.
    EXPECT_FALSE(sim::ValidTimeScale(std::nan("")));
    EXPECT_FALSE(sim::ValidTimeScale(-1));
    EXPECT_FALSE(sim::ValidTimeScale(1e300));
    EXPECT_TRUE(sim::ValidTimeScale(0));
}

TEST(WorldCore, CertificateSectionsChangeTheListsVersion)
{
    auto w = Load("[CaCert1]\nName=Root\nUrl=ca://root\n");
    uint32_t version = w->CertVersion;
    EXPECT_EQ(w->CaCertCount, 1);
    sim::ApplyScenario(*w, "[CaCert3]\nName=Third\n", 2000);
    // The count reaches 3 although just the sections 1 and 3 were given, so it follows the highest
    // number and not how many certificates were described. Code that walks the list must expect a
    // gap at 2.
    EXPECT_EQ(w->CaCertCount, 3);
    EXPECT_NE(w->CertVersion, version);
}

TEST(WorldCore, AThirtyTwoByteSsidFillsItsSurveyFieldWithTheTerminator)
{
    auto w = Load("[Adapter1]\n[Network1]\nSsidHex=41424344454647484142434445464748414243444546474841424344454647FF\n");
    SiteSurveyEntry e;
    // Filled with a nonzero pattern, so the terminator found below must have been written by
    // BuildSurvey.
    std::memset(&e, 0xCC, sizeof e);
    ASSERT_EQ(sim::BuildSurvey(*w, w->Adapters[0], &e, 1), 1);
    // The cast is needed because a plain char may be signed, and 0xFF would then read as -1. The
    // index 31 is the last of the 32 SSID bytes, which puts the terminator at 32.
    EXPECT_EQ(static_cast<uint8_t>(e.Ssid[31]), 0xFF);
    EXPECT_EQ(e.Ssid[32], '\0');
}

TEST(WorldCore, DottedQuadsOnly)
{
    // Four decimal numbers from 0 to 255 and nothing around them. A lone 0 is accepted, but a
    // leading zero as in 01 or 000 is refused, and so is a trailing space or other text after the
    // last number.
    const std::pair<const char*, bool> cases[] = {
        {"192.168.0.1", true}, {"0.0.0.0", true}, {"255.255.255.255", true}, {"256.1.1.1", false},
        {"1.2.3", false},      {"1.2.3.4.5", false}, {"1.2.3.4 ", false},     {"1.2.3.4;calc", false},
        {"", false},           {"a.b.c.d", false},   {"01.2.3.4", false},     {"1..2.3", false},
        {"192.168.000.001", false}, {"10.0.0.10", true}, {"1.2.3.04", false}, {"1.2.3.-4", false},
    };
    for (auto [text, ok] : cases)
        EXPECT_EQ(sim::IsDottedQuad(text), ok) << text;
    EXPECT_FALSE(sim::IsDottedQuad(nullptr));
}

TEST(WorldCore, GeneratedPinsCarryTheWpsChecksum)
{
    auto w = Load("");
    for (int i = 0; i < 200; ++i) {
        // Eight digits and the terminator. The length check also covers numbers that begin with
        // zeros, which must be padded and not come out shorter.
        char pin[9];
        sim::GeneratePin(*w, pin);
        ASSERT_EQ(std::strlen(pin), 8u);
        ASSERT_TRUE(sim::PinChecksumValid(pin)) << pin;
    }
    // Digits weigh 3 and 1 in turn, and the sum must be a multiple of 10. For 1234567 that is 3 *
    // (1 + 3 + 5 + 7) + (2 + 4 + 6) = 60, so the last digit must be 0, and 8 fails.
    EXPECT_TRUE(sim::PinChecksumValid("12345670"));
    EXPECT_FALSE(sim::PinChecksumValid("12345678"));
    EXPECT_FALSE(sim::PinChecksumValid("1234567a"));
}

}  // namespace
