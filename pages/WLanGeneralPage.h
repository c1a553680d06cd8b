// The status page.
// The main window creates it on its page frame; its controls and its work come later.
#pragma once

#include "framework/Afx.h"

class CWLanGeneralPage : public CDialog {
public:
    CWLanGeneralPage();
    BOOL PreTranslateMessage(MSG* msg) override;
};
