// Tandrel's main window. For now only what start-up needs: the title, showing on the tray
// command and ending on WM_MYCLOSE.
#pragma once

#include "framework/Afx.h"

constexpr UINT WM_MYCLOSE = 0x7E7;
constexpr UINT_PTR kMainTimerId = 789;

class CTandrelDlg : public CDialog {
    DECLARE_MESSAGE_MAP()
public:
    explicit CTandrelDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnOK() override {}

    LRESULT OnMyClose(WPARAM, LPARAM);
    void OnTrayConfig();
    void OnTimer(UINT_PTR id);

private:
    HICON m_hIcon;
};
