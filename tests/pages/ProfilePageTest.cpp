// The profile list page, real and on a page host under Xvfb with the real editor: the add
// flows, the 100 cap on every road, the saves as the store sees them, the writer's copy,
// the matching against a surveyed network and the rows the operations act on.
#include "pages/WLanProfilePage.h"

#include "app/TandrelDlg.h"
#include "engine/Globals.h"
#include "engine/LinkThread.h"
#include "engine/ProfileStore.h"
#include "engine/VendorRecords.h"
#include "pages/NetworkProperty.h"
#include "resources/resource.h"
#include "tests/pages/PageTest.h"
#include "tests/support/ProfileRecords.h"
#include "tests/support/WindowTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace {
// Runs the list page and editor against a registry store of the test's own and follows a change to
// its ends: the rows and marks on screen, the page's array, the stored list and the linked
// profile. Seed writes a list and opens the page on it; the test then calls the page's methods
// while caught message boxes and timer steps answer the dialogs. Saves go through a writer that
// CountWrite counts and can hold, so WaitForSaves comes before the store is compared. The writer,
// countdown and current profile globals are shared with the page.
const char kWorld[] = "[World]\nTimeScale=0\n[Adapter1]\nName={6B1F0C2A-5D3E-4A7B-9C21-0E8F4A6D3B10}\n"
                      "Mac=00:0C:43:30:52:70\nMode=station\nChannels=1,6,11\n";

std::atomic<int> s_writes{0};
std::atomic<bool> s_hold{false};

// Counts first and then waits, so a test can see s_writes rise while the write is still held open.
// Both values are atomic because the writer runs beside the test's own thread.
void CountWrite(const ProfileRecord*, int)
{
    ++s_writes;
    while (s_hold)
        ::Sleep(5);
}

// The length is capped by the field, so a name that fills it without a closing null is not read
// past its end.
std::string Name(const ProfileRecord& r)
{
    return std::string(r.ProfileName, strnlen(r.ProfileName, sizeof r.ProfileName));
}

// The SSID follows from the name, B giving BNet, and the channel is 1; later checks use both to
// tell which record they are looking at.
ProfileRecord Profile(const std::string& name, bool isDefault = false)
{
    ProfileRecord r = OpenProfile(name.c_str(), (name + "Net").c_str(), 1);
    r.SetDefault(isDefault ? 1 : 0);
    return r;
}

class ProfilePageTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        // The process id keeps test runs side by side out of one another's registry keys.
        // InstallKey is built from this name, so it must be set before the tree is deleted or
        // filled.
        g_InstallName = "ProfilePageTest" + std::to_string(::GetCurrentProcessId());
        ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, InstallKey().c_str());
        StartAdapter(kWorld);
        HKEY key;
        ASSERT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE, ProfileKeyPath().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                    &key, nullptr), ERROR_SUCCESS);
        ::RegCloseKey(key);
        savedScale_ = GetTimeScale();
        SetTimeScale(0.02);
        ASSERT_TRUE(editor_.Create(IDD_NETWORK_PROPERTY, &host_));
        host_.Place(editor_);
        ASSERT_TRUE(page_.Create(IDD_PROFILE_PAGE, &host_));
        host_.Place(page_);
        page_.ShowWindow(SW_SHOW);
        g_pProfileEditor = &editor_;
        g_pProfilePage = &page_;
        g_EditorDone.SetEvent();
        // Makes the page read the store afresh instead of relying on a list from an earlier test.
        g_ProfileListRead = false;
        SetCurrentProfile(nullptr);
        s_writes = 0;
        s_hold = false;
        SetProfileListWriteHook(CountWrite);
    }
    void TearDown() override
    {
        // The order matters. A held writer would stay busy, so the hold goes first; the hook is
        // removed after the writer has finished, and the link thread stops while the page and
        // editor pointers are still set.
        s_hold = false;
        WaitFor([] { return !g_ProfileWriterBusy; });
        SetProfileListWriteHook(nullptr);
        StopLinkProfileThread();
        g_pProfileEditor = nullptr;
        g_pProfilePage = nullptr;
        SetTimeScale(savedScale_);
        ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, InstallKey().c_str());
        PageTest::TearDown();
    }
    static std::string InstallKey() { return "Software\\Tandrel\\" + g_InstallName; }

    // Stores the profiles and opens the page on them, as the main window does.
    void Seed(const std::vector<ProfileRecord>& records)
    {
        WriteProfileList(records.data(), static_cast<int>(records.size()));
        page_.UpdateProfileContent(true, false);
        // Starts the count afresh, so that the seeding is not taken for a save by the page.
        s_writes = 0;
    }
    void SeedNumbered(int count, int defaultIndex = 0)
    {
        std::vector<ProfileRecord> records;
        for (int i = 0; i < count; ++i)
            records.push_back(Profile("P" + std::to_string(i), i == defaultIndex));
        Seed(records);
    }
    std::vector<ProfileRecord> Stored()
    {
        std::vector<ProfileRecord> records(kMaxProfiles);
        records.resize(ReadProfileList(records.data()));
        return records;
    }
    std::vector<std::string> StoredNames()
    {
        std::vector<std::string> names;
        for (const ProfileRecord& r : Stored())
            names.push_back(Name(r));
        return names;
    }
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        for (int i = 0; i < List().GetItemCount(); ++i)
            rows.push_back(List().GetItemText(i, 0));
        return rows;
    }
    // The rows carrying the default mark.
    std::vector<std::string> MarkedRows()
    {
        std::vector<std::string> rows;
        for (int i = 0; i < List().GetItemCount(); ++i)
            if (List().GetItemOverlay(i) == 1)
                rows.push_back(List().GetItemText(i, 0));
        return rows;
    }
    std::vector<int> SelectedRows()
    {
        std::vector<int> rows;
        for (int i = List().GetNextItem(-1, LVNI_SELECTED); i >= 0; i = List().GetNextItem(i, LVNI_SELECTED))
            rows.push_back(i);
        return rows;
    }
    void Select(std::initializer_list<int> rows)
    {
        // Item -1 addresses the whole list, so old selections are cleared before the new rows are
        // selected one by one.
        List().SetItemState(-1, 0, LVIS_SELECTED);
        for (int row : rows)
            List().SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    }
    CListCtrl& List() { return *static_cast<CListCtrl*>(page_.GetDlgItem(IDC_PROFILE_LIST)); }
    std::string Linked()
    {
        ProfileRecord current;
        CopyCurrentProfile(&current);
        return Name(current);
    }
    // Until every save has been written, the deferred one included.
    void WaitForSaves()
    {
        ASSERT_TRUE(WaitFor([] {
            PumpMessages();
            // A value from 1 to 30 is a deferred save that has yet to run; 0 and values above 30
            // count as none pending. The copy makes both comparisons see one value, and the
            // pumping above lets window messages and timers through while the test waits.
            int countdown = g_ProfileSaveCountdown;
            return !g_ProfileWriterBusy && (countdown == 0 || countdown > 30);
        }));
    }
    // Looks at the editor's own style bit, because IsWindowVisible would also depend on its
    // parents being visible.
    bool EditorShown() { return (editor_.GetStyle() & WS_VISIBLE) != 0; }
    // Makes a step for TimerSteps. While the editor is hidden it presses nothing and returns
    // false, so it can be tried again; true says that the press was sent.
    std::function<bool()> PressInEditor(int id)
    {
        return [this, id] {
            if (!EditorShown())
                return false;
            editor_.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(editor_.GetDlgItem(id)->m_hWnd));
            return true;
        };
    }
    // The bar after each text keeps an empty one visible in the joined string.
    static std::string Texts(const std::vector<CaughtMessage>& messages)
    {
        std::string all;
        for (const CaughtMessage& m : messages)
            all += m.text + "|";
        return all;
    }

    CNetworkProperty editor_;
    CWLanProfilePage page_;
    double savedScale_ = 1;
};

// ---- the add flow -----------------------------------------------------------------------

struct AddCase {
    const char* name;
    int stored;                // P0 (the default), P1, ...
    bool nameExists;           // the record is named P0, else "New"
    bool fromSurvey;           // an open network from the survey: no editor
    std::vector<int> answers;  // to the overwrite question
    int editorOks;             // OK presses, one per showing, then Cancel
    bool result;
    int count;
    int shown;
    int saves;
    const char* message;       // part of the boxes' texts
};

class AddFlow : public ProfilePageTest, public testing::WithParamInterface<AddCase> {};

TEST_P(AddFlow, StoresLinksAndMarksAsAsked)
{
    const AddCase& c = GetParam();
    SeedNumbered(c.stored);
    // Channel 6 marks the added record, as the seeded ones are on channel 1. That is how an
    // overwrite is told from a refusal when the name is P0.
    ProfileRecord record = OpenProfile(c.nameExists ? "P0" : "New", "NewNet", 6);
    MessageBoxCatcher catcher(host_.m_hWnd, c.answers);
    // The steps must be ready before AddProfile, which stays inside its dialogs until they are
    // answered. The last step cancels, so a showing past the listed OKs still comes to an end.
    std::vector<std::function<bool()>> steps(c.editorOks, PressInEditor(IDOK));
    steps.push_back(PressInEditor(IDC_EDITOR_CANCEL));
    TimerSteps editor(steps);

    bool result = page_.AddProfile(&record, !c.fromSurvey, false);
    int shown = static_cast<int>(editor.Done());
    WaitForSaves();

    EXPECT_EQ(result, c.result);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(s_writes, c.saves);
    // An empty text is found in every string, so the rows with no message claim nothing about
    // boxes.
    EXPECT_NE(Texts(catcher.Caught()).find(c.message), std::string::npos) << Texts(catcher.Caught());
    std::vector<ProfileRecord> stored = Stored();
    ASSERT_EQ(static_cast<int>(stored.size()), c.count);
    EXPECT_EQ(Rows(), StoredNames());
    const std::string name = Name(record);
    int index = FindProfile(stored.data(), c.count, name.c_str());
    if (c.result) {
        ASSERT_GE(index, 0);
        EXPECT_EQ(stored[index].Channel, 6);
        EXPECT_EQ(MarkedRows(), std::vector<std::string>{name});
        EXPECT_EQ(FindDefaultProfile(stored.data(), c.count), index);
        EXPECT_EQ(SelectedRows(), std::vector<int>{index});
        EXPECT_EQ(Linked(), name);
        EXPECT_FALSE(page_.IsWindowVisible());
    } else {
        if (index >= 0)
            EXPECT_EQ(stored[index].Channel, 1);
        EXPECT_EQ(Linked(), "");
        EXPECT_TRUE(c.stored == 0 || MarkedRows() == std::vector<std::string>{"P0"});
    }
}

// In OverwriteNoThenYes the first OK meets No and brings the editor back, and the second OK meets
// Yes: two showings, one write and still 2 profiles. With a single OK, as in
// OverwriteNoReopensTheEditor, the second showing gets the Cancel step. A survey network has no
// editor to return to, so No ends the add.
const AddCase kAddCases[] = {
    {"NewThroughTheEditor", 1, false, false, {}, 1, true, 2, 1, 1, ""},
    {"NewOpenNetworkFromTheSurvey", 1, false, true, {}, 0, true, 2, 0, 1, ""},
    {"OverwriteYes", 2, true, false, {IDYES}, 1, true, 2, 1, 1, "Profile exist !! \nDo you want to overwrite it ?"},
    {"OverwriteNoReopensTheEditor", 2, true, false, {IDNO}, 1, false, 2, 2, 0, "Profile exist !!"},
    {"OverwriteNoThenYes", 2, true, false, {IDNO, IDYES}, 2, true, 2, 2, 1, "Profile exist !!"},
    {"OverwriteNoForAnOpenSurveyNetworkAddsNothing", 2, true, true, {IDNO}, 0, false, 2, 0, 0, "Profile exist !!"},
    {"CancelInTheEditor", 1, false, false, {}, 0, false, 1, 1, 0, ""},
    {"FullRefusesANewName", 100, false, false, {}, 1, false, 100, 1, 0, "Profile full !!"},
    {"FullStillOverwrites", 100, true, true, {IDYES}, 0, true, 100, 0, 1, "Profile exist !!"},
};
INSTANTIATE_TEST_SUITE_P(Cases, AddFlow, testing::ValuesIn(kAddCases),
                         [](const testing::TestParamInfo<AddCase>& info) { return std::string(info.param.name); });

TEST_F(ProfilePageTest, AHundredProfilesRefuseEveryRoadToAHundredAndFirst)
{
    SeedNumbered(100);
    MessageBoxCatcher catcher(host_.m_hWnd);
    catcher.TypeInto({"Copy"});
    // One OK is enough, because the survey and WPS roads show no editor here.
    TimerSteps editor({PressInEditor(IDOK)});
    ProfileRecord viaAdd = OpenProfile("New", "NewNet");
    ProfileRecord viaSurvey = OpenProfile("Open", "OpenNet");
    ProfileRecord viaWps = OpenProfile("Wps", "WpsNet");
    EXPECT_FALSE(page_.AddProfile(&viaAdd, true, false));
    EXPECT_FALSE(page_.AddProfile(&viaSurvey, false, true));
    EXPECT_FALSE(page_.AddProfileFromWps(&viaWps));
    Select({3});
    page_.OnDuplicate();
    WaitForSaves();
    // The empty text before the last box is the name prompt, so a duplicate asks for its name
    // first and is refused afterwards.
    EXPECT_EQ(Texts(catcher.Caught()), "Profile full !!|Profile full !!|Profile full !!||Profile full !!|");
    EXPECT_EQ(page_.ProfileArray.Count, 100);
    EXPECT_EQ(Stored().size(), 100u);
    EXPECT_EQ(s_writes, 0);
}

// ---- saves as the store sees them -------------------------------------------------------

TEST_F(ProfilePageTest, ThreeQuickRemovalsAreOneWrite)
{
    // The default is P4, the last, so taking row 0 away three times removes P0, P1 and P2 and
    // leaves the default alone. The three fall within one countdown and are saved together.
    SeedNumbered(5, 4);
    for (int i = 0; i < 3; ++i) {
        Select({0});
        page_.OnRemove();
    }
    WaitForSaves();
    EXPECT_EQ(s_writes, 1);
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"P3", "P4"}));
}

TEST_F(ProfilePageTest, RemovingTheDefaultOfThreeMakesTheLastTheDefaultAndLinksItAfterTheSave)
{
    Seed({Profile("A"), Profile("B", true), Profile("C")});
    Select({1});
    page_.OnRemove();
    EXPECT_EQ(MarkedRows(), std::vector<std::string>{"C"});
    WaitForSaves();
    std::vector<ProfileRecord> stored = Stored();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(FindDefaultProfile(stored.data(), 2), 1);
    // The link follows the save and may not be there yet when WaitForSaves returns, hence the
    // second wait.
    EXPECT_TRUE(WaitFor([&] { return Linked() == "C"; })) << Linked();
    EXPECT_FALSE(g_DefaultProfileRemoved);
}

TEST_F(ProfilePageTest, RemovingTheOnlyProfileParksTheAdapterAndSavesAnEmptyListAtOnce)
{
    ProfileRecord only = Profile("A", true);
    Seed({only});
    // Makes A the linked profile first; with nothing linked, the last check would pass without
    // proving that the removal let go of it.
    SetCurrentProfile(&only);
    Select({0});
    page_.OnRemove();
    WaitForSaves();
    EXPECT_EQ(s_writes, 1);
    EXPECT_TRUE(Stored().empty());
    EXPECT_NE(Linked(), "A");
}

TEST_F(ProfilePageTest, ARemovalStaysStoredWhenTheProgramEndsOrWpsAddsWithinTheCountdown)
{
    for (bool wps : {false, true}) {
        SCOPED_TRACE(wps ? "WPS success" : "exit");
        Seed({Profile("A", true), Profile("B")});
        Select({0});
        page_.OnRemove();
        // The removal must still be waiting to be saved at this point, or the test would not show
        // that a pending change is kept.
        ASSERT_LE(g_ProfileSaveCountdown, 30);
        if (wps) {
            ProfileRecord fromWps = OpenProfile("C", "CNet");
            EXPECT_TRUE(page_.AddProfileFromWps(&fromWps));
            WaitForSaves();
            EXPECT_EQ(StoredNames(), (std::vector<std::string>{"B", "C"}));
        } else {
            page_.DestroyWindow();
            EXPECT_EQ(StoredNames(), std::vector<std::string>{"B"});
        }
    }
}

TEST_F(ProfilePageTest, SavesStartedWhileTheWriterIsHeldStoreThePagesListByteForByte)
{
    Seed({Profile("A", true), Profile("B"), Profile("C")});
    s_hold = true;
    ProfileRecord open = OpenProfile("D", "DNet");
    ASSERT_TRUE(page_.AddProfile(&open, false, true));
    // Waits until the writer is inside the hook, so that the removal below happens while a save is
    // in progress.
    ASSERT_TRUE(WaitFor([] { return s_writes == 1; }));
    Select({0});
    page_.OnRemove();
    MessageBoxCatcher catcher(host_.m_hWnd);
    catcher.TypeInto({"E"});
    // The hold is lifted by a timer step and not on a line of its own, so OnDuplicate is entered
    // with the writer still held.
    TimerSteps release({[] {
        s_hold = false;
        return true;
    }});
    Select({0});
    page_.OnDuplicate();
    WaitForSaves();
    std::vector<ProfileRecord> stored = Stored();
    ASSERT_EQ(static_cast<int>(stored.size()), page_.ProfileArray.Count);
    for (size_t i = 0; i < stored.size(); ++i)
        EXPECT_EQ(std::memcmp(&stored[i], &page_.ProfileArray.Records[i], sizeof stored[i]), 0) << i;
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"B", "C", "D", "E"}));
    // Row 0 was B once A had gone, so E is a copy of B with its SSID and without a default mark.
    EXPECT_EQ(stored[3].Ssid, std::string("BNet"));
    EXPECT_EQ(stored[3].Default(), 0u);
}

// ---- the rows operations act on ---------------------------------------------------------

TEST_F(ProfilePageTest, WithTwoRowsSelectedRemoveActsOnTheUpperOne)
{
    Seed({Profile("A", true), Profile("B"), Profile("C")});
    // Given in reverse, so the result shows that the row order decides and not the order of
    // selection.
    Select({2, 1});
    page_.OnRemove();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A", "C"}));
}

TEST_F(ProfilePageTest, LinkingTheActiveProfileSelectsTheDefaultAloneAndLinksIt)
{
    Seed({Profile("A"), Profile("B", true)});
    Select({0});
    page_.LinkActiveProfile();
    WaitForSaves();
    EXPECT_EQ(SelectedRows(), std::vector<int>{1});
    EXPECT_EQ(Linked(), "B");
    std::vector<ProfileRecord> stored = Stored();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(FindDefaultProfile(stored.data(), 2), 1);
}

TEST_F(ProfilePageTest, ConnectingDoesNothingWhileALinkRunsOrTheTimerIsPaused)
{
    Seed({Profile("A"), Profile("B", true)});
    // Each flag is raised alone and lowered again, so both are shown to block the connection by
    // themselves.
    for (std::atomic<bool>* flag : {&g_LinkInProgress, &bStopTimer}) {
        *flag = true;
        Select({0});
        page_.ConnectSelectedProfile();
        *flag = false;
    }
    EXPECT_EQ(Linked(), "");
    EXPECT_EQ(s_writes, 0);
}

TEST_F(ProfilePageTest, TheFirstSurveyConnectionAfterAnAdapterStartKeepsTheStoredProfiles)
{
    ProfileRecord stored[] = {Profile("A", true), Profile("B")};
    WriteProfileList(stored, 2);  // the page was never opened
    s_writes = 0;
    ProfileRecord open = OpenProfile("New", "NewNet");
    // The page has not read the store yet, so the add has to load A and B first; saving an empty
    // list plus New would wipe them.
    ASSERT_TRUE(page_.AddProfile(&open, false, true));
    WaitForSaves();
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"A", "B", "New"}));
}

// ---- matching a surveyed network --------------------------------------------------------

struct MatchCase {
    const char* name;
    bool adHocProfile;
    unsigned profilePrivacy;
    int32_t profileKeys, profileCiphers;
    // Type 0 is an ad hoc network and nonzero an infrastructure one; privacy 0 is open and nonzero
    // encrypted, as the row with 2 shows.
    uint8_t entryType, entryPrivacy;
    uint32_t entryKeys, entryCiphers;
    const char* ssid;
    int count;
};

class Matching : public ProfilePageTest, public testing::WithParamInterface<MatchCase> {};

TEST_P(Matching, CountsTheProfilesTheNetworkOffersEverythingFor)
{
    const MatchCase& c = GetParam();
    // Takes index 0 with the SSID OtherNet, so a match is reported at 1 and can't be confused with
    // a zeroed result.
    ProfileRecord other = Profile("Other");
    ProfileRecord candidate = Profile("Net");
    std::strcpy(candidate.Ssid, "Home");
    candidate.SetInfrastructure(c.adHocProfile ? 0 : 1);
    candidate.SetPrivacy(c.profilePrivacy);
    candidate.KeyManagement = c.profileKeys;
    candidate.PairwiseCipher = c.profileCiphers;
    Seed({other, candidate});
    g_SelectedSurveyEntry = {};
    g_SelectedSurveyEntry.NetworkType = c.entryType;
    g_SelectedSurveyEntry.Privacy = c.entryPrivacy;
    g_SelectedSurveyEntry.KeyManagement = c.entryKeys;
    g_SelectedSurveyEntry.PairwiseCipher = c.entryCiphers;
    int first = -1;
    EXPECT_EQ(page_.FindProfileForSurveyEntry(c.ssid, c.entryType != 0, &first), c.count);
    EXPECT_EQ(first, c.count ? 1 : -1);
}

constexpr int32_t kPsk2 = kSurveyKeyMgmtWpa2Psk, kMixed = kSurveyKeyMgmtWpaPsk | kSurveyKeyMgmtWpa2Psk;
constexpr int32_t kAes = kSurveyCipherAes, kBoth = kSurveyCipherTkip | kSurveyCipherAes;
// What a profile stores must lie within what the network offers: WPA2-PSK fits a mixed network,
// but the mixed set does not fit a network with WPA2-PSK alone. Empty masks would be a subset of
// everything, so a profile without masks is not matched to a network that has them. For ad hoc the
// masks are ignored, and open or encrypted decides.
const MatchCase kMatchCases[] = {
    {"OpenEqual", false, 0, 0, 0, 1, 0, 0, 0, "Home", 1},
    {"MasksEqual", false, 1, kPsk2, kAes, 1, 1, kPsk2, kAes, "Home", 1},
    {"MixedNetworkOffersTheStoredSubset", false, 1, kPsk2, kAes, 1, 1, kMixed, kBoth, "Home", 1},
    {"PrivacyByteTwoCountsAsEncrypted", false, 1, kPsk2, kAes, 2, 2, kMixed, kBoth, "Home", 1},
    {"AWiderStoredSetDoesNotMatch", false, 1, kMixed, kAes, 1, 1, kPsk2, kAes, "Home", 0},
    {"NoMasksMatchOnlyNoMasks", false, 1, 0, 0, 1, 1, kPsk2, kAes, "Home", 0},
    {"OpenProfileEncryptedNetwork", false, 0, 0, 0, 1, 1, 0, 0, "Home", 0},
    {"OtherSsid", false, 0, 0, 0, 1, 0, 0, 0, "home", 0},
    {"InfrastructureProfileAdHocNetwork", false, 0, 0, 0, 0, 0, 0, 0, "Home", 0},
    {"AdHocComparesOnlyOpenOrEncrypted", true, 1, kPsk2, 0, 0, 1, 0, kAes, "Home", 1},
    {"AdHocOpenAgainstEncrypted", true, 0, 0, 0, 0, 1, 0, 0, "Home", 0},
};
INSTANTIATE_TEST_SUITE_P(Cases, Matching, testing::ValuesIn(kMatchCases),
                         [](const testing::TestParamInfo<MatchCase>& info) { return std::string(info.param.name); });

TEST_F(ProfilePageTest, ASurveyedNetworkLinksItsOneMatchingProfileAndNothingForTwo)
{
    ProfileRecord first = Profile("First");
    ProfileRecord second = Profile("Second", true);
    std::strcpy(first.Ssid, "Home");
    g_SelectedSurveyEntry = {};
    g_SelectedSurveyEntry.NetworkType = 1;
    Seed({first, second});
    page_.ConnectProfileForSurveyEntry("Home", true);
    WaitForSaves();
    EXPECT_EQ(Linked(), "First");
    EXPECT_EQ(MarkedRows(), std::vector<std::string>{"First"});

    // Clears the link of the first half, so an empty name below means that nothing was linked
    // anew.
    SetCurrentProfile(nullptr);
    std::strcpy(second.Ssid, "Home");
    Seed({first, second});
    int index = -1;
    EXPECT_EQ(page_.FindProfileForSurveyEntry("Home", true, &index), 2);
    // With two matches the index of the first is still reported; the count of 2 is what tells the
    // caller that the choice is not clear.
    EXPECT_EQ(index, 0);
    page_.ConnectProfileForSurveyEntry("Home", true);
    EXPECT_EQ(Linked(), "");
    EXPECT_EQ(s_writes, 0);
}

// ---- the look ---------------------------------------------------------------------------

TEST_F(ProfilePageTest, TheDefaultRowWearsTheMark)
{
    Seed({Profile("A"), Profile("B", true)});
    // LVM_GETITEMRECT takes the wanted part in the left field on entry, here the icon. The answer
    // is in list coordinates and is mapped to the page, since the page is what gets captured.
    auto iconRect = [&](int row) {
        RECT r = {LVIR_ICON, 0, 0, 0};
        List().SendMessage(LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&r));
        ::MapWindowPoints(List().m_hWnd, page_.m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    RECT plain = iconRect(0), marked = iconRect(1);
    Screenshot shot = CaptureWhen(page_.m_hWnd, [&](const Screenshot& s) { return CountMarkGreens(s, marked) > 10; });
    shot.Save("profile_page");
    EXPECT_GT(CountMarkGreens(shot, marked), 10);
    // The unmarked row shows that the green comes from the mark and not from the icon under it.
    EXPECT_EQ(CountMarkGreens(shot, plain), 0);
}
}  // namespace
