// The server-certificate dialog.
#include "pages/Certificate.h"

#include "engine/Calvora.h"
#include "engine/Globals.h"
#include "engine/Settings.h"
#include "pages/PageLook.h"
#include "resources/resource.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {
// The buffer size for a CA's URL. CaUrl keeps at most 99 characters of it.
constexpr int kUrlSize = 100;

// The length goes in as the buffer size and is clamped to 0..99 afterwards, so a count outside
// that range can't reach past the buffer. The shorter of it and the text before the first NUL
// counts: a length of 120 with 30 characters before the NUL gives 30.
std::string CaUrl(const QvCaNode* node)
{
    char url[kUrlSize] = {};
    int length = kUrlSize;
    QV_Get_Cert_CA_URL(node, url, &length);
    size_t n = std::min<size_t>(strnlen(url, kUrlSize), static_cast<size_t>(std::clamp(length, 0, kUrlSize - 1)));
    return std::string(url, n);
}

// N is taken from the field itself, so the limit follows the record's layout. With N = 8, a text
// of ten characters is cut to seven and the eighth byte stays zero.
template <size_t N>
void PutField(char (&field)[N], const std::string& text)
{
    // Clearing the whole field first leaves no tail of a longer, older text behind a shorter one.
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}
}  // namespace

BEGIN_MESSAGE_MAP(CCertificate, CDialog)
    ON_BN_CLICKED(IDC_VALIDATE_SERVER, OnClickedValidateServer)
    ON_BN_CLICKED(IDC_CONNECT_SERVERS, OnClickedConnectServers)
    ON_NOTIFY(NM_DBLCLK, IDC_CA_LIST, OnDblclkCaList)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_CA_LIST, OnItemchangedCaList)
END_MESSAGE_MAP()

CCertificate::CCertificate(ProfileRecord* record, CWnd* parent) : CDialog(IDD_CERTIFICATE, parent), m_pRecord(record) {}

void CCertificate::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, IDC_CA_LIST_TITLE, m_stListTitle);
    DDX_Control(dx, IDC_SERVER_NAMES, m_edServerNames);
    DDX_Control(dx, IDC_CONNECT_SERVERS, m_chkConnectServers);
    DDX_Control(dx, IDC_CA_LIST, m_lstCa);
    DDX_Control(dx, IDC_VALIDATE_SERVER, m_chkValidateServer);
}

BOOL CCertificate::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDOK, PageText("BUTTON", "IDOK", "&OK"));
    SetDlgItemText(IDCANCEL, PageText("BUTTON", "IDCANCEL", "&Cancel"));
    SetWindowText(PageText("Certificate", "TitleName", "Certificate"));
    m_chkValidateServer.SetWindowText(
        PageText("Certificate", "ValidateServerCertificate", "Validate Server Certificate"));
    m_chkConnectServers.SetWindowText(PageText("Certificate", "ConnectServer", "Connect to these servers:"));
    m_stListTitle.SetWindowText(PageText("Certificate", "ListName", "Trusted Root Certification Authorities:"));

    m_lstCa.SetExtendedStyle(LVS_EX_CHECKBOXES);
    m_lstCa.InsertColumn(0, "Name", LVCFMT_LEFT, 300);

    const ProfileRecord& r = *m_pRecord;
    m_chkValidateServer.SetCheck(r.ValidateServer ? BST_CHECKED : BST_UNCHECKED);
    // The bounded length also copes with a field filled to its last byte without a terminator.
    std::string names(r.ServerNames, strnlen(r.ServerNames, sizeof r.ServerNames));
    m_edServerNames.LimitText(sizeof r.ServerNames - 1);
    // The record holds no flag for this box: names present mean checked. OnOK keeps to that by
    // clearing the names when the box is unchecked.
    m_chkConnectServers.SetCheck(names.empty() ? BST_UNCHECKED : BST_CHECKED);
    m_edServerNames.SetWindowText(names);

    // This must come before FillCaList, which reads the g_CertValidateServer set here to decide
    // whether the stored CA gets its check mark.
    OnClickedValidateServer();
    FillCaList();
    return TRUE;
}

// Row k shows the k-th node of the linked list. CaNode turns a row back into a node by counting,
// so the rows must keep this order.
void CCertificate::FillCaList()
{
    m_pCaList = QV_Get_Cert_CA_List();
    m_lstCa.DeleteAllItems();
    const std::string stored(m_pRecord->CaUrl, strnlen(m_pRecord->CaUrl, sizeof m_pRecord->CaUrl));
    int checked = -1, k = 0;
    for (const QvCaNode* node = m_pCaList; node; node = node->Next, ++k) {
        std::string url = CaUrl(node);
        m_lstCa.InsertItem(k, std::string(node->Name, strnlen(node->Name, sizeof node->Name)).c_str());
        // The first match wins and case is ignored. An empty URL on either side never matches, so
        // a record without a CA doesn't select a node that has no URL.
        if (checked < 0 && !stored.empty() && !url.empty() && ::lstrcmpiA(stored.c_str(), url.c_str()) == 0)
            checked = k;
    }
    if (checked >= 0 && g_CertValidateServer)
        m_lstCa.SetCheck(checked, TRUE);
}

void CCertificate::OnClickedValidateServer()
{
    const bool on = m_chkValidateServer.GetCheck() == BST_CHECKED;
    // FillCaList and OnOK read this global rather than the box, so it has to follow every click.
    g_CertValidateServer = on ? 1 : 0;
    m_chkConnectServers.ShowWindow(on ? SW_SHOW : SW_HIDE);
    ::ShowScrollBar(m_lstCa.m_hWnd, SB_HORZ, on);
    // These un-checks also arrive at OnItemchangedCaList, which drops them because the new state
    // isn't checked.
    if (!on)
        for (int i = 0; i < m_lstCa.GetItemCount(); ++i)
            m_lstCa.SetCheck(i, FALSE);
    ShowServerNames();
    m_lstCa.EnableWindow(g_CertValidateServer != 0);
}

void CCertificate::OnClickedConnectServers()
{
    ShowServerNames();
}

void CCertificate::ShowServerNames()
{
    if (m_chkConnectServers.GetCheck() == BST_CHECKED) {
        m_edServerNames.ShowWindow(SW_SHOW);
    } else {
        m_edServerNames.ShowWindow(SW_HIDE);
        // Hiding also empties the field, so checking the box again starts with no names.
        m_edServerNames.SetWindowText("");
    }
}

// A negative index or one past the end gives null; index 2 follows Next twice from the head.
const QvCaNode* CCertificate::CaNode(int index) const
{
    const QvCaNode* node = index >= 0 ? m_pCaList : nullptr;
    for (int i = 0; node && i < index; ++i)
        node = node->Next;
    return node;
}

void CCertificate::OnDblclkCaList(NMHDR*, LRESULT* result)
{
    if (const QvCaNode* node = CaNode(m_lstCa.GetFirstSelectedItem()))
        QV_UIDlgView_Cert(node);
    *result = 0;
}

// Only a box becoming checked counts: the un-checks made here come back as changes too.
void CCertificate::OnItemchangedCaList(NMHDR* header, LRESULT* result)
{
    *result = 0;
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
    if (m_bUnchecking || change->iItem < 0 || !(change->uChanged & LVIF_STATE))
        return;
    // State image 1 is an empty box and 2 a checked one. A new row may come from image 0, which is
    // raised to 1, so 0 to 1 is no change while 0 or 1 to 2 goes on.
    int before = std::max(CListCtrl::CheckImage(change->uOldState), 1);
    int after = CListCtrl::CheckImage(change->uNewState);
    if (after == before || after != 2)
        return;
    // SetCheck sends its change notification before it returns, so the flag must be up around the
    // whole loop.
    m_bUnchecking = true;
    for (int i = 0; i < m_lstCa.GetItemCount(); ++i)
        if (i != change->iItem && m_lstCa.GetCheck(i))
            m_lstCa.SetCheck(i, FALSE);
    m_bUnchecking = false;
}

void CCertificate::StoreCheckedCaUrl()
{
    // Cleared before the search, so the field stays empty when no row is checked or no node
    // belongs to the row.
    std::memset(m_pRecord->CaUrl, 0, sizeof m_pRecord->CaUrl);
    int checked = -1;
    for (int i = 0; i < m_lstCa.GetItemCount() && checked < 0; ++i)
        if (m_lstCa.GetCheck(i))
            checked = i;
    if (const QvCaNode* node = CaNode(checked))
        PutField(m_pRecord->CaUrl, CaUrl(node));
}

void CCertificate::OnOK()
{
    ProfileRecord& r = *m_pRecord;
    if (g_CertValidateServer) {
        r.ValidateServer = 1;
        StoreCheckedCaUrl();
        if (m_chkConnectServers.GetCheck() != BST_CHECKED) {
            std::memset(r.ServerNames, 0, sizeof r.ServerNames);
        } else {
            std::string names = m_edServerNames.GetWindowText();
            if (!names.empty())
                PutField(r.ServerNames, names);
        }
    } else {
        // With validation off, the names, the CA and the reserved fields go too, so the next
        // opening finds nothing left over to show.
        r.ValidateServer = 0;
        std::memset(r.ServerNames, 0, sizeof r.ServerNames);
        std::memset(r.CaUrl, 0, sizeof r.CaUrl);
        std::memset(r.ServerVerifyReserved2, 0, sizeof r.ServerVerifyReserved2);
        r.ServerVerifyReserved1 = 0;
        r.ServerVerifyReserved3 = 0;
        r.ServerVerifyReserved4 = 0;
    }
    EndDialog(IDOK);
}
