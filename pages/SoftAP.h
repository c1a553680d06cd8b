// The Soft AP page.
// The main window creates it on its page frame; its controls and its work come later.
#pragma once

#include "framework/Afx.h"

class CSoftAP : public CDialog {
public:
    CSoftAP();
    // Refills the list of connections to share.
    void RefreshIcsConnections(bool force) {}
};
