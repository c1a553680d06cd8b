// The portable world core: the pass-phrase key, scenario reading and its errors, the
// default scenario, address texts and PIN checksums.
#include "sim/World.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

std::unique_ptr<sim::World> Load(const char* text, std::string* error = nullptr)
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
    const Case cases[] = {
        {"password", "IEEE", "F42C6FC52DF0EBEF9EBB4B90B38A5F902E83FE1B135A70E23AED762E9710A12E"},
        {"ThisIsAPassword", "ThisIsASSID", "0DC0D6EB90555ED6419756B9A15EC3E3209B63DF707DD508D14581F8982721AF"},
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
        const char* Error;
    };
    const Case cases[] = {
        {"[Network1]\nSsid=A\nChannel=6\nColour=blue\n", "line 4: bad key or value: colour=blue"},
        {"[Network1]\nSsid=0123456789012345678901234567890123\n", "line 2: bad key or value: ssid=0123456789012345678901234567890123"},
        {"[Network1]\nSecurity=wpa2-psk\nPassphrase=short\n", "line 3: bad key or value: passphrase=short"},
        {"[Network1]\nSecurity=wep\n", "line 2: WEP network without its default key"},
        {"[Adapter9]\nMac=00:00:00:00:00:01\n", "line 1: adapter number above 8"},
        {"[Galaxy]\nStars=many\n", "line 1: unknown section [galaxy]"},
        {"[Adapter1]\nMac=00:11:22\n", "line 2: bad key or value: mac=00:11:22"},
        {"[Adapter1]\nIp=300.1.1.1\n", "line 2: bad key or value: ip=300.1.1.1"},
        {"no section line\n", "line 1: expected key=value"},
        {"[Network1]\nDhcp=192.168.1.0\n", "line 2: bad key or value: dhcp=192.168.1.0"},
    };
    for (const Case& c : cases) {
        std::string error;
        auto w = Load((std::string("[Network2]\nSsid=Kept\n") + c.Text).c_str(), &error);
        // The lines are counted from the two kept ones.
        std::string expected = c.Error;
        int line = std::stoi(expected.substr(5)) + 2;
        expected = "line " + std::to_string(line) + expected.substr(expected.find(':'));
        EXPECT_EQ(error, expected) << c.Text;
        EXPECT_TRUE(w->Networks[1].Used);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(w->Networks[1].Ssid), w->Networks[1].SsidLength), "Kept");
    }
}

TEST(WorldCore, AThirtyTwoByteSsidFillsItsSurveyFieldWithTheTerminator)
{
    auto w = Load("[Adapter1]\n[Network1]\nSsidHex=41424344454647484142434445464748414243444546474841424344454647FF\n");
    SiteSurveyEntry e;
    std::memset(&e, 0xCC, sizeof e);
    ASSERT_EQ(sim::BuildSurvey(*w, w->Adapters[0], &e, 1), 1);
    EXPECT_EQ(static_cast<uint8_t>(e.Ssid[31]), 0xFF);
    EXPECT_EQ(e.Ssid[32], '\0');
}

TEST(WorldCore, DottedQuadsOnly)
{
    const std::pair<const char*, bool> cases[] = {
        {"192.168.0.1", true}, {"0.0.0.0", true}, {"255.255.255.255", true}, {"256.1.1.1", false},
        {"1.2.3", false},      {"1.2.3.4.5", false}, {"1.2.3.4 ", false},     {"1.2.3.4;calc", false},
        {"", false},           {"a.b.c.d", false},   {"01.2.3.4", true},      {"1..2.3", false},
    };
    for (auto [text, ok] : cases)
        EXPECT_EQ(sim::IsDottedQuad(text), ok) << text;
    EXPECT_FALSE(sim::IsDottedQuad(nullptr));
}

TEST(WorldCore, GeneratedPinsCarryTheWpsChecksum)
{
    auto w = Load("");
    for (int i = 0; i < 200; ++i) {
        char pin[9];
        sim::GeneratePin(*w, pin);
        ASSERT_EQ(std::strlen(pin), 8u);
        ASSERT_TRUE(sim::PinChecksumValid(pin)) << pin;
    }
    EXPECT_TRUE(sim::PinChecksumValid("12345670"));
    EXPECT_FALSE(sim::PinChecksumValid("12345678"));
    EXPECT_FALSE(sim::PinChecksumValid("1234567a"));
}

}  // namespace
