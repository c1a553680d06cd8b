// The Soft AP page on a page host over a simulated access point: loading, the WEP key
// entry, OK's checks and what it stores and starts, the connection refresh and its pick,
// and the access point's switch. The mode switching and sharing are recorded, not run.
#include "pages/SoftAP.h"

#include "engine/Calvora.h"
#include "engine/ChildProcess.h"
#include "engine/Globals.h"
#include "engine/LinkThread.h"
#include "engine/ProfileStore.h"
#include "engine/Settings.h"
#include "pages/SoftApRules.h"
#include "resources/resource.h"
#include "sim/SimControl.h"
#include "tests/pages/PageTest.h"
#include "tests/support/WindowTest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {
// Four connections cover the outcomes of the refresh: the FireWire one is dropped, Local Area
// Connection and Mobile are connected (Status=2), and Spare is listed but not connected
// (Status=7). The list therefore shows them as items 0, 1 and 2, and the tests address them by
// those numbers, so adding or reordering a section moves what they check.
const char kAccessPoint[] =
    "[World]\nTimeScale=0\n[Adapter1]\nName={5A0F7D1E-2C4B-4E8A-B1D3-9F6E2A7C4B18}\nMac=00:0C:43:30:52:71\n"
    "Mode=ap\nChannels=1,6,11,14,36\nConnection=Wireless Network Connection 2\n"
    "[Connection1]\nName=1394 Connection\nDevice=FireWire\nCharacteristics=1\nStatus=2\n"
    "[Connection2]\nName=Local Area Connection\nDevice=Ethernet Adapter\nCharacteristics=1\nStatus=2\n"
    "[Connection3]\nName=Mobile\nDevice=USB 3G Modem\nCharacteristics=1\nStatus=2\n"
    "[Connection4]\nName=Spare\nDevice=Spare Ethernet\nCharacteristics=1\nStatus=7\n";

// Keeps one string per call in the order made, so a test compares the whole vector and thereby
// also proves that nothing else was switched or shared.
struct Recorder : SoftApSwitching {
    std::vector<std::string> calls;
    void SwitchToAP() override { calls.push_back("AP"); }
    void SwitchToStation() override { calls.push_back("Station"); }
    void SetPublicNic(const char* name) override { calls.push_back(std::string("Public ") + name); }
    void CancelPublicNic() override { calls.push_back("Cancel"); }
    // Reports a successful start; StartDhcpHelperForIcs is expected to return true in the one case
    // that gets here.
    bool StartDhcpServer(const char* option) override
    {
        calls.push_back(std::string("DHCP ") + option);
        return true;
    }
};

class SoftApTest : public PageTest {
public:
    void SetUp() override
    {
        PageTest::SetUp();
        // The process id keeps the install names of test programs running at the same time apart.
        g_InstallName = "SoftApTest" + std::to_string(::GetCurrentProcessId());
        StartAdapter(kAccessPoint);
        // Only the key's existence is needed, so the handle is closed at once. RegCreateKeyExA
        // opens a key that is already there.
        HKEY key = nullptr;
        ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, ProfileKeyPath().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                          nullptr);
        ::RegCloseKey(key);
        // These globals outlive a test within the process, so each is put back before the page
        // exists. The signalled event stands for no sharing set-up running; tests that need one
        // running reset it.
        g_PublicNicIdle.SetEvent();
        g_IcsReady = false;
        g_IcsSetupPending = true;
        g_IcsThreadDone = false;
        g_ApSettingsApplied = false;
        g_IcsRefreshBusy = false;
        g_IcsEnumCountdown = g_IcsIdleTicks = 0;
        g_DhcpHelperCountdown = 0;
        bStopTimer = false;
        bIsUnplug = false;
        // The netsh cases use 109 for Windows 7 and 104 for XP; a test that changes the code is
        // undone here for the next one.
        g_OsCode = 109;
        UIType = 0;
        // If creation fails, gtest skips the test body but still runs TearDown, which must
        // therefore cope with a page that has no window.
        ASSERT_TRUE(page_.Create(IDD_SOFTAP_PAGE, &host_));
        host_.Place(page_);
        // The recorder goes in before the page is first shown, so whatever showing triggers
        // already reaches the recorder.
        page_.SetSwitching(&recorder_);
        page_.ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        // The thread is ended first, while the page and the registry keys it may use still exist;
        // the window and then the keys follow, and the base class goes last.
        StopLinkProfileThread();
        SetChildProgramRedirect("");
        page_.DestroyWindow();
        ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, PerInstallKeyPath().c_str());
        PageTest::TearDown();
    }

    HWND Handle(int id) { return ::GetDlgItem(page_.m_hWnd, id); }
    void Click(int id) { ::SendMessageA(Handle(id), BM_CLICK, 0, 0); }
    // CB_SETCURSEL sends no CBN_SELCHANGE to the parent, so the notification is sent by hand;
    // without it the page would not react to the new choice.
    void Select(int id, int index)
    {
        ::SendMessageA(Handle(id), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        page_.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(Handle(id)));
    }
    void Choose(int id, const char* text)
    {
        // Starting at -1 searches the whole list. A missing text gives CB_ERR, which is -1 and
        // fails the assertion; that leaves only this helper, and the calling test goes on.
        int index = static_cast<int>(
            ::SendMessageA(Handle(id), CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text)));
        ASSERT_GE(index, 0) << text;
        Select(id, index);
    }
    void Type(int id, const std::string& text)
    {
        // Each byte goes in as a keystroke at the caret, so it adds to the text already there,
        // whereas SetText replaces it. The unsigned type keeps bytes above 0x7F from being
        // sign-extended in the message.
        for (unsigned char c : text)
            ::SendMessageA(Handle(id), WM_CHAR, c, 1);
    }
    void SetText(int id, const std::string& text) { ::SetWindowTextA(Handle(id), text.c_str()); }
    std::string Text(int id) { return page_.GetDlgItemText(id); }
    std::vector<std::string> Items(int id)
    {
        std::vector<std::string> items;
        int n = static_cast<int>(::SendMessageA(Handle(id), CB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            // CB_GETLBTEXT takes no buffer size, so an entry must fit in 127 characters and the
            // terminator.
            char text[128] = {};
            ::SendMessageA(Handle(id), CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
            items.push_back(text);
        }
        return items;
    }
    int Chosen(int id) { return static_cast<int>(::SendMessageA(Handle(id), CB_GETCURSEL, 0, 0)); }
    void SetServer(BYTE a, BYTE b, BYTE c, BYTE d)
    {
        ::SendMessageA(Handle(IDC_AP_SERVER_IP), IPM_SETADDRESS, 0, MAKEIPADDRESS(a, b, c, d));
    }
    std::string Setting(const char* name)
    {
        // An empty result is what the tests take as proof that OK stored nothing under that name.
        char text[100] = {};
        ReadSetting(name, text, kTandrelKey, sizeof text);
        return text;
    }
    // The access point beacons its profile's network, as the link thread would set it up.
    void BeaconTheProfile()
    {
        ProfileRecord ap = {};
        // The network name comes from the stored profile, so it matches what the page compares
        // with. Until this has run, a refresh lists no connection at all.
        LoadAPProfile(&ap);
        QV_SetSSID(ap.Ssid);
    }
    void SelectItem(int item)
    {
        ListView_SetItemState(Handle(IDC_AP_CONNECTIONS), item, LVIS_SELECTED | LVIS_FOCUSED,
                              LVIS_SELECTED | LVIS_FOCUSED);
    }
    // One refresh that enumerates now.
    void Refresh()
    {
        // The countdown must be set again before each call; at 1, the very next call is the one
        // that enumerates.
        g_IcsEnumCountdown = 1;
        page_.RefreshIcsConnections(false);
    }
    std::string ItemText(int item, int column)
    {
        char text[128] = {};
        ListView_GetItemText(Handle(IDC_AP_CONNECTIONS), item, column, text, sizeof text);
        return text;
    }
    int ItemImage(int item)
    {
        LVITEMA it = {};
        // The mask limits the query to the image index; the other members of the structure stay
        // zero.
        it.mask = LVIF_IMAGE;
        it.iItem = item;
        ListView_GetItem(Handle(IDC_AP_CONNECTIONS), &it);
        return it.iImage;
    }
    // Puts the page where OK can apply: the switch on, a connection listed and chosen.
    void ReadyForOk()
    {
        ::SendMessageA(Handle(IDC_AP_MODE), BM_SETCHECK, BST_CHECKED, 0);
        // BM_SETCHECK sends no BN_CLICKED, so checking the box does not start the mode switch. The
        // network has to be set before the refresh, or the list stays empty and the assertion
        // below fails.
        BeaconTheProfile();
        Refresh();
        ASSERT_GT(page_.UsableCount(), 0);
        SelectItem(0);
        // The refresh has already shared the connection it picked, so its call is dropped and a
        // test sees only what OK does.
        recorder_.calls.clear();
    }
    // OK with its boxes answered; the texts of the boxes shown.
    std::vector<std::string> PressOk()
    {
        // A message box holds up the SendMessage below until it is answered, so the catcher has to
        // be in place before OK is pressed.
        MessageBoxCatcher catcher(host_.m_hWnd);
        page_.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(Handle(IDOK)));
        std::vector<std::string> texts;
        for (const CaughtMessage& m : catcher.Caught())
            texts.push_back(m.text);
        return texts;
    }
    void UseWpa2(const std::string& key, const std::string& confirm)
    {
        // The page is hidden and shown again because it builds the authentication list on showing;
        // otherwise WPA2-PSK would not be there to choose.
        SetSwitch("AP_WPA2_ENABLE", "1");
        page_.ShowWindow(SW_HIDE);
        page_.ShowWindow(SW_SHOW);
        Choose(IDC_AUTH, "WPA2-PSK");
        SetText(IDC_NETWORK_KEY, key);
        SetText(IDC_CONFIRM_KEY, confirm);
    }

    // The page keeps a pointer to the recorder, and members are destroyed in reverse order, so
    // recorder_ goes first. TearDown destroys the window while both are still alive.
    CSoftAP page_;
    Recorder recorder_;
};

// The recorded command lines in order: the two starts may reach the recorder either way.
std::string FileText(const std::string& path)
{
    // A file that does not exist yields no lines and so an empty string, which the netsh test
    // reads as no program having run.
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line + "\n");
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::string& line : lines)
        text += line;
    return text;
}
}  // namespace

// ---- loading -----------------------------------------------------------------------------

TEST_F(SoftApTest, ShowingLoadsTheProfileAndHidingLetsTheLinkThreadRelink)
{
    // The flag is up for as long as the page is shown and keeps the link thread from relinking in
    // the meantime; hiding must drop it again.
    EXPECT_TRUE(g_EditorOrApBusy);
    // The entries follow the scenario's Channels line. Numbers are padded to two places, so
    // channel 1 has two spaces before the bracket and channel 11 has one.
    EXPECT_EQ(Items(IDC_CHANNEL), (std::vector<std::string>{"1  (2412MHz)", "6  (2437MHz)", "11 (2462MHz)",
                                                             "14 (2484MHz)", "36 (5180MHz)"}));
    EXPECT_EQ(Items(IDC_AUTH), (std::vector<std::string>{"Open System", "Shared Key", "WPA-PSK"}))
        << "without AP_WPA2_ENABLE no WPA2";
    EXPECT_EQ(Text(IDCANCEL), "&Cancel");
    EXPECT_EQ(std::string(g_DhcpServerIp), "192.168.159.1");
    page_.ShowWindow(SW_HIDE);
    EXPECT_FALSE(g_EditorOrApBusy);
}

TEST_F(SoftApTest, AStoredWpa2ProfileShowsNoEntryUnlessWpa2IsAllowed)
{
    LoadAPProfile(&g_ApProfile);
    g_ApProfile.SetPrivacy(1);
    g_ApProfile.SetAuthMode(kAuthWpa2);
    std::strcpy(g_ApProfile.Passphrase, "stored secret");
    SaveAPProfile(&g_ApProfile);
    // The order matters: the loop has to end with WPA2 allowed, because the checks after it need
    // the stored WPA2 entry on show.
    for (const char* allowed : {"0", "1"}) {
        SCOPED_TRACE(allowed);
        SetSwitch("AP_WPA2_ENABLE", allowed);
        page_.ShowWindow(SW_HIDE);
        page_.ShowWindow(SW_SHOW);
        // WPA2-PSK comes fourth, after Open System, Shared Key and WPA-PSK, hence 3. When it is
        // not listed the box has no selection (-1) instead of falling back to Open System, which
        // would misstate the stored profile.
        EXPECT_EQ(Chosen(IDC_AUTH), allowed[0] == '1' ? 3 : -1);
    }
    EXPECT_FALSE(::IsWindowEnabled(Handle(IDC_CONFIRM_KEY))) << "a stored passphrase";
    ::SendMessageA(Handle(IDC_NETWORK_KEY), WM_SETFOCUS, 0, 0);
    // Entering the key field begins a new key: the field is emptied and the confirmation, closed
    // while the stored passphrase stands, opens.
    page_.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_NETWORK_KEY, EN_SETFOCUS), reinterpret_cast<LPARAM>(Handle(IDC_NETWORK_KEY)));
    EXPECT_EQ(Text(IDC_NETWORK_KEY), "");
    EXPECT_TRUE(::IsWindowEnabled(Handle(IDC_CONFIRM_KEY)));
}

// ---- WEP keys ------------------------------------------------------------------------------

TEST_F(SoftApTest, AsciiKeysAreHexAndAKeyIndexChangeKeepsTheCommittedKey)
{
    Choose(IDC_AUTH, "Shared Key");
    Click(IDC_ASCII);
    Type(IDC_KEY_TEXT, "abc");
    // The bytes 0x61, 0x62 and 0x63 give two digits each. The confirmation is filled along with
    // the key, so a key entered as text needs no second typing.
    EXPECT_EQ(Text(IDC_WEP_KEY), "616263");
    EXPECT_EQ(Text(IDC_WEP_CONFIRM), "616263");

    // Type only adds characters, so the earlier "abc" has to be removed first.
    SetText(IDC_KEY_TEXT, "");
    Type(IDC_KEY_TEXT, "abcde");
    // Moving to another key index clears the entry field, so the value seen on coming back must be
    // the one kept for key 1, not leftover text.
    Select(IDC_KEY_INDEX, 1);
    EXPECT_EQ(Text(IDC_KEY_TEXT), "");
    Select(IDC_KEY_INDEX, 0);
    EXPECT_EQ(Text(IDC_WEP_KEY), "6162636465") << "key 1 kept what was typed for it";
}

TEST_F(SoftApTest, PassphraseOnAndOffKeepsTheGeneratedKeys)
{
    Choose(IDC_AUTH, "Shared Key");
    Click(IDC_PASSPHRASE);
    SetText(IDC_KEY_TEXT, "generate me");
    std::string generated = Text(IDC_WEP_KEY);
    // Ten digits are the five bytes of a 40-bit WEP key. This is an assertion because with an
    // empty string the comparisons below would pass without proving anything.
    ASSERT_EQ(generated.size(), 10u);
    Click(IDC_PASSPHRASE);
    EXPECT_EQ(Text(IDC_WEP_KEY), generated);
    // Going to the third key and back makes the page reload the first one from what it kept, a
    // stronger check than reading a field that was never changed.
    Select(IDC_KEY_INDEX, 2);
    Select(IDC_KEY_INDEX, 0);
    EXPECT_EQ(Text(IDC_WEP_KEY), generated);
}

// ---- OK ------------------------------------------------------------------------------------

TEST_F(SoftApTest, OkStoresTheServerAddressTheRangeAndTheSealedProfileAndShares)
{
    ReadyForOk();
    UseWpa2("correct horse battery", "correct horse battery");
    SetServer(192, 168, 0, 1);
    EXPECT_TRUE(PressOk().empty());
    EXPECT_EQ(Setting("DHCPServIP"), "192.168.0.1");
    // The range starts one above the server's own address and runs to .254, so server .1 leases .2
    // to .254.
    EXPECT_EQ(Setting("DHCPHeadRange"), "192.168.0.2");
    EXPECT_EQ(Setting("DHCPLastRange"), "192.168.0.254");
    EXPECT_EQ(std::string(g_DhcpServerIp), "192.168.0.1");
    // The refresh had picked Mobile, yet OK shares item 0, the one selected by hand. That
    // selection also has to survive the hiding and showing in UseWpa2.
    EXPECT_EQ(recorder_.calls, (std::vector<std::string>{"Public Local Area Connection"}));
    EXPECT_TRUE(g_ApSettingsApplied);
    EXPECT_FALSE(g_EditorOrApBusy);

    // Reading into a fresh record checks what was really stored, not what the page left in
    // g_ApProfile.
    ProfileRecord stored = {};
    LoadAPProfile(&stored);
    EXPECT_EQ(stored.AuthMode(), kAuthWpa2);
    // 64 is 0x40, the key management value that also marks WPA2 in the survey records of the rules
    // test.
    EXPECT_EQ(stored.KeyManagement, 64);
    EXPECT_STREQ(stored.Passphrase, "correct horse battery");
    EXPECT_EQ(stored.DefaultKeyId, 0);
}

TEST_F(SoftApTest, UnusableServerAddressesAreRefusedAndNothingIsWritten)
{
    ReadyForOk();
    const BYTE cases[][4] = {{0, 0, 0, 0}, {127, 0, 0, 1}, {224, 0, 0, 1}, {10, 0, 0, 0}, {10, 0, 0, 254},
                             {10, 0, 0, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c[0]) + "." + std::to_string(c[3]));
        SetServer(c[0], c[1], c[2], c[3]);
        EXPECT_EQ(PressOk().size(), 1u);
        // The setting is never cleared between cases, so a write by one of them would also show up
        // in those after it.
        EXPECT_EQ(Setting("DHCPServIP"), "");
        EXPECT_TRUE(recorder_.calls.empty());
    }
}

TEST_F(SoftApTest, ValidationRefusesWhatCannotBeStored)
{
    struct Case {
        const char* name;
        const char* auth;
        std::string key, confirm;
        const char* message;  // the start of the box's text
    } cases[] = {
        {"mismatch", "WPA-PSK", "12345678", "12345679", "Confirm network key does not match"},
        {"short", "WPA-PSK", "1234567", "1234567", "You must set key with 8"},
        {"64 not hex", "WPA-PSK", std::string(63, 'a') + "g", std::string(63, 'a') + "g", "WPA(2)-PSK passphrase invalid"},
        {"WEP 9 digits", "Shared Key", "123456789", "123456789", "The network password needs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadyForOk();
        Choose(IDC_AUTH, c.auth);
        // WEP has its own pair of key and confirmation fields, separate from the pair used for the
        // WPA kinds.
        int key = std::string(c.auth) == "Shared Key" ? IDC_WEP_KEY : IDC_NETWORK_KEY;
        SetText(key, c.key);
        SetText(key == IDC_WEP_KEY ? IDC_WEP_CONFIRM : IDC_CONFIRM_KEY, c.confirm);
        std::vector<std::string> texts = PressOk();
        ASSERT_EQ(texts.size(), 1u);
        // Finding the text at position 0 with a search that starts there means "begins with"; the
        // rest of the message is left open.
        EXPECT_EQ(texts[0].rfind(c.message, 0), 0u) << texts[0];
        EXPECT_EQ(Setting("DHCPServIP"), "");
    }
}

TEST_F(SoftApTest, NoConnectionSelectedAsksForOne)
{
    ReadyForOk();
    // Item -1 applies the change to all items, and a state of 0 under the selected mask clears the
    // selection.
    ListView_SetItemState(Handle(IDC_AP_CONNECTIONS), -1, 0, LVIS_SELECTED);
    EXPECT_EQ(PressOk(), (std::vector<std::string>{"No internet connection is selected!"}));
    EXPECT_EQ(page_.SelectedEntry(), -1);
}

TEST_F(SoftApTest, NetshDeletesOnlyAWellFormedOldAddressOnNewerWindows)
{
    char temp[MAX_PATH] = {};
    ::GetTempPathA(sizeof temp, temp);
    // Child processes inherit the environment, so the recorder program learns from this variable
    // where to write its command line.
    const std::string record = folder_ + "netsh.txt";
    ::SetEnvironmentVariableA("TANDREL_ARG_RECORD", record.c_str());
    char exe[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, exe, sizeof exe);
    // The recorder program is expected in the same folder as the test program, so everything after
    // the last backslash is replaced.
    std::string recorder = exe;
    recorder = recorder.substr(0, recorder.rfind('\\') + 1) + "arg_recorder.exe";
    SetChildProgramRedirect(recorder);
    const std::string netsh = "\"" + SystemProgramPath("netsh.exe") + "\" ";
    // The same deletion is expected twice, without and with gateway=all, and in the sorted order
    // that FileText produces.
    const std::string two = netsh +
                            "interface ipv4 delete address name=\"Wireless Network Connection 2\" address=192.168.159.1\n" +
                            netsh +
                            "interface ipv4 delete address name=\"Wireless Network Connection 2\" address=192.168.159.1 "
                            "gateway=all\n";
    struct Case {
        const char* name;
        int os;
        const char* oldAddress;
        std::string expected;
    } cases[] = {
        {"XP", 104, "192.168.159.1", ""},
        {"Windows 7", 109, "192.168.159.1", two},
        {"old address not an address", 109, "1.2.3.4 & x", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::DeleteFileA(record.c_str());
        ReadyForOk();
        g_OsCode = c.os;
        // OK overwrites this address with the new server address, so the old one has to be set
        // again for each case, just before OK.
        std::snprintf(g_DhcpServerIp, sizeof g_DhcpServerIp, "%s", c.oldAddress);
        Choose(IDC_AUTH, "Open System");
        Select(IDC_ENCRYPTION, 0);
        SetServer(192, 168, 7, 1);
        EXPECT_TRUE(PressOk().empty());
        // The programs run on their own after OK returns, so the expected lines are waited for, up
        // to 20 seconds.
        if (!c.expected.empty())
            EXPECT_TRUE(WaitFor([&] { return FileText(record) == c.expected; }, 20000)) << FileText(record);
        else
            EXPECT_EQ(FileText(record), "");
    }

    // A connection name with a quote runs nothing.
    ::DeleteFileA(record.c_str());
    ReadyForOk();
    Sim_ApplyScenario("[Adapter1]\nConnection=Bad\" name\n");
    // The system code is still 109 from the last case and the old address is well formed again, so
    // the quote in the name is the only reason left for running nothing. Inside name="..." it
    // would end the argument early.
    std::snprintf(g_DhcpServerIp, sizeof g_DhcpServerIp, "192.168.159.1");
    Choose(IDC_AUTH, "Open System");
    SetServer(192, 168, 8, 1);
    EXPECT_TRUE(PressOk().empty());
    EXPECT_EQ(FileText(record), "");
}

// ---- the connection refresh ---------------------------------------------------------------

TEST_F(SoftApTest, TheRefreshListsUsableConnectionsAndSharesThePickedOne)
{
    ::SendMessageA(Handle(IDC_AP_MODE), BM_SETCHECK, BST_CHECKED, 0);
    // The box is on but the profile's network is not on the air yet, so even a full enumeration
    // must list and share nothing.
    Refresh();
    EXPECT_EQ(page_.UsableCount(), 0) << "not yet the profile's access point";
    EXPECT_TRUE(recorder_.calls.empty());

    BeaconTheProfile();
    Refresh();
    ASSERT_EQ(ListView_GetItemCount(Handle(IDC_AP_CONNECTIONS)), 3) << "FireWire is never listed";
    EXPECT_EQ(ItemText(0, 0), "Local Area Connection");
    EXPECT_EQ(ItemText(1, 1), "USB 3G Modem");
    // Neither a fastest nor a shared connection is known here, so the modem rule decides and
    // passes over Local Area Connection, although that is connected and listed first.
    EXPECT_EQ(recorder_.calls, (std::vector<std::string>{"Public Mobile"})) << "the 3G modem comes first";
    EXPECT_EQ(page_.SelectedEntry(), 1);
    EXPECT_EQ(ItemImage(0), kImageConnected);
    EXPECT_EQ(ItemImage(1), kImageChosen);
    EXPECT_EQ(ItemImage(2), kImageNotConnected);
    // The page marks its own pick by the item's image and leaves the list's selection to the user.
    EXPECT_EQ(ListView_GetNextItem(Handle(IDC_AP_CONNECTIONS), -1, LVNI_SELECTED), -1);
    EXPECT_FALSE(g_IcsRefreshBusy);

    // The fastest connection wins over the modem.
    Sim_ApplyScenario("[World]\nHiSpeedConnection=Local Area Connection\n");
    recorder_.calls.clear();
    Refresh();
    EXPECT_EQ(recorder_.calls, (std::vector<std::string>{"Public Local Area Connection"}));
}

TEST_F(SoftApTest, TheRefreshLeavesABusyFlagItDidNotSet)
{
    // An unsignalled event and a raised flag stand for sharing work started elsewhere. The refresh
    // has to leave that flag to its owner, and OK stays disabled meanwhile.
    g_PublicNicIdle.ResetEvent();
    g_IcsRefreshBusy = true;
    page_.RefreshIcsConnections(false);
    EXPECT_TRUE(g_IcsRefreshBusy);
    EXPECT_FALSE(::IsWindowEnabled(Handle(IDOK)));
    // Both are put back here so that taking down the page does not meet sharing work that seems to
    // be running.
    g_PublicNicIdle.SetEvent();
    g_IcsRefreshBusy = false;
}

TEST_F(SoftApTest, TheDhcpServerProgramStartsOnlyForSharingOnTheServerAddress)
{
    struct Case {
        const char* name;
        const char* doIcs;
        const char* serverIp;
        bool starts;
    } cases[] = {
        {"sharing, address held", "1", nullptr, true},
        {"no sharing", "0", nullptr, false},
        {"another address", "1", "10.9.9.9", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSetting("DoICS", c.doIcs);
        char ip[32] = {};
        Sim_GetState(0, "ip", ip, sizeof ip);
        std::snprintf(g_DhcpServerIp, sizeof g_DhcpServerIp, "%s", c.serverIp ? c.serverIp : ip);
        recorder_.calls.clear();
        EXPECT_EQ(StartDhcpHelperForIcs(recorder_), c.starts);
        // Only the number of calls is checked; the option handed to the server program is not this
        // test's concern.
        EXPECT_EQ(recorder_.calls.size(), c.starts ? 1u : 0u);
    }
}

// ---- the access point's switch ------------------------------------------------------------

TEST_F(SoftApTest, TheSwitchRecordsTheModeAndStartsTheSwitchUnlessOneRuns)
{
    Click(IDC_AP_MODE);
    EXPECT_EQ(g_SwMode, 2);
    EXPECT_EQ(Setting("nAPtype"), "1");
    EXPECT_EQ(recorder_.calls, (std::vector<std::string>{"AP"}));

    // A raised bStopTimer stands for a switch already running. The click must then be undone: the
    // box returns to checked and the mode, the adapter and the recorder see nothing.
    bStopTimer = true;
    Sim_ClearCalls();
    Click(IDC_AP_MODE);
    EXPECT_EQ(::SendMessageA(Handle(IDC_AP_MODE), BM_GETCHECK, 0, 0), BST_CHECKED) << "the box went back";
    EXPECT_EQ(g_SwMode, 2);
    // -1 means the call was not found; the record was cleared before the click, so earlier calls
    // cannot count.
    EXPECT_EQ(Sim_FindCall("QV_Disassociate", 0), -1);
    bStopTimer = false;

    // The box was still on after the refused click, so this one turns it off. The two entries
    // below also prove that the refused click started no switch.
    Click(IDC_AP_MODE);
    EXPECT_EQ(g_SwMode, 1);
    EXPECT_EQ(Setting("nAPtype"), "0");
    EXPECT_EQ(recorder_.calls, (std::vector<std::string>{"AP", "Station"}));
}

TEST_F(SoftApTest, OffEndsTheSharingSetUpAndSwitchesOnceItLetGo)
{
    ::SendMessageA(Handle(IDC_AP_MODE), BM_SETCHECK, BST_CHECKED, 0);
    g_PublicNicIdle.ResetEvent();
    // Told to end, the set-up lets go by itself later; meanwhile the box is clicked again.
    struct ClickAgain : Recorder {
        HWND box = nullptr;
        void CancelPublicNic() override
        {
            // Both actions are queued behind the running click handler, the second click first and
            // the event after it. The handler thus meets the click while it still waits for the
            // set-up to let go; setting the event directly would end the wait too early to test
            // that.
            Recorder::CancelPublicNic();
            ::PostMessageA(box, BM_CLICK, 0, 0);
            CWnd::PostCall(box, [] { g_PublicNicIdle.SetEvent(); });
        }
    } recorder;
    recorder.box = Handle(IDC_AP_MODE);
    page_.SetSwitching(&recorder);
    Click(IDC_AP_MODE);
    // One entry of each kind shows that the second click neither cancelled nor switched again.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"Cancel", "Station"}));
    EXPECT_EQ(::SendMessageA(Handle(IDC_AP_MODE), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(g_SwMode, 1);
    // The local recorder ends with this test while the page lives on until TearDown, so the page
    // must not keep pointing to it.
    page_.SetSwitching(&recorder_);
}

TEST_F(SoftApTest, ScreenshotsOfThePageOffAndOn)
{
    Settle();
    CaptureWindow(page_.m_hWnd).Save("softap_off");
    ::SendMessageA(Handle(IDC_AP_MODE), BM_SETCHECK, BST_CHECKED, 0);
    BeaconTheProfile();
    Refresh();
    Settle();
    Screenshot on = CaptureWindow(page_.m_hWnd);
    on.Save("softap_on");
    EXPECT_TRUE(::IsWindowEnabled(Handle(IDC_SSID)));
}

// The fields that show typed text are tall enough for their font: an underscore shows.
TEST_F(SoftApTest, TheTextFieldsShowTheUnderscore)
{
    for (int id : {IDC_SSID, IDC_KEY_TEXT}) {
        SCOPED_TRACE(id);
        HWND edit = Handle(id);
        SetText(id, "vm_AP");
        Settle();
        // In "vm_AP" the underscore is character 2 and 'A' is character 3, so their left edges
        // bound the columns to inspect.
        const LRESULT underscore = ::SendMessageA(edit, EM_POSFROMCHAR, 2, 0);
        const LRESULT next = ::SendMessageA(edit, EM_POSFROMCHAR, 3, 0);
        // The cast keeps negative coordinates negative. The margins leave out the edges of the
        // neighbouring letters: with the underscore at 20 and 'A' at 28, columns 21 to 26 are
        // examined.
        const int from = static_cast<short>(LOWORD(underscore)) + 1, to = static_cast<short>(LOWORD(next)) - 2;
        ASSERT_LT(from, to);
        Screenshot shot = CaptureWindow(edit);
        shot.Save(id == IDC_SSID ? "softap_ssid" : "softap_key_text");
        int ink = 0;
        // Those columns hold only the underscore, so the full height can be searched. A pixel with
        // red below 0xC0 counts as ink, which leaves out a light background; in a field too short
        // for its font the stroke is cut off and the count stays 0.
        for (int x = from; x <= to; ++x)
            for (int y = 0; y < shot.height; ++y)
                ink += GetRValue(shot.At(x, y)) < 0xC0;
        EXPECT_GT(ink, 0) << "nothing drawn between 'm' and 'A' in columns " << from << "-" << to;
    }
}
