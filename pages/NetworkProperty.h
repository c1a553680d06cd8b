// The profile editor.
// The main window creates it on its page frame; its controls and its work come later.
#pragma once

#include "engine/ProfileRecord.h"
#include "framework/Afx.h"

// 1 after OK, 0 after Cancel or a page switch.
extern unsigned char g_EditorResult;

class CNetworkProperty : public CDialog {
public:
    CNetworkProperty();
    BOOL PreTranslateMessage(MSG* msg) override;

    // The editor's inputs, written by the page that opens it.
    ProfileRecord* m_pRecord = nullptr;  // edited in place
    BOOL m_bNameEditable = TRUE;
    BOOL m_bSsidEditable = TRUE;
    BOOL m_bSimpleView = FALSE;
};
