// A label of the pages' flat look: transparent over the page's picture, a font of its own
// that can be made bold, and no trace of an old text when the text changes.
#pragma once

#include "framework/Afx.h"

class CStaticFix : public CStatic {
    DECLARE_MESSAGE_MAP()
public:
    // Weight 700 when on, else 400, with the label's face and size; redraws it over the
    // parent's background. Returns the label.
    virtual CStaticFix& SetBold(bool on);

protected:
    void PreSubclassWindow() override;
    LRESULT OnSetText(WPARAM wp, LPARAM lp);
    HBRUSH CtlColor(CDC* dc, UINT kind);

private:
    LOGFONTW m_logFont = {};
    CFont m_font;
};
