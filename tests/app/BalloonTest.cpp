// The tray pop-up by its timer ticks: it rises to full height in 20 ticks, stands, falls
// from the first tick past its show time and frees itself; each pop-up that still exists
// pushes the next one 10 pixels left; it never takes the foreground or the keyboard.
#include "tests/app/MainWindowFixture.h"

#include "app/Balloon.h"
#include "app/Gradient.h"

namespace {
constexpr GradColor kLightBlue = GradRgb(154, 190, 255);

class Balloon : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work_, 0);
        countBefore_ = g_BalloonCount;
    }
    // A pop-up shown as the main window shows one.
    CTBalloon* ShowOne(const std::string& text = "EAP-TLS is authenticated")
    {
        dlg_->ShowBalloon(text);
        return g_pBalloon;
    }
    static void Tick(CTBalloon* balloon, int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i)
            balloon->SendMessage(WM_TIMER, CTBalloon::kTimerId);
    }
    static int Height(CTBalloon* balloon)
    {
        CRect r;
        balloon->GetWindowRect(&r);
        return r.Height();
    }
    RECT work_ = {};
    int countBefore_ = 0;
    TimeScale scale_{1000};  // the pop-ups' own timers never tick: the test ticks them
};
}  // namespace

TEST_F(Balloon, RisesStandsFallsAtTheFirstTickPastItsTimeAndFreesItself)
{
    CTBalloon* b = ShowOne();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(g_BalloonCount, countBefore_ + 1);
    EXPECT_FALSE(b->IsWindowVisible()) << "hidden and of no height until the first tick";
    HWND hwnd = b->m_hWnd;

    Tick(b);
    EXPECT_EQ(Height(b), 5);
    Tick(b, 19);
    EXPECT_EQ(Height(b), 100) << "full at tick 20";
    Tick(b, 80);
    EXPECT_EQ(Height(b), 100) << "standing at tick 100 (2000 ms counted)";
    EXPECT_TRUE(b->m_bRising);
    Tick(b);
    EXPECT_EQ(Height(b), 95) << "falling from tick 101 (2020 ms)";
    EXPECT_FALSE(b->m_bRising);
    CRect r;
    b->GetWindowRect(&r);
    EXPECT_EQ(r.bottom, work_.bottom);
    EXPECT_EQ(r.right, work_.right - 10);
    EXPECT_EQ(r.Width(), 150);
    Tick(b, 18);
    EXPECT_EQ(Height(b), 5);
    Tick(b);  // tick 120
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_EQ(g_pBalloon, nullptr) << "a freed pop-up is no longer designated";
    EXPECT_EQ(g_BalloonCount, countBefore_);
}

TEST_F(Balloon, WithTheDefaultShowTimeItFallsAtTick151)
{
    auto* b = new CTBalloon;
    g_pBalloon = b;
    SetBalloonText("default");
    ASSERT_TRUE(b->Show());
    Tick(b, 150);
    EXPECT_EQ(Height(b), 100);
    Tick(b);
    EXPECT_EQ(Height(b), 95);
}

TEST_F(Balloon, EachPopUpThatStillExistsPushesTheNextTenPixelsLeft)
{
    std::vector<HWND> shown;
    for (int k = 0; k < 3; ++k) {
        CTBalloon* b = ShowOne("notice " + std::to_string(k));
        Tick(b, 20);
        CRect r;
        b->GetWindowRect(&r);
        EXPECT_EQ(r.right, work_.right - 10 - 10 * k) << k;
        shown.push_back(b->m_hWnd);
    }
    EXPECT_EQ(g_BalloonCount, countBefore_ + 3);
    CTBalloon* last = g_pBalloon;
    // The first one goes: the latest stays designated.
    ::DestroyWindow(shown[0]);
    EXPECT_EQ(g_pBalloon, last);
    EXPECT_EQ(g_BalloonCount, countBefore_ + 2);
}

namespace {
// What the pop-up's window was sent that would make it the active window or the keyboard's.
HWND g_watched = nullptr;
int g_activations = 0;

LRESULT CALLBACK WatchActivation(int code, WPARAM wp, LPARAM lp)
{
    const auto* m = reinterpret_cast<const CWPSTRUCT*>(lp);
    if (code == HC_ACTION && m->hwnd == g_watched &&
        ((m->message == WM_ACTIVATE && LOWORD(m->wParam) != WA_INACTIVE) ||
         (m->message == WM_NCACTIVATE && m->wParam) || m->message == WM_SETFOCUS))
        ++g_activations;
    return ::CallNextHookEx(nullptr, code, wp, lp);
}
}  // namespace

TEST_F(Balloon, NeitherTheForegroundNorTheFocusMoves)
{
    dlg_->ShowView(VIEW_ID_STATION_SET);  // the page buttons can take the focus
    dlg_->SetForegroundWindow();
    dlg_->m_StatusButton.SetFocus();
    Settle();
    ASSERT_EQ(::GetFocus(), dlg_->m_StatusButton.m_hWnd);
    CTBalloon* b = ShowOne();
    g_watched = b->m_hWnd;
    g_activations = 0;
    HHOOK hook = ::SetWindowsHookExA(WH_CALLWNDPROC, WatchActivation, nullptr, ::GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    for (int i = 0; i < 30; ++i) {
        Tick(b);
        EXPECT_NE(::GetForegroundWindow(), b->m_hWnd);
        EXPECT_NE(::GetFocus(), b->m_hWnd);
    }
    Settle();
    ::UnhookWindowsHookEx(hook);
    EXPECT_EQ(g_activations, 0) << "the pop-up was made the active window";
    EXPECT_TRUE(b->IsWindowVisible());
    EXPECT_TRUE(b->GetExStyle() & WS_EX_TOPMOST);
    // Other programs' windows may take the foreground meanwhile; ours keeps its focus.
    if (::GetForegroundWindow() == dlg_->m_hWnd) {
        EXPECT_EQ(::GetFocus(), dlg_->m_StatusButton.m_hWnd);
    }
}

TEST_F(Balloon, MidFallItShowsTheTextOnTheGradient)
{
    CTBalloon* b = ShowOne("EAP-TLS is authenticated");
    Tick(b, 110);  // falling: 50 pixels show
    ASSERT_EQ(Height(b), 50);
    Screenshot shot = CaptureWindow(b->m_hWnd);
    shot.Save("tandrel-popup-falling");
    EXPECT_EQ(shot.At(shot.width - 10, 3), RGB(154, 190, 255)) << "the right half is plain light blue";
    COLORREF left = shot.At(1, 3);
    EXPECT_GT(GetRValue(left), 245);
    EXPECT_GT(GetGValue(left), 245) << "the left edge fades to nearly white";
    RECT text = {0, 0, shot.width, shot.height};
    EXPECT_GT(shot.Count(text, RGB(0, 0, 0)), 10) << "the text in the device context's black";
}

TEST_F(Balloon, NoTextShowsWhileLessThanItsHeightIsVisible)
{
    CTBalloon* b = ShowOne("EAP-TLS is authenticated");
    Tick(b, 2);  // 10 pixels
    Screenshot shot = CaptureWindow(b->m_hWnd);
    RECT all = {0, 0, shot.width, shot.height};
    EXPECT_EQ(shot.Count(all, RGB(0, 0, 0)), 0);
}

// A pop-up whose window cannot be made.
class UncreatableBalloon : public CTBalloon {
protected:
    BOOL PreCreateWindow(CREATESTRUCTA&) override { return FALSE; }
};

TEST_F(Balloon, APopUpThatCannotBeCreatedCountsNothingAndGoes)
{
    auto* b = new UncreatableBalloon;
    g_pBalloon = b;
    EXPECT_FALSE(b->Show());
    EXPECT_EQ(g_pBalloon, nullptr);
    EXPECT_EQ(g_BalloonCount, countBefore_);
}

TEST(GradientPainting, ThePopUpsGradientRunsFromTheRightOrFromTheTop)
{
    CGradient g;
    g.m_nOrientation = 1;
    g.SetColors({kLightBlue, kLightBlue, GradRgb(255, 255, 255)});
    Screenshot shot = DrawIntoBitmap(150, 20, [&](HDC dc) {
        CDC cdc(dc);
        g.Draw(&cdc, CRect(0, 0, 150, 20));
    });
    EXPECT_EQ(shot.At(149, 10), RGB(154, 190, 255));
    EXPECT_EQ(shot.At(75, 10), RGB(154, 190, 255));
    EXPECT_EQ(shot.At(0, 10), RGB(253, 254, 255));

    g.m_nOrientation = 2;  // from the top down, over the height
    shot = DrawIntoBitmap(20, 150, [&](HDC dc) {
        CDC cdc(dc);
        g.Draw(&cdc, CRect(0, 0, 20, 150));
    });
    EXPECT_EQ(shot.At(10, 0), RGB(154, 190, 255));
    EXPECT_EQ(shot.At(10, 149), RGB(253, 254, 255));
}
