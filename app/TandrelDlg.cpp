// Tandrel's main window.
#include "app/TandrelDlg.h"

#include "engine/Globals.h"
#include "resources/resource.h"

BEGIN_MESSAGE_MAP(CTandrelDlg, CDialog)
    ON_MESSAGE(WM_MYCLOSE, OnMyClose)
    ON_COMMAND(ID_TRAY_CONFIG, OnTrayConfig)
    ON_WM_TIMER()
END_MESSAGE_MAP()

CTandrelDlg::CTandrelDlg(CWnd* parent)
    : CDialog(IDD_TANDREL_DIALOG, parent),
      m_hIcon(::LoadIconA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(IDR_MAINFRAME)))
{
}

BOOL CTandrelDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (g_WindowTitle[0])
        SetWindowText(g_WindowTitle);
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
    SetTimer(kMainTimerId, 500);
    return TRUE;
}

// Closing the window only hides it; the program ends on WM_MYCLOSE.
void CTandrelDlg::OnCancel()
{
    ShowWindow(SW_HIDE);
}

LRESULT CTandrelDlg::OnMyClose(WPARAM, LPARAM)
{
    ShowWindow(SW_HIDE);
    KillTimer(kMainTimerId);
    EndDialog(IDOK);
    return 0;
}

void CTandrelDlg::OnTrayConfig()
{
    ShowWindow(SW_SHOW);
    ::SetForegroundWindow(m_hWnd);
}

void CTandrelDlg::OnTimer(UINT_PTR id)
{
    if (id != kMainTimerId)
        return;
    if (g_HideAtFirstTick) {
        g_HideAtFirstTick = false;
        ShowWindow(SW_HIDE);
    }
}
