// The tray pop-up.
#include "app/Balloon.h"

#include <algorithm>

CTBalloon* g_pBalloon = nullptr;
int g_BalloonCount = 0;

BEGIN_MESSAGE_MAP(CTBalloon, CWnd)
    ON_WM_PAINT()
    ON_WM_TIMER()
END_MESSAGE_MAP()

CTBalloon::CTBalloon()
{
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &m_rcWorkArea, 0);
}

CTBalloon::~CTBalloon() = default;

void SetBalloonText(const std::string& text)
{
    // Without a current pop-up the text is dropped.
    if (g_pBalloon)
        g_pBalloon->m_strText = text;
}

BOOL CTBalloon::Show()
{
    const char* cls = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW);
    RECT r;
    // Each existing pop-up moves the next one 10 pixels left. With a work area 1920 wide the first
    // spans 1760 to 1910, the second 1750 to 1900.
    r.right = m_rcWorkArea.right - 10 * g_BalloonCount - 10;
    r.left = r.right - m_nWidth;
    r.top = m_rcWorkArea.bottom - m_nHeight;
    r.bottom = m_rcWorkArea.bottom;
    if (!CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE, cls, nullptr, WS_POPUP, r,
                  nullptr, 0)) {
        // Nobody else holds it: it counts nothing and goes.
        if (g_pBalloon == this)
            g_pBalloon = nullptr;
        // Destroying the window also deletes the object, through PostNcDestroy; without a window
        // it is deleted directly. It must therefore come from new.
        if (m_hWnd)
            DestroyWindow();
        else
            delete this;
        return FALSE;
    }
    m_rcWindow = {r.left, m_rcWorkArea.bottom, r.right, m_rcWorkArea.bottom};
    ++g_BalloonCount;
    m_bCounted = true;
    m_Gradient.m_nOrientation = 1;
    m_Gradient.SetColors({GradRgb(154, 190, 255), GradRgb(154, 190, 255), GradRgb(255, 255, 255)});
    SetTimer(kTimerId, kTickMs);
    return TRUE;
}

void CTBalloon::OnTimer(UINT_PTR)
{
    // With the defaults the rise takes 20 ticks. The fall starts at tick 151, when 3020 ms exceed
    // 3000, and ends at tick 170.
    m_nElapsed += kTickMs;
    if (m_nElapsed > m_nShowTime)
        m_bRising = FALSE;
    RECT& w = m_rcWindow;
    if (m_bRising)
        w.top = std::max<LONG>(w.top - kStepPixels, w.bottom - m_nHeight);
    else
        w.top = std::min<LONG>(w.top + kStepPixels, w.bottom);
    // Moved and shown without activation: the pop-up never takes the keyboard.
    SetWindowPos(HWND_TOPMOST, w.left, w.top, w.right - w.left, w.bottom - w.top,
                 SWP_NOACTIVATE | (w.top == w.bottom ? 0u : static_cast<UINT>(SWP_SHOWWINDOW)));
    if (w.top == w.bottom) {
        KillTimer(kTimerId);
        // This frees the object, so no member may be touched afterwards.
        DestroyWindow();
        return;
    }
    Invalidate(FALSE);
    Default();
}

void CTBalloon::OnPaint()
{
    CPaintDC dc(this);
    const int width = m_rcWindow.right - m_rcWindow.left;
    const int visible = m_rcWindow.bottom - m_rcWindow.top;
    CRect r(0, 0, width, visible);
    m_Gradient.Draw(&dc, r);

    HGDIOBJ oldFont = dc.SelectStockObject(ANSI_VAR_FONT);
    dc.SetBkMode(TRANSPARENT);
    CRect measured = r;
    const int textHeight = dc.DrawText(m_strText, &measured, DT_CALCRECT | DT_WORDBREAK | DT_CENTER);
    // Unsigned on purpose: while the text is taller than what shows, it lands far below.
    const UINT top = static_cast<UINT>(visible - textHeight) / 2;
    CRect text(0, static_cast<int>(top), width, visible);
    dc.DrawText(m_strText, &text, DT_WORDBREAK | DT_CENTER);
    // The old font goes back before the device context is released.
    dc.SelectObject(oldFont);
}

void CTBalloon::PostNcDestroy()
{
    // A newer pop-up may have taken the pointer, which then stays.
    if (g_pBalloon == this)
        g_pBalloon = nullptr;
    // A window whose creation failed was not counted and must not lower the count.
    if (m_bCounted)
        --g_BalloonCount;
    delete this;
}
