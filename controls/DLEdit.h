// An edit field of the pages' look: white, with a thin grey frame and the pages' face when
// the field is tall enough for it.
#pragma once

#include "framework/Afx.h"

class CDLEdit : public CEdit {
    DECLARE_MESSAGE_MAP()
public:
    // The window rectangle, in the field's own client coordinates, at the last erase.
    const CRect& PaintedRect() const { return m_rcWindow; }

protected:
    BOOL OnEraseBkgnd(CDC* dc);
    void OnPaint();
    HBRUSH CtlColor(CDC* dc, UINT kind);

private:
    void DrawFrame(CDC& dc);
    CFont m_font;         // made once, at the first erase
    int m_fontHeight = 0; // its cell height
    CBrush m_brush;       // the background brush, made once per colour
    COLORREF m_brushColour = CLR_INVALID;
    CRect m_rcWindow;
};
