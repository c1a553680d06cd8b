// The Soft AP page: loading the access-point profile into the controls and keeping its
// security settings consistent, the connection list and the sharing it asks for, and
// applying the settings.
#include "pages/SoftAP.h"

#include "app/Switching.h"
#include "app/TandrelApp.h"
#include "app/TandrelDlg.h"
#include "controls/ControlLook.h"
#include "engine/Calvora.h"
#include "engine/ChildProcess.h"
#include "engine/DottedQuad.h"
#include "engine/Globals.h"
#include "engine/HexText.h"
#include "engine/LinkThread.h"
#include "engine/Log.h"
#include "engine/Ostrel.h"
#include "engine/Platform.h"
#include "engine/ProfileStore.h"
#include "engine/Settings.h"
#include "engine/Vimbury.h"
#include "pages/Help.h"
#include "pages/KeyEntry.h"
#include "pages/NetworkProperty.h"
#include "pages/PageKeys.h"
#include "pages/PageLook.h"
#include "pages/ProgressDig.h"
#include "pages/SoftApRules.h"
#include "pages/WpaPsk.h"
#include "resources/resource.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <initializer_list>

namespace {
const char kSection[] = "NetworkProperty";
const char kConfigurationCaption[] = "Wireless configuration";
// How long switching off waits for a sharing set-up to let go before the station switch.
constexpr unsigned kSharingLetGoMs = 10000;

// LoadTexts walks these rows and uses the result of GetDlgItem unchecked, so each id has to exist
// in the page's dialog template.
struct LabelText {
    int id;
    const char* key;
    const char* text;
};
const LabelText kLabels[] = {
    {IDC_SSID_LABEL, "NetworkName", "Network Name(SSID):"},
    {IDC_CHANNEL_LABEL, "Channel", "Channel:"},
    {IDC_ASCII, "ASCII", "ASCII"},
    {IDC_PASSPHRASE, "PASSPHRASE", "PASSPHRASE"},
    {IDC_KEY_REQUIRED_TEXT, "TEXT_Key", "This network requires a key for the following:"},
    {IDC_AUTH_LABEL, "Network_Authentication", "Network Authentication:"},
    {IDC_ENCRYPTION_LABEL, "Data_encryption", "Data encryption:"},
    {IDC_KEY_LENGTH_LABEL, "KEYLENGTH", "Key Length:"},
    {IDC_NETWORK_KEY_LABEL, "Network_key", "Network key:"},
    {IDC_CONFIRM_KEY_LABEL, "Confirm_network_key", "Confirm network key:"},
    {IDC_KEY_INDEX_LABEL, "Key_index", "Key index (advanced):"},
};

// Everything the access point's switch locks.
const int kSettingsControls[] = {IDC_AP_SERVER_IP, IDC_SSID, IDC_CHANNEL, IDC_AUTH, IDC_ENCRYPTION, IDC_ASCII,
                                 IDC_PASSPHRASE, IDC_KEY_TEXT, IDC_KEY_LENGTH, IDC_KEY_INDEX, IDC_WEP_KEY,
                                 IDC_WEP_CONFIRM, IDC_NETWORK_KEY, IDC_CONFIRM_KEY, IDOK};

// Both flags are read afresh on each call. RefreshIcsConnections asks again after its slower steps
// because the answer can change while they run.
bool DriverReady()
{
    return bProtocolDriverInitialized && !bIsUnplug;
}

// Set means no sharing set-up is running. LetSharingGo waits on this same event.
bool SharingIdle()
{
    return g_PublicNicIdle.IsSet();
}

// The name of the public connection shared now (ordinal 4).
std::string SharedConnectionName()
{
    // One byte more than the length passed on, so a zero still follows a name that fills all 128
    // characters.
    char name[129] = {};
    VimburyOrd4(name, 128);
    return FieldText(name, 128);
}
}  // namespace

// ---- the program's switching ------------------------------------------------------------

void SoftApSwitching::SwitchToAP()
{
    // The cast gives null when the main window is absent or of another class, and the request is
    // then dropped silently.
    if (auto* main = dynamic_cast<CTandrelDlg*>(theApp.m_pMainWnd))
        main->StartSwitchToAP();
}

void SoftApSwitching::SwitchToStation()
{
    if (auto* main = dynamic_cast<CTandrelDlg*>(theApp.m_pMainWnd))
        main->StartSwitchToStation();
}

void SoftApSwitching::SetPublicNic(const char* name)
{
    EzSetupNicSetPublic(name);
}

void SoftApSwitching::CancelPublicNic()
{
    CancelPublicNicSetup();
}

bool SoftApSwitching::StartDhcpServer(const char* option)
{
    return StartDhcpServerProgram(option);
}

// ---- frame ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSoftAP, CKeyEntryPage)
    ON_WM_SHOWWINDOW()
    ON_WM_CTLCOLOR()
    ON_WM_ERASEBKGND()
    ON_CBN_SELCHANGE(IDC_AUTH, OnSelchangeAuthentication)
    ON_CBN_SELCHANGE(IDC_ENCRYPTION, OnSelchangeEncryption)
    ON_CBN_SELCHANGE(IDC_KEY_INDEX, OnSelchangeKeyIndex)
    ON_BN_CLICKED(IDC_AP_MODE, OnClickedApMode)
    ON_BN_CLICKED(IDOK, OnOK)
    ON_NOTIFY(NM_CLICK, IDC_AP_CONNECTIONS, OnClickConnectionList)
    ON_NOTIFY(NM_CUSTOMDRAW, IDC_AP_CONNECTIONS, OnCustomDraw)
END_MESSAGE_MAP()

CSoftAP::CSoftAP()
    : CKeyEntryPage(IDD_SOFTAP_PAGE, {"Msg15_Value1", "AP mode passphrase length invalid:"})
{
}

// Both buttons are skinned with this one bitmap, and the page owns it. The test covers a picture
// that did not load.
CSoftAP::~CSoftAP()
{
    if (m_hSkin)
        ::DeleteObject(m_hSkin);
}

void CSoftAP::DoDataExchange(CDataExchange* dx)
{
    CKeyEntryPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_AP_MODE, m_chkApMode);
    DDX_Control(dx, IDC_AP_CONNECTIONS, m_lstConnections);
    DDX_Control(dx, IDC_AP_SERVER_IP, m_ipServer);
    DDX_Control(dx, IDC_AP_IP_TITLE, m_stIpTitle);
    DDX_Control(dx, IDC_AP_SECURITY_TITLE, m_stSecurityTitle);
    DDX_Control(dx, IDC_SSID, m_edSsid);
    DDX_Control(dx, IDC_CHANNEL, m_cbChannel);
    DDX_Control(dx, IDC_AUTH, m_cbAuth);
    DDX_Control(dx, IDC_ENCRYPTION, m_cbEncryption);
    DDX_Control(dx, IDOK, m_btnOK);
    DDX_Control(dx, IDCANCEL, m_btnCancel);
}

BOOL CSoftAP::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches the m_ controls to their windows.
    // Everything below that touches such a member has to come after it.
    CDialog::OnInitDialog();
    CreatePageFont(m_font, 15, FW_NORMAL);
    CreatePageFont(m_boldFont, 15, FW_BOLD);
    m_cancelBrush.CreateSolidBrush(RGB(0xC0, 0xC0, 0xC0));
    if (m_Images.Create(IDB_CONNECTION_IMAGES, 16, 0, RGB(255, 255, 255)))
        m_lstConnections.SetImageList(&m_Images, LVSIL_SMALL);

    // The text goes into g_DhcpServerIp even when it does not parse, while the address control is
    // filled only from four readable numbers. OnOK and StartDhcpHelperForIcs later compare against
    // this global.
    std::string server = ReadDhcpServerIp();
    CopyToField(g_DhcpServerIp, sizeof g_DhcpServerIp, server);
    if (std::optional<Quad> q = ParseQuad(server))
        m_ipServer.SetAddress(static_cast<BYTE>((*q)[0]), static_cast<BYTE>((*q)[1]), static_cast<BYTE>((*q)[2]),
                              static_cast<BYTE>((*q)[3]));
    m_ipServer.SetFont(m_font);

    m_hSkin = LoadButtonPicture("button_orange.png");
    for (CButtonST* button : {&m_btnOK, &m_btnCancel})
        SkinPageButton(*button, m_hSkin);
    m_btnOK.SetWindowText(PageText("BUTTON", "IDOK", "&OK"));
    m_btnCancel.SetWindowText(PageText("BUTTON", "IDCANCEL", "&Cancel"));
    m_lstConnections.InsertColumn(0, PageText("SoftApPage", "ConnName", "ConnName").c_str(), LVCFMT_LEFT, 150);
    m_lstConnections.InsertColumn(1, PageText("SoftApPage", "DeviceName", "Device Name").c_str(), LVCFMT_LEFT, 350);
    SetDlgItemText(IDC_AP_ICS_TITLE, PageText("MAIN", "SetICS", "Setting Internet Connection Sharing (ICS)"));
    SetDlgItemText(IDC_AP_MODE_TEXT, PageText("SoftApPage", "SoftAP", "Soft AP Start"));
    for (int id : {IDC_AP_ICS_TITLE, IDC_AP_MODE_TEXT, IDC_AP_IP_LABEL})
        GetDlgItem(id)->SetFont(m_font);
    m_lstConnections.SetExtendedStyle(m_lstConnections.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    // 26 characters hold a 128-bit WEP key written in hex: 13 key bytes at two digits each.
    m_edWepKey.SetMaxLength(26);
    m_edWepConfirm.SetMaxLength(26);
    // The page starts locked. A later RefreshIcsConnections unlocks it once the access-point box
    // is checked.
    EnableSoftApControls(true);
    return TRUE;
}

void CSoftAP::OnShowWindow(BOOL show, UINT status)
{
    if (status != 0)
        return;  // the parent is shown or hidden, not this page
    if (show) {
        if (g_pHelpPanel && g_pHelpPanel->IsWindow())
            g_pHelpPanel->SetHelpText(PageText("HELP", "HELP_SoftAP", "This is Soft AP"));
        LoadAPProfile(&g_ApProfile);
        // The inherited page code works on m_pRecord and these flags. Their values are put aside
        // before the access-point profile takes their place, and InitSoftApSettings comes last
        // because it reads through the redirected pointer.
        m_pSavedRecord = m_pRecord;
        m_bSavedApMode = m_bApMode;
        m_bSavedNameEditable = m_bNameEditable;
        m_bSavedSsidEditable = m_bSsidEditable;
        m_pRecord = &g_ApProfile;
        m_bApMode = true;
        m_bNameEditable = false;
        m_bSsidEditable = true;
        InitSoftApSettings();
    } else {
        // Gives the inherited members back what they held before the page was shown, so nothing
        // keeps pointing at g_ApProfile on this page's behalf.
        m_pRecord = m_pSavedRecord;
        m_bApMode = m_bSavedApMode;
        m_bNameEditable = m_bSavedNameEditable;
        m_bSsidEditable = m_bSavedSsidEditable;
        g_EditorOrApBusy = false;  // a look at the page must not keep the link thread from relinking
    }
}

BOOL CSoftAP::OnEraseBkgnd(CDC* dc)
{
    return PaintPageBackground(this, dc, {&m_btnOK, &m_btnCancel});
}

// A control without a case of its own is painted as a transparent label. A new control that needs
// its normal background therefore has to be added to one of the lists above the default.
HBRUSH CSoftAP::OnCtlColor(CDC* dc, CWnd* control, UINT kind)
{
    HBRUSH brush = CDialog::OnCtlColor(dc, control, kind);
    if (kind == CTLCOLOR_DLG || kind == CTLCOLOR_LISTBOX || !control)
        return brush;
    switch (control->GetDlgCtrlID()) {
    case IDCANCEL:
        return m_cancelBrush;
    case IDC_SSID: case IDC_KEY_TEXT: case IDC_KEY_INDEX: case IDC_NETWORK_KEY: case IDC_CONFIRM_KEY:
    case IDC_WEP_KEY: case IDC_WEP_CONFIRM: case IDC_KEY_LENGTH: case IDC_AP_SERVER_IP:
        dc->SetTextColor(kPageGreyText);
        return brush;
    case IDOK: case IDC_CHANNEL: case IDC_AP_SECURITY_TITLE: case IDC_AUTH: case IDC_ENCRYPTION:
    case IDC_AP_IP_TITLE: case IDC_AP_CONNECTIONS:
        return brush;
    default:
        return TransparentLabel(dc);
    }
}

// The base handler is not called, so the dialog is not ended. Cancel means reloading the profile
// over whatever was edited and filling the controls again.
void CSoftAP::OnCancel()
{
    LoadAPProfile(&g_ApProfile);
    InitSoftApSettings();
}

// ---- loading ----------------------------------------------------------------------------

void CSoftAP::InitSoftApSettings()
{
    ProfileRecord& r = *m_pRecord;
    // Raised while the page may hold unsaved edits. It falls again when the page is hidden or when
    // ValidateSoftApSettings succeeds.
    g_EditorOrApBusy = true;
    // This method runs at each showing and each Cancel, so the lists are emptied first; otherwise
    // their entries would pile up.
    for (CComboBoxFix* list : {&m_cbChannel, &m_cbAuth, &m_cbEncryption, &m_cbKeyIndex, &m_cbKeyLength})
        list->ResetContent();
    m_edSsid.LimitText(32);
    LoadTexts();
    // A missing value counts the same as "0" and hides WPA2; any other text allows it. This must
    // be settled before BuildAuthenticationList and UpdateSoftApKeyControls use m_bWpa2Allowed.
    std::string apWpa2 = ReadIniString(g_SettingsFilePath.c_str(), g_UiConfigSection.c_str(), "AP_WPA2_ENABLE", "");
    g_ApWpa2Hidden = apWpa2.empty() || apWpa2 == "0";
    m_bWpa2Allowed = !g_ApWpa2Hidden;

    r.ValidateServer = 0;
    std::memset(r.CaUrl, 0, sizeof r.CaUrl);
    std::memset(r.ServerNames, 0, sizeof r.ServerNames);
    std::memset(r.ServerVerifyReserved2, 0, sizeof r.ServerVerifyReserved2);
    r.ServerVerifyReserved1 = r.ServerVerifyReserved3 = r.ServerVerifyReserved4 = 0;

    // Has to precede the channel selection further down, which searches m_Channels and relies on
    // m_nChannelCount.
    FillChannelList();
    for (const char* index : {"1", "2", "3", "4"})
        m_cbKeyIndex.AddString(index);
    m_cbKeyLength.AddString("64 Bits");
    m_cbKeyLength.AddString("128 Bits");
    m_cbKeyLength.SetCurSel(0);

    m_edSsid.SetWindowText(FieldText(r.Ssid, 32));
    m_edSsid.EnableWindow(TRUE);
    m_edSsid.ShowWindow(SW_SHOW);
    GetDlgItem(IDC_SSID_LABEL)->ShowWindow(SW_SHOW);

    // For this chip family the channel reported by the driver replaces the one in the profile, and
    // the list can be changed only while automatic channel choice is off.
    if (g_ChipFamily == 2) {
        int first = 0, channel = 0;
        QV_GetStatusChannelInfo(&first, &channel);
        r.Channel = static_cast<uint16_t>(channel);
        m_cbChannel.EnableWindow(!QV_GetAUTOChannel());
    } else {
        m_cbChannel.EnableWindow(TRUE);
    }
    if (m_nChannelCount > 0) {
        // The position in m_Channels is also the row in the list. With channels 1 to 11, a stored
        // 6 is found at offset 5 and selects row 5; a stored 14 is not found and selects row 0.
        const BYTE* found = std::find(m_Channels, m_Channels + m_nChannelCount, r.Channel);
        m_cbChannel.SetCurSel(found == m_Channels + m_nChannelCount ? 0 : static_cast<int>(found - m_Channels));
    }

    for (CEdit* edit : std::initializer_list<CEdit*>{&m_edWepKey, &m_edWepConfirm, &m_edNetworkKey, &m_edConfirmKey})
        edit->SetPasswordChar('*');
    m_Keys.Load(r);

    BuildAuthenticationList();

    std::string passphrase = FieldText(r.Passphrase, sizeof r.Passphrase - 1);
    m_edNetworkKey.SetWindowText(passphrase);
    m_edConfirmKey.SetWindowText(passphrase);
    // The limit restrains typing, not text set by the program. 64 leaves room for a WPA key given
    // as 64 hex digits, one more than the longest passphrase.
    m_edNetworkKey.LimitText(64);
    m_edConfirmKey.LimitText(64);
    m_edConfirmKey.EnableWindow(passphrase.empty());

    // Runs last because it fills the encryption list from the authentication just selected and
    // then arranges the key controls to match both.
    OnSelchangeAuthentication();
}

void CSoftAP::LoadTexts()
{
    SetWindowText(PageText("EzsetupApASet", "StepName", "Wireless Network Properties"));
    m_btnOK.SetWindowText(PageText("BUTTON", "IDOK", "&OK"));
    m_btnCancel.SetWindowText(PageText("BUTTON", "IDCANCEL", "&Cancel"));
    for (const LabelText& label : kLabels) {
        CWnd* control = GetDlgItem(label.id);
        control->SetWindowText(PageText(kSection, label.key, label.text));
        control->SetFont(m_font);
    }
    m_stSecurityTitle.SetWindowText(PageText(kSection, "Wireless_network_security", "Wireless network security"));
    m_stSecurityTitle.SetFont(m_boldFont);
    m_stIpTitle.SetFont(m_boldFont);
    // EntryText takes its wording from these, so they have to be loaded before the authentication
    // and encryption lists are built. InitSoftApSettings calls LoadTexts early for that reason.
    m_TableTexts.openSystem = PageText("WLanStatusPage", "Open", "Open System");
    m_TableTexts.sharedKey = PageText("WLanStatusPage", "Shared", "Shared Key");
    m_TableTexts.disabled = PageText("WLanStatusPage", "Disabled", "Disabled");
}

// Mesh mode counts as ad hoc even when the record itself says infrastructure.
bool CSoftAP::IsAdHocContext() const
{
    return QV_GetMeshMode() != 0 || !m_pRecord->Infrastructure();
}

// The exact negation of IsAdHocContext: for the same record and mesh mode, one of the two is true
// and the other false. A change to one condition needs the matching change in the other.
bool CSoftAP::IsInfrastructureOutsideMesh() const
{
    return m_pRecord->Infrastructure() && QV_GetMeshMode() == 0;
}

void CSoftAP::BuildAuthenticationList()
{
    // GetVersion keeps the major version in the lowest byte. Version 5.1 has the low word 0x0105,
    // whose low byte is 5, so it does not count as old.
    bool oldWindows = LOBYTE(LOWORD(::GetVersion())) < 4;
    // Row i of the combo box has to stay entry i of m_AuthList, because OnSelchangeAuthentication
    // uses the selected row directly as an index into the vector.
    m_AuthList = ApAuthenticationList(oldWindows, IsAdHocContext(), IsInfrastructureOutsideMesh(), m_bWpa2Allowed);
    m_cbAuth.ResetContent();
    for (AuthEntry entry : m_AuthList)
        m_cbAuth.AddString(EntryText(entry, m_TableTexts).c_str());
    // FindString compares prefixes without regard to case. It starts after the given row, with -1
    // meaning the top, and wraps round at the end, so a short text can also match a longer entry.
    PrefixSearch search = [this](int startAfter, const std::string& text) {
        return m_cbAuth.FindString(startAfter, text.c_str());
    };
    m_cbAuth.SetCurSel(
        ApAuthSelection(*m_pRecord, m_AuthList, m_TableTexts, search, IsAdHocContext(), IsInfrastructureOutsideMesh()));
}

// Translates the selected row into the numbering the key rules use, which depends on the ad hoc
// context. Callers test this value, not the raw row: 0 with the first encryption means no key, 2
// and 3 mean a passphrase.
int CSoftAP::AuthPosition() const
{
    return KeyControlsPosition(m_cbAuth.GetCurSel(), IsAdHocContext());
}

// ---- handlers ---------------------------------------------------------------------------

void CSoftAP::OnSelchangeAuthentication()
{
    // With nothing selected GetCurSel gives -1, and the rules receive a null entry instead of an
    // index outside the vector.
    int position = m_cbAuth.GetCurSel();
    const AuthEntry* entry =
        position >= 0 && position < static_cast<int>(m_AuthList.size()) ? &m_AuthList[position] : nullptr;
    EncryptionChoice choice = ChooseAuthentication(*m_pRecord, entry, false, g_MeshMode);
    m_cbEncryption.ResetContent();
    for (CipherEntry item : choice.items)
        m_cbEncryption.AddString(EntryText(item, m_TableTexts).c_str());
    m_cbEncryption.SetCurSel(choice.selection);
    UpdateSoftApKeyControls();
}

void CSoftAP::OnSelchangeEncryption()
{
    // The encryption choice does not alter either list, so only the key controls have to follow.
    UpdateSoftApKeyControls();
}

void CSoftAP::UpdateSoftApKeyControls()
{
    const int a = AuthPosition();
    // The WEP rule needs both selections, so the encryption list must already hold its new
    // selection when this runs. The result also decides whether the key length and its label are
    // shown.
    const bool keyLength = EnableWepKeyControls(IsWepKeyCase(a, m_cbEncryption.GetCurSel()));
    for (CWnd* control : {static_cast<CWnd*>(&m_cbKeyLength), GetDlgItem(IDC_KEY_LENGTH_LABEL)})
        control->ShowWindow(keyLength ? SW_SHOW : SW_HIDE);

    // Exactly one pair of edit boxes is visible afterwards. Position 2 shows the passphrase pair
    // and hides the WEP pair; position 0 does the reverse. Position 3 counts as a passphrase case
    // only while WPA2 is allowed.
    const bool passphrasePair = a == 2 || (a == 3 && m_bWpa2Allowed);
    m_edNetworkKey.ShowWindow(passphrasePair ? SW_SHOW : SW_HIDE);
    m_edConfirmKey.ShowWindow(passphrasePair ? SW_SHOW : SW_HIDE);
    m_edWepKey.ShowWindow(passphrasePair ? SW_HIDE : SW_SHOW);
    m_edWepConfirm.ShowWindow(passphrasePair ? SW_HIDE : SW_SHOW);
    RedrawInParent(&m_chkAscii);
    RedrawInParent(&m_chkPassphrase);
}

// An unchecked access-point box locks the settings just as the argument does, so passing false is
// a request to unlock, not a guarantee.
void CSoftAP::EnableSoftApControls(bool lock)
{
    const bool on = !lock && m_chkApMode.GetCheck() == BST_CHECKED;
    if (lock || !on) {
        for (int id : kSettingsControls)
            GetDlgItem(id)->EnableWindow(FALSE);
        m_bLocked = true;
        return;
    }
    // RefreshIcsConnections comes through here at each call, so this part enables only controls
    // that do not depend on the chosen security.
    for (int id : {IDC_AP_SERVER_IP, IDC_SSID, IDC_CHANNEL, IDC_AUTH, IDC_ENCRYPTION, IDC_NETWORK_KEY, IDC_CONFIRM_KEY})
        GetDlgItem(id)->EnableWindow(TRUE);
    m_btnOK.EnableWindow(!g_IcsSetupPending);
    // The key controls are restored only on the change from locked to unlocked. Doing so on each
    // refresh would rearrange them under someone who is typing.
    if (m_bLocked) {
        m_bLocked = false;
        UpdateSoftApKeyControls();  // the key controls the lock took follow the security again
    }
}

void CSoftAP::OnSelchangeKeyIndex()
{
    g_KeyIndexOk = m_Keys.CommitSlot();
}

// ---- the access point's switch ----------------------------------------------------------

void CSoftAP::OnClickedApMode()
{
    // A switch under way owns the mode: the box goes back and nothing changes.
    if (bStopTimer || m_bWaitingForSharing) {
        // The click has already toggled the box when this handler runs, so setting the opposite of
        // its present state restores what it showed before. m_bWaitingForSharing matters because
        // LetSharingGo dispatches messages while it waits, and a second click can arrive in the
        // middle of the first.
        m_chkApMode.SetCheck(m_chkApMode.GetCheck() == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
        return;
    }
    QV_Disassociate();
    if (m_chkApMode.GetCheck() == BST_CHECKED) {
        g_SwMode = 2;
        if (!bProtocolDriverInitialized || bStopTimer)
            return;
        g_MeshRole = 0;
        if (QV_GetIsWDS_MODE())
            QV_SetIsWDS_MODE(0);
        g_ApType = 0;
        WriteSetting("nAPtype", "1");
        WriteSetting("nMeshtype", "0");
        m_pSwitching->SwitchToAP();
        // With this false, RefreshIcsConnections takes neither its idle shortcut nor its
        // unchanged-list exit, so the connections are examined again for the new mode.
        g_IcsReady = false;
        return;
    }
    // Locked before LetSharingGo, whose wait keeps dispatching messages; the settings would
    // otherwise stay open to input during it.
    EnableSoftApControls(true);
    g_SwMode = 1;
    LetSharingGo();
    // Tested after the wait on purpose: the driver can go away or another switch can begin while
    // messages are being dispatched.
    if (!bProtocolDriverInitialized || bStopTimer)
        return;
    g_MeshRole = 0;
    WriteSetting("nAPtype", "0");
    WriteSetting("nMeshtype", "0");
    m_pSwitching->SwitchToStation();
}

// Cancels a running sharing set-up and holds the caller until it reports idle or the time limit
// passes. Returns at once when nothing is running.
void CSoftAP::LetSharingGo()
{
    if (SharingIdle())
        return;
    m_pSwitching->CancelPublicNic();
    FinishProgress();
    // Has to be raised before the wait and lowered after it, since OnClickedApMode uses it to turn
    // away clicks that arrive in between.
    m_bWaitingForSharing = true;
    if (!WaitDispatching(g_PublicNicIdle, kSharingLetGoMs))
        WriteLog("Sharing set-up still running; switching to station anyway");
    m_bWaitingForSharing = false;
}

// ---- applying ---------------------------------------------------------------------------

void CSoftAP::OnOK()
{
    // The button stays off after a refusal until a RefreshIcsConnections pass finds the driver and
    // sharing ready and enables it again.
    if (!CheckICS() || bStopTimer || !DriverReady()) {
        m_btnOK.EnableWindow(FALSE);
        return;
    }
    m_btnOK.EnableWindow(TRUE);
    // Leaves m_nSelected at -1 when no row is selected or the question about an unconnected one is
    // declined. The test that follows then ends the apply before anything is stored.
    CheckSelectedConnection();
    if (m_nSelected < 0)
        return;

    DWORD packed = 0;
    m_ipServer.GetAddress(packed);
    const Quad server = {FIRST_IPADDRESS(packed), SECOND_IPADDRESS(packed), THIRD_IPADDRESS(packed),
                         FOURTH_IPADDRESS(packed)};
    if (!IsUsableServerAddress(server)) {
        ShowPageMessage(this, "Msg13_Title", kConfigurationCaption,
                        PageText("SoftApPage", "ServerIp_Msg_Value",
                                "The IP address must begin with 1 to 223 (not 127) and end with 1 to 253."));
        return;
    }
    if (!ValidateSoftApSettings())
        return;

    const std::string address = FormatQuad(server);
    const LeaseRange range = LeaseRangeFor(server);
    WriteSetting("DHCPServIP", address.c_str());
    WriteSetting("DHCPHeadRange", range.first.c_str());
    WriteSetting("DHCPLastRange", range.last.c_str());
    // The comparison and the removal both need the previous address, so they must run before
    // g_DhcpServerIp is overwritten below.
    if (_stricmp(address.c_str(), g_DhcpServerIp) != 0 && g_OsCode >= 107)
        RemoveOldServerAddress();
    CopyToField(g_DhcpServerIp, sizeof g_DhcpServerIp, address);

    // m_nUsableCount is -1 after the driver was found missing, and the list may have shrunk since
    // the row was chosen. In either case the settings are still saved, but no sharing is
    // requested.
    if (m_nUsableCount >= 1 && m_nSelected < static_cast<int>(m_Entries.size())) {
        m_btnOK.EnableWindow(FALSE);
        m_pSwitching->SetPublicNic(EntryName(m_Entries[m_nSelected]).c_str());
        // Tells the next listing in RefreshIcsConnections to refill the rows through
        // FillConnectionList instead of dropping the selection and picking a connection again.
        g_ApSettingsApplied = true;
    }
    // Stored first, so the saved profile already holds the new settings when the link thread
    // starts with the same record.
    SaveAPProfile(&g_ApProfile);
    StartLinkProfileThread(&g_ApProfile, 1, g_ApProfile.ProfileName);
}

// netsh deletes the old server address from the adapter's connection. Only an address
// that reads as four numbers and a name one quoted argument holds reach its command line.
void CSoftAP::RemoveOldServerAddress()
{
    // GetConnectionName copies at most 101 bytes with the terminator, which fits here. On failure
    // it leaves the buffer alone, so the name stays empty.
    char name[128] = {};
    GetConnectionName(name);
    std::optional<Quad> old = ParseQuad(g_DhcpServerIp);
    if (!old) {
        WriteLogText("netsh skipped, old address not an address", g_DhcpServerIp);
        return;
    }
    if (!IsQuotableConnectionName(name)) {
        WriteLog("netsh skipped, connection name not quotable");
        return;
    }
    const std::string netsh = SystemProgramPath("netsh.exe");
    for (const std::string& line : NetshDeleteAddressLines(name, *old)) {
        WriteLogText("cmd", ("netsh " + line).c_str());
        StartHiddenProgram(netsh, line);
    }
}

// Values are copied into the record as the checks proceed, so a refusal midway leaves the earlier
// ones changed in memory. Nothing is stored until OnOK gets true back, and Cancel reloads the
// profile.
bool CSoftAP::ValidateSoftApSettings()
{
    ProfileRecord& r = *m_pRecord;
    // An empty box falls back to the profile name, cut to the 32 characters an SSID can hold. The
    // refusal comes only when both are empty.
    std::string ssid = ControlText(IDC_SSID, 32);
    if (ssid.empty())
        ssid = FieldText(r.ProfileName, sizeof r.ProfileName - 1).substr(0, 32);
    if (ssid.empty()) {
        ShowPageMessage(this, "Msg3_Title", kConfigurationCaption,
                        MessageBoxText("Msg16_Value", "Profile name can not be empty !"));
        return false;
    }
    CopyToField(r.Ssid, sizeof r.Ssid, ssid);
    int channel = m_cbChannel.GetCurSel();
    // Without a valid selection the record keeps the channel it had.
    if (channel >= 0 && channel < m_nChannelCount)
        r.Channel = m_Channels[channel];
    r.CcxRadioMeasurement = 0;
    // The record counts keys from zero while the list shows 1 to 4: choosing "3" stores 2. No
    // selection gives -1, which is raised to 0.
    r.DefaultKeyId = static_cast<uint16_t>(std::max(0, m_cbKeyIndex.GetCurSel()));
    r.SetInfrastructure(1);

    if (m_cbAuth.GetCurSel() < 0) {
        ShowPageMessage(this, "Msg13_Title", kConfigurationCaption,
                        PageText(kSection, "Auth_Msg_Value", "Choose the network authentication first."));
        return false;
    }
    const int a = AuthPosition();
    const int e = m_cbEncryption.GetCurSel();
    if (a == 2 || a == 3) {
        r.SetPrivacy(1);
        // The position number doubles as the authentication mode. It must be stored before
        // CommitPassphrase, which reads the mode back to choose the key management value.
        r.SetAuthMode(static_cast<unsigned>(a));
        r.SetCipher(e == 0 ? kFlagCipherTkip : kFlagCipherAes);
        if (!CommitPassphrase())
            return false;
    } else if (a == 0 && e == 0) {
        r.SetPrivacy(0);
        r.SetAuthMode(kAuthOpen);
        r.SetCipher(kFlagCipherNone);
    } else {
        // What remains is WEP: shared key, or open system with an encryption other than the first.
        // The keys are committed before the mode and cipher are set, so refused keys leave those
        // two as they were.
        r.SetPrivacy(1);
        if (!CommitWepKeys())
            return false;
        r.SetAuthMode(static_cast<unsigned>(a));
        r.SetCipher(kFlagCipherWep);
    }
    g_SettleDelay = true;
    // The edits are now accepted, so the link thread need no longer be held off.
    g_EditorOrApBusy = false;
    return true;
}

bool CSoftAP::CommitWepKeys()
{
    bool committed = m_Keys.CommitWepKeys(*m_pRecord);
    // Updated whether or not the keys were accepted, so the global also reflects a refused
    // attempt.
    g_KeyIndexOk = m_Keys.SlotTaken();
    return committed;
}

bool CSoftAP::CommitPassphrase()
{
    ProfileRecord& r = *m_pRecord;
    if (!m_Keys.CommitPassphrase(r))
        return false;
    // The first row is TKIP and anything else counts as AES, the same reading
    // ValidateSoftApSettings uses. The two have to agree.
    const bool tkip = m_cbEncryption.GetCurSel() == 0;
    r.SecurityInfo = 2;
    r.GroupCipher = r.PairwiseCipher = static_cast<int32_t>(tkip ? kSurveyCipherTkip : kSurveyCipherAes);
    r.SetCipher(tkip ? kFlagCipherTkip : kFlagCipherAes);
    // Relies on the authentication mode set by the caller: WPA gives the WPA-PSK value, any other
    // mode the WPA2-PSK one.
    r.KeyManagement = static_cast<int32_t>(r.AuthMode() == kAuthWpa ? kSurveyKeyMgmtWpaPsk : kSurveyKeyMgmtWpa2Psk);
    return true;
}

// ---- the connection list ----------------------------------------------------------------

void CSoftAP::OnCustomDraw(NMHDR* notify, LRESULT* result)
{
    OnCustomDrawList(notify, result);
}

// Reads m_Entries by the row number, so the vector must hold the new connections before rows are
// inserted, and rows and entries must keep the same order.
void CSoftAP::InsertEntry(int index, int image)
{
    const IcsConnectionEntry& e = m_Entries[static_cast<size_t>(index)];
    int item = m_lstConnections.InsertItem(index, EntryName(e).c_str(), image);
    m_lstConnections.SetItemText(item, 1, EntryDevice(e).c_str());
}

void CSoftAP::SetEntryImage(int index, int image)
{
    LVITEMA item = {};
    // Only the image is named in the mask, so the row's text and selection survive.
    item.mask = LVIF_IMAGE;
    item.iItem = index;
    item.iImage = image;
    m_lstConnections.SetItem(item);
}

// Unlike the rebuild in RefreshIcsConnections, this leaves m_nSelected as it is unless the shared
// connection is found connected and ready, so the choice just applied is kept.
void CSoftAP::FillConnectionList(int count)
{
    m_lstConnections.DeleteAllItems();
    const std::string shared = SharedConnectionName();
    count = std::min(count, static_cast<int>(m_Entries.size()));
    for (int i = 0; i < count; ++i) {
        const IcsConnectionEntry& e = m_Entries[static_cast<size_t>(i)];
        int image = OtherEntryImage(e);
        if (!shared.empty() && EntryName(e) == shared) {
            image = IsConnected(e) ? kImageConnected : kImageNotConnected;
            if (g_IcsReady && IsConnected(e)) {
                image = kImageChosen;
                m_nSelected = i;
            }
        }
        InsertEntry(i, image);
    }
}

// Meant to be called repeatedly: the globals it counts down measure calls, not time. A pass
// updates the controls, waits out the counters, lists the connections, and picks one to share if
// set-up is pending and none is in place. With force set it stops after the controls.
void CSoftAP::RefreshIcsConnections(bool force)
{
    EnableSoftApControls(false);
    if (force)
        return;
    const bool initialised = bProtocolDriverInitialized;
    if (bIsUnplug || !initialised) {
        g_IcsSetupPending = true;
        // No real listing has -1 entries, so the next one differs from these counts and the list
        // is rebuilt.
        m_nUsableCount = m_nLastCount = -1;
    }
    bool mine = false;  // this call set g_IcsRefreshBusy
    bool foundOrPicked = false;
    // The common exit. It may start the DHCP helper and releases the busy flag only if this call
    // took it.
    auto finish = [&] {
        if (m_nSelected >= 0 && UIType != 1 && !foundOrPicked && SharingIdle() && bProtocolDriverInitialized &&
            (g_SwMode == 2 || g_SwMode == 3) && !bIsUnplug && !g_IcsSetupPending) {
            // Tries on even values while counting down. From 3 the passes see 3, 2, 1, 0 and try
            // at 2 and 0; once at 0, each qualifying pass tries.
            if (g_DhcpHelperCountdown % 2 == 0)
                StartDhcpHelperForIcs(*m_pSwitching);
            if (g_DhcpHelperCountdown > 0)
                --g_DhcpHelperCountdown;
        }
        if (mine)
            g_IcsRefreshBusy = false;
    };

    if (!SharingIdle() || bStopTimer || bIsUnplug || !initialised) {
        m_btnOK.EnableWindow(FALSE);
        return finish();
    }
    m_btnOK.EnableWindow(TRUE);
    // A pass is already under way. It returns without the common exit, leaving the flag and the
    // countdown to the pass that owns them.
    if (g_IcsRefreshBusy)
        return;
    g_IcsRefreshBusy = mine = true;

    if (g_IcsThreadDone || g_IcsSetupPending) {
        CheckICS();
        g_IcsThreadDone = false;
        // These values let this very pass through both waits below: 10 is not less than 10, and
        // the countdown drops from 1 to 0. A finished or pending set-up is therefore examined at
        // once.
        g_IcsIdleTicks = 10;
        g_IcsEnumCountdown = 1;
        if (!DriverReady()) {
            g_IcsSetupPending = true;
            m_nUsableCount = m_nLastCount = -1;
            return finish();
        }
    }
    // With sharing settled, listings are spaced out. After one sets the counters to 0 and 10, ten
    // passes end here, nine more end at the countdown, and the twentieth lists again.
    if (!g_IcsSetupPending && g_IcsReady && g_IcsIdleTicks < 10) {
        ++g_IcsIdleTicks;
        return finish();
    }
    if (UIType == 1) {
        m_pSwitching->SetPublicNic("");
        g_IcsSetupPending = false;
        return finish();
    }
    // The countdown is reset only by a successful listing. If a later step fails, it stays at or
    // below zero and the next pass through here tries again.
    if (--g_IcsEnumCountdown > 0)
        return finish();
    if (!IsAPModeOK()) {
        WriteLog("<<**CSoftAP: Not IS_AP_Mode_OK**");
        return finish();
    }

    IcsConnectionEntry entries[10] = {};
    int count = 0;
    if (!VimburyOrd1(NicGuid, entries, &count, UIType))
        return finish();
    // The state is checked again because it may have changed during the listing. The entries are
    // then dropped, and the flag is released by hand so that the DHCP helper is not started.
    if (!SharingIdle() || bStopTimer || !DriverReady()) {
        g_IcsRefreshBusy = false;
        return;
    }
    g_IcsIdleTicks = 0;
    g_IcsEnumCountdown = 10;
    std::vector<IcsConnectionEntry> usable = UsableConnections(entries, count);
    const int n = static_cast<int>(usable.size());

    if (g_ApSettingsApplied) {
        m_Entries = usable;
        FillConnectionList(n);
        if (n != m_nLastCount) {
            g_IcsSetupPending = false;
            m_nUsableCount = m_nLastCount = n;
        }
        g_ApSettingsApplied = false;
        return finish();
    }

    if (g_IcsSetupPending)
        m_chkApMode.SetCheck(BST_CHECKED);
    // With an unchanged count and sharing settled, the rows are left alone, which keeps the row
    // the user has highlighted.
    if (n == m_nUsableCount && n == m_nLastCount && !g_IcsSetupPending && g_IcsReady)
        return finish();

    m_nSelected = -1;
    m_lstConnections.DeleteAllItems();
    const std::string shared = SharedConnectionName();
    m_Entries = usable;
    bool found = false;
    for (int i = 0; i < n; ++i) {
        const IcsConnectionEntry& e = m_Entries[static_cast<size_t>(i)];
        int image = OtherEntryImage(e);
        if (!shared.empty() && EntryName(e) == shared) {
            if (g_IcsReady && IsConnected(e)) {
                image = kImageChosen;
                m_nSelected = i;
                found = true;
            } else {
                image = IsConnected(e) ? kImageConnected : kImageNotConnected;
                // The shared connection is present but not connected or not ready, so set-up is
                // marked pending and the pick further down gets its turn.
                g_IcsSetupPending = true;
            }
        }
        InsertEntry(i, image);
        char line[320];
        std::snprintf(line, sizeof line, "ICS NET %d %s characteristics=0x%x", i, EntryDevice(e).c_str(),
                      static_cast<unsigned>(e.Characteristics));
        WriteLog(line);
    }
    m_nUsableCount = m_nLastCount = n;
    // Keeps the common exit from starting the DHCP helper in a pass that has just found or picked
    // the connection; that is left to later passes.
    foundOrPicked = found;

    if (g_IcsSetupPending && !found && SharingIdle()) {
        char info[32] = {}, fastest[129] = {};
        // The fastest adapter is passed on as a preference only when the query succeeds; otherwise
        // PickConnection gets an empty name.
        std::string preferred = Get_Hi_Speed_Adapter(info, fastest) ? FieldText(fastest, 128) : std::string();
        Pick pick = PickConnection(m_Entries, preferred);
        if (pick.index >= 0) {
            if (pick.disableOk)
                m_btnOK.EnableWindow(FALSE);
            m_pSwitching->SetPublicNic(EntryName(m_Entries[static_cast<size_t>(pick.index)]).c_str());
            m_nSelected = pick.index;
            // All rows are redrawn so that a single one carries the chosen image; the rest return
            // to the image of their own state.
            for (int i = 0; i < n; ++i)
                SetEntryImage(i, i == pick.index ? kImageChosen : OtherEntryImage(m_Entries[static_cast<size_t>(i)]));
            foundOrPicked = true;
        }
    }
    finish();
}

void CSoftAP::CheckSelectedConnection()
{
    int item = m_lstConnections.GetNextItem(-1, LVNI_SELECTED);
    if (item < 0 || item >= static_cast<int>(m_Entries.size())) {
        ShowPageMessage(this, "Msg8_Title", "Connection",
                        MessageBoxText("Msg9_Value", "No internet connection is selected!"));
        m_nSelected = -1;
        return;
    }
    m_nSelected = item;
    const IcsConnectionEntry& e = m_Entries[static_cast<size_t>(item)];
    if (IsConnected(e))
        return;
    std::string text = MessageBoxText("Msg8_Value1", "Check") + " \" " + EntryDevice(e) + " \" " +
                       MessageBoxText("Msg8_Value2", "connection status!") + " \n";
    // Any answer but OK withdraws the choice, and OnOK stops on the -1.
    if (AskPageQuestion(this, "Msg8_Title", "Connection", text, MB_OKCANCEL | MB_ICONINFORMATION | MB_TOPMOST) != IDOK)
        m_nSelected = -1;
}

void CSoftAP::OnClickConnectionList(NMHDR* header, LRESULT* result)
{
    int item = reinterpret_cast<NMITEMACTIVATE*>(header)->iItem;
    // A click on empty space reports -1, and there is no row to select.
    if (item >= 0) {
        m_lstConnections.SetItemState(item, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
        m_lstConnections.SetSelectionMark(item);
    }
    *result = 0;
}

// ---- helpers ----------------------------------------------------------------------------

bool IsAPModeOK()
{
    if (!bProtocolDriverInitialized || !QV_AP_GetIsAPMode()) {
        WriteLog("IS_AP_Mode_Doing");
        return false;
    }
    // A local copy, because loading into g_ApProfile would overwrite what the user is editing on
    // the page.
    ProfileRecord ap = {};
    LoadAPProfile(&ap);
    const std::string apSsid = FieldText(ap.Ssid, 32);
    // An empty name from the driver does not count as a match, even if the profile's name is empty
    // too.
    auto ssidMatches = [&] {
        char ssid[100] = {};
        QV_GetSSID(ssid);
        return ssid[0] != '\0' && FieldText(ssid, 32) == apSsid;
    };
    // On these two system codes a matching name is enough. Elsewhere the link must also report
    // state 1 and type 1.
    if ((g_OsCode == 107 || g_OsCode == 108) && ssidMatches()) {
        WriteLog("IS_AP_Mode_OK");
        return true;
    }
    int state = 0, type = 0;
    char ssid[64] = {};
    unsigned char bssid[16] = {};
    QV_GetStatusLinkInfo(&state, &type, ssid, bssid);
    WriteLogValue("i->", state);
    WriteLogValue("j->", type);
    if (state == 1 && type == 1 && ssidMatches()) {
        WriteLog("IS_AP_Mode_OK");
        return true;
    }
    WriteLog("IS_AP_Mode_Doing");
    return false;
}

// Looks the name up in the registry under the adapter's GUID. The buffer must hold at least 101
// bytes, and it is written only when true is returned.
bool GetConnectionName(char* buffer)
{
    std::string path = std::string("SYSTEM\\CurrentControlSet\\Control\\Network\\"
                                   "{4D36E972-E325-11CE-BFC1-08002BE10318}\\") +
                       FieldText(NicGuid, sizeof NicGuid) + "\\Connection";
    HKEY key = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    // Registry strings may be stored without a terminator. Offering 100 of the 101 zeroed bytes
    // leaves a zero behind the longest value; a longer one makes the query fail, and the method
    // returns false.
    char name[101] = {};
    DWORD type = 0, size = 100;
    LONG read = ::RegQueryValueExA(key, "Name", nullptr, &type, reinterpret_cast<BYTE*>(name), &size);
    ::RegCloseKey(key);
    if (read != ERROR_SUCCESS || type != REG_SZ)
        return false;
    std::strcpy(buffer, name);
    return true;
}

bool StartDhcpHelperForIcs(SoftApSwitching& switching)
{
    char doIcs[16] = {};
    ReadSetting("DoICS", doIcs, kTandrelKey, sizeof doIcs);
    if (!IsSettingOn(doIcs))
        return false;
    // One running helper is enough, which also makes the repeated attempts from
    // RefreshIcsConnections harmless.
    if (CountDhcpHelperProcesses() >= 1)
        return false;
    unsigned char mac[80] = {};
    QV_GetMacAddress(mac);
    OstrelIpRecord record = {};
    GetIpInformation(mac, &record);
    // The record begins with the address as text, so its first 20 bytes are read as a bounded
    // string.
    const std::string ip = FieldText(reinterpret_cast<const char*>(&record), 20);
    // The server is started only once the adapter really carries the configured address. Until
    // then this returns false, and a later pass may try again.
    if (_stricmp(ip.c_str(), g_DhcpServerIp) != 0 || !bProtocolDriverInitialized)
        return false;
    return switching.StartDhcpServer("-v");
}
