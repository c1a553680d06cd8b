// The profile editor: one connection profile's name, network and security settings in a
// simple, an advanced and a full view, shown in place of the page that opened it. The
// opener hands it a record through RunProfileEditor; the editor works on a copy and gives
// it back only when OK's checks pass.
#pragma once

#include "controls/ComboBoxFix.h"
#include "controls/DLEdit.h"
#include "controls/StaticFix.h"
#include "engine/ProfileRecord.h"
#include "engine/VendorRecords.h"
#include "framework/Afx.h"
#include "pages/KeyEntry.h"
#include "pages/ProfileEditorRules.h"

#include <initializer_list>
#include <string>
#include <vector>

class CNetworkProperty : public CKeyEntryPage {
    DECLARE_MESSAGE_MAP()
public:
    CNetworkProperty();
    ~CNetworkProperty() override;

    // The handshake's inputs, written by RunProfileEditor before the editor is shown.
    ProfileRecord* m_pRecord = nullptr;  // the opener's record: written only by a passing OK
    bool m_bNameEditable = false;
    bool m_bSsidEditable = false;
    bool m_bSimpleView = false;

    BOOL OnInitDialog() override;
    // Enter and Esc do nothing; Tab and the other keys navigate the page.
    BOOL PreTranslateMessage(MSG* msg) override;
    void DoDataExchange(CDataExchange* dx) override;
    // Checks the settings, writes them back and ends the edit with result 1; a failed
    // check shows its message and leaves the editor open.
    void OnOK() override;
    // A Cancel command ends the edit as the Cancel button does.
    void OnCancel() override { OnClickedCancel(); }

    // 0 simple, 1 advanced, 2 full.
    void SetViewMode(int mode);
    int GetViewMode() const { return m_nViewMode; }
    // The copy being edited.
    const ProfileRecord& EditedRecord() const { return m_Record; }

protected:
    void OnShowWindow(BOOL show, UINT status);
    BOOL OnEraseBkgnd(CDC* dc);
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);

    void OnClickedCancel();
    void OnClickedViewToggle();
    void OnClickedSettings();
    void OnSelchangeAuthentication();
    void OnSelchangeEncryption();
    void OnSelchangeKeyIndex();
    void OnSelchangeEapType();
    void OnSelchangeTunnel();
    void OnSelchangeUserCert();
    void OnClickedAdHoc();

private:
    BOOL LoadProfileToControls();
    void LoadTexts();
    void ReadSwitches();
    void BuildAuthenticationList();
    void FillAuthenticationList(bool adHocContext);
    void FillEncryptionList(const std::vector<CipherEntry>& items, int selection);
    void FillUserCertList();
    void UpdateKeyControls() override;
    // OK's WEP steps and pre-shared key steps; false when a check failed (its message shown).
    bool CommitWepKeys(bool simple, const std::string& simpleKey);
    bool CommitPassphrase(bool simple, const std::string& simpleKey);
    void EndEdit(BYTE result);

    // Loads a picture of the program folder as the buttons' skin.
    void LoadButtonImage(const char* file);
    void SkinButton(CButtonST& button);
    void CreateSimpleControls();
    void FitSimpleColumns();
    void ShowSimpleControls(int mode);
    void ShowFullControls(int mode);
    void PlaceButton(CWnd& button, int x, int y);
    // Shows or hides a control without drawing: the page is redrawn after the change.
    void ShowQuietly(CWnd& control, bool shown);
    void ShowSummary();
    // The remembered visibility of a control of the full set.
    bool IsShownInFullView(int id) const;
    void ShowConditionalControls(std::initializer_list<int> ids);

    bool IsAdHocContext() const;
    const AuthEntry* ChosenAuthEntry() const;

    ProfileRecord m_Record = {};  // the copy the handlers and OK edit

    // Channel numbers from the driver: room for more than the 64 the library writes.
    const QvUserCertNode* m_pUserCertList = nullptr;  // the library's; never freed here
    std::string m_CertUrlText;
    bool m_bHiddenWpa2Psk = false;  // a surveyed WPA2-PSK network while its entry is hidden

    std::vector<AuthEntry> m_AuthList;  // the authentication list's entries, in its order
    TableTexts m_TableTexts;

    int m_nViewMode = 2;
    // Remembered visibility of what the security logic shows and hides in the full set.
    bool m_bShowKeyLength = false;
    bool m_bShowPassphrasePair = false;  // 1057 and 1059, else 1060 and 1063

    CFont m_font;         // labels and simple-view values
    CFont m_captionFont;  // simple-view captions
    HBITMAP m_hSkin = nullptr;
    CRect m_rcOk, m_rcCancel;  // the template's button row, in client coordinates

    CButton m_chkAdHoc, m_btnSettings;
    CStaticFix m_stAdHocText, m_stSecurityTitle, m_st8021XTitle;
    CDLEdit m_edProfileName, m_edSsid, m_edUserName, m_edIdentity, m_edPassword;
    CComboBoxFix m_cbAuth, m_cbEncryption, m_cbEap, m_cbTunnel, m_cbCert;
    CButtonST m_btnOK, m_btnCancel, m_btnToggle;
    CStatic m_stSimpleSsidLabel, m_stSimpleAuthLabel, m_stSimpleKeyLabel, m_stSimpleSsid, m_stSimpleSecurity;
    CDLEdit m_edSimpleKey;
};

// Opens the editor on the record in place of the opening page and dispatches messages
// until the edit ends (OK, Cancel, a page button, Quit) or the editor is hidden; returns
// g_EditorResult: 1 after OK, with the record holding the accepted values, else 0 and the
// record as it was. Sleeps while nothing happens.
BYTE RunProfileEditor(ProfileRecord* record, bool nameEditable, bool ssidEditable, bool simpleView,
                      CWnd* openingPage);

// The one editor, made by the main window.
extern CNetworkProperty* g_pProfileEditor;
// The profile-list page, shown whenever an edit ends by OK or Cancel.
class CWLanProfilePage;
extern CWLanProfilePage* g_pProfilePage;
extern BYTE g_EditorResult;        // 1 after OK, 0 after any other ending
extern BYTE g_EditorAdvancedView;  // 1 while the advanced view of a simple-view edit shows
// Settings-file switches, read on every load.
extern bool g_Wpa2Hidden;             // WPA2_ENABLE is "0"
extern bool g_ApWpa2Hidden;           // AP_WPA2_ENABLE is missing, empty or "0"
extern bool g_Show8021X;              // 802_1X_SHOW is "1"
extern bool g_ShowServerCertificate;  // CCX_ServerCertificate_SHOW is "1"
