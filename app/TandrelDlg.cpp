// Tandrel's main window: construction, the pages and their buttons, the views, closing,
// the notices, the exit and the painting.
#include "app/TandrelDlg.h"

#include "app/Balloon.h"
#include "app/TandrelApp.h"
#include "controls/ControlLook.h"
#include "engine/Calvora.h"
#include "engine/Globals.h"
#include "engine/LinkThread.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/ProfileStore.h"
#include "engine/Settings.h"
#include "engine/WorkerExit.h"
#include "pages/Help.h"
#include "pages/NetworkProperty.h"
#include "pages/NoAdapterView.h"
#include "pages/PageKeys.h"
#include "pages/ProgressDig.h"
#include "pages/SoftAP.h"
#include "pages/WLanAvailableNetworkPage.h"
#include "pages/WLanGeneralPage.h"
#include "pages/WLanNormalSCPage.h"
#include "pages/WLanProfilePage.h"
#include "resources/resource.h"

// The page pointers stay null until CreatePages fills them, and a page can exist without a window,
// so code here tests both the pointer and m_hWnd before it touches a page.
CWLanGeneralPage* g_pStatusPage = nullptr;
CWLanAvailableNetworkPage* g_pSurveyPage = nullptr;
CWLanProfilePage* g_pProfilePage = nullptr;
CNetworkProperty* g_pProfileEditor = nullptr;
CWLanNormalSCPage* g_pWpsPage = nullptr;
CHelp* g_pHelpPanel = nullptr;
CNoAdapterView* g_pNoAdapterView = nullptr;
CSoftAP* g_pSoftAPPage = nullptr;

bool g_Link_IsLink = false;
bool g_ViewWzcOff = false;
// Screen position and size of the main window. RememberPlacement overwrites them at each close;
// the width and height given here size the window at a hidden start unless something sets them
// before that.
int g_WindowLeft = 0, g_WindowTop = 0, g_WindowWidth = 901, g_WindowHeight = 711;

namespace {
// COLORREF keeps its bytes as 0x00BBGGRR; the three bytes are equal here, so this is a gray and
// the byte order does not matter.
constexpr COLORREF kButtonText = 0x7E7E7E;
// Colour key of the normal button picture: SetBitmaps gets it as the colour to treat as
// see-through.
constexpr COLORREF kTransparent = RGB(255, 0, 255);
constexpr COLORREF kFrameText = RGB(255, 0, 0);

// Reads g_StringIniPath at each call, so a call made before the constructor has set that path
// would look in the wrong place.
const char* MainText(const char* section, const char* key, const char* defaultText)
{
    return ReadIniString(g_StringIniPath.c_str(), section, key, defaultText);
}

// A page of the main window: shown or hidden when it has a window.
void ShowPage(CWnd* page, bool show)
{
    if (page && page->m_hWnd)
        page->ShowWindow(show ? SW_SHOW : SW_HIDE);
}
}  // namespace

BEGIN_MESSAGE_MAP(CTandrelDlg, CDialog)
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_WM_ERASEBKGND()
    ON_WM_SYSCOMMAND()
    ON_WM_CTLCOLOR()
    ON_WM_CLOSE()
    ON_MESSAGE(WM_AUTH_EVENT, OnAuthEvent)
    ON_WM_DESTROY()
    ON_WM_TIMER()
    ON_MESSAGE(WM_TRAY_NOTIFY, OnTrayNotify)
    ON_COMMAND(ID_TRAY_QUIT, OnQuit)
    ON_COMMAND(ID_TRAY_CONFIG, OnConfig)
    ON_MESSAGE(WM_MYCLOSE, OnMyClose)
    ON_BN_CLICKED(IDC_WPS_BUTTON, OnWps)
    ON_BN_CLICKED(IDC_PROFILE_BUTTON, OnProfile)
    ON_BN_CLICKED(IDC_STATUS_BUTTON, OnStatus)
    ON_BN_CLICKED(IDC_SURVEY_BUTTON, OnSurvey)
    ON_BN_CLICKED(IDC_SOFTAP_BUTTON, OnSoftAP)
    ON_WM_DEVICECHANGE()
    ON_WM_POWERBROADCAST()
END_MESSAGE_MAP()

CTandrelDlg::CTandrelDlg(CWnd* parent)
    : CDialog(IDD_TANDREL_DIALOG, parent),
      m_hIcon(::LoadIconA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(IDR_MAINFRAME)))
{
    bProtocolDriverInitialized = false;
    m_bFirstRefresh = true;
    // Has to come before the first MainText call below, which reads from this path.
    g_StringIniPath = GetAppDir() + "String.ini";

    m_strConfig = MainText("PopupMEMU", "Config", "Open Config Utility");
    m_strQuit = MainText("PopupMEMU", "QUIT", "QUIT");
    // The indexes are a contract with OnInitDialog, which picks captions by number: 0 status, 1
    // survey, 2 profile, 3 WPS, 4 Soft AP. Reordering them here would swap the captions on the
    // buttons.
    m_PageNames[0] = MainText("PageName", "StatusPage", "Status");
    m_PageNames[1] = MainText("PageName", "AvailableNetworkPage", "Survey");
    m_PageNames[2] = MainText("PageName", "ProfilePage", "Profile");
    m_PageNames[3] = MainText("PageName", "NormalSCPage", "WPS");
    m_PageNames[4] = MainText("PageName", "SoftApPage", "Soft AP");
    struct TrayRead {
        const char* key;
        std::string TrayTexts::*text;
        TrayText kind;
    };
    // Each row ties an ini key to the TrayTexts member it fills, through a pointer to member, and
    // to the kind that WrapTrayText needs. A new tray text takes one more row.
    const TrayRead reads[] = {
        {"Is_connected_to", &TrayTexts::connected, TrayText::Connected},
        {"Is_Disconnected", &TrayTexts::disconnected, TrayText::Disconnected},
        {"Has_not_found", &TrayTexts::notFound, TrayText::NotFound},
        {"Is_Disable", &TrayTexts::disabled, TrayText::Disabled},
        {"Is_AP_Mode", &TrayTexts::apMode, TrayText::ApMode},
        {"Is_Mesh_Mode", &TrayTexts::meshMode, TrayText::MeshMode},
    };
    for (const TrayRead& r : reads) {
        std::string& text = m_TrayTexts.*r.text;
        // The member's present value serves as the default for its own key. The right side is
        // worked out in full before the assignment, so the c_str() pointer stays valid during the
        // read.
        text = WrapTrayText(MainText("TrayIconShow", r.key, text.c_str()), r.kind);
    }

    // Its window is made when the first run starts, so that start-up does not wait for it.
    if (!g_pProgress.load())
        g_pProgress = new CProgressDig;
}

CTandrelDlg::~CTandrelDlg()
{
    // ShowFlag is cleared together with the icon's removal here and in OnQuit, so after a normal
    // quit this finds it false and does not delete the icon twice.
    if (ShowFlag) {
        ShowFlag = false;
        DeleteTrayIcon();
    }
    // exchange takes the pointer out in one step, so a later ShowProgressText loads null and does
    // nothing instead of using the deleted pop-up.
    if (CProgressDig* progress = g_pProgress.exchange(nullptr)) {
        if (progress->m_hWnd)
            progress->EndDialog(2);
        delete progress;
    }
    for (auto& [id, icon] : m_TrayIcons)
        ::DestroyIcon(icon);
    for (HICON icon : m_TrayTableIcons)
        ::DestroyIcon(icon);
}

void CTandrelDlg::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, IDC_STATUS_BUTTON, m_StatusButton);
    DDX_Control(dx, IDC_SURVEY_BUTTON, m_SurveyButton);
    DDX_Control(dx, IDC_PROFILE_BUTTON, m_ProfileButton);
    DDX_Control(dx, IDC_WPS_BUTTON, m_WpsButton);
    DDX_Control(dx, IDC_SOFTAP_BUTTON, m_SoftApButton);
    DDX_Control(dx, IDC_PAGE_FRAME, m_PageFrame);
    DDX_Control(dx, IDC_HELP_FRAME, m_HelpFrame);
}

BOOL CTandrelDlg::PreTranslateMessage(MSG* msg)
{
    return PreTranslatePageMessage(this, msg);
}

LRESULT CTandrelDlg::WindowProc(UINT msg, WPARAM wp, LPARAM lp)
{
    // RegisterWindowMessageA returns 0 when it fails, and 0 is also WM_NULL. Without the second
    // test, each WM_NULL would then count as a restart of the taskbar.
    if (msg == m_TaskbarCreated && msg != 0) {
        // The shell came back without our icon: add it again at once.
        ShowFlag = false;
        UpdateTrayIcon();
        return 0;
    }
    return CDialog::WindowProc(msg, wp, lp);
}

BOOL CTandrelDlg::OnInitDialog()
{
    // As in MFC, the base call runs DoDataExchange, which attaches the button and frame members to
    // their controls. The steps below use those members, so it has to come first.
    CDialog::OnInitDialog();
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    m_TaskbarCreated = ::RegisterWindowMessageA("TaskbarCreated");

    InitSettings();
    CreatePages();
    theApp.WaitForSkinPictures();  // one picture loader at a time
    // Must run before the SetUpPageButton calls, which hand these two pictures to each button and
    // size the button to them.
    LoadButtonSkin();
    SetUpPageButton(m_SurveyButton, m_PageNames[1]);
    SetUpPageButton(m_WpsButton, m_PageNames[3]);
    SetUpPageButton(m_StatusButton, m_PageNames[0]);
    SetUpPageButton(m_ProfileButton, m_PageNames[2]);
    SetUpPageButton(m_SoftApButton, m_PageNames[4]);
    InitIconsAndTimer();

    if (g_StartHidden) {
        // Off the screen, so that the modal loop's first show is never seen.
        SetWindowPos(nullptr, -1000, -1000, g_WindowWidth, g_WindowHeight, SWP_HIDEWINDOW | SWP_NOZORDER);
    }
    LoadUtilitySettings();
    RegisterAdapterNotification(m_hWnd);
    // FALSE tells the dialog manager not to set the focus to the default control itself.
    return FALSE;
}

void CTandrelDlg::CreatePages()
{
    CRect page, help;
    // GetWindowRect gives screen coordinates, while MoveWindow places a child in its parent's
    // client area. With the client origin at (100, 150) on the screen, a frame at (300, 200)
    // becomes (200, 50).
    m_PageFrame.GetWindowRect(&page);
    ScreenToClient(&page);
    m_HelpFrame.GetWindowRect(&help);
    ScreenToClient(&help);
    // The frames only place the pages; shown, they would paint over them.
    m_PageFrame.ShowWindow(SW_HIDE);
    m_HelpFrame.ShowWindow(SW_HIDE);

    // Takes the global pointer by reference, so a new page is stored in it, and derives the page
    // class from the pointer's type. A page that has a window is left alone, and an object whose
    // window could not be made is used again at the next call.
    auto create = [&](auto*& pointer, UINT templateId, const CRect& where) {
        using Page = std::remove_reference_t<decltype(*pointer)>;
        if (pointer && pointer->m_hWnd)
            return;
        if (!pointer)
            pointer = new Page;
        if (pointer->Create(templateId, this))
            pointer->MoveWindow(where, TRUE);
    };
    create(g_pStatusPage, IDD_STATUS_PAGE, page);
    create(g_pSurveyPage, IDD_SURVEY_PAGE, page);
    create(g_pProfilePage, IDD_PROFILE_PAGE, page);
    create(g_pProfileEditor, IDD_NETWORK_PROPERTY, page);
    // Puts the event in the state CloseEditor also leaves behind, with no edit pending, so a wait
    // on it does not block before an edit has begun.
    g_EditorDone.SetEvent();
    create(g_pWpsPage, IDD_WPS_PAGE, page);
    create(g_pHelpPanel, IDD_HELP_PANEL, help);
    create(g_pNoAdapterView, IDD_NO_ADAPTER_VIEW, page);
    create(g_pSoftAPPage, IDD_SOFTAP_PAGE, page);
}

void CTandrelDlg::LoadButtonSkin()
{
    m_ButtonNormal.Load((GetAppDir() + "UT_but_gray.png").c_str());
    m_ButtonSelect.Load((GetAppDir() + "UT_but_gray_select.png").c_str());
}

void CTandrelDlg::SetUpPageButton(CButtonST& button, const std::string& caption)
{
    SetButtonFont(button, 135, kPMingLiUFace);
    button.SetWindowText(caption);
    button.SetBitmaps(m_ButtonNormal, kTransparent, m_ButtonSelect);
    button.SetTextColors(kButtonText, kButtonText);
    // Comes last because the size is taken from the picture that SetBitmaps has just set.
    button.SizeToPicture();
}

// ---- Page buttons -------------------------------------------------------------------

void CTandrelDlg::CloseEditor()
{
    if (g_pProfileEditor && g_pProfileEditor->m_hWnd) {
        // The result is stored before the event is set, so a thread that wakes on the event reads
        // 0 and not the outcome of an earlier edit.
        g_EditorResult = 0;
        g_EditorDone.SetEvent();
        g_pProfileEditor->ShowWindow(SW_HIDE);
        // Clears the tick so that it does not carry over to the next time the editor is shown.
        g_pProfileEditor->CheckDlgButton(IDC_ADHOC, BST_UNCHECKED);
    }
}

void CTandrelDlg::SetHelpText(const char* key, const char* defaultText)
{
    if (g_pHelpPanel)
        g_pHelpPanel->SetHelpText(MainText("HELP", key, defaultText));
}

// Shows its own page, hides the other four and ends an open edit, as the other page handlers do.
// Like OnSoftAP, it sets no help text, so the panel keeps the text of the page shown before.
void CTandrelDlg::OnStatus()
{
    ShowPage(g_pStatusPage, true);
    ShowPage(g_pSurveyPage, false);
    ShowPage(g_pProfilePage, false);
    ShowPage(g_pWpsPage, false);
    ShowPage(g_pSoftAPPage, false);
    CloseEditor();
}

void CTandrelDlg::OnSurvey()
{
    ShowPage(g_pSurveyPage, true);
    ShowPage(g_pStatusPage, false);
    ShowPage(g_pProfilePage, false);
    ShowPage(g_pWpsPage, false);
    ShowPage(g_pSoftAPPage, false);
    CloseEditor();
    if (g_pSurveyPage)
        g_pSurveyPage->StartSiteSurvey();
    SetHelpText("HELP_Survey",
                "Double-click on the SSID you would like to connect with. Please enter in the encryption when the "
                "Wi-Fi connection is secured.");
}

void CTandrelDlg::OnWps()
{
    ShowPage(g_pWpsPage, true);
    ShowPage(g_pStatusPage, false);
    ShowPage(g_pSurveyPage, false);
    ShowPage(g_pProfilePage, false);
    ShowPage(g_pSoftAPPage, false);
    CloseEditor();
    SetHelpText("HELP_Wps",
                "PIN and PBC are the connecting methods of WPS. Users can choose the technique according to their "
                "need.\n(The PIN code is varied while re-entering this page)");
}

void CTandrelDlg::OnProfile()
{
    CloseEditor();
    if (g_pProfileEditor)
        g_pProfileEditor->m_bSimpleView = FALSE;
    ShowPage(g_pProfilePage, true);
    ShowPage(g_pStatusPage, false);
    ShowPage(g_pSurveyPage, false);
    ShowPage(g_pWpsPage, false);
    ShowPage(g_pSoftAPPage, false);
    if (g_pProfilePage)
        g_pProfilePage->UpdateProfileContent(true, false);
    SetHelpText("HELP_Profile",
                "This shows the profile(s) of the Wi-Fi connection(s). Users can Add, Remove, Edit, and Duplicate the "
                "profile.");
}

void CTandrelDlg::OnSoftAP()
{
    CloseEditor();
    ShowPage(g_pSoftAPPage, true);
    ShowPage(g_pStatusPage, false);
    ShowPage(g_pSurveyPage, false);
    ShowPage(g_pProfilePage, false);
    ShowPage(g_pWpsPage, false);
}

// ---- Views --------------------------------------------------------------------------

void CTandrelDlg::ShowView(int view)
{
    // Indexed by the view id, so the first three ids must be 0, 1 and 2 in this order. The AP view
    // has no entry, which is why the log line below is limited to ids up to VIEW_ID_WPS_SET.
    static const char* const names[] = {"VIEW_ID_NO_ADAPTER", "VIEW_ID_STATION_SET", "VIEW_ID_WPS_SET"};
    if (view < VIEW_ID_NO_ADAPTER || view > VIEW_ID_AP_SET)
        return;
    if (view <= VIEW_ID_WPS_SET)
        WriteLogText("ShowView", names[view]);

    // May stay null when the page was not made; the other pages are then still hidden, and the
    // ShowPage call at the end does nothing.
    CWnd* shown = nullptr;
    switch (view) {
    case VIEW_ID_NO_ADAPTER: shown = g_pNoAdapterView; break;
    case VIEW_ID_STATION_SET: shown = g_pStatusPage; break;
    case VIEW_ID_WPS_SET: shown = g_pWpsPage; break;
    default: shown = g_pSoftAPPage; break;
    }
    CWnd* pages[] = {g_pNoAdapterView, g_pStatusPage, g_pSurveyPage, g_pProfilePage, g_pWpsPage, g_pSoftAPPage};
    for (CWnd* page : pages) {
        // The chosen page is skipped rather than hidden and shown again, so it does not flicker
        // when it is already on view.
        if (page != shown)
            ShowPage(page, false);
    }
    // For the no-adapter and station views the editor is only hidden: g_EditorDone and
    // g_EditorResult stay as they are, so a wait for the edit goes on. The WPS and AP views end
    // the edit through CloseEditor. The test relies on the order of the view ids.
    if (view <= VIEW_ID_STATION_SET)
        ShowPage(g_pProfileEditor, false);
    else
        CloseEditor();
    ShowPage(shown, true);

    // In the station and WPS views all five buttons work, in the AP view only Soft AP does, and
    // without an adapter none does.
    const bool stationButtons = view == VIEW_ID_STATION_SET || view == VIEW_ID_WPS_SET;
    for (CButtonST* button : {&m_StatusButton, &m_SurveyButton, &m_ProfileButton, &m_WpsButton}) {
        if (button->m_hWnd)
            button->EnableWindow(stationButtons);
    }
    if (m_SoftApButton.m_hWnd)
        m_SoftApButton.EnableWindow(view != VIEW_ID_NO_ADAPTER);
}

void CTandrelDlg::UpdateStationView()
{
    WriteLog("************ Update Station View *************\n");
    // False only when g_WzcActive and g_OsAtLeastXP are both true. It is set before ShowView, so
    // the pages are shown with the new value in place.
    g_ViewWzcOff = !(g_WzcActive && g_OsAtLeastXP);
    ShowView(VIEW_ID_STATION_SET);
}

void CTandrelDlg::UpdateAPView()
{
    WriteLog("************ Update AP View *************\n");
    while (bStopTimer)
        SleepDispatching(100);
    // Tested after the wait, since the library may have been stopped in the meantime; the view
    // then stays as it is.
    if (bProtocolDriverInitialized)
        ShowView(VIEW_ID_AP_SET);
}

// ---- Notices ------------------------------------------------------------------------

LRESULT CTandrelDlg::OnAuthEvent(WPARAM code, LPARAM)
{
    // Code 11 silences the notice until a 0 or 10 arrives; code 8 shows it if it is not silenced,
    // a default profile exists and the user is not logged off. For example, the codes 11, 8, 0, 8
    // give one balloon, for the second 8.
    switch (code) {
    case 0:
    case 10:
        m_bAuthNoticeOff = false;
        break;
    case 8:
        if (!m_bAuthNoticeOff) {
            if (const ProfileRecord* profile = GetDefaultProfile()) {
                if (!g_UserLoggedOff)
                    ShowBalloon(std::string(GetProfileEapName(profile)) + " is authenticated");
            }
        }
        break;
    case 11:
        m_bAuthNoticeOff = true;
        break;
    default:
        break;
    }
    return 0;
}

void CTandrelDlg::ShowBalloon(const std::string& text)
{
    auto* balloon = new CTBalloon;
    g_pBalloon = balloon;
    SetBalloonText(text);
    balloon->m_nShowTime = 2000;
    balloon->Show();
}

void CTandrelDlg::ShowProgressText(const std::string& caption, const std::string& text, int seconds)
{
    // The pop-up and its timer belong to this window's thread: a worker's call goes there;
    // without the window there is none to show it on.
    if (!m_hWnd)
        return;
    if (::GetWindowThreadProcessId(m_hWnd, nullptr) != ::GetCurrentThreadId()) {
        // The lambda holds copies of both strings, since the worker's own may be gone when it
        // runs. It calls this method again on the window's thread, where the thread test passes
        // and the pop-up is started.
        PostCall([this, caption, text, seconds] { ShowProgressText(caption, text, seconds); });
        return;
    }
    if (CProgressDig* progress = g_pProgress.load())
        progress->StartProgress(caption, text, seconds);
}

// ---- Closing and the exit -----------------------------------------------------------

void CTandrelDlg::OnClose()
{
    if (HWND companion = ::FindWindowA("Zid1U", "Zid1U"))
        ::PostMessageA(companion, WM_DESTROY, 0, 0);
    RememberPlacement();
    // Closing only hides the window: the timer, the workers and the library go on running. The
    // program ends through OnQuit and OnMyClose.
    g_StartHidden = true;
    ShowWindow(SW_HIDE);
}

void CTandrelDlg::RememberPlacement()
{
    CRect r;
    GetWindowRect(&r);
    g_WindowLeft = r.left;
    g_WindowTop = r.top;
    g_WindowWidth = r.Width();
    g_WindowHeight = r.Height();
}

void CTandrelDlg::OnSysCommand(UINT id, LPARAM lp)
{
    // Windows uses the low four bits of the command id for itself, so they are masked off before
    // the comparison: 0xF063 becomes 0xF060, which is SC_CLOSE.
    if ((id & 0xFFF0) == SC_CLOSE)
        OnClose();
    else
        Default();
}

void CTandrelDlg::StopRunningLinkThread()
{
    // The engine's stop sequence: every run ends at its next test, bounded wait.
    if (g_pLinkThread.load() && !g_LinkThreadDone.IsSet())
        StopLinkProfileThread();
}

// The exit's stop of the workers that the link stop leaves: they see g_ProgramExiting, a WPS
// run ends as Cancel ends it, and the profile list's saves are written.
void CTandrelDlg::StopWorkersForExit()
{
    // Set before the WPS run is cancelled and the saves are flushed, so workers can see the exit
    // from the start. A normal quit comes through here twice, from OnQuit and from OnMyClose; the
    // second time the profile page's window is already gone and FlushProfiles does nothing.
    g_ProgramExiting = true;
    if (g_pWpsPage && g_pWpsPage->IsWindow() && (g_WpsPinRun.IsSet() || g_WpsPbcRun.IsSet()))
        g_pWpsPage->OnClickedCancel();
    FlushProfiles();
}

void CTandrelDlg::OnQuit()
{
    // Wakes a thread that is waiting for the profile editor, which could otherwise hold up the
    // wait for the workers below.
    g_EditorDone.SetEvent();
    StopWorkersForExit();
    if (g_SwMode != 2 && g_SwMode != 3)
        StopRunningLinkThread();
    // No worker is left inside the library when it stops.
    WaitForWorkersAtExit({g_LinkThreadDone, g_SurveyIdle, g_SwitchToStationIdle, g_SwitchToAPIdle, g_PublicNicIdle});
    // Stopped before the library is, so that the timer does not go on ticking while the adapter is
    // being closed.
    KillTimer(kMainTimerId);
    CloseAdapterSelected();
    if (ShowFlag) {
        ShowFlag = false;
        DeleteTrayIcon();
    }
    // Posted rather than called, so this handler returns first and the second half of the exit
    // runs from the message loop.
    PostMessage(WM_MYCLOSE);
}

// The profile list's running and pending saves are written before the library stops.
void CTandrelDlg::FlushProfiles()
{
    // The page writes its saves as its window is destroyed. The page object stays, without a
    // window, so later ShowPage calls pass over it.
    if (g_pProfilePage && g_pProfilePage->IsWindow())
        g_pProfilePage->DestroyWindow();
}

void CTandrelDlg::CloseAdapterSelected()
{
    WriteLog(">>**CTandrelView::CloseAdapterSelected**");
    // The flag lets the library be stopped once: OnQuit, OnMyClose and OnDestroy all test it, and
    // whichever comes first clears it. The disassociation has to come before QV_Stop, while the
    // library still runs.
    if (bProtocolDriverInitialized) {
        QV_Disassociate();
        QV_Stop();
        bProtocolDriverInitialized = false;
        g_SettleDelay = true;
    }
    WriteLog("<<**CTandrelView::CloseAdapterSelected**");
}

LRESULT CTandrelDlg::OnMyClose(WPARAM, LPARAM)
{
    // A further WM_MYCLOSE, for instance from a second Quit, is dropped here, so the waits, the
    // stop and DestroyWindow are not entered again.
    if (m_bInMyClose)
        return 0;
    m_bInMyClose = true;
    WriteLog(">>**CMainFrame::OnMyClose**");
    // Saves the placement while the window still exists, and hides it so that the waits below are
    // not seen as a frozen window.
    OnClose();
    StopWorkersForExit();
    if (!QV_AP_GetIsAPMode())
        StopRunningLinkThread();

    std::string wizard = ReadIniString(g_StringIniPath.c_str(), "PopupMEMU", "QV-Set", "QV-Set");
    HWND wizardWindow = wizard.empty() ? nullptr : ::FindWindowA(nullptr, wizard.c_str());
    // Guards against a title in the ini file that matches this window, which would otherwise send
    // WM_CLOSE to itself.
    if (wizardWindow && wizardWindow != m_hWnd) {
        WriteLog(">> Exit QV-Set");
        ::PostMessageA(wizardWindow, WM_CLOSE, 0, 0);
        WriteLog(">> Exit QV-Set");
    }

    WriteLog(">> Wait all thread to terminate");
    // Waits for the same five events as OnQuit and for two more, g_ExitWaitA and g_ExitWaitB. It
    // has to come before QV_Stop, which a worker could otherwise still be using.
    WaitForWorkersAtExit({g_ExitWaitB, g_ExitWaitA, g_LinkThreadDone, g_SurveyIdle, g_SwitchToStationIdle,
                          g_SwitchToAPIdle, g_PublicNicIdle});
    WriteLog("<< Wait all thread to terminate");
    // After OnQuit the flag is already false and this is skipped; it does its work when WM_MYCLOSE
    // arrives by another way. Clearing the flag here also keeps OnDestroy, which DestroyWindow
    // sets off, from stopping the library again.
    if (bProtocolDriverInitialized) {
        bProtocolDriverInitialized = false;
        WriteLog(">> QV_Stop");
        QV_Stop();
        WriteLog("<< QV_Stop");
    }
    // Ends the modal loop, and so the program.
    DestroyWindow();
    WriteLog("<<**CMainFrame::OnMyClose**");
    return 0;
}

void CTandrelDlg::OnDestroy()
{
    // Covers a window that is destroyed without OnQuit. After a normal quit the timer is already
    // gone and CloseAdapterSelected only writes its log lines.
    KillTimer(kMainTimerId);
    CloseAdapterSelected();
    Default();
}

// ---- Painting -----------------------------------------------------------------------

void CTandrelDlg::OnPaint()
{
    // Only the minimized window is drawn by hand, as its icon; otherwise the default handling
    // paints the dialog.
    if (!IsIconic()) {
        Default();
        return;
    }
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    CRect r;
    GetClientRect(&r);
    // Centres the icon, with the 1 rounding an odd gap up: a 32-pixel icon in a width of 36 starts
    // at 2, and in 37 at 3.
    const int x = (r.Width() - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (r.Height() - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
    dc.DrawIcon(x, y, m_hIcon);
}

HCURSOR CTandrelDlg::OnQueryDragIcon()
{
    return static_cast<HCURSOR>(m_hIcon);
}

BOOL CTandrelDlg::OnEraseBkgnd(CDC* dc)
{
    // Has to come before the SetBk calls, which give the buttons this device context as the source
    // of their background.
    theApp.m_Background.PaintBackground(this, dc);
    // The picture buttons show the painted background where their pictures are transparent.
    for (CButtonST* button : {&m_StatusButton, &m_SurveyButton, &m_ProfileButton, &m_WpsButton, &m_SoftApButton})
        button->SetBk(dc);
    // Tells Windows that the background is done, so it does not erase it again with the class
    // brush.
    return TRUE;
}

HBRUSH CTandrelDlg::OnCtlColor(CDC* dc, CWnd* control, UINT kind)
{
    HBRUSH brush = CDialog::OnCtlColor(dc, control, kind);
    const int id = control ? control->GetDlgCtrlID() : 0;
    if (id == IDC_PAGE_FRAME || id == IDC_HELP_FRAME) {
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(kFrameText);
        // The null brush paints nothing, so the skin picture stays visible behind the two frames.
        // It is a stock object and needs no deleting.
        return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
    }
    return brush;
}
