// Tandrel.exe's survey page with a dozen networks in the air: the list sorted with its
// security texts and the linked row marked; and the road of one request, from a
// double-click on a secured network through the simple editor to a stored, linked default.
// The test reads and selects the program's list rows through memory of that process.
#include "engine/Globals.h"
#include "engine/ProfileStore.h"
#include "resources/resource.h"
#include "sim/SimControl.h"
#include "tests/support/E2EWorld.h"
#include "tests/support/ProfileRecords.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/WindowTest.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {
// Starts the real program on a simulated world and works it from outside, through window messages,
// while the results are read from its windows, the world's call log and the registry. The fixture
// lays out the networks and one stored default before the start, because the program must find
// both when it comes up. Each test then opens the survey page and goes on from its filled list.
// RemoteList carries the list view structures across the process border.
constexpr char kDriverPath[] = "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972}\\0043";
constexpr DWORD kDeadline = 60000;  // a busy machine runs the program's ticks late

// The entries are picked for their edge cases: Alpha and alpha differ only in case, two access
// points share the name Office, and channels 11 and 36 tell a sort by number from a sort by text.
// OpenSurvey and the overlay loop count on exactly 12 networks.
const char kAir[] =
    "[Network1]\nSsid=Zeta\nBssid=00:1A:2B:3C:00:01\nChannel=6\nSignal=80\nSecurity=open\n"
    "[Network2]\nSsid=Alpha\nBssid=00:1A:2B:3C:00:02\nChannel=6\nSignal=70\nSecurity=wep\nKey=1234567890\n"
    "[Network3]\nSsid=alpha\nBssid=00:1A:2B:3C:00:03\nChannel=6\nSignal=60\nSecurity=wpa2-psk\nCipher=aes\n"
    "Passphrase=secret123\n"
    "[Network4]\nSsid=Mixed\nBssid=00:1A:2B:3C:00:04\nChannel=1\nSignal=90\nSecurity=wpa-mixed-psk\n"
    "Cipher=tkip+aes\nPassphrase=mixed-secret\n"
    "[Network5]\nSsid=Eleven\nBssid=00:1A:2B:3C:00:05\nChannel=11\nSignal=50\nSecurity=open\n"
    "[Network6]\nSsid=Linked\nBssid=00:1A:2B:3C:00:06\nChannel=3\nSignal=40\nSecurity=open\n"
    "[Network7]\nSsid=Cell\nBssid=02:1A:2B:3C:00:07\nChannel=9\nSignal=50\nType=adhoc\nSecurity=open\n"
    "[Network8]\nSsid=Office\nBssid=00:1A:2B:3C:00:08\nChannel=2\nSignal=66\nSecurity=wpa2-8021x\nEap=peap\n"
    "[Network9]\nSsid=Office\nBssid=00:1A:2B:3C:00:09\nChannel=2\nSignal=45\nSecurity=wpa-8021x\nEap=peap\n"
    "[Network10]\nSsid=Band\nBssid=00:1A:2B:3C:00:0A\nChannel=36\nSignal=77\nSecurity=open\n"
    "[Network11]\nSsid=Backyard\nBssid=00:1A:2B:3C:00:0B\nChannel=4\nSignal=60\nSecurity=open\n"
    "[Network12]\nSsid=A&B\nBssid=00:1A:2B:3C:00:0C\nChannel=5\nSignal=55\nSecurity=open\n";

using ::Eventually;
// This overload would hide the global function from the code in this namespace; the
// using-declaration above keeps the form with its own time limit callable.
bool Eventually(const std::function<bool()>& condition)
{
    return ::Eventually(condition, kDeadline);
}

// A list view of another process, through a block of that process's memory.
class RemoteList {
public:
    RemoteList(HANDLE process, HWND list) : process_(process), list_(list)
    {
        // The list reads the pointers in these messages as addresses of its own process, so the
        // structures have to lie there and not in the test.
        block_ = ::VirtualAllocEx(process_, nullptr, kBlock, MEM_COMMIT, PAGE_READWRITE);
    }
    ~RemoteList()
    {
        if (block_)
            ::VirtualFreeEx(process_, block_, 0, MEM_RELEASE);
    }
    // A copy would free the same block a second time.
    RemoteList(const RemoteList&) = delete;
    RemoteList& operator=(const RemoteList&) = delete;

    int Count() const { return static_cast<int>(::SendMessageA(list_, LVM_GETITEMCOUNT, 0, 0)); }
    UINT Overlay(int row) const
    {
        // The overlay image index sits in bits 8 to 11 of the item state: 0x0100 becomes 1, and 0
        // means no overlay. The state comes back as the message result, so the block is not
        // needed.
        return static_cast<UINT>(::SendMessageA(list_, LVM_GETITEMSTATE, row, LVIS_OVERLAYMASK)) >> 8;
    }
    std::string Text(int row, int column) const
    {
        LVITEMA item = {};
        item.iSubItem = column;
        // The text goes right behind the structure in the same block. This address is valid only
        // in the program's process, so the test reads it back with ReadProcessMemory.
        item.pszText = static_cast<char*>(block_) + sizeof item;
        item.cchTextMax = kBlock - sizeof item;
        Put(&item, sizeof item);
        ::SendMessageA(list_, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(block_));
        // Zeroed and filled with at most 255 bytes, so the copy ends in a null even though the
        // whole length is read every time.
        char text[256] = {};
        ::ReadProcessMemory(process_, item.pszText, text, sizeof text - 1, nullptr);
        return text;
    }
    std::vector<std::string> Column(int column) const
    {
        std::vector<std::string> texts;
        for (int i = 0; i < Count(); ++i)
            texts.push_back(Text(i, column));
        return texts;
    }
    // Compares exactly, so Alpha does not find alpha. An empty bssid takes the first row with the
    // name, which for Office is just one of two; -1 means no such row.
    int RowOf(const std::string& ssid, const std::string& bssid) const
    {
        for (int i = 0; i < Count(); ++i)
            if (Text(i, 0) == ssid && (bssid.empty() || Text(i, 5) == bssid))
                return i;
        return -1;
    }
    // The row's rectangle (LVIR_BOUNDS or LVIR_ICON) in the list's client area.
    RECT Rect(int row, int part) const
    {
        // LVM_GETITEMRECT expects the wanted part in the left member and then overwrites the
        // structure with the rectangle.
        RECT r = {part, 0, 0, 0};
        Put(&r, sizeof r);
        ::SendMessageA(list_, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(block_));
        ::ReadProcessMemory(process_, block_, &r, sizeof r, nullptr);
        return r;
    }
    // Selects the row alone and double-clicks it as the mouse does.
    void DoubleClick(int row) const
    {
        LVITEMA state = {};
        // The mask with an empty state, sent to row -1, clears selection and focus on all rows
        // before the one row gets them.
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        Put(&state, sizeof state);
        ::SendMessageA(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(block_));
        state.state = LVIS_SELECTED | LVIS_FOCUSED;
        Put(&state, sizeof state);
        ::SendMessageA(list_, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(block_));
        RECT r = Rect(row, LVIR_LABEL);
        // A point 5 pixels into the label at half the row's height: top 40 and bottom 58 give y =
        // 49. The clicks are posted, so the test does not wait inside the program's handling of
        // them.
        LPARAM at = MAKELPARAM(r.left + 5, (r.top + r.bottom) / 2);
        ::PostMessageA(list_, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
        ::PostMessageA(list_, WM_LBUTTONUP, 0, at);
    }

private:
    static constexpr SIZE_T kBlock = 1024;
    // Every use starts at the beginning of the block and overwrites the last one, so an answer has
    // to be read back before the next Put.
    void Put(const void* data, SIZE_T size) const { ::WriteProcessMemory(process_, block_, data, size, nullptr); }
    HANDLE process_;
    HWND list_;
    void* block_ = nullptr;
};

class SurveyE2E : public testing::Test {
protected:
    void SetUp() override
    {
        std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
        // The process id separates test runs, and the first 16 letters of the name separate the
        // four tests here.
        std::string unique = std::to_string(::GetCurrentProcessId()) + test.substr(0, 16);
        folder_ = std::make_unique<ProgramFolder>("Survey" + unique);
        title_ = "Tandrel survey " + unique;
        folder_->WriteFile("text.file", "[WLan Utility]\r\nTandrelTitle=" + title_ + "\r\nModel_Name=TQ318n\r\n");
        // The name has to match the world ProgramFolder starts the program on, or the two
        // processes would not share calls and state.
        ASSERT_TRUE(Sim_OpenWorld(("E2E-" + std::to_string(::GetCurrentProcessId())).c_str()));
        const std::string scenario = std::string("[World]\nTimeScale=0.05\n[Adapter1]\n") +
                                     "Name={0C6E3B7A-1F2D-4E5A-8B9C-7D6E5F4A3B22}\nMode=station\nDriverPath=" +
                                     kDriverPath + "\n" + kAir;
        ASSERT_TRUE(Sim_ResetWorld(scenario.c_str()));

        // The stored default: the open network Linked.
        g_InstallName = folder_->InstallName();
        // The same path stands in the scenario's DriverPath, so the profile written here belongs
        // to the adapter the program will find.
        std::snprintf(g_DriverPath, sizeof g_DriverPath, "%s", kDriverPath);
        ProfileRecord linked = OpenProfile("Linked", "Linked", 3);
        linked.SetDefault(1);
        WriteProfileList(&linked, 1);

        process_ = folder_->Start();
        ASSERT_NE(process_, nullptr);
        window_ = WaitForWindow(title_, ::GetProcessId(process_), 30000);
        ASSERT_NE(window_, nullptr) << "no window titled " << title_;
        // Nothing has been clicked yet, so this link can only come from the stored default.
        // Waiting for it gives every test the same starting point.
        ASSERT_TRUE(Eventually([] { return World("link.ssid") == "Linked"; })) << "not linked\n" << LastCalls();
        survey_ = PageWith(IDC_SURVEY_LIST);
        profile_ = PageWith(IDC_PROFILE_LIST);
        editor_ = PageWith(IDC_SIMPLE_KEY);
        status_ = PageWith(IDC_STATUS_RENEW);
        ASSERT_TRUE(survey_ && profile_ && editor_);
        list_ = std::make_unique<RemoteList>(process_, ::GetDlgItem(survey_, IDC_SURVEY_LIST));
    }
    void TearDown() override
    {
        // The remote block is freed while the program still runs, and the folder goes only after
        // the wait for its exit. TearDown also runs when SetUp stopped half-way, hence the checks
        // on the window and the process.
        list_.reset();
        if (window_ && ::IsWindow(window_))
            ::PostMessageA(window_, 0x7E7, 0, 0);
        if (process_)
            WaitForExit(process_, 15000);
        folder_.reset();
    }

    // The main window's page that holds the control.
    HWND PageWith(int id) const
    {
        // Passing the last child back in continues the search behind it. "#32770" is the window
        // class of dialogs, which the pages are.
        for (HWND child = nullptr; (child = ::FindWindowExA(window_, child, "#32770", nullptr));) {
            if (::GetDlgItem(child, id))
                return child;
        }
        return nullptr;
    }
    // The survey page shown and its survey ended with every network listed.
    void OpenSurvey()
    {
        HWND button = ::GetDlgItem(window_, IDC_SURVEY_BUTTON);
        ::PostMessageA(window_, WM_COMMAND, MAKEWPARAM(IDC_SURVEY_BUTTON, BN_CLICKED), reinterpret_cast<LPARAM>(button));
        // The count alone could be met before the sort. The scenario begins with Zeta on channel
        // 6, so channel 1 in the top row shows that the order is in place.
        ASSERT_TRUE(Eventually([&] { return ::IsWindowVisible(survey_) && list_->Count() == 12 && list_->Text(0, 3) == "1"; }))
            << "the survey listed " << list_->Count() << " rows";
    }
    // Double-clicks the network's row until it is taken (a survey still ending ignores it):
    // the editor shows, or the world links the network.
    bool DoubleClickUntilTaken(const std::string& ssid)
    {
        // Only calls from here on count; a link to the same network made earlier in the test must
        // not pass for an answer to this double-click.
        const int before = Sim_GetCallCount();
        const std::string call = "QV_SetSSID(\"" + ssid + "\")";
        auto taken = [&] { return ::IsWindowVisible(editor_) || Sim_FindCall(call.c_str(), before) >= 0; };
        // Up to 30 rounds of 2 seconds each, about a minute in all. The row is looked up again
        // every time, since a survey may have moved it.
        for (int round = 0; round < 30 && !taken(); ++round) {
            const int row = list_->RowOf(ssid, "");
            if (row >= 0 && ::IsWindowVisible(survey_))
                list_->DoubleClick(row);
            Eventually(taken, 2000);
        }
        return taken();
    }
    // Types the key into the simple editor and presses OK.
    void EnterKeyAndOk(const char* key)
    {
        // A failed ASSERT leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
        // to stop the test as well.
        ASSERT_TRUE(Eventually([&] { return ::IsWindowVisible(editor_) != FALSE; }));
        HWND edit = ::GetDlgItem(editor_, IDC_SIMPLE_KEY);
        ASSERT_TRUE(::IsWindowVisible(edit)) << "not the simple view";
        ::SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(key));
        ::PostMessageA(editor_, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(editor_, IDOK)));
        ASSERT_TRUE(Eventually([&] { return !::IsWindowVisible(editor_); })) << "the editor stayed";
    }
    static std::vector<ProfileRecord> Stored()
    {
        std::vector<ProfileRecord> records(kMaxProfiles);
        // The buffer has room for the largest list and is then cut to the number of records read.
        records.resize(static_cast<size_t>(ReadProfileList(records.data())));
        return records;
    }
    // The result points into the caller's vector and holds only as long as that vector is
    // unchanged; nullptr means the name is not stored.
    static const ProfileRecord* Find(const std::vector<ProfileRecord>& records, const char* ssid)
    {
        for (const ProfileRecord& r : records)
            if (std::string(r.Ssid) == ssid)
                return &r;
        return nullptr;
    }

    std::unique_ptr<ProgramFolder> folder_;
    std::string title_;
    HANDLE process_ = nullptr;
    HWND window_ = nullptr, survey_ = nullptr, profile_ = nullptr, editor_ = nullptr, status_ = nullptr;
    std::unique_ptr<RemoteList> list_;
};
}  // namespace

TEST_F(SurveyE2E, ListsTheAirSortedWithSecurityTextsAndTheLinkedRowMarked)
{
    ASSERT_NO_FATAL_FAILURE(OpenSurvey());
    // Channels sort as numbers, so 9 comes before 11. Within channel 6 the names follow in byte
    // order, capitals first: Alpha, Zeta, alpha, although Zeta has the strongest signal.
    EXPECT_EQ(list_->Column(0), (std::vector<std::string>{"Mixed", "Office", "Office", "Linked", "Backyard", "A&B",
                                                         "Alpha", "Zeta", "alpha", "Cell", "Eleven", "Band"}));
    EXPECT_EQ(list_->Column(3), (std::vector<std::string>{"1", "2", "2", "3", "4", "5", "6", "6", "6", "9", "11", "36"}));
    EXPECT_EQ(list_->Text(list_->RowOf("Zeta", ""), 2), "None");
    EXPECT_EQ(list_->Text(list_->RowOf("Alpha", ""), 2), "WEP");
    EXPECT_EQ(list_->Text(list_->RowOf("alpha", ""), 2), "WPA2 Pre-SharedKey - AES");
    EXPECT_EQ(list_->Text(list_->RowOf("Mixed", ""), 2), "WPA Pre-SharedKey/WPA2 Pre-SharedKey - TKIP/AES");
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // and leaves the cipher open.
    EXPECT_EQ(list_->Text(list_->RowOf("Office", "00:1A:2B:3C:00:08"), 2).rfind("WPA2 802.1x - ", 0), 0u);
    EXPECT_EQ(list_->Text(list_->RowOf("Cell", ""), 4), "IBSS");

    const int linked = list_->RowOf("Linked", "00:1A:2B:3C:00:06");
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(list_->Overlay(i), i == linked ? 1u : 0u) << i;

    // On the screen: the mark on the linked row's icon, none on its open neighbour's.
    HWND list = ::GetDlgItem(survey_, IDC_SURVEY_LIST);
    auto iconInWindow = [&](int row) {
        RECT r = list_->Rect(row, LVIR_ICON);
        ::MapWindowPoints(list, window_, reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    // Backyard is on channel 4 and so stands right below Linked on channel 3. A mark drawn on the
    // wrong row or over too large an area would show there.
    const RECT marked = iconInWindow(linked), plain = iconInWindow(list_->RowOf("Backyard", ""));
    // Painting may lag behind the list's state, so the capture is repeated until the mark is
    // visible or the deadline passes.
    Screenshot shot = CaptureWhen(window_, [&](const Screenshot& s) { return CountMarkGreens(s, marked) > 10; }, kDeadline);
    shot.Save("tandrel-survey-page");
    EXPECT_GT(CountMarkGreens(shot, marked), 10);
    EXPECT_EQ(CountMarkGreens(shot, plain), 0);
    RECT rows;
    ::GetWindowRect(list, &rows);
    ::MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&rows), 2);
    rows.top += 30;
    EXPECT_GT(shot.Count(rows, RGB(0x7E, 0x7E, 0x7E)), 50);  // the rows' grey text
}

TEST_F(SurveyE2E, TheRoadOfOneRequestFromADoubleClickToAStoredLinkedDefault)
{
    ASSERT_NO_FATAL_FAILURE(OpenSurvey());
    ASSERT_TRUE(DoubleClickUntilTaken("alpha")) << LastCalls();
    ASSERT_NO_FATAL_FAILURE(EnterKeyAndOk("secret123"));

    ASSERT_TRUE(Eventually([] { return World("link.ssid") == "alpha"; })) << "not associated\n" << LastCalls();
    // The address ending in 03 belongs to alpha; Alpha ends in 02, so this catches a link that
    // ignored the letter case.
    EXPECT_EQ(World("link.bssid"), "00:1A:2B:3C:00:03");
    ASSERT_TRUE(Eventually([&] { return ::IsWindowVisible(status_) != FALSE; })) << "no status page";
    EXPECT_FALSE(::IsWindowVisible(survey_));

    // Stored sealed as the default, the former default kept.
    std::vector<ProfileRecord> stored;
    // The link can be up before the profile is written. The condition fills the outer vector, so
    // the checks below work on the same reading that satisfied it.
    ASSERT_TRUE(Eventually([&] {
        stored = Stored();
        const ProfileRecord* alpha = Find(stored, "alpha");
        return alpha && alpha->Default();
    })) << "not stored as the default";
    EXPECT_EQ(stored.size(), 2u);
    EXPECT_STREQ(Find(stored, "alpha")->Passphrase, "secret123");
    // The default moves: the new record takes the mark and the old one stays in the list without
    // it.
    EXPECT_FALSE(Find(stored, "Linked")->Default());
    HKEY key;
    ASSERT_EQ(::RegOpenKeyExA(HKEY_LOCAL_MACHINE, ProfileKeyPath().c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    for (DWORD i = 0;; ++i) {
        char name[64];
        DWORD nameSize = sizeof name;
        std::vector<char> data(8192);
        // The call replaces the size with the length of the value, so both sizes are set afresh
        // for every value.
        DWORD size = static_cast<DWORD>(data.size());
        if (::RegEnumValueA(key, i, name, &nameSize, nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()), &size) !=
            ERROR_SUCCESS)
            break;
        // Built with its length, the string also covers the bytes after a null, where the key
        // could otherwise go unnoticed.
        EXPECT_EQ(std::string(data.data(), size).find("secret123"), std::string::npos) << name << " holds the key in the clear";
    }
    ::RegCloseKey(key);

    // The profile page marks it as the default.
    RemoteList profiles(process_, ::GetDlgItem(profile_, IDC_PROFILE_LIST));
    ASSERT_TRUE(Eventually([&] { return profiles.Count() == 2; }));
    const int row = profiles.RowOf("alpha", "");
    ASSERT_GE(row, 0);
    EXPECT_EQ(profiles.Overlay(row), 1u);
    // With exactly two rows, 1 - row is the other one: row 0 gives 1 and row 1 gives 0.
    EXPECT_EQ(profiles.Overlay(1 - row), 0u);
}

TEST_F(SurveyE2E, AMixedNetworkAsksForItsKeyOnceAndLinksItsStoredProfileAfterwards)
{
    ASSERT_NO_FATAL_FAILURE(OpenSurvey());
    ASSERT_TRUE(DoubleClickUntilTaken("Mixed")) << LastCalls();
    ASSERT_NO_FATAL_FAILURE(EnterKeyAndOk("mixed-secret"));
    ASSERT_TRUE(Eventually([] { return World("link.ssid") == "Mixed"; })) << "not associated\n" << LastCalls();
    std::vector<ProfileRecord> stored;
    // Without the stored record the second double-click would have to ask for the key again, so
    // the test waits for it here.
    ASSERT_TRUE(Eventually([&] {
        stored = Stored();
        return Find(stored, "Mixed") != nullptr;
    }));

    // The second double-click links the stored profile again without asking.
    ASSERT_NO_FATAL_FAILURE(OpenSurvey());
    const int before = Sim_GetCallCount();
    // This also succeeds when the editor opens, so the two checks below are what tell a direct
    // link from a new question.
    ASSERT_TRUE(DoubleClickUntilTaken("Mixed")) << LastCalls();
    EXPECT_FALSE(::IsWindowVisible(editor_)) << "asked for the key again";
    EXPECT_GE(Sim_FindCall("QV_SetSSID(\"Mixed\")", before), 0);
    EXPECT_TRUE(Eventually([] { return World("link.ssid") == "Mixed"; })) << LastCalls();
    // Linking again must not add a second record for the same network.
    EXPECT_EQ(Stored().size(), stored.size());
}

TEST_F(SurveyE2E, QuitWhileASurveyIsBlockedEndsWithinTheExitBound)
{
    ASSERT_NO_FATAL_FAILURE(OpenSurvey());
    const int before = Sim_GetCallCount();
    // Set only after OpenSurvey has its full list, so that the refresh below meets the block and
    // not the first survey.
    ASSERT_TRUE(Sim_SetFault("QV_SiteSurveyEx", SIM_FAULT_BLOCK, 1, 0));
    HWND refresh = ::GetDlgItem(survey_, IDC_SURVEY_REFRESH);
    ::PostMessageA(survey_, WM_COMMAND, MAKEWPARAM(IDC_SURVEY_REFRESH, BN_CLICKED), reinterpret_cast<LPARAM>(refresh));
    // Quit has to arrive while the survey hangs; once the call is in the log, the program has
    // entered it.
    ASSERT_TRUE(Eventually([&] { return Sim_FindCall("QV_SiteSurveyEx", before) >= 0; })) << "no survey";

    // The exit waits for the survey at most its bound (3 s, with 2.5 s for a link thread).
    constexpr UINT kTrayQuit = 32773;
    constexpr DWORD kBoundsMs = 2500 + 3000;
    const ULONGLONG start = ::GetTickCount64();
    ::PostMessageA(window_, WM_COMMAND, kTrayQuit, 0);
    // Four times the 5500 ms bound, 22 seconds, leaves room for a slow machine and still ends if
    // the program hangs.
    EXPECT_TRUE(WaitForExit(process_, 4 * kBoundsMs)) << "Quit waited for the blocked survey";
    // Starts at 1 so that a failed query cannot pass for a clean exit with 0.
    DWORD code = 1;
    ::GetExitCodeProcess(process_, &code);
    EXPECT_EQ(code, 0u) << "after " << ::GetTickCount64() - start << " ms";
    // The inner search gives the blocked call's index and the outer one starts just behind it:
    // found at 40, it looks from 41. A result of -1 means no further survey began during the exit.
    EXPECT_EQ(Sim_FindCall("QV_SiteSurveyEx", Sim_FindCall("QV_SiteSurveyEx", before) + 1), -1);
    // Released last, so the block holds for the whole wait.
    Sim_ReleaseFault("QV_SiteSurveyEx");
}
