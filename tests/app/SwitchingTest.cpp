// Station and access-point switching and connection sharing, on the real main window over a
// simulated adapter: each worker's calls against the world's record, the flags it hands to
// the timer, the DHCP server program it leaves running, and the bounds of its waits; the
// Soft AP page driving them through the main timer.
#include "app/Switching.h"
#include "engine/Globals.h"
#include "engine/LinkThread.h"
#include "engine/ProfileStore.h"
#include "engine/Settings.h"
#include "pages/ProgressDig.h"
#include "pages/SoftAP.h"
#include "resources/resource.h"
#include "sim/SimControl.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/MessageBoxCatcher.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/SimAdapter.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <set>
#include <string>

namespace {
// Must stay equal to the adapter's Name in Scenario(): the expected call texts are built from this
// constant, while the world records the name it was given.
const char kGuid[] = "{6B1F0C2A-5D3E-4A7B-9C21-0E8F4A6D3B10}";
// The adapter's Mac from Scenario(), 00:0C:43:30:52:70, without its colons, which is the form the
// recorded GetIpInformation() calls carry.
const char kMac[] = "000C43305270";

// A world with the adapter in the given mode and address, two connections of the computer.
std::string Scenario(const std::string& adapterKeys, const std::string& worldKeys = "")
{
    // Both arguments are lines of key=value joined by \n, with no newline at the end, since the
    // next section's text starts with one. worldKeys land under [World] and adapterKeys under
    // [Adapter1], so a key passed in the wrong argument ends up in the wrong section.
    return "[World]\n" + worldKeys +
           "\n[Adapter1]\nName={6B1F0C2A-5D3E-4A7B-9C21-0E8F4A6D3B10}\nDriver=QVX5523.NDI\n"
           "Mac=00:0C:43:30:52:70\nConnection=Wireless Network Connection\n" +
           adapterKeys +
           "\n[Network1]\nSsid=HomeNet\nBssid=00:1A:2B:3C:00:01\nChannel=6\nSecurity=open\nDhcp=192.168.7\n"
           "[Connection1]\nName=LAN A\nDevice=Ethernet A\nStatus=2\n"
           "[Connection2]\nName=LAN B\nDevice=Ethernet B\nStatus=2\n";
}

// Adapter 0 is the one from the scenario. Keys of the world as a whole, such as sharing and
// revuvor.count, are asked with -1. The buffer starts zeroed, so a key that yields nothing reads
// as "".
std::string State(const char* key, int adapter = 0)
{
    char text[4096] = {};
    Sim_GetState(adapter, key, text, sizeof text);
    return text;
}

// The two calls that one read of the address leaves in the record. Expected texts repeat this pair
// once per read, so they also pin how often a worker looks at the address.
std::string ReadAddress()
{
    return "QV_GetMacAddress()\nGetIpInformation(" + std::string(kMac) + ")\n";
}

// The 0 after the adapter's name goes with a fixed address. The way back to DHCP is the same call
// with 1 and four empty strings, as in kStationSwitch.
std::string FixedAddress(const char* ip)
{
    return "QV_SetNicTcpipAddr(\"" + std::string(kGuid) + "\",0,\"" + ip + "\",\"255.255.255.0\",\"\",\"\")\n";
}

// The workers communicate through globals, which outlive a test. The fixture therefore puts those
// globals into a known state before a test and lets the workers finish before it resets or takes
// down what they use.
class SwitchingTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        g_OsCode = 110;
        g_OsAtLeastXP = true;
        g_ApType = 0;
        g_WzcActive = false;
        g_StartHidden = true;  // no progress unless a test asks for it
        g_ProgramExiting = false;
        g_DhcpServerIp[0] = '\0';
        g_RelinkAfterIcs = false;
        for (std::atomic<bool>* flag : {&g_StationResultPending, &g_APResultPending, &g_ReloadSettings, &g_IcsReady,
                                        &g_IcsSetupPending, &g_IcsThreadDone, &bStopTimer})
            *flag = false;
        // A set event means idle here, which is what WaitIdle() looks for. An event left unset by
        // an earlier test would make the wait run to its timeout.
        for (CEvent* idle : {&g_SwitchToStationIdle, &g_SwitchToAPIdle, &g_PublicNicIdle, &g_LinkThreadDone, &g_LinkGate})
            idle->SetEvent();
        g_pLinkThread = nullptr;
    }

    void TearDown() override
    {
        // The workers have to end first: the later steps stop the link thread and the servers,
        // change flags and take down the window while nothing is switching any more.
        WaitIdle();
        StopLinkProfileThread();
        StopDhcpServers();
        Sim_ClearFaults();
        bProtocolDriverInitialized = false;
        bIsUnplug = false;
        MainWindowTest::TearDown();
    }

    void Start(const std::string& scenario)
    {
        // An ASSERT leaves just this helper, not the test that called it, so the tests wrap
        // Start() in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(StartFirstAdapter(scenario));
        bProtocolDriverInitialized = true;
        // Drops the calls made while the adapter started. Without this the exact comparisons of
        // call texts would see the start-up calls too.
        Sim_ClearCalls();
    }

    // Every worker of this area is idle.
    static bool WaitIdle(DWORD ms = 30000)
    {
        // Returns false on timeout. With ms = 0 it serves as a plain question inside another wait,
        // as in the TickUntil() conditions further down.
        return WaitFor([] {
            return g_SwitchToStationIdle.IsSet() && g_SwitchToAPIdle.IsSet() && g_PublicNicIdle.IsSet();
        }, ms);
    }

    // The calls of the first thread other than the test's own, from the start of the record.
    static std::string WorkerCalls(unsigned* workerId = nullptr)
    {
        // The first foreign thread id found becomes the worker, and calls of later threads are
        // left out. This keeps the link thread's calls, for example, out of the comparison when it
        // starts after the worker. The record must have been cleared shortly before, or an older
        // thread could be taken for the worker.
        std::string calls;
        char text[512];
        unsigned worker = 0;
        for (int i = 0; i < Sim_GetCallCount(); ++i) {
            unsigned thread = 0;
            if (!Sim_GetCall(i, text, sizeof text, &thread, nullptr, nullptr) || thread == ::GetCurrentThreadId())
                continue;
            if (!worker)
                worker = thread;
            if (thread == worker)
                calls += std::string(text) + "\n";
        }
        if (workerId)
            *workerId = worker;
        return calls;
    }

    static std::string Setting(const char* name)
    {
        char text[100] = {};
        // The buffer starts empty, so a setting that was not written shows as "" and can be told
        // from one written as "0". The DoICS checks rely on that difference.
        ReadSetting(name, text, kTandrelKey, sizeof text);
        return text;
    }

    // Shrinks the program's waits to a hundredth: the address wait of 15 s takes 150 ms. Tests
    // that must act during a wait put a slower TimeScale over it.
    TimeScale fast_{0.01};
};

// ---- The switch to access point ----

struct ApCase {
    const char* name;
    int swMode;
    const char* adapter;  // scenario keys of the adapter
    const char* world;
    // The worker's whole record in order, one call per line with a newline after the last, as
    // WorkerCalls() returns it. An additional call fails the case just as a missing one does.
    std::string calls;
    bool serving;         // REVUVOR serves afterwards
};

class ApSwitch : public SwitchingTest, public testing::WithParamInterface<ApCase> {};

// The worker leaves its result in flags rather than touching the window: g_APResultPending and
// g_ReloadSettings are set for the timer, and bStopTimer must be back to false or the timer that
// picks them up would stay stopped.
TEST_P(ApSwitch, MakesItsCallsAndHandsTheResultToTheTimer)
{
    const ApCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(Scenario(c.adapter, c.world)));
    g_SwMode = c.swMode;
    ASSERT_TRUE(StartApSwitchThread());
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(WorkerCalls(), c.calls);
    EXPECT_EQ(State("ip"), "192.168.159.1");
    EXPECT_STREQ(g_DhcpServerIp, "192.168.159.1");
    EXPECT_TRUE(g_APResultPending);
    EXPECT_TRUE(g_ReloadSettings);
    EXPECT_FALSE(bStopTimer);
    EXPECT_FALSE(g_StationResultPending);
    // The switch ends a sharing that exists but sets up none itself. That belongs to the worker
    // behind EzSetupNicSetPublic().
    EXPECT_EQ(State("sharing", -1), "0");
    if (c.serving) {
        // The DHCP server is a program of its own and may report to the world after the switch
        // thread has ended, so its count needs a wait of its own even though WaitIdle() has
        // passed.
        EXPECT_TRUE(WaitFor([] { return State("revuvor.count", -1) == "1"; }, 20000));
        EXPECT_EQ(Setting("DoICS"), "1");
    } else {
        // An empty log shows that no server was started at all, which a count of 0 could not show,
        // since a server might have started and stopped again.
        EXPECT_EQ(State("revuvor.log", -1), "");
        EXPECT_EQ(Setting("DoICS"), "");
    }
}

const std::string kSwitchToAp = "QV_AP_SwitchToAPMode()\n";
// One read, the setting of the address, and one read that already finds it. A switch whose address
// arrives at once thus makes two reads, the 2 in the counts of the wait tests below.
const std::string kApAddress = ReadAddress() + FixedAddress("192.168.159.1") + ReadAddress();

// Modes 2 and 3 ask for the present sharing, then for the mesh mode, then switch. With a sharing
// on LAN A, the run gains VimburyOrd2(0,...) for LAN A, VimburyOrd7() and VimburyOrd5(""). Mode 1
// starts at the mesh question: without a mesh it fixes the address and does not switch, while mesh
// role 2 first leaves the mesh by QV_SetMeshMode(0) and then switches. Neither mode 1 case starts
// the server.
INSTANTIATE_TEST_SUITE_P(
    Cases, ApSwitch,
    testing::Values(
        ApCase{"AccessPointFromStation", 2, "Mode=station\nIp=dhcp", "",
               "VimburyOrd3()\nQV_GetMeshMode()\n" + kSwitchToAp + kApAddress, true},
        ApCase{"AccessPointOfType2", 3, "Mode=station\nIp=dhcp", "",
               "VimburyOrd3()\nQV_GetMeshMode()\n" + kSwitchToAp + kApAddress, true},
        ApCase{"SharingPresentIsEnded", 2, "Mode=station\nIp=dhcp",
               "SharedPublic=LAN A\nSharedAdapter={6B1F0C2A-5D3E-4A7B-9C21-0E8F4A6D3B10}",
               "VimburyOrd3()\nVimburyOrd2(0,\"" + std::string(kGuid) +
                   "\",\"LAN A\")\nVimburyOrd7()\nVimburyOrd5(\"\")\nQV_GetMeshMode()\n" + kSwitchToAp + kApAddress,
               true},
        ApCase{"StationModeWithoutMeshOnlyFixesTheAddress", 1, "Mode=station\nIp=dhcp", "",
               "QV_GetMeshMode()\n" + kApAddress, false},
        ApCase{"MeshRoleLeavesMeshMode", 1, "Mode=mesh\nMeshRole=2\nIp=dhcp", "",
               "QV_GetMeshMode()\nVimburyOrd3()\nQV_GetMeshMode()\nQV_SetMeshMode(0)\n" + kSwitchToAp + kApAddress,
               false}),
    [](const testing::TestParamInfo<ApCase>& info) { return std::string(info.param.name); });

// ---- The switch to station ----

struct StationCase {
    const char* name;
    const char* apWzc;
    // The value of g_WzcActive before the switch. It decides whether the driver is told to switch,
    // while apWzc decides the state afterwards.
    bool wzcInCharge;
    std::string calls;
};

class StationSwitch : public SwitchingTest, public testing::WithParamInterface<StationCase> {};

TEST_P(StationSwitch, EndsSharingAndServingAndReturnsToDhcp)
{
    const StationCase& c = GetParam();
    // In AP mode, shared, serving; the address goes back to DHCP after two more reads.
    ASSERT_NO_FATAL_FAILURE(Start(Scenario("Mode=ap\nIp=192.168.159.1/255.255.255.0/\n"
                                           "IpScript=192.168.159.1,192.168.0.1,0.0.0.0",
                                           "SharedPublic=LAN A\nSharedAdapter={6B1F0C2A-5D3E-4A7B-9C21-0E8F4A6D3B10}\n"
                                           "ZeroConfigService=1")));
    // The server has to be seen running before the switch begins. Otherwise the later count of 0
    // could be met by a server that had not come up yet.
    ASSERT_TRUE(StartDhcpServerProgram("-v"));
    ASSERT_TRUE(WaitFor([] { return State("revuvor.count", -1) == "1"; }, 20000));
    WriteSetting("DoICS", "1");
    WriteSetting("AP_WZC", c.apWzc);
    g_SwMode = 1;
    g_WzcActive = c.wzcInCharge;
    // A second clearing, after Start() has done one, so that nothing from starting the server and
    // preparing the settings is mixed into the worker's record.
    Sim_ClearCalls();

    ASSERT_TRUE(StartStationSwitchThread());
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(WorkerCalls(), c.calls);
    EXPECT_EQ(State("sharing", -1), "0");
    EXPECT_EQ(State("ord5", -1), "");
    EXPECT_TRUE(WaitFor([] { return State("revuvor.count", -1) == "0"; }, 20000)) << "the DHCP server still serves";
    EXPECT_EQ(Setting("DoICS"), "0");
    // The outcome follows AP_WZC, not the state before. In the third case g_WzcActive starts true
    // with AP_WZC "0", and both WZC and g_WzcActive end up off.
    const bool on = std::string(c.apWzc) == "1";
    EXPECT_EQ(Setting("WZC"), on ? "1" : "0");
    EXPECT_EQ(g_WzcActive.load(), on);
    EXPECT_TRUE(g_StationResultPending);
    EXPECT_TRUE(g_ReloadSettings);
    EXPECT_FALSE(bStopTimer);
    // With zero configuration in charge the expected calls hold no switch to station and no
    // address change, so the mode and the address source are not checked for that case.
    if (!c.wzcInCharge) {
        EXPECT_EQ(State("mode"), "station");
        EXPECT_EQ(State("ipsource"), "dhcp");
    }
}

// Differs from the access-point switch in two ways: QV_Set_HW_PBCStatus() comes first, and there
// is no VimburyOrd7() between ending the sharing and clearing the name with VimburyOrd5("").
const std::string kEndSharing = "QV_Set_HW_PBCStatus()\nVimburyOrd3()\nVimburyOrd2(0,\"" + std::string(kGuid) +
                                "\",\"LAN A\")\nVimburyOrd5(\"\")\n";
const std::string kStationSwitch = "QV_AP_SwitchToStationMode()\n" + ReadAddress() + ReadAddress() + ReadAddress() +
                                   "QV_SetNicTcpipAddr(\"" + std::string(kGuid) +
                                   "\",1,\"\",\"\",\"\",\"\")\nQV_ReNewIPAddress()\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, StationSwitch,
    testing::Values(StationCase{"ZeroConfigTakesOver", "1", false, kEndSharing + kStationSwitch + "QV_EnableZeroConfig(1)\n"},
                    StationCase{"ZeroConfigStaysOff", "0", false, kEndSharing + kStationSwitch + "QV_EnableZeroConfig(0)\n"},
                    StationCase{"ZeroConfigInChargeDoesNotSwitch", "0", true, kEndSharing + "QV_EnableZeroConfig(0)\n"}),
    [](const testing::TestParamInfo<StationCase>& info) { return std::string(info.param.name); });

TEST_F(SwitchingTest, OneSwitchOfAKindAtATime)
{
    ASSERT_NO_FATAL_FAILURE(Start(Scenario("Mode=station\nIp=dhcp")));
    g_SwMode = 2;
    // Holds the worker inside its driver call, so the second start is sure to meet a running
    // switch instead of depending on timing.
    Sim_SetFault("QV_AP_SwitchToAPMode", SIM_FAULT_BLOCK, 1, 0);
    ASSERT_TRUE(StartApSwitchThread());
    ASSERT_TRUE(WaitFor([] { return Sim_FindCall("QV_AP_SwitchToAPMode", 0) >= 0; }));
    EXPECT_FALSE(StartApSwitchThread());
    dlg_->StartSwitchToAP();  // leaves the running one alone
    // Must come before WaitIdle(), since the worker cannot end while its call is held. The count
    // of 1 afterwards shows that neither second request was queued for later.
    Sim_ReleaseFault("QV_AP_SwitchToAPMode");
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(CountCalls("QV_AP_SwitchToAPMode"), 1);
}

// ---- The bounds of the waits ----

TEST_F(SwitchingTest, AnAddressThatNeverComesEndsTheApWaitInItsBound)
{
    ASSERT_NO_FATAL_FAILURE(Start(Scenario("Mode=station\nIp=dhcp", "FixedIpMs=86400000")));
    // The fixed address is due after 86400000 ms, a whole day. At full scale in the world it
    // cannot arrive during the test, while the worker's own waits still run at the fixture's
    // hundredth.
    Sim_SetTimeScale(1);
    g_SwMode = 2;
    ASSERT_TRUE(StartApSwitchThread());
    ASSERT_TRUE(WaitIdle());
    // The two reads of a switch whose address comes at once, plus 30 more while it stays away: 32.
    // Running out is not treated as failure, as the result is still handed over and the server
    // still starts.
    EXPECT_EQ(CountCalls("GetIpInformation"), 2 + 30);
    EXPECT_TRUE(g_APResultPending);
    EXPECT_FALSE(bStopTimer);
    EXPECT_TRUE(WaitFor([] { return State("revuvor.count", -1) == "1"; }, 20000)) << "the thread went on";
}

TEST_F(SwitchingTest, PullingTheAdapterEndsTheApAddressWait)
{
    ASSERT_NO_FATAL_FAILURE(Start(Scenario("Mode=station\nIp=dhcp", "FixedIpMs=86400000")));
    Sim_SetTimeScale(1);
    g_SwMode = 2;
    TimeScale slow(1);  // the wait outlasts the test unless the pull ends it
    ASSERT_TRUE(StartApSwitchThread());
    // Two reads also occur in a switch that does not have to wait, so the third one proves that
    // the worker is inside the wait when the adapter is pulled.
    ASSERT_TRUE(WaitFor([] { return CountCalls("GetIpInformation") >= 3; }, 20000));
    Sim_PlugAdapter(0, 0, 0);
    bIsUnplug = true;  // as the adapter monitor marks it
    // At scale 1 the address wait would take 15 s, so a limit of 10 s passes only if the pull cuts
    // it short. Unlike a wait that runs out, this end starts no server, but it still sets the
    // result flag and lets the timer run.
    ASSERT_TRUE(WaitIdle(10000)) << "the wait did not end with the adapter";
    EXPECT_LT(CountCalls("GetIpInformation"), 2 + 30);
    EXPECT_TRUE(g_APResultPending);
    EXPECT_FALSE(bStopTimer);
    EXPECT_EQ(State("revuvor.log", -1), "") << "a pulled adapter got a DHCP server";
}

// ---- Sharing ----

struct SharingCase {
    const char* name;
    const char* world;
    const char* fault;      // a function that fails once, or ""
    std::string calls;      // the sharing worker's calls
    bool ready;             // g_IcsReady afterwards
    const char* shared;     // sharing.public afterwards
};

class Sharing : public SwitchingTest, public testing::WithParamInterface<SharingCase> {};

// Covers success and failure with the same checks. Success alone sets g_IcsReady and uses up
// g_RelinkAfterIcs; the finished mark, the countdown, the DHCP server, DoICS and the access-point
// link are expected either way.
TEST_P(Sharing, SetsUpSharingAndMarksOnlySuccessAsReady)
{
    const SharingCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(Scenario("Mode=ap\nIp=192.168.159.1/255.255.255.0/", c.world)));
    // An empty name means no fault. The fault applies to one call, so a later call of the same
    // function would work again.
    if (*c.fault)
        Sim_SetFault(c.fault, SIM_FAULT_FAIL, 1, 0);
    g_SwMode = 2;
    g_RelinkAfterIcs = true;
    EzSetupNicSetPublic("LAN B");
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(WorkerCalls(), c.calls);
    EXPECT_EQ(g_IcsReady.load(), c.ready);
    EXPECT_FALSE(g_IcsSetupPending);
    EXPECT_TRUE(g_IcsThreadDone);
    EXPECT_EQ(g_DhcpHelperCountdown.load(), 11);
    EXPECT_EQ(g_RelinkAfterIcs.load(), !c.ready) << "only a sharing that worked relinks";
    EXPECT_EQ(State("sharing.public", -1), c.shared);
    EXPECT_TRUE(WaitFor([] { return State("revuvor.count", -1) == "1"; }, 20000));
    EXPECT_EQ(Setting("DoICS"), "1");
    // This call is absent from the worker's expected record, so another thread makes it. That is
    // why it is waited for separately after the worker is idle.
    EXPECT_TRUE(WaitFor([] { return Sim_FindCall("QV_SetSSID(\"", 0) >= 0; }, 20000)) << "no access-point link";
}

// The 1 sets sharing up, where 0 ends it. VimburyOrd5() records the connection's name and follows
// only a VimburyOrd2() that succeeded, as the SharingRefused case shows.
const std::string kShareB = "VimburyOrd2(1,\"" + std::string(kGuid) + "\",\"LAN B\")\nVimburyOrd5(\"LAN B\")\n";
const std::string kAfterSharing = "CheckICS()\n" + ReadAddress() + ReadAddress();

// With CheckIcsFalseCalls=2 the first two checks fail and the third passes, giving three
// CheckICS() before sharing is set up. If VimburyOrd3 fails, the run skips the checks and the
// set-up and goes straight to kAfterSharing, which closes failed runs as well as good ones.
INSTANTIATE_TEST_SUITE_P(
    Cases, Sharing,
    testing::Values(
        SharingCase{"NoSharingBefore", "", "", ReadAddress() + "VimburyOrd3()\nCheckICS()\n" + kShareB + kAfterSharing,
                    true, "LAN B"},
        SharingCase{"OtherSharingIsEndedFirst",
                    "SharedPublic=LAN A\nSharedAdapter={6B1F0C2A-5D3E-4A7B-9C21-0E8F4A6D3B10}", "",
                    ReadAddress() + "VimburyOrd3()\nVimburyOrd7()\nCheckICS()\n" + kShareB + kAfterSharing, true,
                    "LAN B"},
        SharingCase{"SharingNotReadyAtFirst", "CheckIcsFalseCalls=2", "",
                    ReadAddress() + "VimburyOrd3()\nCheckICS()\nCheckICS()\nCheckICS()\n" + kShareB + kAfterSharing,
                    true, "LAN B"},
        SharingCase{"CurrentSharingUnreadable", "", "VimburyOrd3", ReadAddress() + "VimburyOrd3()\n" + kAfterSharing,
                    false, ""},
        SharingCase{"SharingRefused", "", "VimburyOrd2",
                    ReadAddress() + "VimburyOrd3()\nCheckICS()\nVimburyOrd2(1,\"" + std::string(kGuid) +
                        "\",\"LAN B\")\n" + kAfterSharing,
                    false, ""}),
    [](const testing::TestParamInfo<SharingCase>& info) { return std::string(info.param.name); });

TEST_F(SwitchingTest, SharingThatNeverBecomesReadyFailsInItsBound)
{
    ASSERT_NO_FATAL_FAILURE(Start(Scenario("Mode=ap\nIp=192.168.159.1/255.255.255.0/", "CheckICS=0")));
    g_SwMode = 2;
    EzSetupNicSetPublic("LAN A");
    ASSERT_TRUE(WaitIdle());
    // An exact count of 101 shows that the checking gives up. VimburyOrd2 stays at 0 because
    // sharing is not attempted until a check has passed.
    EXPECT_EQ(CountCalls("CheckICS"), 1 + 100);
    EXPECT_EQ(CountCalls("VimburyOrd2"), 0);
    EXPECT_FALSE(g_IcsReady);
    EXPECT_FALSE(g_IcsSetupPending) << "a sharing that cannot work would be retried";
    EXPECT_EQ(State("sharing", -1), "0");
}

TEST_F(SwitchingTest, TheNewestSharingRequestWinsWithoutAForcedEnd)
{
    ASSERT_NO_FATAL_FAILURE(Start(Scenario("Mode=ap\nIp=192.168.159.1/255.255.255.0/")));
    g_SwMode = 2;
    // Holds the set-up for LAN A in the middle, between VimburyOrd2 and VimburyOrd5, so the
    // request for LAN B arrives while the worker is busy.
    Sim_SetFault("VimburyOrd2", SIM_FAULT_BLOCK, 1, 0);
    EzSetupNicSetPublic("LAN A");
    // The text includes the 1 so that it matches a set-up and not a call that ends a sharing.
    ASSERT_TRUE(WaitFor([] { return Sim_FindCall("VimburyOrd2(1,", 0) >= 0; }, 20000));
    EzSetupNicSetPublic("LAN B");
    EXPECT_FALSE(g_PublicNicIdle.IsSet());
    Sim_ReleaseFault("VimburyOrd2");
    ASSERT_TRUE(WaitIdle());

    EXPECT_EQ(State("sharing.public", -1), "LAN B");
    EXPECT_EQ(State("ord5", -1), "LAN B");
    EXPECT_TRUE(g_IcsReady);
    EXPECT_FALSE(g_IcsSetupPending);
    // One worker made every sharing call, and it ran to its end.
    std::set<unsigned> threads;
    // rfind with position 0 tests for a beginning, so this gathers the threads of the Vimbury
    // calls. A worker ended by force and replaced would show up as a second id.
    char text[512];
    for (int i = 0; i < Sim_GetCallCount(); ++i) {
        unsigned thread = 0;
        if (Sim_GetCall(i, text, sizeof text, &thread, nullptr, nullptr) && std::string(text).rfind("Vimbury", 0) == 0)
            threads.insert(thread);
    }
    EXPECT_EQ(threads.size(), 1u);
    EXPECT_EQ(CountCalls(("VimburyOrd2(1,\"" + std::string(kGuid) + "\",\"LAN A\")").c_str()), 1);
    // The held call for LAN A still completes once released. The worker notices the newer request
    // after it, skips the rest of that run and starts again for LAN B on the same thread.
    EXPECT_EQ(CountCalls("VimburyOrd5(\"LAN A\")"), 0) << "the dropped run went on";
    EXPECT_EQ(CountCalls(("VimburyOrd2(1,\"" + std::string(kGuid) + "\",\"LAN B\")").c_str()), 1);
}

TEST_F(SwitchingTest, ACancelDropsTheRunningSetUp)
{
    ASSERT_NO_FATAL_FAILURE(Start(Scenario("Mode=ap\nIp=192.168.159.1/255.255.255.0/")));
    g_SwMode = 2;
    Sim_SetFault("VimburyOrd2", SIM_FAULT_BLOCK, 1, 0);
    EzSetupNicSetPublic("LAN A");
    ASSERT_TRUE(WaitFor([] { return Sim_FindCall("VimburyOrd2(1,", 0) >= 0; }, 20000));
    CancelPublicNicSetup();
    Sim_ReleaseFault("VimburyOrd2");
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(CountCalls("VimburyOrd5"), 0);
    EXPECT_FALSE(g_IcsReady);
    // A cancelled run does not report itself as done, whereas a failed one does, as the Sharing
    // cases show. Code that waits for g_IcsThreadDone must not count on it after a cancel.
    EXPECT_FALSE(g_IcsThreadDone);
}

struct RevertCase {
    const char* name;
    int osCode;
    std::string calls;
};

class Revert : public SwitchingTest, public testing::WithParamInterface<RevertCase> {};

TEST_P(Revert, AStationSharingRequestRevertsSharing)
{
    const RevertCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(Scenario("Mode=station\nIp=192.168.159.1/255.255.255.0/",
                                           "SharedPublic=LAN A\nSharedAdapter={6B1F0C2A-5D3E-4A7B-9C21-0E8F4A6D3B10}")));
    g_OsCode = c.osCode;
    g_SwMode = 1;
    // Both flags start true so that finding them false afterwards proves they were cleared, not
    // merely left alone.
    g_IcsReady = true;
    g_IcsSetupPending = true;
    EzSetupNicSetPublic("LAN A");
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(WorkerCalls(), c.calls);
    EXPECT_FALSE(g_IcsReady);
    EXPECT_FALSE(g_IcsSetupPending);
    // 103 is the last code without sharing: the Windows 2000 case makes no calls and leaves DoICS
    // unwritten, though both flags are still cleared. From 104 on the sharing is ended and DoICS
    // becomes "0".
    EXPECT_EQ(Setting("DoICS"), c.osCode > 103 ? "0" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Revert,
    testing::Values(RevertCase{"Windows2000", 103, ""},
                    RevertCase{"Windows7", 109,
                               "VimburyOrd3()\nVimburyOrd2(0,\"" + std::string(kGuid) +
                                   "\",\"LAN A\")\nVimburyOrd7()\nVimburyOrd5(\"\")\n" + ReadAddress() +
                                   "QV_SetNicTcpipAddr(\"" + std::string(kGuid) + "\",1,\"\",\"\",\"\",\"\")\n"}),
    [](const testing::TestParamInfo<RevertCase>& info) { return std::string(info.param.name); });

TEST_F(SwitchingTest, TypeTwoAccessPointsAndUiType1DoNotShare)
{
    ASSERT_NO_FATAL_FAILURE(Start(Scenario("Mode=ap\nIp=192.168.159.1/255.255.255.0/")));
    g_SwMode = 3;
    g_ApType = 1;
    EzSetupNicSetPublic("LAN A");
    EXPECT_TRUE(g_PublicNicIdle.IsSet());
    EXPECT_EQ(Sim_GetCallCount(), 0);

    g_SwMode = 2;
    g_ApType = 0;
    UIType = 1;
    EzSetupNicSetPublic("LAN A");
    EXPECT_TRUE(g_PublicNicIdle.IsSet());
    EXPECT_EQ(MainWindowTest::CallsFrom(0), "QV_AP_GetIsAPMode()\n" + ReadAddress() + FixedAddress("169.254.123.1"));
    EXPECT_EQ(State("sharing", -1), "0");
    // UIType is not among the globals that SetUp() resets, so it is put back by hand. The checks
    // since its change are EXPECTs, which do not leave the test early and skip this line.
    UIType = 0;
}

// ---- The progress pop-up from the workers ----

TEST_F(SwitchingTest, AWorkersProgressRunsOnTheMainWindowsThread)
{
    ASSERT_NO_FATAL_FAILURE(Start(Scenario("Mode=station\nIp=dhcp", "FixedIpMs=86400000")));
    Sim_SetTimeScale(1);
    TimeScale slower(0.1);  // the address wait runs out after 1.5 s, the bar moves every 50 ms
    g_StartHidden = false;
    g_SwMode = 2;
    ASSERT_TRUE(StartApSwitchThread());
    // The object exists as soon as the start returns, but its window may not: a worker's request
    // has to reach this thread and be dispatched first. The next wait therefore tests m_hWnd
    // before it asks for visibility.
    CProgressDig* progress = g_pProgress.load();
    ASSERT_NE(progress, nullptr);
    ASSERT_TRUE(WaitFor([&] { return progress->m_hWnd && progress->IsWindowVisible(); }, 20000));
    EXPECT_EQ(::GetWindowThreadProcessId(progress->m_hWnd, nullptr), ::GetCurrentThreadId());
    // Strictly between empty and full, so a bar that jumps from 0 straight to the end does not
    // pass.
    EXPECT_TRUE(WaitFor([&] { return progress->m_Bar.GetPos() > 0 && progress->m_Bar.GetPos() < CProgressDig::kFullBar; },
                        20000))
        << "the bar does not advance";
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(WaitFor([&] { return !progress->IsWindowVisible(); }, 20000)) << "the pop-up stays";
    EXPECT_EQ(progress->m_Bar.GetPos(), CProgressDig::kFullBar);
}

TEST_F(SwitchingTest, StartSwitchToApShowsTheProgressAndTheNoAdapterView)
{
    ASSERT_NO_FATAL_FAILURE(Start(Scenario("Mode=station\nIp=dhcp")));
    g_StartHidden = false;
    g_SwMode = 2;
    dlg_->StartSwitchToAP();
    CProgressDig* progress = g_pProgress.load();
    // No wait is needed here, unlike in the test before: StartSwitchToAP() is called on the
    // window's own thread and creates the pop-up before it returns.
    ASSERT_TRUE(progress && progress->m_hWnd);
    EXPECT_TRUE(WaitIdle());
    EXPECT_EQ(State("mode"), "ap");
    EXPECT_TRUE(WaitFor([&] { return !progress->IsWindowVisible(); }, 20000));
}

// ---- Unsafe inputs ----

struct ServerIpCase {
    const char* name;
    std::string setting;
    const char* used;
};

// The setting alone, in a per-install key of the test's own.
class ServerIp : public testing::TestWithParam<ServerIpCase> {
protected:
    void SetUp() override
    {
        // Set before PerInstallKeyPath() is used, so that the path is the test's own. The process
        // id keeps test programs that run side by side out of each other's key.
        g_InstallName = "ServerIp" + std::to_string(::GetCurrentProcessId());
        HKEY key;
        ASSERT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE, PerInstallKeyPath().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                    nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ::RegCloseKey(key);
    }
    void TearDown() override { ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, PerInstallKeyPath().c_str()); }
};

TEST_P(ServerIp, OnlyADottedQuadIsTaken)
{
    const ServerIpCase& c = GetParam();
    WriteSetting("DHCPServIP", c.setting.c_str());
    EXPECT_EQ(ReadDhcpServerIp(), c.used);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServerIp,
    testing::Values(ServerIpCase{"Given", "10.0.0.1", "10.0.0.1"}, ServerIpCase{"Empty", "", "192.168.159.1"},
                    ServerIpCase{"Letters", "abc", "192.168.159.1"},
                    ServerIpCase{"NumberOver255", "999.1.1.1", "192.168.159.1"},
                    ServerIpCase{"ThreeParts", "1.2.3", "192.168.159.1"},
                    ServerIpCase{"FiveParts", "1.2.3.4.5", "192.168.159.1"},
                    ServerIpCase{"TrailingDot", "1.2.3.4.", "192.168.159.1"},
                    ServerIpCase{"LeadingZero", "192.168.010.1", "192.168.10.1"},
                    ServerIpCase{"Blank", "10.0.0.1 -x", "192.168.159.1"},
                    ServerIpCase{"HundredCharacters", std::string(100, '1'), "192.168.159.1"}),
    [](const testing::TestParamInfo<ServerIpCase>& info) { return std::string(info.param.name); });

TEST_F(SwitchingTest, ABadServerAddressSettingGivesTheDefaultAddress)
{
    ASSERT_NO_FATAL_FAILURE(Start(Scenario("Mode=station\nIp=dhcp")));
    WriteSetting("DHCPServIP", "999.1.1.1");
    g_SwMode = 2;
    ASSERT_TRUE(StartApSwitchThread());
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(State("ip"), "192.168.159.1");
    // The final address alone would not show a bad one that was set first and then replaced, so
    // the record is searched for a call that begins with it.
    EXPECT_EQ(CountCalls("QV_SetNicTcpipAddr(\"{6B1F0C2A-5D3E-4A7B-9C21-0E8F4A6D3B10}\",0,\"999"), 0);
}

TEST_F(SwitchingTest, TheDhcpServerStartsByItsQuotedPathFromAFolderWithABlank)
{
    ASSERT_TRUE(Sim_ResetWorld("[World]\n"));
    // The blank matters: for an unquoted path ending in "Tan drel123\REVUVOR.exe", Windows would
    // try "Tan.exe" in the parent folder first.
    ProgramFolder folder("Tan drel" + std::to_string(::GetCurrentProcessId()));
    // A program planted where an unquoted command line would find it first: a copy of the
    // stand-in, which records any start.
    std::string dir = folder.Dir();
    // The folder's path ends in a backslash, so the search starts one character before it.
    // "C:\T\Tan drel5\" gives "C:\T\", with its backslash kept for the names appended below.
    std::string parent = dir.substr(0, dir.rfind('\\', dir.size() - 2) + 1);
    std::string planted = parent + "Tan.exe";
    ASSERT_TRUE(::CopyFileA((TestProgramDir() + "REVUVOR.exe").c_str(), planted.c_str(), FALSE));
    // The copied program needs its library beside it. Without the library it could not run and
    // record itself, and the test would pass even if the wrong program had been started.
    ASSERT_TRUE(::CopyFileA((TestProgramDir() + "SimWorld.dll").c_str(), (parent + "SimWorld.dll").c_str(), FALSE));

    ASSERT_TRUE(StartDhcpServerProgramFrom(dir, "-v"));
    ASSERT_TRUE(WaitFor([] { return State("revuvor.count", -1) == "1"; }, 20000));
    ASSERT_TRUE(StartDhcpServerProgramFrom(dir, "-q"));
    ASSERT_TRUE(WaitFor([] { return State("revuvor.count", -1) == "0"; }, 20000));
    // An argument text that carries more than the option is refused before anything starts. The
    // two records below confirm it by holding just the -v and -q starts.
    EXPECT_FALSE(StartDhcpServerProgramFrom(dir, "-v & calc"));
    EXPECT_EQ(State("revuvor.commandlines", -1),
              "\"" + dir + "REVUVOR.exe\" -v\n\"" + dir + "REVUVOR.exe\" -q\n");
    EXPECT_EQ(State("revuvor.log", -1), "start -v\nstart -q\nstop\n");
    ::DeleteFileA(planted.c_str());
    ::DeleteFileA((parent + "SimWorld.dll").c_str());
}

// ---- The exit ----

TEST_F(SwitchingTest, TheExitEndsASwitchInItsWait)
{
    ASSERT_NO_FATAL_FAILURE(Start(Scenario("Mode=station\nIp=dhcp", "FixedIpMs=86400000")));
    Sim_SetTimeScale(1);
    g_SwMode = 2;
    TimeScale slow(1);
    ASSERT_TRUE(StartApSwitchThread());
    ASSERT_TRUE(WaitFor([] { return CountCalls("GetIpInformation") >= 3; }, 20000));
    g_ProgramExiting = true;
    // The 10 s limit is shorter than the full 15 s address wait, so the exit flag itself must have
    // ended it.
    ASSERT_TRUE(WaitIdle(10000));
    // Taken once the worker is idle and compared again after Settle(), so a late call from another
    // thread is noticed as well.
    const int calls = Sim_GetCallCount();
    Settle();
    EXPECT_EQ(Sim_GetCallCount(), calls) << "a call after the exit began";
    EXPECT_EQ(State("revuvor.log", -1), "");
}
}  // namespace

// ---- The Soft AP page on the main window, with the real switches and the main timer ----

namespace {
// A station with two usable wired connections; the access point's clients get 192.168.159.x.
const char kSharingStation[] =
    "[World]\n[Adapter1]\nName={6B1F0C2A-5D3E-4A7B-9C21-0E8F4A6D3B10}\nDriver=QVX5523.NDI\n"
    "Mac=00:0C:43:30:52:70\nConnection=Wireless Network Connection\nMode=station\n"
    "[Network1]\nSsid=HomeNet\nBssid=00:1A:2B:3C:00:01\nChannel=6\nSecurity=open\nDhcp=192.168.7\n"
    "[Connection1]\nName=LAN A\nDevice=Ethernet A\nCharacteristics=1\nStatus=2\n"
    "[Connection2]\nName=LAN B\nDevice=Ethernet B\nCharacteristics=1\nStatus=7\n";

// Uses the real page, timer and workers together, where the tests above call the workers directly.
// The settings file is written before Start(), so AP_WPA2_ENABLE=1 is in place when the adapter
// starts and the page opens.
class SoftApOnMainWindow : public SwitchingTest {
protected:
    void SetUp() override
    {
        SwitchingTest::SetUp();
        WriteSettingsFile("[WLan Utility]\r\nTandrelTitle=Window test\r\nModel_Name=TQ318n\r\n[" + g_UiConfigSection +
                          "]\r\nAP_WPA2_ENABLE=1\r\n");
        ASSERT_NO_FATAL_FAILURE(Start(kSharingStation));
        WriteSetting("DoICS", "1");
        g_SwMode = 1;
        // SendMessage returns after the click has been handled, so the page can be checked on the
        // next line without a wait.
        dlg_->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SOFTAP_BUTTON, BN_CLICKED),
                          reinterpret_cast<LPARAM>(::GetDlgItem(dlg_->m_hWnd, IDC_SOFTAP_BUTTON)));
        ASSERT_TRUE(g_pSoftAPPage && g_pSoftAPPage->IsWindowVisible());
    }

    HWND Control(int id) const { return ::GetDlgItem(g_pSoftAPPage->m_hWnd, id); }
    void Click(int id) const { ::SendMessageA(Control(id), BM_CLICK, 0, 0); }
    bool Checked() const { return ::SendMessageA(Control(IDC_AP_MODE), BM_GETCHECK, 0, 0) == BST_CHECKED; }
    // Main-timer ticks until the condition holds; the switch workers run meanwhile.
    bool TickUntil(const std::function<bool()>& condition, DWORD ms = 60000)
    {
        // Sends the timer message itself on each poll, so the flags left by the workers are picked
        // up without depending on the timer's real period.
        return WaitFor([&] {
            dlg_->SendMessage(WM_TIMER, kMainTimerId, 0);
            return condition();
        }, ms);
    }
    static bool Serving() { return State("revuvor.count", -1) == "1"; }
};

TEST_F(SoftApOnMainWindow, TheBoxMakesASharingWpa2AccessPointAndTakesItBack)
{
    Click(IDC_AP_MODE);
    EXPECT_EQ(Setting("nAPtype"), "1");
    ASSERT_TRUE(TickUntil([] { return State("mode") == "ap" && g_SwitchToAPIdle.IsSet(); })) << State("mode");
    // The switch to access point shares nothing itself. A later tick starts the sharing worker, so
    // this needs further ticks after the mode has changed.
    ASSERT_TRUE(TickUntil([] { return State("sharing.public", -1) == "LAN A" && g_PublicNicIdle.IsSet(); }))
        << "the timer's refresh shared nothing: " << State("sharing.public", -1);
    EXPECT_TRUE(TickUntil(Serving)) << State("revuvor.log", -1);
    HWND list = Control(IDC_AP_CONNECTIONS);
    ASSERT_EQ(ListView_GetItemCount(list), 2);

    // WPA2-PSK with a passphrase, applied with the shared connection chosen.
    HWND auth = Control(IDC_AUTH);
    int wpa2 = static_cast<int>(::SendMessageA(auth, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                               reinterpret_cast<LPARAM>("WPA2-PSK")));
    // CB_FINDSTRINGEXACT gives -1 when the entry is missing, for instance if the page does not
    // offer WPA2.
    ASSERT_GE(wpa2, 0);
    ::SendMessageA(auth, CB_SETCURSEL, static_cast<WPARAM>(wpa2), 0);
    // Setting a combo box's selection by message sends no CBN_SELCHANGE, so the page has to be
    // told of the new choice separately.
    g_pSoftAPPage->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_AUTH, CBN_SELCHANGE), reinterpret_cast<LPARAM>(auth));
    ::SetWindowTextA(Control(IDC_NETWORK_KEY), "correct horse battery");
    ::SetWindowTextA(Control(IDC_CONFIRM_KEY), "correct horse battery");
    ListView_SetItemState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    {
        // A message box would hold up Click(), which does not return until the button's handler
        // has finished. Its text is shown if one appears.
        MessageBoxCatcher catcher(dlg_->m_hWnd);
        Click(IDOK);
        EXPECT_TRUE(catcher.Caught().empty()) << catcher.Caught().front().text;
    }
    // The driver's codes of WPA2-PSK with AES.
    ASSERT_TRUE(TickUntil([] { return State("committed.authmode") == "4" && State("committed.encstatus") == "6"; }))
        << "the beacon is not WPA2-PSK: " << State("committed.authmode") << "/" << State("committed.encstatus");
    ProfileRecord stored = {};
    LoadAPProfile(&stored);
    EXPECT_STREQ(stored.Passphrase, "correct horse battery");
    std::string storedKey;
    // Two hex digits per byte plus the closing null fill digits[3]. %02X writes capitals, which is
    // why the world's key is raised to capitals before the comparison.
    for (uint8_t byte : stored.Psk) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", byte);
        storedKey += digits;
    }
    std::string beaconKey = State("ap.key");
    std::transform(beaconKey.begin(), beaconKey.end(), beaconKey.begin(), ::toupper);
    EXPECT_EQ(beaconKey, storedKey) << "the beacon's key is not the stored passphrase's";
    EXPECT_EQ(State("mode"), "ap");
    EXPECT_EQ(State("sharing.public", -1), "LAN A");
    // A station that tries the typed pass phrase joins; one with another key does not.
    const std::string tries = "Ssid=" + State("link.ssid") + "\nSecurity=wpa2-psk\nCipher=aes\nPassphrase=";
    ASSERT_GE(Sim_AddApClient(("Mac=02:00:00:00:00:01\n" + tries + "correct horse battery").c_str()), 0);
    // The passphrase differs by one character at the end, so a key cut short or compared in part
    // would let this client in and spoil the exact list expected below.
    ASSERT_GE(Sim_AddApClient(("Mac=02:00:00:00:00:02\n" + tries + "correct horse battery!").c_str()), 0);
    EXPECT_TRUE(TickUntil([] { return State("ap.clients") == "02:00:00:00:00:01"; })) << State("ap.clients");

    // Off: a station again, nothing shared, nothing served.
    Click(IDC_AP_MODE);
    EXPECT_EQ(Setting("nAPtype"), "0");
    // WaitIdle(0) only asks. A longer wait inside the condition would hold back the ticks that
    // TickUntil() has to send.
    ASSERT_TRUE(TickUntil([] { return State("mode") == "station" && WaitIdle(0); })) << State("mode");
    EXPECT_EQ(State("ap.clients"), "") << "a client stayed on the access point that went";
    EXPECT_EQ(State("sharing.public", -1), "");
    EXPECT_TRUE(TickUntil([] { return State("revuvor.count", -1) == "0"; })) << State("revuvor.log", -1);
    EXPECT_EQ(OwnDhcpServers(), 0);
}

TEST_F(SoftApOnMainWindow, OffWhileTheSharingThreadIsBlockedLetsItEndByItselfThenSwitches)
{
    Click(IDC_AP_MODE);
    ASSERT_TRUE(TickUntil([] { return State("mode") == "ap" && g_SwitchToAPIdle.IsSet(); }));
    // Set after the switch has finished, so it catches the next sharing set-up that a tick begins.
    Sim_SetFault("VimburyOrd2", SIM_FAULT_BLOCK, 1, 0);
    ASSERT_TRUE(TickUntil([] { return Sim_FindCall("VimburyOrd2(1,", 0) >= 0; })) << "no sharing set-up began";
    EXPECT_FALSE(g_PublicNicIdle.IsSet());
    // The held call is the last set-up begun (an earlier one may have ended before the fault).
    int held = Sim_FindCall("VimburyOrd2(1,", 0);
    for (int next; (next = Sim_FindCall("VimburyOrd2(1,", held + 1)) >= 0;)
        held = next;

    // The click waits, dispatching, for the thread; a second click meanwhile changes nothing.
    HWND box = Control(IDC_AP_MODE);
    // Both calls are queued before the real click. They run when that click dispatches messages in
    // its wait, first the second click and then the release. If the click waited without
    // dispatching, the release would not run and the worker would stay held.
    CWnd::PostCall(box, [box] { ::SendMessageA(box, BM_CLICK, 0, 0); });
    CWnd::PostCall(box, [] { Sim_ReleaseFault("VimburyOrd2"); });
    Click(IDC_AP_MODE);
    EXPECT_FALSE(Checked()) << "the second click put the box back";
    EXPECT_TRUE(g_PublicNicIdle.IsSet()) << "the station switch began before the thread let go";
    EXPECT_EQ(g_SwMode, 1);
    // Counted from the held call on. The released VimburyOrd2 may complete, but the cancelled run
    // must not go on to record the connection's name.
    EXPECT_EQ(CountCalls("VimburyOrd5", held), 0) << "the cancelled set-up went on";
    ASSERT_TRUE(TickUntil([] { return State("mode") == "station" && WaitIdle(0); }));
    EXPECT_FALSE(g_IcsReady);
    EXPECT_EQ(State("sharing.public", -1), "");
}
}  // namespace
