// A combo box of the pages' flat look: grey text on the page's picture, a white drop-down.
#pragma once

#include "framework/Afx.h"

class CComboBoxFix : public CComboBox {
    DECLARE_MESSAGE_MAP()
protected:
    // The box itself (reflected from the parent): grey text, transparent, hollow brush.
    HBRUSH CtlColor(CDC* dc, UINT kind);
    // Its drop-down list: white background, grey text.
    LRESULT OnCtlColorListBox(WPARAM wp, LPARAM lp);
};
