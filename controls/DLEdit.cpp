// The framed white edit field.
#include "controls/DLEdit.h"

#include "controls/ControlLook.h"

namespace {
// Draws the frame of an edit field and supplies its font and colours. The erase handler stores the
// window rectangle and makes the font; the paint handler then reuses that rectangle to draw the
// frame again after the default painting.
constexpr COLORREF kFrame = RGB(0xB0, 0xB0, 0xB0);
constexpr COLORREF kBackground = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kText = RGB(0xC0, 0xC0, 0xC0);
}  // namespace

BEGIN_MESSAGE_MAP(CDLEdit, CEdit)
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

void CDLEdit::DrawFrame(CDC& dc)
{
    CPen pen(PS_SOLID, 1, kFrame);
    HGDIOBJ oldPen = dc.SelectObject(pen);
    HGDIOBJ oldBrush = dc.SelectStockObject(NULL_BRUSH);
    dc.RoundRect(m_rcWindow, CPoint(1, 1));
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
}

BOOL CDLEdit::OnEraseBkgnd(CDC* dc)
{
    GetWindowRect(&m_rcWindow);
    ScreenToClient(&m_rcWindow);
    DrawFrame(*dc);

    if (!m_font.GetSafeHandle()) {
        m_font.CreatePointFont(115, kPMingLiUFace, *dc);
        TEXTMETRICA metrics = {};
        HGDIOBJ oldFont = dc->SelectObject(m_font);
        dc->GetTextMetrics(&metrics);
        dc->SelectObject(oldFont);
        m_fontHeight = metrics.tmHeight;
    }
    // The font is set only if its cell is lower than the field, and the GetFont test keeps later
    // erases from setting it again. FALSE asks for no redraw, since an erase is already under way.
    if (m_fontHeight < m_rcWindow.Height() && GetFont() != static_cast<HFONT>(m_font))
        SetFont(m_font, FALSE);
    return static_cast<BOOL>(Default());
}

// An edit control may fill its whole client area when it paints: the frame goes on top.
void CDLEdit::OnPaint()
{
    Default();
    CClientDC dc(this);
    DrawFrame(dc);
}

HBRUSH CDLEdit::CtlColor(CDC* dc, UINT)
{
    dc->SetBkColor(kBackground);
    dc->SetTextColor(kText);
    // CLR_INVALID differs from the background colour, so the first request makes the brush and
    // later ones reuse it.
    if (m_brushColour != kBackground) {
        m_brush.CreateSolidBrush(kBackground);
        m_brushColour = kBackground;
    }
    return m_brush;
}
