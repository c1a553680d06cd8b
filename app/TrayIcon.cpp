// The main window's notification icon: the icon and tip of the adapter's state on every
// timer tick, the mouse on the icon (show the window, the tray menu) and the icon's return
// after a failed call or a restarted shell.
#include "app/TandrelDlg.h"

#include "engine/Calvora.h"
#include "engine/Globals.h"
#include "engine/LinkThread.h"
#include "engine/Log.h"
#include "pages/ProgressDig.h"
#include "pages/WLanGeneralPage.h"
#include "resources/resource.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

NOTIFYICONDATAA g_TrayIconData = {};
bool ShowFlag = false;

namespace {
// The tip into the icon record, cut to fit with its terminator.
void SetTip(const std::string& tip, size_t limit)
{
    size_t n = std::min({tip.size(), limit, sizeof g_TrayIconData.szTip - 1});
    std::memcpy(g_TrayIconData.szTip, tip.data(), n);
    g_TrayIconData.szTip[n] = '\0';
}
}  // namespace

HICON CTandrelDlg::TrayIcon(int id)
{
    HICON& icon = m_TrayIcons[id];
    if (!icon) {
        const int small = ::GetSystemMetrics(SM_CXSMICON);
        icon = static_cast<HICON>(::LoadImageA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(id), IMAGE_ICON, small, small, 0));
    }
    return icon;
}

bool CTandrelDlg::NotifyIcon(DWORD action)
{
    g_TrayIconData.cbSize = NOTIFYICONDATAA_V3_SIZE;
    // The destructor deletes the icon after the window has gone: the record keeps its handle.
    if (m_hWnd)
        g_TrayIconData.hWnd = m_hWnd;
    g_TrayIconData.uID = kTrayIconId;
    g_TrayIconData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    g_TrayIconData.uCallbackMessage = WM_TRAY_NOTIFY;
    // One retry: the shell may be busy.
    return ::Shell_NotifyIconA(action, &g_TrayIconData) || ::Shell_NotifyIconA(action, &g_TrayIconData);
}

void CTandrelDlg::DeleteTrayIcon()
{
    NotifyIcon(NIM_DELETE);
}

void CTandrelDlg::UpdateTrayIcon()
{
    if (m_bInTrayUpdate)
        return;
    m_bInTrayUpdate = true;

    TrayState state;
    state.modelName = g_ModelName;
    // The status page shows the word and SSID of this update.
    char ssid[33] = {}, type[52] = {};
    char word[52] = {};  // without an adapter the word stays as it was
    std::snprintf(word, sizeof word, "%s", g_TrayStatusWord.c_str());
    unsigned char bssid[6] = {};
    g_Link_IsLink = GetLinkStatusText(ssid, word, type, bssid);
    g_TrayStatusWord = word;
    g_TrayStatusSsid = ssid;
    g_TrayStatusType = type;
    state.linked = g_Link_IsLink;
    state.ssid = ssid;

    BOOL bret = FALSE;
    std::string tip;
    if (!UpDateTrayIcon) {
        if (ShowFlag) {
            ShowFlag = false;
            DeleteTrayIcon();
        }
    } else {
        if (!ShowFlag && m_bIconAddedOnce) {
            // An update failed since: the shell may still hold the old icon.
            BOOL deleted = NotifyIcon(NIM_DELETE);
            char line[96];
            std::snprintf(line, sizeof line, "Shell_NotifyIcon Delete!! bret=%d !! ErrorMessage=%lu", deleted,
                          ::GetLastError());
            WriteLog(line);
        }
        state.driverInitialized = bProtocolDriverInitialized;
        state.unplugged = bIsUnplug;
        state.swMode = g_SwMode;
        if (!state.driverInitialized || state.unplugged) {
            state.adapterCounted = bDisableAdapterSHOW;
            if (bDisableAdapterSHOW) {
                state.adapterCount = UpdateTree();
                DeviceOffSW = nAdapterCount <= 0;
            }
        } else if (state.swMode != 2 && state.swMode != 3 && state.swMode != 4 && state.linked) {
            state.wepKeyMismatch = QV_GetStatusWEPKeyMisMatch() != 0;
            g_WepKeyMismatch = state.wepKeyMismatch;
            if (!state.wepKeyMismatch) {
                int second = 0;
                QV_GetStatusSignalInfo(&state.quality, &second);
            }
        }
        TrayLook look = ChooseTrayLook(state, m_TrayTexts);
        tip = look.tip;
        g_TrayIconData.hIcon = TrayIcon(look.icon);
        SetTip(tip, kTrayTipChars);
        bret = NotifyIcon(ShowFlag ? NIM_MODIFY : NIM_ADD);
        // A failed call leaves the icon to the next tick, which adds it again.
        ShowFlag = bret != FALSE;
        m_bIconAddedOnce = m_bIconAddedOnce || ShowFlag;
    }

    std::string line = "UpDateTrayIcon=" + std::to_string(UpDateTrayIcon) + ",g_Link_IsLink=" +
                       std::to_string(g_Link_IsLink) + ",bProtocolDriverInitialized=" +
                       std::to_string(bProtocolDriverInitialized.load()) + ",bIsUnplug=" +
                       std::to_string(bIsUnplug.load()) + ",g_SwMode=" + std::to_string(g_SwMode) +
                       ",bDisableAdapterSHOW=" + std::to_string(bDisableAdapterSHOW) + ",bret=" +
                       std::to_string(bret) + ",strMessage=" + tip + ",ShowFlag=" + std::to_string(ShowFlag);
    WriteLog(line.c_str());
    m_bInTrayUpdate = false;
}

void CTandrelDlg::UpdateTrayIconDisabled()
{
    WriteLogValue("UpDateTrayIcon_IS_Disable", UpDateTrayIcon);
    if (!UpDateTrayIcon || !ShowFlag)
        return;
    g_TrayIconData.hIcon = TrayIcon(kIconNoAdapter);
    DeviceOffSW = nAdapterCount < 1;
    // Only "[Product]" is replaced here: an "[SSID]" of the text stays as it is.
    std::string product = g_ModelName.substr(0, kProductChars);
    SetTip(ComposeTip(m_TrayTexts.disabled, product, "[SSID]"), g_OsCode > 106 ? 127 : 63);
    ShowFlag = NotifyIcon(NIM_MODIFY);
}

LRESULT CTandrelDlg::OnTrayNotify(WPARAM, LPARAM mouseMessage)
{
    switch (mouseMessage) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        ShowFromTray();
        break;
    case WM_RBUTTONDOWN:
        ShowTrayMenu();
        break;
    default:
        break;
    }
    return 0;
}

// Back from the tray at the remembered placement: always this program's own window.
void CTandrelDlg::ShowFromTray()
{
    g_StartHidden = false;
    ShowWindow(SW_SHOWNORMAL);
    if (UIType != 1) {
        SetWindowPos(nullptr, g_WindowLeft, g_WindowTop, g_WindowWidth, g_WindowHeight,
                     SWP_SHOWWINDOW | SWP_FRAMECHANGED | SWP_NOZORDER);
        SetForegroundWindow();
        ShowWindow(SW_SHOWDEFAULT);
    }
    if (CProgressDig* progress = g_pProgress.load())
        progress->ReshowProgress();
}

void CTandrelDlg::ShowTrayMenu()
{
    CMenu menu;
    if (!menu.LoadMenu(IDR_TRAY_MENU))
        return;
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return;
    popup->ModifyMenu(ID_TRAY_CONFIG, MF_BYCOMMAND | MF_STRING, ID_TRAY_CONFIG, m_strConfig.c_str());
    // No quitting while the profile editor is open.
    UINT quitState = g_EditorDone.IsSet() ? 0u : static_cast<UINT>(MF_GRAYED | MF_DISABLED);
    popup->ModifyMenu(ID_TRAY_QUIT, MF_BYCOMMAND | MF_STRING | quitState, ID_TRAY_QUIT, m_strQuit.c_str());
    POINT cursor;
    ::GetCursorPos(&cursor);
    SetForegroundWindow();
    popup->TrackPopupMenu(TPM_RIGHTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, this);
    // Lets the menu close when the user clicks elsewhere.
    PostMessage(WM_NULL);
}

void CTandrelDlg::OnConfig()
{
    WriteLog(">>**CTandrelView::OnConfig**");
    int count = UpdateTree();
    DeviceOffSW = count <= 0;
    if (count > 0)
        ShowFromTray();
    WriteLog("<<**CTandrelView::OnConfig**");
}
