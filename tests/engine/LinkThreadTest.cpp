// The link thread and the link policy against the simulated adapter: parking and linking,
// the newest request winning on every road, the exits of every wait, the watch loop's
// relink, and UILinkDefaultProfile in each mode. Engine sleeps run on a shrunk time scale;
// a test that needs the thread inside a given wait holds it there with a SleepGate.
#include "engine/Calvora.h"
#include "engine/Globals.h"
#include "engine/LinkThread.h"
#include "engine/Log.h"
#include "engine/ProfileStore.h"
#include "engine/Settings.h"
#include "framework/Wait.h"
#include "sim/SimControl.h"
#include "tests/support/MessageWindow.h"
#include "tests/support/ProfileRecords.h"
#include "tests/support/SimAdapter.h"
#include "tests/support/SleepGate.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {
// Runs the real link thread against a simulated driver and judges it by three records: the driver
// calls the simulator lists, the simulator's state strings and the engine's log. Engine and tests
// share state through globals, so Start() sets a known baseline and TearDown() ends the thread
// before resetting flags. With g_UseAnySsid true a thread ends after its link and WaitThreadDone()
// returns; with it false a plain profile stays in the watch loop until stopped. Tests of
// overlapping requests first hold the thread at a known sleep or driver call, then act, then let
// it go.
const char kCafeBssid[] = "00:1A:2B:3C:00:01";
const char kCafeSection[] = "Ssid=CafeOpen\nBssid=00:1A:2B:3C:00:01\nChannel=1\nSecurity=open";
// The parking SSID as the call list prints it, with unprintable bytes written as \x escapes; hence
// the doubled backslashes here against the raw bytes of kParkingSsid.
const char kParkingCall[] =
    "QV_SetSSID(\"\\x01\\x02\\x03\\x04\\x05\\x06\\x07\\x08\\x09\\x0A\\x0B\\x0C\\x0D\\x0E\\x0F\\x10"
    "\\x01\\x02\\x03\\x04\\x05\\x06\\x07\\x08\\x09\\x0A\\x0B\\x0C\\x0D\\x0E\\x0F\\x10\")";
// Bytes 1 to 16 twice, 32 in all, the longest SSID 802.11 permits. None of them is zero, so strcpy
// copies the whole string.
const char kParkingSsid[] = "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10"
                            "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10";

// Builds the world text with the adapter mode filled in. kCafeSection has no trailing newline
// because Sim_AddNetwork takes it too, so the piece after it begins with one. ANYNOT begins with
// the parking name ANY: a prefix match in place of an exact one would link a parked adapter to it.
std::string Scenario(const char* mode)
{
    return std::string("[World]\nTimeScale=0\n[Adapter1]\nName={6B1F0C2A-5D3E-4A7B-9C21-0E8F4A6D3B10}\n"
                       "Mac=00:0C:43:30:52:70\nMeshRole=1\nMode=") +
           mode + "\n[Network1]\n" + kCafeSection +
           "\n[Network2]\nSsid=HomeNet\nBssid=00:1A:2B:3C:00:05\nChannel=6\nSecurity=wpa2-psk\nCipher=aes\n"
           "Passphrase=correct horse battery\n"
           "[Network3]\nSsid=ANYNOT\nBssid=00:1A:2B:3C:00:09\nChannel=6\nSecurity=open\n";
}

// Has to agree with [Network2] of Scenario() in channel, security and passphrase; a change to one
// side needs the other, or the links to HomeNet fail.
ProfileRecord HomeNetProfile()
{
    ProfileRecord r = OpenProfile("Home", "HomeNet");
    r.Channel = 6;
    r.SetPrivacy(1);
    r.SetAuthMode(kAuthWpa2);
    r.SetCipher(kFlagCipherAes);
    std::strcpy(r.Passphrase, "correct horse battery");
    // 7 + 1 + 5 + 1 + 7 = 21 characters, without the terminator; changes together with the
    // passphrase above.
    r.PassphraseLength = 21;
    return r;
}

// Polls about once a millisecond of real time. The limit counts rounds, not elapsed time, so a
// slow condition or a coarse system timer stretches it.
bool WaitFor(const std::function<bool()>& condition, int ms = 5000)
{
    for (int i = 0; i < ms; ++i) {
        if (condition())
            return true;
        ::Sleep(1);
    }
    // One last look after the final sleep; with ms = 0 this is the sole check.
    return condition();
}

// A message-only window of the test thread whose WM_APP, posted at its making, runs an
// action inside the next dispatching wait, as a click or a timer would.
class DispatchedAction {
public:
    // The post merely queues the message, so the action runs later, when this thread next
    // dispatches messages, and not inside the constructor. The action is stored first so that Proc
    // finds it.
    explicit DispatchedAction(std::function<void()> action)
    {
        Action() = std::move(action);
        hwnd_ = MakeMessageWindow("LinkThreadTestAction", Proc);
        ::PostMessageA(hwnd_, WM_APP, 0, 0);
    }
    // Destroying the window first also discards a WM_APP that was not dispatched, so no action can
    // run after the locals it captured by reference are gone.
    ~DispatchedAction()
    {
        ::DestroyWindow(hwnd_);
        Action() = nullptr;
    }

private:
    // Static because the window procedure is a plain callback without an instance. It holds a
    // single action, so two DispatchedAction objects must not be alive at once: the second would
    // replace the first one's action.
    static std::function<void()>& Action()
    {
        static std::function<void()> action;
        return action;
    }
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
    {
        if (msg == WM_APP && Action())
            Action()();
        return ::DefWindowProcA(hwnd, msg, wp, lp);
    }
    HWND hwnd_ = nullptr;
};

class LinkThreadTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The process id keeps test processes that run side by side out of each other's world, and
        // likewise out of each other's log file below.
        std::string world = "link_thread_tests_" + std::to_string(::GetCurrentProcessId());
        ::SetEnvironmentVariableA("TANDREL_SIM_WORLD", world.c_str());
        ASSERT_TRUE(Sim_OpenWorld(world.c_str()));
        char temp[MAX_PATH];
        ::GetTempPathA(sizeof temp, temp);
        s_logPath = std::string(temp) + "LinkThreadTest" + std::to_string(::GetCurrentProcessId()) + ".LOG";
        g_LinkThreadDone.SetEvent();  // as the main window's start does: no link thread runs
    }

    // Station mode is the default; tests that need another mode, or a fresh world for each pass of
    // a loop, call Start() again.
    void SetUp() override { Start("station"); }

    void TearDown() override
    {
        // The thread has to be gone before the flags are reset: clearing RadioOffHW or the survey
        // flag under a waiting thread would send it on to link instead of ending it.
        StopLinkProfileThread();
        // EXPECT rather than ASSERT, so that the resets below still run when a thread hangs.
        EXPECT_EQ(::WaitForSingleObject(g_LinkThreadDone, 5000), WAIT_OBJECT_0) << "a link thread is left running";
        Sim_ClearFaults();
        RadioOffHW = false;
        bDOSiteSurveyThread = false;
        g_bDoing_WPS = false;
        g_EditorOrApBusy = false;
        DeviceOffSW = false;
        g_MeshMode = false;
        g_MeshRole = 0;
        UIType = 0;
        g_InLinkDefault = false;
        ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, kTandrelKey);
        ::DeleteFileA(s_logPath.c_str());
    }

    // Puts the world, globals, registry and log into the state the tests assume. It may run
    // several times in one test, but the link thread of the previous pass has to be finished by
    // then.
    void Start(const char* mode)
    {
        ASSERT_TRUE(StartFirstAdapter(Scenario(mode)));
        // Engine sleeps shrink to a thousandth: the watch loop's 1000 ms sleep takes about 1 ms,
        // so many rounds fit into a short real wait.
        SetTimeScale(0.001);
        // With 109 UILinkDefaultProfile relinks even a default that is already linked; with 108 it
        // keeps the link. Most tests need the relink.
        g_OsCode = 109;
        g_OsAtLeastXP = true;
        g_SwMode = 1;
        g_WzcActive = false;
        bProtocolDriverInitialized = true;
        bIsUnplug = false;
        // Off, so that a link does not pass through the settle wait unless a test asks for it.
        // IsAlreadyLinked also answers false as long as this flag is set.
        g_SettleDelay = false;
        // Makes a thread end after its first link; tests of the watch loop clear it before they
        // link.
        g_UseAnySsid = true;
        g_LinkGate.SetEvent();
        g_InstallName = "LinkThreadTest";
        ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, kTandrelKey);
        // Only the per-install key is made anew after the tree is deleted, so nothing written to
        // the registry by an earlier test or pass carries over.
        HKEY key;
        ASSERT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE, PerInstallKeyPath().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                    nullptr, &key, nullptr), ERROR_SUCCESS);
        ::RegCloseKey(key);
        ::DeleteFileA(s_logPath.c_str());
        ASSERT_EQ(OpenLogFileAt(s_logPath), 1);
        // Last, so that the calls made while the adapter was opened do not count in a test's exact
        // call lists.
        Sim_ClearCalls();
    }

    // Reads one state string of adapter 0. A failed query reports the key and yields the empty
    // buffer, so callers compare against "" instead of stale text.
    static std::string State(const char* key)
    {
        char text[512] = {};
        EXPECT_TRUE(Sim_GetState(0, key, text, sizeof text)) << key;
        return text;
    }
    // The SSID alone is not proof of a link; the media state has to be "1" as well. The link can
    // come up after the thread has made its last call, so tests poll this with WaitFor even once
    // the thread is done.
    static bool LinkedTo(const char* ssid)
    {
        return State("link.ssid") == ssid && State("link.media") == "1";
    }
    // A snapshot: the count is read once, so calls a running thread adds meanwhile are left out.
    static std::vector<std::string> Calls()
    {
        std::vector<std::string> calls;
        char text[1024];
        for (int i = 0, n = Sim_GetCallCount(); i < n; ++i)
            if (Sim_GetCall(i, text, sizeof text, nullptr, nullptr, nullptr))
                calls.push_back(text);
        return calls;
    }
    // Matches by prefix, so the argument sets the scope: "QV_SetSSID" counts the call with
    // whatever SSID, while "QV_SetSSID(\"CafeOpen\")" counts that one network. The search resumes
    // at i + 1, so no call is counted twice.
    static int CountCalls(const char* prefix)
    {
        int count = 0;
        for (int i = Sim_FindCall(prefix, 0); i >= 0; i = Sim_FindCall(prefix, i + 1))
            ++count;
        return count;
    }
    // Read anew on each call, since the thread may still be writing. Binary mode keeps the length
    // equal to the byte offset in the file, which callers pass to Logged() as a starting point.
    static std::string Log()
    {
        std::ifstream file(s_logPath, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    // A WriteLog line; from a byte offset of the log on.
    static bool Logged(const std::string& line, size_t from = 0)
    {
        // The closing marks are part of the search, so exit 9 is not mistaken for exit 99:
        // "LinkProfileThread 9 ***>>>" does not occur in "LinkProfileThread 99 ***>>>".
        return Log().find("<<<*** " + line + " ***>>>", from) != std::string::npos;
    }
    static bool LoggedText(const std::string& text)
    {
        return Log().find(text) != std::string::npos;
    }
    static bool WaitLogged(const std::string& line, int ms = 5000)
    {
        return WaitFor([&] { return Logged(line); }, ms);
    }
    // With ms = 0 this just reads the event. The wait dispatches no window messages, so a pending
    // DispatchedAction does not run here. TearDown waits on the same event again, so it has to
    // stay set after a successful wait.
    static bool WaitThreadDone(int ms = 5000)
    {
        return ::WaitForSingleObject(g_LinkThreadDone, ms) == WAIT_OBJECT_0;
    }
    // Takes a copy because the start wants a writable record. That copy lives only until Link()
    // returns, while the thread runs on.
    static void Link(ProfileRecord r)
    {
        StartLinkProfileThread(&r, 1, r.ProfileName);
    }
    // The SSID set last decides where the adapter ends up, so the newest-request tests look here.
    // Empty when no SSID was set.
    static std::string LastSsidCall()
    {
        std::vector<std::string> calls = Calls();
        auto last = std::find_if(calls.rbegin(), calls.rend(), [](const std::string& call) {
            return call.rfind("QV_SetSSID(", 0) == 0;
        });
        return last == calls.rend() ? "" : *last;
    }

    static std::string s_logPath;
};
std::string LinkThreadTest::s_logPath;

// ---- starting and parking ----
TEST_F(LinkThreadTest, DefaultProfileFromTheStoreLinksThroughTheThread)
{
    // The default is the second record on purpose: linking the first one regardless of its flag
    // would end on CafeOpen and fail.
    ProfileRecord list[2] = {OpenProfile("Cafe", "CafeOpen"), HomeNetProfile()};
    list[1].SetDefault(1);
    WriteProfileList(list, 2);

    // Sends the thread through the settle wait; the check further down shows that the flag is
    // cleared by the run.
    g_SettleDelay = true;
    UILinkDefaultProfile();
    ASSERT_TRUE(WaitThreadDone());
    EXPECT_TRUE(WaitFor([] { return LinkedTo("HomeNet"); }));
    EXPECT_TRUE(Logged("<< End LinkProfileThread 99")) << "parked on ANY: ends after the first link";
    EXPECT_FALSE(g_SettleDelay);

    std::vector<std::string> calls = Calls();
    auto any = std::find(calls.begin(), calls.end(), "QV_SetSSID(\"ANY\")");
    auto home = std::find(calls.begin(), calls.end(), "QV_SetSSID(\"HomeNet\")");
    ASSERT_NE(any, calls.end());
    // This also holds when home is end(), that is, when HomeNet was never set; the link state
    // checks cover that case.
    EXPECT_LT(any, home);
    EXPECT_EQ(State("link.ssid"), "HomeNet");
}

TEST_F(LinkThreadTest, ParkingOnTheLongSsidKeepsWatching)
{
    // Has two effects here: the parking uses the 32-byte SSID instead of ANY, and the thread goes
    // on to watch the link.
    g_UseAnySsid = false;
    Link(OpenProfile("Cafe", "CafeOpen"));
    ASSERT_TRUE(WaitLogged("<- DoLinkProfile"));
    EXPECT_TRUE(WaitFor([] { return LinkedTo("CafeOpen"); }));
    EXPECT_GE(Sim_FindCall(kParkingCall, 0), 0);
    EXPECT_FALSE(WaitThreadDone(100)) << "a plain infrastructure profile is watched";
}

TEST_F(LinkThreadTest, AdHocAndDot1xProfilesLinkOnce)
{
    // With this false a plain profile would be watched, as the test above shows, so a thread that
    // ends by itself here does so because of the profile's kind.
    g_UseAnySsid = false;
    ProfileRecord adhoc = OpenProfile("Games", "GamesAdHoc");
    adhoc.SetInfrastructure(0);
    ProfileRecord dot1x = OpenProfile("Corp", "CorpNet");
    dot1x.SetPrivacy(1);
    dot1x.SetAuthMode(kAuthWpa2);
    dot1x.SetUse8021X(1);
    for (const ProfileRecord& r : {adhoc, dot1x}) {
        // The log is deleted before each link, so the exit line of the first profile cannot
        // satisfy the check for the second.
        SCOPED_TRACE(r.ProfileName);
        ::DeleteFileA(s_logPath.c_str());
        Link(r);
        ASSERT_TRUE(WaitThreadDone());
        EXPECT_TRUE(Logged("<< End LinkProfileThread 99"));
    }
}

TEST_F(LinkThreadTest, ANYIsALiteralSsidThatNoNetworkHas)
{
    Link(OpenProfile("Cafe", "CafeOpen"));
    ASSERT_TRUE(WaitThreadDone());
    Sim_ClearCalls();
    LinkANY();
    ASSERT_TRUE(WaitThreadDone());
    EXPECT_EQ(Calls().back(), "QV_SetSSID(\"ANY\")");
    EXPECT_TRUE(WaitFor([] { return State("link.state") == "3"; })) << "no network has it";
    ProfileRecord current;
    CopyCurrentProfile(&current);
    EXPECT_STREQ(current.Ssid, "ANY");
    // Compares the whole flag word: the Infrastructure bit and no other, so neither privacy,
    // authentication nor Default is carried over from CafeOpen.
    EXPECT_EQ(current.Flags, 1u << ProfileFlagBits::Infrastructure);
}

TEST_F(LinkThreadTest, ParkingComesFirstAndCarriesNoSecurity)
{
    // HomeNet is the profile with WPA2 and AES, so security settings leaking into the parking
    // calls would show in the list below.
    Link(HomeNetProfile());
    ASSERT_TRUE(WaitThreadDone());
    std::vector<std::string> calls = Calls();
    const std::vector<std::string> parking = {"QV_AP_GetIsAPMode()", "QV_Disassociate()", "QV_GetPowerSaveMode()",
                                              "QV_SetPowerSaveMode(0)", "QV_SetPrivacy(0,64)",
                                              "QV_SetAuthenticaionMode(0)", "QV_SetSSID(\"ANY\")"};
    // Has to be fatal: with fewer calls, begin() + parking.size() would run past the end of the
    // vector.
    ASSERT_GE(calls.size(), parking.size());
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + parking.size()), parking);
    std::string log = Log();
    size_t at = 0;
    for (const char* line : {">> Start LinkProfileThread", "QV_AP_GetIsAPMode ->", "<- QV_AP_GetIsAPMode",
                             "QV_Disassociate ->", "<- QV_Disassociate", "QV_SetSSID ->", "<- QV_SetSSID",
                             "DoLinkProfile ->", "<- DoLinkProfile", "<< End LinkProfileThread 99"}) {
        SCOPED_TRACE(line);
        // Each search starts where the previous line was found, so the lines must appear in this
        // order; others may stand between them.
        at = log.find(std::string("<<<*** ") + line + " ***>>>", at);
        ASSERT_NE(at, std::string::npos) << "missing or out of order";
    }
}

TEST_F(LinkThreadTest, LinkANYParksWithoutSecurity)
{
    struct Case {
        bool useAny;
        std::string ssidCall;
    } cases[] = {{true, "QV_SetSSID(\"ANY\")"}, {false, kParkingCall}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.useAny);
        // A fresh world per pass, since the whole call list is compared and the calls of the first
        // pass would spoil the second.
        Start("station");
        g_UseAnySsid = c.useAny;
        LinkANY();
        ASSERT_TRUE(WaitThreadDone());
        const std::vector<std::string> expected = {"QV_AP_GetIsAPMode()", "QV_Disassociate()", "QV_GetPowerSaveMode()",
                                                   "QV_SetPowerSaveMode(0)", "QV_GetRates()", "QV_SetRates(1,0,0,0,0)",
                                                   "QV_SetPrivacy(0,64)", "QV_SetAuthenticaionMode(0)", c.ssidCall};
        EXPECT_EQ(Calls(), expected);
        EXPECT_TRUE(Logged(">>**LinkANY()**"));
        // Zeroed first because memcmp below compares every byte, including those behind the string
        // terminators; remains of a longer earlier name or a passphrase would show up.
        ProfileRecord expectedCurrent = {};
        const char* ssid = c.useAny ? "ANY" : kParkingSsid;
        std::strcpy(expectedCurrent.ProfileName, ssid);
        std::strcpy(expectedCurrent.Ssid, ssid);
        expectedCurrent.SetInfrastructure(1);
        ProfileRecord current;
        CopyCurrentProfile(&current);
        EXPECT_EQ(std::memcmp(&current, &expectedCurrent, sizeof current), 0) << "only name, SSID and Infrastructure";
    }
}

TEST_F(LinkThreadTest, ANYParkingEndsARunningWatch)
{
    g_UseAnySsid = false;
    Link(OpenProfile("Cafe", "CafeOpen"));
    ASSERT_TRUE(WaitLogged("<- DoLinkProfile"));
    // Shows that the watch does not end by itself, so the end seen below is the work of LinkANY().
    EXPECT_FALSE(WaitThreadDone(50));
    LinkANY();
    EXPECT_TRUE(WaitThreadDone()) << "the parking is the newest request";
}

TEST_F(LinkThreadTest, AClosedGateDelaysButDoesNotStopTheStart)
{
    g_LinkGate.ResetEvent();
    Link(OpenProfile("Cafe", "CafeOpen"));  // gives up on the gate after 50 x 50 ms
    g_LinkGate.SetEvent();
    ASSERT_TRUE(WaitThreadDone());
    EXPECT_TRUE(WaitFor([] { return LinkedTo("CafeOpen"); }));
}

TEST_F(LinkThreadTest, NameNotInTheListLinksTheFirstRecord)
{
    ProfileRecord list[2] = {OpenProfile("Cafe", "CafeOpen"), HomeNetProfile()};
    StartLinkProfileThread(list, 2, "Nobody");
    ASSERT_TRUE(WaitThreadDone());
    EXPECT_TRUE(WaitFor([] { return LinkedTo("CafeOpen"); }));
}

TEST_F(LinkThreadTest, UnusableRequestsKeepTheRunningThread)
{
    g_UseAnySsid = false;
    Link(OpenProfile("Cafe", "CafeOpen"));
    ASSERT_TRUE(WaitLogged("<- DoLinkProfile"));
    ProfileRecord empty = OpenProfile("Empty", "");
    ProfileRecord tooLong = OpenProfile("Long", "");
    // 33 characters, one more than an SSID may have. The other bad record has none, which covers
    // both ends of the range.
    std::memset(tooLong.Ssid, 'x', 33);
    StartLinkProfileThread(&empty, 1, empty.ProfileName);
    StartLinkProfileThread(&tooLong, 1, tooLong.ProfileName);
    StartLinkProfileThread(&empty, 1, "");
    // The old watch still runs, so a request is judged usable before the running thread is stopped
    // for it.
    EXPECT_FALSE(WaitThreadDone(50));
    ProfileRecord current;
    CopyCurrentProfile(&current);
    EXPECT_STREQ(current.Ssid, "CafeOpen");
}

TEST_F(LinkThreadTest, AnImmediateReturnStillSignalsDone)
{
    // This flag makes the thread return before its first log line. The event must be signalled on
    // that path too, because whoever waits for the thread to end waits on it.
    DeviceOffSW = true;
    Link(OpenProfile("Cafe", "CafeOpen"));
    EXPECT_TRUE(WaitThreadDone(2000));
    EXPECT_FALSE(Logged(">> Start LinkProfileThread"));
}

// ---- the newest request wins ----
TEST_F(LinkThreadTest, SecondRequestDuringASlowLinkWins)
{
    Sim_SetFault("QV_CCX_ENABLE_RM", SIM_FAULT_BLOCK, 1, 0);  // the first LinkProfile hangs here
    Link(OpenProfile("Cafe", "CafeOpen"));
    // The call is listed although it is blocked, so its appearance means the thread is inside
    // LinkProfile and held there.
    ASSERT_TRUE(WaitFor([] { return Sim_FindCall("QV_CCX_ENABLE_RM", 0) >= 0; }));

    Link(HomeNetProfile());  // gives up waiting for the old thread and starts the new one
    // Gives the new thread time to reach the driver while the old one is still blocked, which the
    // thread list below would reveal.
    Sleep(50);
    Sim_ReleaseFault("QV_CCX_ENABLE_RM");
    ASSERT_TRUE(WaitThreadDone());
    EXPECT_TRUE(WaitFor([] { return LinkedTo("HomeNet"); }));
    EXPECT_TRUE(Logged("<< End LinkProfileThread 8")) << "the old thread ends after its LinkProfile";
    EXPECT_TRUE(Logged("<< End LinkProfileThread 99"));

    // One thread at a time: every call of the old thread comes before the new one's first.
    std::vector<unsigned> threads;
    char text[1024];
    unsigned thread = 0;
    for (int i = 0, n = Sim_GetCallCount(); i < n; ++i) {
        Sim_GetCall(i, text, sizeof text, &thread, nullptr, nullptr);
        // Notes a thread only when it differs from the one before, leaving out the test's own
        // calls. Old then new gives 2 entries; old, new, old would give 3.
        if (thread != ::GetCurrentThreadId() && (threads.empty() || threads.back() != thread))
            threads.push_back(thread);
    }
    EXPECT_EQ(threads.size(), 2u) << "the calls of two link threads interleave";
    EXPECT_EQ(Sim_FindCall("QV_SetSSID(\"CafeOpen\")", 0), -1) << "the superseded run went on";
}

// The parking takes the road of every request: a run waiting for the survey inside
// LinkProfile gives way to it and never sets its own SSID after "ANY".
TEST_F(LinkThreadTest, ParkingDuringTheSurveyWaitOfALinkWins)
{
    Sim_SetFault("QV_CCX_ENABLE_RM", SIM_FAULT_BLOCK, 1, 0);
    Link(OpenProfile("Cafe", "CafeOpen"));
    ASSERT_TRUE(WaitFor([] { return Sim_FindCall("QV_CCX_ENABLE_RM", 0) >= 0; }));
    // Set only while the thread is blocked in LinkProfile, so the survey wait at the thread's
    // start is already behind it and the one inside LinkProfile is met. The gate is made before
    // the fault is released, or the thread could slip past that sleep.
    bDOSiteSurveyThread = true;  // LinkProfile waits for the survey before its SSID
    SleepGate gate(100);
    Sim_ReleaseFault("QV_CCX_ENABLE_RM");
    ASSERT_TRUE(gate.WaitHeld());

    UILinkDefaultProfile();  // the stored list is empty: park
    // Cleared before the gate opens: the thread wakes to a finished survey, so nothing but the
    // newer request keeps it from setting CafeOpen.
    bDOSiteSurveyThread = false;
    gate.Release();
    ASSERT_TRUE(WaitThreadDone());
    EXPECT_EQ(CountCalls("QV_SetSSID(\"CafeOpen\")"), 0);
    EXPECT_EQ(LastSsidCall(), "QV_SetSSID(\"ANY\")");
    ProfileRecord current;
    CopyCurrentProfile(&current);
    EXPECT_STREQ(current.Ssid, "ANY");
    EXPECT_FALSE(LinkedTo("CafeOpen"));
    EXPECT_TRUE(Logged("<< End LinkProfileThread 8"));
}

// A start dispatched inside another start's wait is the newer request: its SSID is the last
// one set and the current profile is the one linked.
TEST_F(LinkThreadTest, AStartDispatchedInsideAnOlderStartsWaitWins)
{
    struct Case {
        const char* title;
        bool gateClosed;  // else a running link thread makes the older start wait for it
    } cases[] = {{"the gate wait", true}, {"the wait for the running thread", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Start("station");
        g_UseAnySsid = false;  // every link is watched: the threads stay until stopped
        std::unique_ptr<SleepGate> watch;
        if (c.gateClosed) {
            g_LinkGate.ResetEvent();
        } else {
            // 1000 ms is the sleep of the watch loop. A thread held there cannot answer a stop, so
            // the older start is bound to wait for it.
            watch = std::make_unique<SleepGate>(1000);
            Link(OpenProfile("Cafe", "CafeOpen"));
            ASSERT_TRUE(watch->WaitHeld());
        }
        ProfileRecord newer = OpenProfile("Other", "ANYNOT");
        newer.Channel = 6;
        bool dispatched = false;
        // Queued now but run from inside the Link() of HomeNet below: ANYNOT is requested after
        // HomeNet, yet before the older start has returned.
        DispatchedAction action([&] {
            dispatched = true;
            Link(newer);
        });
        Sim_ClearCalls();
        Link(HomeNetProfile());
        // Proves that the older start really dispatched messages while waiting; otherwise the
        // checks below would say nothing about nested starts.
        EXPECT_TRUE(dispatched);
        g_LinkGate.SetEvent();
        watch.reset();

        EXPECT_TRUE(WaitFor([] { return LinkedTo("ANYNOT"); }));
        EXPECT_EQ(LastSsidCall(), "QV_SetSSID(\"ANYNOT\")");
        EXPECT_EQ(CountCalls("QV_SetSSID(\"HomeNet\")"), 0);
        ProfileRecord current;
        CopyCurrentProfile(&current);
        EXPECT_STREQ(current.Ssid, "ANYNOT");
        // A watched link does not end by itself, and the next pass rebuilds the world with
        // Start().
        StopLinkProfileThread();
        ASSERT_TRUE(WaitThreadDone());
    }
}

TEST_F(LinkThreadTest, StopSequenceEndsAThreadThatMissesTheRequest)
{
    Sim_SetFault("QV_CCX_ENABLE_RM", SIM_FAULT_BLOCK, 1, 0);
    Link(OpenProfile("Cafe", "CafeOpen"));
    ASSERT_TRUE(WaitFor([] { return Sim_FindCall("QV_CCX_ENABLE_RM", 0) >= 0; }));
    StopLinkProfileThread();  // gives up while the thread is inside LinkProfile
    // The stop flag is already down again before the thread is let go, yet the thread still ends
    // with exit 8. It must therefore learn of the stop by a means that outlasts this flag.
    EXPECT_FALSE(bExitLinkProfile);
    Sim_ReleaseFault("QV_CCX_ENABLE_RM");
    EXPECT_TRUE(WaitThreadDone());
    EXPECT_TRUE(Logged("<< End LinkProfileThread 8"));
}

// ---- a stop in each wait ends the thread with that wait's exit ----
TEST_F(LinkThreadTest, StopDuringEachWait)
{
    struct Case {
        const char* title;
        std::function<void()> before;             // sends the thread into the wait
        unsigned sleep;                           // a sleep of that wait, where the thread is held
        std::function<bool(SleepGate&)> onward;   // when set: moves the held thread on to the wait stopped
        int exitNumber;
    } cases[] = {
        {"survey", [] { bDOSiteSurveyThread = true; }, 100, nullptr, 1},
        {"settle", [] { g_SettleDelay = true; }, 2000, nullptr, 3},
        {"radio", [] { RadioOffHW = true; }, 500, nullptr, 4},
        {"second survey (the first gives up after 50 rounds)", [] { bDOSiteSurveyThread = true; }, 500, nullptr, 5},
        {"watch", [] { g_UseAnySsid = false; }, 1000, nullptr, 9},
        {"radio in the watch loop", [] { g_UseAnySsid = false; }, 1000,
         [](SleepGate& gate) {
             // The thread is held in the watch loop's 1000 ms sleep. The gate is aimed at the 500
             // ms radio sleep before the release, so that sleep cannot be missed. The plain radio
             // case has the same 500 ms but exits with 4, not 13, which tells the two waits apart.
             RadioOffHW = true;
             gate.Hold(500);
             gate.Release();
             return gate.WaitHeld();
         },
         13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Start("station");
        c.before();
        // Made before the link starts, so the first sleep of this length is already caught.
        SleepGate gate(c.sleep);
        Link(OpenProfile("Cafe", "CafeOpen"));
        ASSERT_TRUE(gate.WaitHeld());
        if (c.onward) {
            ASSERT_TRUE(c.onward(gate));
        }
        // Released before the stop, the thread could leave the wait without seeing it; released
        // after StopLinkProfileThread() returns, the stop would have given up first. The action
        // falls between the two, in the stop's own dispatching wait.
        DispatchedAction release([&] { gate.Release(); });  // once the stop is taken and waits
        StopLinkProfileThread();
        ASSERT_TRUE(WaitThreadDone());
        EXPECT_TRUE(Logged("<< End LinkProfileThread " + std::to_string(c.exitNumber))) << Log();
        // The settle wait logs a second line that names the flag which ended it; the unplug test
        // below checks the other flag.
        if (c.exitNumber == 3) {
            EXPECT_TRUE(Logged("<< End LinkProfileThread bExitLinkProfile"));
        }
        RadioOffHW = false;
        bDOSiteSurveyThread = false;
    }
}

TEST_F(LinkThreadTest, UnplugDuringTheSettleNamesTheFlag)
{
    g_SettleDelay = true;
    SleepGate gate(2000);
    Link(OpenProfile("Cafe", "CafeOpen"));
    ASSERT_TRUE(gate.WaitHeld());
    // Changed while the thread is held, so it is the first thing the thread meets on waking. The
    // exit number is 3 as for a stop; the extra log line alone tells the two causes apart.
    bIsUnplug = true;
    gate.Release();
    ASSERT_TRUE(WaitThreadDone());
    bIsUnplug = false;
    EXPECT_TRUE(Logged("<< End LinkProfileThread 3"));
    EXPECT_TRUE(Logged("<< End LinkProfileThread bIsUnplug"));
    EXPECT_FALSE(g_SettleDelay);
}

// ---- the watch loop ----
TEST_F(LinkThreadTest, LostLinkIsRestoredAfterARescan)
{
    g_UseAnySsid = false;
    Link(OpenProfile("Cafe", "CafeOpen"));
    ASSERT_TRUE(WaitFor([] { return LinkedTo("CafeOpen"); }));
    Sim_RemoveNetwork(kCafeBssid);
    ASSERT_TRUE(WaitFor([] { return !LinkedTo("CafeOpen"); }));
    // Counted after the loss, because earlier scans must not pass for the watch loop's reaction.
    int rescans = CountCalls("QV_Rescan");
    // The network comes back only once a new scan was made without it, so the loop has to keep
    // trying rather than succeed at its first attempt.
    ASSERT_TRUE(WaitFor([&] { return CountCalls("QV_Rescan") > rescans; })) << "the loss is noticed";
    Sim_AddNetwork(kCafeSection);
    EXPECT_TRUE(WaitFor([] { return LinkedTo("CafeOpen"); }));
    EXPECT_TRUE(Logged("DoLinkProfile2 ->"));
}

TEST_F(LinkThreadTest, LostLinkIsNotRestoredWhileWpsRunsOrTheEditorIsOpen)
{
    struct Case {
        const char* title;
        std::atomic<bool>* flag;
        // Both flags hold back the relink, but the loop goes on scanning during WPS and not while
        // the editor flag is set.
        bool rescans;
    } cases[] = {{"WPS", &g_bDoing_WPS, true}, {"editor", &g_EditorOrApBusy, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Start("station");
        g_UseAnySsid = false;
        Link(OpenProfile("Cafe", "CafeOpen"));
        ASSERT_TRUE(WaitFor([] { return LinkedTo("CafeOpen"); }));
        // The first link must be finished before the flag goes up, so that the flag acts on the
        // watch loop alone.
        ASSERT_TRUE(WaitLogged("<- DoLinkProfile"));
        *c.flag = true;
        // Earlier text is left out of the later checks, so they speak only of what happens under
        // the flag.
        size_t logFrom = Log().size();
        int rescansBefore = CountCalls("QV_Rescan");
        Sim_RemoveNetwork(kCafeBssid);
        Sim_AddNetwork(kCafeSection);  // back in range, associable after a scan
        // The status query serves as a round counter. Three more of them show that the loop had
        // its chance to relink, which gives the negative checks below their meaning.
        int rounds = CountCalls("QV_GetStatusLinkInfo");
        ASSERT_TRUE(WaitFor([&] { return CountCalls("QV_GetStatusLinkInfo") >= rounds + 3; }));
        EXPECT_FALSE(LinkedTo("CafeOpen"));
        EXPECT_FALSE(Logged("DoLinkProfile2 ->", logFrom));
        EXPECT_EQ(CountCalls("QV_Rescan") > rescansBefore, c.rescans);
        if (c.rescans) {
            EXPECT_TRUE(Logged("g_bDoing_WPS == true", logFrom));
        }
        *c.flag = false;
        EXPECT_TRUE(WaitFor([] { return LinkedTo("CafeOpen"); })) << "relinks once the flag clears";
        StopLinkProfileThread();
        ASSERT_TRUE(WaitThreadDone());
    }
}

// ---- UILinkDefaultProfile ----
TEST_F(LinkThreadTest, AlreadyLinkedDefaultIsKeptBeforeWindows7Only)
{
    for (int os : {108, 109}) {
        SCOPED_TRACE(os);
        Start("station");
        ProfileRecord cafe = OpenProfile("Cafe", "CafeOpen");
        // The bytes of kCafeBssid. The stored profile carries them because the check for an
        // existing link compares the BSSID too, not just the name.
        const unsigned char bssid[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x00, 0x01};
        std::memcpy(cafe.Bssid, bssid, 6);
        cafe.SetDefault(1);
        WriteProfileList(&cafe, 1);
        UILinkDefaultProfile();
        ASSERT_TRUE(WaitThreadDone());
        ASSERT_TRUE(WaitFor([] { return LinkedTo("CafeOpen"); }));
        // Changed only after the first link, so both passes start from the same linked state and
        // differ in nothing but this value.
        g_OsCode = os;
        g_SettleDelay = false;
        Sim_ClearCalls();
        UILinkDefaultProfile();
        ASSERT_TRUE(WaitThreadDone());
        // A disassociation opens the parking and so marks a new link run; without one the existing
        // link was left alone.
        EXPECT_EQ(CountCalls("QV_Disassociate") > 0, os == 109);
    }
}

TEST_F(LinkThreadTest, StationListWithoutDefaultStartsNothing)
{
    ProfileRecord list[2] = {OpenProfile("Cafe", "CafeOpen"), HomeNetProfile()};
    WriteProfileList(list, 2);
    UILinkDefaultProfile();
    // No waiting: the event must still be set when the call returns, as no thread was started. The
    // guard flag is down again as well.
    EXPECT_TRUE(WaitThreadDone(0));
    EXPECT_EQ(CountCalls("QV_SetSSID"), 0);
    EXPECT_FALSE(g_InLinkDefault);
}

TEST_F(LinkThreadTest, EmptyListParksOnlyWithAnySsid)
{
    UILinkDefaultProfile();
    ASSERT_TRUE(WaitThreadDone());
    EXPECT_EQ(Calls().back(), "QV_SetSSID(\"ANY\")");
    EXPECT_TRUE(Logged("============UILinkDefaultProfile  (LinkANY)==========="));

    Sim_ClearCalls();
    // LinkANY() itself would park on the long SSID in this setting; here the default policy does
    // not call for a parking at all.
    g_UseAnySsid = false;
    UILinkDefaultProfile();
    ASSERT_TRUE(WaitThreadDone());
    EXPECT_EQ(CountCalls("QV_SetSSID"), 0);
}

TEST_F(LinkThreadTest, OverlappingRunIsTurnedAway)
{
    // Raised by hand, as if another run were under way. The run turned away must leave it up,
    // since it belongs to that other run.
    g_InLinkDefault = true;
    UILinkDefaultProfile();
    EXPECT_TRUE(Logged("============In UILinkDefaultProfile==========="));
    EXPECT_EQ(CountCalls("QV_"), 0);
    EXPECT_TRUE(g_InLinkDefault);
}

TEST_F(LinkThreadTest, AccessPointModeLinksTheAccessPointProfile)
{
    Start("ap");
    UILinkDefaultProfile();
    ASSERT_TRUE(WaitThreadDone());
    EXPECT_TRUE(Logged("============UILinkDefaultProfile  (AP_Mode)==========="));
    ProfileRecord ap = {};
    LoadAPProfile(&ap);
    EXPECT_GE(Sim_FindCall(("QV_SetSSID(\"" + std::string(ap.Ssid) + "\")").c_str(), 0), 0);
    // Parking begins with a disassociation of its own, so a parked link would show more than this
    // one.
    EXPECT_EQ(CountCalls("QV_Disassociate"), 1) << "an access point is not parked";
    EXPECT_TRUE(Logged("<< End LinkProfileThread 99"));
}

TEST_F(LinkThreadTest, MeshModeLinksTheMeshProfile)
{
    Start("mesh");
    // The engine's mesh globals are set to go with the simulated mode and the MeshRole=1 of
    // Scenario().
    g_MeshMode = true;
    g_MeshRole = 1;
    UILinkDefaultProfile();
    ASSERT_TRUE(WaitThreadDone());
    ProfileRecord mesh = {};
    LoadMeshProfile(&mesh);
    // An empty id would make the two checks below pass without a mesh profile having been linked.
    ASSERT_TRUE(mesh.MeshId[0]);
    EXPECT_GE(Sim_FindCall(("QV_SetMeshID(\"" + std::string(mesh.MeshId) + "\")").c_str(), 0), 0);
    EXPECT_EQ(State("meshid"), mesh.MeshId);
}

TEST_F(LinkThreadTest, AlwaysAccessPointVariantSwitchesAndFixesTheAddress)
{
    // The adapter starts in station mode, so the mode checked below is the result of a switch made
    // by the run itself.
    UIType = 1;
    UILinkDefaultProfile();
    ASSERT_TRUE(WaitThreadDone());
    EXPECT_EQ(State("mode"), "ap");
    ProfileRecord ap = {};
    LoadAPProfile(&ap);
    EXPECT_GE(Sim_FindCall(("QV_SetSSID(\"" + std::string(ap.Ssid) + "\")").c_str(), 0), 0);
    EXPECT_EQ(State("ip"), "169.254.123.1");

    Sim_ClearCalls();
    UILinkDefaultProfile();  // already on the fixed address: not set again
    ASSERT_TRUE(WaitThreadDone());
    EXPECT_EQ(CountCalls("QV_SetNicTcpipAddr"), 0);
    EXPECT_EQ(CountCalls("QV_AP_SwitchToAPMode"), 0);
}

TEST_F(LinkThreadTest, LinkCurrentOrDefaultRelinksTheCurrentProfile)
{
    Link(HomeNetProfile());
    ASSERT_TRUE(WaitThreadDone());
    // HomeNet was already set once; with the list emptied, finding it again proves a second link.
    Sim_ClearCalls();
    LinkCurrentOrDefaultProfile();
    ASSERT_TRUE(WaitThreadDone());
    EXPECT_GE(Sim_FindCall("QV_SetSSID(\"HomeNet\")", 0), 0);

    SetCurrentProfile(nullptr);  // no current profile: the default policy, an empty list parks
    // Drops the HomeNet link before the list is cleared, so this call of the test itself is not
    // among those examined.
    QV_Disassociate();
    Sim_ClearCalls();
    LinkCurrentOrDefaultProfile();
    ASSERT_TRUE(WaitThreadDone());
    EXPECT_EQ(Calls().back(), "QV_SetSSID(\"ANY\")");
}

TEST_F(LinkThreadTest, AlreadyLinkedToAnOpenNetwork)
{
    Link(OpenProfile("Cafe", "CafeOpen"));
    ASSERT_TRUE(WaitThreadDone());
    ASSERT_TRUE(WaitFor([] { return LinkedTo("CafeOpen"); }));
    g_SettleDelay = false;
    const unsigned char bssid[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x00, 0x01};
    // Name and BSSID agree in both calls; the security class alone turns the second answer to
    // false.
    EXPECT_TRUE(IsAlreadyLinked("CafeOpen", bssid, kClassOpen));
    EXPECT_FALSE(IsAlreadyLinked("CafeOpen", bssid, kClassWep));
}

TEST_F(LinkThreadTest, AlreadyLinkedBySecurityClass)
{
    Link(HomeNetProfile());
    ASSERT_TRUE(WaitThreadDone());
    ASSERT_TRUE(WaitFor([] { return LinkedTo("HomeNet"); }));
    g_SettleDelay = false;
    const unsigned char bssid[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x00, 0x05};
    const unsigned char other[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x00, 0x06};
    // kClassAny accepts whatever security the link has, whereas a specific class has to fit the
    // AES link. The other BSSID differs in its last byte only, and the name is compared with case.
    EXPECT_TRUE(IsAlreadyLinked("HomeNet", bssid, kClassAny));
    EXPECT_TRUE(IsAlreadyLinked("HomeNet", bssid, kClassAes));
    EXPECT_FALSE(IsAlreadyLinked("HomeNet", bssid, kClassTkip));
    EXPECT_FALSE(IsAlreadyLinked("HomeNet", other, kClassAny));
    EXPECT_FALSE(IsAlreadyLinked("homenet", bssid, kClassAny));
    // The same question as the first one above, now refused: while the settle flag is set a link
    // does not count as established.
    g_SettleDelay = true;
    EXPECT_FALSE(IsAlreadyLinked("HomeNet", bssid, kClassAny));
}
}  // namespace
