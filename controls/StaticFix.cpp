// The flat label.
#include "controls/StaticFix.h"

#include "controls/ControlLook.h"

// Gives a label its own font and repaints it with the parent behind it when its text or weight
// changes, because its hollow brush does not paint over the old text.
BEGIN_MESSAGE_MAP(CStaticFix, CStatic)
    ON_WM_CTLCOLOR_REFLECT()
    ON_MESSAGE(WM_SETTEXT, OnSetText)
END_MESSAGE_MAP()

void CStaticFix::PreSubclassWindow()
{
    CStatic::PreSubclassWindow();
    m_logFont = FontDescription(GetFont());
    m_font.CreateFontIndirect(m_logFont);
    SetFont(m_font, TRUE);
}

CStaticFix& CStaticFix::SetBold(bool on)
{
    m_logFont.lfWeight = on ? FW_BOLD : FW_NORMAL;
    if (!m_hWnd)
        return *this;
    CFont font;
    font.CreateFontIndirect(m_logFont);
    SetFont(font, TRUE);
    m_font.Attach(font.Detach());  // the old font goes once the label no longer uses it
    RedrawInParent(this);
    return *this;
}

LRESULT CStaticFix::OnSetText(WPARAM, LPARAM)
{
    // The default handling stores the new text first, so the repaint that follows shows it.
    LRESULT result = Default();
    RedrawInParent(this);
    return result;
}

HBRUSH CStaticFix::CtlColor(CDC* dc, UINT)
{
    dc->SetBkMode(TRANSPARENT);
    return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
}
