// The WPS page.
// The main window creates it on its page frame; its controls and its work come later.
#pragma once

#include "framework/Afx.h"

class CWLanNormalSCPage : public CDialog {
public:
    CWLanNormalSCPage();
    BOOL PreTranslateMessage(MSG* msg) override;
    // A push-button run; returns when it has ended.
    void OnPBC() {}
};
