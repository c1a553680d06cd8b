// The air and the adapter as the coming pages script them: networks that come into range,
// addresses, channels, shared-key WPS credentials, meshes, push-button windows, suspend and
// resume, disabling, and control calls that stay within what they name.
#include "tests/sim/SimFixture.h"

#include "engine/Ostrel.h"
#include "engine/Pendrask.h"

#include <windows.h>
#include <dbt.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// The tests lean on details here: Ip() repeats the Mac, FarAway starts out of range, CafeOpen is
// on channel 11, and OldShared has a 13-byte key with index 1. The mesh has an Ssid that differs
// from its MeshId, so a test can tell which of the two is shown.
const char kAirScenario[] = R"INI(
[Adapter1]
Name={11111111-2222-3333-4444-555555555555}
Mac=00:0C:43:30:52:70
Connection=Wireless Network Connection 7
[Network1]
Ssid=CafeOpen
Bssid=00:1A:2B:3C:00:01
Channel=11
Security=open
Dhcp=192.168.9
[Network2]
Ssid=FarAway
Bssid=00:1A:2B:3C:00:02
Security=open
InRange=0
[Network3]
Ssid=OldShared
Bssid=00:1A:2B:3C:00:03
Security=wep
Auth=shared
Key1=0102030405060708090A0B0C0D
KeyIndex=1
Wps=1
WpsPin=12345670
[Network4]
Ssid=MeshHidden
Bssid=02:1A:2B:3C:00:04
Type=mesh
MeshId=GardenMesh
Security=wpa2-psk
Cipher=aes
Passphrase=mesh-passphrase
Channel=1
)INI";

// Tests link through the QV_ calls as a page would, and change the world through the Sim_ calls.
// LinkState() gives the link as the adapter's calls report it, while State() reads the simulator's
// own values. In both, 1 means linked and 3 not linked.
class AirTest : public SimTest
{
protected:
    const char* Scenario() const override { return kAirScenario; }
    // Drops the old link first, so a result belongs to this attempt. The name comes last, when
    // network type, privacy and authentication are already set for it.
    static void LinkOpen(const char* ssid)
    {
        QV_Disassociate();
        QV_SetNetworkType(1);
        QV_SetPrivacy(0, 64);
        QV_SetAuthenticaionMode(0);
        QV_SetSSID(ssid);
    }
    static std::string Ip()
    {
        unsigned char mac[6] = {0x00, 0x0C, 0x43, 0x30, 0x52, 0x70};
        OstrelIpRecord record{};
        GetIpInformation(mac, &record);
        return record.Ip;
    }
};

TEST_F(AirTest, ANetworkThatComesIntoRangeLinksOnlyAfterAScan)
{
    struct Arrival
    {
        const char* Name;
        const char* Ssid;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        bool (*Arrive)();
    };
    // The rows run in order on one world and their changes add up. CafeOpen is in range from the
    // start, but once removed and brought back it needs a new scan like the others.
    const Arrival arrivals[] = {
        {"out of range at the world's start", "FarAway",
         [] { return Sim_SetNetworkValue("00:1A:2B:3C:00:02", "InRange", "1") == 1; }},
        {"back in range", "CafeOpen",
         [] {
             return Sim_RemoveNetwork("00:1A:2B:3C:00:01") && Sim_SetNetworkValue("00:1A:2B:3C:00:01", "InRange", "1");
         }},
        {"added later", "Newcomer",
         [] { return Sim_AddNetwork("Ssid=Newcomer\nBssid=00:00:00:00:07:77\nSecurity=open") >= 0; }},
        {"a section applied later", "Applied",
         [] { return Sim_ApplyScenario("[Network9]\nSsid=Applied\nBssid=00:00:00:00:07:78\nSecurity=open") == 1; }},
    };
    for (const Arrival& a : arrivals) {
        SCOPED_TRACE(a.Name);
        ASSERT_TRUE(a.Arrive());
        LinkOpen(a.Ssid);
        // The first attempt must fail although the network is in range by now. The same attempt
        // after the scan succeeds, so the scan is what makes the difference.
        EXPECT_EQ(LinkState(), 3) << "not scanned yet";
        SiteSurveyEntry entries[100];
        // Called for its effect on the adapter; the entries are not read.
        QV_SiteSurveyEx(entries, 0);
        LinkOpen(a.Ssid);
        EXPECT_EQ(LinkState(), 1);
    }
}

TEST_F(AirTest, AddressTextsArePlainDottedQuads)
{
    const char* nic = "{11111111-2222-3333-4444-555555555555}";
    // Leading zeros, a trailing blank, added text and a part above 255 are refused. A part that is
    // a plain 0 is fine.
    const std::pair<const char*, bool> texts[] = {
        {"192.168.0.1", true},   {"192.168.000.001", false}, {"10.0.0.10", true},  {"01.2.3.4", false},
        {"1.2.3.4 ", false},     {"1.2.3.4;calc", false},    {"256.0.0.1", false}, {"", false},
        {"169.254.123.1", true},
    };
    for (auto [ip, accepted] : texts) {
        SCOPED_TRACE(ip);
        QV_SetNicTcpipAddr(nic, 1, "", "", "", "");
        EXPECT_EQ(QV_SetNicTcpipAddr(nic, 0, ip, "255.255.255.0", "", ""), accepted ? 1 : 0);
        EXPECT_EQ(Ip(), accepted ? ip : "0.0.0.0");
    }
    // The mask and the gateway follow the same rule: "00" and "0254" are refused although the
    // address itself is sound.
    EXPECT_EQ(QV_SetNicTcpipAddr(nic, 0, "10.0.0.1", "255.255.0.00", "", ""), 0);
    EXPECT_EQ(QV_SetNicTcpipAddr(nic, 0, "10.0.0.1", "255.255.255.0", "10.0.0.0254", ""), 0);
}

TEST_F(AirTest, AFixedAddressComesAfterItsDelay)
{
    // 20000 ms at a scale of 0.005 leave time for the reads below to see the old state before the
    // new address comes.
    ASSERT_TRUE(Sim_ApplyScenario("[World]\nFixedIpMs=20000"));
    Sim_SetTimeScale(0.005);  // 100 ms
    QV_SetNicTcpipAddr("{11111111-2222-3333-4444-555555555555}", 0, "192.168.0.1", "255.255.255.0", "", "");
    EXPECT_EQ(Ip(), "0.0.0.0") << "the old address meanwhile";
    EXPECT_EQ(State(0, "ipsource"), "dhcp");
    EXPECT_TRUE(WaitFor([] { return Ip() == "192.168.0.1"; }));
    EXPECT_EQ(State(0, "ipsource"), "fixed");
}

TEST_F(AirTest, AnAddressTextStaysEmptyForItsScriptedReads)
{
    LinkOpen("CafeOpen");
    // The lease has to arrive first; it is the text expected again after the empty reads.
    ASSERT_TRUE(WaitFor([] { return Ip() != "0.0.0.0"; }));
    const std::string leased = Ip();
    // Each Ip() call uses up one of the two empty reads, so the third gives the lease again.
    // State() does not go through that call and shows the lease throughout.
    ASSERT_TRUE(Sim_ApplyScenario("[Adapter1]\nEmptyIpReads=2"));
    EXPECT_EQ(Ip(), "");
    EXPECT_EQ(Ip(), "");
    EXPECT_EQ(Ip(), leased);
    EXPECT_EQ(State(0, "ip"), leased) << "the lease itself stays";
}

TEST_F(AirTest, TheChannelIsTheLinksOnly)
{
    // A channel set without a link is merely pending and must not be reported as the current one.
    QV_SetChannel(3);
    // Starts at -1, so a call that writes nothing cannot pass for the expected 0.
    int first = -1, channel = -1;
    QV_GetStatusChannelInfo(&first, &channel);
    EXPECT_EQ(channel, 0) << "no link: no channel, whatever is pending";
    EXPECT_EQ(first, 0);
    LinkOpen("CafeOpen");
    QV_GetStatusChannelInfo(&first, &channel);
    EXPECT_EQ(channel, 11);
    // The frequency in MHz that belongs to the channel: 2407 + 5 * 11 = 2462.
    EXPECT_EQ(first, 2462);
}

TEST_F(AirTest, AWpsCredentialOfASharedKeyNetworkSaysShared)
{
    // Method 1 is chosen before the PIN is given. The PIN equals OldShared's WpsPin, so that
    // network answers.
    QV_Debug_Methodflag(1);
    QV_WPS("12345670");
    WpsCredential cred{};
    unsigned status = 0;
    char name[33];
    ASSERT_EQ(QV_WSC_Connect(&cred, &status, name), 1);
    // 4 is the WPS value for shared-key authentication.
    EXPECT_EQ(cred.AuthenticationType, 4u);
    EXPECT_EQ(cred.EncryptionType, static_cast<unsigned>(kWscEncWep));
    EXPECT_EQ(cred.NetworkKeyIndex, 1);
    // The 26 hex digits of Key1 make 13 bytes.
    EXPECT_EQ(cred.WepKeySize, 13);
    // Key1 lands in slot 1, the slot that the index names; the slots count from 0. Its last byte,
    // at position 12, is 0x0D.
    EXPECT_EQ(cred.WepKeys[1][12], 0x0D);
}

TEST_F(AirTest, AMeshShowsItsIdAndTakesOnlyTheRightKey)
{
    SiteSurveyEntry entries[100];
    int count = QV_SiteSurveyEx(entries, 0);
    const SiteSurveyEntry* mesh = nullptr;
    for (int i = 0; i < count; ++i)
        if (entries[i].NetworkType == 2)
            mesh = &entries[i];
    ASSERT_NE(mesh, nullptr);
    // The survey entry carries the MeshId in its Ssid field, not the scenario's Ssid "MeshHidden".
    EXPECT_STREQ(mesh->Ssid, "GardenMesh");

    // Applied to the running world: the adapter turns into a mesh member and the networks stay.
    ASSERT_TRUE(Sim_ApplyScenario("[Adapter1]\nMode=mesh\nMeshRole=1"));
    struct Join
    {
        const char* Name;
        const char* Passphrase;
        const char* Id;
        int State;
        const char* Bssid;
    };
    // A known mesh links with its own key alone, and a wrong key leaves a zero address. An id that
    // nobody uses starts a new mesh, so the link succeeds and shows the adapter's own Mac as its
    // Bssid.
    const Join joins[] = {
        {"the scenario's mesh", "mesh-passphrase", "GardenMesh", 1, "02:1A:2B:3C:00:04"},
        {"a wrong key", "not-the-passphrase", "GardenMesh", 3, "00:00:00:00:00:00"},
        {"a mesh of our own", "mesh-passphrase", "OwnMesh", 1, "00:0C:43:30:52:70"},
    };
    for (const Join& j : joins) {
        SCOPED_TRACE(j.Name);
        // Each row starts unlinked. The id is set last, after security and passphrase, just as
        // LinkOpen sets the name last.
        QV_Disassociate();
        QV_SetAuthenticaionMode(4);
        QV_SetEncryptionStatus(6);
        QV_AP_SetPassphrase(j.Passphrase, static_cast<int>(std::strlen(j.Passphrase)));
        QV_SetMeshID(j.Id);
        int state = -1, type = -1;
        char ssid[33] = {}, meshId[50] = {};
        unsigned char bssid[6];
        QV_GetStatusLinkInfo(&state, &type, ssid, bssid);
        QV_GetMeshID(meshId);
        EXPECT_EQ(state, j.State);
        EXPECT_EQ(State(0, "link.bssid"), j.Bssid);
        // The id reads back as set even when joining failed.
        EXPECT_STREQ(meshId, j.Id);
        // The type is checked for a link alone; without one, no value is promised here.
        if (state == 1) {
            EXPECT_EQ(type, 2);
        }
    }
    // A joined mesh gives an address and goes when it leaves range.
    QV_Disassociate();
    // 15 is the length of this passphrase. The loop ended in a mesh of its own, so the scenario's
    // mesh is joined again.
    QV_AP_SetPassphrase("mesh-passphrase", 15);
    QV_SetMeshID("GardenMesh");
    EXPECT_TRUE(WaitFor([] { return State(0, "ip") == "192.168.5.100"; }));
    Sim_RemoveNetwork("02:1A:2B:3C:00:04");
    EXPECT_EQ(LinkState(), 3);
}

TEST_F(AirTest, APushButtonWindowClosesByItselfAfterItsTwoMinutes)
{
    // Replaces the fixture's world, so the adapter has to be bound again before its calls work.
    ASSERT_TRUE(Sim_ResetWorld(
        "[World]\nTimeScale=0.001\n[Adapter1]\n[Network1]\nSsid=Button\nBssid=00:1A:2B:3C:00:09\nWps=1\nPbc=1\n"));
    ASSERT_TRUE(Bind(0));
    WpsCredential cred{};
    unsigned status = 0;
    char name[33];
    ASSERT_EQ(QV_GetPIN_WS2(name), 1);
    EXPECT_EQ(QV_WSC_Connect(&cred, &status, name), 1) << "inside the window";
    // 120 s of world time are 120 ms here.
    EXPECT_TRUE(WaitFor([&] {
        // The method is started anew for each try, since a started one may already have ended with
        // a link. The window is shut once the call gives no credential and status 1, the code of a
        // survey still looking.
        QV_GetPIN_WS2(name);
        return QV_WSC_Connect(&cred, &status, name) == 0 && status == 1;
    }));
    // A window opened while the time scale is 0 stays open until closed.
    Sim_SetTimeScale(0);
    Sim_OpenPbcWindow("00:1A:2B:3C:00:09", 120000);
    ::Sleep(150);
    // The 150 ms slept are more than the 120 ms the window lasted at the earlier scale, so a
    // window still running on that scale would be closed by now.
    QV_GetPIN_WS2(name);
    EXPECT_EQ(QV_WSC_Connect(&cred, &status, name), 1);
    // A duration of 0 closes the window at once.
    Sim_OpenPbcWindow("00:1A:2B:3C:00:09", 0);
    QV_GetPIN_WS2(name);
    EXPECT_EQ(QV_WSC_Connect(&cred, &status, name), 0);
}

TEST_F(AirTest, SuspendDropsTheLinkAndResumeKeepsOrReenumeratesTheAdapter)
{
    // The adapter stays in the first pass and is re-enumerated in the second. Each pass binds at
    // its start and end, so the second does not depend on what the first left.
    for (bool reenumerate : {false, true}) {
        SCOPED_TRACE(reenumerate ? "re-enumerated" : "stays");
        ASSERT_TRUE(Bind(0));
        LinkOpen("CafeOpen");
        ASSERT_EQ(LinkState(), 1);
        ASSERT_TRUE(Sim_Suspend(0));
        EXPECT_EQ(State(-1, "asleep"), "1");
        EXPECT_EQ(State(0, "link.state"), "3");
        // An attempt made during sleep must fail, and it must not turn into a link later by
        // itself.
        LinkOpen("CafeOpen");
        EXPECT_EQ(State(0, "link.state"), "3") << "nothing links while asleep";
        ASSERT_TRUE(Sim_Resume(reenumerate, 0));
        // The start values are chosen so that a call that writes nothing is noticed in the
        // re-enumerated pass.
        unsigned char selected = 0, unplugged = 1;
        EnumDevicesChange("{11111111-2222-3333-4444-555555555555}", DBT_DEVICEARRIVAL, 0, &selected, &unplugged);
        EXPECT_EQ(selected, reenumerate ? 1 : 0) << "a new arrival only when re-enumerated";
        LinkOpen("CafeOpen");
        // The application's binding belongs to the adapter before the sleep. After re-enumeration
        // the calls report it unplugged until Bind succeeds again.
        EXPECT_EQ(LinkState(), reenumerate ? 3 : 1) << "a re-enumerated adapter needs QV_Initialize again";
        EXPECT_EQ(QV_IsUnplug(), reenumerate ? 1 : 0);
        ASSERT_TRUE(Bind(0));
        LinkOpen("CafeOpen");
        EXPECT_EQ(LinkState(), 1);
    }
    EXPECT_FALSE(Sim_Resume(0, 0)) << "awake already";
}

TEST_F(AirTest, DisablingTheAdapterLosesTheLinkAndKeepsItListed)
{
    LinkOpen("CafeOpen");
    ASSERT_EQ(LinkState(), 1);
    ASSERT_TRUE(Sim_SetAdapterDisabled(0, 1, 0));
    EXPECT_EQ(State(0, "link.state"), "3");
    // The adapter's own calls must agree with the simulator's view checked above.
    EXPECT_EQ(LinkState(), 3);
    unsigned char selected = 0, unplugged = 0;
    EnumDevicesChange("{11111111-2222-3333-4444-555555555555}", DBT_DEVICEREMOVECOMPLETE, 0, &selected, &unplugged);
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(unplugged, 1);
    EXPECT_EQ(ShowDevice4410(0, 0), 1);
    auto list = std::make_unique<AdapterList>();
    std::memset(list.get(), 0, sizeof(AdapterList));
    // Counted as one adapter still: a disabled one stays in the list and is told apart by its
    // Disabled mark, and binding to it fails.
    EXPECT_EQ(QV_GetAdapterList(list.get(), 0), 1);
    EXPECT_EQ(list->Disabled[0], 1);
    EXPECT_FALSE(Bind(0));
    ASSERT_TRUE(Sim_SetAdapterDisabled(0, 0, 0));
    // Set to the opposite of what the arrival should give, so old values cannot pass the checks.
    selected = 0;
    unplugged = 1;
    EnumDevicesChange("{11111111-2222-3333-4444-555555555555}", DBT_DEVICEARRIVAL, 0, &selected, &unplugged);
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(unplugged, 0);
    EXPECT_TRUE(Bind(0));
}

TEST_F(AirTest, ControlCallsStayWithinWhatTheyName)
{
    // The text tries to open a section of its own after the network's. The whole call is refused
    // with -1, so the network before it is not added either.
    EXPECT_EQ(Sim_AddNetwork("Ssid=Evil\nBssid=00:00:00:00:06:66\n[World]\nLogonUser=mallory"), -1);
    EXPECT_EQ(Sim_SetNetworkValue("00:1A:2B:3C:00:01", "Signal", "5\n[World]\nLogonUser=mallory"), 0);
    // The same attempt through the key instead of the value.
    EXPECT_EQ(Sim_SetNetworkValue("00:1A:2B:3C:00:01", "Signal=5\n[World]\nLogonUser", "mallory"), 0);
    EXPECT_EQ(Sim_SetNetworkValue("00:1A:2B:3C:00:01", "Signal", "300"), 0);
    // LogonUser would show up in this call's user name, so an empty text proves that none of the
    // three attempts reached the world's settings.
    char user[100] = {}, password[100] = {}, domain[100] = {};
    QV_GetLoginInfo(user, password, domain);
    EXPECT_STREQ(user, "");
    EXPECT_EQ(Sim_SetNetworkValue("00:1A:2B:3C:00:01", "Signal", "55"), 1);
    SiteSurveyEntry entries[100];
    int count = QV_SiteSurveyEx(entries, 0);
    for (int i = 0; i < count; ++i) {
        EXPECT_STRNE(entries[i].Ssid, "Evil");
        if (std::strcmp(entries[i].Ssid, "CafeOpen") == 0) {
            EXPECT_EQ(entries[i].Signal, 55) << "only the sound value was taken";
        }
    }
}

TEST_F(AirTest, TheTimeScaleTakesOnlyFiniteValuesUpToAThousand)
{
    // NaN compares false with every limit, so a plain range check could let it through.
    EXPECT_EQ(Sim_SetTimeScale(std::nan("")), 0);
    EXPECT_EQ(Sim_SetTimeScale(1e300), 0);
    EXPECT_EQ(Sim_SetTimeScale(-0.5), 0);
    EXPECT_EQ(Sim_SetTimeScale(0.25), 1);
    // The limit holds for scenario texts too. The world is refused, and the error gives the line,
    // counted from 1 at "[World]", with the key in lower case.
    EXPECT_FALSE(Sim_ResetWorld("[World]\nTimeScale=1e300\n[Adapter1]\n"));
    char error[200] = {};
    Sim_GetLastError(error, sizeof error);
    EXPECT_STREQ(error, "line 2: bad key or value: timescale=1e300");
}

TEST_F(AirTest, EachAdaptersConnectionNameIsInTheRegistry)
{
    HKEY key;
    // The braces after Network hold the Windows class of network adapters, and the next ones the
    // adapter's own id. Windows keeps the name shown to the user under Connection.
    ASSERT_EQ(::RegOpenKeyExA(HKEY_LOCAL_MACHINE,
                              "SYSTEM\\CurrentControlSet\\Control\\Network\\{4D36E972-E325-11CE-BFC1-08002BE10318}\\"
                              "{11111111-2222-3333-4444-555555555555}\\Connection",
                              0, KEY_READ, &key),
              ERROR_SUCCESS);
    char name[128] = {};
    // One byte is held back because a registry text may be stored without a terminator; the zeroed
    // last byte then ends it.
    DWORD size = sizeof name - 1;
    EXPECT_EQ(::RegQueryValueExA(key, "Name", nullptr, nullptr, reinterpret_cast<BYTE*>(name), &size), ERROR_SUCCESS);
    ::RegCloseKey(key);
    EXPECT_STREQ(name, "Wireless Network Connection 7");
}

}  // namespace
