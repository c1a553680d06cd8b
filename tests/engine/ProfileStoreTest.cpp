// The profile store in the (Wine) registry: sealed values, version-4 values, the station
// list, the access-point and mesh profiles with their defaults.
#include <winsock2.h>

#include "engine/Calvora.h"
#include "engine/Globals.h"
#include "engine/ProfileStore.h"
#include "engine/Settings.h"
#include "sim/SimControl.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <functional>
#include <memory>
#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {
// Relative to HKEY_LOCAL_MACHINE. Tests overwrite the machine's own ComputerName value here, so
// the fixture saves it in SetUp and writes it back in TearDown.
constexpr char kComputerNameKey[] = "System\\CurrentControlSet\\Control\\ComputerName\\ComputerName";

// Clears the whole object with memset, so bytes that no field assignment reaches are also equal
// when ExpectSame compares records with memcmp.
ProfileRecord Zeroed()
{
    ProfileRecord r;
    std::memset(&r, 0, sizeof r);
    return r;
}

// A record full of secrets that must never reach the registry in the clear.
ProfileRecord Secret(int n)
{
    // The record is a pure function of n: two calls with the same n give equal bytes, and
    // different n give records that can be told apart.
    ProfileRecord r = Zeroed();
    std::snprintf(r.ProfileName, sizeof r.ProfileName, "Profile name %d", n);
    std::snprintf(r.Ssid, sizeof r.Ssid, "Net%d", n);
    std::snprintf(r.Passphrase, sizeof r.Passphrase, "PassphraseOf%dSecret", n);
    // Length without the terminator: n = 7 gives "PassphraseOf7Secret", so 19.
    r.PassphraseLength = static_cast<int32_t>(std::strlen(r.Passphrase));
    for (int k = 0; k < 4; ++k) {
        // Thirteen bytes is the key size of 104-bit WEP. All four keys are filled, so a leak of
        // any single one can be noticed.
        r.WepKeyLength[k] = 13;
        for (int i = 0; i < 13; ++i)
            r.WepKey[k][i] = static_cast<uint8_t>(0xA0 + k * 16 + i + n);
    }
    // The product is cut to its low byte. With n = 7 the key starts 07 38 69 9A, a pattern that is
    // easy to search for in a stored value.
    for (int i = 0; i < 32; ++i)
        r.Psk[i] = static_cast<uint8_t>(0x31 * i + n);
    std::snprintf(r.Password, sizeof r.Password, "RadiusPw%d", n);
    std::snprintf(r.LogonPassword, sizeof r.LogonPassword, "LogonPw%d", n);
    // Stays within 0 to 13 for the non-negative n used here: 7 gives 7, 40 gives 12.
    r.Channel = static_cast<uint16_t>(n % 14);
    r.SetInfrastructure(1);
    r.SetAuthMode(kAuthWpa2);
    return r;
}

// Searches by length and not as C text, so a needle such as a key may contain zero bytes and is
// still compared in full.
bool Contains(const std::string& haystack, const void* needle, size_t size)
{
    return haystack.find(std::string(static_cast<const char*>(needle), size)) != std::string::npos;
}

// Fixture for the store. A test starts with a per-install key but no profile key, and with the
// globals that steer the store set to known values. Raw and SetRaw go to the registry directly, so
// a test can check what was stored without relying on the store's own reader, and can plant values
// that the store would not write.
class ProfileStoreTest : public testing::Test {
protected:
    // The tree is deleted here as well as in TearDown, so values left by a run that was broken off
    // cannot influence the first test. The globals are set before PerInstallKeyPath() is called at
    // the end.
    void SetUp() override
    {
        ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, kTandrelKey);
        g_InstallName = "ProfileStoreTest" + std::to_string(::GetCurrentProcessId());
        // Cleared over its full size first, so no tail of a longer earlier path stays behind the
        // new text. The last four characters, "0042", become the name of the profile key.
        std::memset(g_DriverPath, 0, sizeof g_DriverPath);
        std::strcpy(g_DriverPath, "\\DosDevices\\QVX5523_0042");
        UIType = 0;
        g_SwMode = 1;
        g_MeshRole = 0;
        g_OsCode = 0;
        // With false, mesh profiles are not loaded at all. Tests that need them set it to true
        // themselves.
        bProtocolDriverInitialized = false;
        std::memset(g_MeshMapSsid, 0, sizeof g_MeshMapSsid);
        SaveComputerName();
        CreateKey(PerInstallKeyPath());
    }
    void TearDown() override
    {
        ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, kTandrelKey);
        // Runs for the plain tests too, which is harmless: they write back the value that was just
        // saved.
        RestoreComputerName();
    }

    // RegCreateKeyExA opens a key that already exists and creates missing parents, so this may be
    // called repeatedly. A failed ASSERT leaves just this helper; the calling test goes on with
    // the failure recorded.
    static void CreateKey(const std::string& path)
    {
        HKEY key;
        ASSERT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                    nullptr), ERROR_SUCCESS);
        ::RegCloseKey(key);
    }
    // Stores the bytes exactly as given, without adding a terminator. For REG_SZ the caller has to
    // include the zero in data, as SetComputerName does.
    static void SetRaw(const std::string& path, const char* name, const std::string& data, DWORD type = REG_BINARY)
    {
        CreateKey(path);
        HKEY key;
        ASSERT_EQ(::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
        ASSERT_EQ(::RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                                   static_cast<DWORD>(data.size())), ERROR_SUCCESS);
        ::RegCloseKey(key);
    }
    // The stored bytes, or "" when the value is missing.
    static std::string Raw(const std::string& path, const char* name, DWORD* type = nullptr)
    {
        HKEY key;
        if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return "";
        // Limits what can be read: a value above 8192 bytes makes the query fail and comes back as
        // "", like a missing one. A value of zero length gives "" too.
        std::string data(8192, '\0');
        // Goes in as the room available and comes back as the number of bytes stored, to which the
        // text is cut below.
        DWORD size = static_cast<DWORD>(data.size()), t = 0;
        LONG rc = ::RegQueryValueExA(key, name, nullptr, &t, reinterpret_cast<BYTE*>(data.data()), &size);
        ::RegCloseKey(key);
        if (rc != ERROR_SUCCESS)
            return "";
        // Written on success alone, so after a failed read the caller's variable keeps its old
        // content.
        if (type)
            *type = t;
        data.resize(size);
        return data;
    }
    // Builds a version-4 value, with the record readable behind the header. Tests plant it with
    // SetRaw to stand for data of an older writer, because the store itself now writes sealed
    // values.
    static std::string ClearValue(const ProfileRecord& r, bool last)
    {
        std::vector<uint8_t> v =
            EncodeProfileValue(kProfileVersionClear, last, reinterpret_cast<const uint8_t*>(&r), sizeof r);
        return std::string(v.begin(), v.end());
    }
    static std::string Name(int n) { return "Profile" + std::to_string(n); }
    // Entry i is Secret(i), so a record read back at the wrong position differs from the expected
    // one in name and in keys.
    static std::vector<ProfileRecord> List(int count)
    {
        std::vector<ProfileRecord> list;
        for (int i = 0; i < count; ++i)
            list.push_back(Secret(i));
        return list;
    }
    // Compares every byte, including those behind a text's terminator. Two records with equal
    // texts but different leftovers in the tails count as different.
    static void ExpectSame(const ProfileRecord& a, const ProfileRecord& b, const std::string& what)
    {
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << what << ": " << a.ProfileName << " / " << b.ProfileName;
    }

    // The terminator is added explicitly because SetRaw takes the size from the string, and "PC1"
    // has to be stored as four bytes.
    void SetComputerName(const std::string& name) { SetRaw(kComputerNameKey, "ComputerName", name + '\0', REG_SZ); }

private:
    void SaveComputerName() { savedComputerName_ = Raw(kComputerNameKey, "ComputerName"); }
    void RestoreComputerName()
    {
        // Empty means there was nothing to read at the start, so nothing is written back.
        if (!savedComputerName_.empty())
            SetRaw(kComputerNameKey, "ComputerName", savedComputerName_, REG_SZ);
    }
    // Holds the raw bytes with their terminator, so they can be written back unchanged.
    std::string savedComputerName_;
};
}  // namespace

TEST_F(ProfileStoreTest, KeyIsNamedAfterTheLastFourCharactersOfTheDriverPath)
{
    EXPECT_EQ(ProfileKeyPath(), PerInstallKeyPath() + "\\Profile\\0042");
    // A path shorter than four characters is used whole: "AB" gives the key name "AB".
    std::strcpy(g_DriverPath, "AB");
    EXPECT_EQ(ProfileKeyPath(), PerInstallKeyPath() + "\\Profile\\AB");
    EXPECT_EQ(ProfileValueKeyPath(), ProfileKeyPath());
    // The one combination tested here that moves the values: UIType 1 together with g_SwMode 2
    // puts them directly in the per-install key. ProfileKeyPath() is not asked again, since it
    // names the usual place.
    UIType = 1;
    g_SwMode = 2;
    EXPECT_EQ(ProfileValueKeyPath(), PerInstallKeyPath());
}

TEST_F(ProfileStoreTest, AValueWrittenNowIsSealedAndReadsBackEqual)
{
    const ProfileRecord stored = Secret(7);
    WriteProfileList(&stored, 1);

    DWORD type = 0;
    const std::string raw = Raw(ProfileKeyPath(), "Profile0", &type);
    // Four bytes of magic, one of version and one for the last mark make 6, so 7 is the least for
    // a value with content. ASSERT stops the test before the bytes are indexed.
    ASSERT_GE(raw.size(), 7u);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(raw.substr(0, 4), "Vemk");
    EXPECT_EQ(raw[4], static_cast<char>(kProfileVersionSealed));
    EXPECT_EQ(raw[5], 1) << "the only value is the last";
    EXPECT_LE(raw.size(), kProfileValueMaxSize);
    EXPECT_FALSE(Contains(raw, stored.Passphrase, std::strlen(stored.Passphrase)));
    // A short piece of the key is enough to reveal clear storage, and it also catches a record
    // stored clear in part. Eight bytes are long enough that sealed data will hardly match by
    // chance.
    EXPECT_FALSE(Contains(raw, stored.Psk, 8));
    for (int k = 0; k < 4; ++k)
        EXPECT_FALSE(Contains(raw, stored.WepKey[k], 5)) << "WEP key " << k;
    EXPECT_FALSE(Contains(raw, stored.Password, std::strlen(stored.Password)));
    EXPECT_FALSE(Contains(raw, stored.LogonPassword, std::strlen(stored.LogonPassword)));

    // Zeroed and false on purpose: the record and the mark must both come from the read for the
    // checks below to pass.
    ProfileRecord read = Zeroed();
    bool last = false;
    ASSERT_EQ(ReadProfileValue(&read, "Profile0", &last), 1);
    EXPECT_TRUE(last);
    ExpectSame(read, stored, "read back");
}

TEST_F(ProfileStoreTest, AccessPointAndMeshValuesAreSealedToo)
{
    ProfileRecord ap = Secret(3);
    // May change the record it is given, as the mesh save below shows, so later comparisons use ap
    // as this call left it.
    SaveAPProfile(&ap);
    const std::string raw = Raw(ProfileKeyPath(), "Access Point Mode");
    ASSERT_FALSE(raw.empty());
    EXPECT_EQ(raw[4], static_cast<char>(kProfileVersionSealed));
    EXPECT_EQ(raw[5], 1);
    EXPECT_FALSE(Contains(raw, ap.Passphrase, std::strlen(ap.Passphrase)));

    // From here on SaveAPProfile writes to the mesh value of role 3, "MPPProfile". It also puts
    // that role's profile name into the caller's record.
    g_MeshRole = 3;
    ProfileRecord mesh = Secret(4);
    SaveAPProfile(&mesh);  // with a mesh role: the role's mesh profile
    EXPECT_STREQ(mesh.ProfileName, "Mesh Mode (MPP)");
    // Reads the first value again after the mesh save, to prove that the redirected save did not
    // overwrite it as well.
    ProfileRecord apAgain = Zeroed();
    ASSERT_EQ(ReadProfileValue(&apAgain, "Access Point Mode", nullptr), 1);
    ExpectSame(apAgain, ap, "access-point value left alone");
    const std::string meshRaw = Raw(ProfileKeyPath(), "MPPProfile");
    ASSERT_FALSE(meshRaw.empty());
    EXPECT_EQ(meshRaw[4], static_cast<char>(kProfileVersionSealed));
    EXPECT_FALSE(Contains(meshRaw, mesh.Passphrase, std::strlen(mesh.Passphrase)));
}

TEST_F(ProfileStoreTest, AVersionFourValueReadsAndTheNextWriteSealsIt)
{
    ProfileRecord old = Secret(1);
    std::memset(old.ProfileName, 'N', sizeof old.ProfileName);  // no terminator, as old values may hold
    SetRaw(ProfileKeyPath(), "Profile0", ClearValue(old, true));

    // ReadProfileList is given no capacity, so an array passed to it has to have room for
    // kMaxProfiles records whatever the registry holds.
    ProfileRecord list[kMaxProfiles];
    ASSERT_EQ(ReadProfileList(list), 1);
    // The field was filled to the end with N. Reading puts a zero in its last byte, which leaves
    // 49 letters of the 50 bytes.
    EXPECT_EQ(std::string(list[0].ProfileName), std::string(49, 'N'));
    EXPECT_STREQ(list[0].Passphrase, old.Passphrase);
    EXPECT_EQ(std::memcmp(list[0].Psk, old.Psk, sizeof old.Psk), 0);

    // Writes the list that was read, with its terminated name. That is why the final comparison is
    // with list[0] and not with old.
    WriteProfileList(list, 1);
    const std::string raw = Raw(ProfileKeyPath(), "Profile0");
    EXPECT_EQ(raw[4], static_cast<char>(kProfileVersionSealed));
    EXPECT_FALSE(Contains(raw, old.Passphrase, std::strlen(old.Passphrase)));
    ProfileRecord again[kMaxProfiles];
    ASSERT_EQ(ReadProfileList(again), 1);
    ExpectSame(again[0], list[0], "after resealing");
}

// A sealed value whose record has no zero at the end of its texts (as another writer may
// store) reads back with every text terminated and every other byte as stored.
TEST_F(ProfileStoreTest, ASealedRecordWithoutTextTerminatorsReadsBackTerminated)
{
    ProfileRecord full;
    // Fills every byte, numbers and flags included, so no zero exists that could end a text by
    // accident.
    std::memset(&full, 'x', sizeof full);
    WriteProfileList(&full, 1);
    ProfileRecord read = Zeroed();
    ASSERT_EQ(ReadProfileValue(&read, "Profile0", nullptr), 1);
    // The expectation starts from the full record and changes nothing but the text ends, so the
    // comparison also fails if reading alters any other field.
    ProfileRecord expected = full;
    TerminateProfileTexts(expected);
    ExpectSame(read, expected, "terminated");
    EXPECT_EQ(std::strlen(read.ProfileName), sizeof read.ProfileName - 1);
    EXPECT_EQ(std::strlen(read.ServerNames), sizeof read.ServerNames - 1);
    EXPECT_EQ(read.CcxRadioMeasurement, 'x') << "a byte that is no text stays as stored";
}

// An access-point or mesh value still in the clear is sealed the first time it is read.
TEST_F(ProfileStoreTest, AClearAccessPointOrMeshValueIsSealedAtItsFirstRead)
{
    // With role 0 LoadAPProfile handles the access-point value; with role 1 it goes to the mesh
    // value, which also needs bProtocolDriverInitialized.
    struct Case {
        const char* title;
        int meshRole;
        const char* value;
    } cases[] = {{"access point", 0, "Access Point Mode"}, {"mesh point", 1, "MPProfile"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        g_MeshRole = c.meshRole;
        bProtocolDriverInitialized = c.meshRole != 0;
        ProfileRecord old = Secret(5);
        std::strcpy(old.ProfileName, c.value);
        SetRaw(ProfileKeyPath(), c.value, ClearValue(old, true));

        ProfileRecord read = Zeroed();
        // The read under test has a side effect: it returns the profile and rewrites the clear
        // value in sealed form. The raw bytes are therefore fetched after it.
        LoadAPProfile(&read);
        EXPECT_STREQ(read.Passphrase, old.Passphrase);
        const std::string raw = Raw(ProfileKeyPath(), c.value);
        ASSERT_GE(raw.size(), 6u);
        EXPECT_EQ(raw[4], static_cast<char>(kProfileVersionSealed));
        EXPECT_EQ(raw[5], 1);
        EXPECT_FALSE(Contains(raw, old.Passphrase, std::strlen(old.Passphrase)));
        EXPECT_FALSE(Contains(raw, old.Psk, 8));
        ProfileRecord again = Zeroed();
        ASSERT_EQ(ReadProfileValue(&again, c.value, nullptr), 1);
        // Resealing keeps the stored record as it was, even its unusual profile name, which here
        // is the value's own name.
        ExpectSame(again, old, "sealed as it was stored");
    }
}

TEST_F(ProfileStoreTest, ListsRoundTrip)
{
    // Covers no list, a single value that is first and last at once, one below the limit, and the
    // limit itself. Counts rise, so the value just past the end has never been written in an
    // earlier round.
    for (int count : {0, 1, 99, 100}) {
        const std::vector<ProfileRecord> list = List(count);
        WriteProfileList(list.data(), count);
        // The mark sits on the final value alone: with 99 profiles Profile98 has 1 and Profile0 to
        // Profile97 have 0.
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(Raw(ProfileKeyPath(), Name(i).c_str())[5], i == count - 1 ? 1 : 0) << count << " #" << i;
        EXPECT_EQ(Raw(ProfileKeyPath(), Name(count).c_str()), "") << count;

        auto read = std::make_unique<ProfileRecord[]>(kMaxProfiles);
        ASSERT_EQ(ReadProfileList(read.get()), count);
        for (int i = 0; i < count; ++i)
            ExpectSame(read[i], list[i], "list of " + std::to_string(count));
    }
}

TEST_F(ProfileStoreTest, MoreThanAHundredAreCutToAHundred)
{
    const std::vector<ProfileRecord> list = List(101);
    WriteProfileList(list.data(), 101);
    EXPECT_EQ(Raw(ProfileKeyPath(), "Profile100"), "");
    // The mark goes to the last value kept. If it went by the given count of 101, the list would
    // be stored with no end mark at all.
    EXPECT_EQ(Raw(ProfileKeyPath(), "Profile99")[5], 1);
    auto read = std::make_unique<ProfileRecord[]>(kMaxProfiles);
    EXPECT_EQ(ReadProfileList(read.get()), 100);
}

TEST_F(ProfileStoreTest, AShorterListLeavesNoStaleProfile)
{
    const std::vector<ProfileRecord> longer = List(5);
    WriteProfileList(longer.data(), 5);
    // Lies far outside the 100 slots. A cleanup that walked just the indexes 0 to 99 would leave
    // it behind.
    SetRaw(ProfileKeyPath(), "Profile999", ClearValue(longer[0], true));  // left by some older writer

    const std::vector<ProfileRecord> shorter = {Secret(40), Secret(41)};
    WriteProfileList(shorter.data(), 2);
    // With two profiles written, 2 to 4 are leftovers of the longer list and 999 is the planted
    // one.
    for (int i : {2, 3, 4, 999})
        EXPECT_EQ(Raw(ProfileKeyPath(), Name(i).c_str()), "") << "stale Profile" << i;
    ProfileRecord read[kMaxProfiles];
    ASSERT_EQ(ReadProfileList(read), 2);
    ExpectSame(read[1], shorter[1], "second");

    // A null list is allowed with count 0 and empties the store.
    WriteProfileList(nullptr, 0);
    EXPECT_EQ(Raw(ProfileKeyPath(), "Profile0"), "");
    EXPECT_EQ(ReadProfileList(read), 0);
}

// The writer thread rewrites the list while the main thread reads it: a reader sees the
// old or the new list, never an empty or cut one.
TEST_F(ProfileStoreTest, AReaderDuringARewriteNeverSeesTheListEmpty)
{
    const std::vector<ProfileRecord> list = List(8);
    WriteProfileList(list.data(), 8);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        // Even rounds write 7 records and odd ones 8, so both lists begin with the same seven and
        // the length keeps changing. Any count below 7 can only come from a half-finished rewrite.
        for (int i = 0; i < 15; ++i)
            WriteProfileList(list.data(), i % 2 ? 8 : 7);
        done = true;
    });
    int reads = 0, shortest = 8;
    auto read = std::make_unique<ProfileRecord[]>(kMaxProfiles);
    while (!done) {
        // Keeps the smallest count of all reads, so one bad moment is enough to fail the test even
        // if later reads are complete.
        shortest = std::min(shortest, ReadProfileList(read.get()));
        ++reads;
    }
    // Joined before the checks: a std::thread destroyed while joinable ends the program, and the
    // lambda uses list and done by reference.
    writer.join();
    // Guards the test itself. Without several reads, the check on the shortest list would say
    // little about overlapping with the writer.
    EXPECT_GT(reads, 1);
    EXPECT_GE(shortest, 7);
}

TEST_F(ProfileStoreTest, InTheAccessPointExceptionStaleValuesGoFromTheKeyWrittenTo)
{
    // Moves the values to the per-install key, so both the write and the cleanup of stale values
    // have to follow.
    UIType = 1;
    g_SwMode = 2;
    const std::vector<ProfileRecord> longer = List(4);
    WriteProfileList(longer.data(), 4);
    EXPECT_FALSE(Raw(PerInstallKeyPath(), "Profile3").empty());
    EXPECT_EQ(Raw(ProfileKeyPath(), "Profile0"), "") << "values go to the per-install key";

    // Shrinks the list from four to one. Cleaning the usual profile key instead would leave
    // Profile1 to Profile3 here.
    WriteProfileList(longer.data(), 1);
    for (int i : {1, 2, 3})
        EXPECT_EQ(Raw(PerInstallKeyPath(), Name(i).c_str()), "") << "stale Profile" << i;
    ProfileRecord read[kMaxProfiles];
    EXPECT_EQ(ReadProfileList(read), 1);
}

TEST_F(ProfileStoreTest, ReadingStopsAtTheLastMarkEvenWithAnOlderValueBehindIt)
{
    const std::vector<ProfileRecord> list = List(3);
    WriteProfileList(list.data(), 3);
    // Planted after the list was written, since writing the list would have removed it. It is
    // readable, so a reader that ignored the mark on Profile2 would return 4.
    SetRaw(ProfileKeyPath(), "Profile3", ClearValue(Secret(9), false));
    ProfileRecord read[kMaxProfiles];
    EXPECT_EQ(ReadProfileList(read), 3);
}

TEST_F(ProfileStoreTest, ADamagedValueInTheMiddleIsSkippedAndTheOthersSurvive)
{
    const std::vector<ProfileRecord> list = List(5);
    struct Damage
    {
        const char* name;
        // Takes the intact stored value by copy and returns the damaged one, so an entry may edit
        // its argument freely.
        std::function<std::string(std::string)> apply;
        DWORD type;
    };
    // Each entry breaks one thing. XOR with 0x55 is sure to change the byte, whatever it was. "not
    // binary" keeps the bytes and changes the type alone, and "version 4, short" ignores its input
    // and cuts a clear value to 1781 bytes.
    const Damage damages[] = {
        {"wrong magic", [](std::string v) { v[0] = 'X'; return v; }, REG_BINARY},
        {"unknown version", [](std::string v) { v[4] = 9; return v; }, REG_BINARY},
        {"header only", [](std::string v) { return v.substr(0, 6); }, REG_BINARY},
        {"cut short", [](std::string v) { return v.substr(0, v.size() / 2); }, REG_BINARY},
        {"sealed bytes changed", [](std::string v) { v[v.size() / 2] ^= 0x55; return v; }, REG_BINARY},
        {"too long", [](std::string v) { return v + std::string(kProfileValueMaxSize, 'z'); }, REG_BINARY},
        {"version 4, short", [&](std::string) { return ClearValue(list[2], false).substr(0, 1781); }, REG_BINARY},
        {"not binary", [](std::string v) { return v; }, REG_SZ},
        {"empty", [](std::string) { return std::string(); }, REG_BINARY},
    };
    for (const Damage& d : damages) {
        // Restores all five values in each round, so the damages do not add up.
        WriteProfileList(list.data(), 5);
        SetRaw(ProfileKeyPath(), "Profile2", d.apply(Raw(ProfileKeyPath(), "Profile2")), d.type);

        ProfileRecord single;
        // A fill pattern that shows writes: a refused value must leave the caller's record alone,
        // which is sampled at byte 100 below.
        std::memset(&single, 0xCC, sizeof single);
        // Starts as true so that the false expected below has to be set by the call.
        bool last = true;
        EXPECT_EQ(ReadProfileValue(&single, "Profile2", &last), 0) << d.name;
        EXPECT_FALSE(last) << d.name << ": a middle value carries no last mark";
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(&single)[100], 0xCC) << d.name << ": record touched";

        ProfileRecord read[kMaxProfiles];
        // The gap is closed: 5 values with one refused give 4 records, and list[3] moves up to
        // index 2.
        ASSERT_EQ(ReadProfileList(read), 4) << d.name;
        ExpectSame(read[0], list[0], d.name);
        ExpectSame(read[1], list[1], d.name);
        ExpectSame(read[2], list[3], d.name);
        ExpectSame(read[3], list[4], d.name);
    }
}

TEST_F(ProfileStoreTest, ADamagedLastValueStillEndsTheList)
{
    const std::vector<ProfileRecord> list = List(3);
    WriteProfileList(list.data(), 3);
    std::string v = Raw(ProfileKeyPath(), "Profile2");
    // The middle lies in the sealed part, behind the 6 header bytes, so the last mark in byte 5
    // stays readable.
    v[v.size() / 2] ^= 0x55;  // header intact, marked last, does not unseal
    SetRaw(ProfileKeyPath(), "Profile2", v);
    // A valid value behind the damaged one. If the refused value's mark were ignored, the reader
    // would go on and return 3 instead of 2.
    SetRaw(ProfileKeyPath(), "Profile3", ClearValue(Secret(9), true));
    ProfileRecord read[kMaxProfiles];
    EXPECT_EQ(ReadProfileList(read), 2);

    bool last = false;
    // Reads into read[0], which still holds list[0] from the list read above. The refusal must not
    // overwrite it.
    EXPECT_EQ(ReadProfileValue(read, "Profile2", &last), 0);
    EXPECT_TRUE(last) << "the refused value's mark is still reported";
    ExpectSame(read[0], list[0], "record untouched");
}

TEST_F(ProfileStoreTest, MissingKeyOrValue)
{
    ProfileRecord r;
    std::memset(&r, 0xCC, sizeof r);
    bool last = true;
    // Without a key the out byte is not written either, so last keeps the true it was given.
    EXPECT_EQ(ReadProfileValue(&r, "Profile0", &last), 0) << "no profile key yet";
    EXPECT_TRUE(last);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&r)[0], 0xCC);

    const ProfileRecord stored = Secret(1);
    // Unlike WriteProfileList, a single write does not create the profile key. Callers need the
    // key to exist first.
    WriteProfileValue(&stored, "Profile0", true);
    EXPECT_EQ(Raw(ProfileKeyPath(), "Profile0"), "") << "a missing key makes a single write a no-op";
    ProfileRecord list[kMaxProfiles];
    EXPECT_EQ(ReadProfileList(list), 0);

    // Now the key opens and just the value is missing. The result is 0 as before, but last is set
    // to false this time.
    CreateKey(ProfileKeyPath());
    EXPECT_EQ(ReadProfileValue(&r, "Profile0", &last), 0) << "key there, value missing";
    EXPECT_FALSE(last) << "an opened key sets the out byte";
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&r)[0], 0xCC);
    // The out pointer may be null on the failing path too.
    EXPECT_EQ(ReadProfileValue(&r, "Profile0", nullptr), 0);
}

TEST_F(ProfileStoreTest, DefaultMarkingAndRemovalOfTheDefault)
{
    std::vector<ProfileRecord> list = List(3);
    // Marks the record in memory by its name. The mark reaches the registry with the write that
    // follows.
    SetDefaultProfile(3, list.data(), list[1].ProfileName);
    WriteProfileList(list.data(), 3);

    ProfileRecord* def = GetDefaultProfile();
    ASSERT_NE(def, nullptr);
    // The result points into the shared g_ProfileList and is no copy, so it is good only until
    // that list changes.
    EXPECT_EQ(def, &g_ProfileList[1]);
    ExpectSame(*def, list[1], "default");

    // Copied first, because the name is part of the record that RemoveProfile takes out of the
    // list.
    const std::string removed = list[1].ProfileName;
    const int count = RemoveProfile(removed.c_str(), list.data(), 3);
    ASSERT_EQ(count, 2);
    WriteProfileList(list.data(), count);
    EXPECT_EQ(GetDefaultProfile(), nullptr);
    EXPECT_EQ(FindProfile(g_ProfileList, count, removed.c_str()), -1);
    // The global list held three records before, so its third slot must be cleared and not keep
    // the old profile's secrets.
    for (size_t i = 0; i < sizeof(ProfileRecord); ++i)
        ASSERT_EQ(reinterpret_cast<const uint8_t*>(&g_ProfileList[2])[i], 0) << "slot past the list keeps byte " << i;
}

TEST_F(ProfileStoreTest, FirstAccessPointUseMakesTheDefaultFromTheComputerName)
{
    struct Case
    {
        int uiType;
        std::string computer, ssid;
    };
    // An SSID has at most 32 bytes. The suffix is kept and the computer name is cut: 40 letters
    // become 29, plus 3 for "_AP" makes 32.
    const Case cases[] = {
        {0, "PC1", "PC1_AP"},
        {2, "PC1", "PC1_AP"},
        {0, std::string(40, 'W'), std::string(29, 'W') + "_AP"},
    };
    for (const Case& c : cases) {
        ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, kTandrelKey);
        CreateKey(PerInstallKeyPath());
        UIType = c.uiType;
        SetComputerName(c.computer);
        // A filled record goes in on purpose, so any field the default fails to clear shows up as
        // an old secret or flag.
        ProfileRecord r = Secret(5);
        LoadAPProfile(&r);
        EXPECT_STREQ(r.ProfileName, "Access Point Mode");
        EXPECT_EQ(std::string(r.Ssid), c.ssid) << "UIType " << c.uiType;
        EXPECT_EQ(r.Channel, 1);
        // Compares the whole flag word, so any bit beside infrastructure fails the test.
        EXPECT_EQ(r.Flags, 1u << ProfileFlagBits::Infrastructure) << "infrastructure, open, nothing else";
        EXPECT_EQ(r.Passphrase[0], '\0') << "the default starts zeroed";

        ProfileRecord stored = Zeroed();
        bool last = false;
        ASSERT_EQ(ReadProfileValue(&stored, "Access Point Mode", &last), 1);
        EXPECT_TRUE(last);
        ExpectSame(stored, r, "stored default");
    }
}

TEST_F(ProfileStoreTest, OnNewerSystemsTheHostNameIsUsed)
{
    // Makes the store take the name from gethostname instead of the registry value, so no computer
    // name is set here.
    g_OsCode = 110;
    WSADATA data;
    // Winsock has to be started before gethostname can be called, and the test does this for its
    // own call.
    ASSERT_EQ(::WSAStartup(MAKEWORD(2, 2), &data), 0);
    char host[256] = {};
    // One byte less than the buffer is offered. The array starts zeroed, so the text is terminated
    // in any case.
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    ::WSACleanup();
    char want[36];
    ComposeDefaultSsid(want, "", host, "_AP");

    ProfileRecord r = Zeroed();
    LoadAPProfile(&r);
    EXPECT_STREQ(r.Ssid, want);
    // Checked separately, because the expected text comes from ComposeDefaultSsid and would share
    // a mistake in its limit.
    EXPECT_LE(std::strlen(r.Ssid), 32u);
}

TEST_F(ProfileStoreTest, AStoredAccessPointProfileIsKeptWithout8021X)
{
    ProfileRecord stored = Secret(2);
    // Access-point use drops 802.1X from the loaded record. With UIType 0 the change stays in
    // memory, and the registry still has the flag, as the last comparison shows.
    stored.SetUse8021X(1);
    WriteProfileList(nullptr, 0);  // makes the keys
    WriteProfileValue(&stored, "Access Point Mode", true);

    ProfileRecord r = Zeroed();
    LoadAPProfile(&r);
    EXPECT_STREQ(r.Ssid, stored.Ssid);
    EXPECT_STREQ(r.Passphrase, stored.Passphrase);
    EXPECT_EQ(r.Use8021X(), 0u);
    ProfileRecord again = Zeroed();
    ASSERT_EQ(ReadProfileValue(&again, "Access Point Mode", nullptr), 1);
    ExpectSame(again, stored, "UIType 0 does not store it again");
}

// Values are written one at a time here, so the empty list write comes first to create the key.
TEST_F(ProfileStoreTest, UITypeTwoReplacesOnlyADoubleByteSsid)
{
    UIType = 2;
    WriteProfileList(nullptr, 0);
    ProfileRecord stored = Secret(2);
    WriteProfileValue(&stored, "Access Point Mode", true);
    ProfileRecord r = Zeroed();
    LoadAPProfile(&r);
    EXPECT_STREQ(r.Ssid, "Net2");

    // Two bytes with the high bit set stand for one double-byte character. "Net2" above is plain
    // ASCII and was left alone.
    std::strcpy(stored.Ssid, "AP\xB0\xA1");
    stored.SetUse8021X(1);
    WriteProfileValue(&stored, "Access Point Mode", true);
    LoadAPProfile(&r);
    EXPECT_STREQ(r.Ssid, "") << "no adapter: no address text";
    ProfileRecord again = Zeroed();
    // With UIType 2 the replaced SSID and the cleared 802.1X flag are stored again, so the
    // registry has to show both.
    ASSERT_EQ(ReadProfileValue(&again, "Access Point Mode", nullptr), 1);
    EXPECT_STREQ(again.Ssid, "");
    EXPECT_EQ(again.Use8021X(), 0u);
}

TEST_F(ProfileStoreTest, UITypeOneWithoutAnAdapterGivesAnEmptySsidOnChannelAuto)
{
    UIType = 1;
    // Starts with a filled SSID, so the empty one expected below must come from the load.
    ProfileRecord r = Secret(1);
    LoadAPProfile(&r);
    EXPECT_STREQ(r.ProfileName, "Access Point Mode");
    EXPECT_STREQ(r.Ssid, "");
    EXPECT_EQ(r.Channel, kChannelAuto);
    // UIType 1 uses the value "SPProfile", although the profile name inside the record is still
    // "Access Point Mode". The usual value must not appear beside it.
    EXPECT_FALSE(Raw(ProfileKeyPath(), "SPProfile").empty());
    EXPECT_EQ(Raw(ProfileKeyPath(), "Access Point Mode"), "");
}

TEST_F(ProfileStoreTest, UITypeOneInAccessPointModeKeepsTheProfileInThePerInstallKey)
{
    UIType = 1;
    g_SwMode = 2;
    ProfileRecord r = Zeroed();
    LoadAPProfile(&r);
    EXPECT_FALSE(Raw(PerInstallKeyPath(), "SPProfile").empty());
    EXPECT_EQ(Raw(ProfileKeyPath(), "SPProfile"), "");
    ProfileRecord again = Zeroed();
    // Finds the value without being told the key: ReadProfileValue follows the same two globals as
    // the load that stored it.
    ASSERT_EQ(ReadProfileValue(&again, "SPProfile", nullptr), 1);
    ExpectSame(again, r, "per-install key");
}

// The adapter's address comes from the driver-access library (the simulated adapter).
class ProfileStoreAdapterTest : public ProfileStoreTest {
protected:
    // The simulated world has to be opened and filled before the library is used. Then the adapter
    // list is fetched, an adapter chosen by index and the library initialised on it. A failed
    // ASSERT in SetUp makes the framework skip the test body.
    void SetUp() override
    {
        ProfileStoreTest::SetUp();
        // Built once and shared by all tests of this fixture in the process. Sim_ResetWorld gives
        // each test the same single adapter again.
        static const std::string world = "engine_profile_tests_" + std::to_string(::GetCurrentProcessId());
        ASSERT_TRUE(Sim_OpenWorld(world.c_str()));
        ASSERT_TRUE(Sim_ResetWorld("[Adapter1]\nName={6B1F0C2A-5D3E-4A7B-9C21-0E8F4A6D3B10}\n"
                                   "Driver=QVX5523.NDI\nMac=00:0C:43:30:52:70\nMode=station\n"));
        Sim_SetTimeScale(0);
        auto list = std::make_unique<AdapterList>();
        std::memset(list.get(), 0, sizeof(AdapterList));
        QV_GetAdapterList(list.get(), 0);
        QV_SetDefaultAdapterIndex(0);
        ASSERT_EQ(QV_Initialize(0), 1);
    }
    void TearDown() override
    {
        // The library is stopped before the base class removes the registry keys and restores the
        // computer name.
        QV_Stop();
        ProfileStoreTest::TearDown();
    }
};

TEST_F(ProfileStoreAdapterTest, UITypeOneNamesTheAccessPointAfterTheAdapterAddress)
{
    UIType = 1;
    ProfileRecord r = Zeroed();
    LoadAPProfile(&r);
    // The address text has 17 characters. With 8 before it and 3 after it the SSID has 28, which
    // fits the limit of 32 uncut.
    EXPECT_STREQ(r.Ssid, "Lumetra_00:0C:43:30:52:70_SP");
    EXPECT_EQ(r.Channel, kChannelAuto);

    // A stored profile gets the address SSID again and loses 802.1X, also in the registry.
    ProfileRecord stored = Secret(6);
    stored.SetUse8021X(1);
    // Replaces the default that the first load stored. This works because that load has already
    // created the key.
    WriteProfileValue(&stored, "SPProfile", true);
    LoadAPProfile(&r);
    EXPECT_STREQ(r.Ssid, "Lumetra_00:0C:43:30:52:70_SP");
    EXPECT_STREQ(r.Passphrase, stored.Passphrase);
    ProfileRecord again = Zeroed();
    ASSERT_EQ(ReadProfileValue(&again, "SPProfile", nullptr), 1);
    EXPECT_STREQ(again.Ssid, "Lumetra_00:0C:43:30:52:70_SP");
    EXPECT_EQ(again.Use8021X(), 0u);
}

TEST_F(ProfileStoreTest, MeshProfilesOnlyWhileTheLibraryRuns)
{
    // A valid role alone is not enough: bProtocolDriverInitialized is still false from SetUp, so
    // neither the record nor the registry may change.
    g_MeshRole = 1;
    ProfileRecord r = Secret(3);
    const ProfileRecord before = r;
    LoadMeshProfile(&r);
    ExpectSame(r, before, "not initialised");
    EXPECT_EQ(Raw(ProfileKeyPath(), "MPProfile"), "");
}

TEST_F(ProfileStoreTest, MeshDefaultsByRole)
{
    struct Case
    {
        int role;
        const char* value;
        const char* profileName;
        std::string computer, ssid;
    };
    const std::string forty(40, 'M');
    // The longer the suffix, the less of the name is left: "_MPP" leaves 28 letters and "_MSTA"
    // 27, both 32 in total. SSID and mesh ID get the same text.
    const Case cases[] = {
        {1, "MPProfile", "Mesh Mode (MP)", "PC1", "PC1_MP"},
        {2, "MAPProfile", "Mesh Mode (MAP)", "PC1", "PC1_MAP"},
        {3, "MPPProfile", "Mesh Mode (MPP)", forty, std::string(28, 'M') + "_MPP"},
        {4, "MSTAProfile", "Mesh Mode (MSTA)", forty, std::string(27, 'M') + "_MSTA"},
    };
    bProtocolDriverInitialized = true;
    for (const Case& c : cases) {
        g_MeshRole = c.role;
        // Cleared per case, since role 2 fills it and roles 3 and 4 run afterwards and must leave
        // it empty.
        std::memset(g_MeshMapSsid, 0, sizeof g_MeshMapSsid);
        SetComputerName(c.computer);
        ProfileRecord r = Secret(8);
        LoadAPProfile(&r);  // goes to the mesh profile with a role
        EXPECT_STREQ(r.ProfileName, c.profileName) << c.role;
        EXPECT_EQ(std::string(r.Ssid), c.ssid) << c.role;
        EXPECT_EQ(std::string(r.MeshId), c.ssid) << c.role;
        EXPECT_EQ(r.Channel, 1) << c.role;
        EXPECT_EQ(r.Flags, 1u << ProfileFlagBits::Infrastructure) << c.role;
        EXPECT_EQ(std::string(g_MeshMapSsid), c.role == 2 ? c.ssid : "") << c.role;

        ProfileRecord stored = Zeroed();
        bool last = false;
        ASSERT_EQ(ReadProfileValue(&stored, c.value, &last), 1) << c.role;
        EXPECT_TRUE(last);
        ExpectSame(stored, r, c.value);

        // Stored now: the next load reads it instead of making a default.
        SetComputerName("Other");
        // The computer name is now "Other", so a default made anew would give a different SSID.
        // The old one proves that the stored profile was read.
        ProfileRecord next = Zeroed();
        LoadMeshProfile(&next);
        EXPECT_EQ(std::string(next.Ssid), c.ssid) << c.role;
    }
}

TEST_F(ProfileStoreTest, UnknownMeshRoleTouchesNothing)
{
    // Set to true so that the role is the one reason left for doing nothing.
    bProtocolDriverInitialized = true;
    g_MeshRole = 5;
    ProfileRecord r = Secret(1);
    const ProfileRecord before = r;
    LoadAPProfile(&r);
    SaveMeshProfile(&r);
    ExpectSame(r, before, "role 5");
}

TEST_F(ProfileStoreTest, ReadComputerNameGivesTheRegistryValue)
{
    SetComputerName("PC1");
    // The function is held to 256 bytes; the last one is a guard that must keep its 0x7F.
    char text[257];
    std::memset(text, 0x7F, sizeof text);
    EXPECT_EQ(ReadComputerName(text), ERROR_SUCCESS);
    EXPECT_STREQ(text, "PC1");
    EXPECT_EQ(text[256], 0x7F) << "wrote past 256 bytes";

    // With its terminator this is 301 bytes, more than the 256 available. The call must fail and
    // also empty the text, so "PC1" from the first read does not survive.
    SetComputerName(std::string(300, 'L'));
    EXPECT_NE(ReadComputerName(text), ERROR_SUCCESS) << "too long for the buffer";
    EXPECT_STREQ(text, "");
}
