// Tandrel's main window: five page buttons, the page frame with the eight pages, the help
// panel; the views (no adapter, station, WPS, access point), the notification icon with its
// tip and menu, the tray pop-up for notices, hiding on close and the orderly exit. The
// adapter monitor's start-up (AdapterMonitor.cpp) and the tray (TrayIcon.cpp) are its
// methods too.
#pragma once

#include "app/TrayLook.h"
#include "engine/VendorRecords.h"
#include "framework/Afx.h"

#include <shellapi.h>

#include <map>
#include <string>
#include <vector>

constexpr UINT WM_MYCLOSE = 0x7E7;           // quit: from the tray menu or a second copy's "/Q"
constexpr UINT WM_AUTH_EVENT = 0x1920;       // an outside program's authentication notice
constexpr UINT WM_TRAY_NOTIFY = WM_USER + 1; // the notification icon's mouse messages
constexpr UINT_PTR kMainTimerId = 789;
constexpr UINT kTrayIconId = 9000;
constexpr UINT WM_COMPANION_READY = 1054;    // to the companion window: the adapter is ready
constexpr UINT WM_COMPANION_REMOVED = 1084;  // to the companion window: the adapter is gone

// The views of ShowView.
enum {
    VIEW_ID_NO_ADAPTER = 0,
    VIEW_ID_STATION_SET = 1,
    VIEW_ID_WPS_SET = 2,
    VIEW_ID_AP_SET = 3,
};

class CWLanGeneralPage;
class CWLanAvailableNetworkPage;
class CWLanProfilePage;
class CNetworkProperty;
class CWLanNormalSCPage;
class CHelp;
class CNoAdapterView;
class CSoftAP;

class CTandrelDlg : public CDialog {
    DECLARE_MESSAGE_MAP()
public:
    explicit CTandrelDlg(CWnd* parent = nullptr);
    ~CTandrelDlg() override;

    void DoDataExchange(CDataExchange* dx) override;
    // Enter and Esc do nothing on the main window.
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnInitDialog() override;
    // Enter and Esc never end the program: at most the window hides, as by its close box.
    void OnOK() override {}
    void OnCancel() override { OnClose(); }
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

    // ---- Views and pages ----
    void ShowView(int view);
    void UpdateStationView();
    void UpdateAPView();
    void OnStatus();
    void OnSurvey();
    void OnProfile();
    void OnWps();
    void OnSoftAP();

    // ---- Tray ----
    void UpdateTrayIcon();
    void UpdateTrayIconDisabled();
    LRESULT OnTrayNotify(WPARAM wp, LPARAM mouseMessage);
    void OnConfig();
    void ShowBalloon(const std::string& text);
    LRESULT OnAuthEvent(WPARAM code, LPARAM);

    // ---- Progress ----
    void ShowProgressText(const std::string& caption, const std::string& text, int seconds);

    // ---- Mode switches (Switching.cpp) ----
    void StartSwitchToAP();
    void StartSwitchToStation();

    // ---- Closing and the exit ----
    void OnClose();
    void OnSysCommand(UINT id, LPARAM lp);
    void OnQuit();
    void CloseAdapterSelected();
    LRESULT OnMyClose(WPARAM, LPARAM);
    void FlushProfiles();
    void OnDestroy();

    // ---- Painting ----
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    BOOL OnEraseBkgnd(CDC* dc);
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);

    // ---- Adapter monitor: start-up, adapter count, settings file ----
    void InitSettings();
    void InitIconsAndTimer();
    void LoadUtilitySettings();
    int UpdateTree();
    void SetCardSelected(BOOL selected);
    // ---- Adapter monitor: start, mode, device and power events ----
    void CheckDeviceChange();
    void OnDblclk();
    void InitMode();
    BOOL OnDeviceChange(UINT event, DWORD_PTR data);
    UINT OnPowerBroadcast(UINT event, LPARAM data);
    void Do_Unplug();

    // ---- Main timer and adapter refresh (MainTimer.cpp) ----
    void OnTimer(UINT_PTR id);
    void RefreshAdapterState(BOOL force);
    void UpdateContent();
    // Records the adapter-ready state and re-reads the zero-configuration state.
    void UpdateCardState(BOOL ready);
    void ShowZeroConfigMessage();
    void LoadButtonSkin();

    CButtonST m_StatusButton;   // 1001
    CButtonST m_SurveyButton;   // 1002
    CButtonST m_ProfileButton;  // 1003
    CButtonST m_WpsButton;      // 1004
    CButtonST m_SoftApButton;   // 1007
    CStatic m_PageFrame;        // 1005
    CStatic m_HelpFrame;        // 1081

    bool m_bFirstRefresh = true;   // the first adapter refresh is a forced one
    bool m_bAuthNoticeOff = false; // authentication notices are suppressed (code 11)
    bool m_bInZeroConfigMessage = false;

private:
    void CreatePages();
    void SetUpPageButton(CButtonST& button, const std::string& caption);
    // Closes the profile editor as a page switch does (Cancel), and unchecks its ad hoc box.
    void CloseEditor();
    void SetHelpText(const char* key, const char* defaultText);
    void ShowFromTray();
    void ShowTrayMenu();
    bool NotifyIcon(DWORD action);
    void DeleteTrayIcon();
    void StopRunningLinkThread();
    void StopWorkersForExit();
    // The start of OnDblclk once the adapter list is read.
    void StartSelectedAdapter(const AdapterList& list);
    void DecideZeroConfig();
    // The window's screen rectangle into g_WindowLeft, g_WindowTop, g_WindowWidth, g_WindowHeight.
    void RememberPlacement();

    // The tray's icon of that resource id, loaded at its first use.
    HICON TrayIcon(int id);

    HICON m_hIcon;
    std::map<int, HICON> m_TrayIcons;   // the icons of the tray update, by resource id
    CImageList m_TrayImages;            // "TrayIcon.bmp"
    std::vector<HICON> m_TrayTableIcons;
    CImageList m_AdapterImages;
    CImage m_ButtonNormal;              // "UT_but_gray.png"
    CImage m_ButtonSelect;              // "UT_but_gray_select.png"

    std::string m_strConfig;            // the tray menu's two texts
    std::string m_strQuit;
    std::string m_PageNames[5];         // captions of 1001, 1002, 1003, 1004, 1007
    TrayTexts m_TrayTexts;

    bool m_bInTrayUpdate = false;
    bool m_bInMyClose = false;
    bool m_bIconAddedOnce = false;      // an icon was added in this run
    UINT m_TaskbarCreated = 0;          // the shell's message after its taskbar came back
};

// ---- Globals of the main window ----
extern CWLanGeneralPage* g_pStatusPage;
extern CWLanAvailableNetworkPage* g_pSurveyPage;
extern CWLanProfilePage* g_pProfilePage;
extern CNetworkProperty* g_pProfileEditor;
extern CWLanNormalSCPage* g_pWpsPage;
extern CHelp* g_pHelpPanel;
extern CNoAdapterView* g_pNoAdapterView;
extern CSoftAP* g_pSoftAPPage;

extern NOTIFYICONDATAA g_TrayIconData;  // window, id 9000, WM_TRAY_NOTIFY, icon and tip
extern bool ShowFlag;                   // the icon is currently added
extern bool g_Link_IsLink;              // the last icon update saw a link
extern bool g_ViewWzcOff;               // the station view was shown without zero configuration
extern int g_WindowLeft, g_WindowTop, g_WindowWidth, g_WindowHeight;  // remembered placement

// The chip-family code of a driver name; sets g_SettingsFilePath to the adapter's settings
// file in the program folder, "text.file" when there is none.
int SelectAdapterSettingsFile(const char* driverName);
// What the library's CCX code asks: reserved, save a PAC file, accept a server that is not
// the profile's default, provision without a PAC.
extern const QvCcxCallback CcxCallbacks[4];
