// The Native Wi-Fi stand-ins through their exports: handles and the stopped service, profiles
// with their documents and custom data, connections, the hosted network with its secondary
// key and its stop reasons, the notification thread and its waiting cancel, the driver channel
// and the adapter list of the driver-access library.
#include "dravik/WlanHosted.h"
#include "engine/Calvora.h"
#include "sim/SimControl.h"
#include "tests/support/GuidText.h"
#include "tests/support/PeFile.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

// The first interface of the default scenario. The tests use it as text for the simulator's calls
// and as a GUID for the Wlan functions.
const char kDevicePort[] = "{6B1F0C2A-5D3E-4A7B-9C21-0E8F4A6D3B10}";

template <class F>
F Hosted(const char* name)
{
    // The module is looked up, not loaded, which works because this program's direct Wlan calls
    // have already brought it in. The step through void (*)() avoids the compiler's warning about
    // casting between unlike function types.
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(::GetProcAddress(::GetModuleHandleA("wlanapi.dll"), name)));
}

// Builds a WPA2 pass phrase profile whose name is also its SSID. Both arguments go in as they are,
// so the caller has to escape XML characters: "A&amp;B" names the profile A&B.
std::wstring Document(const std::wstring& name, const std::wstring& key)
{
    return L"<?xml version=\"1.0\"?><WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\"><name>" +
           name + L"</name><SSIDConfig><SSID><name>" + name +
           L"</name></SSID></SSIDConfig><connectionType>ESS</connectionType><connectionMode>manual</connectionMode>"
           L"<MSM><security><authEncryption><authentication>WPA2PSK</authentication><encryption>AES</encryption>"
           L"<useOneX>false</useOneX></authEncryption><sharedKey><keyType>passPhrase</keyType><protected>false"
           L"</protected><keyMaterial>" +
           key + L"</keyMaterial></sharedKey></security></MSM></WLANProfile>";
}

// A notification as the callback saw it. The data is copied because the pointer handed to a
// callback holds good only during the call, and the thread id lets tests tell where the callback
// ran.
struct Seen
{
    DWORD Source;
    DWORD Code;
    std::vector<BYTE> Data;
    DWORD Thread;
};

class WlanService : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static const std::string world = "sim_wlan_tests_" + std::to_string(::GetCurrentProcessId());
        ASSERT_TRUE(Sim_OpenWorld(world.c_str()));
        ASSERT_TRUE(Sim_ResetWorld(nullptr));
        Sim_SetTimeScale(0);
        DWORD version = 0;
        ASSERT_EQ(::WlanOpenHandle(2, nullptr, &version, &client), 0u);
        EXPECT_EQ(version, 2u);
        device = GuidFromText(kDevicePort);
        // The list is static and outlives each fixture object, so the notifications of the test
        // before have to be dropped.
        std::lock_guard<std::mutex> hold(lock);
        seen.clear();
    }
    void TearDown() override
    {
        ::WlanCloseHandle(client, nullptr);
        // Runs after the handle is closed, and holds each test to freeing every buffer it got from
        // the library.
        EXPECT_EQ(Hosted<LONG(WINAPI*)()>("SimWlanOutstandingMemory")(), 0);
    }

    static void WINAPI Record(PWLAN_NOTIFICATION_DATA data, PVOID)
    {
        // The callback runs on the library's notification thread while the test reads the list on
        // its own.
        std::lock_guard<std::mutex> hold(lock);
        const BYTE* bytes = static_cast<const BYTE*>(data->pData);
        seen.push_back({data->NotificationSource, data->NotificationCode,
                        std::vector<BYTE>(bytes, bytes + data->dwDataSize), ::GetCurrentThreadId()});
    }
    static std::vector<Seen> Notifications()
    {
        std::lock_guard<std::mutex> hold(lock);
        // Returns a copy, so the test can index it without the lock while more notifications
        // arrive.
        return seen;
    }
    static bool WaitForNotifications(size_t count)
    {
        for (int i = 0; i < 5000 && Notifications().size() < count; ++i)
            ::Sleep(1);
        // More than `count` also passes; tests that care about extra notifications must look at
        // the list.
        return Notifications().size() >= count;
    }
    // An assertion in a helper leaves just the helper: the test goes on, and its next wait then
    // fails.
    void Register(DWORD sources)
    {
        ASSERT_EQ(::WlanRegisterNotification(client, sources, FALSE, Record, nullptr, nullptr, nullptr), 0u);
    }
    DWORD SetProfile(const std::wstring& xml, BOOL overwrite = TRUE, DWORD* reason = nullptr)
    {
        // The reason is always requested, and passed on only when the caller wants it.
        DWORD why = 0;
        DWORD rc = ::WlanSetProfile(client, &device, 0, xml.c_str(), nullptr, overwrite, nullptr, &why);
        if (reason)
            *reason = why;
        return rc;
    }
    static std::string State(int iface, const char* key)
    {
        // The result is not checked, so a key that yields nothing gives an empty text, not a
        // failure.
        char text[4096] = {};
        Sim_GetWlanState(iface, key, text, sizeof text);
        return text;
    }

    HANDLE client = nullptr;
    GUID device{};
    static std::mutex lock;
    static std::vector<Seen> seen;
};
std::mutex WlanService::lock;
std::vector<Seen> WlanService::seen;

TEST(WlanExports, EveryFunctionOfTheContractUnderItsUndecoratedName)
{
    PeFile api("wlanapi.dll"), ui("wlanui.dll");
    ASSERT_TRUE(api.Valid() && ui.Valid());
    const std::set<std::string> functions = {
        "WlanOpenHandle", "WlanCloseHandle", "WlanEnumInterfaces", "WlanQueryInterface", "WlanIhvControl",
        "WlanRegisterNotification", "WlanSetProfile", "WlanGetProfile", "WlanGetProfileList", "WlanDeleteProfile",
        "WlanSetProfileCustomUserData", "WlanGetProfileCustomUserData", "WlanConnect", "WlanDisconnect", "WlanFreeMemory",
        "WlanHostedNetworkInitSettings", "WlanHostedNetworkQueryStatus", "WlanHostedNetworkQueryProperty",
        "WlanHostedNetworkSetProperty", "WlanHostedNetworkQuerySecondaryKey", "WlanHostedNetworkSetSecondaryKey",
        "WlanHostedNetworkForceStart", "WlanHostedNetworkForceStop", "SimWlanOutstandingMemory"};
    // Sets are compared whole, so an export too many fails like a missing one. A decorated name
    // such as WlanOpenHandle@16 would fail twice: as an extra and as a gap.
    EXPECT_EQ(api.ReadExports().Names, functions);
    EXPECT_EQ(ui.ReadExports().Names, (std::set<std::string>{"WlanUIEditProfile"}));
}

TEST_F(WlanService, HandlesAndTheStoppedService)
{
    HANDLE other = nullptr;
    DWORD version = 0;
    ASSERT_EQ(::WlanOpenHandle(2, nullptr, &version, &other), 0u);
    EXPECT_NE(other, client);
    EXPECT_EQ(::WlanCloseHandle(other, nullptr), 0u);
    PWLAN_INTERFACE_INFO_LIST list = nullptr;
    // 6 is ERROR_INVALID_HANDLE: a closed handle is refused for use and also for a second close.
    EXPECT_EQ(::WlanEnumInterfaces(other, nullptr, &list), 6u);
    EXPECT_EQ(::WlanCloseHandle(other, nullptr), 6u);
    ASSERT_TRUE(Sim_ApplyScenario("[Wlan]\nService=0\n"));
    // A value that no open would return, to show that a failed open leaves the output as it was.
    other = reinterpret_cast<HANDLE>(1);
    EXPECT_EQ(::WlanOpenHandle(2, nullptr, &version, &other), 1062u);
    EXPECT_EQ(other, reinterpret_cast<HANDLE>(1));
    // 1062 is ERROR_SERVICE_NOT_ACTIVE, and it also meets a handle that was opened while the
    // service still ran.
    EXPECT_EQ(::WlanEnumInterfaces(client, nullptr, &list), 1062u);
}

TEST_F(WlanService, InterfacesInScenarioOrderAndTheAdapterListNamesThemAll)
{
    PWLAN_INTERFACE_INFO_LIST list = nullptr;
    ASSERT_EQ(::WlanEnumInterfaces(client, nullptr, &list), 0u);
    ASSERT_EQ(list->dwNumberOfItems, 3u);
    EXPECT_TRUE(IsEqualGUID(list->InterfaceInfo[0].InterfaceGuid, device));
    EXPECT_STREQ(list->InterfaceInfo[1].strInterfaceDescription, L"Tandrel Virtual Adapter (hosted network)");
    EXPECT_EQ(list->InterfaceInfo[2].isState, wlan_interface_state_disconnected);
    ::WlanFreeMemory(list);
    auto adapters = std::make_unique<AdapterList>();
    std::memset(adapters.get(), 0, sizeof(AdapterList));
    // The driver-access library must list the same interfaces in the same order, since its callers
    // choose an adapter by position.
    EXPECT_EQ(QV_GetAdapterList(adapters.get(), 0), 3);
    EXPECT_STREQ(adapters->Names[0], kDevicePort);
    EXPECT_STREQ(adapters->Names[1], "{6B1F0C2A-5D3E-4A7B-9C21-0E8F4A6D3B20}");
    EXPECT_STREQ(adapters->Names[2], "{6B1F0C2A-5D3E-4A7B-9C21-0E8F4A6D3B30}");
}

TEST_F(WlanService, ProfilesKeepTheirDocumentAndAreReplacedOrRefused)
{
    // Escaped characters in both places. The key counts as key<&>pass, which is 10 characters and
    // so within the 8 to 63 of a pass phrase.
    const std::wstring xml = Document(L"A&amp;B", L"key&lt;&amp;&gt;pass");
    ASSERT_EQ(SetProfile(xml), 0u);
    LPWSTR back = nullptr;
    DWORD flags = WLAN_PROFILE_GET_PLAINTEXT_KEY;
    // Looked up by the unescaped name, while the document must come back character for character
    // with its escapes.
    ASSERT_EQ(::WlanGetProfile(client, &device, L"A&B", nullptr, &back, &flags, nullptr), 0u);
    EXPECT_EQ(std::wstring(back), xml);
    // The flags go in as a request and come back as the profile's own, so the plain text bit must
    // be gone.
    EXPECT_EQ(flags, 0u);
    ::WlanFreeMemory(back);
    // 183 is ERROR_ALREADY_EXISTS, the answer when overwriting is not allowed.
    EXPECT_EQ(SetProfile(xml, FALSE), 183u);
    DWORD reason = 0;
    // Five characters are too few for a pass phrase. 1206 is ERROR_BAD_PROFILE, and the reason
    // code has to say more; the unclosed document below gets the same error.
    EXPECT_EQ(SetProfile(Document(L"Bad", L"short"), TRUE, &reason), 1206u);
    EXPECT_NE(reason, 0u);
    EXPECT_EQ(SetProfile(L"<WLANProfile><name>x</name>"), 1206u);
    // 1168 is ERROR_NOT_FOUND: the refused document must not have been stored.
    EXPECT_EQ(::WlanGetProfile(client, &device, L"Bad", nullptr, &back, &flags, nullptr), 1168u);
    EXPECT_EQ(::WlanDeleteProfile(client, &device, L"A&B", nullptr), 0u);
    EXPECT_EQ(::WlanDeleteProfile(client, &device, L"A&B", nullptr), 1168u);
}

TEST_F(WlanService, CustomDataIsKeptWholeAndDroppedWhenTheProfileIsReplaced)
{
    ASSERT_EQ(SetProfile(Document(L"Group", L"12345678")), 0u);
    for (DWORD size : {44u, 364u, 400u}) {
        std::vector<BYTE> data(size);
        // The pattern shifts with the size, so bytes left from an earlier round would show: byte 0
        // is 44, then 364 - 256 = 108, then 400 - 256 = 144.
        for (DWORD i = 0; i < size; ++i)
            data[i] = static_cast<BYTE>(i * 7 + size);
        ASSERT_EQ(::WlanSetProfileCustomUserData(client, &device, L"Group", size, data.data(), nullptr), 0u) << size;
        DWORD stored = 0;
        PBYTE copy = nullptr;
        ASSERT_EQ(::WlanGetProfileCustomUserData(client, &device, L"Group", nullptr, &stored, &copy), 0u);
        EXPECT_EQ(stored, size);
        EXPECT_EQ(std::vector<BYTE>(copy, copy + stored), data);
        ::WlanFreeMemory(copy);
    }
    DWORD stored = 0;
    PBYTE copy = nullptr;
    // A size of 0 with no data removes the stored block. Reading it afterwards gives 2,
    // ERROR_FILE_NOT_FOUND, which differs from the 1168 for a missing profile.
    ASSERT_EQ(::WlanSetProfileCustomUserData(client, &device, L"Group", 0, nullptr, nullptr), 0u);
    EXPECT_EQ(::WlanGetProfileCustomUserData(client, &device, L"Group", nullptr, &stored, &copy), 2u);
    BYTE some[44] = {1};
    ASSERT_EQ(::WlanSetProfileCustomUserData(client, &device, L"Group", 44, some, nullptr), 0u);
    // Replacing a profile under the same name starts it afresh, so the data set just before has to
    // be gone. A caller that wants to keep it must set it again.
    ASSERT_EQ(SetProfile(Document(L"Group", L"87654321")), 0u);
    EXPECT_EQ(::WlanGetProfileCustomUserData(client, &device, L"Group", nullptr, &stored, &copy), 2u);
    EXPECT_EQ(::WlanSetProfileCustomUserData(client, &device, L"None", 44, some, nullptr), 1168u);
}

TEST_F(WlanService, ConnectCompletesWithTheNetworkOrReportsTheFailure)
{
    Register(WLAN_NOTIFICATION_SOURCE_ACM | WLAN_NOTIFICATION_SOURCE_MSM);
    // HomeNet of the default scenario: WPA2 AES with this pass phrase.
    ASSERT_EQ(SetProfile(Document(L"HomeNet", L"correct horse battery")), 0u);
    ASSERT_EQ(SetProfile(Document(L"Nowhere", L"12345678")), 0u);
    DOT11_SSID ssid{7, "HomeNet"};
    WLAN_CONNECTION_PARAMETERS params{wlan_connection_mode_profile, L"HomeNet", &ssid, nullptr,
                                      dot11_BSS_type_infrastructure, 0};
    // Success means only that the attempt was accepted; the outcome comes as a notification. The
    // waits below count all notifications since the registration, so each step relies on the exact
    // number before it.
    ASSERT_EQ(::WlanConnect(client, &device, &params, nullptr), 0u);
    ASSERT_TRUE(WaitForNotifications(1));
    std::vector<Seen> n = Notifications();
    EXPECT_EQ(n[0].Source, static_cast<DWORD>(WLAN_NOTIFICATION_SOURCE_MSM));
    // Code 4 of the MSM source is "connected".
    EXPECT_EQ(n[0].Code, 4u);
    // Checked before the cast below, which would otherwise read past a shorter block.
    ASSERT_EQ(n[0].Data.size(), sizeof(WLAN_MSM_NOTIFICATION_DATA));
    auto* msm = reinterpret_cast<const WLAN_MSM_NOTIFICATION_DATA*>(n[0].Data.data());
    EXPECT_EQ(std::vector<BYTE>(msm->dot11MacAddr, msm->dot11MacAddr + 6),
              (std::vector<BYTE>{0x00, 0x1A, 0x2B, 0x3C, 0x00, 0x05}));
    EXPECT_NE(n[0].Thread, ::GetCurrentThreadId());
    EXPECT_EQ(State(0, "ssid"), "HomeNet");
    EXPECT_EQ(State(0, "channel"), "6");

    ASSERT_EQ(::WlanDisconnect(client, &device, nullptr), 0u);
    ASSERT_TRUE(WaitForNotifications(2));
    // Code 10 of the MSM source is "disconnected", and interface state 4 is
    // wlan_interface_state_disconnected.
    EXPECT_EQ(Notifications()[1].Code, 10u);
    EXPECT_EQ(State(0, "state"), "4");

    params.strProfile = L"Nowhere";
    // Without an SSID in the parameters, the one in the profile is used.
    params.pDot11Ssid = nullptr;
    ASSERT_EQ(::WlanConnect(client, &device, &params, nullptr), 0u);
    ASSERT_TRUE(WaitForNotifications(3));
    EXPECT_EQ(Notifications()[2].Source, static_cast<DWORD>(WLAN_NOTIFICATION_SOURCE_ACM));
    // The same number as the disconnect above but from the ACM source, where 10 means that a
    // connection attempt is complete. Code alone does not tell the two apart, so Source is checked
    // first.
    EXPECT_EQ(Notifications()[2].Code, 10u);
    EXPECT_EQ(State(0, "state"), "4");
    params.strProfile = L"Missing";
    // A missing profile is refused at once and raises no notification, so the next one is still
    // the fourth.
    EXPECT_EQ(::WlanConnect(client, &device, &params, nullptr), 1168u);
    // An association of another interface that the scenario makes.
    ASSERT_TRUE(Sim_SetWlanConnection(1, "Outside", "00:11:22:33:44:66", 149));
    ASSERT_TRUE(WaitForNotifications(4));
    EXPECT_EQ(Notifications()[3].Code, 4u);
    EXPECT_EQ(State(1, "channel"), "149");
    EXPECT_EQ(State(1, "bssid"), "00:11:22:33:44:66");
    params.strProfile = L"HomeNet";
    params.pDot11Ssid = &ssid;
    // The length decides what the SSID is: six bytes make it "HomeNe", which does not match the
    // profile, and 87 is ERROR_INVALID_PARAMETER.
    ssid.uSSIDLength = 6;
    EXPECT_EQ(::WlanConnect(client, &device, &params, nullptr), 87u);
}

struct KeyCase
{
    const char* Name;
    std::vector<BYTE> Key;
    BOOL Passphrase;
    DWORD Result;
};

class SecondaryKey : public WlanService, public ::testing::WithParamInterface<KeyCase>
{
};

// The key length passed to the library counts the closing NUL of a pass phrase, so the NUL is
// added unless a case needs it missing.
std::vector<BYTE> Text(const std::string& s, bool nul = true)
{
    std::vector<BYTE> out(s.begin(), s.end());
    if (nul)
        out.push_back(0);
    return out;
}

TEST_P(SecondaryKey, IsStoredAsThePlatformStoresIt)
{
    const KeyCase& c = GetParam();
    auto set = Hosted<PFN_WlanHostedNetworkSetSecondaryKey>("WlanHostedNetworkSetSecondaryKey");
    WLAN_HOSTED_NETWORK_REASON reason{};
    // The call takes a pointer to writable bytes, and the parameter of the test is const.
    std::vector<BYTE> key = c.Key;
    EXPECT_EQ(set(client, static_cast<DWORD>(key.size()), key.data(), c.Passphrase, TRUE, &reason, nullptr), c.Result);
    EXPECT_EQ(reason, c.Result ? wlan_hosted_network_reason_bad_parameters : wlan_hosted_network_reason_success);
    auto query = Hosted<PFN_WlanHostedNetworkQuerySecondaryKey>("WlanHostedNetworkQuerySecondaryKey");
    // Odd starting values, so that the query has to write each output, also when no key is stored.
    DWORD length = 99;
    PUCHAR stored = nullptr;
    BOOL passphrase = 2, persistent = 2;
    // A query without a stored key succeeds too: it gives length 0 and a null pointer.
    ASSERT_EQ(query(client, &length, &stored, &passphrase, &persistent, &reason, nullptr), 0u);
    if (c.Result == 0) {
        EXPECT_EQ(std::vector<BYTE>(stored, stored + length), c.Key);
        EXPECT_EQ(passphrase, c.Passphrase);
    } else {
        EXPECT_EQ(length, 0u);
        EXPECT_EQ(stored, nullptr);
        EXPECT_FALSE(passphrase);
        EXPECT_FALSE(persistent);
    }
    ::WlanFreeMemory(stored);
}

// The names give the length with the NUL: eight characters make nine bytes and 63 make 64, both
// accepted, while 65 and 8 lie just outside. "WithoutNul" has nine bytes like "Nine" but none is a
// NUL. "Unprintable" has a good length and one control character; its literal is split so that
// \x01 does not swallow the digits after it. A binary key must have exactly 32 bytes.
INSTANTIATE_TEST_SUITE_P(
    Hosted, SecondaryKey,
    ::testing::Values(KeyCase{"Nine", Text("12345678"), TRUE, 0}, KeyCase{"SixtyFour", Text(std::string(63, 'p')), TRUE, 0},
                      KeyCase{"SixtyFive", Text(std::string(64, 'p')), TRUE, 87},
                      KeyCase{"Eight", Text("1234567"), TRUE, 87},
                      KeyCase{"WithoutNul", Text("123456789", false), TRUE, 87},
                      KeyCase{"Unprintable", Text("1234\x01" "678"), TRUE, 87},
                      KeyCase{"Binary32", std::vector<BYTE>(32, 0xA5), FALSE, 0},
                      KeyCase{"Binary31", std::vector<BYTE>(31, 0xA5), FALSE, 87}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.Name); });

TEST_F(WlanService, APersistentKeyOutlivesARestartAndAnotherDoesNot)
{
    auto set = Hosted<PFN_WlanHostedNetworkSetSecondaryKey>("WlanHostedNetworkSetSecondaryKey");
    auto start = Hosted<PFN_WlanHostedNetworkForceStart>("WlanHostedNetworkForceStart");
    auto stop = Hosted<PFN_WlanHostedNetworkForceStop>("WlanHostedNetworkForceStop");
    std::vector<BYTE> key = Text("keepme123");
    // The persistent key comes first, so the second round also shows that a key set without the
    // flag replaces it and is then dropped.
    for (BOOL persistent : {TRUE, FALSE}) {
        ASSERT_EQ(set(client, static_cast<DWORD>(key.size()), key.data(), TRUE, persistent, nullptr, nullptr), 0u);
        ASSERT_EQ(start(client, nullptr, nullptr), 0u);
        // 2 is wlan_hosted_network_active; the key is judged only after the network has really run
        // and stopped.
        ASSERT_EQ(State(-1, "hosted.state"), "2");
        ASSERT_EQ(stop(client, nullptr, nullptr), 0u);
        // The state shows the key in hex, "keepme123" and its NUL: 6B 65 65 70 and so on up to 00.
        EXPECT_EQ(State(-1, "hosted.key"), persistent ? "6B6565706D6531323300" : "") << persistent;
    }
}

TEST_F(WlanService, StopReasonsAre17ForAStopAnd13OnlyWhenTheAdapterIsPulled)
{
    Register(WLAN_NOTIFICATION_SOURCE_HNWK | WLAN_NOTIFICATION_SOURCE_ACM);
    auto start = Hosted<PFN_WlanHostedNetworkForceStart>("WlanHostedNetworkForceStart");
    auto stop = Hosted<PFN_WlanHostedNetworkForceStop>("WlanHostedNetworkForceStop");
    ASSERT_EQ(start(client, nullptr, nullptr), 0u);
    ASSERT_EQ(Sim_HostedNetworkPeer("00:11:22:33:44:55", 1), 1);
    ASSERT_EQ(stop(client, nullptr, nullptr), 0u);
    ASSERT_EQ(start(client, nullptr, nullptr), 0u);
    // Interface 1 is the virtual adapter that carries the hosted network, so pulling it ends the
    // network without a stop call.
    ASSERT_EQ(Sim_PlugWlanInterface(1, 0), 1);
    // Seven notifications, in order: start, peer arrives, peer leaves, stop, start, stop by the
    // pull, interface removed. The indexes below follow this list.
    ASSERT_TRUE(WaitForNotifications(7));
    std::vector<Seen> n = Notifications();
    // These read the block as the type that its code stands for, so each may be used only with an
    // index of that kind.
    auto change = [&](size_t i) { return *reinterpret_cast<const WLAN_HOSTED_NETWORK_STATE_CHANGE*>(n[i].Data.data()); };
    auto peer = [&](size_t i) { return *reinterpret_cast<const WLAN_HOSTED_NETWORK_DATA_PEER_STATE_CHANGE*>(n[i].Data.data()); };
    EXPECT_EQ(n[0].Code, static_cast<DWORD>(wlan_hosted_network_state_change));
    EXPECT_EQ(change(0).NewState, wlan_hosted_network_active);
    EXPECT_EQ(n[1].Code, static_cast<DWORD>(wlan_hosted_network_peer_state_change));
    EXPECT_EQ(peer(1).PeerStateChangeReason, wlan_hosted_network_reason_peer_arrived);
    EXPECT_EQ(peer(2).PeerStateChangeReason, wlan_hosted_network_reason_peer_departed);  // peers leave first
    EXPECT_EQ(change(3).StateChangeReason, wlan_hosted_network_reason_user_action);
    EXPECT_EQ(change(4).NewState, wlan_hosted_network_active);
    EXPECT_EQ(change(5).StateChangeReason, wlan_hosted_network_reason_miniport_stopped);
    EXPECT_EQ(n[6].Source, static_cast<DWORD>(WLAN_NOTIFICATION_SOURCE_ACM));
    EXPECT_EQ(n[6].Code, 14u);  // interface removal
    // Each of the other state changes must carry a different reason, so that 13 alone tells a
    // pulled adapter from a stop.
    for (size_t i : {0, 3, 4})
        EXPECT_NE(change(i).StateChangeReason, wlan_hosted_network_reason_miniport_stopped) << i;
}

TEST_F(WlanService, HostedNetworkPropertiesAndTheStartDelay)
{
    // With a start time of 100 seconds the network cannot become active while the test runs. The
    // time scale has to go from 0 to 1 for that, since SetUp turned delays off.
    ASSERT_TRUE(Sim_ApplyScenario("[Wlan]\nHostedStartMs=100000\nHostedEnabled=0\n"));
    Sim_SetTimeScale(1);
    auto set = Hosted<PFN_WlanHostedNetworkSetProperty>("WlanHostedNetworkSetProperty");
    auto query = Hosted<PFN_WlanHostedNetworkQueryProperty>("WlanHostedNetworkQueryProperty");
    auto start = Hosted<PFN_WlanHostedNetworkForceStart>("WlanHostedNetworkForceStart");
    // 5023 is ERROR_INVALID_STATE; after the property is set below, the same call succeeds.
    EXPECT_EQ(start(client, nullptr, nullptr), 5023u);  // disabled
    BOOL on = TRUE;
    ASSERT_EQ(set(client, wlan_hosted_network_opcode_enable, sizeof on, &on, nullptr, nullptr), 0u);
    DWORD size = 0;
    PVOID data = nullptr;
    ASSERT_EQ(query(client, wlan_hosted_network_opcode_enable, &size, &data, nullptr, nullptr), 0u);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(*static_cast<BOOL*>(data), TRUE);
    ::WlanFreeMemory(data);
    // An SSID length of 33 is one more than the 32 bytes a DOT11_SSID holds. The stated size of 40
    // is right (4 + 32 + 4), so only the length can be the cause of the refusal.
    WLAN_HOSTED_NETWORK_CONNECTION_SETTINGS settings{{33, "x"}, 5};
    WLAN_HOSTED_NETWORK_REASON reason{};
    EXPECT_EQ(set(client, wlan_hosted_network_opcode_connection_settings, 40, &settings, &reason, nullptr), 87u);
    EXPECT_EQ(reason, wlan_hosted_network_reason_bad_parameters);
    ASSERT_EQ(start(client, nullptr, nullptr), 0u);
    // 1 is wlan_hosted_network_idle: the start was accepted, but its time has not passed.
    EXPECT_EQ(State(-1, "hosted.state"), "1");  // still waiting for its start
    Sim_SetTimeScale(0);
    EXPECT_EQ(start(client, nullptr, nullptr), 0u);  // already starting: nothing changes
}

TEST_F(WlanService, NotificationsComeInOrderFromOneThreadOfTheirOwn)
{
    Register(WLAN_NOTIFICATION_SOURCE_IHV);
    // Every event passes the address of the same loop variable, so the data must be copied when
    // the event is raised; otherwise the callbacks would see later values.
    for (BYTE i = 0; i < 5; ++i)
        ASSERT_TRUE(Sim_RaiseDriverEvent(kDevicePort, 0xFF000019, &i, 1, 0));
    ASSERT_TRUE(Sim_RaiseWlanNotification(WLAN_NOTIFICATION_SOURCE_MSM, 4, kDevicePort, nullptr, 0, 0));  // not asked for
    ASSERT_TRUE(WaitForNotifications(5));
    std::vector<Seen> n = Notifications();
    for (BYTE i = 0; i < 5; ++i) {
        // Four bytes of id, four of length and one of data. The id 0xFF000019 is stored low byte
        // first, hence 0x19 at the front.
        ASSERT_EQ(n[i].Data.size(), 9u);
        EXPECT_EQ(n[i].Data[0], 0x19);  // id, then length 1, then the byte
        EXPECT_EQ(n[i].Data[4], 1);
        EXPECT_EQ(n[i].Data[8], i);
        EXPECT_EQ(n[i].Thread, n[0].Thread);
    }
    EXPECT_NE(n[0].Thread, ::GetCurrentThreadId());
}

// The blocking callback has no fixture to write to, so it shares its state with the two cancel
// tests through these globals.
std::atomic<int> g_inCallback;
HANDLE g_release = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
HANDLE g_entered = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
std::atomic<HANDLE> g_selfCancel;
// 99 stands for "not cancelled yet"; the callback replaces it with the result of its own cancel.
std::atomic<DWORD> g_selfCancelResult{99};

// Works in two ways: with a handle in g_selfCancel it cancels its own registration, and without
// one it waits for g_release. In both, g_inCallback is 1 until just before it returns.
void WINAPI Blocking(PWLAN_NOTIFICATION_DATA, PVOID)
{
    g_inCallback = 1;
    ::SetEvent(g_entered);
    // Registering for no sources is how a registration is cancelled, here from inside the callback
    // it ends.
    if (HANDLE h = g_selfCancel.load())
        g_selfCancelResult = ::WlanRegisterNotification(h, 0, FALSE, nullptr, nullptr, nullptr, nullptr);
    else
        ::WaitForSingleObject(g_release, 5000);
    g_inCallback = 0;
}

DWORD WINAPI ReleaseLater(void*)
{
    ::Sleep(30);
    ::SetEvent(g_release);
    return 0;
}

TEST_F(WlanService, CancellingWaitsForARunningCallback)
{
    ASSERT_EQ(::WlanRegisterNotification(client, WLAN_NOTIFICATION_SOURCE_IHV, FALSE, Blocking, nullptr, nullptr, nullptr), 0u);
    ASSERT_TRUE(Sim_RaiseDriverEvent(kDevicePort, 0xFF000019, nullptr, 0, 0));
    // The callback must be running before the cancel starts; a cancel that came earlier would have
    // nothing to wait for.
    ASSERT_EQ(::WaitForSingleObject(g_entered, 5000), WAIT_OBJECT_0);
    // The cancel blocks this thread, so another has to release the callback. Its pause of 30 ms
    // gives the cancel time to start waiting.
    HANDLE releaser = ::CreateThread(nullptr, 0, ReleaseLater, nullptr, 0, nullptr);
    ASSERT_EQ(::WlanRegisterNotification(client, 0, FALSE, nullptr, nullptr, nullptr, nullptr), 0u);
    EXPECT_EQ(g_inCallback, 0);  // the cancel returned only after the callback
    ::WaitForSingleObject(releaser, 5000);
    ::CloseHandle(releaser);
}

TEST_F(WlanService, CancellingFromTheCallbackReturnsAtOnce)
{
    // Set before the registration, so the first callback already takes the self-cancelling branch.
    g_selfCancel = client;
    ASSERT_EQ(::WlanRegisterNotification(client, WLAN_NOTIFICATION_SOURCE_IHV, FALSE, Blocking, nullptr, nullptr, nullptr), 0u);
    ASSERT_TRUE(Sim_RaiseDriverEvent(kDevicePort, 0xFF000019, nullptr, 0, 0));
    ASSERT_EQ(::WaitForSingleObject(g_entered, 5000), WAIT_OBJECT_0);
    // Entering the callback comes before its cancel, so the result needs a wait of its own. A
    // cancel that waited for its own callback would never return, and the value would stay 99.
    for (int i = 0; i < 5000 && g_selfCancelResult == 99u; ++i)
        ::Sleep(1);
    EXPECT_EQ(g_selfCancelResult, 0u);
    // The handle is closed after this test, so a later callback must not find it here.
    g_selfCancel = nullptr;
}

TEST_F(WlanService, TheDriverChannelRecordsEveryRequest)
{
    // Bytes 4 to 7, read low byte first, are 0x8020000D, the number by which the records below
    // name the request. The bytes not listed are zero.
    BYTE frame[16] = {0x00, 0xE0, 0x4C, 0x81, 0x0D, 0x00, 0x20, 0x80};
    DWORD attributes = 0, returned = 0;
    ASSERT_EQ(::WlanIhvControl(client, &device, wlan_ihv_control_type_service, 16, frame, 4, &attributes, &returned), 0u);
    EXPECT_EQ(returned, 4u);
    EXPECT_EQ(attributes, 0x1800u);
    GUID unknown = GuidFromText("{01234567-89AB-CDEF-0123-456789ABCDEF}");
    EXPECT_EQ(::WlanIhvControl(client, &unknown, wlan_ihv_control_type_service, 16, frame, 4, &attributes, &returned), 87u);
    EXPECT_EQ(::WlanIhvControl(client, &device, wlan_ihv_control_type_driver, 16, frame, 4, &attributes, &returned), 87u);
    // The fault holds for one call with the value 31, so the first request after it fails with 31
    // and the next succeeds again.
    ASSERT_TRUE(Sim_SetFault("Ihv.0D@1", SIM_FAULT_FAIL, 1, 31));
    EXPECT_EQ(::WlanIhvControl(client, &device, wlan_ihv_control_type_service, 16, frame, 4, &attributes, &returned), 31u);
    EXPECT_EQ(::WlanIhvControl(client, &device, wlan_ihv_control_type_service, 16, frame, 4, &attributes, &returned), 0u);
    // Five calls but four records: the one with the driver control type is refused without being
    // recorded. The request to the unknown interface is recorded, with 0 in front and its result
    // 87 at the end.
    ASSERT_EQ(Sim_GetDriverRequestCount(), 4);
    char text[256];
    const char* expected[] = {"1 8020000D 16 - 0", "0 8020000D 16 - 87", "1 8020000D 16 - 31", "1 8020000D 16 - 0"};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(Sim_GetDriverRequest(i, text, sizeof text));
        EXPECT_STREQ(text, expected[i]);
    }
}

TEST_F(WlanService, TheProfileEditorShowsNothingAndAnswersForTheProfile)
{
    ASSERT_EQ(SetProfile(Document(L"Net", L"12345678")), 0u);
    HMODULE ui = ::LoadLibraryA("wlanui.dll");
    ASSERT_NE(ui, nullptr);
    auto edit = reinterpret_cast<PFN_WlanUIEditProfile>(reinterpret_cast<void (*)()>(::GetProcAddress(ui, "WlanUIEditProfile")));
    ASSERT_NE(edit, nullptr);
    // Starts at a value other than 0, so the editor has to write the reason on success.
    DWORD reason = 5;
    EXPECT_EQ(edit(1, L"Net", &device, nullptr, WLSecurityPage, nullptr, &reason), 0u);
    EXPECT_EQ(reason, 0u);
    // The reason pointer may be null, also when the profile does not exist.
    EXPECT_EQ(edit(1, L"Other", &device, nullptr, WLSecurityPage, nullptr, nullptr), 1168u);
    ::FreeLibrary(ui);
}

}  // namespace
