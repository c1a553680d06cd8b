// The status page.
// The main window creates it on its page frame; its controls and its work come later.
#pragma once

#include "framework/Afx.h"

class CWLanGeneralPage : public CDialog {
public:
    CWLanGeneralPage();
    BOOL PreTranslateMessage(MSG* msg) override;
    // The 802.1X monitor, on each main-timer tick.
    void CheckAuthState() {}
    // Refreshes the shown status; reset starts the duration and counters over.
    void UpdateStatusPage(BOOL reset) {}
};
