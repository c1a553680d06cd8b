// The main window by its messages: the pages it creates, the views, the page buttons, the
// tray icon, its click and its menu, the authentication notices, the keys it swallows and
// the orderly exit.
#include "tests/app/MainWindowFixture.h"

#include "app/Balloon.h"
#include "app/TandrelApp.h"
#include "engine/Calvora.h"
#include "engine/Globals.h"
#include "engine/LinkThread.h"
#include "engine/Log.h"
#include "engine/ProfileStore.h"
#include "engine/Settings.h"
#include "pages/Help.h"
#include "pages/NetworkProperty.h"
#include "pages/NoAdapterView.h"
#include "pages/SoftAP.h"
#include "pages/WLanAvailableNetworkPage.h"
#include "pages/WLanGeneralPage.h"
#include "pages/WLanNormalSCPage.h"
#include "pages/WLanProfilePage.h"
#include "resources/resource.h"
#include "sim/SimControl.h"
#include "tests/support/SimAdapter.h"

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace {
// One adapter in station mode and one open network. The exit tests search this text for
// "Mode=station" and replace it to get an access point, so that part must stay as it is.
const char kAdapterScenario[] =
    "[World]\nTimeScale=0\n[Adapter1]\nName={6B1F0C2A-5D3E-4A7B-9C21-0E8F4A6D3B10}\nMode=station\n"
    "[Network1]\nSsid=CafeOpen\nBssid=00:1A:2B:3C:00:01\nChannel=1\nSecurity=open\n";

// IsWindowVisible also looks at the parents, so a page counts as hidden while the main window is
// hidden, whatever its own style says.
bool Visible(CWnd* page) { return page && page->m_hWnd && page->IsWindowVisible(); }

// Asks the shell by a modification without flags: it changes nothing, and it fails when the shell
// holds no icon with this window and ID. The answer is therefore independent of ShowFlag, which is
// just the program's own belief.
bool HasTrayIcon(HWND window)
{
    NOTIFYICONDATAA data = {};
    data.cbSize = NOTIFYICONDATAA_V3_SIZE;
    data.hWnd = window;
    data.uID = kTrayIconId;
    return ::Shell_NotifyIconA(NIM_MODIFY, &data) != FALSE;
}

// Another program's window that bears the main window's title: nothing of ours may act on it.
class Decoy {
public:
    explicit Decoy(const char* title)
    {
        // A second decoy in the same process finds the class already registered; the window is
        // then made from the existing class, so the result of the registration does not matter.
        WNDCLASSA cls = {};
        cls.lpfnWndProc = &Decoy::Proc;
        cls.hInstance = ::GetModuleHandleA(nullptr);
        cls.lpszClassName = "TandrelTestDecoy";
        ::RegisterClassA(&cls);
        m_hWnd = ::CreateWindowExA(0, cls.lpszClassName, title, WS_POPUP, 300, 300, 200, 100, nullptr, nullptr,
                                   cls.hInstance, nullptr);
        // The counter is shared by all decoys, so each new one starts it again from 0.
        s_closes = 0;
    }
    ~Decoy() { ::DestroyWindow(m_hWnd); }
    CRect Rect() const
    {
        CRect r;
        ::GetWindowRect(m_hWnd, &r);
        return r;
    }
    static int Closes() { return s_closes; }
    HWND m_hWnd;

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
    {
        // Counts close requests that were meant for the main window. The message has no further
        // effect here, so the decoy stays until its destructor destroys it.
        if (msg == WM_MYCLOSE)
            ++s_closes;
        return ::DefWindowProcA(hwnd, msg, wp, lp);
    }
    static inline int s_closes = 0;
};

// The main window's pages in the order the views table names them.
std::vector<CWnd*> Pages()
{
    // The order fixes the digits of ShownPages and of the expected strings in the tables; a page
    // inserted here shifts them all.
    return {g_pNoAdapterView, g_pStatusPage, g_pSurveyPage, g_pProfilePage, g_pWpsPage, g_pSoftAPPage};
}

class MainWindow : public MainWindowTest {
protected:
    std::vector<CButtonST*> Buttons()
    {
        return {&dlg_->m_StatusButton, &dlg_->m_SurveyButton, &dlg_->m_ProfileButton, &dlg_->m_WpsButton,
                &dlg_->m_SoftApButton};
    }
    // The page and station-view buttons as the views table gives them.
    std::string ButtonStates()
    {
        // One digit for each button in the order of Buttons, 1 for enabled: "00001" means that the
        // Soft AP button alone can be pressed.
        std::string states;
        for (CButtonST* b : Buttons())
            states += b->IsWindowEnabled() ? '1' : '0';
        return states;
    }
    std::string ShownPages()
    {
        // One digit for each page in the order of Pages: "011000" means that the status and survey
        // pages show together. The editor and the help panel are not among them and are checked
        // separately.
        std::string shown;
        for (CWnd* page : Pages())
            shown += Visible(page) ? '1' : '0';
        return shown;
    }
    // Opens the editor as a page would: its done event reset, shown on the frame.
    static void OpenEditor()
    {
        // The event, the result and the ad hoc box get the opposite of what a cancelled editor
        // leaves, so that EditorClosedAsCancel cannot hold by accident.
        g_EditorDone.ResetEvent();
        g_EditorResult = 1;
        g_pProfileEditor->CheckDlgButton(IDC_ADHOC, BST_CHECKED);
        g_pProfileEditor->ShowWindow(SW_SHOW);
    }
    static bool EditorClosedAsCancel()
    {
        // Hiding the window alone is not enough: whoever waits for the editor needs the event and
        // the result 0, and the box must be cleared for the next opening.
        return g_EditorDone.IsSet() && g_EditorResult == 0 && !Visible(g_pProfileEditor) &&
               g_pProfileEditor->IsDlgButtonChecked(IDC_ADHOC) == BST_UNCHECKED;
    }
};
}  // namespace

TEST_F(MainWindow, CreatesItsPagesOnTheFramesAndStartsOnTheNoAdapterView)
{
    CWnd* all[] = {g_pStatusPage, g_pSurveyPage, g_pProfilePage, g_pProfileEditor,
                   g_pWpsPage,    g_pHelpPanel,  g_pNoAdapterView, g_pSoftAPPage};
    CRect frame = RectInMain(dlg_->m_PageFrame), help = RectInMain(dlg_->m_HelpFrame);
    for (CWnd* page : all) {
        ASSERT_TRUE(page && page->m_hWnd);
        EXPECT_EQ(::GetParent(page->m_hWnd), dlg_->m_hWnd);
        // The help panel has a frame of its own; the other seven pages lie on top of each other on
        // the page frame, which is why showing one means hiding others.
        EXPECT_EQ(RectInMain(page->m_hWnd), page == g_pHelpPanel ? help : frame);
    }
    EXPECT_EQ(ShownPages(), "100000") << "no-adapter, status, survey, profile, WPS, Soft AP";
    EXPECT_TRUE(Visible(g_pHelpPanel));
    EXPECT_FALSE(Visible(g_pProfileEditor));
    EXPECT_EQ(ButtonStates(), "00000");
    EXPECT_TRUE(g_EditorDone.IsSet());
    EXPECT_EQ(dlg_->GetWindowText(), "Window test");
    char stored[255] = {};
    // The title from the settings file must also have been written to the stored settings, not
    // just to the caption.
    ReadSetting("TandrelTitle", stored, kTandrelKey, sizeof stored);
    EXPECT_STREQ(stored, "Window test");
    EXPECT_EQ(dlg_->m_SurveyButton.GetWindowText(), "Survey");

    // A new main window gives the same page objects new windows.
    CWnd* status = g_pStatusPage;
    ASSERT_NO_FATAL_FAILURE(CreateMainWindow());
    EXPECT_EQ(g_pStatusPage, status);
    EXPECT_EQ(::GetParent(g_pStatusPage->m_hWnd), dlg_->m_hWnd);
}

TEST_F(MainWindow, ATitleTooLongForTheTitleBufferIsCut)
{
    WriteSettingsFile("[WLan Utility]\r\nTandrelTitle=" + std::string(400, 'T') + "\r\n");
    ASSERT_NO_FATAL_FAILURE(CreateMainWindow());
    // 400 characters go in and 254 remain, followed by the terminating null; the caption is made
    // from the cut text.
    EXPECT_EQ(std::string(g_WindowTitle), std::string(254, 'T'));
    EXPECT_EQ(dlg_->GetWindowText(), std::string(254, 'T'));
}

TEST_F(MainWindow, WithoutATitleTheWindowKeepsItsCaption)
{
    WriteSettingsFile("[WLan Utility]\r\n");
    // The window that SetUp made has already filled the buffer with "Window test", which would
    // otherwise serve as the title again.
    g_WindowTitle[0] = '\0';  // as read from a registry without a title
    ASSERT_NO_FATAL_FAILURE(CreateMainWindow());
    EXPECT_EQ(dlg_->GetWindowText(), "Tandrel");
}

// ---- views ----
struct ViewCase {
    int view;
    const char* shown;    // no-adapter, status, survey, profile, WPS, Soft AP
    const char* buttons;  // 1001, 1002, 1003, 1004, 1007
    bool editorClosed;    // closed as by a page button (else only hidden)
};

class Views : public MainWindow, public testing::WithParamInterface<ViewCase> {};

TEST_P(Views, ShowTheirPageAndEnableTheirButtons)
{
    const ViewCase& c = GetParam();
    // Together with the next two steps this gives the pages "011000", the buttons "11111" and an
    // open editor. A view that is not in the table must leave exactly that.
    dlg_->ShowView(VIEW_ID_STATION_SET);  // a state no case starts in alone
    g_pSurveyPage->ShowWindow(SW_SHOW);
    OpenEditor();

    dlg_->ShowView(c.view);
    EXPECT_EQ(ShownPages(), c.shown);
    EXPECT_EQ(ButtonStates(), c.buttons);
    // For 4 and -1 the editor must not be touched either, so the checks of a closed or hidden
    // editor do not apply.
    if (c.view < 0 || c.view > 3)
        return;
    EXPECT_FALSE(Visible(g_pProfileEditor));
    // Views 0 and 1 hide the editor but leave its event reset, so an edit in progress is not
    // reported as finished; views 2 and 3 end it as a cancel.
    EXPECT_EQ(g_EditorDone.IsSet(), c.editorClosed);
    if (c.editorClosed) {
        EXPECT_TRUE(EditorClosedAsCancel());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Views, testing::Values(
    ViewCase{0, "100000", "00000", false},
    ViewCase{1, "010000", "11111", false},
    ViewCase{2, "000010", "11111", true},
    ViewCase{3, "000001", "00001", true},
    ViewCase{4, "011000", "11111", false},   // not a view: nothing changes
    ViewCase{-1, "011000", "11111", false}),
    [](const testing::TestParamInfo<ViewCase>& info) {
        // Test names may hold letters, digits and underscores, so the minus sign of -1 has to be
        // spelt out.
        return info.param.view < 0 ? std::string("Minus1") : "View" + std::to_string(info.param.view);
    });

// ---- page buttons ----
struct ButtonCase {
    const char* name;
    int id;
    const char* shown;     // no-adapter, status, survey, profile, WPS, Soft AP
    const char* helpText;  // null: the help text stays
};

class PageButtons : public MainWindow, public testing::WithParamInterface<ButtonCase> {};

TEST_P(PageButtons, ShowTheirPageCloseTheEditorAndSetTheHelpText)
{
    const ButtonCase& c = GetParam();
    dlg_->ShowView(VIEW_ID_STATION_SET);
    // A marker text: if it is still there after the click, the button left the help alone, as the
    // status button does.
    g_pHelpPanel->SetHelpText("before");
    OpenEditor();
    // Set beforehand so that a reset can be seen: the profile button turns it to FALSE, and the
    // other four must leave it TRUE.
    g_pProfileEditor->m_bSimpleView = TRUE;

    // The same message a real click sends to the parent: the control's ID with BN_CLICKED in
    // wParam and its window handle in lParam.
    dlg_->SendMessage(WM_COMMAND, MAKEWPARAM(c.id, BN_CLICKED), reinterpret_cast<LPARAM>(dlg_->GetDlgItem(c.id)->m_hWnd));
    EXPECT_EQ(ShownPages(), c.shown);
    EXPECT_TRUE(EditorClosedAsCancel());
    EXPECT_EQ(g_pHelpPanel->m_Text.GetWindowText(), c.helpText ? c.helpText : "before");
    EXPECT_EQ(g_pProfileEditor->m_bSimpleView, c.id == IDC_PROFILE_BUTTON ? FALSE : TRUE);
}

INSTANTIATE_TEST_SUITE_P(Table, PageButtons, testing::Values(
    ButtonCase{"Status", IDC_STATUS_BUTTON, "010000", nullptr},
    ButtonCase{"Survey", IDC_SURVEY_BUTTON, "001000",
               "Double-click on the SSID you would like to connect with. Please enter in the encryption when the "
               "Wi-Fi connection is secured."},
    ButtonCase{"Profile", IDC_PROFILE_BUTTON, "000100",
               "This shows the profile(s) of the Wi-Fi connection(s). Users can Add, Remove, Edit, and Duplicate "
               "the profile."},
    ButtonCase{"Wps", IDC_WPS_BUTTON, "000010",
               "PIN and PBC are the connecting methods of WPS. Users can choose the technique according to their "
               "need.\n(The PIN code is varied while re-entering this page)"},
    ButtonCase{"SoftAp", IDC_SOFTAP_BUTTON, "000001", "This is Soft AP"}),
    [](const testing::TestParamInfo<ButtonCase>& info) { return std::string(info.param.name); });

TEST_F(MainWindow, TheStationViewShowsThePageButtonsOnTheBackground)
{
    dlg_->ShowView(VIEW_ID_STATION_SET);
    Screenshot shot = CaptureWindow(dlg_->m_hWnd);
    shot.Save("tandrel-station-view");
    CRect button = RectInMain(dlg_->m_StatusButton);
    // The picture's plate, drawn over the background picture; its magenta corners never show.
    COLORREF plate = shot.At(button.left + 6, button.top + button.Height() / 2);
    EXPECT_NE(plate, RGB(255, 0, 255));
    // Magenta marks the transparent parts of the button picture, so a single pixel of it means
    // that the corners were drawn instead of left out.
    EXPECT_EQ(shot.Count(button, RGB(255, 0, 255)), 0);
    EXPECT_GT(shot.Count(button, RGB(0x7E, 0x7E, 0x7E)), 10) << "the caption in grey";
    // The background picture covers the whole client area, also around the page and help
    // frames and in the bottom right corner.
    CRect client, page = RectInMain(dlg_->m_PageFrame), help = RectInMain(dlg_->m_HelpFrame);
    dlg_->GetClientRect(&client);
    // Four points 5 pixels away from an edge or a frame: the bottom right corner, the right margin
    // below the help frame, the bottom margin right of the page frame, and the bottom left corner.
    for (CPoint p : {CPoint(client.right - 5, client.bottom - 5), CPoint(client.right - 5, help.bottom + 5),
                     CPoint(page.right + 5, client.bottom - 5), CPoint(client.left + 5, client.bottom - 5)}) {
        // The same coordinates are used in the bitmap and in the window, so the comparison also
        // proves that the picture is drawn unscaled from the client area's origin.
        COLORREF picture = BitmapPixel(theApp.m_Background.bitmap, p.x, p.y);
        // CLR_INVALID comes back for a point outside the bitmap; without this check a picture that
        // is too small would show up as a mere colour difference.
        EXPECT_NE(picture, CLR_INVALID) << "the picture ends before " << p.x << "," << p.y;
        EXPECT_NE(picture, RGB(255, 255, 255)) << p.x << "," << p.y;
        EXPECT_EQ(shot.At(p.x, p.y), picture) << p.x << "," << p.y;
    }
}

// ---- the tray ----
TEST_F(MainWindow, TheIconShowsTheAdapterStateAndComesBackAfterAFailedUpdate)
{
    // SetUp left ShowFlag false, so this first update adds the icon rather than modifying it. With
    // no adapter counted, the tip says so.
    dlg_->UpdateTrayIcon();
    EXPECT_TRUE(ShowFlag);
    EXPECT_TRUE(HasTrayIcon(dlg_->m_hWnd));
    EXPECT_STREQ(g_TrayIconData.szTip, "no TQ318n");
    EXPECT_EQ(g_TrayIconData.uCallbackMessage, WM_TRAY_NOTIFY);

    // The shell lost the icon: the update fails once, and the next one adds it again.
    NOTIFYICONDATAA gone = g_TrayIconData;
    // The icon is removed behind the program's back: ShowFlag stays true, so the next update still
    // tries to modify an icon that is gone.
    ASSERT_TRUE(::Shell_NotifyIconA(NIM_DELETE, &gone));
    dlg_->UpdateTrayIcon();
    EXPECT_FALSE(ShowFlag);
    dlg_->UpdateTrayIcon();
    EXPECT_TRUE(ShowFlag);
    EXPECT_TRUE(HasTrayIcon(dlg_->m_hWnd));

    // A restarted shell: the icon is added at once.
    ASSERT_TRUE(::Shell_NotifyIconA(NIM_DELETE, &gone));
    // Registering the same name gives the same message number in every program, so this is the
    // number the shell broadcasts after it has started again.
    dlg_->SendMessage(::RegisterWindowMessageA("TaskbarCreated"));
    EXPECT_TRUE(HasTrayIcon(dlg_->m_hWnd));

    // No icon wanted: it goes.
    UpDateTrayIcon = false;
    // ShowFlag was left true by the steps above or not, but the shell's own answer below decides
    // whether the icon is really gone.
    dlg_->UpdateTrayIcon();
    EXPECT_FALSE(ShowFlag);
    EXPECT_FALSE(HasTrayIcon(dlg_->m_hWnd));
}

TEST_F(MainWindow, TheMainTimerAddsTheIconInTheNotificationArea)
{
    // The access-point icon is this test's own among the icons of other programs.
    bProtocolDriverInitialized = true;
    g_SwMode = 2;
    // SetUp stopped this timer. With a tick every 500 ms, the 5000 ms of the wait leave room for
    // about ten attempts.
    dlg_->SetTimer(kMainTimerId, 500);
    ASSERT_TRUE(WaitFor([&] { return ShowFlag; }, 5000));
    EXPECT_EQ(std::string(g_TrayIconData.szTip), "TQ318n is AP Mode \n");
    HWND taskbar = ::FindWindowA("Shell_TrayWnd", nullptr);
    ASSERT_NE(taskbar, nullptr);
    // More than 20 pixels of the colour are required, so that a few stray pixels of other icons do
    // not count. The same condition ends the wait and judges the final picture.
    auto showsIcon = [](const Screenshot& shot) {
        RECT all = {0, 0, shot.width, shot.height};
        return shot.Count(all, RGB(60, 66, 74)) > 20;  // the access point's base
    };
    Screenshot tray = CaptureWhen(taskbar, showsIcon);
    tray.Save("tandrel-tray-icon");
    EXPECT_TRUE(showsIcon(tray)) << "no access-point icon in the notification area";
}

TEST_F(MainWindow, TheDisabledIconKeepsTheTipWithinTheOldShellsLimit)
{
    dlg_->UpdateTrayIcon();
    ASSERT_TRUE(ShowFlag);
    // Longer than the tip can hold. The tip keeps 49 characters of the name, and " is Disable"
    // adds 11, so the text has 60 characters and the cut at 63 removes nothing: both system codes
    // expect the same tip.
    g_ModelName = std::string(80, 'M');
    g_OsCode = 106;
    dlg_->UpdateTrayIconDisabled();
    EXPECT_TRUE(ShowFlag);
    EXPECT_EQ(std::string(g_TrayIconData.szTip), (std::string(49, 'M') + " is Disable").substr(0, 63));
    g_OsCode = 110;
    dlg_->UpdateTrayIconDisabled();
    EXPECT_EQ(std::string(g_TrayIconData.szTip), std::string(49, 'M') + " is Disable");
}

struct PlacementCase {
    const char* name;
    // With 0 the click moves the window back to where it was closed; with 1 it shows the window
    // wherever it is now.
    int uiType;
    bool moved;  // to the remembered placement
};

class TrayClick : public MainWindow, public testing::WithParamInterface<PlacementCase> {};

TEST_P(TrayClick, AfterACloseShowsTheWindowAtItsRememberedPlacement)
{
    UIType = GetParam().uiType;
    // The placement to be remembered when the window is closed. MoveWindow takes a width and a
    // height, CRect takes edges: 60 + 880 = 940 and 50 + 700 = 750.
    dlg_->MoveWindow(60, 50, 880, 700);
    dlg_->SendMessage(WM_CLOSE);
    ASSERT_FALSE(dlg_->IsWindowVisible());
    EXPECT_TRUE(g_StartHidden);
    dlg_->MoveWindow(5, 5, 600, 500);  // somewhere else while hidden
    // Has the title of the main window, so code that looked its window up by title could move this
    // one instead.
    Decoy decoy(g_WindowTitle);
    CRect decoyRect = decoy.Rect();

    // Single and double click must do the same, so the window is hidden again before each of them.
    for (UINT click : {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}) {
        dlg_->ShowWindow(SW_HIDE);
        dlg_->SendMessage(WM_TRAY_NOTIFY, kTrayIconId, click);
        EXPECT_TRUE(dlg_->IsWindowVisible());
        EXPECT_FALSE(g_StartHidden);
        CRect r;
        dlg_->GetWindowRect(&r);
        EXPECT_EQ(r, GetParam().moved ? CRect(60, 50, 940, 750) : CRect(5, 5, 605, 505));
    }
    EXPECT_EQ(decoy.Rect(), decoyRect) << "another window of the same title was moved";
}

INSTANTIATE_TEST_SUITE_P(Table, TrayClick, testing::Values(PlacementCase{"Standard", 0, true},
                                                           PlacementCase{"UiType1", 1, false}),
                         [](const testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

// The tray menu, read while it is up: its texts and whether Quit can be chosen.
struct MenuSeen {
    // Tells a menu that was read from one that did not appear; without it, empty texts would be
    // the sole hint.
    bool shown = false;
    std::string config, quit;
    UINT quitState = 0;
};
// A timer callback gets no pointer of the caller's choice, so the result is passed through a
// global.
MenuSeen g_menuSeen;

// Runs from the menu's own message loop while the test's SendMessage is still waiting. It finds
// the open menu by the system's menu class, copies what the test needs and closes the menu, which
// lets SendMessage return.
void CALLBACK ReadTrayMenu(HWND, UINT, UINT_PTR id, DWORD)
{
    HWND menuWindow = ::FindWindowA("#32768", nullptr);
    // The menu handle belongs to the pop-up's window and is asked for by message. If the menu is
    // not up yet, the function returns with the timer still running and tries again at the next
    // tick.
    HMENU menu = menuWindow ? reinterpret_cast<HMENU>(::SendMessageA(menuWindow, MN_GETHMENU, 0, 0)) : nullptr;
    if (!menu)
        return;
    ::KillTimer(nullptr, id);
    char text[64] = {};
    ::GetMenuStringA(menu, ID_TRAY_CONFIG, text, sizeof text, MF_BYCOMMAND);
    g_menuSeen.config = text;
    ::GetMenuStringA(menu, ID_TRAY_QUIT, text, sizeof text, MF_BYCOMMAND);
    g_menuSeen.quit = text;
    // Read while the menu is still open, since the greying is decided for each showing of the
    // menu.
    g_menuSeen.quitState = ::GetMenuState(menu, ID_TRAY_QUIT, MF_BYCOMMAND);
    g_menuSeen.shown = true;
    ::EndMenu();
}

class TrayMenu : public MainWindow, public testing::WithParamInterface<bool> {};

TEST_P(TrayMenu, GreysQuitWhileTheEditorIsOpen)
{
    const bool editorOpen = GetParam();
    if (editorOpen)
        OpenEditor();
    // The parameter runs share this global, so the result of the run before is dropped first.
    g_menuSeen = {};
    // Must be started before the menu opens: the thread is busy in the menu's loop from then on,
    // and just the timer can get in to close it.
    UINT_PTR timer = ::SetTimer(nullptr, 0, 20, ReadTrayMenu);
    dlg_->SendMessage(WM_TRAY_NOTIFY, kTrayIconId, WM_RBUTTONDOWN);  // returns when the menu closes
    ::KillTimer(nullptr, timer);
    ASSERT_TRUE(g_menuSeen.shown);
    EXPECT_EQ(g_menuSeen.config, "Open Config Utility");
    EXPECT_EQ(g_menuSeen.quit, "Quit");
    // The state holds several flags, so the grey bit is masked out and turned into a bool before
    // it is compared.
    EXPECT_EQ((g_menuSeen.quitState & MF_GRAYED) != 0, editorOpen);
    EXPECT_TRUE(dlg_->IsWindow()) << "nothing was chosen";
}

INSTANTIATE_TEST_SUITE_P(Editor, TrayMenu, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Open" : "Closed");
                         });

TEST_F(MainWindow, OpenConfigShowsTheWindowOnlyWithAnAdapter)
{
    dlg_->SendMessage(WM_CLOSE);
    dlg_->SendMessage(WM_COMMAND, ID_TRAY_CONFIG);
    EXPECT_FALSE(dlg_->IsWindowVisible()) << "no adapter";
    EXPECT_TRUE(DeviceOffSW);

    // The adapter appears in the world while the window is hidden. The command looks for adapters
    // itself, so no timer tick or restart is needed before the second try.
    ASSERT_TRUE(Sim_ResetWorld(kAdapterScenario));
    dlg_->SendMessage(WM_COMMAND, ID_TRAY_CONFIG);
    EXPECT_TRUE(dlg_->IsWindowVisible());
    EXPECT_FALSE(DeviceOffSW);
    EXPECT_EQ(nAdapterCount, 1);
}

// ---- authentication notices ----
struct AuthCase {
    const char* name;
    // Sent to the same window one after the other, because a code can change what a later one
    // does: after 11 the code 8 shows nothing, until 0 or 10 lifts the suppression.
    std::vector<WPARAM> codes;  // posted in order
    bool defaultProfile;
    bool loggedOff;
    bool notice;
};

class AuthEvents : public MainWindow, public testing::WithParamInterface<AuthCase> {};

TEST_P(AuthEvents, ShowANoticeForTheDefaultProfileUnlessSuppressed)
{
    const AuthCase& c = GetParam();
    std::strcpy(g_DriverPath, "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972}\\0007");
    ProfileRecord list[2] = {};
    std::strcpy(list[0].ProfileName, "Office");
    std::strcpy(list[0].Ssid, "Office");
    list[0].SetUse8021X(1);
    list[0].SetEapMethod(2);
    // The notice belongs to the default profile. Without the mark, code 8 has no profile to speak
    // of and nothing is shown.
    list[0].SetDefault(c.defaultProfile);
    std::strcpy(list[1].ProfileName, "Cafe");
    WriteProfileList(list, 2);
    g_UserLoggedOff = c.loggedOff;

    for (WPARAM code : c.codes)
        EXPECT_EQ(dlg_->SendMessage(WM_AUTH_EVENT, code), 0);
    // SetUp and TearDown leave no pop-up behind, so a pointer here can come from these codes
    // alone.
    ASSERT_EQ(g_pBalloon != nullptr, c.notice);
    if (c.notice) {
        // The name in the text comes from the EAP method stored in the default profile above.
        EXPECT_EQ(g_pBalloon->m_strText, "EAP-TLS is authenticated");
        // The main window sets its own show time in milliseconds; a pop-up made without one stands
        // longer.
        EXPECT_EQ(g_pBalloon->m_nShowTime, 2000u);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, AuthEvents, testing::Values(
    AuthCase{"Authenticated", {8}, true, false, true},
    AuthCase{"Suppressed", {11, 8}, true, false, false},
    AuthCase{"SuppressionClearedBy0", {11, 0, 8}, true, false, true},
    AuthCase{"SuppressionClearedBy10", {11, 10, 8}, true, false, true},
    AuthCase{"OtherCodesDoNothing", {21, 1, 9}, true, false, false},
    AuthCase{"LoggedOff", {8}, true, true, false},
    AuthCase{"NoDefaultProfile", {8}, false, false, false}),
    [](const testing::TestParamInfo<AuthCase>& info) { return std::string(info.param.name); });

// ---- keys ----
struct KeyCase {
    const char* name;
    UINT key;
    int target;  // 0 the status button, 1 the status page, 2 the survey page, 3 the editor
};

class SwallowedKeys : public MainWindow, public testing::WithParamInterface<KeyCase> {};

TEST_P(SwallowedKeys, NeitherHideNorEndTheWindowOrItsPage)
{
    const KeyCase& c = GetParam();
    dlg_->ShowView(VIEW_ID_STATION_SET);
    CWnd* targets[] = {&dlg_->m_StatusButton, g_pStatusPage, g_pSurveyPage, g_pProfileEditor};
    CWnd* target = targets[c.target];
    // The station view shows the status page but neither of these two, and a page that was hidden
    // from the start could not prove that the key left it visible.
    if (target == g_pSurveyPage || target == g_pProfileEditor)
        target->ShowWindow(SW_SHOW);
    // In a dialog Esc and Enter normally turn into Cancel and OK, which would hide the page or end
    // the window. The key goes through the framework's dispatch, where the pages can swallow it.
    PressKey(target->m_hWnd, c.key);
    EXPECT_TRUE(dlg_->IsWindow());
    EXPECT_TRUE(dlg_->IsWindowVisible());
    EXPECT_TRUE(target->IsWindowVisible());
}

INSTANTIATE_TEST_SUITE_P(Table, SwallowedKeys, testing::Values(
    KeyCase{"EscOnTheMainWindow", VK_ESCAPE, 0}, KeyCase{"EnterOnTheMainWindow", VK_RETURN, 0},
    KeyCase{"EscOnTheStatusPage", VK_ESCAPE, 1}, KeyCase{"EnterOnTheStatusPage", VK_RETURN, 1},
    KeyCase{"EscOnTheSurveyPage", VK_ESCAPE, 2}, KeyCase{"EscOnTheEditor", VK_ESCAPE, 3}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(MainWindow, HelpGoesToTheApplication)
{
    // The application object handles help itself, while Quit is left to the main window.
    EXPECT_TRUE(theApp.OnCmdMsg(ID_HELP));
    EXPECT_FALSE(theApp.OnCmdMsg(ID_TRAY_QUIT));
}

// ---- the exit ----
class Exit : public MainWindow {
protected:
    void SetUp() override
    {
        // Comes first because the log's name is built from the settings file's name, which the
        // base sets for each test.
        MainWindow::SetUp();
        logPath_ = settingsFile_ + ".log";
        ::DeleteFileA(logPath_.c_str());
        ASSERT_EQ(OpenLogFileAt(logPath_), 1);
    }
    void TearDown() override
    {
        // Logging ends before the file is deleted, so that a late line from the window's
        // destruction does not go to it.
        g_LogOn = false;
        ::DeleteFileA(logPath_.c_str());
        // Clears the blocked call before the base waits for its workers, and keeps the fault from
        // reaching the next test.
        Sim_ClearFaults();
        MainWindow::TearDown();
    }
    // The adapter started (as a station, or an access point) and the link thread held inside
    // its first SSID call.
    void StartHeldLink(bool accessPoint = false)
    {
        std::string scenario = kAdapterScenario;
        // The 12 is the length of "Mode=station"; the text around it stays untouched.
        if (accessPoint)
            scenario.replace(scenario.find("Mode=station"), 12, "Mode=ap");
        ASSERT_TRUE(StartFirstAdapter(scenario));
        bProtocolDriverInitialized = true;
        if (accessPoint)
            g_SwMode = 2;
        // Set before the thread starts; otherwise the thread could be through its first SSID call
        // before the block is in place.
        Sim_SetFault("QV_SetSSID", SIM_FAULT_BLOCK, 0, 0);
        ProfileRecord link = {};
        std::strcpy(link.ProfileName, accessPoint ? "Access Point Mode" : "Cafe");
        std::strcpy(link.Ssid, accessPoint ? "MyAccessPoint" : "CafeOpen");
        link.SetInfrastructure(1);
        g_SettleDelay = false;
        StartLinkProfileThread(&link, 1, link.ProfileName);
        // The call is recorded while it is still blocked, so finding it proves that the thread is
        // inside the library and not merely about to start.
        ASSERT_TRUE(WaitFor([] { return Sim_FindCall("QV_SetSSID(", 0) >= 0; }, 5000)) << "no link thread";
        ASSERT_FALSE(g_LinkThreadDone.IsSet());
    }
    std::string logPath_;
};

TEST_F(Exit, MyCloseDuringALinkEndsWithinItsBoundOnceAndNoWorkerCallsOnAfterwards)
{
    // Long enough program time that a busy machine's dispatching around the waits stays small
    // against their bounds (the link stop's 2.5 s and the exit wait's 3 s).
    constexpr double kScale = 0.5;
    // The link stop and the exit wait can follow each other, so their bounds add up to 5500 ms of
    // program time; the test allows four times that, 22000 ms.
    constexpr unsigned kBoundsMs = 2500 + 3000;
    TimeScale scale(kScale);
    ASSERT_NO_FATAL_FAILURE(StartHeldLink());
    g_SurveyIdle.ResetEvent();  // a survey that never ends: the exit waits its whole bound
    const int before = Sim_GetCallCount();
    const ULONGLONG start = ::GetTickCount64();
    dlg_->PostMessage(WM_MYCLOSE);
    // Posted before the first one is handled, so it arrives while the exit is running. The log and
    // the count of QV_Stop below show that just one exit ran.
    dlg_->PostMessage(WM_MYCLOSE);
    // The exit runs inside this wait's dispatching and ends on its own bounds, while the link
    // thread is still held and the survey never idles: after the exit wait, and within four
    // times both bounds in program time.
    ASSERT_TRUE(WaitFor([&] { return !dlg_->IsWindow(); }, ScaledMs(4 * kBoundsMs)));
    const ULONGLONG took = ::GetTickCount64() - start;
    EXPECT_FALSE(g_LinkThreadDone.IsSet()) << "the link thread ended before the exit";
    // At the scale 0.5 the 3000 ms of the exit wait take 1500 ms of real time. An exit that ended
    // sooner did not wait for the survey.
    EXPECT_GE(took, static_cast<ULONGLONG>(3000 * kScale)) << "the exit waited for the survey";
    EXPECT_LT(took, ScaledMs(4 * kBoundsMs)) << "the exit outwaited its bounds: " << took << " ms";
    // Set again by hand, since no real survey is there to do it and later waits would run to their
    // bounds.
    g_SurveyIdle.SetEvent();

    std::string log = ReadFile(logPath_);
    EXPECT_EQ(CountOf(log, ">>**CMainFrame::OnMyClose**"), 1u) << "the second WM_MYCLOSE was not ignored";
    EXPECT_EQ(CountOf(log, "<<**CMainFrame::OnMyClose**"), 1u);
    EXPECT_EQ(CountCalls("QV_Stop(", before), 1);
    EXPECT_FALSE(bProtocolDriverInitialized);

    // The window object goes; the held worker wakes, sees its stop and calls nothing more.
    DestroyMainWindow();
    // Counted after the window is gone and before the thread is let go, so whatever is recorded
    // from here on can come from the woken worker alone.
    const int atRelease = Sim_GetCallCount();
    Sim_ReleaseFault("QV_SetSSID");
    ASSERT_TRUE(WaitFor([] { return g_LinkThreadDone.IsSet(); }, 5000));
    EXPECT_EQ(CallsFrom(atRelease), "");
}

// An exit that does not stop the link thread (access-point mode) still waits, bounded, for it
// to leave the library before the library stops: a helper releases the held thread at the
// exit's last log line before its wait, and the link's end comes before the stop.
struct WaitCase {
    const char* name;
    bool quit;              // the tray menu's Quit, else WM_MYCLOSE alone
    // The helper looks for this text in the log, so it must match the program's line; if the line
    // changes, the thread is released late and the test loses its point.
    const char* waitLine;   // the exit's last log line before it waits
    const char* stopLine;   // the log line just before the library stops
};

class ExitWaits : public Exit, public testing::WithParamInterface<WaitCase> {};

TEST_P(ExitWaits, ForALinkThreadItLeavesRunningBeforeTheLibraryStops)
{
    const WaitCase& c = GetParam();
    TimeScale scale(0.5);
    ASSERT_NO_FATAL_FAILURE(StartHeldLink(true));

    std::atomic<bool> released{false};
    // The exit blocks the test's own thread inside the dispatching below, so another thread has to
    // watch the log. It gives up after 20000 rounds and releases the link thread in any case, so
    // that join can return.
    std::thread helper([&] {
        for (int i = 0; i < 20000 && ReadFile(logPath_).find(c.waitLine) == std::string::npos; ++i)
            ::Sleep(1);
        Sim_ReleaseFault("QV_SetSSID");
        released = true;
    });
    if (c.quit)
        dlg_->PostMessage(WM_COMMAND, ID_TRAY_QUIT);
    else
        dlg_->PostMessage(WM_MYCLOSE);
    const bool ended = WaitFor([&] { return !dlg_->IsWindow(); }, 20000);
    // Joined before the first assertion that can leave the function: destroying a thread that is
    // still joinable would end the whole program.
    helper.join();
    ASSERT_TRUE(ended);
    ASSERT_TRUE(released);

    std::string log = ReadFile(logPath_);
    // A missing end line gives npos, the largest value, so the comparison below fails for it as
    // well.
    const size_t linkEnd = log.find("<< End LinkProfileThread"), stop = log.find(c.stopLine);
    ASSERT_NE(stop, std::string::npos) << log;
    EXPECT_LT(linkEnd, stop) << "the library stopped under a running link thread";
    EXPECT_TRUE(g_LinkThreadDone.IsSet());
}

INSTANTIATE_TEST_SUITE_P(Table, ExitWaits,
                         testing::Values(WaitCase{"Quit", true, "CWLanProfilePage::DestroyWindow()",
                                                  ">>**CTandrelView::CloseAdapterSelected**"},
                                         WaitCase{"MyClose", false, ">> Wait all thread to terminate", ">> QV_Stop"}),
                         [](const testing::TestParamInfo<WaitCase>& info) { return std::string(info.param.name); });

// A survey still waiting for a link to be applied ends at the exit instead of going on to
// the driver: the exit finds it idle and no survey reaches the library.
TEST_F(Exit, EndsASurveyThatWaitsForALink)
{
    TimeScale scale(0.5);
    ASSERT_TRUE(StartFirstAdapter(kAdapterScenario));
    bProtocolDriverInitialized = true;
    // Pretends that a link is being applied, which keeps the survey waiting in front of its driver
    // call.
    g_LinkInProgress = true;
    g_pSurveyPage->StartSiteSurvey();
    ASSERT_FALSE(g_SurveyIdle.IsSet()) << "no survey started";
    const int before = Sim_GetCallCount();
    dlg_->PostMessage(WM_MYCLOSE);
    const bool ended = WaitFor([&] { return !dlg_->IsWindow(); }, 20000);
    // Read before the flag below is cleared: once the link seems finished, the survey could end by
    // itself and hide that the exit had not stopped it.
    const bool idle = g_SurveyIdle.IsSet();
    // Cleared before the assertions, so that a failing test does not leave the survey waiting into
    // the next one.
    g_LinkInProgress = false;
    ASSERT_TRUE(ended);
    EXPECT_TRUE(idle) << "the exit outwaited a survey that it did not stop";
    ASSERT_TRUE(WaitFor([] { return g_SurveyIdle.IsSet(); }, 20000));
    EXPECT_EQ(CountCalls("QV_SiteSurveyEx(", before), 0);
}

// A WPS run on the page at the exit ends as Cancel ends it, before the library stops.
TEST_F(Exit, QuitEndsAWpsRunBeforeTheLibraryStops)
{
    TimeScale scale(0.05);
    ASSERT_TRUE(StartFirstAdapter(kAdapterScenario));
    bProtocolDriverInitialized = true;
    g_pWpsPage->OnPBC();
    ASSERT_TRUE(g_WpsPbcRun.IsSet()) << "no push-button run";
    const int before = Sim_GetCallCount();
    dlg_->SendMessage(WM_COMMAND, ID_TRAY_QUIT);
    ASSERT_TRUE(WaitFor([&] { return !dlg_->IsWindow(); }, 5000));
    // Both are positions in the same call record, so the smaller one came first. A stop that was
    // not found is -1, and then the comparison fails too.
    const int ended = Sim_FindCall("QV_WS2_stop(", before), stopped = Sim_FindCall("QV_Stop(", before);
    EXPECT_GE(ended, 0) << "the run was not ended";
    EXPECT_LT(ended, stopped);
    EXPECT_FALSE(g_WpsPbcRun.IsSet());
    // Searches from the stop onwards for the common start of the WPS calls' names, so any of them
    // is found, not just the one that ends a run.
    EXPECT_EQ(Sim_FindCall("QV_WS", stopped), -1) << "a WPS call after the library stopped";
}

struct StopCase {
    const char* name;
    bool initialised;
    int stops;  // QV_Stop calls
};

class ExitStops : public Exit, public testing::WithParamInterface<StopCase> {};

TEST_P(ExitStops, TheLibraryOnlyWhenItWasInitialised)
{
    const StopCase& c = GetParam();
    ASSERT_TRUE(StartFirstAdapter(kAdapterScenario));
    bProtocolDriverInitialized = c.initialised;
    const int before = Sim_GetCallCount();
    // Sent, not posted: the whole exit has run when this returns, so the window can be checked
    // without waiting.
    dlg_->SendMessage(WM_MYCLOSE);
    EXPECT_FALSE(dlg_->IsWindow());
    EXPECT_EQ(CountCalls("QV_Stop(", before), c.stops);
    // Releasing the link is a step of the menu's Quit; a close by this message alone skips it.
    EXPECT_EQ(CountCalls("QV_Disassociate(", before), 0) << "/Q goes through WM_MYCLOSE only";
}

INSTANTIATE_TEST_SUITE_P(Table, ExitStops, testing::Values(StopCase{"Initialised", true, 1},
                                                           StopCase{"NotInitialised", false, 0}),
                         [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

TEST_F(Exit, QuitFromTheMenuReleasesTheAdapterRemovesTheIconAndEnds)
{
    TimeScale scale(0.05);
    ASSERT_TRUE(StartFirstAdapter(kAdapterScenario));
    bProtocolDriverInitialized = true;
    dlg_->UpdateTrayIcon();
    ASSERT_TRUE(HasTrayIcon(dlg_->m_hWnd));
    // Taken after the adapter's start, so that the counts below cover the exit alone.
    const int before = Sim_GetCallCount();
    Decoy decoy(g_WindowTitle);
    dlg_->SendMessage(WM_COMMAND, ID_TRAY_QUIT);
    // Checked before any further message is dispatched: Quit removes the icon itself, while the
    // window's end still waits in the queue.
    EXPECT_FALSE(ShowFlag);
    EXPECT_FALSE(HasTrayIcon(dlg_->m_hWnd));
    EXPECT_TRUE(g_EditorDone.IsSet());
    ASSERT_TRUE(WaitFor([&] { return !dlg_->IsWindow(); }, 5000)) << "Quit posts WM_MYCLOSE to its own window";
    EXPECT_EQ(Decoy::Closes(), 0) << "the quit went to another window of the same title";
    // Together with the stop below this is the full release of a station: the link is dropped once
    // and the library stopped once.
    EXPECT_EQ(CountCalls("QV_Disassociate(", before), 1);
    EXPECT_EQ(CountCalls("QV_Stop(", before), 1);
}

TEST_F(Exit, QuitInAccessPointModeLeavesTheAdapterAnAccessPoint)
{
    TimeScale scale(0.05);
    std::string scenario = kAdapterScenario;
    scenario.replace(scenario.find("Mode=station"), 12, "Mode=ap");
    ASSERT_TRUE(StartFirstAdapter(scenario));
    bProtocolDriverInitialized = true;
    // The mode the program believes in must agree with the one in the scenario, since the exit
    // chooses its steps by this global.
    g_SwMode = 2;
    dlg_->SendMessage(WM_COMMAND, ID_TRAY_QUIT);
    ASSERT_TRUE(WaitFor([&] { return !dlg_->IsWindow(); }, 5000));
    char mode[16] = {};
    // Reads the mode from the simulated adapter itself, which outlives the window, and not from
    // the program's globals.
    Sim_GetState(0, "mode", mode, sizeof mode);
    EXPECT_STREQ(mode, "ap");
    EXPECT_EQ(Sim_FindCall("QV_AP_SwitchToStationMode(", 0), -1);
}
