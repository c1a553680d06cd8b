// The WPS page: connects the adapter to an access point by a PIN that the user enters into
// the access point, or by push button. A run lives on the page's window timers: the buttons
// start it and return, the timers poll the driver, show progress and status, and turn the
// credential into a profile that the profile page adds and links.
#pragma once

#include "controls/StaticFix.h"
#include "controls/XPGroupBox.h"
#include "framework/Afx.h"
#include "pages/WpsRules.h"

#include <initializer_list>
#include <string>

class CWLanNormalSCPage : public CDialog {
    DECLARE_MESSAGE_MAP()
public:
    // Timers of a run.
    enum : UINT_PTR {
        kPinStartTimer = 50000,     // one shot: the PIN run starts in the driver
        kPbcStartTimer = 50001,     // one shot: the push-button run starts
        kPollTimer = 98765,         // polls the driver for the running method
        kPinProgressTimer = 14123,  // PIN bar animation
        kPinClockTimer = 14003,     // PIN run seconds: time-out, unplug
        kPbcClockTimer = 14111,     // push-button bar and time-out
        kPbcButtonTimer = 14112,    // the adapter's button during a push-button run; unplug
        kPbcOverlapTimer = 10101,   // waits for an overlap to lock the PBC button
        kPbcLockTimer = 10001,      // counts the PBC button lock
    };

    CWLanNormalSCPage();
    ~CWLanNormalSCPage() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override {}
    void OnCancel() override {}

    // Start a run and return; nothing while the radio is off or a run is active. OnPBC is
    // also the adapter's button (the main timer has set g_bDoing_WPS and g_bHwPbcRun): a
    // press during a PIN run is ignored, during a push-button run it restarts the method.
    void OnPIN();
    void OnPBC();
    void OnClickedCancel();
    void OnTimer(UINT_PTR id);
    void OnShowWindow(BOOL show, UINT status);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);

    // Ends a run of that mode (1 PIN, 2 push button) and links the default profile again;
    // 255 only resets the status line and the bar.
    void StopWps(int mode);
    // Starts polling for the method in m_nWpsMode.
    void StartWpsPollTimers();
    // Restarts the push-button method within the run.
    void RestartPbc();
    // Asks the driver for a new PIN and shows it.
    void GeneratePinText();
    void ShowPinStatus(const char* name, unsigned status);
    void ShowPbcStatus(unsigned status);

    int m_nWpsMode = 0;  // the run: 0 none, 1 PIN, 2 push button

    CButtonST m_btnPin;          // 1084
    CButtonST m_btnPbc;          // 1090
    CButtonST m_btnCancel;       // 1099
    CProgressCtrl m_progress;    // 1097
    CStaticFix m_stStatus;       // 1095
    CStaticFix m_stHelp;         // 1093
    CStaticFix m_stPinCode;      // 1088
    CStaticFix m_stPinLabel;     // 1107
    CStaticFix m_stPbcLabel;     // 1108
    CStaticFix m_stStatusLabel;  // 1109
    CXPGroupBox m_gbPin;         // 1080
    CXPGroupBox m_gbPbc;         // 1082
    CXPGroupBox m_gbStatus;      // 1092

private:
    bool RadioOff() const;
    bool RunActive() const;
    // A run's event is reset: the buttons come back while no run is left and the adapter
    // is initialised.
    void EndRun(CEvent& run);
    void StartPolling();
    void StopPolling();
    void KillTimers(std::initializer_list<UINT_PTR> ids);
    void SetStatusText(const std::string& text);
    void SetBar(int position);
    // A credential in hand: the profile is handed on, or the run ends with the reason.
    void TakeCredential(const WpsCredential& credential, int mode);
    void ShowRefusal(WpsProfileFault fault);
    void PbcNotStarted();
    void ShowError(const std::string& text, const std::string& caption);

    WpsStatusTexts m_StatusTexts;       // the run's status texts, read at initialisation
    CFont m_fontNormal;
    CFont m_fontBold;
    HBITMAP m_hPinPicture = nullptr;    // "button_orange3.png": PIN and PBC
    HBITMAP m_hCancelPicture = nullptr; // "button_orange.png": Cancel
    bool m_bPolling = false;            // this page's run polls (what g_bDoing_WPS should read)
    bool m_bHwRun = false;              // the push-button run came from the adapter's button
};

// Turns a credential into a profile and hands it to the profile page, which adds, stores
// and links it; the fault when the credential gives no profile that could link.
WpsProfileFault WpsCredentialToProfile(WpsCredential credential);

// ---- The page's state (user-interface thread only) ----
extern char g_PinText[16];            // the PIN that QV_GEN_PIN wrote
extern std::string g_PinHelpText;
extern std::string g_PbcHelpText;
extern bool g_bPinCredentialDone;
extern bool g_bPbcCredentialDone;
extern int g_PinTicks;
extern int g_PinProgress;
extern int g_PbcTicks;
extern bool g_bPbcOverlap;
extern int g_PbcLockTicks;
