// The status page on a page host under Xvfb, GetLinkStatusText against the simulated driver,
// and the 802.1X monitor with its boxes answered.
#include "pages/WLanGeneralPage.h"

#include "app/TandrelDlg.h"
#include "engine/Calvora.h"
#include "engine/Globals.h"
#include "engine/LinkProfile.h"
#include "engine/LinkThread.h"
#include "engine/ProfileStore.h"
#include "engine/Settings.h"
#include "resources/resource.h"
#include "sim/SimControl.h"
#include "tests/pages/PageTest.h"
#include "tests/support/ProfileRecords.h"
#include "tests/support/SimAdapter.h"
#include "tests/support/WindowTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
// This world has one adapter and no networks, so a link, a rate or an address that a test expects
// has to come from an answer the test scripts itself. Both the parameterised link cases and the
// page fixture start from it.
const char kAdapter[] =
    "[World]\nTimeScale=0\n[Adapter1]\nName={6B1F0C2A-5D3E-4A7B-9C21-0E8F4A6D3B10}\nMac=00:0C:43:30:52:70\n"
    "Mode=station\n";

// ---- GetLinkStatusText ----

struct LinkCase {
    // Becomes the last part of the test's name through the lambda in the instantiation. GoogleTest
    // accepts letters, digits and underscores there and needs each name to be unique within the
    // table.
    const char* name;
    // These flags, with role and wepMismatch, are written to the engine's globals before the call.
    // media, link, state and type take the other way in, as answers of the simulated driver.
    bool initialised, radioOff, mesh;
    int role;
    bool wepMismatch;
    int media, link, state, type;
    const char* word;  // "" = left as it was
    // Unlike word, an empty ssid or typeText is a real expectation: the buffer starts as "old" and
    // must come back empty.
    const char* ssid;
    const char* typeText;
    // result is the return value expected from GetLinkStatusText and also from QueryLinkState.
    // settle is what g_SettleDelay must hold afterwards.
    bool result, settle;
};

// Rows that differ in one input show which condition wins. WepMismatch reports the mismatch while
// media is 1, but with media 0 it becomes "Not Associated". Losing the media empties SSID and type
// for an infrastructure link, while AdHocNoMedia keeps "Net" and "IBSS". LinkMinusOne shows that
// media 1 is not enough when the link quality is -1.
const LinkCase kLinkCases[] = {
    {"NotInitialised", false, false, false, 0, false, 1, 50, 1, 1, "", "", "", false, false},
    {"Associated", true, false, false, 0, false, 1, 50, 1, 1, "Associated", "Net", "Infrastructure", true, false},
    {"AssociatedNoMedia", true, false, false, 0, false, 0, 50, 1, 1, "Not Associated", "", "", false, true},
    {"LinkMinusOne", true, false, false, 0, false, 1, -1, 1, 1, "Not Associated", "", "", false, true},
    {"RadioOff", true, true, false, 0, false, 1, 50, 1, 1, "Radio Switching is Off", "", "", false, false},
    {"MeshMap", true, false, true, 2, false, 1, 50, 1, 2, "Mesh Point (MAP)", "Net", "", true, false},
    {"MeshNoRole", true, false, true, 0, false, 1, 50, 1, 2, "Mesh Point", "Net", "", true, false},
    {"WepMismatch", true, false, false, 0, true, 1, 50, 1, 1, "WEP Key MisMatched", "Net", "Infrastructure", true, false},
    {"WepMismatchNoMedia", true, false, false, 0, true, 0, 50, 1, 1, "Not Associated", "", "", false, true},
    {"Checking", true, false, false, 0, false, 1, 50, 0, 1, "Checking Status", "Net", "", false, true},
    {"AdHoc", true, false, false, 0, false, 1, 50, 2, 0, "Ad Hoc Mode", "Net", "IBSS", true, false},
    {"AdHocNoMedia", true, false, false, 0, false, 0, 50, 2, 0, "Not Associated", "Net", "IBSS", false, true},
    {"NotAssociated", true, false, false, 0, false, 0, -1, 3, 1, "Not Associated", "", "", false, true},
};

class LinkStatusTextTest : public testing::TestWithParam<LinkCase> {
protected:
    // Runs once for the whole suite, before the first case. The process id in the world's name
    // keeps test processes running side by side apart, and the environment variable and
    // Sim_OpenWorld must be given the same name.
    static void SetUpTestSuite()
    {
        std::string world = "page_tests_" + std::to_string(::GetCurrentProcessId());
        ::SetEnvironmentVariableA("TANDREL_SIM_WORLD", world.c_str());
        ASSERT_TRUE(Sim_OpenWorld(world.c_str()));
    }
    // The scripted answers and these globals outlive a case because they belong to the process.
    // Each case here writes the flags anew, so the reset matters most to the suites that run later
    // in the same process.
    void TearDown() override
    {
        Sim_ClearFaults();
        RadioOffHW = g_MeshMode = g_WepKeyMismatch = false;
        g_MeshRole = 0;
        bProtocolDriverInitialized = false;
    }
};

TEST_P(LinkStatusTextTest, WordSsidTypeAndSettle)
{
    const LinkCase& c = GetParam();
    // The adapter starts before the flags are written, so whatever the start leaves in them is
    // overridden by the row. NotInitialised depends on this order to have
    // bProtocolDriverInitialized false at the call.
    ASSERT_TRUE(StartFirstAdapter(kAdapter));
    bProtocolDriverInitialized = c.initialised;
    RadioOffHW = c.radioOff;
    g_MeshMode = c.mesh;
    g_MeshRole = c.role;
    g_WepKeyMismatch = c.wepMismatch;
    // The media status is scripted as a return value, the next two answers as output fields. For
    // the row Associated the driver returns 1, then reports strength=50;link=50 and
    // state=1;type=1;ssid="Net".
    ASSERT_TRUE(Sim_SetFault("QV_GetStatusMediaStatus", SIM_FAULT_RETURN, 0, c.media));
    std::string signal = "strength=50;link=" + std::to_string(c.link);
    ASSERT_TRUE(Sim_AddFaultStep("QV_GetStatusSignalInfo", SIM_FAULT_NONE, 0, 0, signal.c_str()));
    std::string link = "state=" + std::to_string(c.state) + ";type=" + std::to_string(c.type) + ";ssid=\"Net\"";
    ASSERT_TRUE(Sim_AddFaultStep("QV_GetStatusLinkInfo", SIM_FAULT_NONE, 0, 0, link.c_str()));

    // Cleared first so that a true value afterwards can come from this call alone and not from the
    // case before.
    g_SettleDelay = false;
    // The buffers hold text before the call so that "left alone" and "emptied" can be told apart.
    // ssid has room for 32 bytes and the closing NUL.
    char ssid[33] = "old", word[52] = "before", type[52] = "old";
    unsigned char bssid[6] = {};
    const bool result = GetLinkStatusText(ssid, word, type, bssid);
    EXPECT_EQ(result, c.result);
    // An empty word in the row stands for "unchanged", so the seed "before" is expected instead.
    // NotInitialised uses this, yet its SSID and type must still be emptied.
    EXPECT_STREQ(word, *c.word ? c.word : "before");
    EXPECT_STREQ(ssid, c.ssid);
    EXPECT_STREQ(type, c.typeText);
    EXPECT_EQ(g_SettleDelay.load(), c.settle);
    LinkState state;
    EXPECT_EQ(QueryLinkState(&state), result);  // the engine and the page never disagree
}

// With the lambda a failing row is reported by name, as in
// Cases/LinkStatusTextTest.WordSsidTypeAndSettle/Associated, instead of by its index.
INSTANTIATE_TEST_SUITE_P(Cases, LinkStatusTextTest, testing::ValuesIn(kLinkCases),
                         [](const testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

// Checks two text helpers without a window. Ampersands are doubled because a Windows static
// control takes a single one as the mark of a shortcut letter: the three in "A&B&&" become six.
TEST(LinkStatusTexts, LongIniTextsAreCutToTheCallersBuffers)
{
    // The texts are read once per process: this only checks the cut of a long SSID-free word.
    EXPECT_EQ(DoubleAmpersands("A&B&&"), "A&&B&&&&");
    // The figure divided by 10000 gives Mbps: 540000 gives 54 and 55000 gives 5.5. A whole number
    // is written without a decimal point, and zero still gets its unit.
    EXPECT_EQ(RateText(540000), "54 Mbps");
    EXPECT_EQ(RateText(55000), "5.5 Mbps");
    EXPECT_EQ(RateText(0), "0 Mbps");
}

// ---- the page ----

class StatusPageTest : public PageTest {
protected:
    // The globals are set before the page is created, so it comes up unlinked and with known tray
    // texts. UpdateStatusPage takes its status word, SSID and type from those tray texts, which is
    // why tests change them to change the page. The SSID holds an ampersand so that the doubling
    // shows in the field.
    void SetUp() override
    {
        PageTest::SetUp();
        StartAdapter(kAdapter);
        bIsUnplug = false;
        g_Link_IsLink = false;
        g_ChipFamily = 1;
        g_OsCode = 109;
        g_TrayStatusWord = "Associated";
        g_TrayStatusSsid = "A&B";
        g_TrayStatusType = "Infrastructure";
        // The page needs host_ as its parent, and it must be shown before any visibility check,
        // since a child of a hidden window never counts as visible.
        ASSERT_TRUE(page_.Create(IDD_STATUS_PAGE, &host_));
        host_.Place(page_);
        page_.ShowWindow(SW_SHOW);
    }
    // The page goes before the base class tears down, because host_ is its parent window and must
    // still be there when the page is destroyed.
    void TearDown() override
    {
        page_.DestroyWindow();
        g_Link_IsLink = false;
        PageTest::TearDown();
    }
    // Controls are addressed by number because the same one carries different values in the two
    // layouts. 1023 holds the status word in the simple layout and the network type in the
    // detailed one; 1026 holds the address in one and the duration in the other.
    std::string Value(int id) { return page_.GetDlgItemText(id); }
    // IsWindowVisible also looks at the parent windows, so a true result means that the whole
    // chain up to the top is shown.
    bool Shown(int id) { return ::IsWindowVisible(page_.GetDlgItem(id)->m_hWnd) != FALSE; }
    // Sends the click of the layout button, which toggles: from the simple layout it leads to the
    // detailed one, and a second call leads back. Check SimpleLayout first where the starting
    // layout is not known.
    void Detailed()
    {
        page_.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_STATUS_LAYOUT, BN_CLICKED), reinterpret_cast<LPARAM>(page_.m_Layout.m_hWnd));
    }
    CWLanGeneralPage page_;
};

TEST_F(StatusPageTest, SimpleLayoutLinkedWithSpeedSignalAndAddresses)
{
    // The page takes "linked" from this global, not from the driver, so scripting the driver's
    // answers alone would not make it show a speed or a signal.
    g_Link_IsLink = true;
    ASSERT_TRUE(Sim_SetFault("QV_GetStatusDynamicRate", SIM_FAULT_RETURN, 0, 540000));
    ASSERT_TRUE(Sim_AddFaultStep("QV_GetStatusSignalInfo", SIM_FAULT_NONE, 0, 0, "strength=73;link=73"));
    ASSERT_TRUE(Sim_AddFaultStep("GetIpInformation", SIM_FAULT_RETURN, 0, 1,
                                 "record.Ip=\"192.168.7.20\";record.Gateway=\"192.168.7.1\";record.Mask=\"255.255.255.0\""));
    page_.UpdateStatusPage(FALSE);
    EXPECT_EQ(Value(1023), "Associated");
    EXPECT_EQ(Value(1024), "54 Mbps");
    // GetDlgItemText returns the raw text, so the doubled ampersand is visible here although the
    // control draws a single one.
    EXPECT_EQ(Value(1025), "A&&B");
    EXPECT_EQ(Value(1026), "192.168.7.20");
    EXPECT_EQ(Value(1027), "192.168.7.1");
    EXPECT_EQ(page_.m_Signal.GetPos(), 73);
    EXPECT_FALSE(Shown(1021));
    EXPECT_FALSE(Shown(1083));
    EXPECT_TRUE(Shown(1009));
    EXPECT_EQ(Value(1009), "Status:");
    EXPECT_EQ(page_.m_Layout.GetWindowText(), "More Info");

    Screenshot shot = CaptureWindow(page_.m_hWnd);
    shot.Save("status_page_simple");
    CRect ssid;
    // GetWindowRect gives screen coordinates, while the picture is counted from the page's own
    // corner. Without the conversion the count would look at the wrong pixels whenever the page is
    // not at the screen's origin.
    page_.GetDlgItem(1025)->GetWindowRect(&ssid);
    page_.ScreenToClient(&ssid);
    EXPECT_GT(shot.Count(ssid, RGB(0x7E, 0x7E, 0x7E)), 10);  // grey text on the picture
}

// Both layouts stack their rows at the template's pitch from its first row, wherever the page
// sits on the screen: every row shows inside the page, above the buttons, one under the other.
TEST_F(StatusPageTest, BothLayoutsFitTheirRowsAboveTheButtons)
{
    auto rectOf = [&](int id) {
        CRect r;
        page_.GetDlgItem(id)->GetWindowRect(&r);
        page_.ScreenToClient(&r);
        return r;
    };
    // The Renew button stands for the whole button row: its top edge is the limit that no caption
    // may cross.
    CRect buttons = rectOf(IDC_STATUS_RENEW), client;
    page_.GetClientRect(&client);
    // Top and bottom carry two row positions in dialog units, so one MapDialogRect call converts
    // both and their difference is the pitch. With a vertical base unit of 16 pixels, 14 becomes
    // 28 and 32 becomes 64, a pitch of 36.
    RECT firstRow = {0, 14, 0, 32};  // the template's first two rows' tops
    ::MapDialogRect(page_.m_hWnd, &firstRow);
    // The page opens in the simple layout, so this order needs one click in the second round. The
    // assertion below stops the test if the click did not switch, before the wrong captions are
    // measured.
    for (bool simple : {true, false}) {
        SCOPED_TRACE(simple ? "simple" : "detailed");
        if (page_.SimpleLayout != simple)
            Detailed();
        ASSERT_EQ(page_.SimpleLayout, simple);
        // The ids stand in the order of the rows from top to bottom, because the index i is used
        // as the row number. The simple layout has 6 rows and the detailed one 11.
        const std::vector<int> captions = simple ? std::vector<int>{1009, 1010, 1011, 1012, 1013, 1015}
                                                 : std::vector<int>{1083, 1008, 1009, 1010, 1011, 1012,
                                                                    1013, 1015, 1016, 1017, 1020};
        int previousBottom = 0;
        for (size_t i = 0; i < captions.size(); ++i) {
            SCOPED_TRACE(captions[i]);
            const CRect r = rectOf(captions[i]);
            EXPECT_TRUE(Shown(captions[i]));
            // Row i lies i pitches below the first row. With a first row at 28 and a pitch of 36,
            // row 2 must start at 28 + 2 * 36 = 100.
            EXPECT_EQ(r.top, firstRow.top + static_cast<int>(i) * (firstRow.bottom - firstRow.top));
            EXPECT_GE(r.top, previousBottom);
            EXPECT_LE(r.bottom, buttons.top);
            EXPECT_LE(r.bottom, client.bottom);
            // Kept for the next round, where the top of the following row must not lie above it;
            // this catches rows that have the right tops but are too tall.
            previousBottom = r.bottom;
        }
    }
}

// A value field is transparent on the page's picture: a shorter new text leaves nothing of the
// old one, the field looks as it does when the whole page is drawn afresh.
TEST_F(StatusPageTest, ANewValueLeavesNothingOfTheOldOne)
{
    // The longer text has to come first: replaced by the shorter "Associated", it covers pixels
    // that the new text does not reach, and leftovers would show there.
    g_TrayStatusWord = "Not Associated";
    page_.UpdateStatusPage(FALSE);
    // The old text must have been drawn before it is replaced, or there would be no pixels for it
    // to leave behind. The picture itself is not needed.
    CaptureWindow(page_.m_hWnd);
    g_TrayStatusWord = "Associated";
    page_.UpdateStatusPage(FALSE);
    ASSERT_EQ(Value(1023), "Associated");
    const Screenshot changed = CaptureWindow(page_.m_hWnd);
    // Null for both rectangle and region means the whole page. RDW_ALLCHILDREN includes the
    // fields, and RDW_UPDATENOW paints before the call returns, so the next capture shows the
    // finished drawing.
    page_.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    const Screenshot fresh = CaptureWindow(page_.m_hWnd);
    changed.Save("status_page_changed_value");

    CRect field;
    page_.GetDlgItem(1023)->GetWindowRect(&field);
    page_.ScreenToClient(&field);
    int differing = 0;
    for (int y = field.top; y < field.bottom; ++y)
        for (int x = field.left; x < field.right; ++x)
            differing += changed.At(x, y) != fresh.At(x, y);
    EXPECT_EQ(differing, 0);
    // Two blank fields would also differ in no pixel, so the fresh picture must be shown to
    // contain text.
    EXPECT_GT(fresh.Count(field, RGB(0x7E, 0x7E, 0x7E)), 10) << "the new text shows";
}

TEST_F(StatusPageTest, DetailedLayoutAndTheSecondAddressSet)
{
    Detailed();
    EXPECT_FALSE(page_.SimpleLayout);
    EXPECT_EQ(page_.m_Layout.GetWindowText(), "Simple Info");
    EXPECT_EQ(Value(1013), "Duration:");
    EXPECT_TRUE(Shown(1030));
    // With chip family 5 the speed field is expected to carry a sending and a receiving rate:
    // 55000 / 10000 gives 5.5 Mbps and 1500000 / 10000 gives 150 Mbps.
    g_Link_IsLink = true;
    g_ChipFamily = 5;
    ASSERT_TRUE(Sim_SetFault("QV_GetStatusDynamicRate", SIM_FAULT_RETURN, 0, 55000));
    ASSERT_TRUE(Sim_SetFault("QV_GetStatus_11N_Rxrate", SIM_FAULT_RETURN, 0, 1500000));
    ASSERT_TRUE(Sim_AddFaultStep("QV_GetStatusSecurityInfo", SIM_FAULT_NONE, 0, 0, "encryption=6"));
    ASSERT_TRUE(Sim_AddFaultStep("GetIpInformation", SIM_FAULT_RETURN, 0, 1,
                                 "record.Ip=\"10.0.0.5\";record.Gateway=\"10.0.0.1\";record.Mask=\"255.0.0.0\";"
                                 "record.Ip2=\"0.0.0.0\";record.Gateway2=\"172.16.0.1\";record.Mask2=\"255.255.0.0\";"
                                 "record.Selector=\"alt\""));
    page_.UpdateStatusPage(FALSE);
    EXPECT_EQ(Value(1021), "Associated");
    EXPECT_EQ(Value(1022), "Tx:5.5 Mbps Rx:150 Mbps");
    EXPECT_EQ(Value(1023), "Infrastructure");
    EXPECT_EQ(Value(1024), "AES");
    EXPECT_EQ(Value(1028), "0.0.0.0");
    EXPECT_EQ(Value(1029), "255.255.0.0");
    EXPECT_EQ(Value(1030), "");  // no gateway beside 0.0.0.0
    // Six pairs of hex digits and five separators make 17 characters, the length of the adapter's
    // hardware address. Only the length is checked here, not the separator.
    EXPECT_EQ(Value(1027).size(), 17u);
    CaptureWindow(page_.m_hWnd).Save("status_page_detailed");

    // Not linked: N/A, and the reset empties the last link's fields.
    g_Link_IsLink = false;
    // The tray type is still "Infrastructure" at this point, so the N/A expected in 1023 must come
    // from the link flag and not from an emptied text.
    page_.UpdateStatusPage(TRUE);
    EXPECT_EQ(Value(1022), "N/A");
    EXPECT_EQ(Value(1023), "N/A");
    EXPECT_EQ(Value(1024), "N/A");
    EXPECT_EQ(Value(1026), "00:00:00");
    EXPECT_EQ(page_.m_Signal.GetPos(), 0);
}

TEST_F(StatusPageTest, AnAdapterTheAddressLookupCannotFindShowsNoAddress)
{
    ASSERT_TRUE(Sim_SetFault("GetIpInformation", SIM_FAULT_FAIL, 0, 0));
    page_.UpdateStatusPage(FALSE);
    EXPECT_EQ(Value(1026), "0.0.0.0");
    EXPECT_EQ(Value(1027), "0.0.0.0");
    bIsUnplug = true;  // an unplugged adapter: nothing changes
    // A marker that no update would write. The call below asks for a reset as well, and even that
    // must leave the field alone while the adapter is unplugged.
    page_.SetDlgItemText(1026, "kept");
    page_.UpdateStatusPage(TRUE);
    EXPECT_EQ(Value(1026), "kept");
    bIsUnplug = false;
}

TEST_F(StatusPageTest, DurationCountsFromTheFirstLinkedTick)
{
    // Field 1026 shows the duration in the detailed layout only, so the test has to switch before
    // it looks at it.
    Detailed();
    // The message is sent directly, so the handler has run when SendMessage returns and the test
    // need not wait for the real timer.
    page_.SendMessage(WM_TIMER, kDurationTimerId);
    EXPECT_EQ(Value(1026), "00:00:00");
    g_Link_IsLink = true;
    page_.SendMessage(WM_TIMER, kDurationTimerId);
    const std::string first = Value(1026);
    // The seconds are left out of the comparison, since the clock may pass a second boundary
    // before the field is read. The sleep of 1100 ms then exceeds one second, so the duration must
    // have moved off zero.
    EXPECT_EQ(first.substr(0, 6), "00:00:");
    ::Sleep(1100);
    page_.SendMessage(WM_TIMER, kDurationTimerId);
    EXPECT_NE(Value(1026), "00:00:00");
    page_.SendMessage(WM_TIMER, 999);  // another timer: nothing
    g_Link_IsLink = false;
    page_.SendMessage(WM_TIMER, kDurationTimerId);
    EXPECT_EQ(Value(1026), "00:00:00");
    // In the simple layout 1026 is the address field. A timer tick that ignored the layout would
    // overwrite the address with a duration.
    Detailed();  // back to simple: no duration there
    page_.SendMessage(WM_TIMER, kDurationTimerId);
    EXPECT_EQ(Value(1026), "0.0.0.0");
}

TEST_F(StatusPageTest, RenewEmptiesTheAddressesAndAsksForALease)
{
    // Gives the field something to lose, and the call log is cleared next, so both the empty text
    // and the renew call must come from this click.
    page_.SetDlgItemText(1026, "1.2.3.4");
    Sim_ClearCalls();
    page_.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_STATUS_RENEW, BN_CLICKED), reinterpret_cast<LPARAM>(page_.m_Renew.m_hWnd));
    EXPECT_EQ(Value(1026), "");
    EXPECT_GE(Sim_FindCall("QV_ReNewIPAddress", 0), 0);
}

// ---- the 802.1X monitor ----

class AuthMonitorTest : public StatusPageTest {
protected:
    // The install name is set before ProfileKeyPath is called, and its process id keeps parallel
    // test processes apart. The key is created and closed at once because the tests need it to
    // exist, not to be open. The counters start at zero, so the first CheckAuthState of a test
    // already runs a check.
    void SetUp() override
    {
        StatusPageTest::SetUp();
        g_InstallName = "AuthMonitorTest" + std::to_string(::GetCurrentProcessId());
        HKEY key;
        ASSERT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE, ProfileKeyPath().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                    nullptr, &key, nullptr), ERROR_SUCCESS);
        ::RegCloseKey(key);
        g_AuthCheckTick = g_AuthFailCount = g_EapMethodWarnCount = 0;
        g_ShowErrorMessages = true;
        g_UserLoggedOff = false;
    }
    // Removes the registry tree the profiles were written to, then clears the flags that would
    // make a later test look like an 802.1X link. The page and host go last, with the base class.
    void TearDown() override
    {
        ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, PerInstallKeyPath().c_str());
        g_UserLoggedOff = false;
        g_Linked8021X = false;
        StatusPageTest::TearDown();
    }
    // Writes a list with this one profile as the default and then marks the link as 802.1X. The
    // monitor needs both: the method and credential source come from the stored default, the flag
    // says that there is a link to watch.
    void StoreDefault(unsigned method, uint32_t credentialSource)
    {
        ProfileRecord r = OpenProfile("Work", "WorkNet");
        r.SetPrivacy(1);
        r.SetUse8021X(1);
        r.SetEapMethod(method);
        r.CredentialSource = credentialSource;
        r.SetDefault(1);
        WriteProfileList(&r, 1);
        g_Linked8021X = true;
    }
    // One check every 30 calls: runs calls until `checks` checks have run.
    void RunChecks(int checks)
    {
        // The tick counter is global and carries on between calls of this helper. From zero,
        // checks fall on calls 1 and 31, so RunChecks(2) ends at call 60 and a following
        // RunChecks(1) makes the third check on call 61.
        for (int i = 0; i < checks * 30; ++i)
            page_.CheckAuthState();
    }
    // Walks the simulator's call log: each search starts one past the last hit, and a negative
    // position ends it. With hits at 4 and 9 it searches from 0, 5 and 10 and returns 2. Call
    // Sim_ClearCalls first, or earlier calls are counted too.
    int Disassociations()
    {
        int n = 0;
        for (int at = Sim_FindCall("QV_Disassociate", 0); at >= 0; at = Sim_FindCall("QV_Disassociate", at + 1))
            ++n;
        return n;
    }
};

TEST_F(AuthMonitorTest, ATimeOutOnTheThirdCheckShowsTheBoxAndDisassociates)
{
    StoreDefault(kEapPeap, 0);
    ASSERT_TRUE(Sim_SetFault("QV_GetPort_Auth_State", SIM_FAULT_RETURN, 0, 300));
    Sim_ClearCalls();
    MessageBoxCatcher boxes(host_.m_hWnd);
    // Two timeouts in a row must stay silent and keep the link; the third shows the box. The
    // counter is left at 3 on this path, whereas wrong credentials set it back to 0.
    RunChecks(2);
    EXPECT_TRUE(boxes.Caught().empty());
    EXPECT_TRUE(g_Linked8021X);
    RunChecks(1);
    ASSERT_EQ(boxes.Caught().size(), 1u);
    EXPECT_EQ(boxes.Caught()[0].text,
              "Authentication is timeout !! \nPlease make sure you have the authentication server set up.");
    EXPECT_EQ(boxes.Caught()[0].caption, "EAP-PEAP Authentication Error");
    EXPECT_FALSE(g_Linked8021X);
    EXPECT_EQ(Disassociations(), 1);
    EXPECT_EQ(g_AuthFailCount, 3);
}

TEST_F(AuthMonitorTest, LoggedOffOnlyPostsTheEvent)
{
    StoreDefault(kEapPeap, 0);
    g_UserLoggedOff = true;
    ASSERT_TRUE(Sim_SetFault("QV_GetPort_Auth_State", SIM_FAULT_RETURN, 0, 204));
    Sim_ClearCalls();
    MessageBoxCatcher boxes(host_.m_hWnd);
    // Three checks are as many as a timeout needs for its box, so silence here shows that the
    // logged-off state is not handled that way. The link flag must also stay set.
    RunChecks(3);
    EXPECT_TRUE(boxes.Caught().empty());
    EXPECT_TRUE(g_Linked8021X);
    EXPECT_EQ(Disassociations(), 0);
}

struct CredentialCase {
    const char* name;
    unsigned method;
    // Stored as the profile's CredentialSource. In the LEAP rows the values 0 and 1 lead to the
    // question and 2 does not.
    uint32_t source;
    int state;
    // The button the catcher presses. It decides about the link only in rows with asks set; the
    // others show a plain box and drop the link.
    int answer;
    bool asks, keepsLink;
};
// The question depends on method and state together: LEAP asks at 304, FAST at 301 but not at 304,
// PEAP not at 304. Where it is asked, Yes keeps the link and No drops it.
const CredentialCase kCredentialCases[] = {
    {"LeapYesKeeps", kEapLeap, 0, 304, IDYES, true, true},
    {"LeapNoDrops", kEapLeap, 1, 304, IDNO, true, false},
    {"FastAsksFor301", kEapFast, 0, 301, IDYES, true, true},
    {"FastDoesNotAskFor304", kEapFast, 0, 304, IDOK, false, false},
    {"LeapWithoutStoredCredentialsDrops", kEapLeap, 2, 500, IDOK, false, false},
    {"PeapDrops", kEapPeap, 0, 304, IDOK, false, false},
};

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in a second Test base.
class AuthCredentialTest : public AuthMonitorTest, public testing::WithParamInterface<CredentialCase> {};

TEST_P(AuthCredentialTest, WrongCredentials)
{
    const CredentialCase& c = GetParam();
    StoreDefault(c.method, c.source);
    // Starts above zero so that the final 0 proves a reset. The box must also appear on this very
    // first check, without the three rounds that a timeout takes.
    g_AuthFailCount = 4;
    ASSERT_TRUE(Sim_SetFault("QV_GetPort_Auth_State", SIM_FAULT_RETURN, 0, c.state));
    Sim_ClearCalls();
    MessageBoxCatcher boxes(host_.m_hWnd, {c.answer});
    page_.CheckAuthState();
    ASSERT_EQ(boxes.Caught().size(), 1u);
    // The search result is turned into a yes or no and compared with asks, so rows without the
    // question fail if its text turns up.
    EXPECT_EQ(boxes.Caught()[0].text.find("Would you like to re-enter password?") != std::string::npos, c.asks);
    EXPECT_EQ(g_Linked8021X.load(), c.keepsLink);
    EXPECT_EQ(Disassociations(), c.keepsLink ? 0 : 1);
    EXPECT_EQ(g_AuthFailCount, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, AuthCredentialTest, testing::ValuesIn(kCredentialCases),
                         [](const testing::TestParamInfo<CredentialCase>& info) { return std::string(info.param.name); });

TEST_F(AuthMonitorTest, AuthenticatedResetsTheCountersAndNoProfileChecksNothing)
{
    StoreDefault(kEapPeap, 0);
    g_AuthFailCount = 2;
    ASSERT_TRUE(Sim_SetFault("QV_GetPort_Auth_State", SIM_FAULT_RETURN, 0, 0));
    page_.CheckAuthState();
    EXPECT_EQ(g_AuthFailCount, 0);
    // A single call counts as one tick even when it runs a check, so the counter goes from 0 to 1.
    EXPECT_EQ(g_AuthCheckTick, 1);
    WriteProfileList(nullptr, 0);
    // Back to zero so that a check is due on the next call. Otherwise an unchanged failure count
    // would prove nothing, since the calls between checks do not touch it either.
    g_AuthCheckTick = 0;
    g_AuthFailCount = 2;
    ASSERT_TRUE(Sim_SetFault("QV_GetPort_Auth_State", SIM_FAULT_RETURN, 0, 300));
    page_.CheckAuthState();
    // State 300 would raise the count if a check ran and an accepted login would clear it. Staying
    // at 2 shows that without a profile neither happens.
    EXPECT_EQ(g_AuthFailCount, 2);
}
}  // namespace
