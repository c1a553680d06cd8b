// The site-survey page: the networks the adapter hears, sorted by channel and SSID, with the
// linked one marked; a double-click connects one. The survey runs on a worker thread that
// surveys into a buffer of its own and hands the result to the page, which alone changes
// the list and its entries, on the user-interface thread. Each survey has a generation: a
// stopped (stale) survey's result is dropped and its end touches nothing shared.
#pragma once

#include "engine/VendorRecords.h"
#include "framework/Afx.h"
#include "pages/SurveyRules.h"

#include <string>

// Posted by the survey thread to the page: wParam the survey's generation.
constexpr UINT WM_SURVEY_WAIT_ROW = WM_APP + 0x40;
constexpr UINT WM_SURVEY_RESULT = WM_APP + 0x41;

class CWLanAvailableNetworkPage : public CDialog {
    DECLARE_MESSAGE_MAP()
public:
    CWLanAvailableNetworkPage();
    ~CWLanAvailableNetworkPage() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnInitDialog() override;
    // Enables Refresh and starts a survey unless the timer is paused, the adapter gone or
    // the radio off. Always TRUE.
    virtual BOOL CheckRadioAndRefresh();

    // Starts a survey unless one runs; a survey past its deadline is stopped first.
    void StartSiteSurvey();
    // Ends a running survey: its late result is dropped. Sets g_SurveyIdle.
    void StopSiteSurvey();
    // Turns the selected entry into a new profile and adds it.
    void ConnectSurveyEntry();

    // The entries the list shows (row i is entry i).
    int EntryCount() const { return m_nEntries; }
    const SiteSurveyEntry& Entry(int i) const { return m_Entries[i]; }

    CListCtrl m_List;       // 1031
    CButtonST m_Refresh;    // 1032

protected:
    void OnRefresh() { StartSiteSurvey(); }
    void OnDblclkList(NMHDR* notify, LRESULT* result);
    void OnCustomDraw(NMHDR* notify, LRESULT* result);
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);
    BOOL OnEraseBkgnd(CDC* dc);
    void OnShowWindow(BOOL show, UINT status);
    void OnSize(UINT, int, int) {}
    LRESULT OnWaitRow(WPARAM generation, LPARAM);
    LRESULT OnResult(WPARAM generation, LPARAM);

private:
    // False when the unsecured-network question was cancelled.
    bool AskUnsecured(const std::string& ssid);
    void ShowNoSelection();

    SiteSurveyEntry m_Entries[kSurveyCapacity] = {};
    int m_nEntries = 0;     // valid entries; the wait row has none
    SurveyTexts m_Texts;
    std::string m_WaitText;
    CStatic m_Title;        // 1085
    CFont m_Font;
    CImageList m_Images;
    HBITMAP m_hButtonPicture = nullptr;
};

// The survey thread; its parameter is the job StartSiteSurvey made.
UINT SiteSurveyThread(LPVOID job);
// The index of the entry of the current link (type, SSID and BSSID equal), or -1.
int FindLinkedSurveyEntry(const SiteSurveyEntry* entries, int count);

// The main timer's check while the survey page shows: enables or disables Refresh and logs why.
void LogRadioOffReason();
