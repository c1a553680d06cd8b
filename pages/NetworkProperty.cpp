// The profile editor: its frame and views, loading a record into the controls, the
// handlers that keep the security settings consistent, OK's checks and write-back, and the
// handshake by which the pages open it.
#include "pages/NetworkProperty.h"

#include "controls/ControlLook.h"
#include "engine/Calvora.h"
#include "engine/Globals.h"
#include "engine/HexText.h"
#include "engine/Platform.h"
#include "engine/Settings.h"
#include "pages/Certificate.h"
#include "pages/PageKeys.h"
#include "pages/PageLook.h"
#include "pages/WLanProfilePage.h"
#include "pages/WpaPsk.h"
#include "resources/resource.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

// 1 after an accepted OK, else 0. RunProfileEditor resets it before showing the editor, so an edit
// ended in another way counts as cancelled.
BYTE g_EditorResult = 0;
// 1 while the user has switched from the simple view to the full one; OnOK uses it to know which
// key field was filled in.
BYTE g_EditorAdvancedView = 0;
// This and the three switches below hold start values only; ReadSwitches sets them again on each
// load of a record.
bool g_Wpa2Hidden = false;
bool g_ApWpa2Hidden = true;
bool g_Show8021X = true;
bool g_ShowServerCertificate = false;

namespace {
const char kSection[] = "NetworkProperty";
const char kConfigurationCaption[] = "Wireless configuration";
constexpr int kButtonWidth = 75, kButtonHeight = 21;

struct LabelText {
    int id;
    const char* key;
    const char* text;
};
// Each row gives a control, its key in the text section and the default text. LoadTexts walks the
// table.
const LabelText kLabels[] = {
    {IDC_PROFILE_NAME_LABEL, "ProfileName", "Profile Name:"},
    {IDC_SSID_LABEL, "NetworkName", "Network Name(SSID):"},
    {IDC_ADHOC_TEXT, "AD_HOC", "This is a computer-to-computer(ad hoc) network; wireless access points are not used."},
    {IDC_CHANNEL_LABEL, "Channel", "Channel:"},
    {IDC_ASCII, "ASCII", "ASCII"},
    {IDC_PASSPHRASE, "PASSPHRASE", "PASSPHRASE"},
    {IDC_SECURITY_TITLE, "Wireless_network_security", "Wireless network security"},
    {IDC_KEY_REQUIRED_TEXT, "TEXT_Key", "This network requires a key for the following:"},
    {IDC_AUTH_LABEL, "Network_Authentication", "Network Authentication:"},
    {IDC_ENCRYPTION_LABEL, "Data_encryption", "Data encryption:"},
    {IDC_KEY_LENGTH_LABEL, "KEYLENGTH", "Key Length:"},
    {IDC_NETWORK_KEY_LABEL, "Network_key", "Network key:"},
    {IDC_CONFIRM_KEY_LABEL, "Confirm_network_key", "Confirm network key:"},
    {IDC_KEY_INDEX_LABEL, "Key_index", "Key index (advanced):"},
    {IDC_8021X_TITLE, "8021x", "802.1x configure"},
    {IDC_EAP_LABEL, "EAP_TYPE", "EAP TYPE :"},
    {IDC_TUNNEL_LABEL, "TUNNEL", "Tunnel :"},
    {IDC_USER_NAME_LABEL, "UserName", "Username :"},
    {IDC_IDENTITY_LABEL, "Identity", "Identity :"},
    {IDC_PASSWORD_LABEL, "Password", "Password :"},
    {IDC_CERT_LABEL, "Certificate", "Certificate :"},
};

// The full set: every control of the template but OK and Cancel.
const int kFullControls[] = {
    IDC_ADHOC, IDC_ADHOC_TEXT, IDC_PROFILE_NAME_LABEL, IDC_PROFILE_NAME, IDC_SSID_LABEL, IDC_SSID, IDC_CHANNEL_LABEL,
    IDC_CHANNEL, IDC_SECURITY_TITLE, IDC_KEY_REQUIRED_TEXT, IDC_AUTH_LABEL, IDC_AUTH, IDC_ENCRYPTION_LABEL,
    IDC_ENCRYPTION, IDC_ASCII, IDC_PASSPHRASE, IDC_KEY_TEXT, IDC_KEY_INDEX_LABEL, IDC_KEY_INDEX, IDC_KEY_LENGTH_LABEL,
    IDC_KEY_LENGTH, IDC_NETWORK_KEY_LABEL, IDC_NETWORK_KEY, IDC_CONFIRM_KEY_LABEL, IDC_CONFIRM_KEY, IDC_WEP_KEY,
    IDC_WEP_CONFIRM, IDC_8021X_TITLE, IDC_EAP_LABEL, IDC_EAP, IDC_TUNNEL_LABEL, IDC_TUNNEL, IDC_USER_NAME_LABEL,
    IDC_USER_NAME, IDC_IDENTITY_LABEL, IDC_IDENTITY, IDC_PASSWORD_LABEL, IDC_PASSWORD, IDC_CERT_LABEL, IDC_CERT,
    IDC_CERT_SETTINGS,
};
// These windows aren't in the template: CreateSimpleControls makes them, and it must have run
// before a view is set.
const int kSimpleControls[] = {IDC_SIMPLE_SSID_LABEL, IDC_SIMPLE_KEY_LABEL, IDC_SIMPLE_SSID, IDC_SIMPLE_KEY,
                               IDC_SIMPLE_AUTH_LABEL, IDC_SIMPLE_SECURITY};

// The position in this list is the number stored as the record's inner TTLS method, so the order
// must not change.
const char* const kTtlsInner[] = {"CHAP", "MSCHAP", "MSCHAP-V2", "PAP"};
// Here too the position is the stored number, for PEAP: 3 is MSCHAP-V2.
const char* const kPeapInner[] = {"MD5", "GTC", "TLS", "MSCHAP-V2"};
// The record counts methods from 1: BuildAuthenticationList selects the method minus one, so
// method 3 shows LEAP.
const char* const kEapItems[] = {"GTC", "TLS", "LEAP", "TTLS", "PEAP"};

// A settings-file switch as text; "" when missing or empty.
std::string SwitchText(const char* key)
{
    return ReadIniString(g_SettingsFilePath.c_str(), g_UiConfigSection.c_str(), key, "");
}

// The resource module is asked first, then the program itself. Text beyond 63 characters is cut,
// and the fallback serves when neither has the string.
std::string ResourceString(UINT id, const char* fallback)
{
    char text[64] = {};
    if (::LoadStringA(AfxGetResourceHandle(), id, text, sizeof text) > 0 ||
        ::LoadStringA(AfxGetInstanceHandle(), id, text, sizeof text) > 0)
        return text;
    return fallback;
}

// Null, which stands for no choice in the box, counts as no 802.1X.
bool Is8021XEntry(const AuthEntry* entry)
{
    return entry && (*entry == AuthEntry::Wpa8021X || *entry == AuthEntry::Wpa28021X || *entry == AuthEntry::Wep8021X);
}
}  // namespace

BEGIN_MESSAGE_MAP(CNetworkProperty, CKeyEntryPage)
    ON_BN_CLICKED(IDOK, OnOK)
    ON_BN_CLICKED(IDC_EDITOR_CANCEL, OnClickedCancel)
    ON_BN_CLICKED(IDC_VIEW_TOGGLE, OnClickedViewToggle)
    ON_BN_CLICKED(IDC_CERT_SETTINGS, OnClickedSettings)
    ON_WM_SHOWWINDOW()
    ON_WM_CTLCOLOR()
    ON_WM_ERASEBKGND()
    ON_CBN_SELCHANGE(IDC_AUTH, OnSelchangeAuthentication)
    ON_CBN_SELCHANGE(IDC_ENCRYPTION, OnSelchangeEncryption)
    ON_CBN_SELCHANGE(IDC_KEY_INDEX, OnSelchangeKeyIndex)
    ON_CBN_SELCHANGE(IDC_CERT, OnSelchangeUserCert)
    ON_CBN_SELCHANGE(IDC_EAP, OnSelchangeEapType)
    ON_CBN_SELCHANGE(IDC_TUNNEL, OnSelchangeTunnel)
    ON_BN_CLICKED(IDC_ADHOC, OnClickedAdHoc)
END_MESSAGE_MAP()

CNetworkProperty::CNetworkProperty()
    : CKeyEntryPage(IDD_NETWORK_PROPERTY, {"Msg18_Value1", "STA mode passphrase length invalid:"})
{
}

CNetworkProperty::~CNetworkProperty()
{
    // The buttons draw with this bitmap but the page owns it.
    if (m_hSkin)
        ::DeleteObject(m_hSkin);
}

void CNetworkProperty::DoDataExchange(CDataExchange* dx)
{
    CKeyEntryPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_ADHOC, m_chkAdHoc);
    DDX_Control(dx, IDC_ADHOC_TEXT, m_stAdHocText);
    DDX_Control(dx, IDC_PROFILE_NAME, m_edProfileName);
    DDX_Control(dx, IDC_SSID, m_edSsid);
    DDX_Control(dx, IDC_CHANNEL, m_cbChannel);
    DDX_Control(dx, IDC_SECURITY_TITLE, m_stSecurityTitle);
    DDX_Control(dx, IDC_AUTH, m_cbAuth);
    DDX_Control(dx, IDC_ENCRYPTION, m_cbEncryption);
    DDX_Control(dx, IDC_8021X_TITLE, m_st8021XTitle);
    DDX_Control(dx, IDC_EAP, m_cbEap);
    DDX_Control(dx, IDC_TUNNEL, m_cbTunnel);
    DDX_Control(dx, IDC_USER_NAME, m_edUserName);
    DDX_Control(dx, IDC_IDENTITY, m_edIdentity);
    DDX_Control(dx, IDC_PASSWORD, m_edPassword);
    DDX_Control(dx, IDC_CERT, m_cbCert);
    DDX_Control(dx, IDC_CERT_SETTINGS, m_btnSettings);
    DDX_Control(dx, IDOK, m_btnOK);
    DDX_Control(dx, IDC_EDITOR_CANCEL, m_btnCancel);
}

// ---- frame ------------------------------------------------------------------------------

BOOL CNetworkProperty::OnInitDialog()
{
    // The base call binds the controls, so the lines below can use their windows.
    CDialog::OnInitDialog();
    CreatePageFont(m_font);
    LoadButtonImage("button_orange.png");

    for (CButtonST* button : {&m_btnOK, &m_btnCancel})
        SkinButton(*button);
    // The template's button places are kept because the simple and advanced views move the
    // buttons; view 2 puts them back here.
    m_btnOK.GetWindowRect(&m_rcOk);
    ScreenToClient(&m_rcOk);
    m_btnCancel.GetWindowRect(&m_rcCancel);
    ScreenToClient(&m_rcCancel);
    CreatePageFont(m_captionFont);

    // Needs both fonts: the new labels take them, and the column widths are measured with the
    // caption font.
    CreateSimpleControls();
    m_stSecurityTitle.SetBold(true);
    m_st8021XTitle.SetBold(true);
    return TRUE;
}

void CNetworkProperty::LoadButtonImage(const char* file)
{
    // The new picture is loaded before the old one is freed, so a failed load keeps the old one.
    HBITMAP picture = LoadButtonPicture(file);
    if (!picture)
        return;  // the buttons draw their captions alone
    if (m_hSkin)
        ::DeleteObject(m_hSkin);
    m_hSkin = picture;
}

void CNetworkProperty::SkinButton(CButtonST& button)
{
    SkinPageButton(button, m_hSkin);
}

// Creates the windows hidden, since none has WS_VISIBLE; SetViewMode shows them. Controls that
// already have a window are skipped, so a second call makes no duplicates.
void CNetworkProperty::CreateSimpleControls()
{
    struct Label {
        CStatic& control;
        int id;
        RECT rect;
        const char* key;
        const char* text;
        CFont& font;
    };
    // Rows without a key are the two values, which get their text when a record is loaded.
    Label labels[] = {
        {m_stSimpleSsidLabel, IDC_SIMPLE_SSID_LABEL, {44, 69, 189, 91}, "NetworkName", "Network Name(SSID):", m_captionFont},
        {m_stSimpleKeyLabel, IDC_SIMPLE_KEY_LABEL, {44, 130, 189, 152}, "Network_key", "Network key:", m_captionFont},
        {m_stSimpleAuthLabel, IDC_SIMPLE_AUTH_LABEL, {44, 100, 189, 122}, "Network_Authentication",
         "Network Authentication:", m_captionFont},
        {m_stSimpleSsid, IDC_SIMPLE_SSID, {191, 69, 380, 91}, nullptr, "", m_font},
        {m_stSimpleSecurity, IDC_SIMPLE_SECURITY, {191, 102, 330, 122}, nullptr, "", m_font},
    };
    for (Label& l : labels) {
        if (l.control.m_hWnd)
            continue;
        std::string text = l.key ? PageText(kSection, l.key, l.text) : l.text;
        l.control.Create(text.c_str(), WS_CHILD | SS_LEFTNOWORDWRAP, l.rect, this, l.id);
        l.control.SetFont(l.font);
    }
    if (!m_edSimpleKey.m_hWnd)
        m_edSimpleKey.CreateEx(WS_EX_CLIENTEDGE, "EDIT", "", WS_CHILD | WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD,
                               CRect(191, 130, 330, 152), this, IDC_SIMPLE_KEY);
    FitSimpleColumns();
    if (!m_btnToggle.m_hWnd) {
        m_btnToggle.Create(PageText("PageName", "AdvancePage", "Advance").c_str(), WS_CHILD | WS_TABSTOP,
                           CRect(0, 0, kButtonWidth, kButtonHeight), this, IDC_VIEW_TOGGLE);
        SkinButton(m_btnToggle);
    }
}

// The simple view's values start right of its widest caption (the captions come from
// String.ini), never left of their usual column and never narrower than a short value.
void CNetworkProperty::FitSimpleColumns()
{
    constexpr int kCaptionLeft = 44, kValueLeft = 191, kGap = 6, kNarrowest = 100;
    CClientDC dc(this);
    // Text is measured with the font selected in the device context; the old one goes back before
    // the context is released.
    HGDIOBJ old = dc.SelectObject(m_captionFont);
    int widest = 0;
    for (CStatic* caption : {&m_stSimpleSsidLabel, &m_stSimpleAuthLabel, &m_stSimpleKeyLabel})
        widest = std::max(widest, static_cast<int>(dc.GetTextExtent(caption->GetWindowText()).cx));
    dc.SelectObject(old);
    // A widest caption of 160 pixels gives 44 + 160 + 6 = 210, so the values move there. One of
    // 120 gives 170, and they stay at 191.
    const int valueLeft = std::max(kValueLeft, kCaptionLeft + widest + kGap);
    // A right edge of 0 means keep the present one unless the control would get narrower than 100:
    // with its right edge at 330, a left edge of 210 leaves 120 pixels, while 250 pushes the edge
    // out to 350.
    auto span = [this](CWnd& control, int left, int right) {
        CRect r;
        control.GetWindowRect(&r);
        ScreenToClient(&r);
        control.MoveWindow(left, r.top, (right ? right : std::max(static_cast<int>(r.right), left + kNarrowest)) - left,
                           r.Height(), FALSE);
    };
    for (CStatic* caption : {&m_stSimpleSsidLabel, &m_stSimpleAuthLabel, &m_stSimpleKeyLabel})
        span(*caption, kCaptionLeft, valueLeft - kGap / 2);
    for (CWnd* value : std::initializer_list<CWnd*>{&m_stSimpleSsid, &m_stSimpleSecurity, &m_edSimpleKey})
        span(*value, valueLeft, 0);
}

BOOL CNetworkProperty::PreTranslateMessage(MSG* msg)
{
    return PreTranslatePageMessage(this, msg);
}

void CNetworkProperty::OnShowWindow(BOOL show, UINT status)
{
    // The default handling runs for each call, including the ones that the next test ends.
    Default();
    if (status != 0)
        return;  // the parent is shown or hidden, not this page
    if (show) {
        // The editing is done on a copy, so the opener's record changes only when OnOK writes it
        // back. Without a record an empty one is shown.
        m_Record = m_pRecord ? *m_pRecord : ProfileRecord{};
        LoadProfileToControls();
    } else {
        g_EditorOrApBusy = false;  // however the edit ended, the link thread may relink again
    }
}

BOOL CNetworkProperty::OnEraseBkgnd(CDC* dc)
{
    return PaintPageBackground(this, dc, {&m_btnOK, &m_btnCancel, &m_btnToggle});
}

// The base class supplies a brush first. Input fields then get grey text, the controls of the
// second group keep the base colours, and whatever remains is treated as a label over the
// background picture.
HBRUSH CNetworkProperty::OnCtlColor(CDC* dc, CWnd* control, UINT kind)
{
    HBRUSH brush = CDialog::OnCtlColor(dc, control, kind);
    if (kind == CTLCOLOR_DLG || kind == CTLCOLOR_LISTBOX || !control)
        return brush;
    switch (control->GetDlgCtrlID()) {
    case IDC_PROFILE_NAME: case IDC_SSID: case IDC_KEY_TEXT: case IDC_NETWORK_KEY: case IDC_CONFIRM_KEY:
    case IDC_WEP_KEY: case IDC_USER_NAME: case IDC_PASSWORD: case IDC_WEP_CONFIRM: case IDC_IDENTITY:
    case IDC_KEY_INDEX: case IDC_CERT: case IDC_KEY_LENGTH:
        dc->SetTextColor(kPageGreyText);
        return brush;
    case IDC_CHANNEL: case IDC_AUTH: case IDC_ENCRYPTION: case IDC_EAP: case IDC_TUNNEL: case IDC_ADHOC: case IDOK:
    case IDC_EDITOR_CANCEL: case IDC_SECURITY_TITLE: case IDC_8021X_TITLE: case IDC_SIMPLE_KEY: case IDC_VIEW_TOGGLE:
        return brush;
    default:
        return TransparentLabel(dc);
    }
}

// ---- views ------------------------------------------------------------------------------

// A view change shows and hides many controls: they change without drawing, and the page
// is redrawn once with all of them, so that the switch takes no visible time.
void CNetworkProperty::SetViewMode(int mode)
{
    // Mode 0 is the simple view, 1 the full view reached from it with the toggle button, and 2 the
    // full view alone, without that button. ShowConditionalControls reads the stored mode later.
    m_nViewMode = mode;
    ShowFullControls(mode);
    ShowSimpleControls(mode);
    if (mode == 0) {
        PlaceButton(m_btnOK, 141, 201);
        PlaceButton(m_btnCancel, 240, 201);
        PlaceButton(m_btnToggle, 42, 201);
    } else if (mode == 1) {
        PlaceButton(m_btnOK, 161, 451);
        PlaceButton(m_btnCancel, 260, 451);
        PlaceButton(m_btnToggle, 62, 451);
    } else {
        ShowQuietly(m_btnToggle, false);
        // The other two modes moved both buttons, so the rectangles saved from the template are
        // applied again.
        for (auto [button, rect] : {std::pair{&m_btnOK, m_rcOk}, std::pair{&m_btnCancel, m_rcCancel}}) {
            button->MoveWindow(rect, FALSE);
            ShowQuietly(*button, true);
        }
    }
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    if (mode == 0)
        m_edSimpleKey.SetFocus();
}

void CNetworkProperty::ShowQuietly(CWnd& control, bool shown)
{
    // SetWindowPos is used because it can change visibility without drawing. The zero position and
    // size are ignored due to the NOMOVE and NOSIZE flags.
    control.SetWindowPos(nullptr, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW |
                             (shown ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void CNetworkProperty::PlaceButton(CWnd& button, int x, int y)
{
    ShowQuietly(button, false);
    button.MoveWindow(x, y, kButtonWidth, kButtonHeight, FALSE);
    ShowQuietly(button, true);
}

void CNetworkProperty::ShowFullControls(int mode)
{
    // In mode 0 the whole set is hidden. In the other modes a control also needs
    // IsShownInFullView, which reads the decisions made by UpdateKeyControls, so those must be
    // made first.
    for (int id : kFullControls)
        ShowQuietly(*GetDlgItem(id), mode > 0 && IsShownInFullView(id));
}

void CNetworkProperty::ShowSimpleControls(int mode)
{
    for (int id : kSimpleControls)
        ShowQuietly(*GetDlgItem(id), mode <= 0);
}

// The WPA passphrase pair and the WEP pair exclude each other through one flag, so exactly one of
// them is on view.
bool CNetworkProperty::IsShownInFullView(int id) const
{
    switch (id) {
    case IDC_KEY_LENGTH_LABEL: case IDC_KEY_LENGTH: return m_bShowKeyLength;
    case IDC_NETWORK_KEY: case IDC_CONFIRM_KEY: return m_bShowPassphrasePair;
    case IDC_WEP_KEY: case IDC_WEP_CONFIRM: return !m_bShowPassphrasePair;
    case IDC_CERT_SETTINGS: return g_ShowServerCertificate;
    default: return true;
    }
}

// Applies a changed visibility decision at once while the full set shows.
void CNetworkProperty::ShowConditionalControls(std::initializer_list<int> ids)
{
    // In the simple view the decision is only remembered in the flags; the next SetViewMode
    // applies it.
    if (m_nViewMode <= 0)
        return;
    for (int id : ids) {
        CWnd* control = GetDlgItem(id);
        bool shown = IsShownInFullView(id);
        // The control's own style bit is tested, since IsWindowVisible also depends on the parent
        // being visible. Only a real change leads to a redraw.
        if (((control->GetStyle() & WS_VISIBLE) != 0) != shown) {
            control->ShowWindow(shown ? SW_SHOW : SW_HIDE);
            RedrawInParent(control);
        }
    }
}

void CNetworkProperty::OnClickedViewToggle()
{
    if (m_nViewMode == 0) {
        SetViewMode(1);
        // The button names the view it leads to, not the one on show.
        m_btnToggle.SetWindowText(PageText("PageName", "GeneralPage", "General"));
        g_EditorAdvancedView = 1;
    } else {
        SetViewMode(0);
        m_btnToggle.SetWindowText(PageText("PageName", "AdvancePage", "Advance"));
        g_EditorAdvancedView = 0;
    }
}

// Takes its text from the two boxes, so it must run after both lists are filled and selected.
void CNetworkProperty::ShowSummary()
{
    int auth = m_cbAuth.GetCurSel(), encryption = m_cbEncryption.GetCurSel();
    // First authentication entry with first encryption entry means an open network: the text says
    // so and the key field is disabled. Otherwise the text is the authentication followed by the
    // encryption in brackets.
    bool open = auth == 0 && encryption == 0;
    std::string text = open ? PageText("WLanAvailableNetworkPage", "None", "None")
                            : m_cbAuth.GetLBText(auth) + " (" + m_cbEncryption.GetLBText(encryption) + ")";
    m_stSimpleSecurity.SetWindowText(text);
    m_edSimpleKey.EnableWindow(!open);
}

// ---- loading ----------------------------------------------------------------------------

BOOL CNetworkProperty::LoadProfileToControls()
{
    ProfileRecord& r = m_Record;
    // Marks the editor as busy until OnOK or the hiding of the page takes it back.
    g_EditorOrApBusy = true;

    // The page is loaded again each time it is shown, and AddString appends, so old items would
    // otherwise double.
    for (CComboBoxFix* list : {&m_cbChannel, &m_cbAuth, &m_cbEncryption, &m_cbKeyIndex, &m_cbKeyLength, &m_cbEap,
                               &m_cbTunnel})
        list->ResetContent();
    m_chkAscii.SetCheck(BST_UNCHECKED);
    m_chkPassphrase.SetCheck(BST_UNCHECKED);
    m_edProfileName.LimitText(49);
    m_edSsid.LimitText(32);
    m_CertUrlText.clear();

    // Texts and switches come first: filling the authentication and encryption lists below depends
    // on both.
    LoadTexts();
    ReadSwitches();
    // With the settings button hidden, the user couldn't see or change these values, so they are
    // removed from the copy.
    if (!g_ShowServerCertificate) {
        r.ValidateServer = 0;
        std::memset(r.CaUrl, 0, sizeof r.CaUrl);
        std::memset(r.ServerVerifyReserved2, 0, sizeof r.ServerVerifyReserved2);
        std::memset(r.ServerNames, 0, sizeof r.ServerNames);
        r.ServerVerifyReserved1 = r.ServerVerifyReserved3 = r.ServerVerifyReserved4 = 0;
    }
    FillChannelList();

    for (const char* index : {"1", "2", "3", "4"})
        m_cbKeyIndex.AddString(index);
    m_cbKeyLength.AddString("64 Bits");
    m_cbKeyLength.AddString("128 Bits");
    m_cbKeyLength.SetCurSel(0);
    for (const char* method : kEapItems)
        m_cbEap.AddString(method);
    m_cbEap.SetCurSel(0);

    m_edProfileName.SetWindowText(FieldText(r.ProfileName, 49));
    // An ad hoc profile keeps its name and its network type fixed even when the opener allows
    // editing the name.
    bool nameEditable = m_bNameEditable && r.Infrastructure();
    m_edProfileName.EnableWindow(nameEditable);
    m_chkAdHoc.EnableWindow(nameEditable);
    m_stAdHocText.EnableWindow(nameEditable);

    std::string ssid = FieldText(r.Ssid, 32);
    m_edSsid.SetWindowText(ssid);
    m_stSimpleSsid.SetWindowText(ssid);
    m_edSsid.EnableWindow(m_bSsidEditable);
    // A given SSID that may not be edited also fixes the network type.
    if (!m_bSsidEditable && !ssid.empty()) {
        m_chkAdHoc.EnableWindow(FALSE);
        m_stAdHocText.EnableWindow(FALSE);
    }

    m_chkAdHoc.SetCheck(r.Infrastructure() ? BST_UNCHECKED : BST_CHECKED);
    m_cbChannel.EnableWindow(!r.Infrastructure() || g_SwMode == 2 || g_SwMode == 3);
    if (m_nChannelCount > 0) {
        // Finds the box position of the record's channel. A channel that isn't in the driver's
        // list selects the first entry.
        const BYTE* found = std::find(m_Channels, m_Channels + m_nChannelCount, r.Channel);
        m_cbChannel.SetCurSel(found == m_Channels + m_nChannelCount ? 0 : static_cast<int>(found - m_Channels));
    }

    for (CEdit* edit : std::initializer_list<CEdit*>{&m_edNetworkKey, &m_edConfirmKey, &m_edWepKey, &m_edWepConfirm,
                                                     &m_edSimpleKey, &m_edPassword})
        edit->SetPasswordChar('*');
    m_edUserName.SetWindowText(FieldText(r.UserName, sizeof r.UserName - 1));
    m_edPassword.SetWindowText(FieldText(r.Password, sizeof r.Password - 1));
    m_edIdentity.SetWindowText(FieldText(r.Identity, sizeof r.Identity - 1));

    // Selects the default slot in the key index box, so the four items must already be there.
    m_Keys.Load(r);

    BuildAuthenticationList();

    std::string passphrase = FieldText(r.Passphrase, sizeof r.Passphrase - 1);
    m_edNetworkKey.SetWindowText(passphrase);
    m_edConfirmKey.SetWindowText(passphrase);
    m_edNetworkKey.LimitText(64);
    m_edConfirmKey.LimitText(64);
    // With a stored passphrase the confirmation starts disabled. That is the state in which the
    // first focus on the network key empties both fields and enables it.
    m_edConfirmKey.EnableWindow(passphrase.empty());

    OnClickedAdHoc();
    // Fills the encryption list for the chosen authentication and settles the key controls. The
    // selection made by BuildAuthenticationList must already stand.
    OnSelchangeAuthentication();
    OnSelchangeEapType();

    m_edSimpleKey.SetWindowText("");
    // Comes last because the view shows controls by the flags set in the handlers above. Mode 1 is
    // reached only through the toggle button.
    if (m_bSimpleView) {
        ShowSummary();
        g_EditorAdvancedView = 0;
        m_btnToggle.SetWindowText(PageText("PageName", "AdvancePage", "Advance"));
        SetViewMode(0);
    } else {
        SetViewMode(2);
    }
    return TRUE;
}

void CNetworkProperty::LoadTexts()
{
    SetWindowText(PageText("EzsetupApASet", "StepName", "Wireless Network Properties"));
    m_btnOK.SetWindowText(PageText("BUTTON", "IDOK", "&OK"));
    m_btnCancel.SetWindowText(PageText("BUTTON", "IDCANCEL", "&Cancel"));
    for (const LabelText& label : kLabels) {
        CWnd* control = GetDlgItem(label.id);
        control->SetWindowText(PageText(kSection, label.key, label.text));
        if (label.id != IDC_SECURITY_TITLE && label.id != IDC_8021X_TITLE)  // the titles keep their bold face
            control->SetFont(m_font);
    }
    m_btnSettings.SetWindowText(PageText("Certificate", "Setting", "Setting..."));
    m_btnSettings.SetFont(m_font);
    // EntryText and SelectAuthentication work with these texts, so the entries in the boxes and
    // the searched words stay in the same language.
    m_TableTexts.openSystem = PageText("WLanStatusPage", "Open", "Open System");
    m_TableTexts.sharedKey = PageText("WLanStatusPage", "Shared", "Shared Key");
    m_TableTexts.disabled = PageText("WLanStatusPage", "Disabled", "Disabled");
}

void CNetworkProperty::ReadSwitches()
{
    std::string wpa2 = SwitchText("WPA2_ENABLE");
    // A missing switch falls back to the resource string, then to "1". Only exactly "0" hides
    // WPA2.
    if (wpa2.empty())
        wpa2 = ResourceString(IDS_WPA2_ENABLE_DEFAULT, "1");
    g_Wpa2Hidden = wpa2 == "0";
    std::string apWpa2 = SwitchText("AP_WPA2_ENABLE");
    // The opposite default applies to the access point: a missing or empty switch hides WPA2
    // there.
    g_ApWpa2Hidden = apWpa2.empty() || apWpa2 == "0";
    std::string dot1x = SwitchText("802_1X_SHOW");
    if (dot1x.empty())
        dot1x = ResourceString(IDS_8021X_SHOW_DEFAULT, "1");
    // Needs exactly "1", so another value such as "2" hides 802.1X.
    g_Show8021X = dot1x == "1";
    g_ShowServerCertificate = SwitchText("CCX_ServerCertificate_SHOW") == "1";
}

// Asks the record, not the check box, so a handler must update the record's flag before calling
// this. An active mesh mode counts as ad hoc.
bool CNetworkProperty::IsAdHocContext() const
{
    return !m_Record.Infrastructure() || QV_GetMeshMode() != 0;
}

// Box positions and m_AuthList run in parallel. Without a selection the result is null.
const AuthEntry* CNetworkProperty::ChosenAuthEntry() const
{
    int position = m_cbAuth.GetCurSel();
    return position >= 0 && position < static_cast<int>(m_AuthList.size()) ? &m_AuthList[position] : nullptr;
}

void CNetworkProperty::FillAuthenticationList(bool adHocContext)
{
    // List and box are replaced together, which keeps positions valid for ChosenAuthEntry. The
    // selection is lost, so callers set it afterwards.
    m_AuthList = AuthenticationList(adHocContext, g_Wpa2Hidden, g_Show8021X);
    m_cbAuth.ResetContent();
    for (AuthEntry entry : m_AuthList)
        m_cbAuth.AddString(EntryText(entry, m_TableTexts).c_str());
}

void CNetworkProperty::FillEncryptionList(const std::vector<CipherEntry>& items, int selection)
{
    m_cbEncryption.ResetContent();
    for (CipherEntry entry : items)
        m_cbEncryption.AddString(EntryText(entry, m_TableTexts).c_str());
    m_cbEncryption.SetCurSel(selection);
}

void CNetworkProperty::BuildAuthenticationList()
{
    bool adHoc = IsAdHocContext();
    FillAuthenticationList(adHoc);
    // Hands the selection rule the box's own search, which matches the beginning of an item and
    // starts behind the given position.
    PrefixSearch search = [this](int startAfter, const std::string& text) {
        return m_cbAuth.FindString(startAfter, text.c_str());
    };
    AuthSelection s = SelectAuthentication(m_Record, m_AuthList, m_TableTexts, search, adHoc, g_Wpa2Hidden);
    // Remembers that the record uses WPA2-PSK while that entry isn't offered. OnOK then accepts an
    // empty selection.
    m_bHiddenWpa2Psk = s.hiddenWpa2Psk;
    m_cbAuth.SetCurSel(s.position);
    if (s.certificates) {
        // The list must be filled before the index can be selected.
        FillUserCertList();
        m_cbCert.SetCurSel(m_Record.CertIndex);
    } else if (m_Record.Use8021X()) {
        // Methods count from 1 and box positions from 0: method 5 selects PEAP at position 4.
        m_cbEap.SetCurSel(static_cast<int>(m_Record.EapMethod()) - 1);
    }
}

// ---- handlers ---------------------------------------------------------------------------

void CNetworkProperty::OnSelchangeAuthentication()
{
    EncryptionChoice choice =
        ChooseAuthentication(m_Record, ChosenAuthEntry(), m_chkAdHoc.GetCheck() == BST_CHECKED, g_MeshMode);
    FillEncryptionList(choice.items, choice.selection);
    if (choice.runEap)
        OnSelchangeEapType();
    // Runs after the encryption list is rebuilt, since it reads the new selection.
    UpdateKeyControls();
}

void CNetworkProperty::OnSelchangeEncryption()
{
    UpdateKeyControls();
}

void CNetworkProperty::OnSelchangeKeyIndex()
{
    // The result isn't needed here: on a refusal the key entry shows its message and sets the box
    // back itself.
    m_Keys.CommitSlot();
}

void CNetworkProperty::OnSelchangeEapType()
{
    // Without 802.1X the fields stay as UpdateKeyControls left them, disabled.
    if (!m_Record.Use8021X())
        return;
    // The chosen method, and for PEAP the inner one, decide which fields can be used. The method
    // is written into the record at once, so the tunnel handler can rely on it.
    EapFields fields = EapFieldsFor(m_cbEap.GetCurSel(), m_Record.PeapInner());
    m_Record.SetEapMethod(fields.method);
    m_cbCert.EnableWindow(fields.certificate);
    m_edIdentity.EnableWindow(fields.identity);
    m_edPassword.EnableWindow(fields.password);
    m_edUserName.EnableWindow(fields.userName);
    m_cbTunnel.EnableWindow(fields.tunnel != TunnelList::Off);
    if (fields.tunnel != TunnelList::Off) {
        bool ttls = fields.tunnel == TunnelList::Ttls;
        // Rebuilding drops the selection, so it is taken from the record again. OnSelchangeTunnel
        // therefore stores a new choice before it calls this method.
        m_cbTunnel.ResetContent();
        for (const char* inner : ttls ? kTtlsInner : kPeapInner)
            m_cbTunnel.AddString(inner);
        m_cbTunnel.SetCurSel(static_cast<int>(ttls ? m_Record.TtlsInner() : m_Record.PeapInner()));
    }
    if (fields.certificate) {
        FillUserCertList();
        m_cbCert.SetCurSel(m_Record.CertIndex);
        // SetCurSel sends no notification, so the handler is called directly to bring the
        // certificate texts up to date.
        OnSelchangeUserCert();
    }
}

void CNetworkProperty::OnSelchangeTunnel()
{
    int position = m_cbTunnel.GetCurSel();
    if (position >= 0) {
        if (m_Record.EapMethod() == kEapTtls)
            m_Record.SetTtlsInner(static_cast<unsigned>(position));
        else if (m_Record.EapMethod() == kEapPeap)
            m_Record.SetPeapInner(static_cast<unsigned>(position));
    }
    // The inner PEAP method is one of the inputs for the enabled fields, so they are worked out
    // again.
    OnSelchangeEapType();
}

void CNetworkProperty::FillUserCertList()
{
    m_pUserCertList = QV_GetUserCertList();
    m_cbCert.ResetContent();
    for (const QvUserCertNode* node = m_pUserCertList; node; node = node->Next) {
        // An item reads like "client" "Root CA", with a space at the end. Positions in the box
        // serve as node numbers in OnSelchangeUserCert.
        std::string item = "\"" + FieldText(node->IssuedTo, sizeof node->IssuedTo) + "\" \"" +
                           FieldText(node->IssuedBy, sizeof node->IssuedBy) + "\" ";
        m_cbCert.AddString(item.c_str());
    }
}

void CNetworkProperty::OnSelchangeUserCert()
{
    int position = m_cbCert.GetCurSel();
    // Stored even when it is -1, so the record also reflects that nothing is chosen.
    m_Record.CertIndex = position;
    if (position < 0)
        return;  // no certificate chosen
    const QvUserCertNode* node = m_pUserCertList;
    for (int i = 0; node && i < position; ++i)
        node = node->Next;
    // The list may be shorter than the index taken from the record; the certificate texts then
    // stay unchanged.
    if (!node)
        return;
    CopyToField(m_Record.UserCertText1, sizeof m_Record.UserCertText1, FieldText(node->IssuedTo, sizeof node->IssuedTo));
    CopyToField(m_Record.UserCertText2, sizeof m_Record.UserCertText2, FieldText(node->IssuedBy, sizeof node->IssuedBy));
    char text[256] = {};
    QV_CertUrlWin32String(node, text, sizeof text);
    // Kept aside as text until OnOK writes it into the record.
    m_CertUrlText = FieldText(text, sizeof text - 1);
}

void CNetworkProperty::OnClickedAdHoc()
{
    // While the page isn't visible yet, as during loading, this does nothing, so the selection
    // just made from the record isn't replaced.
    if (!m_cbAuth.IsWindowVisible())
        return;
    int position = m_cbAuth.GetCurSel();
    if (m_chkAdHoc.GetCheck() == BST_CHECKED) {
        m_cbChannel.EnableWindow(TRUE);
        // The flag is set before the lists and key controls are updated, since IsAdHocContext
        // reads it.
        m_Record.SetInfrastructure(0);
        FillAuthenticationList(true);
        // Any position above the first becomes 1 in the ad hoc list: 3 turns into 1, while 0 and
        // -1 stay.
        m_cbAuth.SetCurSel(position > 0 ? 1 : position);
    } else {
        m_cbChannel.EnableWindow(FALSE);
        m_Record.SetInfrastructure(1);
        FillAuthenticationList(false);
        m_cbAuth.SetCurSel(position);
        // Positions 2 and 3 take TKIP or AES, so a list left from the ad hoc choice is replaced
        // and its first entry selected.
        if (position == 2 || position == 3)
            FillEncryptionList({CipherEntry::Tkip, CipherEntry::Aes}, 0);
    }
    UpdateKeyControls();
}

// Starts with the 802.1X fields disabled, sets the WEP controls by the two selections, then hands
// the page over to 802.1X when such an entry is chosen. It runs after each change that can affect
// these controls.
void CNetworkProperty::UpdateKeyControls()
{
    // The box position is first converted for the ad hoc context, so the tests below can use one
    // numbering.
    int a = KeyControlsPosition(m_cbAuth.GetCurSel(), IsAdHocContext());
    int b = m_cbEncryption.GetCurSel();
    for (CWnd* control : std::initializer_list<CWnd*>{&m_cbCert, &m_cbEap, &m_edIdentity, &m_edPassword, &m_edUserName,
                                                      &m_cbTunnel, &m_btnSettings})
        control->EnableWindow(FALSE);

    m_bShowKeyLength = EnableWepKeyControls(IsWepKeyCase(a, b));
    // Position 3 means a passphrase only while WPA2 is offered.
    m_bShowPassphrasePair = a == 2 || (a == 3 && !g_Wpa2Hidden);

    const AuthEntry* entry = ChosenAuthEntry();
    if (g_SwMode == 1 && Is8021XEntry(entry)) {
        // With 802.1X no key is typed in, so the WEP controls enabled above are switched off
        // again. The password waits for OnSelchangeEapType, which enables it if the method needs
        // one.
        for (CWnd* control : std::initializer_list<CWnd*>{&m_cbKeyIndex, &m_chkAscii, &m_chkPassphrase, &m_edKeyText,
                                                          &m_cbKeyLength, GetDlgItem(IDC_KEY_LENGTH_LABEL),
                                                          &m_edWepKey, &m_edWepConfirm, &m_edPassword})
            control->EnableWindow(FALSE);
        m_bShowKeyLength = false;
        for (CWnd* control : std::initializer_list<CWnd*>{&m_cbCert, &m_cbEap, &m_edIdentity, &m_btnSettings})
            control->EnableWindow(TRUE);
        // Must precede OnSelchangeEapType, which returns at once when the record doesn't use
        // 802.1X.
        m_Record.SetUse8021X(1);
        m_Record.SetKind8021X(*entry == AuthEntry::Wpa8021X    ? kKind8021XWpa
                              : *entry == AuthEntry::Wpa28021X ? kKind8021XWpa2
                                                               : kKind8021XWep);
        OnSelchangeEapType();
    }
    // The flags are final only at this point, so the visibility is applied last.
    ShowConditionalControls({IDC_KEY_LENGTH_LABEL, IDC_KEY_LENGTH, IDC_NETWORK_KEY, IDC_CONFIRM_KEY, IDC_WEP_KEY,
                             IDC_WEP_CONFIRM});
    RedrawInParent(&m_chkAscii);
    RedrawInParent(&m_chkPassphrase);
}

// ---- ending -----------------------------------------------------------------------------

void CNetworkProperty::EndEdit(BYTE result)
{
    // Stored before the event is set, because RunProfileEditor returns this value once it sees the
    // event.
    g_EditorResult = result;
    // Hiding runs OnShowWindow, which clears the busy flag on Cancel as well.
    ShowWindow(SW_HIDE);
    g_EditorDone.SetEvent();
    if (g_pProfilePage && g_pProfilePage->IsWindow())
        g_pProfilePage->ShowWindow(SW_SHOW);
}

// The server-certificate settings edit the copy: the editor's Cancel undoes them too.
void CNetworkProperty::OnClickedSettings()
{
    CCertificate dialog(&m_Record, this);
    // The return value isn't needed: the dialog writes into the copy only in its own OnOK.
    dialog.DoModal();
}

void CNetworkProperty::OnClickedCancel()
{
    // Nothing is copied back, and the next showing overwrites the edited copy.
    EndEdit(0);
    m_chkAdHoc.SetCheck(BST_UNCHECKED);
}

// Collects the controls into the copy and checks them on the way. A failed check returns with the
// editor still open and the opener's record untouched; only the end of the method writes it.
void CNetworkProperty::OnOK()
{
    ProfileRecord& r = m_Record;
    // The simple key field counts only if the simple view is still on show; after a switch to the
    // full view its own fields are used.
    const bool simple = m_bSimpleView && g_EditorAdvancedView == 0;
    const std::string simpleKey = simple ? m_edSimpleKey.GetWindowText() : std::string();

    std::string name = ControlText(IDC_PROFILE_NAME, 49);
    if (name.empty()) {
        ShowPageMessage(this, "Msg3_Title", kConfigurationCaption,
                        MessageBoxText("Msg16_Value", "Profile name can not be empty !"));
        return;
    }
    std::string ssid = ControlText(IDC_SSID, 32);
    CopyToField(r.ProfileName, sizeof r.ProfileName, name);
    // Without an SSID the first 32 characters of the profile name serve. This comes before the
    // passphrase step, which derives the key from the SSID.
    CopyToField(r.Ssid, sizeof r.Ssid, ssid.empty() ? name.substr(0, 32) : ssid);
    int channel = m_cbChannel.GetCurSel();
    if (channel >= 0 && channel < m_nChannelCount)
        r.Channel = m_Channels[channel];
    // No selection becomes slot 0. CommitWepKeys looks at this index to find the key that must be
    // present.
    r.DefaultKeyId = static_cast<uint16_t>(std::max(0, m_cbKeyIndex.GetCurSel()));
    r.SetInfrastructure(m_chkAdHoc.GetCheck() == BST_CHECKED ? 0 : 1);

    int position = m_cbAuth.GetCurSel();
    // An empty selection is acceptable only for a record with WPA2-PSK hidden from the list.
    if (position < 0 && !m_bHiddenWpa2Psk) {
        ShowPageMessage(this, "Msg13_Title", kConfigurationCaption,
                        PageText(kSection, "Auth_Msg_Value", "Choose the network authentication first."));
        return;
    }
    // Turns the box position into the number used below, where 0 to 3 are tested by value, so that
    // shorter ad hoc lists fit the same branches.
    const int t = CommitPosition(position, IsAdHocContext(), !r.Infrastructure());
    const int e = m_cbEncryption.GetCurSel();

    unsigned cipher = kFlagCipherNone;
    // Positions 2 and 3 leave the cipher at none for now; setCiphers fills it in further down.
    if (t == 2 || t == 3) {
        r.SetPrivacy(1);
    } else if (t == 1 || (t == 0 && e != 0)) {
        r.SetPrivacy(1);
        cipher = kFlagCipherWep;
        if (!CommitWepKeys(simple, simpleKey))
            return;
    } else if (t == 0) {
        r.SetPrivacy(0);
    } else {
        r.SetPrivacy(1);
        cipher = static_cast<unsigned>(e);
    }
    // Only the low two bits go into the record: 5 would be stored as 1.
    r.SetAuthMode(static_cast<unsigned>(t) & 3);
    r.SetCipher(cipher & 3);

    // The pre-shared key is needed only without 802.1X, where no passphrase is asked for.
    if ((r.AuthMode() == kAuthWpa || r.AuthMode() == kAuthWpa2) && !r.Use8021X()) {
        if (!CommitPassphrase(simple, simpleKey))
            return;
    }

    // The first encryption entry is TKIP and the other AES. The cipher is written in both of the
    // record's forms, the survey values and the flag, so the two agree.
    auto setCiphers = [&](int32_t keyManagement) {
        bool tkip = e == 0;
        r.GroupCipher = r.PairwiseCipher = tkip ? kSurveyCipherTkip : kSurveyCipherAes;
        r.SetCipher(tkip ? kFlagCipherTkip : kFlagCipherAes);
        r.KeyManagement = keyManagement;
    };
    if (!r.Use8021X()) {
        if (r.AuthMode() == kAuthWpa || r.AuthMode() == kAuthWpa2) {
            r.SecurityInfo = 2;
            setCiphers(r.AuthMode() == kAuthWpa ? kSurveyKeyMgmtWpaPsk : kSurveyKeyMgmtWpa2Psk);
        }
    } else {
        r.SecurityInfo = 2;
        switch (r.Kind8021X()) {
        case kKind8021XWpa: case kKind8021XWpaCckm: case kKind8021XWpa2Cckm:
            setCiphers(kSurveyKeyMgmtWpa8021X);
            break;
        case kKind8021XWpa2:
            setCiphers(kSurveyKeyMgmtWpa28021X);
            break;
        case kKind8021XWep:
            // The WEP kind has no pairwise or group suite here and sets only the flag.
            r.GroupCipher = r.PairwiseCipher = 0;
            r.SetCipher(kFlagCipherWep);
            break;
        }
        CopyToField(r.Identity, sizeof r.Identity, ControlText(IDC_IDENTITY, 49));
        CopyToField(r.Password, sizeof r.Password, ControlText(IDC_PASSWORD, 99));
        CopyToField(r.UserName, sizeof r.UserName, ControlText(IDC_USER_NAME, 49));
        // The address was prepared by OnSelchangeUserCert and is empty when no certificate was
        // taken.
        CopyToField(r.UserCertificate, sizeof r.UserCertificate, m_CertUrlText);
        std::string method = m_cbEap.GetCurSel() >= 0 ? m_cbEap.GetLBText(m_cbEap.GetCurSel()) : std::string();
        if (method.find("TLS") != std::string::npos && r.UserCertificate[0] == '\0') {
            ShowPageMessage(this, "Msg3_Title", kConfigurationCaption,
                            PageText(kSection, "cert_Msg_Value", "Can't find user certificate."), false);
            return;
        }
    }

    g_SettleDelay = true;
    g_EditorOrApBusy = false;
    // The single place where the opener's record is written, reached only after all checks have
    // passed.
    if (m_pRecord)
        *m_pRecord = r;
    EndEdit(1);
}

bool CNetworkProperty::CommitWepKeys(bool simple, const std::string& simpleKey)
{
    if (simple && !m_Keys.Ascii() && !m_Keys.Passphrase()) {
        // The simple view has one key field, so its text goes into both fields of the pair and
        // passes the same checks. With ASCII or passphrase typing chosen, the keys come from the
        // key text and the pair is left alone.
        m_edWepKey.SetWindowText(simpleKey);
        m_edWepConfirm.SetWindowText(simpleKey);
    }
    return m_Keys.CommitWepKeys(m_Record);
}

bool CNetworkProperty::CommitPassphrase(bool simple, const std::string& simpleKey)
{
    if (simple) {
        // Filling both fields satisfies the comparison in the key entry, so one set of length
        // checks serves both views.
        m_edNetworkKey.SetWindowText(simpleKey);
        m_edConfirmKey.SetWindowText(simpleKey);
    }
    return m_Keys.CommitPassphrase(m_Record);
}

// ---- the handshake ----------------------------------------------------------------------

BYTE RunProfileEditor(ProfileRecord* record, bool nameEditable, bool ssidEditable, bool simpleView,
                      CWnd* openingPage)
{
    CNetworkProperty* editor = g_pProfileEditor;
    // Without an editor window there is nothing to wait for, and the answer is the same as for
    // Cancel.
    if (!editor || !editor->IsWindow())
        return 0;
    // The record and the options are set before the window is shown, because showing it loads the
    // controls from them.
    editor->m_pRecord = record;
    editor->m_bNameEditable = nameEditable;
    editor->m_bSsidEditable = ssidEditable;
    editor->m_bSimpleView = simpleView;
    g_EditorResult = 0;
    // A signal left from the previous edit would end the wait at once.
    g_EditorDone.ResetEvent();
    if (openingPage && openingPage->IsWindow() && openingPage->IsWindowVisible())
        openingPage->ShowWindow(SW_HIDE);
    editor->ShowWindow(SW_SHOW);

    // The editor's own visibility counts: the main window going to the tray ends no edit.
    HANDLE done = g_EditorDone;
    // The wait ends when the event is set, the window is gone or hidden, or the program is
    // quitting, so a missed event can't hold the opener forever.
    while (!g_EditorDone.IsSet() && editor->IsWindow() && (editor->GetStyle() & WS_VISIBLE) && !QuitPending()) {
        ::MsgWaitForMultipleObjectsEx(1, &done, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        // Dispatching messages here keeps the editor and the other windows working while the
        // opener's call is still running.
        PumpMessages();
    }
    // Ended by Quit or the program's end: no editor stays on the screen.
    if (editor->IsWindow() && (editor->GetStyle() & WS_VISIBLE))
        editor->ShowWindow(SW_HIDE);
    return g_EditorResult;
}
