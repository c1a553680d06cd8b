// The server-certificate settings of one profile: whether the 802.1X server's certificate
// is validated, the one trusted root CA accepted, and the accepted server names. A modal
// dialog behind the profile editor's Settings... button, on the editor's copy of the record.
#pragma once

#include "engine/ProfileRecord.h"
#include "engine/VendorRecords.h"
#include "framework/Afx.h"

class CCertificate : public CDialog {
    DECLARE_MESSAGE_MAP()
public:
    explicit CCertificate(ProfileRecord* record, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    // Writes the dialog's settings into the record and closes with IDOK.
    void OnOK() override;

protected:
    void OnClickedValidateServer();
    void OnClickedConnectServers();
    void OnDblclkCaList(NMHDR* header, LRESULT* result);
    void OnItemchangedCaList(NMHDR* header, LRESULT* result);

private:
    // The library's CA list into the list view, the record's CA checked.
    void FillCaList();
    // The checked CA's URL into CaUrl (empty when none is checked).
    void StoreCheckedCaUrl();
    // The list's index-th node, or null.
    const QvCaNode* CaNode(int index) const;
    void ShowServerNames();

    ProfileRecord* m_pRecord;
    const QvCaNode* m_pCaList = nullptr;  // the library's; never freed here
    bool m_bUnchecking = false;

    CStatic m_stListTitle;
    CEdit m_edServerNames;
    CButton m_chkConnectServers;
    CListCtrl m_lstCa;
    CButton m_chkValidateServer;
};
