// The site-survey page, its survey thread, and the handlers that every page shares.
#include "pages/WLanAvailableNetworkPage.h"

#include "app/TandrelDlg.h"
#include "engine/Calvora.h"
#include "engine/Globals.h"
#include "engine/HexText.h"
#include "engine/LinkThread.h"
#include "engine/Log.h"
#include "engine/ProfileStore.h"
#include "engine/WorkerExit.h"
#include "pages/Help.h"
#include "pages/NetworkProperty.h"
#include "pages/PageKeys.h"
#include "pages/PageLook.h"
#include "pages/SoftAP.h"
#include "pages/WLanGeneralPage.h"
#include "pages/WLanNormalSCPage.h"
#include "pages/WLanProfilePage.h"
#include "resources/resource.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

// ---- shared handlers ----------------------------------------------------------------------

BOOL PreTranslatePageMessage(CDialog* dialog, MSG* msg)
{
    // Enter and Esc count as handled here, so the dialog does not close on them. The qualified
    // call skips the virtual override; a plain call would come back here through the page's own
    // PreTranslateMessage without end.
    return IsEnterOrEsc(msg) || dialog->CDialog::PreTranslateMessage(msg);
}

void OnCustomDrawList(NMHDR* notify, LRESULT* result)
{
    auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(notify);
    // The list asks stage by stage: without the notify answer to the first two stages, the
    // sub-item stage that sets the colours would not arrive.
    switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
    case CDDS_ITEMPREPAINT:
        *result = CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYSUBITEMDRAW;
        break;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
        draw->clrText = kPageGreyText;
        draw->clrTextBk = RGB(0xFF, 0xFF, 0xFF);
        *result = CDRF_DODEFAULT;
        break;
    default:
        *result = CDRF_DODEFAULT;
    }
}

// ---- the survey's hand-off ----------------------------------------------------------------

namespace {
const char kSection[] = "WLanAvailableNetworkPage";

// Carries window handles instead of the page object, so the thread can test with IsWindow whether
// the list still exists.
struct SurveyJob {
    HWND page;
    HWND list;
    unsigned generation;
};

struct SurveyResult {
    unsigned generation = 0;
    bool listed = false;    // the adapter and the list were still there after the survey
    int count = 0;
    // Index into the sorted entries, -1 when none of them is the current link.
    int linked = -1;
    SiteSurveyEntry entries[kSurveyCapacity] = {};
};

// What the page and its survey threads share; the lock guards the generation's changes
// against a thread's end and its result. Lasting: a stale thread may outlive the program.
struct SurveyHandOff {
    std::mutex lock;
    // Atomic, because IsCurrent is also called without the lock, as in the thread's waiting loop.
    std::atomic<unsigned> generation{0};
    // Holds at most one result; it passes to OnResult or is dropped when a survey starts, is
    // stopped or the page goes.
    std::unique_ptr<SurveyResult> pending;
};
SurveyHandOff& g_Survey = Lasting<SurveyHandOff>();

bool IsCurrent(unsigned generation)
{
    return g_Survey.generation == generation;
}

// The survey's end: only a current survey marks the survey idle.
void EndSurvey(unsigned generation)
{
    // The check and the changes share one lock. Otherwise a new survey could start between them
    // and be marked idle by the old thread.
    std::lock_guard<std::mutex> hold(g_Survey.lock);
    if (!IsCurrent(generation))
        return;
    g_SurveyIdle.SetEvent();
    g_pSurveyThread = nullptr;
    bDOSiteSurveyThread = false;
}

unsigned long long ProcessClockMs()
{
    // The 64-bit count does not wrap after 49.7 days as the 32-bit one does, so deadlines can be
    // compared directly.
    return ::GetTickCount64();
}
}  // namespace

UINT SiteSurveyThread(LPVOID param)
{
    // The thread owns the job from here on, and every return frees it.
    std::unique_ptr<SurveyJob> job(static_cast<SurveyJob*>(param));
    const unsigned generation = job->generation;
    if (!job->page) {
        EndSurvey(generation);
        return 0;
    }
    // Let a link that is being applied finish first (at most 5 s). The exit stops a survey
    // that has not reached the driver.
    for (int i = 0; i < 50 && g_LinkInProgress && IsCurrent(generation) && !g_ProgramExiting; ++i)
        ScaledSleep(100);
    if (g_ProgramExiting) {
        EndSurvey(generation);
        return 0;
    }
    {
        // Checked and marked under one lock: if StopSiteSurvey came in between, this thread would
        // set the running flag again for a survey already given up. A superseded thread just
        // returns, since EndSurvey would do nothing for it.
        std::lock_guard<std::mutex> hold(g_Survey.lock);
        if (!IsCurrent(generation))
            return 0;
        bDOSiteSurveyThread = true;
        // The deadline counts from here, so the wait for the link does not use it up.
        // StartSiteSurvey compares the clock with it.
        g_SurveyDeadline = ProcessClockMs() + ScaledMs(5000);
    }
    // The wait row is posted, not sent, so the thread does not wait for the window's thread.
    if (bProtocolDriverInitialized && ::IsWindow(job->list)) {
        ::PostMessageA(job->page, WM_SURVEY_WAIT_ROW, generation, 0);
        auto result = std::make_unique<SurveyResult>();
        result->generation = generation;
        // The driver call runs without the lock, so the page can stop this survey while the call
        // is still busy.
        int reported = QV_SiteSurveyEx(result->entries, 0);
        // Tested again, because the adapter or the window may have gone during the call.
        result->listed = bProtocolDriverInitialized && ::IsWindow(job->list);
        if (result->listed && IsCurrent(generation)) {
            result->count = ClampSurveyCount(reported);
            if (result->count > 1)
                SortSurveyEntries(result->entries, 0, result->count - 1);
            // Must follow the sort, since the result is an index that OnResult uses as a row
            // number.
            result->linked = FindLinkedSurveyEntry(result->entries, result->count);
        }
        std::lock_guard<std::mutex> hold(g_Survey.lock);
        // The last check before handing over: a result of a stopped survey is freed here with the
        // pointer.
        if (IsCurrent(generation)) {
            // Stored before the message is posted, so that OnResult finds it.
            g_Survey.pending = std::move(result);
            ::PostMessageA(job->page, WM_SURVEY_RESULT, generation, 0);
        }
    }
    // Stays outside the block above: EndSurvey takes the same lock, and a std::mutex must not be
    // locked twice by one thread.
    EndSurvey(generation);
    ScaledSleep(10);
    return 0;
}

int FindLinkedSurveyEntry(const SiteSurveyEntry* entries, int count)
{
    int state = 0, type = 0;
    char ssid[50] = {};
    unsigned char bssid[6] = {};
    QV_GetStatusLinkInfo(&state, &type, ssid, bssid);
    // In mesh mode the mesh ID takes the place of the SSID in the comparison; both buffers are 50
    // bytes.
    if (g_MeshMode) {
        char meshId[50] = {};
        QV_GetMeshID(meshId);
        std::memcpy(ssid, meshId, sizeof ssid);
    }
    const size_t length = strnlen(ssid, sizeof ssid);
    // An empty name would match hidden networks, and one above 32 bytes cannot equal a survey
    // SSID.
    if (length == 0 || length > 32)
        return -1;
    for (int i = 0; i < count; ++i) {
        const SiteSurveyEntry& e = entries[i];
        // Type, SSID and BSSID must all agree, because several access points may share one SSID.
        if (e.NetworkType == type && SurveySsid(e) == std::string(ssid, length) && std::memcmp(e.Bssid, bssid, 6) == 0)
            return i;
    }
    return -1;
}

// ---- the page -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CWLanAvailableNetworkPage, CDialog)
    ON_BN_CLICKED(IDC_SURVEY_REFRESH, OnRefresh)
    ON_NOTIFY(NM_DBLCLK, IDC_SURVEY_LIST, OnDblclkList)
    ON_NOTIFY(NM_CUSTOMDRAW, IDC_SURVEY_LIST, OnCustomDraw)
    ON_WM_CTLCOLOR()
    ON_WM_ERASEBKGND()
    ON_WM_SHOWWINDOW()
    ON_WM_SIZE()
    ON_MESSAGE(WM_SURVEY_WAIT_ROW, OnWaitRow)
    ON_MESSAGE(WM_SURVEY_RESULT, OnResult)
END_MESSAGE_MAP()

CWLanAvailableNetworkPage::CWLanAvailableNetworkPage() : CDialog(IDD_SURVEY_PAGE) {}

CWLanAvailableNetworkPage::~CWLanAvailableNetworkPage()
{
    // Gives a running survey a short time to end by itself. After that it is given up, not killed:
    // the new generation makes its result and its end count for nothing.
    if (!g_SurveyIdle.IsSet())
        ::WaitForSingleObject(g_SurveyIdle, ScaledMs(100));
    if (!g_SurveyIdle.IsSet())
        StopSiteSurvey();
    {
        std::lock_guard<std::mutex> hold(g_Survey.lock);
        // A result that was handed over but not yet fetched has no reader any more.
        g_Survey.pending.reset();
    }
    if (m_hButtonPicture)
        ::DeleteObject(m_hButtonPicture);
}

void CWLanAvailableNetworkPage::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_SURVEY_LIST, m_List);
    DDX_Control(dx, IDC_SURVEY_REFRESH, m_Refresh);
    DDX_Control(dx, IDC_SURVEY_TITLE, m_Title);
}

BOOL CWLanAvailableNetworkPage::PreTranslateMessage(MSG* msg)
{
    return PreTranslatePageMessage(this, msg);
}

BOOL CWLanAvailableNetworkPage::OnInitDialog()
{
    CDialog::OnInitDialog();
    CreatePageFont(m_Font);
    m_Title.SetFont(m_Font);

    m_Images.Create(24, 24, ILC_COLOR24 | ILC_MASK, 5, 3);
    // The order fixes the image numbers 0 to 4. OnResult uses 4 for mesh rows and the network type
    // for the others.
    for (int icon : {IDI_ADHOC, IDI_SEARCHING, IDI_MESH_CELL, IDI_DEFAULT_MARK, IDI_MESH})
        m_Images.Add(static_cast<HICON>(::LoadImageA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(icon), IMAGE_ICON, 24, 24, 0)));
    // Makes image 3 overlay number 1, which OnResult puts on the linked row.
    m_Images.SetOverlayImage(3, 1);
    m_List.SetImageList(&m_Images, LVSIL_SMALL);
    m_List.SetExtendedStyle(m_List.GetExtendedStyle() | LVS_EX_FULLROWSELECT);

    auto text = [](const char* key, const char* defaultText) { return PageText(kSection, key, defaultText); };
    const std::string column0 = g_MeshMode ? PageText("WLanGeneralPage", "MeshID", "Mesh ID") : text("SSID", "SSID");
    const std::string security = text("NetworkAuthentication", "Network Authentication") + "-" +
                                 text("Encryption", "Encryption");
    struct Column { std::string heading; int width; int format; };
    const Column columns[] = {
        {column0, 135, LVCFMT_LEFT},
        {text("Signal", "Signal"), 50, LVCFMT_RIGHT},
        {security, 115, LVCFMT_LEFT},
        {text("Channel", "Channel"), 53, LVCFMT_RIGHT},
        {text("Type", "Type"), 90, LVCFMT_LEFT},
        {text("BSSID", "BSSID"), 120, LVCFMT_LEFT},
        {text("Mode", "Mode"), 55, LVCFMT_LEFT},
    };
    for (int i = 0; i < 7; ++i)
        m_List.InsertColumn(i, columns[i].heading.c_str(), columns[i].format, columns[i].width);

    m_Title.SetWindowText(text("AvailableNetwork", "Available Network"));
    m_WaitText = text("Waitforsearching", "Wait for searching...");
    m_Texts.none = text("None", "None");
    m_Texts.wep = text("WEP", "WEP");
    // The order must match the cipher bits in SurveySecurityText, since names and bits are paired
    // by index; the same holds for the key management texts below.
    const char* cipherKeys[4] = {"WEP-40", "TKIP", "AES", "WEP-104"};
    for (int i = 0; i < 4; ++i)
        m_Texts.ciphers[i] = text(cipherKeys[i], cipherKeys[i]);
    m_Texts.keyManagement[0] = text("WPA802.1x", "WPA 802.1x");
    m_Texts.keyManagement[1] = text("WPAPre-SharedKey", "WPA Pre-SharedKey");
    m_Texts.keyManagement[2] = text("WPA2802.1x", "WPA2 802.1x");
    m_Texts.keyManagement[3] = text("WPA2Pre-SharedKey", "WPA2 Pre-SharedKey");
    m_Texts.ibss = text("IBSS", "IBSS");
    m_Texts.infrastructure = text("Infrastructure", "Infrastructure");
    m_Texts.mesh = text("Mesh", "Mesh");

    m_Refresh.SetWindowText(text("SITESURVEY_REFRESH", "Refresh"));
    m_hButtonPicture = LoadButtonPicture("button_orange.png");
    SkinPageButton(m_Refresh, m_hButtonPicture);

    bDOSiteSurveyThread = false;
    // Comes last because it may start the first survey, whose rows need the columns, the texts and
    // the images.
    CheckRadioAndRefresh();
    return TRUE;
}

BOOL CWLanAvailableNetworkPage::CheckRadioAndRefresh()
{
    if (bStopTimer) {
        WriteLog("[bStopTimer]");
        m_Refresh.EnableWindow(FALSE);
    } else if (bIsUnplug) {
        WriteLog("[bIsUnplug]");
        m_Refresh.EnableWindow(FALSE);
    } else if (RadioOffHW) {
        if (!bProtocolDriverInitialized)
            WriteLog("[!bProtocolDriverInitialized]");
        m_Refresh.EnableWindow(FALSE);
        m_List.DeleteAllItems();
        m_nEntries = 0;
    } else {
        m_Refresh.EnableWindow(TRUE);
        StartSiteSurvey();
    }
    return TRUE;
}

void CWLanAvailableNetworkPage::StartSiteSurvey()
{
    if (m_hWnd && GetParent()) {
        CRect r;
        GetWindowRect(&r);
        // MoveWindow takes a child's position in its parent's client coordinates, while
        // GetWindowRect returns screen coordinates.
        GetParent()->ScreenToClient(&r);
        MoveWindow(r, TRUE);
        GetParent()->InvalidateRect(&r, TRUE);
    }
    // The flag is set once the thread has finished waiting for a link, so only a survey that got
    // that far can be late.
    if (bDOSiteSurveyThread) {
        if (ProcessClockMs() < g_SurveyDeadline)
            return;  // the running survey goes on
        WriteLog("Site survey late: stopped");
        StopSiteSurvey();
    }
    // Also catches a thread that still waits for a link: its running flag is not set yet, but the
    // event is already reset.
    if (!g_SurveyIdle.IsSet())
        return;

    unsigned generation;
    {
        // The new generation, the dropped result and the reset event belong together; the old
        // thread must not see one without the others.
        std::lock_guard<std::mutex> hold(g_Survey.lock);
        generation = ++g_Survey.generation;
        g_Survey.pending.reset();
        g_SurveyIdle.ResetEvent();
    }
    auto* job = new SurveyJob{m_hWnd, m_List.m_hWnd, generation};
    // Suspended until its object is published: a quick thread clears it at its end.
    CWinThread* thread = AfxBeginThread(SiteSurveyThread, job, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    if (!thread) {
        // No thread took the job over, so it is freed here. EndSurvey sets the event again,
        // without which the next calls would return at the idle test.
        delete job;
        EndSurvey(generation);
        return;
    }
    g_pSurveyThread = thread;
    thread->ResumeThread();
}

void CWLanAvailableNetworkPage::StopSiteSurvey()
{
    std::lock_guard<std::mutex> hold(g_Survey.lock);
    // The thread itself goes on until its driver call returns. Its own EndSurvey then does
    // nothing, so the flag, the pointer and the event are put right here.
    ++g_Survey.generation;
    g_Survey.pending.reset();
    bDOSiteSurveyThread = false;
    g_pSurveyThread = nullptr;
    g_SurveyIdle.SetEvent();
}

LRESULT CWLanAvailableNetworkPage::OnWaitRow(WPARAM generation, LPARAM)
{
    // A message posted by a survey that has been stopped since may still arrive.
    if (!IsCurrent(static_cast<unsigned>(generation)))
        return 0;
    m_List.DeleteAllItems();
    m_List.SetHotItem(-1);
    // With no entries the wait row's index 0 is not below the count, so a double-click on it is
    // ignored.
    m_nEntries = 0;
    m_List.InsertItem(0, m_WaitText.c_str(), -1);
    return 0;
}

LRESULT CWLanAvailableNetworkPage::OnResult(WPARAM generation, LPARAM)
{
    std::unique_ptr<SurveyResult> result;
    {
        std::lock_guard<std::mutex> hold(g_Survey.lock);
        if (!IsCurrent(static_cast<unsigned>(generation)) || !g_Survey.pending ||
            g_Survey.pending->generation != generation)
            return 0;
        // Moved out under the lock and shown after it, so the survey thread is not held up while
        // the list fills.
        result = std::move(g_Survey.pending);
    }
    if (!result->listed)
        return 0;  // the adapter or the list went during the survey: the wait row stays

    // Stops repainting during the refill; it must be switched on again before the method returns.
    m_List.SetRedraw(FALSE);
    m_List.DeleteAllItems();
    m_nEntries = result->count;
    // The page keeps its own copy, because the result is freed at the end. Row i and m_Entries[i]
    // are the same network, which the double-click relies on.
    std::memcpy(m_Entries, result->entries, sizeof(SiteSurveyEntry) * static_cast<size_t>(m_nEntries));
    for (int i = 0; i < m_nEntries; ++i) {
        const SiteSurveyEntry& e = m_Entries[i];
        const bool meshRow = g_MeshMode && e.NetworkType == 2;
        LVITEMA row = {};
        row.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_STATE;
        row.iItem = i;
        const std::string ssid = SurveySsid(e);
        // The cast only satisfies the structure's non-const field, as inserting reads the text.
        // The string must live until InsertItem has returned.
        row.pszText = const_cast<char*>(ssid.c_str());
        row.iImage = meshRow ? 4 : e.NetworkType;
        if (i == result->linked) {
            row.state = INDEXTOOVERLAYMASK(1);
            row.stateMask = LVIS_OVERLAYMASK;
        }
        m_List.InsertItem(row);
        // The random number makes a weak signal's figure vary from one refresh to the next.
        m_List.SetItemText(i, 1, SurveySignalText(e.Signal, static_cast<unsigned>(std::rand())).c_str());
        m_List.SetItemText(i, 2, SurveySecurityText(e, m_Texts).c_str());
        m_List.SetItemText(i, 3, std::to_string(e.Channel).c_str());
        m_List.SetItemText(i, 4, SurveyTypeText(e, meshRow, m_Texts).c_str());
        char mac[18] = {};
        MacToText(e.Bssid, mac);
        m_List.SetItemText(i, 5, mac);
        m_List.SetItemText(i, 6, SurveyModeText(e.WirelessMode));
    }
    m_List.SetHotItem(result->linked);
    m_List.SetRedraw(TRUE);
    m_List.Invalidate();
    return 0;
}

// ---- double-click and connect -------------------------------------------------------------

void CWLanAvailableNetworkPage::ShowNoSelection()
{
    ShowPageMessage(this, "Msg3_Title", "Wireless configuration",
                    MessageBoxText("Msg3_Value", "No wireless network is selected!"));
}

bool CWLanAvailableNetworkPage::AskUnsecured(const std::string& ssid)
{
    const std::string text = MessageBoxText("Msg4_Value1", "You are connecting to the unsecured network") + " \" " +
                             ssid + " \". \n " +
                             MessageBoxText("Msg4_Value2", "Information sent over this network is not encrypted "
                                                           "and might be visible to other people.");
    // The top-level window is the owner, so the whole program window is blocked and not just this
    // child page.
    HWND owner = ::GetAncestor(m_hWnd, GA_ROOT);
    return ShowProgramMessage(owner, text, MessageBoxText("Msg4_Title", "Unsecured network"),
                              MB_OKCANCEL | MB_ICONINFORMATION | MB_TOPMOST) != IDCANCEL;
}

void CWLanAvailableNetworkPage::OnDblclkList(NMHDR*, LRESULT* result)
{
    *result = 0;
    if (g_pHelpPanel)
        g_pHelpPanel->SetHelpText(
            PageText("HELP", "HELP_AvailableNetwork", "Click on OK after entering in the encryption."));
    if (g_pProfileEditor && g_pProfileEditor->m_hWnd)
        g_pProfileEditor->CheckDlgButton(IDC_ADHOC, BST_UNCHECKED);
    if (g_WzcActive)
        return;
    const int selected = m_List.GetNextItem(-1, LVNI_SELECTED);
    if (selected < 0) {
        ShowNoSelection();
        return;
    }
    if (!g_SurveyIdle.IsSet() || selected >= m_nEntries)
        return;  // a survey runs, or the row is the wait row
    // A copy, so the choice survives a later survey that replaces m_Entries.
    g_SelectedSurveyEntry = m_Entries[selected];
    const std::string ssid = SurveySsid(g_SelectedSurveyEntry);
    const bool infrastructure = g_SelectedSurveyEntry.NetworkType != 0;
    int first = -1;
    // Without a profile page the result is 0, as for a network that has no profile yet.
    const int matches = g_pProfilePage ? g_pProfilePage->FindProfileForSurveyEntry(ssid.c_str(), infrastructure, &first) : 0;
    CWnd* status = g_pStatusPage;
    if (matches == 0) {
        // Asks nothing here, since ConnectSurveyEntry shows the unsecured-network question itself.
        ConnectSurveyEntry();
    } else if (matches > 0) {
        if (g_SelectedSurveyEntry.Privacy == 0 && !AskUnsecured(ssid))
            return;
        if (g_SwMode != 2 && g_SwMode != 3 && IsPageShown(status)) {
            ShowWindow(SW_HIDE);
            status->ShowWindow(SW_SHOW);
        }
        if (g_pProfilePage)
            g_pProfilePage->ConnectProfileForSurveyEntry(ssid.c_str(), infrastructure);
    }
    if (IsPageShown(status))
        ShowWindow(SW_HIDE);
}

void CWLanAvailableNetworkPage::ConnectSurveyEntry()
{
    if (!g_SurveyIdle.IsSet())
        return;
    const int selected = m_List.GetNextItem(-1, LVNI_SELECTED);
    if (selected < 0) {
        ShowNoSelection();
        return;
    }
    if (selected >= m_nEntries)
        return;
    // Copied by value: the question and the editor run message loops, during which a new result
    // may overwrite m_Entries.
    const SiteSurveyEntry entry = m_Entries[selected];
    const std::string ssid = SurveySsid(entry);
    if (entry.Privacy == 0 && !AskUnsecured(ssid))
        return;
    ProfileRecord record = BuildSurveyProfile(entry, g_MeshMode, g_MeshRole, g_MeshMapSsid);

    if (g_MeshMode) {
        // Saves the mesh profile only when the editor returns 1; any other result drops the
        // record.
        if (RunProfileEditor(&record, true, true, true, this) == 1)
            SaveMeshProfile(&record);
        return;
    }
    // A hidden network needs its SSID: the editor opens in its full view with it editable.
    const bool hidden = ssid.empty();
    // An open network with a visible name needs no input, so its profile is added without hiding
    // this page.
    const bool editor = entry.Privacy != 0 || hidden;
    if (editor)
        ShowWindow(SW_HIDE);
    if (g_pProfilePage)
        g_pProfilePage->AddProfile(&record, hidden, !hidden);
    if (!editor)
        return;
    if (!hidden && IsPageShown(g_pProfilePage))
        g_pProfilePage->ShowWindow(SW_HIDE);
    // On editor result 0 the survey page comes back, unless the WPS or the Soft AP page is shown.
    if (g_EditorResult == 0) {
        if (!IsPageShown(g_pWpsPage) && !IsPageShown(g_pSoftAPPage)) {
            ShowWindow(SW_SHOW);
            UpdateWindow();
        }
    }
}

// ---- look ---------------------------------------------------------------------------------

void CWLanAvailableNetworkPage::OnCustomDraw(NMHDR* notify, LRESULT* result)
{
    OnCustomDrawList(notify, result);
}

HBRUSH CWLanAvailableNetworkPage::OnCtlColor(CDC* dc, CWnd* control, UINT kind)
{
    HBRUSH brush = CDialog::OnCtlColor(dc, control, kind);
    // The dialog itself, or a call without a control, keeps the default brush; the control must be
    // tested before its ID is read.
    if (kind == CTLCOLOR_DLG || !control)
        return brush;
    const int id = control->GetDlgCtrlID();
    if (id == IDC_SURVEY_LIST || id == IDC_SURVEY_REFRESH)
        return brush;
    return TransparentLabel(dc);
}

BOOL CWLanAvailableNetworkPage::OnEraseBkgnd(CDC* dc)
{
    return PaintPageBackground(this, dc, {&m_Refresh});
}

void CWLanAvailableNetworkPage::OnShowWindow(BOOL show, UINT status)
{
    CDialog::OnShowWindow(show, status);
    WriteLog(show ? "CWLanAvailableNetworkPage:Show" : "CWLanAvailableNetworkPage:Hide");
}

void LogRadioOffReason()
{
    // Names the first reason that holds, so with several at once the later ones are not logged.
    // Null means that no reason was found and enables the button.
    const char* reason = bStopTimer                     ? "[bStopTimer]"
                         : bIsUnplug                    ? "[bIsUnplug]"
                         : RadioOffHW                   ? "[RadioOffHW]"
                         : !bProtocolDriverInitialized ? "[!bProtocolDriverInitialized]"
                                                        : nullptr;
    if (reason)
        WriteLog(reason);
    // The page or its button may not exist yet when this is called, so both are tested.
    if (g_pSurveyPage && g_pSurveyPage->m_Refresh.m_hWnd)
        g_pSurveyPage->m_Refresh.EnableWindow(reason ? FALSE : TRUE);
}
