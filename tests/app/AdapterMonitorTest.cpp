// The adapter monitor and the main timer on the real main window: the settings file a
// driver name selects, the mode the start settles, the zero-configuration decision, outside
// records that are out of shape, the CCX questions, and the timer's work tick by tick.
#include "app/TandrelDlg.h"
#include "engine/Calvora.h"
#include "engine/Globals.h"
#include "engine/LinkThread.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Settings.h"
#include "pages/NoAdapterView.h"
#include "pages/WLanNormalSCPage.h"
#include "sim/SimControl.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/MessageBoxCatcher.h"
#include "tests/support/ProfileRecords.h"
#include "tests/support/SimAdapter.h"

#include <fstream>
#include <sstream>

namespace {
// The scenario gives its one adapter this name, and the tests that check which adapter was chosen
// compare NicGuid with it.
constexpr char kAdapterName[] = "{6B1F0C2A-5D3E-4A7B-9C21-0E8F4A6D3B10}";

// Builds the text of a world with one adapter and one open network. The extra keys are pasted in
// as they are: worldKeys at the end of [World], adapterKeys at the end of [Adapter1]. Each key
// must therefore end in a line break, or it would run into the section heading that follows.
std::string Scenario(const std::string& adapterKeys = "", const std::string& worldKeys = "")
{
    return "[World]\nTimeScale=0\n" + worldKeys + "[Adapter1]\nName=" + kAdapterName +
           "\nDriver=QVX5523.NDI\nDriverPath=SYSTEM\\Class\\{4D36E972}\\0011\n" + adapterKeys +
           "[Network1]\nSsid=CafeOpen\nBssid=00:1A:2B:3C:00:01\nChannel=1\nSecurity=open\n";
}

// Reads one state value from the simulator. Adapter 0 is the scenario's adapter; -1 is passed for
// values that belong to no adapter, such as "ccx.answer".
std::string WorldValue(int adapter, const char* key)
{
    char text[256] = {};
    Sim_GetState(adapter, key, text, sizeof text);
    return text;
}

// The main window with the log on and the monitor's globals at their start values.
class AdapterMonitor : public MainWindowTest {
protected:
    // The globals outlive a test, so they are put back before the base class sets up the window;
    // nothing that runs there then sees flags from an earlier test.
    void SetUp() override
    {
        nDeviceChange = 60;
        // A count of 4 makes the first tick do the periodic work at once; from 0 the tests would
        // have to send several ticks before the adapter is looked for.
        g_TickCount = 4;
        g_TimerBusy = g_WakeUp = g_Suspended = g_ReloadSettings = false;
        g_UnplugBusy = g_CheckDeviceBusy = false;
        g_DeviceUnplugBusy = false;
        g_AdapterWasMissing = false;
        g_StationResultPending = g_APResultPending = false;
        g_NotifyCompanion = g_CardReady = false;
        g_bHwPbcRun = false;
        g_bDoing_WPS = false;
        g_LinkInProgress = false;
        bStopTimer = false;
        RadioOffHW = false;
        g_WzcActive = false;
        g_MeshRole = 0;
        g_WpsPageEnabled = false;
        // Emptied so that a name left by an earlier test cannot satisfy a comparison with
        // kAdapterName.
        NicGuid[0] = '\0';
        MainWindowTest::SetUp();
        // The path comes from settingsFile_, hence after the base set-up. An old log is deleted
        // before opening, because the tests count lines over the whole file.
        logPath_ = settingsFile_ + ".log";
        ::DeleteFileA(logPath_.c_str());
        ASSERT_EQ(OpenLogFileAt(logPath_), 1);
    }
    // The order matters: faults are cleared first, since a blocked call would hold up the threads
    // waited for next, and the switch and link threads end before the base class takes the window
    // down.
    void TearDown() override
    {
        g_LogOn = false;
        Sim_ClearFaults();
        WaitForSwitches();
        StopLinkProfileThread();
        MainWindowTest::TearDown();
        ::DeleteFileA(logPath_.c_str());
        // SetUp does not touch these three, so a test that changes them relies on this reset to
        // keep its values out of the next one.
        UIType = 0;
        g_OsCode = 110;
        g_MeshMode = false;
    }
    // Reads the whole log again at each call. Counts taken from it run from the start of the test,
    // so a test interested in a later stretch must subtract an earlier count.
    std::string Log() const { return ReadFile(logPath_); }

    // One main-timer tick as the window gets it; the timer a device check restarts is
    // stopped again, so that only the test's ticks run.
    void Tick(int times = 1)
    {
        // SendMessage returns after the handler has finished, so the effects of a tick on this
        // thread can be checked right after the call. Work handed to other threads still has to be
        // waited for.
        for (int i = 0; i < times; ++i) {
            dlg_->SendMessage(WM_TIMER, kMainTimerId);
            dlg_->KillTimer(kMainTimerId);
        }
    }
    // The adapter found and started as the first tick does it, with the mode switch that
    // the start may begin run to its end.
    void StartThroughTheTimer()
    {
        TimeScale fast(0.02);
        Tick();
        // A failed assertion leaves just this helper, not the test that called it. Callers wrap
        // the call in ASSERT_NO_FATAL_FAILURE so that they stop too.
        ASSERT_TRUE(bProtocolDriverInitialized) << Log();
        WaitForSwitches();
    }
    // A mode switch a start began ends (quickly, on a fast time scale) before the test goes on.
    static void WaitForSwitches() { EXPECT_TRUE(WaitForWorkersIdle()) << "a mode switch did not end"; }

    std::string logPath_;
};
}  // namespace

// ---- The settings file of a driver name -----------------------------------------------

struct SettingsFileCase {
    const char* name;
    // The driver name handed to SelectAdapterSettingsFile, which sets g_SettingsFilePath and
    // returns the family.
    const char* driver;
    const char* fileMade;   // made in the program folder first (nullptr: none)
    const char* selected;   // the file chosen, in the program folder
    // The expected return value. It follows the chip number in the name, such as 13 for 5523, and
    // is 0 for a name without a known one.
    int family;
};

// Needs no window or adapter, since the choice depends on the driver name and on the files in the
// program folder.
class SettingsFile : public testing::TestWithParam<SettingsFileCase> {};

TEST_P(SettingsFile, IsTheDriversOwnFileInTheProgramFolderOrTextFile)
{
    const SettingsFileCase& c = GetParam();
    const std::string dir = GetAppDir();
    std::string made;
    if (c.fileMade) {
        made = dir + c.fileMade;
        // The unnamed stream is closed at the end of this statement, so the file is complete on
        // disk before the selection looks for it.
        std::ofstream(made) << "[UI Config]\n";
    }
    // The made file has to exist during this call and is removed straight after it, so that the
    // next case does not find it.
    const int family = SelectAdapterSettingsFile(c.driver);
    if (!made.empty())
        ::DeleteFileA(made.c_str());
    // Windows file names ignore case, so the paths are compared without it.
    EXPECT_EQ(_stricmp(g_SettingsFilePath.c_str(), (dir + c.selected).c_str()), 0) << g_SettingsFilePath;
    EXPECT_EQ(family, c.family);
}

// File and family are settled separately. "QVX5523.NDI" loses its prefix and ending and picks
// 5523.ini; with no such file the choice falls back to text.file. "..\QVX2571.NDI",
// "sub/QVX2573.NDI" and "C:QVX5572.NDI" fall back as well, yet still give families 3, 4 and 14.
// "ABC.NDI" shows the reverse: its own file is used although the family is 0.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingsFile,
    testing::Values(SettingsFileCase{"OwnFile", "QVX5523.NDI", "5523.ini", "5523.ini", 13},
                    SettingsFileCase{"LowerCase", "qvx2570.ndi", "2570.ini", "2570.ini", 2},
                    SettingsFileCase{"OwnFileMissing", "QVX3070.NDI", nullptr, "text.file", 8},
                    SettingsFileCase{"MakersName", "QUORVEX5523.NDI", "QUORVEX5523.ini", "text.file", 13},
                    SettingsFileCase{"NotAnNdiName", "QVX2860.INF", "2860.INF", "text.file", 5},
                    SettingsFileCase{"ParentFolder", "..\\QVX2571.NDI", nullptr, "text.file", 3},
                    SettingsFileCase{"ForwardSlash", "sub/QVX2573.NDI", nullptr, "text.file", 4},
                    SettingsFileCase{"DriveLetter", "C:QVX5572.NDI", nullptr, "text.file", 14},
                    SettingsFileCase{"UnknownChip", "ABC.NDI", "ABC.ini", "ABC.ini", 0},
                    SettingsFileCase{"Empty", "", nullptr, "text.file", 0}),
    [](const testing::TestParamInfo<SettingsFileCase>& info) { return std::string(info.param.name); });

TEST(SettingsFileOutside, APathInTheDriverNameNeverReachesAFileOutsideTheProgramFolder)
{
    // The file a "..\" name would have chosen exists beside the program folder.
    std::string dir = GetAppDir();
    // GetAppDir ends in a backslash, so the search starts at size - 2 to step over it. For
    // "C:\App\" (7 characters) it starts at index 5, finds the backslash at index 2 and keeps
    // "C:\", which gives "C:\2571.ini".
    std::string parent = dir.substr(0, dir.find_last_of('\\', dir.size() - 2) + 1) + "2571.ini";
    std::ofstream(parent) << "[UI Config]\n";
    SelectAdapterSettingsFile("..\\QVX2571.NDI");
    ::DeleteFileA(parent.c_str());
    EXPECT_EQ(g_SettingsFilePath, dir + "text.file");
}

// ---- The mode the start settles -------------------------------------------------------

enum class ModeStart { StationResult, ApResult, StationSwitch, ApSwitch, Mesh };

// One start of the program: the variant, address, settings and present adapter mode going in, and
// the globals and follow-up work expected from InitMode.
struct ModeCase {
    const char* name;
    int uiType;
    const char* mac;        // the scenario's address ("" keeps its default)
    const char* apType;     // "nAPtype"
    const char* meshType;   // "nMeshtype"
    // Decides between a pending result and a switch: an adapter already in the wanted mode needs
    // no switch thread.
    bool apNow;             // the adapter runs as an access point
    // The expected g_SwMode and g_ApType. Setting "1" gives 2 and 0, setting "2" gives 3 and 1.
    // Under UIType 1 the mode stays 1 even though the access point is what starts.
    int swMode, apType2;
    ModeStart start;
    // The expected g_MeshRole, 0 when the stored type is not accepted as a role.
    int meshRole;
};

class InitModeTable : public AdapterMonitor, public testing::WithParamInterface<ModeCase> {};

TEST_P(InitModeTable, SettlesModeTypeAndWhatFinishesIt)
{
    const ModeCase& c = GetParam();
    std::string adapter = std::string("Mode=") + (c.apNow ? "ap" : "station") + "\n";
    if (*c.mac)
        adapter += std::string("Mac=") + c.mac + "\n";
    // The adapter is started directly instead of by a timer tick, so that InitMode runs once,
    // under the settings written below.
    ASSERT_TRUE(StartFirstAdapter(Scenario(adapter)));
    // Set by hand because the timer path, after which the other tests find this flag set, is
    // bypassed here.
    bProtocolDriverInitialized = true;
    UIType = c.uiType;
    WriteSetting("nAPtype", c.apType);
    WriteSetting("nMeshtype", c.meshType);

    dlg_->InitMode();

    EXPECT_EQ(g_SwMode, c.swMode);
    EXPECT_EQ(g_ApType, c.apType2);
    EXPECT_EQ(g_MeshRole, c.meshRole);
    EXPECT_EQ(g_MeshMode.load(), c.start == ModeStart::Mesh);
    // Both thread lines are counted in each case, so a start that begins the wrong switch, or
    // both, fails as surely as one that begins none.
    const std::string log = Log();
    EXPECT_EQ(CountOf(log, "Start SWtoStationThread"), c.start == ModeStart::StationSwitch ? 1u : 0u);
    EXPECT_EQ(CountOf(log, "Start SWtoAPThread"), c.start == ModeStart::ApSwitch ? 1u : 0u);
    // After a switch began, its thread may still be running and these flags depend on how far it
    // is, so they are checked just for starts that finish without one. TearDown waits for the
    // thread.
    if (c.start != ModeStart::StationSwitch && c.start != ModeStart::ApSwitch) {
        EXPECT_EQ(g_StationResultPending.load(), c.start == ModeStart::StationResult);
        EXPECT_EQ(g_APResultPending.load(), c.start == ModeStart::ApResult);
        EXPECT_FALSE(bStopTimer) << "the timer stays paused";
    }
}

// Under UIType 3 the last octet of the address decides: 0B is odd and gives an access point, 0A is
// even and gives a station. The odd case also stores nAPtype "2" but still ends in mode 2 with
// type 0, so the setting does not count there. Mesh types 5 and -1 both end as role 0 and an
// ordinary station start.
INSTANTIATE_TEST_SUITE_P(
    Table, InitModeTable,
    testing::Values(
        ModeCase{"Station", 0, "", "", "", false, 1, 0, ModeStart::StationResult, 0},
        ModeCase{"StationFromAccessPoint", 0, "", "", "", true, 1, 0, ModeStart::StationSwitch, 0},
        ModeCase{"AccessPoint", 0, "", "1", "", false, 2, 0, ModeStart::ApSwitch, 0},
        ModeCase{"AccessPointType2AlreadyOn", 0, "", "2", "", true, 3, 1, ModeStart::ApResult, 0},
        ModeCase{"OtherApTypeIsStation", 0, "", "7", "", false, 1, 0, ModeStart::StationResult, 0},
        ModeCase{"Variant3OddOctet", 3, "00:0C:43:30:52:0B", "2", "", false, 2, 0, ModeStart::ApSwitch, 0},
        ModeCase{"Variant3EvenOctet", 3, "00:0C:43:30:52:0A", "", "", true, 1, 0, ModeStart::StationSwitch, 0},
        ModeCase{"Variant1AlwaysAccessPoint", 1, "", "", "", true, 1, 0, ModeStart::ApResult, 0},
        ModeCase{"MeshRole2", 0, "", "", "2", false, 1, 0, ModeStart::Mesh, 2},
        ModeCase{"MeshRole5CountsAsNone", 0, "", "", "5", false, 1, 0, ModeStart::StationResult, 0},
        ModeCase{"MeshRoleMinus1CountsAsNone", 0, "", "", "-1", false, 1, 0, ModeStart::StationResult, 0}),
    [](const testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

TEST_F(AdapterMonitor, AShortAddressTextUnderVariant3MeansStation)
{
    ASSERT_TRUE(StartFirstAdapter(Scenario("Mac=00:0C:43:30:52:0B\n")));
    bProtocolDriverInitialized = true;
    // SIM_FAULT_NONE lets the call run and then changes its output: the buffer is zeroed and 5
    // characters are put in place of the usual 17. The octet is still the odd 0B, which in a full
    // address would mean access point, so the station result shows that the length counts.
    ASSERT_TRUE(Sim_AddFaultStep("QV_GetMacAddressString", SIM_FAULT_NONE, 0, 0, "text=zero;text=\"00:0B\""));
    UIType = 3;
    dlg_->InitMode();
    EXPECT_EQ(g_SwMode, 1);
    EXPECT_TRUE(g_StationResultPending);
}

// ---- Zero configuration at the start ----------------------------------------------------

struct WzcCase {
    const char* name;
    // The value for g_OsCode; the case names tell which system each number stands for, such as 104
    // for XP.
    int osCode;
    const char* wzc;        // the setting "WZC"
    bool service;           // the zero-configuration service runs
    // All matching calls joined in order without a separator; an empty text means that none may be
    // made.
    const char* enableCalls;  // the QV_EnableZeroConfig calls of the start
    // The expected g_WzcActive after the first tick.
    bool active;
};

class ZeroConfigAtStart : public AdapterMonitor, public testing::WithParamInterface<WzcCase> {};

// The adapter starts with zero configuration on in the library, so a case that ends inactive shows
// that the start turned it off or ruled it out, and not that it was off all along.
TEST_P(ZeroConfigAtStart, IsDecidedOnlyOnWindows2000ToXp)
{
    const WzcCase& c = GetParam();
    g_OsCode = c.osCode;
    ASSERT_TRUE(Sim_ResetWorld(
        Scenario("ZeroConfig=1\n", std::string("ZeroConfigService=") + (c.service ? "1" : "0") + "\n").c_str()));
    WriteSetting("WZC", c.wzc);
    // Calls are numbered from the start of the world. Searching from this mark leaves out those
    // made before the start.
    const int before = Sim_GetCallCount();
    ASSERT_NO_FATAL_FAILURE(StartThroughTheTimer());
    std::string calls;
    // Sim_FindCall gives the next match at or after an index and a negative number when there is
    // none, so the search goes on from i + 1. A second call would lengthen the joined text and
    // fail the comparison.
    for (int i = Sim_FindCall("QV_EnableZeroConfig(", before); i >= 0; i = Sim_FindCall("QV_EnableZeroConfig(", i + 1)) {
        char text[64];
        Sim_GetCall(i, text, sizeof text, nullptr, nullptr, nullptr);
        calls += text;
    }
    EXPECT_EQ(calls, c.enableCalls);
    EXPECT_EQ(g_WzcActive.load(), c.active);
}

// With the service running, codes 103, 104 and 106 give one call that carries the setting. Without
// the service no call is made and the state is inactive, even though "1" is stored. Codes 102 and
// 107 make no call and keep the library's state, on in this scenario.
INSTANTIATE_TEST_SUITE_P(
    Table, ZeroConfigAtStart,
    testing::Values(WzcCase{"XpWanted", 104, "1", true, "QV_EnableZeroConfig(1)", true},
                    WzcCase{"XpNotWanted", 104, "", true, "QV_EnableZeroConfig(0)", false},
                    WzcCase{"XpNoService", 104, "1", false, "", false},
                    WzcCase{"Windows2000Wanted", 103, "1", true, "QV_EnableZeroConfig(1)", true},
                    WzcCase{"XpX64NotWanted", 106, "", true, "QV_EnableZeroConfig(0)", false},
                    // Later Windows: the library's own state, read by the card state.
                    WzcCase{"VistaKeepsTheLibrarysState", 107, "", true, "", true},
                    WzcCase{"NT4", 102, "1", true, "", true}),
    [](const testing::TestParamInfo<WzcCase>& info) { return std::string(info.param.name); });

// ---- Outside records out of shape ------------------------------------------------------

TEST_F(AdapterMonitor, NoDeviceInformationReadsAsNoAdapter)
{
    ASSERT_TRUE(Sim_ResetWorld(Scenario().c_str()));
    // The adapter is still in the list; it is its information that cannot be read. The monitor
    // must then treat it as absent, without initializing it, and show the no-adapter view.
    Sim_SetFault("GetDeviceInfo", SIM_FAULT_FAIL, 0, 0);
    TimeScale fast(0.02);
    Tick();
    EXPECT_FALSE(bProtocolDriverInitialized);
    EXPECT_EQ(CountCalls("QV_Initialize("), 0);
    EXPECT_TRUE(g_pNoAdapterView->IsWindowVisible());
}

TEST_F(AdapterMonitor, AListCountAbove50IsReadAs50Adapters)
{
    ASSERT_TRUE(Sim_ResetWorld(Scenario().c_str()));
    // The hundred hex digits are 50 bytes of 0x44 with no zero among them. They fill entry 49, the
    // last of the 50 that may be read, while the count claims 5000.
    ASSERT_TRUE(Sim_AddFaultStep("QV_GetAdapterList", SIM_FAULT_NONE, 0, 0, ("list.Count=5000;list.Names[49]=hex:" +
                                  std::string(100, '4')).c_str()));
    ASSERT_NO_FATAL_FAILURE(StartThroughTheTimer());
    EXPECT_STREQ(NicGuid, kAdapterName);
}

TEST_F(AdapterMonitor, AnUnterminatedDeviceNameIsCutAtItsField)
{
    ASSERT_TRUE(Sim_ResetWorld(Scenario().c_str()));
    // Here the record's name becomes 50 bytes of 0x55 without a terminating zero, so a copy that
    // looked for the end of the text would run past the field.
    ASSERT_TRUE(Sim_AddFaultStep("GetDeviceInfo", SIM_FAULT_NONE, 0, 0, ("record.NicGuid=hex:" + std::string(100, '5')).c_str()));
    TimeScale fast(0.02);
    Tick();
    EXPECT_EQ(std::string(NicGuid), kAdapterName) << "one adapter: the list's name wins";
    Sim_ClearFaults();
}

// ---- The CCX questions ------------------------------------------------------------------

struct CcxCase {
    const char* name;
    // The callback number: 1 asks about saving a PAC file, 2 about an unselected server, 3 follows
    // a switch without asking, and 0 is answered 0.
    int slot;
    bool loggedOff;
    bool asks;              // the slot's switch lets it ask
    // The button the catcher presses. It also sets the switch that slot 3 answers from, so the
    // cases of that slot need no field of their own.
    int userAnswer;         // IDYES or IDNO
    bool boxShown;
    int answer;
};

class CcxQuestions : public AdapterMonitor, public testing::WithParamInterface<CcxCase> {
protected:
    // AdapterMonitor does not reset these four flags, so they are restored here for the tests that
    // follow.
    void TearDown() override
    {
        g_UserLoggedOff = false;
        g_ShowAutoProvisionMessage = g_ShowAidErrorMessage = g_AutoProvisionWoPac = true;
        AdapterMonitor::TearDown();
    }
};

TEST_P(CcxQuestions, AnswerWithOrWithoutAskingTheUser)
{
    const CcxCase& c = GetParam();
    ASSERT_TRUE(Sim_ResetWorld(Scenario().c_str()));
    ASSERT_NO_FATAL_FAILURE(StartThroughTheTimer());
    g_UserLoggedOff = c.loggedOff;
    g_ShowAutoProvisionMessage = g_ShowAidErrorMessage = c.asks;
    // For slot 3 this flag is the answer itself: IDYES makes it true and gives 1, IDNO gives 0,
    // both without a box.
    g_AutoProvisionWoPac = c.userAnswer == IDYES;
    // Has to exist before the callback fires, or a box could open with nobody to answer it.
    MessageBoxCatcher boxes(dlg_->m_hWnd, {c.userAnswer});
    ASSERT_TRUE(Sim_FireCcxCallback(c.slot, c.slot == 1 ? "C:\\PAC\\office.pac" : "radius.example"));
    // The answer is not there when the fire call returns: it reads "pending" until the program has
    // replied, which may take a pass through the message box.
    ASSERT_TRUE(WaitFor([] { return WorldValue(-1, "ccx.answer") != "pending"; }, 15000));
    EXPECT_EQ(WorldValue(-1, "ccx.answer"), std::to_string(c.answer));
    // An assertion, because the first caught box is read below and must exist.
    ASSERT_EQ(boxes.Caught().size(), c.boxShown ? 1u : 0u);
    if (c.boxShown) {
        const std::string& text = boxes.Caught()[0].text;
        if (c.slot == 1)
            EXPECT_EQ(text, "Save the PAC file: C:\\PAC\\office.pac?");
        else
            EXPECT_EQ(text.rfind("Your are trying to connect to a server (radius.example) that is not selected", 0),
                      0u)
                << text;
    }
}

// Slots 1 and 2 answer 1 without a box when the user is logged off or the switch is off; the IDNO
// in those cases proves that the answer did not come from a button.
INSTANTIATE_TEST_SUITE_P(Table, CcxQuestions,
                         testing::Values(CcxCase{"ReservedSlot", 0, false, true, IDYES, false, 0},
                                         CcxCase{"PacYes", 1, false, true, IDYES, true, 1},
                                         CcxCase{"PacNo", 1, false, true, IDNO, true, 0},
                                         CcxCase{"PacLoggedOff", 1, true, true, IDNO, false, 1},
                                         CcxCase{"PacSwitchedOff", 1, false, false, IDNO, false, 1},
                                         CcxCase{"ServerYes", 2, false, true, IDYES, true, 1},
                                         CcxCase{"ServerNo", 2, false, true, IDNO, true, 0},
                                         CcxCase{"ServerLoggedOff", 2, true, true, IDNO, false, 1},
                                         CcxCase{"WithoutPacOn", 3, false, true, IDYES, false, 1},
                                         CcxCase{"WithoutPacOff", 3, false, true, IDNO, false, 0}),
                         [](const testing::TestParamInfo<CcxCase>& info) { return std::string(info.param.name); });

TEST_F(AdapterMonitor, ALongServerNameIsCutWithinTheQuestion)
{
    ASSERT_TRUE(Sim_ResetWorld(Scenario().c_str()));
    ASSERT_NO_FATAL_FAILURE(StartThroughTheTimer());
    MessageBoxCatcher boxes(dlg_->m_hWnd, {IDNO});
    // The opening words take 40 characters, so with 600 more the question is too long for its text
    // whatever follows the name.
    const std::string server(600, 'r');
    ASSERT_TRUE(Sim_FireCcxCallback(2, server.c_str()));
    ASSERT_TRUE(WaitFor([] { return WorldValue(-1, "ccx.answer") != "pending"; }, 15000));
    EXPECT_EQ(WorldValue(-1, "ccx.answer"), "0");
    ASSERT_EQ(boxes.Caught().size(), 1u);
    const std::string& text = boxes.Caught()[0].text;
    // 511 characters and the terminating zero make 512 bytes.
    EXPECT_EQ(text.size(), 511u);
    EXPECT_EQ(text.rfind("Your are trying to connect to a server (rrr", 0), 0u);
}

// ---- The main timer, tick by tick --------------------------------------------------------

TEST_F(AdapterMonitor, TheFirstTickWorksAtOnceThenEveryFourth)
{
    TimeScale fast(0.02);
    // Nine ticks tell the patterns apart: work at ticks 1, 5 and 9 gives three lines, work at 4
    // and 8 would give two, and work at each tick nine.
    Tick(9);
    EXPECT_EQ(CountOf(Log(), "(2)CheckDeviceChange (nDeviceChange)"), 3u) << "ticks 1, 5 and 9";
}

TEST_F(AdapterMonitor, ATickDuringALinkLeavesTheNextTwoSecondWorkToRun)
{
    ASSERT_TRUE(Sim_ResetWorld(Scenario().c_str()));
    ASSERT_NO_FATAL_FAILURE(StartThroughTheTimer());
    g_LinkInProgress = true;
    // Four ticks in a row are enough to reach the periodic work once, here while the link flag
    // holds it back.
    Tick(4);
    const size_t during = CountOf(Log(), ">>**CMainFrame::UpdateContent**");
    g_LinkInProgress = false;
    // The tick that gave way must also release the busy flag; left set, it would block the ticks
    // after the link as well.
    EXPECT_FALSE(g_TimerBusy);
    Tick(4);
    EXPECT_EQ(CountOf(Log(), ">>**CMainFrame::UpdateContent**"), during + 1) << "no refresh after the link";
}

TEST_F(AdapterMonitor, ATickNestedInTheWakeUpWaitLeavesItsWorkToTheOuterTick)
{
    ASSERT_TRUE(Sim_ResetWorld(Scenario().c_str()));
    // The wake-up wait must take real time here, since the nested ticks can arrive only while it
    // is dispatching messages.
    TimeScale scale(0.05);
    g_WakeUp = true;
    // Nested ticks come from the real timer while the wake-up wait dispatches.
    dlg_->SetTimer(kMainTimerId, 10);
    dlg_->SendMessage(WM_TIMER, kMainTimerId);
    dlg_->KillTimer(kMainTimerId);
    const std::string log = Log();
    // A nested tick that did the work itself would add a second line.
    EXPECT_EQ(CountOf(log, "(1)CheckDeviceChange (bWakeuped2)"), 1u);
    EXPECT_FALSE(g_WakeUp);
    EXPECT_FALSE(g_TimerBusy);
    EXPECT_TRUE(bProtocolDriverInitialized);
}

struct ButtonCase {
    const char* name;
    // Whether g_WpsPageEnabled is set when the button is pressed; without it the press is taken
    // back and starts no run.
    bool wpsPage;
    bool hidden;
};

class HardwareButton : public AdapterMonitor, public testing::WithParamInterface<ButtonCase> {};

TEST_P(HardwareButton, StartsOnePushButtonRunAndClearsTheLatch)
{
    const ButtonCase& c = GetParam();
    ASSERT_TRUE(Sim_ResetWorld(Scenario().c_str()));
    ASSERT_NO_FATAL_FAILURE(StartThroughTheTimer());
    Tick(4);  // the station view of the start
    g_WpsPageEnabled = c.wpsPage;
    if (c.hidden)
        dlg_->OnClose();
    Sim_PressButton(0);
    // Marked after the press, so that the calls counted below come from the ticks.
    const int before = Sim_GetCallCount();
    Tick(4);
    Settle();
    EXPECT_EQ(WorldValue(0, "button"), "0") << "the latch stays set";
    EXPECT_EQ(CountCalls("QV_Set_HW_PBCStatus(", before), 1);
    EXPECT_EQ(g_bHwPbcRun.load(), c.wpsPage);
    EXPECT_EQ(g_bDoing_WPS.load(), c.wpsPage);
    EXPECT_EQ(g_pWpsPage->IsWindowVisible() != FALSE, c.wpsPage);
    // A run brings a hidden window back; without a page the window stays as it was.
    // "WpsPageHidden" gives true || false, so visible, and "NoWpsPageHidden" gives false || false,
    // so hidden.
    EXPECT_EQ(dlg_->IsWindowVisible() != FALSE, c.wpsPage || !c.hidden);

    // A press while the run lasts starts no second one.
    g_WpsPageEnabled = c.wpsPage;
    Sim_PressButton(0);
    const int again = Sim_GetCallCount();
    Tick(4);
    // With a page the first run is still going, so the second press is left alone and no call is
    // made. Without one no run began, and the press is cleared with one call like the first.
    EXPECT_EQ(CountCalls("QV_Set_HW_PBCStatus(", again), c.wpsPage ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Table, HardwareButton,
                         testing::Values(ButtonCase{"WpsPageShown", true, false}, ButtonCase{"WpsPageHidden", true, true},
                                         ButtonCase{"NoWpsPageShown", false, false},
                                         ButtonCase{"NoWpsPageHidden", false, true}),
                         [](const testing::TestParamInfo<ButtonCase>& info) { return std::string(info.param.name); });

TEST_F(AdapterMonitor, TheRadioSwitchStopsTheLinkThreadAndRelinksWhenOn)
{
    ASSERT_TRUE(Sim_ResetWorld(Scenario().c_str()));
    ASSERT_NO_FATAL_FAILURE(StartThroughTheTimer());
    TimeScale fast(0.02);
    Tick(4);  // the start's own link
    // The start's own link has to be over, or its QV_SetSSID call could be taken for that of the
    // link begun below.
    ASSERT_TRUE(WaitFor([] { return g_LinkThreadDone.IsSet(); }, 10000));
    // Holds the link thread inside QV_SetSSID, so that the radio goes off while a link is surely
    // under way.
    Sim_SetFault("QV_SetSSID", SIM_FAULT_BLOCK, 0, 0);
    ProfileRecord cafe = OpenProfile("Cafe", "CafeOpen");
    g_SettleDelay = false;
    const int held = Sim_GetCallCount();
    StartLinkProfileThread(&cafe, 1, cafe.ProfileName);
    ASSERT_TRUE(WaitFor([&] { return Sim_FindCall("QV_SetSSID(", held) >= 0; }, 5000)) << "no link thread";

    Sim_SetRadio(0, 0, 0);
    Tick(4);
    // The flag is already set although the link thread is still held, so the tick does not wait
    // for that thread to end.
    EXPECT_TRUE(RadioOffHW);
    // The thread can notice the stop only once its blocked call returns, so the release comes
    // before the wait for its end.
    Sim_ReleaseFault("QV_SetSSID");
    EXPECT_TRUE(WaitFor([] { return g_LinkThreadDone.IsSet(); }, 5000)) << "the link thread was not stopped";
    // The relink calls QV_SetSSID too and must not meet the block again.
    Sim_ClearFaults();

    Sim_SetRadio(0, 0, 1);
    const int on = Sim_GetCallCount();
    Tick(4);
    EXPECT_FALSE(RadioOffHW);
    EXPECT_TRUE(WaitFor([&] { return Sim_FindCall("QV_SetSSID(", on) >= 0; }, 10000)) << "no relink";
}

TEST_F(AdapterMonitor, ZeroConfigurationHoldingTheAccessPointIsDisassociatedOnce)
{
    ASSERT_TRUE(Sim_ResetWorld(Scenario("Mode=ap\nZeroConfig=1\n", "ZeroConfigService=1\n").c_str()));
    // Keeps the access point as the wanted mode, so that the start does not switch the adapter to
    // station.
    WriteSetting("nAPtype", "1");
    ASSERT_NO_FATAL_FAILURE(StartThroughTheTimer());
    // The access point's link from the start disassociates too: it ends first.
    ASSERT_TRUE(WaitFor([] { return g_LinkThreadDone.IsSet(); }, 20000)) << "the start's link did not end";
    // The library keeps reporting zero configuration in charge.
    Sim_SetFault("QV_IsXPConfig", SIM_FAULT_RETURN, 0, 1);
    const int before = Sim_GetCallCount();
    // Called directly, so that the counts below belong to a single update of the card state.
    dlg_->UpdateCardState(TRUE);
    EXPECT_EQ(CountCalls("QV_Disassociate(", before), 1);
    EXPECT_EQ(CountCalls("QV_EnableZeroConfig(0)", before), 1);
    // The decision is stored as well as carried out: the update leaves "0" in the setting that the
    // start reads.
    char wzc[8] = {};
    ReadSetting("WZC", wzc, kTandrelKey, sizeof wzc);
    EXPECT_STREQ(wzc, "0");
}

namespace {
// A window procedure is a plain function and cannot reach members of the test, so the count and
// the replaced procedure are kept here.
int g_readyNotices = 0;
WNDPROC g_staticProc = nullptr;
// Counts the notice and passes each message on, so that the STATIC window keeps its usual
// behaviour.
LRESULT CALLBACK CountReady(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_COMPANION_READY)
        ++g_readyNotices;
    return ::CallWindowProcA(g_staticProc, hwnd, msg, wp, lp);
}
}  // namespace

TEST_F(AdapterMonitor, TheCompanionHearsOnceThatTheAdapterIsReadyAndItsLinkRequestIsHonoured)
{
    // The process id keeps the title unique, so that test programs running side by side do not
    // notify each other's window.
    const std::string title = "Companion " + std::to_string(::GetCurrentProcessId());
    const std::string savedTitle = g_CompanionTitle;
    g_CompanionTitle = title;
    HWND companion = ::CreateWindowExA(0, "STATIC", title.c_str(), WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                       nullptr, nullptr);
    // The call returns the procedure it replaces. CountReady forwards to it, so it must be stored
    // before the window gets its next message.
    g_staticProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(companion, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountReady)));
    g_readyNotices = 0;

    ASSERT_TRUE(Sim_ResetWorld(Scenario("Mode=ap\n").c_str()));
    // With the adapter already an access point, this variant needs no mode switch, as
    // "Variant1AlwaysAccessPoint" shows.
    UIType = 1;
    WriteSetting("DoLinkProfile", "1");
    ASSERT_NO_FATAL_FAILURE(StartThroughTheTimer());
    // Eight more ticks reach the periodic work twice, which gives a repeated notice the chance to
    // show up in the count.
    Tick(8);
    Settle();
    char request[8] = {};
    ReadSetting("DoLinkProfile", request, kTandrelKey, sizeof request);

    ::DestroyWindow(companion);
    g_CompanionTitle = savedTitle;
    EXPECT_EQ(g_readyNotices, 1);
    EXPECT_FALSE(g_NotifyCompanion);
    // The request was "1" before the start; the program sets it back once it has taken it up, so
    // it is not carried out again.
    EXPECT_STREQ(request, "0");
}
