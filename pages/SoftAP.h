// The Soft AP page: turns the adapter into an access point and back, edits the access
// point's profile and DHCP server address, and lists the connections it can share.
#pragma once

#include "controls/ComboBoxFix.h"
#include "controls/DLEdit.h"
#include "controls/StaticFix.h"
#include "engine/ProfileRecord.h"
#include "engine/VendorRecords.h"
#include "pages/KeyEntry.h"
#include "framework/Afx.h"
#include "pages/ProfileEditorRules.h"

#include <string>
#include <vector>

// What the page asks of the mode switching and connection sharing: the program's own
// (app/Switching.h) unless a test gives the page a recorder.
class SoftApSwitching {
public:
    virtual ~SoftApSwitching() = default;
    virtual void SwitchToAP();
    virtual void SwitchToStation();
    virtual void SetPublicNic(const char* name);
    virtual void CancelPublicNic();
    virtual bool StartDhcpServer(const char* option);
};

class CSoftAP : public CKeyEntryPage {
    DECLARE_MESSAGE_MAP()
public:
    CSoftAP();
    ~CSoftAP() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    // Applies the settings; a failed check shows its message and changes nothing stored.
    void OnOK() override;
    // Cancel and Esc put the stored settings back; the page stays.
    void OnCancel() override;

    // The main timer's refresh of the connection list and of the sharing it asks for; with
    // force only the controls follow the access-point switch.
    void RefreshIcsConnections(bool force);
    void InitSoftApSettings();
    void UpdateSoftApKeyControls();
    void EnableSoftApControls(bool lock);
    // True when the controls hold a valid profile, then written into g_ApProfile.
    bool ValidateSoftApSettings();
    // The list's selected item becomes the selected entry (-1 when none or not confirmed).
    void CheckSelectedConnection();
    void FillConnectionList(int count);

    int SelectedEntry() const { return m_nSelected; }
    int UsableCount() const { return m_nUsableCount; }
    const std::vector<IcsConnectionEntry>& Entries() const { return m_Entries; }
    void SetSwitching(SoftApSwitching* switching) { m_pSwitching = switching ? switching : &m_ProgramSwitching; }

protected:
    void OnShowWindow(BOOL show, UINT status);
    BOOL OnEraseBkgnd(CDC* dc);
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);
    void OnSelchangeAuthentication();
    void OnSelchangeEncryption();
    void OnSelchangeKeyIndex();
    void OnClickedApMode();
    void OnClickConnectionList(NMHDR* header, LRESULT* result);
    void OnCustomDraw(NMHDR* notify, LRESULT* result);  // the pages' grey-on-white list

private:
    void UpdateKeyControls() override { UpdateSoftApKeyControls(); }
    void LoadTexts();
    void BuildAuthenticationList();
    bool IsAdHocContext() const;
    bool IsInfrastructureOutsideMesh() const;
    int AuthPosition() const;  // the chosen entry, "WPA-None" counting as WPA
    bool CommitWepKeys();
    bool CommitPassphrase();
    void InsertEntry(int index, int image);
    void SetEntryImage(int index, int image);
    void RemoveOldServerAddress();
    // Off: ends a running sharing set-up and waits, dispatching, for it to let go.
    void LetSharingGo();

    // The record edited and its editor flags; the second set restores the pointer on hide.
    ProfileRecord* m_pRecord = nullptr;
    bool m_bApMode = true, m_bNameEditable = false, m_bSsidEditable = true;
    ProfileRecord* m_pSavedRecord = nullptr;
    bool m_bSavedApMode = true, m_bSavedNameEditable = false, m_bSavedSsidEditable = true;

    bool m_bLocked = true;
    bool m_bWaitingForSharing = false;

    std::vector<AuthEntry> m_AuthList;
    TableTexts m_TableTexts;
    bool m_bWpa2Allowed = false;

    std::vector<IcsConnectionEntry> m_Entries;  // the usable connections, at most 10
    int m_nSelected = -1;
    int m_nUsableCount = 0;  // of the last refresh; OK shares only when there is one
    int m_nLastCount = 0;    // of the last count

    SoftApSwitching m_ProgramSwitching;
    SoftApSwitching* m_pSwitching = &m_ProgramSwitching;

    CImageList m_Images;
    CFont m_font, m_boldFont;
    CBrush m_cancelBrush;
    HBITMAP m_hSkin = nullptr;

    CButton m_chkApMode;
    CListCtrl m_lstConnections;
    CIPAddressCtrl m_ipServer;
    CStaticFix m_stIpTitle, m_stSecurityTitle;
    CDLEdit m_edSsid;
    CComboBoxFix m_cbAuth, m_cbEncryption;
    CButtonST m_btnOK, m_btnCancel;
};

// True when the adapter runs as the access point of the stored access-point profile.
bool IsAPModeOK();
// The adapter's Windows connection name (buffer of at least 100 characters); false and the
// buffer unchanged when it cannot be read.
bool GetConnectionName(char* buffer);
// Starts the DHCP server program when sharing wants it and none runs for the adapter's
// address; true when it was started.
bool StartDhcpHelperForIcs(SoftApSwitching& switching);
