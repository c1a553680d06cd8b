// The profile list.
// The main window creates it on its page frame; its controls and its work come later.
#pragma once

#include "framework/Afx.h"

class CWLanProfilePage : public CDialog {
public:
    CWLanProfilePage();
    BOOL PreTranslateMessage(MSG* msg) override;

    // Refills the list; bNewOpen re-reads the stored profiles first.
    void UpdateProfileContent(bool bNewOpen, bool bKeepState) {}
};
