// Stations of the scenario that try the adapter's own access point: they are joined only
// while the beacon's SSID, security and key are the ones they try and the filter lets them in.
#include "tests/sim/SimFixture.h"

#include <string>

namespace {

// Clients 1 and 2 differ in the pass phrase alone, client 3 has client 1's phrase under another
// SSID and names no cipher, client 4 asks for WPA instead of WPA2, and client 5 is open. The MAC
// found in the joined list therefore tells which condition let a client in.
const char kApScenario[] = R"INI(
[Adapter1]
Name={11111111-2222-3333-4444-555555555555}
Mac=00:0C:43:30:52:70
Mode=ap
[ApClient1]
Mac=02:00:00:00:00:01
Ssid=vm_AP
Security=wpa2-psk
Cipher=aes
Passphrase=correct horse battery
[ApClient2]
Mac=02:00:00:00:00:02
Ssid=vm_AP
Security=wpa2-psk
Cipher=aes
Passphrase=wrong horse battery
[ApClient3]
Mac=02:00:00:00:00:03
Ssid=other_AP
Security=wpa2-psk
Passphrase=correct horse battery
[ApClient4]
Mac=02:00:00:00:00:04
Ssid=vm_AP
Security=wpa-psk
Cipher=aes
Passphrase=correct horse battery
[ApClient5]
Mac=02:00:00:00:00:05
Ssid=vm_AP
Security=open
)INI";

class ApClientTest : public SimTest
{
protected:
    const char* Scenario() const override { return kApScenario; }

    // With one client joined the text is exactly its MAC, so comparing for equality also proves
    // that no second client got in. An empty text means nobody is joined.
    static std::string Joined() { return State(0, "ap.clients"); }

    // The access point as the link engine starts it: WPA2-PSK with AES, a pass phrase.
    static void BeaconWpa2(const char* passphrase, const char* ssid = "vm_AP")
    {
        // Ends the previous beacon first, so the settings below are not made under a running one.
        // The clients of the earlier call leave here.
        QV_Disassociate();
        QV_SetAuthenticaionMode(4);
        QV_SetEncryptionStatus(6);
        // The length goes beside the text, without the terminator: 21 for "correct horse battery".
        QV_AP_SetPassphrase(passphrase, static_cast<int>(std::string(passphrase).size()));
        // The SSID has to come last, since it starts the beacon with whatever security and key are
        // set by then.
        QV_SetSSID(ssid);
    }
    static void BeaconOpen()
    {
        QV_Disassociate();
        QV_SetPrivacy(0, 64);
        QV_SetAuthenticaionMode(0);
        QV_SetSSID("vm_AP");
    }
    static void BeaconWep(const char* key)
    {
        QV_Disassociate();
        QV_SetPrivacy(1, 64);
        QV_SetAuthenticaionMode(0);
        QV_SetEncryptionStatus(0);
        QV_SetDefaultKeyID(0);
        // The five characters are the key bytes themselves, not hex digits, so the caller must
        // pass at least five readable bytes.
        QV_SetWEPKey(0, 5, reinterpret_cast<const unsigned char*>(key));
        QV_SetSSID("vm_AP");
    }
};

TEST_F(ApClientTest, OnlyTheClientsWhoseSsidSecurityAndKeyMatchJoin)
{
    EXPECT_EQ(Joined(), "") << "nothing beacons before the first SSID";
    BeaconWpa2("correct horse battery");
    EXPECT_EQ(Joined(), "02:00:00:00:00:01");
    BeaconOpen();
    EXPECT_EQ(Joined(), "02:00:00:00:00:05");
    BeaconWpa2("correct horse battery", "other_AP");
    EXPECT_EQ(Joined(), "02:00:00:00:00:03");
    // A raw key of 32 bytes, as a 64-hex-digit pass phrase gives it, is not the derived one.
    const unsigned char raw[32] = {0x5A};
    // There is no disassociation and no mode call here: WPA2-PSK with AES stays from the last
    // beacon. Going back to vm_AP makes client 1 match in everything but the key, while client 3
    // loses its SSID.
    QV_AP_SetPassphrase(raw, 64);
    QV_SetSSID("vm_AP");
    EXPECT_EQ(Joined(), "");
}

TEST_F(ApClientTest, ClientsLeaveWhenTheKeyChangesOrTheAccessPointGoes)
{
    BeaconWpa2("correct horse battery");
    ASSERT_EQ(Joined(), "02:00:00:00:00:01");
    BeaconWpa2("wrong horse battery");
    EXPECT_EQ(Joined(), "02:00:00:00:00:02") << "the old key's client stays";
    QV_Disassociate();
    EXPECT_EQ(Joined(), "") << "a stopped beacon keeps clients";
    BeaconWpa2("correct horse battery");
    ASSERT_EQ(Joined(), "02:00:00:00:00:01");
    Sim_SetRadio(0, 1, 0);
    EXPECT_EQ(Joined(), "") << "the radio went off";
    Sim_SetRadio(0, 1, 1);
    // Switching the radio on again is not relied on to bring the beacon back, so the access point
    // is started anew before the next check.
    BeaconWpa2("correct horse battery");
    ASSERT_EQ(Joined(), "02:00:00:00:00:01");
    QV_AP_SwitchToStationMode();
    EXPECT_EQ(Joined(), "") << "a station keeps clients";
}

TEST_F(ApClientTest, WepClientsNeedTheBeaconsKeyAndTheFilterDecidesWhoMayJoin)
{
    // The text is the body of a client section without its header, one key per line. A result of 0
    // or more means the client was taken, and -1 that it was refused.
    ASSERT_GE(Sim_AddApClient("Mac=02:00:00:00:00:0A\nSsid=vm_AP\nSecurity=wep\nKey=12345"), 0);
    ASSERT_GE(Sim_AddApClient("Mac=02:00:00:00:00:0B\nSsid=vm_AP\nSecurity=wep\nKey=54321"), 0);
    BeaconWep("12345");
    EXPECT_EQ(Joined(), "02:00:00:00:00:0A");

    // This is client 5's MAC in binary. The count passed with it is in addresses, not bytes.
    const unsigned char locked[] = {0x02, 0, 0, 0, 0, 0x05};
    QV_SetLOCKED_STA_ADDRESS(locked, 1);
    QV_Set_Filter_Type(1);
    BeaconOpen();
    EXPECT_EQ(Joined(), "02:00:00:00:00:05");
    QV_Set_Filter_Type(2);  // the filter list is empty: nobody
    EXPECT_EQ(Joined(), "");
    // No new beacon is started between the filter changes, so the lists must follow the filter at
    // once, both when it shuts clients out and when it is lifted.
    QV_Set_Filter_Type(0);
    EXPECT_EQ(Joined(), "02:00:00:00:00:05");
    EXPECT_EQ(Sim_RemoveApClient("02:00:00:00:00:05"), 1);
    EXPECT_EQ(Joined(), "");
    EXPECT_EQ(Sim_RemoveApClient("02:00:00:00:00:05"), 0);
}

TEST_F(ApClientTest, RefusedClientsChangeNothing)
{
    struct Case
    {
        const char* Name;
        const char* Keys;
    };
    const Case cases[] = {
        {"no SSID", "Mac=02:00:00:00:00:20\nSecurity=open"},
        {"802.1X", "Mac=02:00:00:00:00:21\nSsid=vm_AP\nSecurity=wpa2-8021x"},
        {"PSK without a key", "Mac=02:00:00:00:00:22\nSsid=vm_AP\nSecurity=wpa2-psk"},
        {"a taken MAC", "Mac=02:00:00:00:00:01\nSsid=vm_AP\nSecurity=open"},
        {"a key of networks only", "Mac=02:00:00:00:00:23\nSsid=vm_AP\nSecurity=open\nChannel=6"},
        {"a section line", "Ssid=vm_AP\n[Adapter1]\nMode=station"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Sim_AddApClient(c.Keys), -1);
        char error[512] = {};
        Sim_GetLastError(error, sizeof error);
        EXPECT_STRNE(error, "");
    }
    // The last case names [Adapter1] with Mode=station, so an unchanged mode shows that its
    // section line did not reach the adapter.
    EXPECT_EQ(State(0, "mode"), "ap");
    // An edit that would make a client unsound leaves it as it was.
    EXPECT_FALSE(Sim_ApplyScenario("[ApClient5]\nSecurity=wpa2-psk"));
    // The rejected edit would have made client 5 a PSK client without a pass phrase. Its joining
    // an open beacon proves that it is still open.
    BeaconOpen();
    EXPECT_EQ(Joined(), "02:00:00:00:00:05");
    // Every slot is in use after eleven more.
    for (int i = 0; i < 11; ++i)
        ASSERT_GE(Sim_AddApClient(("Mac=02:00:00:00:01:" + std::to_string(10 + i) + "\nSsid=x\nSecurity=open").c_str()), 0);
    // Five clients of the scenario and eleven added ones make sixteen. This one has a free MAC and
    // sound keys, so the full table is the reason left for refusing it.
    EXPECT_EQ(Sim_AddApClient("Mac=02:00:00:00:02:00\nSsid=x\nSecurity=open"), -1);
}

}  // namespace
