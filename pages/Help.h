// The help panel beside the pages: a title line over the help text of the page shown.
#pragma once

#include "framework/Afx.h"

#include <string>

class CHelp : public CDialog {
    DECLARE_MESSAGE_MAP()
public:
    CHelp();

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);
    BOOL OnEraseBkgnd(CDC* dc);
    void OnClickedText() {}

    // Puts a page's help text into the panel and repaints the panel under it.
    void SetHelpText(const std::string& text);

    CStatic m_Text;   // 1081
    CStatic m_Title;  // 1100

private:
    CFont m_TitleFont;
    CFont m_TextFont;
};
