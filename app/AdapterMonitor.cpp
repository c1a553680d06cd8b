// The main window's adapter monitor: its start-up settings, the icons and the main timer,
// the adapter count and the settings file. Adapter start, device and power events come
// with the monitor's own work; until then the timer keeps the notification icon current.
#include "app/TandrelDlg.h"

#include "app/Balloon.h"
#include "engine/Calvora.h"
#include "engine/Globals.h"
#include "engine/LinkThread.h"
#include "engine/Log.h"
#include "engine/Pendrask.h"
#include "engine/Platform.h"
#include "engine/Settings.h"
#include "pages/Help.h"
#include "resources/resource.h"

namespace {
// One key of the settings file into a 512-byte buffer, empty by default.
std::string SettingsFileText(const char* section, const char* key, const char* file = nullptr)
{
    char text[512];
    ReadIniString(file ? file : g_SettingsFilePath.c_str(), section, key, "", text, sizeof text);
    return text;
}
}  // namespace

void CTandrelDlg::InitSettings()
{
    for (CEvent* idle : {&g_SwitchToStationIdle, &g_SwitchToAPIdle, &g_PublicNicIdle, &g_ExitWaitB, &g_ExitWaitA,
                         &g_SurveyIdle, &g_LinkThreadDone})
        idle->SetEvent();
    g_pLinkThread = nullptr;
    g_LinkGate.SetEvent();
    g_AppSettingsPath = GetAppDir() + "AppSettings.ini";
    g_StringIniPath = GetAppDir() + "String.ini";
    char wzc[100] = {};
    ReadSetting("WZC", wzc, kTandrelKey, sizeof wzc);
    WriteSetting("WZC", wzc);
    g_IcsReady = false;
    g_IcsSetupPending = true;
    m_bAuthNoticeOff = false;
    g_pBalloon = nullptr;
    if (SettingsFileText(g_UiConfigSection.c_str(), "Link_ANY_ENABLE") == "0")
        g_UseAnySsid = false;
    SetCurrentProfile(nullptr);
}

void CTandrelDlg::InitIconsAndTimer()
{
    // The icons the tray update shows are loaded at their first use (TrayIcon). The tray
    // bitmap strip: one image per state, 16 or 32 pixels high, kept as a table of icons.
    if (HBITMAP strip = static_cast<HBITMAP>(
            ::LoadImageA(nullptr, (GetAppDir() + "TrayIcon.bmp").c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE))) {
        BITMAP bm = {};
        ::GetObjectA(strip, sizeof bm, &bm);
        const int count = g_MeshMpEnabled ? 10 : 9;
        if ((bm.bmHeight == 16 || bm.bmHeight == 32) && !m_TrayImages.m_hImageList &&
            m_TrayImages.Create(bm.bmHeight, bm.bmHeight, ILC_COLOR24 | ILC_MASK, count, 0)) {
            m_TrayImages.Add(strip, RGB(0, 128, 128));
            for (int i = 0; i < count && i < m_TrayImages.GetImageCount(); ++i)
                m_TrayTableIcons.push_back(ImageList_GetIcon(m_TrayImages, i, ILD_NORMAL));
        }
        ::DeleteObject(strip);
    }

    if (!m_AdapterImages.m_hImageList && m_AdapterImages.Create(16, 16, ILC_COLOR24 | ILC_MASK, 4, 4)) {
        for (int id : {IDI_COMPUTER, IDI_ADAPTER, IDI_SELECTED, IDI_ADAPTER_OFF}) {
            HICON icon = static_cast<HICON>(::LoadImageA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(id), IMAGE_ICON, 16,
                                                         16, 0));
            m_AdapterImages.Add(icon);
            ::DestroyIcon(icon);
        }
        m_AdapterImages.SetOverlayImage(2, 2);
    }

    ShowFlag = false;
    SetCardSelected(FALSE);
    if (g_pHelpPanel && g_pHelpPanel->m_hWnd)
        g_pHelpPanel->ShowWindow(SW_SHOW);
    SetTimer(kMainTimerId, 500);
}

void CTandrelDlg::SetCardSelected(BOOL selected)
{
    WriteLog(">>**CTandrelView::SetCardSelected**");
    WriteLogValue("bSelected", selected);
    UpdateCardState(FALSE);
    ShowView(VIEW_ID_NO_ADAPTER);
    g_SettleDelay = true;
}

int CTandrelDlg::UpdateTree()
{
    WriteLog(">>**CTandrelView::UpdateTree**");
    const bool counted = nAdapterCount >= 1;
    if (counted != bDisableAdapterSHOW) {
        bDisableAdapterSHOW = counted;
        LoadUtilitySettings();
    }
    nAdapterCount = ShowDevice4410(0, 0);
    WriteLogValue("nAdapterCount", nAdapterCount);
    if (nAdapterCount == 0) {
        SetCardSelected(FALSE);
        DeviceOffSW = true;
        g_AdapterWasMissing = true;
    }
    WriteLog("<<**CTandrelView::UpdateTree**");
    return nAdapterCount;
}

void CTandrelDlg::LoadUtilitySettings()
{
    std::string title = SettingsFileText("WLan Utility", "TandrelTitle");
    if (!title.empty())
        CopyTextBuffer(title.c_str(), g_WindowTitle);  // cut to the title's 254 characters
    // Without any title the window keeps its template's caption.
    if (g_WindowTitle[0] && m_hWnd)
        SetWindowText(g_WindowTitle);
    WriteSetting("TandrelTitle", g_WindowTitle);

    const char* ui = g_UiConfigSection.c_str();
    if (SettingsFileText(ui, "Link_ANY_ENABLE") == "0")
        g_UseAnySsid = false;
    std::string wps = SettingsFileText(ui, "WiFiProtectSetPage_SHOW");
    g_WpsPageEnabled = wps == "1" && SettingsFileText(ui, "WiFiProtectSetPage_SHOW", (GetAppDir() + "WPS").c_str()) == "1";
    g_MeshMpEnabled = SettingsFileText(ui, "Mesh_MP_Mode_ENABLE") == "1";
    g_ModelName = SettingsFileText("WLan Utility", "Model_Name");

    if (bProtocolDriverInitialized && !bIsUnplug && ((g_SwMode != 2 && g_SwMode != 3) || g_MeshMode)) {
        if (QV_GetMeshMode() != 0 || g_MeshMode) {
            g_MeshMode = true;
            g_SwMode = 4;
        }
    }
}

// The main timer. For now it keeps the icon current and hides a window started hidden.
void CTandrelDlg::OnTimer(UINT_PTR id)
{
    if (id != kMainTimerId)
        return;
    UpdateTrayIcon();
    if (g_HideAtFirstTick) {
        g_HideAtFirstTick = false;
        ShowWindow(SW_HIDE);
    }
}
