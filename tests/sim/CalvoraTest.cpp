// Calvora's stand-in beyond the association rule: safety without an adapter, buffer limits,
// surveys, WPS, plug and radio, addresses, the call record, faults and many threads.
#include "tests/sim/SimFixture.h"

#include "engine/Ostrel.h"
#include "engine/Pendrask.h"
#include "sim/World.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

// The tests repeat these values as literals: the BSSIDs ending in 05 and 01 pick out HomeNet and
// CafeOpen, and the adapter name, its MAC, the passphrase and the 192.168.7 prefix come back in
// expectations. Change one here and the literals must follow. The number in a section name matters
// too, since ZeroConfigNetwork=2 refers to Network2.
const char kHomeScenario[] = R"INI(
[World]
AssociationMs=300
[Adapter1]
Name={11111111-2222-3333-4444-555555555555}
Mac=00:0C:43:30:52:70
[Network1]
Ssid=HomeNet
Bssid=00:1A:2B:3C:00:05
Signal=76
Channel=6
Security=wpa2-psk
Cipher=aes
Passphrase=correct horse battery
Dhcp=192.168.7
Wps=1
WpsPin=12345670
[Network2]
Ssid=CafeOpen
Bssid=00:1A:2B:3C:00:01
Channel=1
Security=open
)INI";

class CalvoraTest : public SimTest
{
protected:
    const char* Scenario() const override { return kHomeScenario; }

    // Runs a whole association attempt with the settings HomeNet accepts. Disassociating first
    // clears a pending BSSID, which would otherwise narrow the choice of network, and the SSID
    // goes last because it commits everything set before it. The result is not checked here, as
    // some callers expect the attempt to fail.
    static void LinkHome()
    {
        QV_Disassociate();
        QV_SetNetworkType(1);
        QV_SetAuthenticaionMode(4);
        QV_SetEncryptionStatus(6);
        // The number of characters in the passphrase, without the terminator: 7 + 1 + 5 + 1 + 7 =
        // 21.
        int length = 21;
        QV_ADD_PSK_CONX("correct horse battery", &length);
        QV_SetSSID("HomeNet");
    }
    // Every status query answers "no link", as after a lost association or QV_Stop.
    static void ExpectNoLink()
    {
        // Each output starts with a value that differs from the expected answer, so a query that
        // returns without writing is caught as well as one that writes the wrong thing.
        int state = -1, type = -1;
        char ssid[33] = "x";
        unsigned char bssid[6] = {1, 2, 3, 4, 5, 6};
        QV_GetStatusLinkInfo(&state, &type, ssid, bssid);
        EXPECT_EQ(state, 3);
        EXPECT_STREQ(ssid, "");
        EXPECT_EQ(std::memcmp(bssid, "\0\0\0\0\0\0", 6), 0);
        EXPECT_EQ(QV_GetStatusMediaStatus(), 0);
        int strength = 5, link = 5;
        QV_GetStatusSignalInfo(&strength, &link);
        EXPECT_EQ(strength, 0);
        EXPECT_EQ(link, -1);
    }
};

// Two layers are told apart here. The QV_ queries fall back to defaults once the library has
// stopped, while State reads the simulated world, where the association is still up.
TEST_F(CalvoraTest, AnswersTheUninitialisedDefaultsAfterStop)
{
    LinkHome();
    ASSERT_EQ(LinkState(), 1);
    QV_Stop();
    ExpectNoLink();
    EXPECT_EQ(QV_GetIsRadioOff(), 0);
    EXPECT_EQ(QV_GetStatusHardwareRadioOff(), 0);
    EXPECT_EQ(QV_Get_HW_PBCStatus(), 0);
    EXPECT_EQ(QV_AP_GetIsAPMode(), 0);
    EXPECT_EQ(QV_GetMeshMode(), 0);
    EXPECT_EQ(QV_IsXPConfig(), 0);
    EXPECT_EQ(QV_GetStatusDynamicRate(), 0);
    unsigned char channels[64];
    EXPECT_EQ(QV_GetChannelList(channels), 0);
    EXPECT_EQ(QV_SetChannel(3), 0);  // recorded, ignored
    EXPECT_EQ(State(0, "pending.channel"), "0");
    // The air is the driver's: the association survived the library's stop.
    EXPECT_EQ(State(0, "link.state"), "1");
    // No LinkHome follows this binding, so the link seen next is the one made before QV_Stop.
    ASSERT_TRUE(Bind(0));
    EXPECT_EQ(LinkState(), 1);
}

TEST_F(CalvoraTest, ChannelListsFollowTheAdaptersBands)
{
    const std::vector<uint8_t> twoFour = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    std::vector<uint8_t> both = twoFour;
    // These 24 channels follow the 11 above, which makes 35 in all. The fault test further down
    // expects the same 35 from the home scenario, whose adapter has no band setting.
    for (uint8_t c : {36, 40, 44, 48, 52, 56, 60, 64, 100, 104, 108, 112, 116, 120, 124, 128, 132, 136, 140, 149,
                      153, 157, 161, 165})
        both.push_back(c);
    struct Case {
        const char* keys;
        std::vector<uint8_t> channels;
    } cases[] = {
        {"Band5GHz=0", twoFour},
        {"Band5GHz=1", both},
        {"Channels=1,6,11,14,36,184", {1, 6, 11, 14, 36, 184}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // The adapter is the world's sole content in each case. Resetting replaces the world, so
        // the library has to be bound again before it is asked for channels.
        std::string scenario = std::string("[Adapter1]\nName={11111111-2222-3333-4444-555555555555}\n") + c.keys + "\n";
        ASSERT_TRUE(Sim_ResetWorld(scenario.c_str()));
        ASSERT_TRUE(Bind(0));
        unsigned char channels[256] = {};
        int count = QV_GetChannelList(channels);
        // Clamping a negative count to zero keeps the iterator range valid, so a failing call
        // shows up as an empty list and not as undefined behaviour.
        EXPECT_EQ(std::vector<uint8_t>(channels, channels + std::max(count, 0)), c.channels);
    }
}

TEST_F(CalvoraTest, InitialisesAgainWithoutStopAndKeepsTheAdapterState)
{
    LinkHome();
    ASSERT_TRUE(QV_Initialize(0));
    ASSERT_TRUE(QV_Initialize(0));
    EXPECT_EQ(LinkState(), 1);
    // Selecting a bad index reports nothing at this point; the next QV_Initialize is what returns
    // 0.
    QV_SetDefaultAdapterIndex(3);  // outside the list
    EXPECT_EQ(QV_Initialize(0), 0);
}

// Buffers are filled with 0xCC, and the test then looks at the first byte past what each call may
// write. A byte that still reads 0xCC was not overwritten.
TEST_F(CalvoraTest, WritesNoMoreThanTheBufferSizesItPromises)
{
    // The SSID has 26 letters and 6 digits, the full 32 bytes an SSID can hold. The rescan that
    // follows is needed before this new network can be joined.
    ASSERT_GE(Sim_AddNetwork("Ssid=ABCDEFGHIJKLMNOPQRSTUVWXYZ012345\nBssid=00:00:00:00:00:32\nSecurity=open"), 0);
    QV_Rescan();
    QV_SetNetworkType(1);
    QV_SetAuthenticaionMode(0);
    QV_SetSSID("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
    char ssid[50];
    std::memset(ssid, 0xCC, sizeof ssid);
    int state, type;
    unsigned char bssid[6];
    QV_GetStatusLinkInfo(&state, &type, ssid, bssid);
    EXPECT_EQ(std::string(ssid), "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
    // The 32 characters take indexes 0 to 31 and the terminator takes 32, so 33 is the first index
    // that must stay untouched.
    EXPECT_EQ(static_cast<unsigned char>(ssid[33]), 0xCC);

    unsigned char mac[100];
    std::memset(mac, 0xCC, sizeof mac);
    QV_GetMacAddress(mac);
    EXPECT_EQ(mac[6], 0xCC);
    char macText[33];
    std::memset(macText, 0xCC, sizeof macText);
    QV_GetMacAddressString(macText);
    EXPECT_STREQ(macText, "00:0C:43:30:52:70");
    // The text form is 17 characters and a terminator at index 17, hence the check at 18.
    EXPECT_EQ(static_cast<unsigned char>(macText[18]), 0xCC);

    // Just the first 15054 bytes are cleared, which leaves two 0xCC bytes at the end of the vector
    // as the guard for the list.
    std::vector<unsigned char> list(15056, 0xCC);
    std::memset(list.data(), 0, 15054);
    EXPECT_EQ(QV_GetAdapterList(list.data(), 0), 1);
    EXPECT_EQ(list[15054], 0xCC);
    const AdapterList* adapters = reinterpret_cast<const AdapterList*>(list.data());
    EXPECT_STREQ(adapters->Names[0], "{11111111-2222-3333-4444-555555555555}");
    EXPECT_STREQ(adapters->DriverNames[0], "QVX5523.NDI");

    char pin[10];
    std::memset(pin, 0xCC, sizeof pin);
    QV_GEN_PIN(pin);
    EXPECT_EQ(std::strlen(pin), 8u);
    // Eight digits and the terminator fill indexes 0 to 8.
    EXPECT_EQ(static_cast<unsigned char>(pin[9]), 0xCC);

    // A refused WEP index or length never touches the key pointer.
    EXPECT_EQ(QV_SetWEPKey(0xFFFF, 5, reinterpret_cast<const unsigned char*>(1)), 0);
    // Address 1 cannot be read, so a call that looked at the key before checking its index and
    // length would crash the test here.
    EXPECT_EQ(QV_SetWEPKey(1, 10, reinterpret_cast<const unsigned char*>(1)), 0);
}

class SurveyTest : public SimTest
{
protected:
    // 120 networks, the first with a 32-byte SSID, the last hidden.
    const char* Scenario() const override
    {
        // The text is static because the caller receives a bare pointer into it. It is built on
        // the first call and reused afterwards.
        static std::string text;
        if (text.empty()) {
            text = "[Adapter1]\n";
            for (int i = 1; i <= 120; ++i) {
                char keys[200];
                // The temporary string behind the generated name lives until this whole call ends,
                // so its c_str() is still valid while it is formatted. As an example, i = 2 gives
                // Net2, a BSSID ending in 00:02, channel 3 and signal 22.
                std::snprintf(keys, sizeof keys, "Ssid=%s\nBssid=00:00:00:00:%02X:%02X\nChannel=%d\nSignal=%d\n%s",
                              i == 1 ? "0123456789abcdef0123456789ABCDEF" : ("Net" + std::to_string(i)).c_str(),
                              i >> 8, i & 0xFF, i % 11 + 1, 20 + i % 80,
                              i == 2 ? "Security=wpa-mixed-psk\nCipher=tkip+aes\nPassphrase=mixed-pass" : i == 120 ? "Hidden=1" : "");
                text += NetworkSection(i, keys);
            }
        }
        return text.c_str();
    }
};

// Entry 101 is a guard: 120 networks are on the air, yet neither the count nor the writing may
// pass 100. The 0xEE fill also reveals fields inside an entry that the survey leaves unwritten.
TEST_F(SurveyTest, ReturnsAtMostOneHundredFullyWrittenEntries)
{
    std::vector<SiteSurveyEntry> entries(101);
    std::memset(entries.data(), 0xEE, entries.size() * sizeof(SiteSurveyEntry));
    EXPECT_EQ(QV_SiteSurveyEx(entries.data(), 0), 100);
    EXPECT_EQ(entries[100].NetworkType, 0xEE);  // nothing past the hundredth
    EXPECT_EQ(std::string(entries[0].Ssid), "0123456789abcdef0123456789ABCDEF");
    EXPECT_EQ(entries[0].Ssid[32], '\0');
    EXPECT_EQ(entries[0].Library1[0], 0);  // unread bytes zeroed
    EXPECT_EQ(entries[0].Privacy, 0);
    // Entries come in scenario order, so index 1 is network 2, the one with mixed security and
    // both ciphers.
    const SiteSurveyEntry& mixed = entries[1];
    EXPECT_EQ(mixed.Privacy, 1);
    EXPECT_EQ(mixed.SecurityInfo, 0x2u);
    EXPECT_EQ(mixed.KeyManagement, 0x44u);
    EXPECT_EQ(mixed.PairwiseCipher, 0x14u);
    EXPECT_EQ(mixed.OfferedCombos, 0x66u);
}

TEST_F(SurveyTest, AReportedCountAboveOneHundredStillWritesOneHundred)
{
    // The fault replaces the returned number for one call and leaves the survey itself working. A
    // caller that trusts the 150 would read past the entries that were written.
    Sim_SetFault("QV_SiteSurveyEx", SIM_FAULT_RETURN, 1, 150);
    std::vector<SiteSurveyEntry> entries(101);
    std::memset(entries.data(), 0xEE, entries.size() * sizeof(SiteSurveyEntry));
    EXPECT_EQ(QV_SiteSurveyEx(entries.data(), 0), 150);
    EXPECT_EQ(entries[100].NetworkType, 0xEE);
    EXPECT_EQ(QV_SiteSurveyEx(entries.data(), 0), 100);  // once only
}

TEST_F(SurveyTest, FollowsTheAirAndTheRadio)
{
    std::vector<SiteSurveyEntry> entries(100);
    // Removes networks 3 to 120 by rebuilding their BSSIDs with the same format the scenario used,
    // so the two formats must stay in step. Networks 1 and 2 remain.
    for (int i = 3; i <= 120; ++i) {
        char bssid[18];
        std::snprintf(bssid, sizeof bssid, "00:00:00:00:%02X:%02X", i >> 8, i & 0xFF);
        ASSERT_TRUE(Sim_RemoveNetwork(bssid));
    }
    EXPECT_EQ(QV_SiteSurveyEx(entries.data(), 0), 2);
    ASSERT_GE(Sim_AddNetwork("Ssid=Newcomer\nBssid=00:00:00:00:09:99\nSecurity=open"), 0);
    // The survey sees the newcomer at once, without a rescan. Associating with a new network does
    // need one, as the next test shows.
    EXPECT_EQ(QV_SiteSurveyEx(entries.data(), 0), 3);
    EXPECT_STREQ(entries[2].Ssid, "Newcomer");
    // The second argument is the hardware switch and the third the software one. With both off,
    // both radio queries report it; with just the software one off, QV_GetStatusHardwareRadioOff
    // stays 0.
    Sim_SetRadio(0, 0, 0);
    EXPECT_EQ(QV_SiteSurveyEx(entries.data(), 0), 0);
    EXPECT_EQ(QV_GetIsRadioOff(), 1);
    EXPECT_EQ(QV_GetStatusHardwareRadioOff(), 1);
}

// An association attempt picks from the networks known at the last scan, so it fails for one added
// since. The attempt has to be repeated after the scan, because the failed one is not kept
// waiting.
TEST_F(CalvoraTest, ANetworkAddedLaterIsAssociableOnlyAfterAScan)
{
    ASSERT_GE(Sim_AddNetwork("Ssid=Later\nBssid=00:00:00:00:07:77\nSecurity=open"), 0);
    QV_SetNetworkType(1);
    QV_SetAuthenticaionMode(0);
    QV_SetSSID("Later");
    EXPECT_EQ(LinkState(), 3);
    QV_Rescan();
    EXPECT_EQ(LinkState(), 3);  // a scan associates nothing by itself
    QV_SetSSID("Later");
    EXPECT_EQ(LinkState(), 1);
}

// Two attempts with the same settings differ solely in whether a network called ANY exists. Were
// the name a wildcard, the first would have joined CafeOpen.
TEST_F(CalvoraTest, AnyIsALiteralSsidThatOnlyANetworkOfThatNameHas)
{
    QV_SetNetworkType(1);
    QV_SetPrivacy(0, 64);
    QV_SetAuthenticaionMode(0);
    QV_SetSSID("ANY");
    EXPECT_EQ(LinkState(), 3);  // the open CafeOpen is in range
    ASSERT_GE(Sim_AddNetwork("Ssid=ANY\nBssid=00:00:00:00:0A:01\nSecurity=open"), 0);
    QV_Rescan();
    QV_SetSSID("ANY");
    int state, type;
    char ssid[33];
    unsigned char bssid[6];
    QV_GetStatusLinkInfo(&state, &type, ssid, bssid);
    EXPECT_EQ(state, 1);
    EXPECT_STREQ(ssid, "ANY");
    EXPECT_EQ(bssid[5], 0x01);
}

// Two networks share the SSID, with signals 76 and 40. Without a pending BSSID the stronger wins,
// so the address of the link shows whether the BSSID setting was still in force.
TEST_F(CalvoraTest, DisassociateDropsTheLinkAndTheBssidButKeepsThePendingSettings)
{
    ASSERT_GE(Sim_AddNetwork("Ssid=HomeNet\nBssid=00:1A:2B:3C:00:06\nSignal=40\nSecurity=wpa2-psk\nCipher=aes\n"
                             "Passphrase=correct horse battery"),
              0);
    QV_Rescan();
    const unsigned char weaker[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x00, 0x06};
    LinkHome();
    ASSERT_EQ(State(0, "link.bssid"), "00:1A:2B:3C:00:05");  // the stronger one
    // Naming the BSSID overrides the signal strength. It has to come after LinkHome, which
    // disassociates and would clear it.
    QV_SetBSSID(weaker);
    QV_SetSSID("HomeNet");
    ASSERT_EQ(LinkState(), 1);
    EXPECT_EQ(State(0, "link.bssid"), "00:1A:2B:3C:00:06");

    QV_Disassociate();
    ExpectNoLink();
    EXPECT_EQ(State(0, "ip"), "0.0.0.0");
    EXPECT_EQ(State(0, "pending.bssid"), "");
    EXPECT_EQ(State(0, "pending.authmode"), "4");
    EXPECT_EQ(State(0, "pending.passphrase"), "correct horse battery");

    // The kept settings link again, now to the stronger network.
    QV_SetSSID("HomeNet");
    EXPECT_EQ(LinkState(), 1);
    EXPECT_EQ(State(0, "link.bssid"), "00:1A:2B:3C:00:05");
    // Two networks named HomeNet are in range, but a pending BSSID that matches neither must not
    // fall back to one of them.
    const unsigned char absent[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x00, 0x99};
    QV_SetBSSID(absent);
    QV_SetSSID("HomeNet");
    EXPECT_EQ(LinkState(), 3);
}

// Settings live in two sets: the setters write the pending one, and QV_SetSSID copies it to the
// committed one that the link uses. That is why the encryption still reads 6 after 4 has been set.
TEST_F(CalvoraTest, SettersChangeOnlyThePendingConfigurationUntilTheSsid)
{
    LinkHome();
    ASSERT_EQ(LinkState(), 1);
    QV_SetPrivacy(0, 64);
    QV_SetAuthenticaionMode(0);
    QV_SetEncryptionStatus(4);
    QV_REMOVE_PSK_CONX();
    EXPECT_EQ(LinkState(), 1);  // the association goes on
    EXPECT_EQ(QV_GetStatusMediaStatus(), 1);
    int encryption = 0, second = 0;
    QV_GetStatusSecurityInfo(&encryption, &second);
    EXPECT_EQ(encryption, 6);
    EXPECT_EQ(State(0, "pending.authmode"), "0");
    EXPECT_EQ(State(0, "committed.authmode"), "4");
    QV_SetSSID("HomeNet");  // commits the open settings, which HomeNet refuses
    EXPECT_EQ(LinkState(), 3);
    EXPECT_EQ(State(0, "committed.authmode"), "0");
}

// Every cause runs in a fresh world with a complete link and lease, so what one leaves behind,
// such as a missing adapter, cannot affect the next. Lambdas without captures convert to the plain
// function pointer in the table.
TEST_F(CalvoraTest, TheLinkEndsWithEveryCauseAndTheLeaseWithIt)
{
    struct Cause
    {
        const char* Name;
        void (*Act)();
    };
    const Cause causes[] = {
        {"the network leaves", [] { Sim_RemoveNetwork("00:1A:2B:3C:00:05"); }},
        {"the network drops it", [] { Sim_SetNetworkValue("00:1A:2B:3C:00:05", "Drop", "1"); }},
        {"software radio off", [] { Sim_SetRadio(0, 1, 0); }},
        {"hardware radio off", [] { Sim_SetRadio(0, 0, 0); }},
        {"the adapter is pulled", [] { Sim_PlugAdapter(0, 0, 0); }},
        {"zero configuration takes the adapter",
         [] {
             // The service has to be running first, because QV_EnableZeroConfig has no effect
             // without it. No network is configured for it to join, so the adapter ends up without
             // a link.
             Sim_ApplyScenario("[World]\nZeroConfigService=1");
             QV_EnableZeroConfig(1);
         }},
    };
    for (const Cause& c : causes) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(Sim_ResetWorld(kHomeScenario));
        Sim_SetTimeScale(0);
        ASSERT_TRUE(Bind(0));
        LinkHome();
        ASSERT_TRUE(WaitFor([] { return State(0, "ip") == "192.168.7.100"; }));
        c.Act();
        ExpectNoLink();
        EXPECT_EQ(State(0, "link.state"), "3");
        EXPECT_EQ(State(0, "ip"), "0.0.0.0");
    }
}

TEST_F(CalvoraTest, ABlockedSurveyHoldsNoLockAndEndsWhenReleased)
{
    // One blocked call, which stays inside until it is released. The status query made meanwhile
    // would hang if the blocked call held the world's lock.
    Sim_SetFault("QV_SiteSurveyEx", SIM_FAULT_BLOCK, 1, 0);
    std::atomic<int> result{-1};
    std::thread survey([&] {
        std::vector<SiteSurveyEntry> entries(100);
        result = QV_SiteSurveyEx(entries.data(), 0);
    });
    ::Sleep(20);
    EXPECT_EQ(result.load(), -1);
    EXPECT_EQ(LinkState(), 3);  // the world answers meanwhile
    Sim_ReleaseFault("QV_SiteSurveyEx");
    // The thread refers to result on this stack frame, so it must finish before the test returns.
    survey.join();
    EXPECT_EQ(result.load(), 2);
}

// The buffers are static because a terminated thread runs no destructors and would never free a
// vector. The atomic counter hands each of the four threads its own buffer.
DWORD WINAPI BlockedSurvey(LPVOID)
{
    static SiteSurveyEntry entries[4][100];
    static std::atomic<int> next{0};
    return static_cast<DWORD>(QV_SiteSurveyEx(entries[next++ % 4], 0));
}

TEST_F(CalvoraTest, AThreadKilledInsideACallLeavesTheWorldUsable)
{
    // A count of -1 keeps the fault in place for every call until it is cleared, so all four
    // threads block.
    Sim_SetFault("QV_SiteSurveyEx", SIM_FAULT_BLOCK, -1, 0);
    // Starting from an empty record lets the wait below count just the calls made by these
    // threads.
    Sim_ClearCalls();
    HANDLE threads[4];
    for (HANDLE& t : threads)
        t = ::CreateThread(nullptr, 0, BlockedSurvey, nullptr, 0, nullptr);
    // Killed only once each is inside the call: a thread killed while it still starts up
    // takes the process down at its exit.
    ASSERT_TRUE(WaitFor([] {
        int inside = 0;
        // A call is recorded before it blocks, so its entry proves the thread is inside. The
        // search includes its starting index, hence at + 1 to move past the last match.
        for (int at = Sim_FindCall("QV_SiteSurveyEx(", 0); at >= 0; at = Sim_FindCall("QV_SiteSurveyEx(", at + 1))
            ++inside;
        return inside == 4;
    }));
    for (HANDLE t : threads) {
        ::TerminateThread(t, 99);
        ::WaitForSingleObject(t, INFINITE);
        ::CloseHandle(t);
    }
    Sim_ClearFaults();
    LinkHome();
    EXPECT_EQ(LinkState(), 1);
}

TEST_F(CalvoraTest, PullingTheAdapterMidAssociationEndsItAndInitialisationFails)
{
    // At scale 1 the scenario's 300 ms association takes real time, which leaves a moment to see
    // state 0 and pull the adapter.
    Sim_SetTimeScale(1);
    LinkHome();
    EXPECT_EQ(LinkState(), 0);  // still checking
    Sim_PlugAdapter(0, 0, 0);
    EXPECT_EQ(LinkState(), 3);
    EXPECT_EQ(ShowDevice4410(0, 0), 0);
    EXPECT_FALSE(Bind(0));
    Sim_PlugAdapter(0, 1, 0);
    EXPECT_EQ(ShowDevice4410(0, 0), 1);
    EXPECT_TRUE(Bind(0));
    // Scale 0 would complete at once an association that was still waiting. The state staying at 3
    // shows the attempt was ended by the unplugging and not merely paused.
    Sim_SetTimeScale(0);
    EXPECT_EQ(LinkState(), 3);
    EXPECT_EQ(State(0, "link.state"), "3");
}

TEST_F(CalvoraTest, TheLinkDropsWhenTheNetworkLeavesOrTheRadioGoesOff)
{
    LinkHome();
    ASSERT_EQ(LinkState(), 1);
    Sim_RemoveNetwork("00:1A:2B:3C:00:05");
    EXPECT_EQ(LinkState(), 3);
    // A removed network can be brought back by its BSSID, so removal takes it off the air without
    // forgetting its settings. The rescan makes it joinable again.
    Sim_SetNetworkValue("00:1A:2B:3C:00:05", "InRange", "1");
    QV_Rescan();
    LinkHome();
    ASSERT_EQ(LinkState(), 1);
    Sim_SetRadio(0, 1, 0);
    EXPECT_EQ(LinkState(), 3);
    EXPECT_EQ(QV_GetIsRadioOff(), 1);
    EXPECT_EQ(QV_GetStatusHardwareRadioOff(), 0);
}

TEST_F(CalvoraTest, AddressesFollowTheLeaseAndFixedSettings)
{
    unsigned char mac[6];
    QV_GetMacAddress(mac);
    OstrelIpRecord record{};
    ASSERT_TRUE(GetIpInformation(mac, &record));
    EXPECT_STREQ(record.Ip, "0.0.0.0");
    EXPECT_STREQ(record.Mask, "0.0.0.0");
    EXPECT_STREQ(record.Gateway, "");
    LinkHome();
    ASSERT_TRUE(WaitFor([&] {
        // Clearing the record before each poll keeps an old answer from being mistaken for a new
        // one.
        record = {};
        GetIpInformation(mac, &record);
        return std::strcmp(record.Ip, "192.168.7.100") == 0;
    }));
    EXPECT_STREQ(record.Gateway, "192.168.7.1");
    EXPECT_STREQ(record.Mask, "255.255.255.0");
    EXPECT_STREQ(record.Selector, "");

    const char* nic = "{11111111-2222-3333-4444-555555555555}";
    QV_SetNicTcpipAddr(nic, 0, "192.168.0.1", "255.255.255.0", "", "");
    QV_SetNicTcpipAddr(nic, 0, "1.2.3.4 & del x", "255.255.255.0", "", "");  // refused
    // This valid address belongs to an adapter name that does not exist. Neither it nor the
    // refused one above may replace 192.168.0.1.
    QV_SetNicTcpipAddr("{00000000-0000-0000-0000-000000000000}", 0, "10.0.0.1", "255.0.0.0", "", "");
    record = {};
    GetIpInformation(mac, &record);
    EXPECT_STREQ(record.Ip, "192.168.0.1");
    EXPECT_STREQ(record.Gateway, "");
    QV_Disassociate();
    record = {};
    GetIpInformation(mac, &record);
    EXPECT_STREQ(record.Ip, "192.168.0.1");  // a fixed address stays

    const unsigned char unknown[6] = {1, 2, 3, 4, 5, 6};
    OstrelIpRecord untouched;
    // The pattern shows that a lookup for an unknown MAC fails without writing to the start of the
    // caller's record.
    std::memset(&untouched, 0x5A, sizeof untouched);
    EXPECT_EQ(GetIpInformation(unknown, &untouched), 0);
    EXPECT_EQ(static_cast<unsigned char>(untouched.Ip[0]), 0x5A);
}

TEST_F(CalvoraTest, AddressReadsFollowTheirScriptThenTheWorld)
{
    ASSERT_TRUE(Sim_ApplyScenario("[Adapter1]\nIpScript=,none,169.254.123.1\nIp2=10.1.1.5/255.0.0.0/10.0.0.1\nSelector=Alternate"));
    unsigned char mac[6];
    QV_GetMacAddress(mac);
    struct Read
    {
        QVBOOL Found;
        const char* Ip;
    };
    // Each lookup uses up one script item, split at the commas. The empty item is found with an
    // empty address, "none" is not found, the third gives its address, and the fourth lookup has
    // no script left and reports the unlinked adapter's 0.0.0.0. An extra lookup before the loop
    // would shift every row.
    const Read reads[] = {{1, ""}, {0, ""}, {1, "169.254.123.1"}, {1, "0.0.0.0"}};
    for (const Read& read : reads) {
        OstrelIpRecord record{};
        EXPECT_EQ(GetIpInformation(mac, &record), read.Found);
        EXPECT_STREQ(record.Ip, read.Ip);
    }
    OstrelIpRecord record{};
    GetIpInformation(mac, &record);
    EXPECT_STREQ(record.Ip2, "10.1.1.5");
    EXPECT_STREQ(record.Gateway2, "10.0.0.1");
    EXPECT_STREQ(record.Mask2, "255.0.0.0");
    EXPECT_STREQ(record.Selector, "Alternate");
}

TEST_F(CalvoraTest, GeneratedPinsFollowTheirScriptThenCarryTheChecksum)
{
    // Scripted PINs come back exactly as written: one has four digits, and the other fails the WPS
    // checksum, since 3 × (5+7+9+1) + (6+8+0) = 80 calls for a last digit of 0, not 2.
    ASSERT_TRUE(Sim_ApplyScenario("[World]\nPinScript=1234,56789012"));
    char pin[9];
    QV_GEN_PIN(pin);
    EXPECT_STREQ(pin, "1234");
    QV_GEN_PIN(pin);
    EXPECT_STREQ(pin, "56789012");
    QV_GEN_PIN(pin);
    EXPECT_EQ(std::strlen(pin), 8u);
    EXPECT_TRUE(sim::PinChecksumValid(pin));
}

// The adapter starts on HomeNet, so finding CafeOpen afterwards proves that zero configuration
// replaced the link with the network its setting names.
TEST_F(CalvoraTest, ZeroConfigurationJoinsItsOwnNetwork)
{
    ASSERT_TRUE(Sim_ApplyScenario("[World]\nZeroConfigService=1\n[Adapter1]\nZeroConfigNetwork=2"));
    LinkHome();
    ASSERT_EQ(LinkState(), 1);
    QV_EnableZeroConfig(1);
    int state, type;
    char ssid[33];
    unsigned char bssid[6];
    QV_GetStatusLinkInfo(&state, &type, ssid, bssid);
    EXPECT_EQ(state, 1);
    EXPECT_STREQ(ssid, "CafeOpen");
    Sim_RemoveNetwork("00:1A:2B:3C:00:01");
    EXPECT_EQ(LinkState(), 3);
}

TEST_F(CalvoraTest, WpsByPinGetsTheCredentialOnlyWithTheRegistrarsPin)
{
    QV_Debug_Methodflag(1);
    QV_WPS("12345670");
    WpsCredential cred{};
    unsigned int status = 0;
    char name[33] = {};
    // Each QV_WSC_Connect call is one poll of the running exchange, and a return of 1 means the
    // credential has been filled in.
    ASSERT_TRUE(WaitFor([&] { return QV_WSC_Connect(&cred, &status, name) == 1; }));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(cred.Ssid), 7), "HomeNet");
    EXPECT_EQ(cred.AuthenticationType, kWscAuthWpa2Psk);
    EXPECT_EQ(cred.EncryptionType, kWscEncAes);
    EXPECT_STREQ(cred.NetworkKey, "correct horse battery");
    EXPECT_EQ(cred.WepKeySize, 0);
    QV_WS2_stop();
    EXPECT_EQ(QV_WSC_Connect(&cred, &status, name), 0);
    EXPECT_EQ(status, 0u);

    // A wrong PIN: the run goes back to the survey (100) and never has a credential.
    Sim_SetTimeScale(1);
    // Steps of 1 ms at real speed make the passing states visible to the polling loop. The flags
    // accumulate across polls because each state is there just for a while.
    Sim_ApplyScenario("[World]\nWpsStepMs=1");
    QV_WPS("11111111");
    bool sawTimeOut = false, sawAp = false;
    for (int i = 0; i < 60; ++i) {
        ASSERT_EQ(QV_WSC_Connect(&cred, &status, name), 0);
        sawTimeOut |= status == 100;
        sawAp |= status == 2 && std::strcmp(name, "HomeNet") == 0;
        ::Sleep(1);
    }
    EXPECT_TRUE(sawTimeOut);
    EXPECT_TRUE(sawAp);
}

TEST_F(CalvoraTest, WpsRegistrarCanHoldTheLastGeneratedPin)
{
    // With "last" the registrar expects the most recently generated PIN, so generating the second
    // makes the first one stale.
    Sim_SetNetworkValue("00:1A:2B:3C:00:05", "WpsPin", "last");
    char first[9], second[9];
    QV_GEN_PIN(first);
    QV_GEN_PIN(second);
    EXPECT_STRNE(first, second);
    EXPECT_TRUE(sim::PinChecksumValid(second));
    EXPECT_EQ(State(-1, "lastpin"), second);
    QV_Debug_Methodflag(1);
    QV_WPS(first);
    WpsCredential cred{};
    unsigned int status;
    char name[33];
    EXPECT_EQ(QV_WSC_Connect(&cred, &status, name), 0);
    QV_WPS(second);
    EXPECT_EQ(QV_WSC_Connect(&cred, &status, name), 1);
}

TEST_F(CalvoraTest, PushButtonPairsWithExactlyOneNetworkInItsWindow)
{
    WpsCredential cred{};
    unsigned int status;
    char name[33];
    // The window's length is converted with the scale in force when it opens, and at scale 0 it
    // would have no duration. Going back to 0 afterwards lets the exchange finish without waiting.
    Sim_SetTimeScale(1);  // windows of two real minutes
    Sim_OpenPbcWindow("00:1A:2B:3C:00:01", 120000);
    Sim_SetTimeScale(0);
    ASSERT_EQ(QV_GetPIN_WS2(name), 1);
    ASSERT_EQ(QV_WSC_Connect(&cred, &status, name), 1);
    EXPECT_EQ(QV_Check_Session_Overlap(), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(cred.Ssid)), "CafeOpen");
    EXPECT_EQ(cred.AuthenticationType, kWscAuthOpen);
    EXPECT_EQ(cred.EncryptionType, kWscEncNone);

    Sim_SetTimeScale(1);
    // CafeOpen's window is still open, so a second one makes two candidates. The session then
    // reports an overlap and yields no credential.
    Sim_OpenPbcWindow("00:1A:2B:3C:00:05", 120000);
    Sim_SetTimeScale(0);
    ASSERT_EQ(QV_GetPIN_WS2(name), 1);
    EXPECT_EQ(QV_Check_Session_Overlap(), 1);
    EXPECT_EQ(QV_WSC_Connect(&cred, &status, name), 0);
    QV_WS2_stop();
    EXPECT_EQ(QV_Check_Session_Overlap(), 0);
}

TEST_F(CalvoraTest, TheHardwareButtonLatchesUntilCleared)
{
    EXPECT_EQ(QV_Get_HW_PBCStatus(), 0);
    Sim_PressButton(0);
    EXPECT_EQ(QV_Get_HW_PBCStatus(), 1);
    // Reading twice shows that the query does not consume the press. Despite its name,
    // QV_Set_HW_PBCStatus is the call that clears it.
    EXPECT_EQ(QV_Get_HW_PBCStatus(), 1);
    QV_Set_HW_PBCStatus();
    EXPECT_EQ(QV_Get_HW_PBCStatus(), 0);
}

TEST_F(CalvoraTest, ModesBelongToTheDriverAndTheApBeacons)
{
    LinkHome();
    QV_AP_SwitchToAPMode();
    EXPECT_EQ(QV_AP_GetIsAPMode(), 1);
    EXPECT_EQ(LinkState(), 3);  // the station's association is dropped
    char beacon[100] = "x";
    QV_GetSSID(beacon);
    EXPECT_STREQ(beacon, "");  // nothing beacons before the first SSID
    const unsigned char key[32] = {0xA5};
    QV_AP_SetPassphrase(key, 64);
    QV_SetChannel(11);
    // As in station mode, the SSID commits the settings made before it; here it starts the beacon.
    // The link query then reports the adapter's own MAC as the BSSID.
    QV_SetSSID("Lumetra_AP");
    int state, type;
    char ssid[33];
    unsigned char bssid[6], mac[6];
    QV_GetStatusLinkInfo(&state, &type, ssid, bssid);
    QV_GetMacAddress(mac);
    EXPECT_EQ(state, 1);
    EXPECT_EQ(type, 1);
    EXPECT_EQ(std::memcmp(bssid, mac, 6), 0);
    char apSsid[100] = {};
    QV_GetSSID(apSsid);
    EXPECT_STREQ(apSsid, "Lumetra_AP");
    EXPECT_EQ(QV_GetStatusMediaStatus(), 1);
    // The key is stored as hex text. Its first byte is 0xA5 and the unlisted ones are zero, which
    // gives A500 for the first two.
    EXPECT_EQ(State(0, "ap.key").substr(0, 4), "A500");
    QV_Stop();
    EXPECT_EQ(State(0, "mode"), "ap");  // survives the library
    ASSERT_TRUE(Bind(0));
    EXPECT_EQ(QV_AP_GetIsAPMode(), 1);
    QV_AP_SwitchToStationMode();
    EXPECT_EQ(QV_AP_GetIsAPMode(), 0);
    EXPECT_EQ(LinkState(), 3);
}

TEST_F(CalvoraTest, ZeroConfigurationOwnsTheAdapterOnlyWhileItsServiceRuns)
{
    EXPECT_EQ(QV_EnableZeroConfig(1), 0);
    EXPECT_EQ(QV_IsXPConfig(), 0);
    Sim_ApplyScenario("[World]\nZeroConfigService=1");
    EXPECT_EQ(QV_ZeroConfigService(), 1);
    QV_EnableZeroConfig(1);
    EXPECT_EQ(QV_IsXPConfig(), 1);
    LinkHome();  // recorded, not applied
    EXPECT_EQ(LinkState(), 3);
    // Calls made while zero configuration owns the adapter leave the pending settings untouched,
    // so they must be repeated once it is switched off.
    EXPECT_EQ(State(0, "pending.authmode"), "-1");
    QV_EnableZeroConfig(0);
    LinkHome();
    EXPECT_EQ(LinkState(), 1);
}

// The expected text fixes the record's format: byte arrays as bare hex, the length as the number
// behind its pointer, and quotes and control characters as \x escapes. For a refused WEP index a
// dash stands in place of the key.
TEST_F(CalvoraTest, RecordsEveryCallWithItsArgumentsInOrder)
{
    QV_Disassociate();
    QV_SetNetworkType(1);
    QV_SetChannel(6);
    const unsigned char wep[5] = {0x12, 0x34, 0x56, 0x78, 0x90};
    QV_SetWEPKey(0, 5, wep);
    QV_SetWEPKey(65535, 5, wep);
    int length = 11;
    QV_ADD_PSK_CONX("pass \"word\"", &length);
    const unsigned char bssid[6] = {0, 0x1A, 0x2B, 0x3C, 0, 5};
    QV_SetBSSID(bssid);
    QvServerVerifyBlock verify{};
    std::strcpy(verify.CaUrl, "ca://root");
    QV_credServerVerify(verify);
    QV_SetSSID("Home\x01Net");
    const std::vector<std::string> expected = {
        "QV_Disassociate()",
        "QV_SetNetworkType(1)",
        "QV_SetChannel(6)",
        "QV_SetWEPKey(0,5,1234567890)",
        "QV_SetWEPKey(65535,5,-)",
        "QV_ADD_PSK_CONX(\"pass \\x22word\\x22\",11)",
        "QV_SetBSSID(001A2B3C0005)",
        "QV_credServerVerify(\"ca://root\",\"\")",
        "QV_SetSSID(\"Home\\x01Net\")",
    };
    EXPECT_EQ(Calls(), expected);
    unsigned thread = 0, process = 0, time = 0;
    ASSERT_TRUE(Sim_GetCall(0, nullptr, 0, &thread, &process, &time));
    EXPECT_EQ(thread, ::GetCurrentThreadId());
    EXPECT_EQ(process, ::GetCurrentProcessId());
    // Counting from zero, the WEP calls are entries 3 and 4. A search that starts at 4 returns 4,
    // so the start index is included.
    EXPECT_EQ(Sim_FindCall("QV_SetWEPKey", 4), 4);
    EXPECT_EQ(Sim_FindCall("QV_Rescan", 0), -1);
    Sim_ClearCalls();
    EXPECT_EQ(Sim_GetCallCount(), 0);
}

TEST_F(CalvoraTest, FaultsFailOrReturnAGivenValueForACountOfCalls)
{
    Sim_SetFault("QV_Initialize", SIM_FAULT_FAIL, 2, 0);
    EXPECT_EQ(QV_Initialize(0), 0);
    EXPECT_EQ(QV_Initialize(0), 0);
    EXPECT_EQ(QV_Initialize(0), 1);
    // This kind of fault changes the returned number while the call still fills the buffer, and -1
    // makes it last until SIM_FAULT_NONE removes it.
    Sim_SetFault("QV_GetChannelList", SIM_FAULT_RETURN, -1, 200);
    unsigned char channels[64];
    EXPECT_EQ(QV_GetChannelList(channels), 200);
    EXPECT_EQ(channels[0], 1);  // it still acted
    EXPECT_EQ(QV_GetChannelList(channels), 200);
    Sim_SetFault("QV_GetChannelList", SIM_FAULT_NONE, 0, 0);
    EXPECT_EQ(QV_GetChannelList(channels), 35);
}

TEST_F(CalvoraTest, ABlockForAWhileEndsByItselfThroughTheTimeScale)
{
    Sim_SetTimeScale(0.01);
    Sim_SetFault("QV_Rescan", SIM_FAULT_BLOCK, 1, 3000);  // 30 ms of real time
    DWORD start = ::GetTickCount();
    EXPECT_EQ(QV_Rescan(), 1);  // then it acts
    DWORD took = ::GetTickCount() - start;
    // The lower bound sits under 30 ms because the tick counter is coarse. The upper one stays
    // below 3000 ms, so an unscaled block would fail it.
    EXPECT_GE(took, 25u);
    EXPECT_LT(took, 2000u);
}

// Eight threads share four roles by t % 4, two threads to each. Their results go unchecked because
// the world changes underneath them; the test asks that nothing hangs or crashes and that linking
// works afterwards.
TEST_F(CalvoraTest, ManyThreadsCallWhileTheWorldChanges)
{
    auto call = [](int t) {
        QV_GetStatusMediaStatus();
        LinkState();
        if (t % 4 == 0)
            LinkHome();
        if (t % 4 == 1) {
            std::vector<SiteSurveyEntry> entries(100);
            QV_SiteSurveyEx(entries.data(), 0);
        }
        if (t % 4 == 2) {
            unsigned char mac[6] = {0x00, 0x0C, 0x43, 0x30, 0x52, 0x70};
            OstrelIpRecord r{};
            GetIpInformation(mac, &r);
            ShowDevice4410(0, 0);
        }
        if (t % 4 == 3)
            Bind(0);
    };
    int calls = CallFromThreads(8, call, [] {
        // The different periods mix the states: the software radio is off when i is a multiple of
        // 3, the adapter is out on multiples of 5, and the network is gone on odd values.
        for (int i = 0; i < 50; ++i) {
            Sim_SetRadio(0, 1, i % 3 != 0);
            Sim_PlugAdapter(0, i % 5 != 0, 0);
            if (i % 2)
                Sim_RemoveNetwork("00:1A:2B:3C:00:05");
            else
                Sim_SetNetworkValue("00:1A:2B:3C:00:05", "InRange", "1");
            ::Sleep(1);
        }
    });
    EXPECT_GT(calls, 50);
    // The last round, i = 49, leaves HomeNet removed, and a Bind may have failed while the adapter
    // was out. So the world is restored first, then scanned and bound, before the final link is
    // tried.
    Sim_PlugAdapter(0, 1, 0);
    Sim_SetRadio(0, 1, 1);
    Sim_SetNetworkValue("00:1A:2B:3C:00:05", "InRange", "1");
    QV_Rescan();
    ASSERT_TRUE(Bind(0));
    LinkHome();
    EXPECT_EQ(LinkState(), 1);
}

}  // namespace
