// The status page: the link's status word, speed, type, encryption, SSID, signal, duration
// and addresses in a simple and a detailed layout, with RENEW. It also owns GetLinkStatusText,
// the link's texts for the tray, the link thread and this page, and the 802.1X monitor.
#pragma once

#include "framework/Afx.h"

#include <string>

constexpr UINT_PTR kDurationTimerId = 12345;

// The link's texts: SSID (33 bytes), status word and type text (52 bytes each), BSSID (6).
// True when the medium is connected and the link is up. The engine's link query decides the
// state; without an initialised adapter the status word is left as it was.
bool GetLinkStatusText(char* ssid, char* statusWord, char* typeText, unsigned char* bssid);

// What the tray update last obtained from GetLinkStatusText (the user-interface thread's).
extern std::string& g_TrayStatusWord;
extern std::string& g_TrayStatusSsid;
extern std::string& g_TrayStatusType;

// Every "&" doubled, so that a static control shows the text literally.
std::string DoubleAmpersands(const std::string& text);
// The speed text of a rate in units of 100 bit/s ("54 Mbps", "5.5 Mbps").
std::string RateText(int rate);

class CWLanGeneralPage : public CDialog {
    DECLARE_MESSAGE_MAP()
public:
    CWLanGeneralPage();
    ~CWLanGeneralPage() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnInitDialog() override;

    // The 802.1X monitor, on each main-timer tick.
    void CheckAuthState();
    // Refreshes the shown status; reset empties what belongs to the last link first.
    void UpdateStatusPage(BOOL reset);

    bool SimpleLayout = true;
    CProgressCtrl m_Signal;   // 1014
    CButtonST m_Renew;        // 1018
    CButtonST m_Layout;       // 1019

protected:
    void OnRenew();
    void OnMoreInfo();
    void OnTimer(UINT_PTR id);
    void OnShowWindow(BOOL show, UINT status);
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);
    BOOL OnEraseBkgnd(CDC* dc);

private:
    void ApplyLayout();
    void SetValue(int id, const std::string& text);
    void AuthBox(const std::string& title, const char* text);

    CFont m_Font;
    HBITMAP m_hButtonPicture = nullptr;
    bool m_bInUpdate = false;
    bool m_bInAuthCheck = false;
    int m_RowTop = 0, m_RowPitch = 0;
};

// Posts WM_AUTH_EVENT code 21 to the main window (which does nothing with it).
void PostBalloonText();
