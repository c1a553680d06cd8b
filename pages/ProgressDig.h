// The progress pop-up that the main window shows while a lengthy mode change runs: a run
// of 500 ms ticks that fills the bar, a last full bar for a second, and a fast finish that
// the switching threads ask for.
#pragma once

#include "framework/Afx.h"

#include <atomic>
#include <string>

class CProgressDig : public CDialog {
    DECLARE_MESSAGE_MAP()
public:
    CProgressDig();

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // Esc or the close box: the run ends at once.
    void OnCancel() override;
    void OnTimer(UINT_PTR id);

    // Starts a run of that many seconds, centred on the main window (its window is made at
    // the first run); an empty text shows the waiting text.
    void StartProgress(const std::string& caption, const std::string& text, int seconds);
    // Shows the pop-up again while a run is active (the main window came back).
    void ReshowProgress();

    static constexpr UINT_PTR kTickTimer = 111;
    static constexpr UINT_PTR kHideTimer = 112;  // the pause before the pop-up hides
    static constexpr unsigned kTickMs = 500;
    static constexpr int kFullBar = 1000;

    CStatic m_Text;        // 1136
    CProgressCtrl m_Bar;   // 1137
    CRect m_rcClient;      // the dialog's client rectangle, taken at initialisation
    // Ticks of the run; the switching threads read it through FinishProgress.
    static inline std::atomic<int> m_nTotalTicks{0};

private:
    void Centre();
    void HideAfter(unsigned ms, bool finishAfter);
    bool m_bFinishAfterHide = false;
};

extern std::atomic<CProgressDig*> g_pProgress;
extern std::atomic<int> g_ProgressTick;     // ticks done
extern std::atomic<int> g_ProgressStep;     // bar units per tick
extern std::atomic<bool> g_ProgressFinish;  // a finish was asked for, or no run is active (at start)

// Asks a running pop-up to finish quickly: each later tick halves the distance to the end.
// Any thread may call it: off the main window's thread it is posted to that window, so that
// a start and a finish of a worker reach the pop-up in their order.
void FinishProgress();
