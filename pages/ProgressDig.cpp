// The progress pop-up.
#include "pages/ProgressDig.h"

#include "pages/PageLook.h"
#include "resources/resource.h"

std::atomic<CProgressDig*> g_pProgress{nullptr};
std::atomic<int> g_ProgressTick{0};
std::atomic<int> g_ProgressStep{0};
std::atomic<bool> g_ProgressFinish{true};

BEGIN_MESSAGE_MAP(CProgressDig, CDialog)
    ON_WM_TIMER()
END_MESSAGE_MAP()

CProgressDig::CProgressDig() : CDialog(IDD_PROGRESS) {}

void CProgressDig::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, IDC_PROGRESS_TEXT, m_Text);
    DDX_Control(dx, IDC_PROGRESS_BAR, m_Bar);
}

BOOL CProgressDig::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_Bar.SetRange(0, kFullBar);
    // Marks the pop-up as idle. StartProgress creates the window before it clears this flag, so
    // the new run is not marked finished.
    g_ProgressFinish = true;
    GetClientRect(&m_rcClient);
    return TRUE;
}

void CProgressDig::Centre()
{
    CRect main;
    CWnd* mainWnd = AfxGetApp() ? AfxGetApp()->m_pMainWnd : nullptr;
    if (mainWnd && mainWnd->m_hWnd)
        mainWnd->GetWindowRect(&main);
    else
        ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &main, 0);
    const int w = m_rcClient.Width(), h = m_rcClient.Height();
    SetWindowPos(HWND_TOPMOST, main.left + (main.Width() - w) / 2, main.top + (main.Height() - h) / 2, w, h,
                 SWP_SHOWWINDOW);
}

void CProgressDig::StartProgress(const std::string& caption, const std::string& text, int seconds)
{
    // The window is created once and reused. If creation fails, the run is dropped before any
    // shared state changes.
    if (!m_hWnd && !Create(IDD_PROGRESS, nullptr))
        return;
    KillTimer(kHideTimer);  // a hide still pending from the last run
    g_ProgressFinish = false;
    Centre();
    SetWindowText(caption);
    m_Text.SetWindowText(!text.empty() ? text : MessageBoxText("Msg10_Title", "Waiting Setup Up..."));
    ShowWindow(SW_SHOW);
    // A short run starts at half: the first tick shows 500, the second 1000, and the third ends
    // the run.
    if (seconds < 2) {
        m_Bar.SetPos(kFullBar / 2);
        m_nTotalTicks = 3;
        g_ProgressStep = kFullBar / 2;
    } else {
        m_Bar.SetPos(0);
        m_nTotalTicks = 2 * seconds;
        // Ten seconds give 20 ticks of 50 units. Above 500 seconds the division yields 0, so the
        // bar stays empty until the last tick fills it.
        g_ProgressStep = kFullBar / (2 * seconds);
    }
    g_ProgressTick = 1;
    SetTimer(kTickTimer, kTickMs);
}

void CProgressDig::OnTimer(UINT_PTR id)
{
    if (id == kHideTimer) {
        KillTimer(kHideTimer);
        ShowWindow(SW_HIDE);
        // False after a normal end, true after OnCancel.
        g_ProgressFinish = m_bFinishAfterHide;
        return;
    }
    if (id != kTickTimer)
        return;
    const int total = m_nTotalTicks, step = g_ProgressStep;
    int tick = g_ProgressTick;
    if (tick >= total || tick * step > kFullBar) {
        m_Bar.SetPos(kFullBar);
        KillTimer(kTickTimer);
        HideAfter(1000, false);  // the full bar stays for a second
    } else {
        m_Bar.SetPos(tick * step);
    }
    tick = ++g_ProgressTick;
    if (g_ProgressFinish) {
        const int middle = (total + tick) / 2;
        // With 20 ticks in all and tick 5 reached, the next position is (20 + 5) / 2 = 12. The
        // comparison stops the jumps once halving gains nothing, and plain ticks finish the run.
        if (middle * step > tick * step)
            g_ProgressTick = middle;
    }
}

void CProgressDig::HideAfter(unsigned ms, bool finishAfter)
{
    m_bFinishAfterHide = finishAfter;
    // Setting the same timer again restarts it, so the latest call decides the delay.
    SetTimer(kHideTimer, ms);
}

void CProgressDig::ReshowProgress()
{
    // The finish flag stays false after a normal end, so the bar position is what keeps a
    // completed run from reappearing.
    if (!m_hWnd || g_ProgressFinish || m_Bar.GetPos() > 900)
        return;
    Centre();
    ShowWindow(SW_SHOW);
}

void CProgressDig::OnCancel()
{
    // The base handler is not called: the window is only hidden, ready for the next run.
    KillTimer(kHideTimer);
    g_ProgressFinish = true;
    m_Bar.SetPos(kFullBar);
    KillTimer(kTickTimer);
    HideAfter(100, true);
}

namespace {
void FinishProgressHere()
{
    if (!g_pProgress.load())
        return;
    g_ProgressFinish = true;
    // Takes the first jump at once; OnTimer makes the later ones.
    g_ProgressTick = (CProgressDig::m_nTotalTicks + g_ProgressTick) / 2;
}
}  // namespace

void FinishProgress()
{
    CWinApp* app = AfxGetApp();
    HWND main = app && app->m_pMainWnd ? app->m_pMainWnd->m_hWnd : nullptr;
    // If there is no main window or the post fails, the finish runs on the calling thread, which
    // is why the counters are atomic.
    if (main && ::GetWindowThreadProcessId(main, nullptr) != ::GetCurrentThreadId() &&
        CWnd::PostCall(main, FinishProgressHere))
        return;
    FinishProgressHere();
}
