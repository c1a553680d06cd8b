// The server-certificate dialog, modal over a page host under Xvfb and driven by its
// messages: what it shows for a record, one CA checked at most, OK's writes, the
// certificate view, and the editor's Settings button on the editor's copy.
#include "pages/Certificate.h"

#include "app/TandrelDlg.h"
#include "engine/Globals.h"
#include "pages/NetworkProperty.h"
#include "resources/resource.h"
#include "sim/SimControl.h"
#include "tests/pages/PageTest.h"
#include "tests/support/ProfileRecords.h"
#include "tests/support/WindowTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {
// 5 + 115 = 120 characters, more than the 99 that the record's URL field keeps.
const std::string kLongUrl = "ca://" + std::string(115, 'x');
// The list rows count from 0, so CaCert1 is row 0 and the long URL is row 3. Rows 1 and 2 have the
// same URL in different case, which makes a match ambiguous on purpose.
const std::string kWorld = "[World]\nTimeScale=0\n[Adapter1]\nName={6B1F0C2A-5D3E-4A7B-9C21-0E8F4A6D3B10}\n"
                           "Mac=00:0C:43:30:52:70\nMode=station\nChannels=1,6,11\n"
                           "[CaCert1]\nName=Alpha Root\nUrl=ca://alpha\n"
                           "[CaCert2]\nName=Beta Root\nUrl=CA://Beta\n"
                           "[CaCert3]\nName=Beta Again\nUrl=ca://beta\n"
                           "[CaCert4]\nName=Long Root\nUrl=" + kLongUrl + "\n";

// A profile with privacy and 802.1X on, plus the three certificate settings under test. The
// strings are copied without a length check, so they must fit their fields.
ProfileRecord CertRecord(uint8_t validate, const char* caUrl, const char* names)
{
    ProfileRecord r = OpenProfile("Work", "WorkNet");
    r.SetPrivacy(1);
    r.SetUse8021X(1);
    r.ValidateServer = validate;
    std::strcpy(r.CaUrl, caUrl);
    std::strcpy(r.ServerNames, names);
    return r;
}

// TRUE goes on to the next window and FALSE stops at the match. A dialog that exists but isn't
// visible yet is passed over, so a waiting step tries again later.
BOOL CALLBACK FindCertificateDialog(HWND hwnd, LPARAM out)
{
    char title[64] = {};
    ::GetWindowTextA(hwnd, title, sizeof title);
    if (std::string(title) != "Certificate" || !::IsWindowVisible(hwnd))
        return TRUE;
    *reinterpret_cast<HWND*>(out) = hwnd;
    return FALSE;
}

// This thread's certificate dialog: tests in other processes show theirs at the same time.
HWND ShownCertificateDialog()
{
    // Stays null when no window matches, which callers take as "not shown".
    HWND found = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), FindCertificateDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

class CertificateTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        StartAdapter(kWorld);
    }

    // Runs the dialog on the record; the step acts on the shown dialog and ends it.
    INT_PTR Run(ProfileRecord& record, std::function<void(CCertificate&)> step)
    {
        CCertificate dialog(&record, &host_);
        // DoModal blocks until the dialog ends, so the step is set up before it and runs from a
        // timer inside the modal loop. Returning false means the dialog isn't up yet and the step
        // is tried again.
        TimerSteps steps({[&] {
            if (!dialog.m_hWnd || !dialog.IsWindowVisible())
                return false;
            step(dialog);
            return true;
        }});
        return dialog.DoModal();
    }
    static HWND Item(CCertificate& d, int id) { return ::GetDlgItem(d.m_hWnd, id); }
    static bool Visible(CCertificate& d, int id) { return ::IsWindowVisible(Item(d, id)) != FALSE; }
    static bool Checked(CCertificate& d, int id) { return ::IsDlgButtonChecked(d.m_hWnd, id) == BST_CHECKED; }
    static void Click(CCertificate& d, int id) { ::SendMessageA(Item(d, id), BM_CLICK, 0, 0); }
    static CListCtrl& List(CCertificate& d) { return *static_cast<CListCtrl*>(d.GetDlgItem(IDC_CA_LIST)); }
    static std::vector<int> CheckedCas(CCertificate& d)
    {
        std::vector<int> checked;
        for (int i = 0; i < List(d).GetItemCount(); ++i)
            if (List(d).GetCheck(i))
                checked.push_back(i);
        return checked;
    }
};

struct InitCase {
    const char* name;
    uint8_t validate;
    const char* caUrl;
    const char* names;
    // Shown and checked are separate because the connect box can be visible and still unchecked,
    // as it is for a record without server names.
    bool connectShown, connectChecked, namesShown, listEnabled;
    std::vector<int> checked;
};

class CertificateInit : public CertificateTest, public testing::WithParamInterface<InitCase> {};

TEST_P(CertificateInit, ShowsTheRecord)
{
    const InitCase& c = GetParam();
    ProfileRecord record = CertRecord(c.validate, c.caUrl, c.names);
    // Cancel must leave the record as it was, so the whole of it is compared byte by byte at the
    // end.
    const ProfileRecord before = record;
    EXPECT_EQ(Run(record, [&](CCertificate& d) {
                  EXPECT_EQ(Checked(d, IDC_VALIDATE_SERVER), c.validate != 0);
                  EXPECT_EQ(Visible(d, IDC_CONNECT_SERVERS), c.connectShown);
                  EXPECT_EQ(Checked(d, IDC_CONNECT_SERVERS), c.connectChecked);
                  EXPECT_EQ(Visible(d, IDC_SERVER_NAMES), c.namesShown);
                  // The name field has to be empty while it is hidden, not just out of sight.
                  EXPECT_EQ(d.GetDlgItemText(IDC_SERVER_NAMES), c.namesShown ? c.names : "");
                  EXPECT_EQ(::IsWindowEnabled(Item(d, IDC_CA_LIST)) != FALSE, c.listEnabled);
                  EXPECT_EQ(List(d).GetItemCount(), 4);
                  EXPECT_EQ(List(d).GetItemText(1, 0), "Beta Root");
                  EXPECT_EQ(CheckedCas(d), c.checked);
                  // The Cancel button is hidden but keeps its label, and its command still ends
                  // the dialog.
                  EXPECT_FALSE(Visible(d, IDCANCEL));
                  EXPECT_EQ(d.GetDlgItemText(IDCANCEL), "&Cancel");
                  // Posted rather than sent, so the dialog ends only after this step has returned.
                  d.PostMessage(WM_COMMAND, IDCANCEL);
              }),
              IDCANCEL);
    EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);
}

const InitCase kInitCases[] = {
    {"ValidationOff", 0, "ca://alpha", "", false, false, false, false, {}},
    {"UrlInAnotherCase", 1, "CA://ALPHA", "", true, false, false, true, {0}},
    {"TwoCasWithOneUrlCheckTheFirst", 1, "ca://BETA", "", true, false, false, true, {1}},
    {"ServerNamesShown", 1, "", "radius.example", true, true, true, true, {}},
    {"NoMatchingCa", 1, "ca://gamma", "", true, false, false, true, {}},
};
INSTANTIATE_TEST_SUITE_P(Cases, CertificateInit, testing::ValuesIn(kInitCases),
                         [](const testing::TestParamInfo<InitCase>& info) { return std::string(info.param.name); });

TEST_F(CertificateTest, CheckingASecondCaLeavesOnlyItAndValidationOffLeavesNone)
{
    ProfileRecord record = CertRecord(1, "", "");
    Run(record, [&](CCertificate& d) {
        List(d).SetCheck(0, TRUE);
        // Row 0 is still checked at this point. The dialog itself has to clear it, since the test
        // never unchecks anything.
        List(d).SetCheck(1, TRUE);
        EXPECT_EQ(CheckedCas(d), std::vector<int>{1});
        List(d).SetCheck(3, TRUE);
        EXPECT_EQ(CheckedCas(d), std::vector<int>{3});
        // The record opened with validation on, so this one click turns it off.
        Click(d, IDC_VALIDATE_SERVER);
        EXPECT_TRUE(CheckedCas(d).empty());
        EXPECT_FALSE(::IsWindowEnabled(Item(d, IDC_CA_LIST)));
        EXPECT_FALSE(Visible(d, IDC_CONNECT_SERVERS));
        CaptureWindow(d.m_hWnd, true).Save("certificate_dialog");
        d.PostMessage(WM_COMMAND, IDCANCEL);
    });
}

// The first fields are what the user does in the dialog, and the last three what the record must
// hold after OK. The typed text is used only when connect is on.
struct OkCase {
    const char* name;
    bool validate, connect;
    const char* typed;
    int ca;  // -1 none
    uint8_t validateServer;
    std::string caUrl;
    const char* names;
};

class CertificateOk : public CertificateTest, public testing::WithParamInterface<OkCase> {};

TEST_P(CertificateOk, WritesTheRecord)
{
    const OkCase& c = GetParam();
    ProfileRecord record = CertRecord(1, "ca://alpha", "old.example");
    // Nonzero marks, so that a field OK has cleared can be told from one it has left alone.
    record.ServerVerifyReserved1 = 7;
    record.ServerVerifyReserved2[0] = 7;
    record.ServerVerifyReserved3 = 7;
    record.ServerVerifyReserved4 = 7;
    ASSERT_EQ(Run(record, [&](CCertificate& d) {
                  // A click toggles, so it is made only when the state differs. The stored
                  // "old.example" opens the dialog with this box checked.
                  if (Checked(d, IDC_CONNECT_SERVERS) != c.connect)
                      Click(d, IDC_CONNECT_SERVERS);
                  if (c.connect)
                      d.SetDlgItemText(IDC_SERVER_NAMES, c.typed);
                  for (int i = 0; i < 4; ++i)
                      List(d).SetCheck(i, i == c.ca);
                  // Comes last, because turning validation off disables the list, unchecks its
                  // rows and hides the connect box.
                  if (!c.validate)
                      Click(d, IDC_VALIDATE_SERVER);
                  Click(d, IDOK);
              }),
              IDOK);
    EXPECT_EQ(record.ValidateServer, c.validateServer);
    EXPECT_EQ(std::string(record.CaUrl), c.caUrl);
    EXPECT_EQ(std::string(record.ServerNames), c.names);
    // The terminator for the longest URL: of 120 characters, those at 0 to 98 are kept and index
    // 99 ends the string.
    EXPECT_EQ(record.CaUrl[99], '\0');
    const bool cleared = !c.validate;
    EXPECT_EQ(record.ServerVerifyReserved1, cleared ? 0 : 7);
    EXPECT_EQ(record.ServerVerifyReserved2[0], cleared ? 0 : 7);
    EXPECT_EQ(record.ServerVerifyReserved4, cleared ? 0 : 7);
}

const OkCase kOkCases[] = {
    {"NamesAndCa", true, true, "new.example", 1, 1, "CA://Beta", "new.example"},
    {"EmptyNamesKeepTheStoredOnes", true, true, "", 0, 1, "ca://alpha", "old.example"},
    {"ConnectOffClearsTheNames", true, false, "", 0, 1, "ca://alpha", ""},
    {"NoCaCheckedStoresNoUrl", true, true, "", -1, 1, "", "old.example"},
    {"ALongUrlIsCutAt99", true, false, "", 3, 1, kLongUrl.substr(0, 99), ""},
    {"ValidationOffClearsTheBlock", false, true, "new.example", 0, 0, "", ""},
};
INSTANTIATE_TEST_SUITE_P(Cases, CertificateOk, testing::ValuesIn(kOkCases),
                         [](const testing::TestParamInfo<OkCase>& info) { return std::string(info.param.name); });

TEST_F(CertificateTest, ADoubleClickShowsTheSelectedCaAndNothingWithoutOne)
{
    ProfileRecord record = CertRecord(1, "", "");
    Run(record, [&](CCertificate& d) {
        // The list's double-click notification, built by hand and naming no item.
        NMITEMACTIVATE click = {};
        click.hdr.hwndFrom = Item(d, IDC_CA_LIST);
        click.hdr.idFrom = IDC_CA_LIST;
        click.hdr.code = NM_DBLCLK;
        click.iItem = -1;
        // Earlier calls are forgotten, so the search below finds only what the double click
        // causes. A negative result means there was no such call.
        Sim_ClearCalls();
        d.SendMessage(WM_NOTIFY, IDC_CA_LIST, reinterpret_cast<LPARAM>(&click));
        EXPECT_LT(Sim_FindCall("QV_UIDlgView_Cert", 0), 0);
        List(d).SelectOnly(1);
        // The same message again, still with item -1. Only the selection has changed, so the
        // dialog must take the CA from the list and not from the notification.
        d.SendMessage(WM_NOTIFY, IDC_CA_LIST, reinterpret_cast<LPARAM>(&click));
        int call = Sim_FindCall("QV_UIDlgView_Cert", 0);
        ASSERT_GE(call, 0);
        char text[256] = {};
        Sim_GetCall(call, text, sizeof text, nullptr, nullptr, nullptr);
        EXPECT_NE(std::string(text).find("Beta Root"), std::string::npos) << text;
        d.PostMessage(WM_COMMAND, IDCANCEL);
    });
}

TEST_F(CertificateTest, TheEditorsSettingsEditItsCopySoTheEditorsCancelUndoesThem)
{
    SetSwitch("CCX_ServerCertificate_SHOW", "1");
    CNetworkProperty editor;
    ASSERT_TRUE(editor.Create(IDD_NETWORK_PROPERTY, &host_));
    host_.Place(editor);
    g_pProfileEditor = &editor;
    g_EditorDone.SetEvent();
    // Both endings use the same editor window, each with a fresh record, so the second pass also
    // shows that the editor can be run again after a Cancel.
    for (int ending : {IDC_EDITOR_CANCEL, IDOK}) {
        SCOPED_TRACE(ending == IDOK ? "OK" : "Cancel");
        ProfileRecord record = CertRecord(1, "ca://alpha", "old.example");
        record.SetPrivacy(0);
        record.SetUse8021X(0);
        bool certificateShown = false;
        // Reads the editor's own style bit, which unlike IsWindowVisible doesn't depend on its
        // parent windows being visible.
        auto editorShown = [&] { return (editor.GetStyle() & WS_VISIBLE) != 0; };
        TimerSteps steps({[&] {
                              if (!editorShown())
                                  return false;
                              // Posted, because the button opens a modal dialog: a sent message
                              // would not return until that dialog closed, and this step would be
                              // stuck while the next one has to close it.
                              editor.PostMessage(WM_COMMAND, MAKEWPARAM(IDC_CERT_SETTINGS, BN_CLICKED),
                                                 reinterpret_cast<LPARAM>(editor.GetDlgItem(IDC_CERT_SETTINGS)->m_hWnd));
                              return true;
                          },
                          [&] {
                              // The editor creates this dialog itself, so the test has no object
                              // for it and looks for its window.
                              HWND dialog = ShownCertificateDialog();
                              if (!dialog)
                                  return false;
                              certificateShown = true;
                              ::SendMessageA(::GetDlgItem(dialog, IDC_VALIDATE_SERVER), BM_CLICK, 0, 0);
                              ::SendMessageA(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
                              return true;
                          },
                          [&] {
                              // Waits until the certificate dialog is gone and the editor is
                              // visible again before pressing the editor's own button.
                              if (ShownCertificateDialog() || !editorShown())
                                  return false;
                              // The certificate dialog's OK has already reached the editor's copy,
                              // whichever way the editor ends next.
                              EXPECT_EQ(editor.EditedRecord().ValidateServer, 0);
                              ::SendMessageA(::GetDlgItem(editor.m_hWnd, ending), BM_CLICK, 0, 0);
                              return true;
                          }});
        RunProfileEditor(&record, false, true, false, nullptr);
        EXPECT_TRUE(certificateShown);
        // The caller's record changes only with the editor's OK: validation goes from 1 to 0 and
        // the names become empty. After Cancel it still has 1 and "old.example".
        EXPECT_EQ(record.ValidateServer, ending == IDOK ? 0 : 1);
        EXPECT_EQ(std::string(record.ServerNames), ending == IDOK ? "" : "old.example");
    }
    // The global points at a local editor, so it is cleared before that editor is destroyed.
    g_pProfileEditor = nullptr;
}
}  // namespace
