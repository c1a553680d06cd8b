// The WPS page on the real main window over a simulated adapter: PIN and push-button runs,
// their time-outs and the overlap, the adapter's button, and what the page shows.
#include "engine/Calvora.h"
#include "engine/Globals.h"
#include "pages/WLanGeneralPage.h"
#include "pages/WLanNormalSCPage.h"
#include "resources/resource.h"
#include "sim/SimControl.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/MessageBoxCatcher.h"
#include "tests/support/SimAdapter.h"

#include <string>

namespace {

// HomeNet's registrar holds the PIN the page shows; Other's a PIN nobody types.
const char kScenario[] =
    "[World]\nTimeScale=0\n[Adapter1]\nName={6B1F0C2A-5D3E-4A7B-9C21-0E8F4A6D3B10}\nMode=station\n"
    "[Network1]\nSsid=HomeNet\nBssid=00:1A:2B:3C:00:05\nChannel=6\nSecurity=wpa2-psk\nCipher=aes\n"
    "Passphrase=correct horse battery\nWps=1\nWpsPin=last\n"
    "[Network2]\nSsid=A&B\nBssid=00:1A:2B:3C:00:06\nChannel=11\nSecurity=open\nWps=1\nWpsPin=11111111\n";
// Must match the Bssid lines in kScenario: the Sim_ calls pick a network by this address, not by
// its name.
const char kHomeNet[] = "00:1A:2B:3C:00:05";
const char kOther[] = "00:1A:2B:3C:00:06";
constexpr DWORD kLong = 30000;

// The fixture for runs that live partly in process-wide globals. g_WpsPinRun and g_WpsPbcRun tell
// whether a run of either kind exists, g_bDoing_WPS whether the method is under way, and
// g_bHwPbcRun whether the adapter's button owns the run. Globals outlast a test, so SetUp puts the
// flags back and TearDown cancels what is left. A test starts a run with Click or HardwarePress,
// then waits on Idle, the controls or the simulator's call log.
class WpsPageTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // An ASSERT in SetUp leaves it at once, so page_ can still be null when TearDown runs.
        ASSERT_TRUE(StartFirstAdapter(kScenario));
        bProtocolDriverInitialized = true;
        bIsUnplug = false;
        g_bHwPbcRun = false;
        g_bDoing_WPS = false;
        // The view is shown before g_pWpsPage is read, and the assert below makes sure that the
        // page is there and visible before a test clicks on it.
        dlg_->ShowView(VIEW_ID_WPS_SET);
        page_ = g_pWpsPage;
        ASSERT_TRUE(page_ && page_->IsWindowVisible());
    }
    void TearDown() override
    {
        // Several tests end in the middle of a run. Cancelling here ends it while the page's
        // window still exists, before the base class takes the main window down. The check covers
        // a set-up that failed early.
        if (page_ && page_->m_hWnd)
            page_->OnClickedCancel();
        // Faults are held by the simulator and not by the fixture, so a scripted failure of one
        // test must not reach the next.
        Sim_ClearFaults();
        MainWindowTest::TearDown();
    }

    // Sends the same message a real button sends its parent. SendMessage returns after the handler
    // has run, so a test can check its direct effects on the next line. A disabled button does not
    // stop the message; tests that care about that state ask Enabled.
    void Click(int id) { page_->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)page_->GetDlgItem(id)->m_hWnd); }
    // Reads the control's own state. A message box that disables the main window does not change
    // it.
    bool Enabled(int id) { return page_->GetDlgItem(id)->IsWindowEnabled(); }
    std::string ItemText(int id)
    {
        // Zeroed, so an id without a control gives an empty string; a longer text is cut at 299
        // characters. Hidden controls answer too, which lets tests read the page after it has been
        // left.
        char text[300] = {};
        ::GetDlgItemTextA(page_->m_hWnd, id, text, sizeof text);
        return text;
    }
    // The adapter's button as the main timer takes it: shows the WPS view and calls OnPBC
    // unless a push-button run of the button's own is active.
    void HardwarePress()
    {
        // The press is first recorded in the simulated adapter, and the lines below then play the
        // main timer's part in one direct call.
        Sim_PressButton(0);
        // Just the low byte of the status counts. While the button's own run is active, the press
        // is left without QV_Set_HW_PBCStatus, so that the run's timer finds and takes it.
        if (!(QV_Get_HW_PBCStatus() & 0xFF) || g_bHwPbcRun)
            return;
        // Posted, not sent: the window comes back when messages are next handled, so a test must
        // wait for it.
        if (g_StartHidden)
            dlg_->PostMessage(WM_TRAY_NOTIFY, 0, WM_LBUTTONDBLCLK);
        // Both flags are set before OnPBC, which may refuse the press. It then has to put them
        // right: the tests with the radio off and with a PIN run expect g_bHwPbcRun to be false as
        // soon as this helper returns.
        g_bDoing_WPS = true;
        QV_Set_HW_PBCStatus();
        g_bHwPbcRun = true;
        dlg_->ShowView(VIEW_ID_WPS_SET);
        page_->OnPBC();
    }
    // True when neither kind of run exists. It says nothing about m_nWpsMode or the buttons, which
    // can lag behind, as after an overlap.
    bool Idle() { return !g_WpsPinRun.IsSet() && !g_WpsPbcRun.IsSet(); }

    // Borrowed from g_pWpsPage; the fixture does not own it.
    CWLanNormalSCPage* page_ = nullptr;
};

TEST_F(WpsPageTest, PinRunWithTheShownPinEndsOnTheStatusPage)
{
    const std::string pinLine = ItemText(IDC_WPS_PIN_CODE);
    char pin[64] = {};
    // Index -1 asks for a value of the simulated world, not of one adapter.
    Sim_GetState(-1, "lastpin", pin, sizeof pin);
    EXPECT_EQ(pinLine, std::string("PIN Code : ") + pin);  // the file's text loses its trailing blank
    // A mark in the call log. CallsFrom and CountCalls look from here on, so calls made by the
    // set-up do not count.
    const int first = Sim_GetCallCount();

    Click(IDC_WPS_PIN);  // returns at once: the run lives on the page's timers
    EXPECT_TRUE(g_WpsPinRun.IsSet());
    EXPECT_FALSE(Enabled(IDC_WPS_PIN));
    EXPECT_FALSE(Enabled(IDC_WPS_PBC));
    EXPECT_EQ(ItemText(IDC_WPS_RUN_HELP), "Please enter the following PIN code into your AP .");

    // Both conditions are needed: the checks below describe the state after the run has ended and
    // the page has changed, which need not happen in the same step.
    ASSERT_TRUE(WaitFor([&] { return Idle() && !page_->IsWindowVisible(); }, kLong)) << CallsFrom(first);
    EXPECT_TRUE(g_pStatusPage->IsWindowVisible());
    // The mode is 1 during a PIN run, 2 for push-button and 0 when none is chosen.
    EXPECT_EQ(page_->m_nWpsMode, 0);
    EXPECT_FALSE(g_bDoing_WPS);
    EXPECT_FALSE(bStopTimer);
    EXPECT_TRUE(Enabled(IDC_WPS_PIN));
    EXPECT_TRUE(Enabled(IDC_WPS_PBC));
    const std::string calls = CallsFrom(first);
    // Method flag 1 stands for PIN; the push-button tests look for 2.
    EXPECT_NE(calls.find("QV_Debug_Methodflag(1)"), std::string::npos) << calls;
    // The PIN is searched from this call onwards, so an earlier call that mentions it cannot
    // satisfy the check.
    const size_t wps = calls.find("QV_WPS(");
    ASSERT_NE(wps, std::string::npos) << calls;
    EXPECT_NE(calls.find(pin, wps), std::string::npos) << calls;
    EXPECT_GE(CountCalls("QV_WS2_stop", first), 1);
}

TEST_F(WpsPageTest, WrongPinTimesOutWithTheBox)
{
    // HomeNet now expects a PIN other than the one shown, so the run finds no partner and has to
    // reach its time-out.
    Sim_SetNetworkValue(kHomeNet, "WpsPin", "22222222");
    MessageBoxCatcher boxes(dlg_->m_hWnd);
    // The scenario's scale of 0 is replaced so that time passes, but quickly: at 0.01, a wait of
    // 120 s takes 1.2 s.
    TimeScale fast(0.01);
    Click(IDC_WPS_PIN);
    // Looks for a part of the line, because the access point's name stands in brackets before it.
    ASSERT_TRUE(WaitFor([&] { return ItemText(IDC_WPS_STATUS).find("WPS Protocol Communication") != std::string::npos; },
                        kLong));
    // The box is caught while the handler that raised it may still be at work, so the end of the
    // run is waited for as well.
    ASSERT_TRUE(WaitFor([&] { return !boxes.Caught().empty() && Idle(); }, kLong));
    EXPECT_EQ(boxes.Caught()[0].text, "TimeOut!!Please retry again");
    EXPECT_EQ(boxes.Caught()[0].caption, "Timeout");
    EXPECT_TRUE(page_->IsWindowVisible());
    EXPECT_TRUE(Enabled(IDC_WPS_PIN));
    EXPECT_FALSE(g_bDoing_WPS);
    EXPECT_EQ(g_PinTicks, 0);
}

TEST_F(WpsPageTest, PushButtonWithOneAccessPointInItsWindowLinks)
{
    // At the scenario's time scale of 0, a window stays open until it is closed, so the run cannot
    // miss it.
    Sim_OpenPbcWindow(kHomeNet, 120000);
    const int first = Sim_GetCallCount();
    Click(IDC_WPS_PBC);
    EXPECT_TRUE(g_WpsPbcRun.IsSet());
    ASSERT_TRUE(WaitFor([&] { return Idle() && g_pStatusPage->IsWindowVisible(); }, kLong)) << CallsFrom(first);
    EXPECT_FALSE(page_->IsWindowVisible());
    // One call means one start of the method; a restart would add another.
    EXPECT_EQ(CountCalls("QV_GetPIN_WS2", first), 1);
    EXPECT_NE(CallsFrom(first).find("QV_Debug_Methodflag(2)"), std::string::npos);
    EXPECT_FALSE(g_bDoing_WPS);
}

TEST_F(WpsPageTest, TwoAccessPointsInTheirWindowsOverlapAndLockThePbcButton)
{
    Sim_OpenPbcWindow(kHomeNet, 120000);
    Sim_OpenPbcWindow(kOther, 120000);
    MessageBoxCatcher boxes(dlg_->m_hWnd);
    // A slower scale than in the time-out tests. The lock runs on time too, and at 0.01 it could
    // be over before the wait below sees the button disabled.
    TimeScale fast(0.2);
    Click(IDC_WPS_PBC);
    ASSERT_TRUE(WaitFor([&] { return !boxes.Caught().empty(); }, kLong));
    EXPECT_EQ(boxes.Caught()[0].text, "Session Overlap");
    EXPECT_EQ(boxes.Caught()[0].caption, "Session Overlap");
    // Locked for a while, PIN still usable; then free again.
    ASSERT_TRUE(WaitFor([&] { return Idle() && !Enabled(IDC_WPS_PBC) && Enabled(IDC_WPS_PIN); }, kLong));
    // The run is over, yet the mode stays at push-button during the lock, unlike after a finished
    // PIN run, where it is 0.
    EXPECT_EQ(page_->m_nWpsMode, 2);
    EXPECT_FALSE(g_bDoing_WPS);
    ASSERT_TRUE(WaitFor([&] { return Enabled(IDC_WPS_PBC); }, kLong));
    EXPECT_TRUE(page_->IsWindowVisible());
}

TEST_F(WpsPageTest, PushButtonTimeOutStaysArmedForTheAdaptersButton)
{
    MessageBoxCatcher boxes(dlg_->m_hWnd);
    TimeScale fast(0.01);
    Click(IDC_WPS_PBC);
    // Waits for the box alone: unlike a PIN time-out, this one keeps the run, so Idle() would stay
    // false.
    ASSERT_TRUE(WaitFor([&] { return !boxes.Caught().empty(); }, kLong));
    EXPECT_EQ(boxes.Caught()[0].text, "TimeOut!!Please Click Cancel or PBC to continue !");
    EXPECT_EQ(boxes.Caught()[0].caption, "Timeout");
    EXPECT_TRUE(g_WpsPbcRun.IsSet());
    EXPECT_FALSE(Enabled(IDC_WPS_PBC));

    // The adapter's button restarts the method within the run; the access point answers.
    Sim_OpenPbcWindow(kHomeNet, 120000);
    // The window was opened at scale 0.01, so its 120 s last about 1.2 s and the restart has to
    // link within them.
    const int first = Sim_GetCallCount();
    HardwarePress();
    ASSERT_TRUE(WaitFor([&] { return Idle() && g_pStatusPage->IsWindowVisible(); }, kLong)) << CallsFrom(first);
    EXPECT_EQ(CountCalls("QV_GetPIN_WS2", first), 1);
    EXPECT_FALSE(g_bHwPbcRun);
}

TEST_F(WpsPageTest, AdaptersButtonWithTheWindowInTheTrayStartsOneRun)
{
    dlg_->ShowWindow(SW_HIDE);
    g_StartHidden = true;
    // Another view is in front, so the press itself has to bring up the WPS page.
    dlg_->ShowView(VIEW_ID_STATION_SET);
    const int first = Sim_GetCallCount();
    TimeScale fast(0.05);
    HardwarePress();  // returns at once
    EXPECT_TRUE(g_bHwPbcRun);
    EXPECT_TRUE(g_WpsPbcRun.IsSet());
    // Visible once the posted tray message has been handled.
    ASSERT_TRUE(WaitFor([&] { return dlg_->IsWindowVisible() && page_->IsWindowVisible(); }, kLong));
    ASSERT_TRUE(WaitFor([&] { return g_bDoing_WPS.load(); }, kLong));
    EXPECT_EQ(CountCalls("QV_GetPIN_WS2", first), 1);

    // A second press: the run's own timer restarts the method; no second run.
    const int second = Sim_GetCallCount();
    HardwarePress();
    ASSERT_TRUE(WaitFor([&] { return CountCalls("QV_GetPIN_WS2", second) == 1; }, kLong)) << CallsFrom(second);
    // HardwarePress returned early this time, so this call came from the run's own timer taking
    // the press.
    EXPECT_EQ(CountCalls("QV_Set_HW_PBCStatus", second), 1);
    EXPECT_TRUE(g_bHwPbcRun);
    EXPECT_EQ(page_->m_nWpsMode, 2);

    // Cancel clears the button's run: the next press starts a new one.
    Click(IDC_WPS_CANCEL);
    EXPECT_FALSE(g_bHwPbcRun);
    EXPECT_TRUE(Idle());
    const int third = Sim_GetCallCount();
    HardwarePress();
    EXPECT_TRUE(g_bHwPbcRun);
    ASSERT_TRUE(WaitFor([&] { return CountCalls("QV_GetPIN_WS2", third) == 1; }, kLong));
    // SetUp does not touch this flag, so the test puts it back itself.
    g_StartHidden = false;
}

TEST_F(WpsPageTest, AdaptersButtonDuringAPinRunIsIgnored)
{
    // A PIN that does not match keeps the run from linking and ending during the presses.
    Sim_SetNetworkValue(kHomeNet, "WpsPin", "22222222");
    Click(IDC_WPS_PIN);
    HardwarePress();  // while the PIN run starts
    EXPECT_FALSE(g_bHwPbcRun);
    // The helper had just set this flag. The PIN run is not polling yet, so the refused press must
    // leave it false.
    EXPECT_FALSE(g_bDoing_WPS);
    ASSERT_TRUE(WaitFor([&] { return g_bDoing_WPS.load(); }, kLong));
    const int first = Sim_GetCallCount();
    HardwarePress();  // while it polls
    EXPECT_FALSE(g_bHwPbcRun);
    // Here the flag belongs to the PIN run, and the refused press must not clear it.
    EXPECT_TRUE(g_bDoing_WPS);
    EXPECT_EQ(page_->m_nWpsMode, 1);
    EXPECT_TRUE(g_WpsPinRun.IsSet());
    EXPECT_FALSE(g_WpsPbcRun.IsSet());
    // Lets pending work run first; a count of 0 taken at once would prove little.
    Settle();
    EXPECT_EQ(CountCalls("QV_GetPIN_WS2", first), 0);
    EXPECT_EQ(CountCalls("QV_Debug_Methodflag(2)", first), 0);
}

TEST_F(WpsPageTest, AdaptersButtonDuringAPageRunRestartsTheMethod)
{
    Click(IDC_WPS_PBC);
    ASSERT_TRUE(WaitFor([&] { return g_bDoing_WPS.load(); }, kLong));
    const int first = Sim_GetCallCount();
    HardwarePress();
    // The run began on the page and stays the page's, though HardwarePress set the flag before
    // OnPBC.
    EXPECT_FALSE(g_bHwPbcRun);
    EXPECT_TRUE(g_bDoing_WPS);
    // Checked without a wait: OnPBC restarts the method within the call.
    EXPECT_EQ(CountCalls("QV_Debug_Methodflag(2)", first), 1);
    EXPECT_EQ(CountCalls("QV_GetPIN_WS2", first), 1);
    EXPECT_TRUE(g_WpsPbcRun.IsSet());
}

TEST_F(WpsPageTest, PushButtonThatDoesNotStartEndsTheRun)
{
    // The call that starts the push-button method fails, after HardwarePress has already set both
    // flags; the failed start has to clear them.
    Sim_SetFault("QV_GetPIN_WS2", SIM_FAULT_FAIL, 0, 0);
    HardwarePress();
    ASSERT_TRUE(WaitFor([&] { return Idle(); }, kLong));
    EXPECT_EQ(ItemText(IDC_WPS_STATUS), "The push-button method did not start.");
    EXPECT_FALSE(g_bHwPbcRun);
    EXPECT_FALSE(g_bDoing_WPS);
    EXPECT_TRUE(Enabled(IDC_WPS_PIN));
    EXPECT_TRUE(Enabled(IDC_WPS_PBC));
}

TEST_F(WpsPageTest, RadioOffStartsNothing)
{
    Sim_SetRadio(0, 1, 0);
    const int first = Sim_GetCallCount();
    Click(IDC_WPS_PIN);
    Click(IDC_WPS_PBC);
    HardwarePress();
    Settle();
    EXPECT_TRUE(Idle());
    EXPECT_TRUE(Enabled(IDC_WPS_PIN));
    EXPECT_FALSE(g_bHwPbcRun);
    EXPECT_FALSE(g_bDoing_WPS);
    // Named without an argument, so both methods count.
    EXPECT_EQ(CountCalls("QV_Debug_Methodflag", first), 0);
}

TEST_F(WpsPageTest, CredentialThatCannotLinkEndsTheRunWithTheReason)
{
    // The call itself succeeds, but its credential carries a five-character key. A WPA passphrase
    // needs at least 8, so no profile can be made from it.
    ASSERT_TRUE(Sim_AddFaultStep("QV_WSC_Connect", SIM_FAULT_NONE, 0, 0, "credential.NetworkKey=\"short\""));
    Click(IDC_WPS_PIN);
    ASSERT_TRUE(WaitFor([&] { return Idle(); }, kLong));
    EXPECT_EQ(ItemText(IDC_WPS_STATUS), "Not added: the AP sent an unusable WPA key.");
    EXPECT_TRUE(page_->IsWindowVisible());
    EXPECT_EQ(page_->m_nWpsMode, 0);
    EXPECT_FALSE(g_bDoing_WPS);
}

TEST_F(WpsPageTest, HidingThePageStopsTheRunAndShowsANewPin)
{
    Sim_SetNetworkValue(kHomeNet, "WpsPin", "22222222");
    const std::string before = ItemText(IDC_WPS_PIN_CODE);
    Click(IDC_WPS_PIN);
    ASSERT_TRUE(WaitFor([&] { return g_bDoing_WPS.load(); }, kLong));
    const int first = Sim_GetCallCount();
    // Called directly, so hiding the page and stopping the run are done when it returns.
    dlg_->OnStatus();
    EXPECT_TRUE(Idle());
    EXPECT_FALSE(g_bDoing_WPS);
    EXPECT_EQ(page_->m_nWpsMode, 0);
    EXPECT_GE(CountCalls("QV_WS2_stop", first), 1);
    EXPECT_NE(ItemText(IDC_WPS_PIN_CODE), before);
    EXPECT_EQ(ItemText(IDC_WPS_STATUS), "0");
}

TEST_F(WpsPageTest, PinStatusLineShowsTheAccessPointsName)
{
    // With HomeNet out of range, A&B is the network left to name. Its & appears doubled because a
    // static control takes a single one as a shortcut mark, and ItemText reads the raw text.
    Sim_SetNetworkValue(kHomeNet, "InRange", "0");
    Click(IDC_WPS_PIN);
    ASSERT_TRUE(WaitFor([&] { return ItemText(IDC_WPS_STATUS) == "[A&&B] WPS Protocol Communication ..."; }, kLong))
        << ItemText(IDC_WPS_STATUS);
}

// The old wait loops spun at full speed for a whole run.
TEST_F(WpsPageTest, TheUserInterfaceThreadStaysIdleDuringARun)
{
    Sim_SetNetworkValue(kHomeNet, "WpsPin", "22222222");
    MessageBoxCatcher boxes(dlg_->m_hWnd);
    // Fast, but with the page's polls far enough apart that their own work stays a small
    // share of the run beside a loop that spins.
    TimeScale fast(0.05);
    // Processor time of the calling thread in milliseconds. The page's handlers and timers run on
    // this thread while WaitFor waits, so their work is included.
    auto cpu = [] {
        FILETIME created, exited, kernel, user;
        ::GetThreadTimes(::GetCurrentThread(), &created, &exited, &kernel, &user);
        // FILETIME counts steps of 100 ns, so 10000 of them make a millisecond.
        auto ms = [](FILETIME t) { return ((static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000; };
        return ms(kernel) + ms(user);
    };
    const ULONGLONG cpuBefore = cpu();
    const ULONGLONG wallBefore = ::GetTickCount64();
    Click(IDC_WPS_PIN);
    ASSERT_TRUE(WaitFor([&] { return !boxes.Caught().empty() && Idle(); }, kLong));
    const ULONGLONG wall = ::GetTickCount64() - wallBefore;
    // A run of 6 s may use less than 3 s of processor time; a spinning loop would use nearly all
    // 6.
    EXPECT_LT(cpu() - cpuBefore, wall / 2) << "wall " << wall << " ms";
}

TEST_F(WpsPageTest, PageLooksAsDrawnIdleAndMidRun)
{
    Sim_SetNetworkValue(kHomeNet, "WpsPin", "22222222");
    CWnd* code = page_->GetDlgItem(IDC_WPS_PIN_CODE);
    // Converted to the main window's coordinates, because the picture is taken of the whole
    // window.
    CRect codeRect = RectInMain(code->m_hWnd);
    // Pictures are judged by counting pixels of one colour, here the orange of the PIN text, which
    // bears small differences in font drawing.
    Screenshot idle = CaptureWhen(dlg_->m_hWnd, [&](const Screenshot& s) { return s.Count(codeRect, RGB(255, 120, 0)) > 20; });
    // Saved before the checks, so the picture is there when one fails.
    idle.Save("wps_page_idle");
    EXPECT_GT(idle.Count(codeRect, RGB(255, 120, 0)), 20);
    CRect pinButton = RectInMain(page_->GetDlgItem(IDC_WPS_PIN)->m_hWnd);
    EXPECT_GT(idle.Count(pinButton, RGB(255, 255, 255)), 5);  // the white caption

    Click(IDC_WPS_PIN);
    // The bar needs some filled length before a picture of it can show the fill colour.
    ASSERT_TRUE(WaitFor([&] { return g_PinProgress > 20; }, kLong));
    CRect bar = RectInMain(page_->GetDlgItem(IDC_WPS_PROGRESS)->m_hWnd);
    // Asked from the system, since the highlight colour depends on the user's theme.
    const COLORREF fill = ::GetSysColor(COLOR_HIGHLIGHT);
    Screenshot run = CaptureWhen(dlg_->m_hWnd, [&](const Screenshot& s) { return s.Count(bar, fill) > 10; });
    run.Save("wps_page_pin_run");
    EXPECT_GT(run.Count(bar, fill), 10);
}

}  // namespace
