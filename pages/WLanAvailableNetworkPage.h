// The site-survey page.
// The main window creates it on its page frame; its controls and its work come later.
#pragma once

#include "framework/Afx.h"

class CWLanAvailableNetworkPage : public CDialog {
public:
    CWLanAvailableNetworkPage();
    BOOL PreTranslateMessage(MSG* msg) override;

    // Starts a survey unless one runs.
    void StartSiteSurvey() {}
    // Ends a running survey: its late result is dropped.
    void StopSiteSurvey() {}
};

// The main timer's check while the survey page shows: enables or disables Refresh.
inline void LogRadioOffReason() {}
