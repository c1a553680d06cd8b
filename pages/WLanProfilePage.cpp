// The profile list.
#include "pages/WLanProfilePage.h"

#include "app/TandrelDlg.h"
#include "controls/ControlLook.h"
#include "engine/Calvora.h"
#include "engine/Globals.h"
#include "engine/LinkThread.h"
#include "engine/Log.h"
#include "engine/ProfileStore.h"
#include "engine/Settings.h"
#include "pages/NetworkProperty.h"
#include "pages/PageKeys.h"
#include "pages/PageLook.h"
#include "pages/WLanAvailableNetworkPage.h"
#include "pages/WLanGeneralPage.h"
#include "resources/resource.h"

#include <cstring>
#include <memory>

namespace {
const char kSection[] = "WLanProfilePage";
constexpr int kIdleCountdown = 99;    // no deferred save pending
// The countdown has three states: 99 is idle, 1 to 30 means a removal still waits to be written,
// and 0 means the deferred write was reached. Pending() is true only for the middle state, while
// DestroyWindow() treats 0 like a pending save and writes once more.
constexpr int kIdleAbove = 30;        // a countdown above this counts as idle
constexpr int kRemovalCountdown = 5;  // ticks of 100 ms after the last removal
constexpr COLORREF kGreyText = RGB(0x7E, 0x7E, 0x7E);

// The length is bounded by the field size, so a name that fills the whole field without a
// terminating zero is still read correctly.
std::string NameOf(const ProfileRecord& r)
{
    return std::string(r.ProfileName, strnlen(r.ProfileName, sizeof r.ProfileName));
}

bool Pending(int countdown)
{
    return countdown >= 1 && countdown <= kIdleAbove;
}

// Every bit the profile asks for is offered; nothing matches only nothing.
bool MaskCovered(int32_t profile, uint32_t offered)
{
    uint32_t asked = static_cast<uint32_t>(profile);
    return (asked & ~offered) == 0 && (asked == 0) == (offered == 0);
}

// The writer's own copy of the list, made on the user-interface thread.
UINT WriteProfileThread(LPVOID param)
{
    // The thread owns the copy from here on and frees it on return; SaveByThread() gives up its
    // pointer once the thread has started.
    std::unique_ptr<ProfileList> list(static_cast<ProfileList*>(param));
    if (list) {
        WriteLogPair("WriteProfile --[", "nCount", list->Count);
        WriteProfileList(list->Records, list->Count);
        WriteLogPair("]-- WriteProfile", "nCount", list->Count);
    }
    // Cleared after the write, and for a null list too: WaitForWriter() loops until this flag
    // drops, so a path that left it set would hang the next save or read.
    g_ProfileWriterBusy = false;
    return 0;
}
}  // namespace

BEGIN_MESSAGE_MAP(CWLanProfilePage, CDialog)
    ON_BN_CLICKED(IDC_PROFILE_ADD, OnAdd)
    ON_BN_CLICKED(IDC_PROFILE_REMOVE, OnRemove)
    ON_BN_CLICKED(IDC_PROFILE_EDIT, OnEdit)
    ON_BN_CLICKED(IDC_PROFILE_DUPLICATE, OnDuplicate)
    ON_NOTIFY(NM_DBLCLK, IDC_PROFILE_LIST, OnDblclkList)
    ON_WM_TIMER()
    ON_WM_CTLCOLOR()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CWLanProfilePage::CWLanProfilePage() : CDialog(IDD_PROFILE_PAGE) {}

CWLanProfilePage::~CWLanProfilePage()
{
    // One bitmap serves the four buttons, so it is deleted once, here, and not per button.
    if (m_hSkin)
        ::DeleteObject(m_hSkin);
}

BOOL CWLanProfilePage::PreTranslateMessage(MSG* msg)
{
    return PreTranslatePageMessage(this, msg);
}

void CWLanProfilePage::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, IDC_PROFILE_LIST, m_lstProfiles);
    DDX_Control(dx, IDC_PROFILE_ADD, m_btnAdd);
    DDX_Control(dx, IDC_PROFILE_REMOVE, m_btnRemove);
    DDX_Control(dx, IDC_PROFILE_EDIT, m_btnEdit);
    DDX_Control(dx, IDC_PROFILE_DUPLICATE, m_btnDuplicate);
    DDX_Control(dx, IDC_PROFILE_TITLE, m_stTitle);
}

std::string CWLanProfilePage::Text(const char* key, const char* defaultText) const
{
    return PageText(kSection, key, defaultText);
}

BOOL CWLanProfilePage::OnInitDialog()
{
    CDialog::OnInitDialog();
    g_ProfileWriterBusy = false;
    // Idle from the start, so DestroyWindow() writes nothing unless a removal has been made.
    // Otherwise the empty array set up here could replace the stored list.
    g_ProfileSaveCountdown = kIdleCountdown;
    ProfileArray.Count = 0;

    CreatePageFont(m_font);
    m_stTitle.SetFont(m_font);
    m_stTitle.SetWindowText(Text("AvailableProfile", "Available Profile(s)"));

    m_images.Create(24, 24, ILC_COLOR24 | ILC_MASK, 3, 3);
    // The order fixes the image indexes: 0 ad hoc, 1 infrastructure, 2 the default mark.
    // UpdateProfileContent() picks 0 or 1 for a row, and the overlay call below refers to 2.
    for (int icon : {IDI_ADHOC, IDI_SEARCHING, IDI_DEFAULT_MARK}) {
        HICON h = static_cast<HICON>(::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(icon), IMAGE_ICON, 24, 24, 0));
        m_images.Add(h);
        // The image list keeps its own copy of the picture, and an icon loaded without LR_SHARED
        // belongs to the caller, so the handle is released here.
        if (h)
            ::DestroyIcon(h);
    }
    // Image 2 becomes overlay number 1, the number that UpdateProfileContent() passes to
    // SetItemOverlay() for the default profile.
    m_images.SetOverlayImage(2, 1);
    m_lstProfiles.SetImageList(&m_images, LVSIL_SMALL);
    m_lstProfiles.SetExtendedStyle(m_lstProfiles.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    m_lstProfiles.InsertColumn(0, Text("ProfileName", "Profile Name").c_str(), LVCFMT_LEFT, 130);
    m_lstProfiles.InsertColumn(1, g_MeshMode ? Text("MeshID", "MeshID").c_str() : Text("SSID", "SSID").c_str(),
                               LVCFMT_LEFT, 180);

    m_hSkin = LoadButtonPicture("button_orange2.png");
    struct { CButtonST& button; const char* key; const char* text; } buttons[] = {
        {m_btnAdd, "ADD", "Add"}, {m_btnRemove, "REMOVE", "Remove"}, {m_btnEdit, "EDIT", "Edit"},
        {m_btnDuplicate, "DUPLICATE", "Duplicate"}};
    for (auto& b : buttons) {
        b.button.SetWindowText(Text(b.key, b.text));
        SkinPageButton(b.button, m_hSkin);
    }
    return TRUE;
}

HBRUSH CWLanProfilePage::OnCtlColor(CDC* dc, CWnd* control, UINT kind)
{
    HBRUSH brush = CDialog::OnCtlColor(dc, control, kind);
    if (kind == CTLCOLOR_DLG || !control)
        return brush;
    switch (control->GetDlgCtrlID()) {
    case IDC_PROFILE_LIST: case IDC_PROFILE_ADD: case IDC_PROFILE_REMOVE: case IDC_PROFILE_DUPLICATE:
    case IDC_PROFILE_EDIT:
        return brush;
    // The remaining controls, such as the title, draw grey text with no background of their own,
    // so the page's painted background shows through. The stock brush needs no deletion.
    default:
        dc->SetTextColor(kGreyText);
        dc->SetBkMode(TRANSPARENT);
        return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
    }
}

BOOL CWLanProfilePage::OnEraseBkgnd(CDC* dc)
{
    return PaintPageBackground(this, dc, {&m_btnAdd, &m_btnRemove, &m_btnEdit, &m_btnDuplicate});
}

// ---- the list ---------------------------------------------------------------------------

void CWLanProfilePage::UpdateProfileContent(bool bNewOpen, bool bKeepState)
{
    if (!m_lstProfiles.m_hWnd)
        return;
    WriteLog("<Update Profile Content> [");
    WriteLogValue("bNewOpen", bNewOpen);
    WriteLogValue("bKeepState", bKeepState);
    // Selection and row count are taken before anything is deleted; afterwards the control could
    // no longer supply them.
    const int selected = m_lstProfiles.GetFirstSelectedItem();
    const int rows = m_lstProfiles.GetItemCount();
    // Without bKeepState the rows are rebuilt and the selection is lost, so callers that need one
    // select a row afterwards. With it, existing rows are rewritten in place and the old row
    // number is selected again, even if another profile now stands there.
    if (!bKeepState)
        m_lstProfiles.DeleteAllItems();
    if (bNewOpen)
        ReadStoredList();
    m_lstProfiles.SetHotItem(-1);
    for (int i = 0; i < ProfileArray.Count; ++i) {
        const ProfileRecord& r = ProfileArray.Records[i];
        std::string name = NameOf(r);
        std::string ssid(r.Ssid, strnlen(r.Ssid, sizeof r.Ssid));
        const int image = r.Infrastructure() ? 1 : 0;
        if (bKeepState && i < rows) {
            LVITEMA item = {};
            item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_STATE;
            item.iItem = i;
            item.pszText = const_cast<char*>(name.c_str());
            item.iImage = image;
            // A full mask with a zero state clears selection, focus and overlay of the reused row.
            // Without this a former default profile would keep its mark; the current one gets it
            // back below.
            item.stateMask = static_cast<UINT>(-1);
            m_lstProfiles.SetItem(item);
        } else {
            m_lstProfiles.InsertItem(i, name.c_str(), image);
        }
        if (r.Default()) {
            m_lstProfiles.SetItemOverlay(i, 1);
            m_lstProfiles.SetHotItem(i);
        }
        m_lstProfiles.SetItemText(i, 1, ssid.c_str());
    }
    if (bKeepState) {
        // Surplus rows go from the end, so the indexes still to be visited do not shift. With 5
        // rows and 3 profiles, row 4 is deleted and then row 3.
        for (int i = m_lstProfiles.GetItemCount() - 1; i >= ProfileArray.Count; --i)
            m_lstProfiles.DeleteItem(i);
        if (selected >= 0 && selected < ProfileArray.Count)
            m_lstProfiles.SetItemState(selected, LVIS_SELECTED, LVIS_SELECTED);
    }
    WriteLog("] <Update Profile Content> ");
}

// Rows are inserted in array order, so a row number is also an index into ProfileArray. A row
// beyond Count is treated like no selection: the user gets the message and the caller gets -1.
int CWLanProfilePage::SelectedProfile()
{
    int row = m_lstProfiles.m_hWnd ? m_lstProfiles.GetFirstSelectedItem() : -1;
    if (row < 0 || row >= ProfileArray.Count) {
        ShowMessage("Msg5_Value", "No profile is selected!");
        return -1;
    }
    return row;
}

void CWLanProfilePage::ShowMessage(const char* key, const char* defaultText)
{
    ShowPageMessage(this, "Msg5_Title", "Profile", MessageBoxText(key, defaultText), false);
}

bool CWLanProfilePage::AskOverwrite()
{
    std::string text = MessageBoxText("Msg6_Value1", "Profile exist !!") + " \n" +
                       MessageBoxText("Msg6_Value2", "Do you want to overwrite it ?");
    std::string caption = MessageBoxText("Msg5_Title", "Profile");
    // The top-level ancestor owns the box, so the whole main window is disabled while the question
    // is open, not just this child page.
    HWND owner = m_hWnd ? ::GetAncestor(m_hWnd, GA_ROOT) : nullptr;
    return ::MessageBoxA(owner, text.c_str(), caption.c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void CWLanProfilePage::ShowStatusPage()
{
    if (g_pSurveyPage && g_pSurveyPage->IsWindow() && g_pSurveyPage->IsWindowVisible())
        g_pSurveyPage->ShowWindow(SW_HIDE);
    ShowWindow(SW_HIDE);
    if (g_pStatusPage && g_pStatusPage->IsWindow())
        g_pStatusPage->ShowWindow(SW_SHOW);
}

// ---- saving -----------------------------------------------------------------------------

void CWLanProfilePage::WaitForWriter()
{
    while (g_ProfileWriterBusy)
        SleepDispatching(500);
}

void CWLanProfilePage::SaveByThread()
{
    // The copy is made after the wait, so it also holds changes that handlers made while the
    // previous writer was finishing.
    WaitForWriter();
    auto copy = std::make_unique<ProfileList>(ProfileArray);
    // Set before the thread starts: a fast writer could otherwise clear the flag first, and
    // setting it afterwards would leave it on for good.
    g_ProfileWriterBusy = true;
    // Ownership passes only when the thread exists. On failure the unique_ptr frees the copy and
    // the flag is taken back, so later waits can end.
    if (AfxBeginThread(WriteProfileThread, copy.get(), THREAD_PRIORITY_NORMAL))
        copy.release();
    else
        g_ProfileWriterBusy = false;
}

// Drops the pending write, so the caller must save or start a new countdown itself. During the 200
// ms of dispatching, a tick of the 100 ms timer can find the idle value and stop the timer.
void CWLanProfilePage::CancelDeferredSave()
{
    g_ProfileSaveCountdown = kIdleCountdown;
    SleepDispatching(200);
}

void CWLanProfilePage::StartDeferredSave()
{
    g_ProfileSaveCountdown = kRemovalCountdown;
    // Setting a timer with the same id replaces the running one, so each removal in a series
    // restarts the delay and the list is written once at the end.
    SetTimer(kSaveTimerId, 100, nullptr);
}

// A removal sets 5; the ticks lower it to 4, 3, 2, 1 and 0, and the fifth writes the list, about
// half a second after the last removal. An idle value stops the timer without writing.
void CWLanProfilePage::OnTimer(UINT_PTR id)
{
    if (id != kSaveTimerId)
        return;
    int countdown = g_ProfileSaveCountdown;
    if (countdown > kIdleAbove) {
        KillTimer(kSaveTimerId);
        return;
    }
    if (countdown > 0)
        g_ProfileSaveCountdown = --countdown;
    if (countdown == 0)
        WriteDeferredSave();
}

void CWLanProfilePage::WriteDeferredSave()
{
    // The timer stops before the wait, which dispatches messages: a further tick would find 0 and
    // start this method again.
    KillTimer(kSaveTimerId);
    g_ProfileSaveCountdown = 0;
    WaitForWriter();
    g_ProfileWriterBusy = true;
    WriteProfileList(ProfileArray.Records, ProfileArray.Count);
    // Cleared before the relink: linking dispatches, and a save started meanwhile waits for it.
    g_ProfileWriterBusy = false;
    if (g_DefaultProfileRemoved) {
        // Reset before linking, since linking dispatches and a nested deferred save would
        // otherwise link a second time.
        g_DefaultProfileRemoved = false;
        g_SettleDelay = true;
        UILinkDefaultProfile();
    }
}

void CWLanProfilePage::ReadStoredList()
{
    WaitForWriter();
    // A pending removal is written before the read. Otherwise the stored list, which still
    // contains the removed profile, would bring it back into ProfileArray.
    if (Pending(g_ProfileSaveCountdown))
        WriteDeferredSave();
    ProfileArray.Count = ReadProfileList(ProfileArray.Records);
    g_ProfileListRead = true;
}

// Reads the store on first use only. Later calls keep the array as it is, including changes that
// are not yet written.
void CWLanProfilePage::EnsureStoredListRead()
{
    if (g_ProfileListRead)
        return;
    ReadStoredList();
    UpdateProfileContent(false, false);
}

BOOL CWLanProfilePage::DestroyWindow()
{
    WriteLog("CWLanProfilePage::DestroyWindow()");
    WaitForWriter();
    // Closing the program 200 ms after a removal finds a countdown near 3 and writes here. The
    // write runs on this thread, so the list is stored when the call returns, with no worker left
    // to finish.
    if (g_ProfileSaveCountdown <= kIdleAbove) {
        g_ProfileSaveCountdown = kIdleCountdown;
        if (m_hWnd)
            KillTimer(kSaveTimerId);
        WriteLogPair("WriteProfile>>>", "ProfileCount", ProfileArray.Count);
        g_ProfileWriterBusy = true;
        WriteProfileList(ProfileArray.Records, ProfileArray.Count);
        g_ProfileWriterBusy = false;
    }
    return TRUE;
}

// ---- adding -----------------------------------------------------------------------------

void CWLanProfilePage::LinkProfile(const char* name)
{
    g_SettleDelay = true;
    StartLinkProfileThread(ProfileArray.Records, ProfileArray.Count, name);
}

// Expects that no deferred save is pending. A profile of the same name is overwritten in its slot,
// otherwise the record is appended; it then becomes the default, is linked and is saved. The
// lookup is repeated here because the callers' waits dispatch and may have changed the array.
bool CWLanProfilePage::StoreRecord(const ProfileRecord& record)
{
    int index = FindProfile(ProfileArray.Records, ProfileArray.Count, record.ProfileName);
    if (index < 0) {
        if (ProfileArray.Count >= kMaxProfiles) {
            ShowMessage("Msg7_Value", "Profile full !!");
            SaveByThread();  // what the waits before may have left unsaved
            return false;
        }
        // With 3 profiles the new one gets index 3 and Count becomes 4.
        index = ProfileArray.Count++;
    }
    ProfileArray.Records[index] = record;
    // The caller's record may be rewritten while linking waits.
    const std::string name = NameOf(record);
    SetDefaultProfile(ProfileArray.Count, ProfileArray.Records, name.c_str());
    // The rows are rebuilt before the selection, which the rebuild would erase and which needs the
    // new row to exist.
    UpdateProfileContent(false, false);
    m_lstProfiles.SelectOnly(index);
    LinkProfile(name.c_str());
    SaveByThread();
    return true;
}

void CWLanProfilePage::OnAdd()
{
    // A press during a background write is ignored rather than queued behind it.
    if (g_ProfileWriterBusy)
        return;
    ProfileRecord record = {};
    record.SetInfrastructure(1);
    record.SetUse8021X(0);
    record.Channel = 1;
    AddProfile(&record, true, false);
}

// Runs the editor if needed, then checks for a duplicate name and a full list, and stores. The
// result is false if the user cancels, refuses to overwrite an unedited record, or the list is
// full.
bool CWLanProfilePage::AddProfile(ProfileRecord* record, bool ssidEditable, bool simpleView)
{
    // An open network from the survey needs nothing from the user.
    const bool edited = record->Privacy() != 0 || ssidEditable;
    for (;;) {
        if (edited && RunProfileEditor(record, true, ssidEditable, simpleView, this) == 0)
            return false;
        EnsureStoredListRead();
        int found = FindProfile(ProfileArray.Records, ProfileArray.Count, record->ProfileName);
        // After a refusal the editor opens again with the same record, so the user can choose
        // another name. Without an editor there is nothing to change and the attempt ends.
        if (found >= 0 && !AskOverwrite()) {
            if (edited)
                continue;
            return false;
        }
        // Only a new name needs a free slot; overwriting works in a full list too.
        if (found < 0 && ProfileArray.Count >= kMaxProfiles) {
            ShowMessage("Msg7_Value", "Profile full !!");
            return false;
        }
        CancelDeferredSave();
        if (!StoreRecord(*record))
            return false;
        break;
    }
    if (!QV_AP_GetIsAPMode())
        ShowStatusPage();
    return true;
}

bool CWLanProfilePage::AddProfileFromWps(ProfileRecord* record)
{
    // Always re-read, unlike in AddProfile(). This also writes a pending removal first, so
    // StoreRecord() can follow without cancelling a deferred save.
    ReadStoredList();
    UpdateProfileContent(false, false);
    int found = FindProfile(ProfileArray.Records, ProfileArray.Count, record->ProfileName);
    if (found >= 0 && !AskOverwrite()) {
        // The new credential is discarded, so the adapter is linked to the existing default
        // profile instead.
        UILinkDefaultProfile();
        return false;
    }
    if (found < 0 && ProfileArray.Count >= kMaxProfiles) {
        ShowMessage("Msg7_Value", "Profile full !!");
        return false;
    }
    return StoreRecord(*record);
}

// ---- the buttons ------------------------------------------------------------------------

void CWLanProfilePage::OnRemove()
{
    int row = SelectedProfile();
    if (row < 0)
        return;
    // Name and default mark are copied first, since after the removal this row may hold another
    // profile.
    const std::string name = NameOf(ProfileArray.Records[row]);
    const bool wasDefault = ProfileArray.Records[row].Default() != 0;
    ProfileArray.Count = RemoveProfile(name.c_str(), ProfileArray.Records, ProfileArray.Count);
    if (wasDefault && ProfileArray.Count > 0) {
        // The last remaining profile inherits the default: from A (default), B, C, removing A
        // makes C the default. Linking to it is left to WriteDeferredSave(), so several quick
        // removals cause one relink instead of one each.
        SetDefaultProfile(ProfileArray.Count, ProfileArray.Records, ProfileArray.Records[ProfileArray.Count - 1].ProfileName);
        g_DefaultProfileRemoved = true;
    }
    UpdateProfileContent(false, false);
    CancelDeferredSave();
    if (ProfileArray.Count > 0) {
        StartDeferredSave();
    } else {
        // With no profile left there is no default to relink, so any network is tried and the
        // empty list is saved without delay.
        LinkANY();
        SaveByThread();
    }
}

void CWLanProfilePage::OnEdit()
{
    int row = SelectedProfile();
    if (row < 0)
        return;
    // The profile is followed by name, not by row: re-reading the store and the time in the editor
    // can both move it to another index.
    const std::string name = NameOf(ProfileArray.Records[row]);
    ReadStoredList();
    int index = FindProfile(ProfileArray.Records, ProfileArray.Count, name.c_str());
    if (index < 0) {
        UpdateProfileContent(false, false);
        return;
    }
    // The editor works on a copy: the array may be re-read while it is open.
    ProfileRecord record = ProfileArray.Records[index];
    const bool wasDefault = record.Default() != 0;
    if (RunProfileEditor(&record, false, true, false, this) == 0)
        return;
    index = FindProfile(ProfileArray.Records, ProfileArray.Count, name.c_str());
    if (index < 0)
        return;  // removed while the editor was open
    ProfileArray.Records[index] = record;
    // A list without a default takes the edited profile, and the test below then links it as well.
    if (FindDefaultProfile(ProfileArray.Records, ProfileArray.Count) < 0)
        SetDefaultProfile(ProfileArray.Count, ProfileArray.Records, name.c_str());
    if (wasDefault || ProfileArray.Records[index].Default()) {
        // The save at the end covers the whole array, pending removals included, so the deferred
        // one is dropped.
        g_ProfileSaveCountdown = kIdleCountdown;
        LinkProfile(name.c_str());
        if (!QV_AP_GetIsAPMode()) {
            ShowWindow(SW_HIDE);
            if (g_pStatusPage && g_pStatusPage->IsWindow())
                g_pStatusPage->ShowWindow(SW_SHOW);
        }
    }
    UpdateProfileContent(false, true);
    SaveByThread();
}

void CWLanProfilePage::OnDuplicate()
{
    int row = SelectedProfile();
    if (row < 0)
        return;
    // Taken by value before the prompt opens, because the array may change while the dialog
    // dispatches messages.
    ProfileRecord copy = ProfileArray.Records[row];
    CGetProfileName prompt(this);
    if (prompt.DoModal() != IDOK)
        return;
    // Checked again after the wait, which dispatches.
    for (bool waited : {false, true}) {
        if (prompt.m_Name.empty()) {
            ShowMessage("Msg20_Value", "Empty profile name !!");
            return;
        }
        if (FindProfile(ProfileArray.Records, ProfileArray.Count, prompt.m_Name.c_str()) >= 0) {
            ShowMessage("Msg6_Value1", "Profile exist !!");
            if (waited)
                SaveByThread();
            return;
        }
        if (ProfileArray.Count >= kMaxProfiles) {
            ShowMessage("Msg7_Value", "Profile full !!");
            if (waited)
                SaveByThread();
            return;
        }
        if (!waited)
            CancelDeferredSave();
    }
    // The field is zeroed and at most its size minus one is copied, so the name stays terminated
    // and nothing of the old one remains.
    std::memset(copy.ProfileName, 0, sizeof copy.ProfileName);
    std::memcpy(copy.ProfileName, prompt.m_Name.data(), std::min(prompt.m_Name.size(), sizeof copy.ProfileName - 1));
    // The source may be the default profile; the copy must not become a second one.
    copy.SetDefault(0);
    ProfileArray.Records[ProfileArray.Count++] = copy;
    UpdateProfileContent(false, false);
    SaveByThread();
}

// ---- linking ----------------------------------------------------------------------------

void CWLanProfilePage::OnDblclkList(NMHDR*, LRESULT* result)
{
    ConnectSelectedProfile();
    *result = 0;
}

// Makes the selected profile the default, links it and saves the list. Nothing happens while a
// link is in progress, the timers are stopped or the driver is not initialised. The default is set
// before linking and saving, so both work with the new choice.
void CWLanProfilePage::ConnectSelectedProfile()
{
    if (g_LinkInProgress || bStopTimer || !bProtocolDriverInitialized)
        return;
    int row = SelectedProfile();
    if (row < 0)
        return;
    g_ProfileSaveCountdown = kIdleCountdown;
    const std::string name = NameOf(ProfileArray.Records[row]);
    SetDefaultProfile(ProfileArray.Count, ProfileArray.Records, name.c_str());
    LinkProfile(name.c_str());
    if (!QV_AP_GetIsAPMode())
        ShowStatusPage();
    UpdateProfileContent(false, true);
    SaveByThread();
}

void CWLanProfilePage::LinkActiveProfile()
{
    g_SettleDelay = true;
    // Comes before the lookup and also fills the rows on a first read, so the row selected below
    // exists.
    EnsureStoredListRead();
    int index = FindDefaultProfile(ProfileArray.Records, ProfileArray.Count);
    if (index < 0 || !m_lstProfiles.m_hWnd) {
        LinkANY();
        return;
    }
    m_lstProfiles.SelectOnly(index);
    ConnectSelectedProfile();
}

// Counts the profiles that fit the selected survey entry: same SSID, same network type and
// encryption on or off alike. For infrastructure, key management and cipher must also be covered.
// A null ssid counts as empty. firstIndex may be null and stays untouched when nothing matches.
int CWLanProfilePage::FindProfileForSurveyEntry(const char* ssid, bool infrastructure, int* firstIndex)
{
    EnsureStoredListRead();
    const SiteSurveyEntry& entry = g_SelectedSurveyEntry;
    const bool entryEncrypted = entry.Privacy != 0;
    int matches = 0;
    for (int i = 0; i < ProfileArray.Count; ++i) {
        const ProfileRecord& r = ProfileArray.Records[i];
        if (std::strncmp(r.Ssid, ssid ? ssid : "", sizeof r.Ssid) != 0 || (r.Infrastructure() != 0) != infrastructure ||
            (r.Privacy() != 0) != entryEncrypted)
            continue;
        if (infrastructure &&
            !(MaskCovered(r.KeyManagement, entry.KeyManagement) && MaskCovered(r.PairwiseCipher, entry.PairwiseCipher)))
            continue;
        // The increment stands first in the condition, so matches are counted even when firstIndex
        // is null.
        if (matches++ == 0 && firstIndex)
            *firstIndex = i;
    }
    return matches;
}

void CWLanProfilePage::ConnectProfileForSurveyEntry(const char* ssid, bool infrastructure)
{
    int index = -1;
    // Connects only on exactly one match; with none or several the choice is not made here.
    if (FindProfileForSurveyEntry(ssid, infrastructure, &index) != 1 || !m_lstProfiles.m_hWnd)
        return;
    m_lstProfiles.SelectOnly(index);
    ConnectSelectedProfile();
}

// ---- the duplicate's name ---------------------------------------------------------------

CGetProfileName::CGetProfileName(CWnd* parent) : CDialog(IDD_GET_PROFILE_NAME, parent) {}

BOOL CGetProfileName::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(MessageBoxText("Msg5_Title", "Profile"));
    SetDlgItemText(IDOK, PageText("BUTTON", "IDOK", "OK"));
    SetDlgItemText(IDCANCEL, PageText("BUTTON", "IDCANCEL", "Cancel"));
    ::SendDlgItemMessageA(m_hWnd, IDC_PROFILE_NAME, EM_LIMITTEXT, 49, 0);
    SetDlgItemText(IDC_PROFILE_NAME, "");
    return TRUE;
}

void CGetProfileName::OnOK()
{
    // Read while the edit control still exists: OnDuplicate() uses m_Name after DoModal() has
    // returned and the window is gone.
    m_Name = GetDlgItemText(IDC_PROFILE_NAME);
    CDialog::OnOK();
}
