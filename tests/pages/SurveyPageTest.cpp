// The site-survey page on a page host under Xvfb over a scripted air: the list it fills, its
// column rules, the survey thread's one stop, fault forms of the driver's answer and the
// double-click.
#include "pages/WLanAvailableNetworkPage.h"

#include "app/TandrelDlg.h"
#include "engine/Globals.h"
#include "engine/LinkThread.h"
#include "pages/PageKeys.h"
#include "resources/resource.h"
#include "sim/SimControl.h"
#include "tests/pages/PageTest.h"
#include "tests/support/SurveyThread.h"
#include "tests/support/WindowTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {
// Each network serves a rule of the list. Alpha and alpha differ in case only, the two Office
// entries share an SSID but not BSSID or security, channels 11 and 36 expose a sort by text, and
// signals 1, 39 and 40 lie at the edges of the signal rule. The order counts too: entries[0] in a
// scripted answer is Network1.
const char kAir[] =
    "[World]\nTimeScale=0\n[Adapter1]\nName={6B1F0C2A-5D3E-4A7B-9C21-0E8F4A6D3B10}\nMac=00:0C:43:30:52:70\n"
    "Mode=station\n"
    "[Network1]\nSsid=Zeta\nBssid=00:1A:2B:3C:00:01\nChannel=6\nSignal=80\nSecurity=open\nWirelessMode=2\n"
    "[Network2]\nSsid=Alpha\nBssid=00:1A:2B:3C:00:02\nChannel=6\nSignal=70\nSecurity=wep\nKey=1234567890\n"
    "[Network3]\nSsid=alpha\nBssid=00:1A:2B:3C:00:03\nChannel=6\nSignal=60\nSecurity=wpa2-psk\nCipher=aes\n"
    "Passphrase=secret123\nWirelessMode=6\n"
    "[Network4]\nSsid=Mixed\nBssid=00:1A:2B:3C:00:04\nChannel=1\nSignal=90\nSecurity=wpa-mixed-psk\n"
    "Cipher=tkip+aes\nPassphrase=secret123\n"
    "[Network5]\nSsid=Eleven\nBssid=00:1A:2B:3C:00:05\nChannel=11\nSignal=1\nSecurity=open\n"
    "[Network6]\nSsid=Linked\nBssid=00:1A:2B:3C:00:06\nChannel=3\nSignal=40\nSecurity=open\n"
    "[Network7]\nSsid=Cell\nBssid=02:1A:2B:3C:00:07\nChannel=9\nSignal=50\nType=adhoc\nSecurity=open\n"
    "[Network8]\nSsid=Office\nBssid=00:1A:2B:3C:00:08\nChannel=2\nSignal=66\nSecurity=wpa2-8021x\nEap=peap\n"
    "[Network9]\nSsid=Office\nBssid=00:1A:2B:3C:00:09\nChannel=2\nSignal=39\nSecurity=wpa-8021x\nEap=peap\n"
    "[Network10]\nSsid=Band\nBssid=00:1A:2B:3C:00:0A\nChannel=36\nSignal=77\nSecurity=open\nWirelessMode=3\n"
    "[Network11]\nSsid=Backyard\nBssid=00:1A:2B:3C:00:0B\nChannel=4\nSignal=20\nSecurity=open\nWirelessMode=1\n"
    "[Network12]\nSsid=A&B\nBssid=00:1A:2B:3C:00:0C\nChannel=5\nSignal=55\nSecurity=open\n";

// The link as the driver reports it: an association with Linked on channel 3.
const char kLinkedOutputs[] = "state=1;type=1;ssid=\"Linked\";bssid=hex:001A2B3C0006";

class SurveyPageTest : public PageTest {
protected:
    // The flags that can disable Refresh start in the state that allows a survey. The idle event
    // is set because it means "no survey running", and each test must begin there.
    void SetUp() override
    {
        PageTest::SetUp();
        StartAdapter(kAir);
        bStopTimer = false;
        bIsUnplug = false;
        RadioOffHW = false;
        g_WzcActive = false;
        g_LinkInProgress = false;
        g_SurveyIdle.SetEvent();
    }
    // The order matters. A survey blocked in the driver is released first, since its thread could
    // not end otherwise; then the window goes and the global pointer is cleared before page_
    // itself dies. The base class tears down after the wait for the survey to become idle.
    void TearDown() override
    {
        Sim_ReleaseFault("QV_SiteSurveyEx");
        if (page_.m_hWnd)
            page_.DestroyWindow();
        g_pSurveyPage = nullptr;
        WaitFor([] { return g_SurveyIdle.IsSet() != 0; });
        PageTest::TearDown();
    }
    // Creates and shows the page; its creation starts the first survey.
    void Open()
    {
        // Set before Create, because the creation already starts a survey and the pointer has to
        // be valid by then.
        g_pSurveyPage = &page_;
        ASSERT_TRUE(page_.Create(IDD_SURVEY_PAGE, &host_));
        host_.Place(page_);
        page_.ShowWindow(SW_SHOW);
    }
    bool WaitForRows(int rows)
    {
        // The entries, the list rows and the idle event must agree. While a survey runs the list
        // holds one waiting row with no entry behind it, so the row count alone would mislead.
        // Gives up after 10 seconds and returns false.
        return WaitFor([&] { return page_.EntryCount() == rows && page_.m_List.GetItemCount() == rows && g_SurveyIdle.IsSet(); },
                       10000);
    }
    // Returns the texts from top to bottom as the list shows them, so comparing the result with a
    // vector also checks the sort order.
    std::vector<std::string> Column(int column)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < page_.m_List.GetItemCount(); ++i)
            texts.push_back(page_.m_List.GetItemText(i, column));
        return texts;
    }
    bool Lists(const std::string& ssid)
    {
        std::vector<std::string> names = Column(0);
        return std::find(names.begin(), names.end(), ssid) != names.end();
    }
    // Needs the BSSID as well, because an SSID such as Office stands in two rows. Returns -1 when
    // no row has both.
    int RowOf(const std::string& ssid, const std::string& bssid)
    {
        for (int i = 0; i < page_.m_List.GetItemCount(); ++i)
            if (page_.m_List.GetItemText(i, 0) == ssid && page_.m_List.GetItemText(i, 5) == bssid)
                return i;
        return -1;
    }
    void DoubleClick(int row)
    {
        // A real double-click selects the row before the notification arrives. The message sent
        // here does not, so the selection is made by hand; a row of -1 leaves the list without
        // one.
        if (row >= 0)
            page_.m_List.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        NMITEMACTIVATE click = {};
        click.hdr.hwndFrom = page_.m_List.m_hWnd;
        click.hdr.idFrom = IDC_SURVEY_LIST;
        click.hdr.code = NM_DBLCLK;
        click.iItem = row;
        // Goes to the page, as a list control notifies its parent. SendMessage returns after the
        // handler, so any box has been answered and any entry copied when this function ends.
        page_.SendMessage(WM_NOTIFY, IDC_SURVEY_LIST, reinterpret_cast<LPARAM>(&click));
    }

    CWLanAvailableNetworkPage page_;
};

TEST_F(SurveyPageTest, ListsTheAirSortedWithSecurityTextsAndTheLinkedRowMarked)
{
    // Scripted before Open, because the first survey starts with the page and the link has to be
    // known when its rows are marked.
    ASSERT_TRUE(Sim_AddFaultStep("QV_GetStatusLinkInfo", SIM_FAULT_NONE, 0, 0, kLinkedOutputs));
    Open();
    ASSERT_TRUE(WaitForRows(12));
    // Channels are compared as numbers, so 11 comes after 9. Within channel 6 the bytes decide:
    // "Zeta" stands before "alpha" because capital Z is 0x5A and small a is 0x61.
    EXPECT_EQ(Column(0), (std::vector<std::string>{"Mixed", "Office", "Office", "Linked", "Backyard", "A&B", "Alpha",
                                                   "Zeta", "alpha", "Cell", "Eleven", "Band"}));
    EXPECT_EQ(Column(3), (std::vector<std::string>{"1", "2", "2", "3", "4", "5", "6", "6", "6", "9", "11", "36"}));

    auto row = [&](const char* ssid, const char* bssid) { return RowOf(ssid, bssid); };
    const int zeta = row("Zeta", "00:1A:2B:3C:00:01"), alpha = row("Alpha", "00:1A:2B:3C:00:02");
    const int wpa2 = row("alpha", "00:1A:2B:3C:00:03"), mixed = row("Mixed", "00:1A:2B:3C:00:04");
    const int linked = row("Linked", "00:1A:2B:3C:00:06"), cell = row("Cell", "02:1A:2B:3C:00:07");
    EXPECT_EQ(page_.m_List.GetItemText(zeta, 2), "None");
    EXPECT_EQ(page_.m_List.GetItemText(alpha, 2), "WEP");
    EXPECT_EQ(page_.m_List.GetItemText(wpa2, 2), "WPA2 Pre-SharedKey - AES");
    EXPECT_EQ(page_.m_List.GetItemText(mixed, 2), "WPA Pre-SharedKey/WPA2 Pre-SharedKey - TKIP/AES");
    // Searching backwards from position 0 can only match at the start, so this tests a prefix and
    // leaves the cipher part open.
    EXPECT_EQ(page_.m_List.GetItemText(row("Office", "00:1A:2B:3C:00:08"), 2).rfind("WPA2 802.1x - ", 0), 0u);
    EXPECT_EQ(page_.m_List.GetItemText(cell, 4), "IBSS");
    EXPECT_EQ(page_.m_List.GetItemText(zeta, 4), "Infrastructure");
    EXPECT_EQ(page_.m_List.GetItemText(zeta, 6), "G");
    // The network with WirelessMode 6 lists two modes, whereas Zeta with mode 2 shows a single G.
    EXPECT_EQ(page_.m_List.GetItemText(wpa2, 6), "N,A");
    EXPECT_EQ(page_.m_List.GetItemText(row("Eleven", "00:1A:2B:3C:00:05"), 1), "1%");
    EXPECT_EQ(page_.m_List.GetItemText(linked, 1), "40%");
    // The signal is 39, just under the limit from which the true figure is shown. The text is then
    // one of four, picked by a varying number, so the test accepts any of them.
    const std::string weak = page_.m_List.GetItemText(row("Office", "00:1A:2B:3C:00:09"), 1);
    EXPECT_TRUE(weak == "10%" || weak == "20%" || weak == "24%" || weak == "28%") << weak;

    EXPECT_EQ(page_.m_List.GetItemImage(cell), 0);
    EXPECT_EQ(page_.m_List.GetItemImage(zeta), 1);
    // The overlay marks the linked row, and the loop also makes sure that no other row carries it.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(page_.m_List.GetItemOverlay(i), i == linked ? 1 : 0) << i;
    EXPECT_EQ(page_.m_List.GetHotItem(), linked);

    Screenshot shot = CaptureWindow(page_.m_hWnd);
    shot.Save("survey_page");
    CRect list;
    page_.m_List.GetWindowRect(&list);
    page_.ScreenToClient(&list);
    // Shrinks the rectangle by 4 pixels at the sides and bottom and by 30 at the top, so that
    // pixels along the control's edges do not enter the counts.
    list.left += 4;
    list.top += 30;
    list.right -= 4;
    list.bottom -= 4;
    EXPECT_GT(shot.Count(list, RGB(0x7E, 0x7E, 0x7E)), 50);  // the rows' grey text
    EXPECT_GT(shot.Count(list, RGB(0xFF, 0xFF, 0xFF)), 1000);
}

TEST_F(SurveyPageTest, ALinkThatDiffersInTypeOrBssidOrHasNoSsidMarksNothing)
{
    // Each answer departs from the matching one in a single point: type 0 instead of 1, a BSSID
    // ending in 07 instead of 06, or an SSID of zeros. One mismatch is enough to leave all rows
    // unmarked.
    for (const char* outputs : {"state=1;type=0;ssid=\"Linked\";bssid=hex:001A2B3C0006",
                                "state=1;type=1;ssid=\"Linked\";bssid=hex:001A2B3C0007",
                                "state=1;type=1;ssid=zero;bssid=hex:001A2B3C0006"}) {
        SCOPED_TRACE(outputs);
        // Drops the answer of the round before, so that the link is described by this round's text
        // alone.
        Sim_ClearFaults();
        ASSERT_TRUE(Sim_AddFaultStep("QV_GetStatusLinkInfo", SIM_FAULT_NONE, 0, 0, outputs));
        Open();
        ASSERT_TRUE(WaitForRows(12));
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(page_.m_List.GetItemOverlay(i), 0);
        // The same page object is opened again in the next round, so its window must be gone and
        // its survey finished by then.
        page_.DestroyWindow();
        ASSERT_TRUE(WaitFor([] { return g_SurveyIdle.IsSet() != 0; }));
    }
}

TEST_F(SurveyPageTest, FaultFormsOfTheDriverAnswerGiveBoundedRows)
{
    // 150 reported, a 33-byte SSID without NUL, Privacy 2 and 0xFF.
    std::string outputs = "entries[0].Ssid=hex:";
    // 0x41 is the letter A. Writing it 33 times fills the whole field and leaves no place for a
    // NUL, so code that relied on one would read into the next field.
    for (int i = 0; i < 33; ++i)
        outputs += "41";
    outputs += ";entries[1].Privacy=2;entries[2].Privacy=0xFF";
    ASSERT_TRUE(Sim_AddFaultStep("QV_SiteSurveyEx", SIM_FAULT_RETURN, 0, 150, outputs.c_str()));
    Open();
    // The driver claims 150 entries, and the page must stop at 100.
    ASSERT_TRUE(WaitForRows(100));
    // Entry 0 keeps the BSSID of Network1, which is how the row is found after its SSID was
    // overwritten. The name is cut to 32 letters.
    EXPECT_NE(RowOf(std::string(32, 'A'), "00:1A:2B:3C:00:01"), -1);
    EXPECT_NE(RowOf("A&B", "00:1A:2B:3C:00:0C"), -1);
    for (int i = 0; i < page_.EntryCount(); ++i)
        if (page_.Entry(i).Privacy >= 2)
            EXPECT_NE(page_.m_List.GetItemText(i, 2), "None") << i;
}

TEST_F(SurveyPageTest, ANegativeCountListsNothing)
{
    ASSERT_TRUE(Sim_SetFault("QV_SiteSurveyEx", SIM_FAULT_RETURN, 0, -5));
    Open();
    // Zero entries is also the state before the survey, so waiting for an empty list could succeed
    // too early. The test waits until the driver call is in the log and the survey is idle again.
    ASSERT_TRUE(WaitFor([&] { return g_SurveyIdle.IsSet() && Sim_FindCall("QV_SiteSurveyEx", 0) >= 0; }));
    Settle();
    EXPECT_EQ(page_.m_List.GetItemCount(), 0);
    EXPECT_EQ(page_.EntryCount(), 0);
}

TEST_F(SurveyPageTest, ALateSurveyIsReplacedByRefreshAndItsLateResultChangesNothing)
{
    SetTimeScale(0.01);  // the 5 s deadline passes in 50 ms
    // The first survey blocks until released, and would list a network named STALE.
    ASSERT_TRUE(Sim_AddFaultStep("QV_SiteSurveyEx", SIM_FAULT_BLOCK, 1, 0, "entries[0].Ssid=\"STALE\""));
    Open();
    // The handle is taken while the first survey still runs, because the page drops its own
    // reference once the survey is replaced. The test closes it after the thread has ended.
    HANDLE stale = RunningSurveyThread();
    ASSERT_NE(stale, nullptr);
    ASSERT_TRUE(WaitFor([] { return bDOSiteSurveyThread.load(); }));
    // One row without an entry behind it: the waiting text stands in the list until a result
    // arrives.
    ASSERT_TRUE(WaitFor([&] { return page_.m_List.GetItemCount() == 1; }));
    EXPECT_EQ(page_.m_List.GetItemText(0, 0), "Wait for searching...");

    // Before the deadline Refresh does nothing; after it a new survey fills the list.
    ASSERT_TRUE(WaitFor([] { return ::GetTickCount64() >= g_SurveyDeadline; }));
    page_.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SURVEY_REFRESH, BN_CLICKED), reinterpret_cast<LPARAM>(page_.m_Refresh.m_hWnd));
    // The second survey fills the list while the first is still blocked in the driver, so the page
    // does not wait for the old thread.
    ASSERT_TRUE(WaitForRows(12));
    EXPECT_FALSE(Lists("STALE"));
    EXPECT_FALSE(bDOSiteSurveyThread);
    EXPECT_EQ(g_pSurveyThread.load(), nullptr);

    // Released only after the new list is complete, so the old result really comes last. If the
    // page accepted it, STALE would replace what is shown now.
    ASSERT_TRUE(Sim_ReleaseFault("QV_SiteSurveyEx"));
    ASSERT_EQ(::WaitForSingleObject(stale, 10000), WAIT_OBJECT_0);
    // Starts at 1 so that the 0 expected below must have been written by GetExitCodeThread.
    DWORD code = 1;
    ::GetExitCodeThread(stale, &code);
    ::CloseHandle(stale);
    EXPECT_EQ(code, 0u);  // it returned: nothing terminated it
    // Gives a late effect of the old thread the chance to show before the list and the survey
    // flags are checked again.
    Settle();
    EXPECT_EQ(page_.EntryCount(), 12);
    EXPECT_EQ(Column(0).front(), "Mixed");
    EXPECT_TRUE(g_SurveyIdle.IsSet());
    EXPECT_FALSE(bDOSiteSurveyThread);
    // The scale was changed for this test's short deadline and is put back for whatever runs next.
    SetTimeScale(1);
}

TEST_F(SurveyPageTest, RefreshBeforeTheDeadlineStartsNoSecondSurvey)
{
    ASSERT_TRUE(Sim_SetFault("QV_SiteSurveyEx", SIM_FAULT_BLOCK, 1, 0));
    Open();
    // The survey must be under way before the extra starts are made, or they could not show that a
    // running survey blocks them.
    ASSERT_TRUE(WaitFor([] { return bDOSiteSurveyThread.load(); }));
    page_.StartSiteSurvey();
    page_.StartSiteSurvey();
    Settle();
    int surveys = 0;
    // Counts the driver calls by searching on from one past the last hit. One hit means that both
    // StartSiteSurvey calls were ignored, since the first survey had not reached its deadline.
    for (int at = Sim_FindCall("QV_SiteSurveyEx", 0); at >= 0; at = Sim_FindCall("QV_SiteSurveyEx", at + 1))
        ++surveys;
    EXPECT_EQ(surveys, 1);
}

TEST_F(SurveyPageTest, TheStopOfAnAdapterStartLetsTheNextSurveyRunAtOnce)
{
    ASSERT_TRUE(Sim_AddFaultStep("QV_SiteSurveyEx", SIM_FAULT_BLOCK, 1, 0, "entries[0].Ssid=\"STALE\""));
    Open();
    HANDLE stale = RunningSurveyThread();
    ASSERT_NE(stale, nullptr);
    // The driver call is still blocked here, so the stop cannot have waited for the thread to
    // finish. It must clear the flags and the thread pointer at once, which lets the next start
    // pass without waiting for the deadline.
    page_.StopSiteSurvey();
    EXPECT_TRUE(g_SurveyIdle.IsSet());
    EXPECT_FALSE(bDOSiteSurveyThread);
    EXPECT_EQ(g_pSurveyThread.load(), nullptr);
    page_.StartSiteSurvey();
    ASSERT_TRUE(WaitForRows(12));
    // The old survey is let go after the new rows are in, so its result arrives late and must be
    // discarded.
    Sim_ReleaseFault("QV_SiteSurveyEx");
    ASSERT_EQ(::WaitForSingleObject(stale, 10000), WAIT_OBJECT_0);
    ::CloseHandle(stale);
    Settle();
    EXPECT_FALSE(Lists("STALE"));
    EXPECT_EQ(page_.EntryCount(), 12);
}

TEST_F(SurveyPageTest, DoubleClicks)
{
    Open();
    ASSERT_TRUE(WaitForRows(12));
    {
        // No row selected: the box, nothing copied.
        MessageBoxCatcher boxes(host_.m_hWnd);
        DoubleClick(-1);
        ASSERT_EQ(boxes.Caught().size(), 1u);
        EXPECT_EQ(boxes.Caught()[0].text, "No wireless network is selected!");
        EXPECT_EQ(boxes.Caught()[0].caption, "Wireless configuration");
    }
    {
        // An open network that no profile matches: the unsecured question; Cancel ends it.
        MessageBoxCatcher boxes(host_.m_hWnd, {IDCANCEL});
        // A&B is open and the test stores no profile for it. Its ampersand also shows that the box
        // text, unlike a static control, carries the name undoubled.
        const int row = RowOf("A&B", "00:1A:2B:3C:00:0C");
        DoubleClick(row);
        ASSERT_EQ(boxes.Caught().size(), 1u);
        EXPECT_EQ(boxes.Caught()[0].caption, "Unsecured network");
        EXPECT_NE(boxes.Caught()[0].text.find("\" A&B \""), std::string::npos) << boxes.Caught()[0].text;
        // The entry is copied before the question is asked, so it stays in the global even after
        // Cancel. The page remains visible because the add flow was not entered.
        EXPECT_STREQ(g_SelectedSurveyEntry.Ssid, "A&B");
        EXPECT_TRUE(page_.IsWindowVisible());
    }
    {
        // An encrypted one goes to the add flow: no question, the page gives way to the editor.
        MessageBoxCatcher boxes(host_.m_hWnd);
        DoubleClick(RowOf("alpha", "00:1A:2B:3C:00:03"));
        EXPECT_TRUE(boxes.Caught().empty());
        EXPECT_STREQ(g_SelectedSurveyEntry.Ssid, "alpha");
    }
}

TEST_F(SurveyPageTest, TheWaitRowLeftByAVanishedAdapterDoesNothing)
{
    ASSERT_TRUE(Sim_SetFault("QV_SiteSurveyEx", SIM_FAULT_BLOCK, 1, 0));
    Open();
    ASSERT_TRUE(WaitFor([&] { return page_.m_List.GetItemCount() == 1 && bDOSiteSurveyThread; }));
    // Cleared while the survey is still blocked, so the adapter is already gone when the driver
    // call returns. Releasing first would let the rows arrive.
    bProtocolDriverInitialized = false;  // the adapter goes during the survey
    Sim_ReleaseFault("QV_SiteSurveyEx");
    ASSERT_TRUE(WaitFor([] { return g_SurveyIdle.IsSet() != 0; }));
    Settle();
    ASSERT_EQ(page_.m_List.GetItemCount(), 1);
    EXPECT_EQ(page_.EntryCount(), 0);
    // Zeroed so that a copy made by the double-click would show in the first byte of the SSID.
    std::memset(&g_SelectedSurveyEntry, 0, sizeof g_SelectedSurveyEntry);
    MessageBoxCatcher boxes(host_.m_hWnd);
    // Row 0 exists in the list, but there are 0 entries behind it. The handler has to check the
    // row against the entry count, or it would copy an entry that was never filled.
    DoubleClick(0);
    EXPECT_TRUE(boxes.Caught().empty());
    EXPECT_EQ(g_SelectedSurveyEntry.Ssid[0], '\0');
    // The test turned the driver flag off by hand, so it puts it back before the fixture tears
    // down.
    bProtocolDriverInitialized = true;
}

TEST_F(SurveyPageTest, RefreshFollowsTheRadioTheTimerAndTheAdapter)
{
    Open();
    ASSERT_TRUE(WaitForRows(12));
    struct Case { bool stop, unplug, radioOff, initialised, enabled; };
    // The first row has all conditions right and expects the button enabled. Each further row
    // spoils one of them, which shows that each alone is enough to disable it.
    for (Case c : {Case{false, false, false, true, true}, Case{true, false, false, true, false},
                   Case{false, true, false, true, false}, Case{false, false, true, true, false},
                   Case{false, false, false, false, false}}) {
        bStopTimer = c.stop;
        bIsUnplug = c.unplug;
        RadioOffHW = c.radioOff;
        bProtocolDriverInitialized = c.initialised;
        // The button is expected to have followed the flags as soon as this call returns; changing
        // the flags by itself does not touch it.
        LogRadioOffReason();
        EXPECT_EQ(page_.m_Refresh.IsWindowEnabled() != FALSE, c.enabled);
    }
    bStopTimer = bIsUnplug = RadioOffHW = false;
    bProtocolDriverInitialized = true;
    // With the radio off the page's own check empties the list.
    RadioOffHW = true;
    page_.CheckRadioAndRefresh();
    EXPECT_EQ(page_.m_List.GetItemCount(), 0);
    EXPECT_FALSE(page_.m_Refresh.IsWindowEnabled());
    RadioOffHW = false;
}

TEST_F(SurveyPageTest, EnterAndEscAreSwallowed)
{
    Open();
    for (WPARAM key : {VK_RETURN, VK_ESCAPE}) {
        MSG msg = {page_.m_List.m_hWnd, WM_KEYDOWN, key, 0};
        // A true result means that the message was handled and goes no further. Otherwise a dialog
        // would turn Enter into its default button and Esc into Cancel, which could close the
        // page.
        EXPECT_TRUE(page_.PreTranslateMessage(&msg));
    }
}

// ---- the rules ----

SiteSurveyEntry Entry(const char* ssid, uint8_t channel)
{
    // Zeroing first guarantees the closing NUL: strncpy writes at most 32 of the 33 bytes and adds
    // no NUL to a name that fills them. Network type 1 makes the entry an infrastructure one
    // unless a test changes it.
    SiteSurveyEntry e = {};
    std::strncpy(e.Ssid, ssid, 32);
    e.Channel = channel;
    e.NetworkType = 1;
    return e;
}

TEST(SurveyRules, SortByChannelThenSsidBytes)
{
    // "Alp" against "Alpha" tests a prefix, and the name starting with 0xE9 tests that bytes are
    // compared unsigned: as a signed char it would be negative and sort before the letters.
    std::vector<SiteSurveyEntry> e = {Entry("x", 11), Entry("alpha", 6), Entry("Zeta", 6), Entry("Alpha", 6),
                                      Entry("Alp", 6), Entry("y", 1), Entry("\xE9t\xE9", 6), Entry("Alpha", 6)};
    // Both bounds are inclusive indexes, so the last one is the size less one, here 7.
    SortSurveyEntries(e.data(), 0, static_cast<int>(e.size()) - 1);
    std::vector<std::string> order;
    for (auto& x : e)
        order.push_back(std::to_string(x.Channel) + ":" + SurveySsid(x));
    EXPECT_EQ(order, (std::vector<std::string>{"1:y", "6:Alp", "6:Alpha", "6:Alpha", "6:Zeta", "6:alpha", "6:\xE9t\xE9", "11:x"}));
    // 100 entries on one channel with one SSID: the sort ends (equal keys go left).
    std::vector<SiteSurveyEntry> same(100, Entry("Same", 6));
    SortSurveyEntries(same.data(), 0, 99);
    EXPECT_EQ(SurveySsid(same[99]), "Same");
}

TEST(SurveyRules, ThirtyTwoBytesOfAnSsidWithoutNul)
{
    SiteSurveyEntry a = {};
    std::memset(a.Ssid, 'B', sizeof a.Ssid);  // no NUL in all 33 bytes
    SiteSurveyEntry b = a;
    b.Ssid[32] = 'C';  // differs only past the 32nd byte
    EXPECT_EQ(SurveySsid(a), std::string(32, 'B'));
    // The 33rd byte lies outside the SSID, so two entries that differ there alone must count as
    // equal.
    EXPECT_EQ(CompareSurveyEntries(a, b), 0);
    // The profile takes its name from the SSID too, so both fields must be cut to 32 bytes and
    // closed.
    ProfileRecord r = BuildSurveyProfile(a, false, 0, "");
    EXPECT_EQ(std::string(r.Ssid), std::string(32, 'B'));
    EXPECT_EQ(std::string(r.ProfileName), std::string(32, 'B'));
}

// 0, 1 and figures from 40 up are shown as they are, and 255 is not limited to 100. From 2 to 39
// the second argument picks one of four texts by its remainder: 5 % 4 = 1 gives "20%".
TEST(SurveyRules, SignalTexts)
{
    EXPECT_EQ(SurveySignalText(0, 3), "0%");
    EXPECT_EQ(SurveySignalText(1, 3), "1%");
    EXPECT_EQ(SurveySignalText(40, 3), "40%");
    EXPECT_EQ(SurveySignalText(255, 0), "255%");
    const char* weak[4] = {"10%", "20%", "24%", "28%"};
    for (unsigned r = 0; r < 8; ++r) {
        EXPECT_EQ(SurveySignalText(2, r), weak[r % 4]);
        EXPECT_EQ(SurveySignalText(39, r), weak[r % 4]);
    }
}

TEST(SurveyRules, SecurityTexts)
{
    // keys and pairwise are bit sets. 0x44 is 0x40 for WPA2 with a shared key plus 0x04 for WPA
    // with one; 0x14 is 0x10 for AES plus 0x04 for TKIP. Privacy 0 gives "None" whatever else is
    // set, encryption without security info gives "WEP", and an empty key or cipher set gives
    // "None" again.
    struct Case { uint8_t privacy; uint32_t info, keys, pairwise; const char* text; };
    const Case cases[] = {
        {0, 2, 0x40, 0x10, "None"},
        {1, 0, 0, 0x2, "WEP"},
        {2, 0, 0, 0, "WEP"},
        {1, 2, 0x40, 0x10, "WPA2 Pre-SharedKey - AES"},
        {1, 2, 0x44, 0x14, "WPA Pre-SharedKey/WPA2 Pre-SharedKey - TKIP/AES"},
        {1, 2, 0x22, 0x22, "WPA 802.1x/WPA2 802.1x - WEP-40/WEP-104"},
        {1, 2, 0, 0x10, "None"},
        {1, 2, 0x40, 0, "None"},
    };
    SurveyTexts texts;
    for (const Case& c : cases) {
        SiteSurveyEntry e = Entry("n", 1);
        e.Privacy = c.privacy;
        e.SecurityInfo = c.info;
        e.KeyManagement = c.keys;
        e.PairwiseCipher = c.pairwise;
        EXPECT_EQ(SurveySecurityText(e, texts), c.text);
    }
    // Long texts from String.ini are cut, never overrun.
    texts.keyManagement[3] = std::string(400, 'K');
    SiteSurveyEntry e = Entry("n", 1);
    e.Privacy = 1;
    e.SecurityInfo = 2;
    e.KeyManagement = 0x40;
    e.PairwiseCipher = 0x10;
    // The key management text alone has 400 letters, and the result is cut to 99, which fits a
    // buffer of 100 with its NUL.
    EXPECT_EQ(SurveySecurityText(e, texts).size(), 99u);
}

TEST(SurveyRules, ProfileOfAnEntry)
{
    // The fields up to combos go into the survey entry, the rest is expected in the profile.
    // keysOut and pairwiseOut are signed to match the profile's own fields in the comparison.
    struct Case { uint8_t type, privacy; uint32_t keys, pairwise, combos; unsigned auth, privacyBit, infra, cipher;
                  int32_t keysOut, pairwiseOut; };
    // combos is a bit set of offered pairs, and the strongest wins. 0x66 contains 0x40, WPA2 with
    // AES, so that is taken; 0x22 lacks it and falls to 0x20, WPA2 with TKIP. The profile then
    // holds the single chosen bits, for example 0x44 reduced to 0x40. With combos 0 an
    // infrastructure entry keeps the surveyed sets unreduced.
    const Case cases[] = {
        {1, 1, 0x44, 0x14, 0x66, 3, 1, 1, 3, 0x40, 0x10},  // WPA2/AES first
        {1, 1, 0x44, 0x14, 0x22, 3, 1, 1, 2, 0x40, 0x4},   // WPA2/TKIP
        {1, 1, 0x44, 0x14, 0x02, 2, 1, 1, 2, 0x4, 0x4},    // WPA/TKIP
        {1, 1, 0x44, 0x14, 0x04, 2, 1, 1, 3, 0x4, 0x10},   // WPA/AES
        {1, 1, 0x44, 0x14, 0x00, 0, 1, 1, 0, 0x44, 0x14},  // none offered: as surveyed
        {0, 1, 0x00, 0x04, 0x00, 2, 1, 0, 0, 0x4, 0x4},    // ad hoc TKIP: WPA
        {0, 1, 0x00, 0x10, 0x00, 2, 1, 0, 0, 0x10, 0x10},  // ad hoc AES
        {2, 2, 0x00, 0x00, 0x00, 0, 1, 1, 0, 0, 0},        // Privacy 2 is encrypted
        {1, 0xFF, 0x00, 0x00, 0x00, 0, 1, 1, 0, 0, 0},
        {1, 0, 0x00, 0x00, 0x00, 0, 0, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SiteSurveyEntry e = Entry("Net", 6);
        e.NetworkType = c.type;
        e.Privacy = c.privacy;
        e.KeyManagement = c.keys;
        e.PairwiseCipher = c.pairwise;
        e.OfferedCombos = c.combos;
        // A nonzero last byte, so that the check below shows the BSSID was copied and not just
        // left zeroed.
        e.Bssid[5] = 7;
        ProfileRecord r = BuildSurveyProfile(e, false, 0, "");
        // The casts make the two byte-sized fields print as numbers; a uint8_t would be written as
        // a character.
        SCOPED_TRACE(testing::Message() << int(c.type) << "/" << int(c.privacy) << "/" << c.keys << "/" << c.combos);
        EXPECT_EQ(r.AuthMode(), c.auth);
        EXPECT_EQ(r.Privacy(), c.privacyBit);
        EXPECT_EQ(r.Infrastructure(), c.infra);
        EXPECT_EQ(r.Cipher(), c.cipher);
        EXPECT_EQ(r.KeyManagement, c.keysOut);
        EXPECT_EQ(r.PairwiseCipher, c.pairwiseOut);
        EXPECT_EQ(r.DefaultKeyId, kKeyIdNotChosen);
        EXPECT_EQ(r.Channel, 6);
        EXPECT_EQ(r.Bssid[5], 7);
        EXPECT_EQ(r.CcxRadioMeasurement, 1);
    }
    SiteSurveyEntry mesh = Entry("MeshNet", 6);
    mesh.NetworkType = 2;
    // With the mesh flag on and role 2 the surveyed name becomes the mesh id, and the SSID comes
    // from the last argument. With role 1 that argument is ignored and the SSID stays the surveyed
    // one.
    ProfileRecord map = BuildSurveyProfile(mesh, true, 2, "MapSsid");
    EXPECT_STREQ(map.MeshId, "MeshNet");
    EXPECT_STREQ(map.Ssid, "MapSsid");
    EXPECT_STREQ(BuildSurveyProfile(mesh, true, 1, "MapSsid").Ssid, "MeshNet");
}

// The result lies between 0 and 100: a negative count from the driver becomes 0 and 150 becomes
// 100, while both limits pass unchanged. The page relies on the same bounds when the driver
// reports too many entries or an error.
TEST(SurveyRules, CountsAreClamped)
{
    EXPECT_EQ(ClampSurveyCount(-1), 0);
    EXPECT_EQ(ClampSurveyCount(0), 0);
    EXPECT_EQ(ClampSurveyCount(100), 100);
    EXPECT_EQ(ClampSurveyCount(150), 100);
}
}  // namespace
