// The flat combo box.
#include "controls/ComboBoxFix.h"

namespace {
// Colours the box and its list by answering two colour messages, each of which sets up the device
// context and returns the brush for the background.
constexpr COLORREF kGreyText = RGB(0x7E, 0x7E, 0x7E);
}

BEGIN_MESSAGE_MAP(CComboBoxFix, CComboBox)
    ON_WM_CTLCOLOR_REFLECT()
    ON_MESSAGE(WM_CTLCOLORLISTBOX, OnCtlColorListBox)
END_MESSAGE_MAP()

HBRUSH CComboBoxFix::CtlColor(CDC* dc, UINT)
{
    dc->SetTextColor(kGreyText);
    dc->SetBkMode(TRANSPARENT);
    // A stock brush needs no deletion, so one can be returned on every request.
    return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
}

LRESULT CComboBoxFix::OnCtlColorListBox(WPARAM wp, LPARAM)
{
    HDC dc = reinterpret_cast<HDC>(wp);
    ::SetBkColor(dc, RGB(255, 255, 255));
    ::SetTextColor(dc, kGreyText);
    return reinterpret_cast<LRESULT>(::GetStockObject(WHITE_BRUSH));
}
