// The profile store in the registry; records are sealed with DPAPI before they are stored
// (the value format is described with kProfileVersionSealed in ProfileRecord.h).
#include <winsock2.h>

#include "engine/ProfileStore.h"

#include "engine/Calvora.h"
#include "engine/Globals.h"
#include "engine/LinkProfile.h"
#include "engine/Log.h"
#include "engine/Settings.h"

#include <wincrypt.h>

#include <atomic>
#include <cstdio>
#include <cstring>

// Turns profile records into sealed registry values and back. A write goes through Seal and
// EncodeProfileValue into the registry; a read comes back through ReadValue, where
// DecodeProfileValue calls Unseal. The station list uses numbered values closed by a last-in-list
// mark, while the access-point and mesh profiles are single named values that are made from
// defaults and stored when they can't be read. UIType, g_SwMode, g_MeshRole and g_DriverPath
// choose the key and the value name anew at each call, so they must not change between a load and
// the save that belongs to it.
ProfileRecord g_ProfileList[kMaxProfiles] = {};
char g_MeshMapSsid[36] = {};

namespace {
constexpr int kMaxProfileNumber = 999;  // the highest "Profile%d" ever cleaned up
// The machine flag ties a sealed value to this computer rather than to one user, so processes
// under different accounts can read the same profile. The UI flag makes DPAPI fail instead of
// showing a prompt.
constexpr DWORD kSealFlags = CRYPTPROTECT_LOCAL_MACHINE | CRYPTPROTECT_UI_FORBIDDEN;
constexpr const char kComputerNameKey[] = "System\\CurrentControlSet\\Control\\ComputerName\\ComputerName";

// The three mesh tables share one index, the mesh role minus 1, and must keep the same order: role
// 2 gives "MAPProfile", "_MAP" and "Mesh Mode (MAP)".
const char* const kMeshValueNames[] = {"MPProfile", "MAPProfile", "MPPProfile", "MSTAProfile"};
const char* const kMeshSuffixes[] = {"_MP", "_MAP", "_MPP", "_MSTA"};
const char* const kMeshProfileNames[] = {"Mesh Mode (MP)", "Mesh Mode (MAP)", "Mesh Mode (MPP)", "Mesh Mode (MSTA)"};

DATA_BLOB EntropyBlob()
{
    // The size leaves out the array's last byte. Sealing and unsealing must pass identical
    // entropy, so a change to the text or to this length makes the stored values unreadable.
    return DATA_BLOB{static_cast<DWORD>(sizeof kProfileSealEntropy - 1),
                     reinterpret_cast<BYTE*>(const_cast<char*>(kProfileSealEntropy))};
}

bool Seal(const ProfileRecord& record, std::vector<uint8_t>& sealed)
{
    DATA_BLOB in{static_cast<DWORD>(sizeof record), reinterpret_cast<BYTE*>(const_cast<ProfileRecord*>(&record))};
    DATA_BLOB entropy = EntropyBlob();
    DATA_BLOB out{};
    if (!::CryptProtectData(&in, nullptr, &entropy, nullptr, nullptr, kSealFlags, &out))
        return false;
    // DPAPI allocates the output itself; it is copied out here and then has to be released with
    // LocalFree.
    sealed.assign(out.pbData, out.pbData + out.cbData);
    ::LocalFree(out.pbData);
    return true;
}

// Has the form DecodeProfileValue expects of its unsealing callback; false makes ReadValue report
// the value as refused.
bool Unseal(const uint8_t* data, size_t size, std::vector<uint8_t>& plain)
{
    DATA_BLOB in{static_cast<DWORD>(size), const_cast<BYTE*>(data)};
    DATA_BLOB entropy = EntropyBlob();
    DATA_BLOB out{};
    if (!::CryptUnprotectData(&in, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return false;
    plain.assign(out.pbData, out.pbData + out.cbData);
    // LocalFree does not clear memory, so the plain record is wiped before the block goes back to
    // the heap.
    WipeBytes(out.pbData, out.cbData);
    ::LocalFree(out.pbData);
    return true;
}

// The list reader needs the difference: NoKey and Missing end the list, Refused skips one number,
// and Read fills a slot.
enum class ValueRead { NoKey, Missing, Refused, Read };

// One value of the key into record (untouched unless Read). Once the key opened, last is
// the value's last-in-list mark, also for a refused value whose header is intact; clear
// (when given) tells a value read from the clear version 4.
ValueRead ReadValue(const char* name, ProfileRecord& record, bool& last, bool* clear = nullptr)
{
    HKEY key;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, ProfileValueKeyPath().c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return ValueRead::NoKey;
    // Set only after the key opened, so that with NoKey the caller's mark keeps its value.
    last = false;
    std::vector<uint8_t> data(kProfileValueMaxSize, 0);
    DWORD type = 0, size = static_cast<DWORD>(data.size());
    // A value larger than the buffer fails here with ERROR_MORE_DATA and ends as Refused, not as
    // Missing.
    const LONG rc = ::RegQueryValueExA(key, name, nullptr, &type, data.data(), &size);
    ::RegCloseKey(key);
    if (rc == ERROR_FILE_NOT_FOUND)
        return ValueRead::Missing;

    ValueRead result = ValueRead::Refused;
    if (rc == ERROR_SUCCESS && type == REG_BINARY &&
        DecodeProfileValue(data.data(), size, Unseal, record, last) == ProfileValueStatus::Ok) {
        result = ValueRead::Read;
        if (clear)
            *clear = data[4] == kProfileVersionClear;
    } else {
        WriteLogText("Profile value refused", name);
    }
    // A value of the clear version holds the plain record in this buffer, so it is wiped whether
    // or not it was accepted.
    WipeBytes(data.data(), data.size());
    return result;
}

// "Profile" below the per-install key and the adapter's profile key below it.
void EnsureProfileKeys()
{
    // With an empty g_DriverPath both paths are the same, and the second round just opens the key
    // again.
    for (const std::string& path : {PerInstallKeyPath() + "\\Profile", ProfileKeyPath()}) {
        HKEY key;
        if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS &&
            ::RegCreateKeyA(HKEY_LOCAL_MACHINE, path.c_str(), &key) != ERROR_SUCCESS)
            continue;
        ::RegCloseKey(key);
    }
}

// The keys values are written in: RegFlushKey needs the query right beside the set right.
constexpr REGSAM kWriteRights = KEY_SET_VALUE | KEY_QUERY_VALUE;

// Forces the change to disk now instead of at the system's next lazy flush. A failure is only
// logged, because the registry already holds the new value.
void FlushKey(HKEY key, const char* what)
{
    LONG rc = ::RegFlushKey(key);
    if (rc != ERROR_SUCCESS)
        WriteLogPair("Profile key not flushed", what, rc);
}

// A single value (access point, mesh) into record; one still stored in the clear is written
// back sealed at once (a failed seal leaves it as it is).
bool ReadSingleProfile(ProfileRecord* record, const char* name)
{
    bool last = false, clear = false;
    if (ReadValue(name, *record, last, &clear) != ValueRead::Read)
        return false;
    // The mark just read is passed on, so resealing changes the form of the value but not its
    // place in a list.
    if (clear)
        WriteProfileValue(record, name, last);
    return true;
}

const char* ApValueName()
{
    return UIType == 1 ? "SPProfile" : "Access Point Mode";
}

// The only use of the driver-access library here: the adapter's address text, empty
// when no adapter is initialised.
void ReadAdapterAddressText(char text[33])
{
    // Cleared first, so the text stays empty if the library writes nothing into it.
    std::memset(text, 0, 33);
    QV_GetMacAddressString(text);
    text[32] = '\0';
}

// "Lumetra_<address>_SP", or empty when the address text has 6 characters or fewer.
void MakeAddressSsid(char ssid[36])
{
    char address[33];
    ReadAdapterAddressText(address);
    if (std::strlen(address) > 6)
        ComposeDefaultSsid(ssid, "Lumetra_", address, "_SP");
    else
        std::memset(ssid, 0, 36);
}

// The computer's name for the access point's SSID: the host name on newer systems. The
// sockets library is loaded only here: loading it at start-up costs the program's start.
void ReadHostName(char name[256])
{
    std::memset(name, 0, 256);
    if (g_OsCode >= 103) {
        if (HMODULE sockets = ::LoadLibraryA("ws2_32.dll")) {
            using Startup = int(WINAPI*)(WORD, WSADATA*);
            using Cleanup = int(WINAPI*)();
            using HostName = int(WINAPI*)(char*, int);
            auto find = [sockets](const char* function) {
                return reinterpret_cast<void*>(::GetProcAddress(sockets, function));
            };
            auto startup = reinterpret_cast<Startup>(find("WSAStartup"));
            auto cleanup = reinterpret_cast<Cleanup>(find("WSACleanup"));
            auto hostName = reinterpret_cast<HostName>(find("gethostname"));
            WSADATA data;
            // gethostname works only after a successful WSAStartup, and each successful start-up
            // needs its own WSACleanup before the library is released.
            if (startup && cleanup && hostName && startup(MAKEWORD(2, 2), &data) == 0) {
                // Passing 255 keeps the last byte of the 256 out of the call, so even a name that
                // fills the space ends in a zero.
                if (hostName(name, 255) != 0)
                    name[0] = '\0';
                cleanup();
            }
            ::FreeLibrary(sockets);
        }
        name[255] = '\0';
        return;
    }
    ReadComputerName(name);
}

int MeshRoleIndex()
{
    // Maps roles 1-4 to 0-3. Any other role gives -1, which callers must test before indexing the
    // mesh tables.
    return g_MeshRole >= 1 && g_MeshRole <= 4 ? g_MeshRole - 1 : -1;
}

void KeepMeshMapSsid(const ProfileRecord& record)
{
    // Only role 2 updates the global; under the other roles it keeps the SSID of the last MAP
    // profile loaded or saved.
    if (g_MeshRole == 2) {
        std::memcpy(g_MeshMapSsid, record.Ssid, sizeof g_MeshMapSsid);
        g_MeshMapSsid[sizeof g_MeshMapSsid - 1] = '\0';
    }
}
}  // namespace

std::string ProfileKeyPath()
{
    const size_t length = strnlen(g_DriverPath, sizeof g_DriverPath);
    // The adapter id is the last four characters of the driver path: with 20 characters it starts
    // at index 16. A shorter path is used whole, and an empty one leaves the plain "Profile" key.
    std::string id(g_DriverPath + (length > 4 ? length - 4 : 0), g_DriverPath + length);
    std::string path = PerInstallKeyPath() + "\\Profile";
    if (!id.empty())
        path += "\\" + id;
    return path;
}

std::string ProfileValueKeyPath()
{
    // Reading, writing and deleting all take their key from here, so the station list moves
    // together with the single values.
    return UIType == 1 && g_SwMode == 2 ? PerInstallKeyPath() : ProfileKeyPath();
}

int ReadProfileValue(ProfileRecord* record, const char* name, bool* last)
{
    bool mark = false;
    const ValueRead read = ReadValue(name, *record, mark);
    if (last && read != ValueRead::NoKey)
        *last = mark;
    return read == ValueRead::Read ? 1 : 0;
}

int ReadProfileList(ProfileRecord* records)
{
    int count = 0;
    char name[16];
    // A refused value uses up a number but no slot. With Profile0 good, Profile1 damaged and
    // Profile2 good and marked last, Profile2 lands in records[1] and the result is 2.
    for (int n = 0; n <= kMaxProfileNumber && count < kMaxProfiles; ++n) {
        std::snprintf(name, sizeof name, "Profile%d", n);
        bool last = false;
        const ValueRead read = ReadValue(name, records[count], last);
        if (read == ValueRead::NoKey || read == ValueRead::Missing)
            break;
        if (read == ValueRead::Read)
            ++count;
        // Tested for refused values too: a damaged final entry with an intact header still ends
        // the list, so stale higher numbers aren't picked up.
        if (last)
            break;
    }
    return count;
}

void WriteProfileValue(const ProfileRecord* record, const char* name, bool last)
{
    HKEY key;
    // Opens but does not create the key, which is why the save functions call EnsureProfileKeys
    // first.
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, ProfileValueKeyPath().c_str(), 0, kWriteRights, &key) != ERROR_SUCCESS)
        return;
    std::vector<uint8_t> sealed;
    if (Seal(*record, sealed)) {
        const std::vector<uint8_t> value =
            EncodeProfileValue(kProfileVersionSealed, last, sealed.data(), sealed.size());
        // ReadValue's buffer has this same limit, so a longer value could be stored but not read
        // back.
        if (value.size() <= kProfileValueMaxSize) {
            ::RegSetValueExA(key, name, 0, REG_BINARY, value.data(), static_cast<DWORD>(value.size()));
            FlushKey(key, name);
        } else {
            WriteLogText("Profile value too long, not stored", name);
        }
    } else {
        WriteLogText("Profile not sealed, not stored", name);
    }
    ::RegCloseKey(key);
}

namespace {
// Atomic because the hook may be set on one thread while another is writing the list.
std::atomic<ProfileListWriteHook> g_writeHook{nullptr};
}

void SetProfileListWriteHook(ProfileListWriteHook hook)
{
    g_writeHook = hook;
}

void WriteProfileList(const ProfileRecord* records, int count)
{
    // Taken into a local once, so the pointer tested is the pointer called. The hook sees count
    // before it is clamped below.
    if (ProfileListWriteHook hook = g_writeHook)
        hook(records, count);
    if (count < 0)
        count = 0;
    if (count > kMaxProfiles)
        count = kMaxProfiles;
    EnsureProfileKeys();
    char name[16];
    // New values first, so that a reader or a crash never meets an empty list.
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "Profile%d", i);
        // The mark goes on the highest new number. When a list shrinks from 5 to 3, a reader stops
        // at Profile2 even while the old Profile3 and Profile4 still exist.
        WriteProfileValue(&records[i], name, i == count - 1);
    }
    HKEY key;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, ProfileValueKeyPath().c_str(), 0, kWriteRights, &key) != ERROR_SUCCESS)
        return;
    // Runs through to the highest number instead of stopping at the first gap, so leftovers behind
    // a hole go as well; deleting a missing value just returns an ignored error. A count of 0
    // removes the whole list.
    for (int i = count; i <= kMaxProfileNumber; ++i) {
        std::snprintf(name, sizeof name, "Profile%d", i);
        ::RegDeleteValueA(key, name);
    }
    FlushKey(key, "station list");
    ::RegCloseKey(key);
}

ProfileRecord* GetDefaultProfile()
{
    const int count = ReadProfileList(g_ProfileList);
    // Slots behind the new end may still hold records of an earlier, longer list.
    for (int i = count; i < kMaxProfiles; ++i)
        WipeBytes(&g_ProfileList[i], sizeof g_ProfileList[i]);
    const int index = FindDefaultProfile(g_ProfileList, count);
    // Points into g_ProfileList, so the next call overwrites what the caller holds.
    return index < 0 ? nullptr : &g_ProfileList[index];
}

void LoadAPProfile(ProfileRecord* record)
{
    if (g_MeshRole != 0) {
        LoadMeshProfile(record);
        return;
    }
    if (ReadSingleProfile(record, ApValueName())) {
        // With UIType 1 the stored SSID is replaced and saved at every load, so it follows the
        // current adapter's address. With UIType 2 this happens only to an SSID with double-byte
        // text.
        if (UIType == 1 || (UIType == 2 && HasDoubleByteText(record->Ssid))) {
            MakeAddressSsid(record->Ssid);
            record->SetUse8021X(0);
            SaveAPProfile(record);
        }
    } else {
        // A failed read leaves the caller's old contents in the record, so it is cleared before
        // the defaults go in.
        std::memset(record, 0, sizeof *record);
        std::strcpy(record->ProfileName, "Access Point Mode");
        if (UIType == 1) {
            MakeAddressSsid(record->Ssid);
            record->Channel = kChannelAuto;
        } else {
            char host[256];
            ReadHostName(host);
            ComposeDefaultSsid(record->Ssid, "", host, "_AP");
            record->Channel = 1;
        }
        record->SetInfrastructure(1);
        SaveAPProfile(record);
    }
    // Also covers a record that was loaded and not rewritten above, whose stored flag may still be
    // set.
    record->SetUse8021X(0);
}

void SaveAPProfile(ProfileRecord* record)
{
    if (g_MeshRole != 0) {
        SaveMeshProfile(record);
        return;
    }
    EnsureProfileKeys();
    // A single value is marked as last, being a list of one.
    WriteProfileValue(record, ApValueName(), true);
}

void LoadMeshProfile(ProfileRecord* record)
{
    const int role = MeshRoleIndex();
    // Returns with the record untouched, so the caller must not rely on its contents in this case.
    if (!bProtocolDriverInitialized || role < 0)
        return;
    if (!ReadSingleProfile(record, kMeshValueNames[role])) {
        std::memset(record, 0, sizeof *record);
        // A provisional name: SaveMeshProfile below replaces it with the display name before
        // anything is stored.
        std::strcpy(record->ProfileName, kMeshValueNames[role]);
        char computer[256];
        ReadComputerName(computer);
        ComposeDefaultSsid(record->Ssid, "", computer, kMeshSuffixes[role]);
        ComposeDefaultSsid(record->MeshId, "", computer, kMeshSuffixes[role]);
        record->Channel = 1;
        record->SetInfrastructure(1);
        SaveMeshProfile(record);
    }
    KeepMeshMapSsid(*record);
}

void SaveMeshProfile(ProfileRecord* record)
{
    const int role = MeshRoleIndex();
    if (role < 0)
        return;
    EnsureProfileKeys();
    // Clearing the whole field keeps the tail of a longer earlier name out of the stored record;
    // strcpy stops at its terminator.
    std::memset(record->ProfileName, 0, sizeof record->ProfileName);
    std::strcpy(record->ProfileName, kMeshProfileNames[role]);
    KeepMeshMapSsid(*record);
    WriteProfileValue(record, kMeshValueNames[role], true);
}

LONG ReadComputerName(char* text)
{
    constexpr DWORD kSize = 256;
    std::memset(text, 0, kSize);
    HKEY key;
    LONG rc = ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kComputerNameKey, 0, KEY_QUERY_VALUE, &key);
    if (rc != ERROR_SUCCESS)
        return rc;
    DWORD type = 0, size = kSize;
    rc = ::RegQueryValueExA(key, "ComputerName", nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    ::RegCloseKey(key);
    // After a failed query the buffer contents are undefined, and data of another type is no text.
    // In the latter case the result is still ERROR_SUCCESS, so callers should look at the text.
    if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        std::memset(text, 0, kSize);
    text[kSize - 1] = '\0';
    return rc;
}
