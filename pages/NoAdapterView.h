// The page shown while no adapter is present: the product picture over three lines of
// text, and the help text that asks for the adapter.
#pragma once

#include "framework/Afx.h"

class CNoAdapterView : public CDialog {
    DECLARE_MESSAGE_MAP()
public:
    CNoAdapterView();

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnPaint();
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);
    BOOL OnEraseBkgnd(CDC* dc);

    static constexpr int kPictureTop = 130;   // pixels
    static constexpr int kMinPictureSize = 48;

    CStatic m_Line1;  // 1101
    CStatic m_Line2;  // 1102
    CStatic m_Line3;  // 1104

private:
    CFont m_Font;
};
