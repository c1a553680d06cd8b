// The help panel, the no-adapter view's lines and the progress pop-up, on the real main
// window: the panel's colours and repaint, the replacement lines of the settings file, and
// the progress run tick by tick with its fast finish, its last full second and Cancel.
#include "tests/app/MainWindowFixture.h"

#include "pages/Help.h"
#include "pages/NoAdapterView.h"
#include "pages/ProgressDig.h"
#include "resources/resource.h"

#include <vector>

namespace {
// Drives windows that the main window fixture has really created and judges them by captured
// pixels, control texts and the progress globals. The progress tests call StartProgress and then
// deliver WM_TIMER themselves through Tick and EndHide, so a result depends on the number of ticks
// and not on the clock. The shared tick, step and finish values carry the run from one call to the
// next. A run has to be started before it is ticked, and the hide tick belongs after the bar is
// full.
constexpr COLORREF kGrey = RGB(0x7E, 0x7E, 0x7E);
constexpr COLORREF kOrange = RGB(255, 120, 0);

class Panels : public MainWindowTest {
protected:
    // Gives the control's place in the parent's client coordinates, the ones its captured picture
    // is counted in. The control is used without a null check, so the id must exist in the parent.
    CRect RectIn(CWnd* parent, int id)
    {
        CRect r;
        ::GetWindowRect(parent->GetDlgItem(id)->m_hWnd, &r);
        parent->ScreenToClient(&r);
        return r;
    }
};

class Progress : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        progress_ = g_pProgress.load();
        ASSERT_NE(progress_, nullptr);
    }
    // SendMessage returns after the handler has run, so the bar and the globals can be read on the
    // next line.
    void Tick() { progress_->SendMessage(WM_TIMER, CProgressDig::kTickTimer); }
    // The bar after each of n ticks.
    std::vector<int> Run(int ticks)
    {
        std::vector<int> bars;
        for (int i = 0; i < ticks; ++i) {
            Tick();
            bars.push_back(progress_->m_Bar.GetPos());
        }
        return bars;
    }
    // KillTimer succeeds just when the timer exists, which answers the question. Asking also
    // removes the timer, so a second call gives false.
    bool HidePending() { return ::KillTimer(progress_->m_hWnd, CProgressDig::kHideTimer) != FALSE; }
    void EndHide() { progress_->SendMessage(WM_TIMER, CProgressDig::kHideTimer); }

    CProgressDig* progress_ = nullptr;
    TimeScale scale_{1000};  // the pop-up's own timers never tick: the test ticks them
};
}  // namespace

TEST_F(Panels, TheHelpPanelHasAnOrangeTitleAndRepaintsUnderANewText)
{
    CHelp* help = g_pHelpPanel;
    EXPECT_EQ(help->m_Title.GetWindowText(), "HELP");
    help->SetHelpText("A long help text that fills the panel's body over several lines of words and words");
    Screenshot before = CaptureWindow(help->m_hWnd);
    before.Save("tandrel-help-panel");
    CRect title = RectIn(help, IDC_HELP_TITLE), body = RectIn(help, IDC_HELP_TEXT);
    EXPECT_GT(before.Count(title, kOrange), 5) << "the title in orange";
    EXPECT_GT(before.Count(body, kGrey), 20) << "the text in grey";

    help->SetHelpText("Short");
    Screenshot after = CaptureWindow(help->m_hWnd);
    // The strip starts 20 pixels under the top of the text, below the one line that Short needs.
    // The long text must have left grey there first, or the zero count afterwards would prove
    // nothing.
    CRect below(body.left, body.top + 20, body.right, body.bottom);
    EXPECT_GT(before.Count(below, kGrey), 0);
    EXPECT_EQ(after.Count(below, kGrey), 0) << "the old text stayed under the new one";
    EXPECT_EQ(help->m_Text.GetWindowText(), "Short");
}

TEST_F(Panels, TheNoAdapterViewAsksForTheAdapterInTheHelpPanel)
{
    g_pNoAdapterView->RedrawWindow();
    EXPECT_EQ(g_pHelpPanel->m_Text.GetWindowText(), "Please insert the wireless adapter !");
}

TEST_F(Panels, ASettingsFileLineReplacesOnlyItsOwnLineOfTheNoAdapterView)
{
    std::string first = g_pNoAdapterView->m_Line1.GetWindowText(), third = g_pNoAdapterView->m_Line3.GetWindowText();
    WriteSettingsFile("[WLan Utility]\r\nNO_Adapter_TEXT2=Plug in your TQ318n\r\n");
    // The file has to be in place before the new window is made; the default lines were read from
    // the old one.
    ASSERT_NO_FATAL_FAILURE(CreateMainWindow());
    EXPECT_EQ(g_pNoAdapterView->m_Line1.GetWindowText(), first);
    EXPECT_EQ(g_pNoAdapterView->m_Line2.GetWindowText(), "Plug in your TQ318n");
    EXPECT_EQ(g_pNoAdapterView->m_Line3.GetWindowText(), third);
    EXPECT_FALSE(first.empty());
}

// ---- the progress pop-up ----
struct StartCase {
    const char* name;
    int seconds;
    int bar, totalTicks, step;
};

class ProgressStart : public Progress, public testing::WithParamInterface<StartCase> {};

TEST_P(ProgressStart, SetsTheBarTicksAndStep)
{
    const StartCase& c = GetParam();
    progress_->StartProgress("Switching", "To access point mode", c.seconds);
    EXPECT_EQ(progress_->m_Bar.GetPos(), c.bar);
    EXPECT_EQ(CProgressDig::m_nTotalTicks.load(), c.totalTicks);
    EXPECT_EQ(g_ProgressStep.load(), c.step);
    // The counter starts at 1, so after three ticks it reads 4, as the finish test relies on.
    EXPECT_EQ(g_ProgressTick.load(), 1);
    EXPECT_FALSE(g_ProgressFinish);
    EXPECT_TRUE(progress_->IsWindowVisible());
    EXPECT_TRUE(progress_->GetExStyle() & WS_EX_TOPMOST);
    EXPECT_EQ(progress_->GetWindowText(), "Switching");
    EXPECT_EQ(progress_->m_Text.GetWindowText(), "To access point mode");
}

// From two seconds up the rows fit two ticks a second and a step of 1000 / ticks in whole numbers:
// 10 seconds give 20 ticks of 50, and 600 give 1200 ticks with a step of 0. Zero and one second
// share a short run of 3 ticks that opens half full.
INSTANTIATE_TEST_SUITE_P(Table, ProgressStart, testing::Values(
    StartCase{"ZeroSeconds", 0, 500, 3, 500}, StartCase{"OneSecond", 1, 500, 3, 500},
    StartCase{"TwoSeconds", 2, 0, 4, 250}, StartCase{"TenSeconds", 10, 0, 20, 50},
    StartCase{"SixHundredSecondsStepZero", 600, 0, 1200, 0}),
    [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

TEST_F(Progress, AnEmptyTextShowsTheWaitingTextCentredOnTheMainWindow)
{
    progress_->StartProgress("Switching", "", 10);
    EXPECT_EQ(progress_->m_Text.GetWindowText(), "Waiting Setup Up...");
    CRect main, pop;
    dlg_->GetWindowRect(&main);
    progress_->GetWindowRect(&pop);
    EXPECT_NEAR((pop.left + pop.right) / 2, (main.left + main.right) / 2, 1);
    EXPECT_NEAR((pop.top + pop.bottom) / 2, (main.top + main.bottom) / 2, 1);
    EXPECT_EQ(pop.Size(), progress_->m_rcClient.Size());
}

TEST_F(Progress, TenSecondsAdvanceBy50AndEndAfter20Ticks)
{
    progress_->StartProgress("Switching", "", 10);
    std::vector<int> bars = Run(20);
    for (int i = 0; i < 19; ++i)
        EXPECT_EQ(bars[i], 50 * (i + 1)) << i;
    EXPECT_EQ(bars[19], 1000);
    EXPECT_TRUE(progress_->IsWindowVisible()) << "the full bar stays a second";
    EXPECT_FALSE(::KillTimer(progress_->m_hWnd, CProgressDig::kTickTimer)) << "the run's timer was killed";
    EndHide();
    EXPECT_FALSE(progress_->IsWindowVisible());
    EXPECT_FALSE(g_ProgressFinish) << "a normal end";
}

TEST_F(Progress, AFinishAtTick4JumpsToTick12AndTheTicksCloseTheGapByHalves)
{
    progress_->StartProgress("Switching", "", 10);
    std::vector<int> bars = Run(3);
    ASSERT_EQ(g_ProgressTick.load(), 4);
    // The finish moves the counter halfway to the end: from 4 of 20, 4 + 16 / 2 = 12. The ticks
    // then show 12 * 50 = 600 and halve the gap through 16, 18 and 19 to 20, which gives 800, 900,
    // 950 and 1000.
    FinishProgress();
    EXPECT_EQ(g_ProgressTick.load(), 12);
    EXPECT_TRUE(g_ProgressFinish);
    std::vector<int> rest = Run(5);
    bars.insert(bars.end(), rest.begin(), rest.end());
    EXPECT_EQ(bars, (std::vector<int>{50, 100, 150, 600, 800, 900, 950, 1000}));
}

TEST_F(Progress, ZeroSecondsShowHalfThenFullThenEnd)
{
    progress_->StartProgress("Switching", "", 0);
    // The bar already opens at 500, so the first tick leaves it there and the second fills it.
    // After the third, the last of the run, the hide timer is pending.
    EXPECT_EQ(Run(3), (std::vector<int>{500, 1000, 1000}));
    EXPECT_TRUE(HidePending());
}

TEST_F(Progress, AStartDuringTheLastFullSecondCancelsThePendingHide)
{
    progress_->StartProgress("Switching", "", 0);
    Run(3);
    progress_->StartProgress("Again", "", 10);
    // A hide timer left over from the first run would take the new run's window away.
    EXPECT_FALSE(HidePending());
    EXPECT_TRUE(progress_->IsWindowVisible());
    EXPECT_EQ(progress_->m_Bar.GetPos(), 0);
}

TEST_F(Progress, CancelEndsTheRunAtOnceAndLeavesItFinished)
{
    progress_->StartProgress("Switching", "", 10);
    Run(2);
    progress_->SendMessage(WM_COMMAND, IDCANCEL);
    EXPECT_EQ(progress_->m_Bar.GetPos(), 1000);
    EXPECT_TRUE(g_ProgressFinish);
    EXPECT_FALSE(::KillTimer(progress_->m_hWnd, CProgressDig::kTickTimer));
    EndHide();
    EXPECT_FALSE(progress_->IsWindowVisible());
    EXPECT_TRUE(g_ProgressFinish) << "idle after Cancel";
}

TEST_F(Progress, ReshowsOnlyWhileARunIsActiveAndShort)
{
    progress_->StartProgress("Switching", "", 10);
    Run(2);
    progress_->ShowWindow(SW_HIDE);
    dlg_->SendMessage(WM_TRAY_NOTIFY, kTrayIconId, WM_LBUTTONDOWN);  // the window comes back
    EXPECT_TRUE(progress_->IsWindowVisible());

    // 2 + 16 ticks of 50 make 900, which still brings the pop-up back; one more gives 950 and it
    // stays hidden.
    Run(16);  // bar 900
    progress_->ShowWindow(SW_HIDE);
    progress_->ReshowProgress();
    EXPECT_TRUE(progress_->IsWindowVisible()) << "at 900";
    Tick();  // 950
    progress_->ShowWindow(SW_HIDE);
    progress_->ReshowProgress();
    EXPECT_FALSE(progress_->IsWindowVisible()) << "past 900";

    progress_->StartProgress("Switching", "", 10);
    // No tick has run since the start, so the refusal below comes from the finish and not from the
    // 900 limit.
    FinishProgress();
    progress_->ShowWindow(SW_HIDE);
    progress_->ReshowProgress();
    EXPECT_FALSE(progress_->IsWindowVisible()) << "finishing";
}

TEST_F(Progress, ThePopUpShowsItsTextAndAPartlyFilledBar)
{
    progress_->StartProgress("Switching to access point mode", "", 10);
    // 450 of 1000 puts the edge between the samples at 3/10 and 7/10. The reference colours are
    // read near the two ends of the same bar, so no theme colour is written into the test.
    Run(9);  // 450 of 1000
    Screenshot shot = CaptureWindow(progress_->m_hWnd, true);
    shot.Save("tandrel-progress");
    CRect bar;
    progress_->m_Bar.GetWindowRect(&bar);
    CRect window;
    progress_->GetWindowRect(&window);
    bar.OffsetRect(-window.left, -window.top);
    int y = bar.top + bar.Height() / 2;
    COLORREF filled = shot.At(bar.left + bar.Width() / 10, y), empty = shot.At(bar.right - bar.Width() / 10, y);
    EXPECT_NE(filled, empty);
    EXPECT_EQ(shot.At(bar.left + bar.Width() * 3 / 10, y), filled);
    EXPECT_EQ(shot.At(bar.left + bar.Width() * 7 / 10, y), empty);
}
