// The WPS page: PIN and push-button runs on the page's timers.
#include "pages/WLanNormalSCPage.h"

#include "app/TandrelDlg.h"
#include "controls/ControlLook.h"
#include "engine/Calvora.h"
#include "engine/Globals.h"
#include "pages/PageKeys.h"
#include "pages/PageLook.h"
#include "pages/WLanGeneralPage.h"
#include "pages/WLanProfilePage.h"
#include "pages/WpsRules.h"
#include "resources/resource.h"

#include <cstring>
#include <cwchar>

// Runs WPS as a small state machine on window timers, by PIN or push button, and hands the
// credential it receives to the profile page. OnPIN or OnPBC sets m_nWpsMode and a run event, then
// a start timer selects the driver's method and StartWpsPollTimers begins the polling. A run ends
// by credential, overlap, time-out, Cancel, unplugging or hiding the page. The events say whether
// a run is active, while the mode chooses which timers and which teardown apply, so the mode must
// stay valid until the teardown is done.
char g_PinText[16] = {};
std::string g_PinHelpText;
std::string g_PbcHelpText;
// Cleared when polling starts and set when the credential arrives, so that the poll does not ask
// the driver for it again in the same run.
bool g_bPinCredentialDone = false;
bool g_bPbcCredentialDone = false;
// Counts the one-second ticks of the PIN clock.
int g_PinTicks = 0;
int g_PinProgress = 0;
// Counts the 1200 ms ticks of the push-button clock and doubles as the position of the progress
// bar.
int g_PbcTicks = 0;
// Set once the overlap box is closed. The overlap timer consumes it and starts the lock of the PBC
// button.
bool g_bPbcOverlap = false;
int g_PbcLockTicks = 0;

namespace {
const char kSection[] = "WLanNormalSCPage";
constexpr COLORREF kPinColour = RGB(255, 120, 0);
constexpr COLORREF kFrameColour = RGB(255, 127, 0);
constexpr int kPinTimeoutTicks = 123;  // the 124th second ends a PIN run
// At 1200 ms a tick, 101 ticks come to about 121 seconds.
constexpr int kPbcTimeoutTicks = 100;  // the 101st tick ends a push-button run
constexpr int kPbcLockTicks = 5;

// QV_Debug_Methodflag with the main timer paused around it.
void SelectMethod(int method)
{
    // The flag ends as false whatever it was before, so a caller's own pause of the main timer
    // does not outlast this call.
    bStopTimer = true;
    QV_Debug_Methodflag(method);
    bStopTimer = false;
}

bool PushButtonStarted()
{
    char buffer[8] = {};
    // Just the low byte of the driver's answer is tested, as with the other driver flags on this
    // page. The text it puts in the buffer is not needed here.
    return (QV_GetPIN_WS2(buffer) & 0xFF) != 0;
}

void LinkDefaultProfile()
{
    if (g_pProfilePage)
        g_pProfilePage->LinkActiveProfile();
}
}  // namespace

BEGIN_MESSAGE_MAP(CWLanNormalSCPage, CDialog)
    ON_BN_CLICKED(IDC_WPS_PIN, OnPIN)
    ON_BN_CLICKED(IDC_WPS_PBC, OnPBC)
    ON_BN_CLICKED(IDC_WPS_CANCEL, OnClickedCancel)
    ON_WM_TIMER()
    ON_WM_SHOWWINDOW()
    ON_WM_PAINT()
    ON_WM_CTLCOLOR()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CWLanNormalSCPage::CWLanNormalSCPage() : CDialog(IDD_WPS_PAGE)
{
    std::memset(g_PinText, 0, sizeof g_PinText);
}

CWLanNormalSCPage::~CWLanNormalSCPage()
{
    // The PIN and PBC buttons share one picture, so two handles cover the three buttons. Both are
    // null if the dialog was not created.
    for (HBITMAP picture : {m_hPinPicture, m_hCancelPicture}) {
        if (picture)
            ::DeleteObject(picture);
    }
}

void CWLanNormalSCPage::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_WPS_PIN, m_btnPin);
    DDX_Control(dx, IDC_WPS_PBC, m_btnPbc);
    DDX_Control(dx, IDC_WPS_CANCEL, m_btnCancel);
    DDX_Control(dx, IDC_WPS_PROGRESS, m_progress);
    DDX_Control(dx, IDC_WPS_STATUS, m_stStatus);
    DDX_Control(dx, IDC_WPS_RUN_HELP, m_stHelp);
    DDX_Control(dx, IDC_WPS_PIN_CODE, m_stPinCode);
    DDX_Control(dx, IDC_WPS_PIN_TITLE, m_stPinLabel);
    DDX_Control(dx, IDC_WPS_PBC_TITLE, m_stPbcLabel);
    DDX_Control(dx, IDC_WPS_STATUS_TITLE, m_stStatusLabel);
    DDX_Control(dx, IDC_WPS_PIN_GROUP, m_gbPin);
    DDX_Control(dx, IDC_WPS_PBC_GROUP, m_gbPbc);
    DDX_Control(dx, IDC_WPS_STATUS_GROUP, m_gbStatus);
}

BOOL CWLanNormalSCPage::PreTranslateMessage(MSG* msg)
{
    return PreTranslatePageMessage(this, msg);
}

// ---- look ----------------------------------------------------------------------------

BOOL CWLanNormalSCPage::OnInitDialog()
{
    // The base call attaches the control members through DoDataExchange, so it must come before
    // the fonts, skins and texts are set.
    CDialog::OnInitDialog();
    LOGFONTW font = {};
    font.lfHeight = 15;
    font.lfWeight = FW_NORMAL;
    font.lfPitchAndFamily = FF_SWISS;
    // The structure was zeroed and at most LF_FACESIZE - 1 characters are copied, so the face name
    // stays terminated.
    std::wcsncpy(font.lfFaceName, kPMingLiUFace, LF_FACESIZE - 1);
    m_fontNormal.CreateFontIndirect(font);
    font.lfWeight = FW_BOLD;
    m_fontBold.CreateFontIndirect(font);

    // The caption is also the default for the button's own text, so a string file that holds just
    // NSC_PIN_STATIC labels both of them.
    const std::string pinCaption = PageText(kSection, "NSC_PIN_STATIC", "PIN");
    struct Label {
        int id;
        std::string text;
    };
    const Label labels[] = {
        {IDC_WPS_PIN_HELP,
         PageText(kSection, "NSC_PIN_Help", "After pushing the PIN button.Please enter the PIN code into your AP.")},
        {IDC_WPS_PBC_HELP, PageText(kSection, "NSC_PBC_Help",
                                "After pushing the PBC button.Please push the physical button on your AP or visual "
                                "button on the WPS config page.")},
        {IDC_WPS_PIN_TITLE, pinCaption},
        {IDC_WPS_PIN, PageText(kSection, "NSC_PIN_STATIC2", pinCaption.c_str())},
        {IDC_WPS_PBC, PageText(kSection, "NSC_PBC_STATIC", "PBC")},
        {IDC_WPS_PBC_TITLE, PageText(kSection, "NSC_PBC_Group", "Push Button")},
        {IDC_WPS_CANCEL, PageText("BUTTON", "IDCANCEL", "&Cancel")},
        {IDC_WPS_STATUS_LABEL, PageText("PBCPage", "PBC_Status", "Status :")},
        {IDC_WPS_STATUS_TITLE, PageText("WLanStatusPage", "Status", "Status")},
        {IDC_WPS_COMPLETE_LABEL, PageText("PBCPage", "PBC_Complete", "Complete :")},
        {IDC_WPS_RUN_HELP, ""},
    };
    for (const Label& l : labels)
        SetDlgItemText(l.id, l.text.c_str());
    // The texts stand in the order of their keys, 1 to 5. PinStatusLine and PbcStatusLine receive
    // the whole list, so an entry must keep its place.
    m_StatusTexts = {PageText("WPSStatus", "WPS_Status_1", "Initial WPS ..."),
                     PageText("WPSStatus", "WPS_Status_2", "AP Sitesurvey ..."),
                     PageText("WPSStatus", "WPS_Status_3", "Selected AP ..."),
                     PageText("WPSStatus", "WPS_Status_4", "Message Timeout!Restart AP Sitesurvey..."),
                     PageText("WPSStatus", "WPS_Status_5", "WPS Protocol Communication ...")};
    g_PinHelpText = PageText("PINPage", "PIN_Help", "Please enter the following PIN code into your AP .");
    g_PbcHelpText = PageText("PBCPage", "PBC_Help",
                         "If there is more then one AP on the PBC mode,there will be \"Session Overlap\".Please "
                         "using PIN method or wait for a while push the button again.");

    for (int id : {IDC_WPS_PIN_HELP, IDC_WPS_PBC_HELP, IDC_WPS_PIN_TITLE, IDC_WPS_PBC_TITLE, IDC_WPS_STATUS_TITLE,
                   IDC_WPS_STATUS_LABEL, IDC_WPS_COMPLETE_LABEL, IDC_WPS_STATUS, IDC_WPS_RUN_HELP})
        GetDlgItem(id)->SetFont(m_fontNormal);
    m_stPinCode.SetFont(m_fontBold);

    m_hPinPicture = LoadButtonPicture("button_orange3.png");
    m_hCancelPicture = LoadButtonPicture("button_orange.png");
    SkinPageButton(m_btnPin, m_hPinPicture);
    SkinPageButton(m_btnPbc, m_hPinPicture);
    SkinPageButton(m_btnCancel, m_hCancelPicture);

    for (CXPGroupBox* box : {&m_gbPin, &m_gbPbc, &m_gbStatus})
        box->SetBoxStyle(2).SetBorderColor(kFrameColour).SetFontBold(true);
    // Comes after the controls are attached and the bold font is set. Later changes of the page's
    // visibility replace this PIN with a new one.
    GeneratePinText();
    return TRUE;
}

void CWLanNormalSCPage::OnPaint()
{
    // Constructing the paint DC validates the window's update region. Without it Windows would
    // keep sending WM_PAINT.
    CPaintDC dc(this);
}

BOOL CWLanNormalSCPage::OnEraseBkgnd(CDC* dc)
{
    return PaintPageBackground(this, dc, {&m_btnPin, &m_btnPbc, &m_btnCancel});
}

HBRUSH CWLanNormalSCPage::OnCtlColor(CDC* dc, CWnd* control, UINT kind)
{
    HBRUSH brush = CDialog::OnCtlColor(dc, control, kind);
    if (kind == CTLCOLOR_DLG || !control)
        return brush;
    switch (control->GetDlgCtrlID()) {
    case IDC_WPS_PIN: case IDC_WPS_PBC: case IDC_WPS_CANCEL:
    case IDC_WPS_PIN_TITLE: case IDC_WPS_PBC_TITLE: case IDC_WPS_STATUS_TITLE:
        return brush;
    case IDC_WPS_PIN_CODE:
        brush = TransparentLabel(dc);
        // The colour is set after TransparentLabel so that it is the last one set on the device
        // context.
        dc->SetTextColor(kPinColour);
        return brush;
    default:
        return TransparentLabel(dc);
    }
}

void CWLanNormalSCPage::SetStatusText(const std::string& text)
{
    // The check lets run code set a text before the control has a window; the text is then
    // dropped.
    if (m_stStatus.m_hWnd)
        m_stStatus.SetWindowText(text.c_str());
}

void CWLanNormalSCPage::SetBar(int position)
{
    if (m_progress.m_hWnd)
        m_progress.SetPos(position);
}

void CWLanNormalSCPage::GeneratePinText()
{
    const std::string label = PageText(kSection, "NSC_PIN_CODE", "PIN Code : ");
    // The cleared buffer and the NUL forced into its last byte keep the PIN a terminated string of
    // at most 15 characters.
    std::memset(g_PinText, 0, sizeof g_PinText);
    QV_GEN_PIN(g_PinText);
    g_PinText[sizeof g_PinText - 1] = '\0';
    if (m_stPinCode.m_hWnd)
        m_stPinCode.SetWindowText(PinCodeLine(label, g_PinText).c_str());
}

void CWLanNormalSCPage::ShowPinStatus(const char* name, unsigned status)
{
    SetStatusText(PinStatusLine(name, status, m_StatusTexts));
}

void CWLanNormalSCPage::ShowPbcStatus(unsigned status)
{
    SetStatusText(PbcStatusLine(status, m_StatusTexts));
}

// The top-level window owns the box. Its message loop still delivers this page's timers while it
// is open, so callers stop the poll and the clocks before they call this.
void CWLanNormalSCPage::ShowError(const std::string& text, const std::string& caption)
{
    ::MessageBoxA(::GetAncestor(m_hWnd, GA_ROOT), text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
}

// ---- runs ----------------------------------------------------------------------------

bool CWLanNormalSCPage::RadioOff() const
{
    // Either the software switch or the hardware switch counts as off, and a run is not started
    // then.
    return (QV_GetIsRadioOff() & 0xFF) || (QV_GetStatusHardwareRadioOff() & 0xFF);
}

bool CWLanNormalSCPage::RunActive() const
{
    // The events decide, not m_nWpsMode: after Cancel the mode still names the last method
    // although no run is active.
    return g_WpsPinRun.IsSet() || g_WpsPbcRun.IsSet();
}

void CWLanNormalSCPage::EndRun(CEvent& run)
{
    // The event is reset first, because RunActive would otherwise still count this run and leave
    // the buttons disabled. They also stay disabled while the adapter is not initialised.
    run.ResetEvent();
    if (!RunActive() && bProtocolDriverInitialized && m_hWnd) {
        m_btnPin.EnableWindow(TRUE);
        m_btnPbc.EnableWindow(TRUE);
    }
}

void CWLanNormalSCPage::StartPolling()
{
    // m_bPolling is the page's own record and g_bDoing_WPS the one other code sees. OnPBC restores
    // the second from the first, so they must change together.
    m_bPolling = true;
    g_bDoing_WPS = true;
}

void CWLanNormalSCPage::StopPolling()
{
    m_bPolling = false;
    g_bDoing_WPS = false;
}

void CWLanNormalSCPage::KillTimers(std::initializer_list<UINT_PTR> ids)
{
    for (UINT_PTR id : ids)
        KillTimer(id);
}

void CWLanNormalSCPage::OnPIN()
{
    // A second press during a run of either kind is ignored, as is a press while the radio is off.
    if (RunActive() || RadioOff())
        return;
    m_btnPin.EnableWindow(FALSE);
    m_btnPbc.EnableWindow(FALSE);
    m_nWpsMode = 1;
    g_WpsPinRun.SetEvent();
    m_stHelp.SetWindowText(g_PinHelpText.c_str());
    // The driver is called from the timer half a second later, so this handler returns at once and
    // the disabled buttons and help text can be painted first.
    SetTimer(kPinStartTimer, 500, nullptr);
}

void CWLanNormalSCPage::OnPBC()
{
    if (g_WpsPinRun.IsSet()) {
        // The adapter's button during a PIN run: the press is consumed and changes nothing.
        g_bHwPbcRun = false;
        g_bDoing_WPS = m_bPolling;
        return;
    }
    if (g_WpsPbcRun.IsSet()) {
        // A press during a push-button run restarts the method within the run.
        const bool press = g_bHwPbcRun && !m_bHwRun && !g_bPbcCredentialDone;
        // The press was worked out before this line overwrites the flag. If the run began on
        // screen (m_bHwRun false), a press on the adapter restarts the method; if the adapter's
        // button began it, a further press is ignored.
        g_bHwPbcRun = m_bHwRun;
        g_bDoing_WPS = m_bPolling;
        if (press)
            RestartPbc();
        return;
    }
    if (RadioOff()) {
        g_bHwPbcRun = false;
        g_bDoing_WPS = false;
        return;
    }
    // Remembers what started the run, for the comparison that later presses go through above.
    m_bHwRun = g_bHwPbcRun;
    m_btnPin.EnableWindow(FALSE);
    m_btnPbc.EnableWindow(FALSE);
    m_nWpsMode = 2;
    // StopWps does not end this timer. It must outlive the run, because g_bPbcOverlap is set after
    // the run has been torn down.
    SetTimer(kPbcOverlapTimer, 200, nullptr);
    g_WpsPbcRun.SetEvent();
    m_stHelp.SetWindowText(g_PbcHelpText.c_str());
    SetTimer(kPbcStartTimer, 500, nullptr);
}

void CWLanNormalSCPage::StartWpsPollTimers()
{
    if (m_nWpsMode == 1) {
        StartPolling();
        // Cleared before the poll timer starts, or the poll would skip the driver as if the
        // credential had already come.
        g_bPinCredentialDone = false;
        SetTimer(kPollTimer, 300, nullptr);
        SetTimer(kPinProgressTimer, 300, nullptr);
    } else if (m_nWpsMode == 2) {
        StartPolling();
        g_bPbcCredentialDone = false;
        SetTimer(kPollTimer, 300, nullptr);
        // Button and clock share one period, so the adapter's button is looked at about as often
        // as the bar moves.
        SetTimer(kPbcButtonTimer, 1200, nullptr);
        SetTimer(kPbcClockTimer, 1200, nullptr);
    }
}

void CWLanNormalSCPage::RestartPbc()
{
    SelectMethod(2);
    KillTimers({kPollTimer, kPinProgressTimer, kPbcClockTimer, kPbcButtonTimer});
    // The restarted method gets the full time-out again. The timers were killed first and come
    // back through StartWpsPollTimers if the driver confirms the start.
    g_PbcTicks = 0;
    if (PushButtonStarted())
        StartWpsPollTimers();
    else
        PbcNotStarted();
}

// The driver did not start the push-button method: the run ends as Cancel ends it.
void CWLanNormalSCPage::PbcNotStarted()
{
    // Cancel writes its own "0" as status, so the explanation must be set after it to stay
    // visible.
    OnClickedCancel();
    SetStatusText(PageText(kSection, "NSC_PBC_NotStarted", "The push-button method did not start."));
}

void CWLanNormalSCPage::StopWps(int mode)
{
    switch (mode) {
    case 1:
        QV_WS2_stop();
        KillTimers({kPollTimer, kPinProgressTimer, kPinClockTimer, kPinStartTimer});
        g_PinTicks = 0;
        g_PinProgress = 0;
        StopPolling();
        // Linking the active profile again gives the adapter back its normal connection after the
        // WPS attempt.
        LinkDefaultProfile();
        // EndRun comes last because it enables the buttons: timers, counters and flags are already
        // back at their starting values when a new run becomes possible.
        EndRun(g_WpsPinRun);
        break;
    case 2:
        QV_WS2_stop();
        KillTimers({kPinProgressTimer, kPbcClockTimer, kPbcButtonTimer, kPbcStartTimer});
        g_PbcTicks = 0;
        LinkDefaultProfile();
        g_bHwPbcRun = false;
        StopPolling();
        EndRun(g_WpsPbcRun);
        break;
    case 255:
        // Mode 255 touches no run and resets just the display.
        SetStatusText("0");
        SetBar(0);
        break;
    default:
        break;
    }
}

void CWLanNormalSCPage::OnClickedCancel()
{
    // Cancel does not link the active profile, unlike StopWps. The mode is kept, so hiding the
    // page later still runs StopWps for it, and the profile is linked then.
    if (m_nWpsMode == 1) {
        QV_WS2_stop();
        KillTimers({kPollTimer, kPinProgressTimer, kPinClockTimer, kPinStartTimer});
        g_PinTicks = 0;
        g_PinProgress = 0;
        StopPolling();
        EndRun(g_WpsPinRun);
    } else if (m_nWpsMode == 2) {
        QV_WS2_stop();
        KillTimers({kPollTimer, kPinProgressTimer, kPbcClockTimer, kPbcButtonTimer, kPbcStartTimer});
        g_PbcTicks = 0;
        g_bHwPbcRun = false;
        StopPolling();
        EndRun(g_WpsPbcRun);
    } else {
        return;
    }
    SetStatusText("0");
    SetBar(0);
}

void CWLanNormalSCPage::OnShowWindow(BOOL show, UINT status)
{
    Default();
    if (status != 0)
        return;  // the parent is shown or hidden, not this page
    // A visible change of the page in either direction brings a new PIN, so the PIN of an earlier
    // visit is not shown again.
    GeneratePinText();
    if (show) {
        // A mode left over without polling, for example after Cancel, is torn down before the page
        // starts afresh.
        if (m_nWpsMode != 0 && !g_bDoing_WPS)
            StopWps(m_nWpsMode);
        m_nWpsMode = 0;
    } else {
        // Hiding the page ends its run. Mode 0 falls into the default branch of StopWps and does
        // nothing there.
        StopWps(m_nWpsMode);
        m_nWpsMode = 0;
        SetStatusText("0");
        SetBar(0);
    }
}

void CWLanNormalSCPage::ShowRefusal(WpsProfileFault fault)
{
    switch (fault) {
    case WpsProfileFault::EmptySsid:
        SetStatusText(PageText(kSection, "NSC_Refused_Ssid", "Not added: the AP sent no network name."));
        break;
    case WpsProfileFault::WepKeySize:
        SetStatusText(PageText(kSection, "NSC_Refused_WepKey", "Not added: the AP sent an unusable WEP key."));
        break;
    case WpsProfileFault::WpaKey:
        SetStatusText(PageText(kSection, "NSC_Refused_Key", "Not added: the AP sent an unusable WPA key."));
        break;
    case WpsProfileFault::None:
        break;
    }
}

void CWLanNormalSCPage::TakeCredential(const WpsCredential& credential, int mode)
{
    if (mode == 1)
        StopPolling();
    // The profile is handed over before StopWps runs, so the list already has it when StopWps asks
    // the profile page to link the active profile.
    const WpsProfileFault fault = WpsCredentialToProfile(credential);
    if (mode == 2) {
        g_PbcTicks = 0;
        g_bHwPbcRun = false;
        StopPolling();
    }
    StopWps(mode);
    // Cleared before the page is hidden below: hiding calls OnShowWindow, which would otherwise
    // stop the run a second time.
    m_nWpsMode = 0;
    SetBar(0);
    // On a refusal the page stays visible so that the reason can be read. On success the status
    // page takes its place.
    if (fault != WpsProfileFault::None) {
        ShowRefusal(fault);
        return;
    }
    ShowWindow(SW_HIDE);
    if (g_pStatusPage)
        g_pStatusPage->ShowWindow(SW_SHOW);
}

void CWLanNormalSCPage::OnTimer(UINT_PTR id)
{
    switch (id) {
    case kPinStartTimer:
        // A window timer repeats until it is killed, so this makes the start a single event.
        KillTimer(kPinStartTimer);
        SetTimer(kPinClockTimer, 1000, nullptr);
        SelectMethod(1);
        // The driver gets the same buffer that GeneratePinText showed, so the user types the PIN
        // that is in use.
        QV_WPS(g_PinText);
        StartWpsPollTimers();
        break;

    case kPbcStartTimer:
        KillTimer(kPbcStartTimer);
        SelectMethod(2);
        if (PushButtonStarted())
            StartWpsPollTimers();
        else
            PbcNotStarted();
        break;

    case kPollTimer: {
        WpsCredential credential = {};
        unsigned status = 0;
        char name[33] = {};
        // The done flag and the mode together choose one branch. With mode 0 neither applies and a
        // late tick does nothing.
        if (!g_bPbcCredentialDone && m_nWpsMode == 2) {
            if ((QV_WSC_Connect(&credential, &status, name) & 0xFF) == 1) {
                g_bPbcCredentialDone = true;
                KillTimers({kPollTimer, kPinProgressTimer, kPbcClockTimer, kPbcButtonTimer});
                SetBar(100);
                TakeCredential(credential, 2);
                // TakeCredential has ended the run and may have hidden the page, so no status is
                // written after it.
                return;
            }
            ShowPbcStatus(status);
            if ((QV_Check_Session_Overlap() & 0xFF) == 1) {
                // The run ends before the box, so that nothing restarts it meanwhile; the
                // PBC button's lock starts when the box is closed.
                KillTimers({kPollTimer, kPinProgressTimer, kPbcClockTimer, kPbcButtonTimer});
                SetBar(0);
                g_PbcTicks = 0;
                g_bHwPbcRun = false;
                StopPolling();
                StopWps(2);
                const std::string text = PageText("Registrar", "WPS_Status_Error_1", "Session Overlap");
                ShowError(text, text);
                // The overlap timer still runs every 200 ms and picks this up at its next tick.
                g_bPbcOverlap = true;
            }
        } else if (!g_bPinCredentialDone && m_nWpsMode == 1) {
            if ((QV_WSC_Connect(&credential, &status, name) & 0xFF) == 1) {
                g_bPinCredentialDone = true;
                KillTimers({kPollTimer, kPinProgressTimer, kPinClockTimer});
                g_PinTicks = 0;
                g_PinProgress = 0;
                TakeCredential(credential, 1);
                return;
            }
            ShowPinStatus(name, status);
        }
        break;
    }

    case kPinProgressTimer:
        if (m_nWpsMode == 1) {
            // The bar goes 3, 6 and so on to 99; the next step, 102, wraps to 0. That is 34 ticks
            // of 300 ms, about ten seconds a sweep, and shows activity and not progress.
            g_PinProgress += 3;
            if (g_PinProgress > 100)
                g_PinProgress = 0;
            SetBar(g_PinProgress);
        }
        break;

    case kPbcClockTimer:
        ++g_PbcTicks;
        if (g_PbcTicks <= kPbcTimeoutTicks) {
            SetBar(g_PbcTicks);
            break;
        }
        // Time-out: the run stays armed for the adapter's button (timer 14112) until Cancel.
        QV_WS2_stop();
        // kPbcButtonTimer is missing from this list so that the adapter's button can still restart
        // the method. EndRun is not called, so the page's own PIN and PBC buttons stay disabled.
        KillTimers({kPollTimer, kPinProgressTimer, kPbcClockTimer});
        SetBar(0);
        g_PbcTicks = 0;
        StopPolling();
        ShowError(PageText("WPSStatus", "WPS_Status_Error_2", "TimeOut!!Please Click Cancel or PBC to continue !"),
                  PageText("Registrar", "NSC_Reg_Error", "Timeout"));
        break;

    case kPbcButtonTimer:
        if (QV_Get_HW_PBCStatus() & 0xFF) {
            QV_Set_HW_PBCStatus();
            RestartPbc();
        }
        // This timer goes on after a time-out as well, so a removed adapter is noticed here in
        // both states. A PIN run makes the same check in its clock.
        if (bIsUnplug && g_WpsPbcRun.IsSet()) {
            KillTimer(kPollTimer);
            StopWps(2);
            SetBar(0);
        }
        break;

    case kPinClockTimer:
        ++g_PinTicks;
        // Unplugging ends the run at the next tick whatever the count is, and the time-out box is
        // then left out.
        if (!bIsUnplug && g_PinTicks <= kPinTimeoutTicks)
            break;
        QV_WS2_stop();
        KillTimers({kPollTimer, kPinProgressTimer, kPinClockTimer});
        g_PinTicks = 0;
        g_PinProgress = 0;
        StopPolling();
        if (!bIsUnplug)
            ShowError(PageText("WPSStatus", "WPS_Status_Error_3", "TimeOut!!Please retry again"),
                      PageText("Registrar", "NSC_Reg_Error", "Timeout"));
        // Comes after the box: the run event stays set while the box is open, so the buttons stay
        // disabled and no second run starts behind it.
        StopWps(1);
        SetBar(0);
        break;

    case kPbcOverlapTimer:
        if (g_bPbcOverlap) {
            g_bPbcOverlap = false;
            KillTimer(kPbcOverlapTimer);
            // Ending the run enabled the button again, so it is disabled anew for the length of
            // the lock.
            m_btnPbc.EnableWindow(FALSE);
            SetTimer(kPbcLockTimer, 1000, nullptr);
        }
        break;

    case kPbcLockTimer:
        // Counts 0 to 4 keep the button disabled and the sixth tick enables it, about six seconds
        // after the lock began. The count returns to 0 for the next overlap.
        if (g_PbcLockTicks < kPbcLockTicks) {
            m_btnPbc.EnableWindow(FALSE);
            ++g_PbcLockTicks;
        } else {
            KillTimer(kPbcLockTimer);
            m_btnPbc.EnableWindow(TRUE);
            g_PbcLockTicks = 0;
        }
        break;

    default:
        CDialog::OnTimer(id);
        break;
    }
}

// The credential comes by value, so the wipe at the end clears this copy and leaves the caller's
// alone.
WpsProfileFault WpsCredentialToProfile(WpsCredential credential)
{
    ProfileRecord record;
    const WpsProfileFault fault = MakeWpsProfile(credential, record);
    // A fault or a missing profile page skips the adding, but both paths reach the wipes below.
    if (fault == WpsProfileFault::None && g_pProfilePage)
        g_pProfilePage->AddProfileFromWps(&record);
    // The record is local and holds key material, so it is wiped before it goes out of scope. The
    // profile page must not keep the pointer it was given.
    WipeBytes(&record, sizeof record);
    WipeBytes(&credential, sizeof credential);
    return fault;
}
