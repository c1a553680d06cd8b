// The status page, the link's texts and the 802.1X monitor.
#include "pages/WLanGeneralPage.h"

#include "app/TandrelDlg.h"
#include "controls/ControlLook.h"
#include "engine/Calvora.h"
#include "engine/Globals.h"
#include "engine/LinkProfile.h"
#include "engine/LinkThread.h"
#include "engine/Log.h"
#include "engine/Ostrel.h"
#include "engine/Platform.h"
#include "engine/ProfileStore.h"
#include "engine/Settings.h"
#include "engine/WorkerExit.h"
#include "pages/Help.h"
#include "pages/PageKeys.h"
#include "pages/PageLook.h"
#include "resources/resource.h"

#include <cstring>

// Turns the engine's link query into display texts, draws the link's state on a dialog page, and
// watches the 802.1X port for failed authentication. GetLinkStatusText fills buffers for its
// caller. UpdateStatusPage reads the three strings kept here and asks the driver for the rest, so
// the strings must be refreshed before it runs. One set of controls serves two layouts, and
// several ids change meaning with SimpleLayout: code that writes a field must check the layout
// first. ApplyLayout depends on the row measures OnInitDialog takes. CheckAuthState keeps its
// counters in globals between calls and may drop the link.
std::string& g_TrayStatusWord = Lasting<std::string>();
std::string& g_TrayStatusSsid = Lasting<std::string>();
std::string& g_TrayStatusType = Lasting<std::string>();

namespace {
const char kSection[] = "WLanGeneralPage";

// The status words and type texts, read once (any thread may ask first).
struct StatusTexts {
    // Texts() fills these members by position, so both lists must keep the same order. Two swapped
    // entries would still compile and show the wrong words.
    std::string radioOff, wepMismatch, checking, associated, adHoc, adHocNoLink, notAssociated, ibss,
        infrastructure, meshPoint, wep, tkip, aes, none;
};

// The buffer lives on the stack and the result is a string of its own, so callers on different
// threads share no storage here.
std::string WorkerText(const char* section, const char* key, const char* defaultText)
{
    char buffer[512] = {};
    return ReadIniString(g_StringIniPath.c_str(), section, key, defaultText, buffer, sizeof buffer);
}

const StatusTexts& Texts()
{
    // A local static is initialised once even if several threads arrive together; the later ones
    // wait for the first. The texts then stay as read for the life of the process.
    static const StatusTexts& texts = Lasting<StatusTexts>(StatusTexts{
        WorkerText(kSection, "RadioSwitchingisOff", "Radio Switching is Off"),
        WorkerText(kSection, "WEPKeyMisMatched", "WEP Key MisMatched"),
        WorkerText(kSection, "CheckingStatus", "Checking Status"),
        WorkerText(kSection, "Associated", "Associated"),
        WorkerText(kSection, "AdHocMode", "Ad Hoc Mode"),
        WorkerText(kSection, "AdHocNoLink", "Ad Hoc(No Link)"),
        WorkerText(kSection, "NotAssociated", "Not Associated"),
        WorkerText(kSection, "IBSS", "IBSS"),
        WorkerText(kSection, "Infrastructure", "Infrastructure"),
        WorkerText("MAINMEMU", "MeshPoint", "Mesh Point"),
        WorkerText(kSection, "WEP", "WEP"),
        WorkerText(kSection, "TKIP", "TKIP"),
        WorkerText(kSection, "AES", "AES"),
        WorkerText(kSection, "None", "None"),
    });
    return texts;
}

// Copies a text into a caller's buffer of that size, cut to fit with its NUL.
void PutText(char* out, size_t size, const std::string& text)
{
    // A 40-character text put in a buffer of 33 is cut to 32 bytes, with the NUL at out[32]. The
    // size must be at least 1, because size - 1 wraps around at 0.
    size_t n = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

std::string WordText(LinkWord word)
{
    const StatusTexts& t = Texts();
    switch (word) {
    case LinkWord::RadioOff: return t.radioOff;
    case LinkWord::Mesh: {
        static const char* const kRoles[] = {" (MP)", " (MAP)", " (MPP)", " (MSTA)"};
        // Roles 1 to 4 index the table from 0, so role 2 adds " (MAP)". Another role gives the
        // plain mesh text, which also keeps the index inside the table.
        return g_MeshRole >= 1 && g_MeshRole <= 4 ? t.meshPoint + kRoles[g_MeshRole - 1] : t.meshPoint;
    }
    case LinkWord::WepMismatch: return t.wepMismatch;
    case LinkWord::Checking: return t.checking;
    case LinkWord::Associated: return t.associated;
    case LinkWord::AdHoc: return t.adHoc;
    case LinkWord::AdHocNoLink: return t.adHocNoLink;
    case LinkWord::NotAssociated: return t.notAssociated;
    case LinkWord::None: break;
    }
    return {};
}

std::string EncryptionText(int status)
{
    const StatusTexts& t = Texts();
    // Status 0 reads as WEP, 4 and 5 as TKIP, 6 and 7 as AES. Other values, such as the 1 that
    // UpdateStatusPage starts from, give the "None" text.
    return status == 0 ? t.wep : status == 4 || status == 5 ? t.tkip : status == 6 || status == 7 ? t.aes : t.none;
}

// Captions and value fields of the two layouts, row by row from the top.
struct Row { int caption; int value; const char* key; const char* defaultText; };
// A row's index decides its height on the page, so the order here is the order on screen. Ids
// recur in the detailed table with another meaning: 1026 is the IP address here and the duration
// there.
const Row kSimpleRows[] = {
    {1009, 1023, "Status", "Status:"},       {1010, 1024, "Speed", "Speed:"},
    {1011, 1025, "SSID", "SSID:"},           {1012, 1014, "SignalStrength", "Signal Strength:"},
    {1013, 1026, "IPAddress", "IP Address:"}, {1015, 1027, "Gateway", "Gateway:"},
};
const Row kDetailedRows[] = {
    {1083, 1021, "Status", "Status:"},         {1008, 1022, "Speed", "Speed:"},
    {1009, 1023, "Type", "Type:"},             {1010, 1024, "Encryption", "Encryption:"},
    {1011, 1025, "SSID", "SSID:"},             {1012, 1014, "SignalStrength", "Signal Strength:"},
    {1013, 1026, "Duration", "Duration:"},     {1015, 1027, "MacAddress", "Mac Address:"},
    {1016, 1028, "IPAddress", "IP Address:"}, {1017, 1029, "SubnetMask", "Subnet Mask:"},
    {1020, 1030, "Gateway", "Gateway:"},
};
// The controls of both layouts together. ApplyLayout hides these before placing a layout, so a
// control added to either table belongs here too, or it stays visible after a switch.
const int kAllRowControls[] = {1083, 1008, 1009, 1010, 1011, 1012, 1013, 1015, 1016, 1017, 1020,
                               1021, 1022, 1023, 1024, 1025, 1026, 1027, 1028, 1029, 1030, 1014};
}  // namespace

bool GetLinkStatusText(char* ssid, char* statusWord, char* typeText, unsigned char* bssid)
{
    LinkState link;
    const bool connected = QueryLinkState(&link);
    // An SSID may fill its 32 bytes without a terminator, so the length is bounded before the
    // string is made. The 33rd output byte holds the NUL.
    PutText(ssid, 33, std::string(link.Ssid, strnlen(link.Ssid, 32)));
    std::memcpy(bssid, link.Bssid, 6);
    // Without a status word the type is emptied, but the SSID and BSSID have already been written
    // by then.
    if (link.Word == LinkWord::None) {
        typeText[0] = '\0';
        return false;
    }
    PutText(statusWord, 52, WordText(link.Word));
    // Type 0 is named even without a link, type 1 needs a connection, and other cases give an
    // empty text.
    const std::string type = link.Type == 0 ? Texts().ibss
                             : link.Type == 1 && connected ? Texts().infrastructure
                                                           : std::string();
    PutText(typeText, 52, type);
    return connected;
}

std::string DoubleAmpersands(const std::string& text)
{
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '&')
            out += '&';
    }
    return out;
}

std::string RateText(int rate)
{
    // Counting in half megabits avoids floating point. 55000 gives 11 halves, so "5.5 Mbps";
    // 540000 gives 108, so "54 Mbps". A remainder below a half is cut off: 57000 also reads "5.5
    // Mbps".
    const int halves = rate / 5000;
    return std::to_string(halves / 2) + (halves % 2 ? ".5" : "") + " Mbps";
}

void PostBalloonText()
{
    // The message is posted, so the caller does not wait for the main window. Without an
    // application object or a created main window nothing is posted.
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd && app->m_pMainWnd->m_hWnd)
        ::PostMessageA(app->m_pMainWnd->m_hWnd, WM_AUTH_EVENT, 21, 0);
}

// ---- the page -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CWLanGeneralPage, CDialog)
    ON_BN_CLICKED(IDC_STATUS_RENEW, OnRenew)
    ON_BN_CLICKED(IDC_STATUS_LAYOUT, OnMoreInfo)
    ON_WM_TIMER()
    ON_WM_SHOWWINDOW()
    ON_WM_CTLCOLOR()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CWLanGeneralPage::CWLanGeneralPage() : CDialog(IDD_STATUS_PAGE)
{
    // Loads the texts now unless an earlier caller has, so g_StringIniPath must be set before the
    // page is constructed.
    Texts();
}

CWLanGeneralPage::~CWLanGeneralPage()
{
    // The page deletes the picture that OnInitDialog loaded. The handle is still null if the
    // dialog was not created.
    if (m_hButtonPicture)
        ::DeleteObject(m_hButtonPicture);
}

void CWLanGeneralPage::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_STATUS_SIGNAL, m_Signal);
    DDX_Control(dx, IDC_STATUS_RENEW, m_Renew);
    DDX_Control(dx, IDC_STATUS_LAYOUT, m_Layout);
}

BOOL CWLanGeneralPage::PreTranslateMessage(MSG* msg)
{
    return PreTranslatePageMessage(this, msg);
}

BOOL CWLanGeneralPage::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches the signal bar and the buttons. Using
    // those members before it would reach controls without a window.
    CDialog::OnInitDialog();
    CreatePageFont(m_Font);
    m_Signal.SetRange(0, 100);
    for (int id = 1021; id <= 1030; ++id) {
        SetValue(id, "");
        if (CWnd* value = GetDlgItem(id))
            value->SetFont(m_Font);
    }
    // The template's first two rows give the rows' top and pitch.
    CRect first, second;
    // The two rows are measured before ApplyLayout moves them. With tops of 20 and 44 the pitch is
    // 24, and the row with index 3 later lands at 20 + 3 * 24 = 92.
    GetDlgItem(1083)->GetWindowRect(&first);
    GetDlgItem(1008)->GetWindowRect(&second);
    ScreenToClient(&first);
    ScreenToClient(&second);
    m_RowTop = first.top;
    m_RowPitch = second.top - first.top;

    m_Renew.SetWindowText(PageText(kSection, "RENEWIP", "RENEWIP"));
    m_hButtonPicture = LoadButtonPicture("button_orange.png");
    SkinPageButton(m_Renew, m_hButtonPicture);
    SkinPageButton(m_Layout, m_hButtonPicture);
    ApplyLayout();
    return TRUE;
}

// The value fields are transparent on the page's picture: a new text has the picture
// redrawn under it, or it would be drawn over the old one.
void CWLanGeneralPage::SetValue(int id, const std::string& text)
{
    // An unchanged text returns early, so repeated refreshes do not redraw the field and make it
    // flicker.
    if (GetDlgItemText(id) == text)
        return;
    SetDlgItemText(id, text);
    // A hidden field just stores its text; it is painted when its layout shows it.
    if (CWnd* field = GetDlgItem(id); field && field->IsWindowVisible())
        RedrawInParent(field);
}

void CWLanGeneralPage::ApplyLayout()
{
    for (int id : kAllRowControls)
        GetDlgItem(id)->ShowWindow(SW_HIDE);
    auto place = [&](const Row* rows, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            const int top = m_RowTop + static_cast<int>(i) * m_RowPitch;
            for (int id : {rows[i].caption, rows[i].value}) {
                CWnd* control = GetDlgItem(id);
                CRect r;
                control->GetWindowRect(&r);
                ScreenToClient(&r);
                const int offset = id == IDC_STATUS_SIGNAL ? 2 : 0;  // the bar sits mid-row
                // The move does not repaint by itself. The Invalidate at the end of ApplyLayout
                // redraws the page once, after the rows are in place.
                control->MoveWindow(r.left, top + offset, r.Width(), r.Height(), FALSE);
                control->ShowWindow(SW_SHOW);
            }
            SetDlgItemText(rows[i].caption, PageText(kSection, rows[i].key, rows[i].defaultText));
        }
    };
    if (SimpleLayout)
        place(kSimpleRows, std::size(kSimpleRows));
    else
        place(kDetailedRows, std::size(kDetailedRows));
    m_Layout.SetWindowText(SimpleLayout ? PageText(kSection, "mInfo", "More Info")
                                        : PageText(kSection, "sInfo", "Simple Info"));
    Invalidate();
}

void CWLanGeneralPage::UpdateStatusPage(BOOL reset)
{
    // m_bInUpdate turns away a nested call. A return added below must clear the flag first, or the
    // page would stop updating.
    if (m_bInUpdate || bIsUnplug || !m_hWnd)
        return;
    m_bInUpdate = true;
    const bool simple = SimpleLayout;
    if (reset) {
        // In the simple layout these ids are the status, speed and gateway, which are written
        // further down in the same pass. In the detailed one they are the type, encryption and MAC
        // address of the last link.
        if (!simple) {
            SetValue(1023, "N/A");
            SetValue(1024, "");
            SetValue(1027, "");
        }
        m_Signal.SetPos(0);
    }
    SetValue(simple ? 1023 : 1021, g_TrayStatusWord);
    SetValue(1025, DoubleAmpersands(g_TrayStatusSsid));
    if (bProtocolDriverInitialized && !simple) {
        char mac[64] = {};
        QV_GetMacAddressString(mac);
        SetValue(1027, std::string(mac, strnlen(mac, 18)));
    }
    if (g_Link_IsLink && bProtocolDriverInitialized) {
        if (!simple) {
            SetValue(1023, g_TrayStatusType);
            // The starting 1 maps to "None" in EncryptionText, so that text appears if the query
            // leaves the value alone.
            int encryption = 1, second = 0;
            QV_GetStatusSecurityInfo(&encryption, &second);
            SetValue(1024, EncryptionText(encryption));
        }
        std::string speed = RateText(QV_GetStatusDynamicRate());
        const int f = g_ChipFamily;
        // Chip families 1 to 4 and 7, and systems with a code below 103, show one rate. The others
        // show both directions, for example "Tx:54 Mbps Rx:5.5 Mbps".
        if (f != 1 && f != 2 && f != 3 && f != 4 && f != 7 && g_OsCode >= 103)
            speed = "Tx:" + speed + " Rx:" + RateText(QV_GetStatus_11N_Rxrate());
        SetValue(simple ? 1024 : 1022, speed);
        int strength = 0, link = 0;
        QV_GetStatusSignalInfo(&strength, &link);
        m_Signal.SetPos(strength);
    } else {
        if (simple) {
            SetValue(1024, "N/A");
            SetValue(1026, "0.0.0.0");
        } else {
            SetValue(1022, "N/A");
            SetValue(1023, "N/A");
            SetValue(1024, "N/A");
            SetValue(1026, "00:00:00");
        }
        m_Signal.SetPos(0);
    }

    unsigned char mac[100] = {};
    QV_GetMacAddress(mac);
    unsigned char record[904] = {};
    if (GetIpInformation(mac, record)) {
        auto field = [&](int offset) {
            // The text fields lie 20 bytes apart, so the length is bounded to 20 and an
            // unterminated one cannot run into its neighbour.
            const char* text = reinterpret_cast<const char*>(record + offset);
            return std::string(text, strnlen(text, 20));
        };
        // A nonzero byte 512 selects the second group of texts: address at 452, gateway at 472 and
        // mask at 492, which ends at 511, just before the flag. Otherwise the group at 0, 20 and
        // 40 is shown.
        const int base = record[512] ? 452 : 0;
        const std::string ip = field(base), gateway = field(base + 20), mask = field(base + 40);
        // Without an address the gateway in the record is not shown: the simple layout puts zeros
        // there and the detailed one leaves it empty.
        const bool none = ip == "0.0.0.0";
        if (simple) {
            SetValue(1026, ip);
            SetValue(1027, none ? "0.0.0.0" : gateway);
        } else {
            SetValue(1028, ip);
            SetValue(1029, mask);
            SetValue(1030, none ? "" : gateway);
        }
    } else if (simple) {
        SetValue(1026, "0.0.0.0");
        SetValue(1027, "0.0.0.0");
    } else {
        // This branch runs after the link part, so its last two lines replace the MAC address and
        // encryption written above when no IP record is found.
        SetValue(1028, "0.0.0.0");
        SetValue(1029, "0.0.0.0");
        SetValue(1030, "0.0.0.0");
        SetValue(1027, "");
        SetValue(1024, "N/A");
    }
    m_bInUpdate = false;
}

void CWLanGeneralPage::AuthBox(const std::string& title, const char* text)
{
    ShowProgramMessage(m_hWnd, text, title, MB_OK | MB_ICONEXCLAMATION);
}

void CWLanGeneralPage::CheckAuthState()
{
    // A message box below runs its own message loop, so main-timer ticks can arrive while it is
    // open. The flag makes those calls return instead of stacking boxes.
    if (m_bInAuthCheck)
        return;
    m_bInAuthCheck = true;
    ProfileRecord* profile = GetDefaultProfile();
    // The tick runs from 0 to 29, so the port state is looked at on one call in 30. The failure
    // counters below therefore count looks and not timer ticks.
    if (g_AuthCheckTick == 0 && g_Linked8021X && g_ShowErrorMessages && !QV_GetIsRadioOff() && profile) {
        const int state = QV_GetPort_Auth_State();
        const std::string title = std::string(GetProfileEapName(profile)) + " Authentication Error";
        // Clearing g_Linked8021X also ends the checks above until the flag is set again elsewhere.
        auto drop = [] {
            QV_Disassociate();
            g_Linked8021X = false;
        };
        // The event, then (unless logged off) the box and the drop of the link.
        auto fail = [&](const char* text) {
            PostBalloonText();
            if (!g_UserLoggedOff) {
                AuthBox(title, text);
                drop();
            }
        };
        if (state == 0) {
            g_AuthFailCount = 0;
            g_EapMethodWarnCount = 0;
        } else if (state == 204 || state == 300) {
            // The count is raised after the test, so values 0 and 1 pass silently and the third
            // failing look reports. The other failure states raise the same counter, so mixed
            // failures add up.
            if (g_AuthFailCount % 3 == 2)
                fail("Authentication is timeout !! \nPlease make sure you have the authentication server set up.");
            ++g_AuthFailCount;
        } else if (state == 100) {
            // On the third look the default profile is linked again and the warning count goes
            // from 0 to 1. The odd test below then holds in the same look, shows the box and sets
            // the count back to 0.
            if (g_AuthFailCount % 3 == 2) {
                UILinkDefaultProfile();
                ++g_EapMethodWarnCount;
            }
            if (g_EapMethodWarnCount % 2 == 1) {
                fail("Improper EAP Method to Authenticate !! \nPlease selec other EAP method to authenticate.");
                g_EapMethodWarnCount = 0;
            }
            ++g_AuthFailCount;
        } else if (state == 301 || state == 500 || state == 304) {
            // These states are reported at the first look, without waiting for repeats, and both
            // counters start again afterwards.
            PostBalloonText();
            if (!g_UserLoggedOff) {
                const unsigned method = profile->EapMethod();
                // A new password is offered for credential sources up to 1, with method 3 in the
                // three states and with method 6 in 301 and 500 but not 304. Other cases get the
                // plain box and lose the link.
                const bool asks = profile->CredentialSource <= 1 && (method == 3 || (state != 304 && method == 6));
                if (asks) {
                    int answer = ShowProgramMessage(
                        m_hWnd, "Incorrect user name or password !! Would you like to re-enter password?", title,
                        MB_YESNO | MB_ICONQUESTION);
                    // Yes keeps the link and writes 300 for state 304, or 500 for the other two.
                    // No drops the link.
                    if (answer == IDYES)
                        WriteLogValue("UpdateDefaultProfileUserCredential", state == 304 ? 300 : 500);
                    else
                        drop();
                } else {
                    AuthBox(title, "Incorrect user name or password !! \nPlease make sure you have entered right ones.");
                    drop();
                }
            }
            g_AuthFailCount = 0;
            g_EapMethodWarnCount = 0;
        } else {
            // An unlisted state gets more patience: the box comes at counts 5, 11, 17 and so on,
            // which is the sixth look in a row from zero.
            if (g_AuthFailCount % 6 == 5)
                fail("Incorrect user name or password !! \nPlease make sure you have entered right ones ");
            ++g_AuthFailCount;
        }
    }
    // The tick advances whether or not a check was made, and wraps from 29 to 0.
    g_AuthCheckTick = (g_AuthCheckTick + 1) % 30;
    m_bInAuthCheck = false;
}

void CWLanGeneralPage::OnRenew()
{
    // Just the address fields of the current layout are emptied, as a sign that the renewal has
    // begun. A later UpdateStatusPage fills them again.
    const int simple[] = {1026, 1027}, detailed[] = {1028, 1029, 1030};
    if (SimpleLayout)
        for (int id : simple)
            SetValue(id, "");
    else
        for (int id : detailed)
            SetValue(id, "");
    QV_ReNewIPAddress();
}

void CWLanGeneralPage::OnMoreInfo()
{
    SimpleLayout = !SimpleLayout;
    // The ids change meaning with the layout, so old values must go first. Otherwise 1026 would
    // show the IP address beside the "Duration:" caption until the next refresh.
    for (int id = 1021; id <= 1030; ++id)
        SetValue(id, "");
    ApplyLayout();
    if (CWnd* parent = GetParent()) {
        CRect r;
        m_Layout.GetWindowRect(&r);
        parent->ScreenToClient(&r);
        parent->InvalidateRect(&r, TRUE);
    }
}

void CWLanGeneralPage::OnTimer(UINT_PTR id)
{
    if (id != kDurationTimerId)
        return;
    char text[100] = {};
    if (g_Link_IsLink && bProtocolDriverInitialized) {
        FormatElapsedTime(text, sizeof text, false);
        // In the simple layout 1026 is the IP address, which UpdateStatusPage writes, so the
        // duration must not go there.
        if (!SimpleLayout)
            SetValue(1026, text);
    } else {
        FormatElapsedTime(text, sizeof text, true);
        SetValue(1026, SimpleLayout ? "0.0.0.0" : "00:00:00");
    }
}

void CWLanGeneralPage::OnShowWindow(BOOL show, UINT status)
{
    CDialog::OnShowWindow(show, status);
    // The help text follows the page that is shown; a hidden page leaves it to the next.
    if (show && status == 0 && g_pHelpPanel)
        g_pHelpPanel->SetHelpText(
            PageText("HELP", "HELP_Status", "This shows the current status of the Wi-Fi connection."));
    // The one-second timer runs while the page is shown. Showing it twice replaces the timer with
    // the same id and does not add a second one.
    if (show)
        SetTimer(kDurationTimerId, 1000);
    else
        KillTimer(kDurationTimerId);
}

HBRUSH CWLanGeneralPage::OnCtlColor(CDC* dc, CWnd* control, UINT kind)
{
    HBRUSH brush = CDialog::OnCtlColor(dc, control, kind);
    if (kind == CTLCOLOR_DLG || !control)
        return brush;
    const int id = control->GetDlgCtrlID();
    // The two buttons and the signal bar keep the base brush. The remaining controls are labels
    // over the page's picture and get a transparent background.
    if (id == IDC_STATUS_RENEW || id == IDC_STATUS_LAYOUT || id == IDC_STATUS_SIGNAL)
        return brush;
    return TransparentLabel(dc);
}

BOOL CWLanGeneralPage::OnEraseBkgnd(CDC* dc)
{
    return PaintPageBackground(this, dc, {&m_Renew, &m_Layout});
}
