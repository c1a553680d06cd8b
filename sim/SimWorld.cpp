// SimWorld.dll: binds this process to a named shared world and its mutex, keeps the call
// record and the fault scripts, and exports the control interface that tests use.
//
// A binding is one world as this process sees it: the named mutex, the section and its
// view. A lock takes the mutex of the binding in force and releases that same one; a
// switch to another world (Sim_OpenWorld, Sim_CloseWorld) lets the calls in flight end on
// the world they locked, and the old view goes when the last of them has left.
#define SIMWORLD_BUILD
#include "sim/SimControl.h"
#include "sim/SimCore.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace sim;

namespace {

// A binding is made by OpenBinding and ended by Dispose. Users and Retired change only under
// g_bindLock; whoever finds both Retired set and Users at 0, Rebind or DropUser, takes it off the
// list and disposes of it, so that happens once.
struct Binding
{
    HANDLE Mutex;
    HANDLE Mapping;
    World* View;
    // SimPeekWorld counts here too, although it never takes the mutex: the count is what keeps the
    // view mapped.
    int Users;                   // locks taken and not yet released
    bool Retired;                // no longer the one in force
};

CRITICAL_SECTION g_bindLock;     // guards the bindings; held for a few instructions only
// Null while the process is bound to no world; the next call that needs one opens it through
// EnsureOpen.
Binding* g_current;
// Holds the binding in force and also the retired ones that still have users, because
// SimUnlockWorld must find the binding of a world that was switched away meanwhile.
std::vector<Binding*> g_bindings;
HANDLE g_openGuard;              // one opening at a time in this process
HANDLE g_keeper;                 // the keeper this process started
std::string g_lastError;
bool g_isTandrel;                // this process is Tandrel.exe
// -1 means nothing done yet, so the first lock in Tandrel.exe brings the file in line whatever the
// world says; after that 1 is hidden and 0 is present.
int g_revuvorHidden = -1;        // what this process last did with its REVUVOR.exe

std::string WorldName()
{
    char name[128] = {};
    // The call returns the length without the terminator when the value fits, the needed size when
    // it does not, and 0 when there is none. A name of up to 127 characters is therefore used,
    // anything else becomes "Default".
    DWORD n = ::GetEnvironmentVariableA("TANDREL_SIM_WORLD", name, sizeof name);
    return n && n < sizeof name ? name : "Default";
}

// A null module means the program of this process. The result keeps its last backslash, so callers
// append a file name directly: "C:\App\Tandrel.exe" gives "C:\App\".
std::string FolderOf(HMODULE module)
{
    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(module, path, MAX_PATH - 1);
    char* slash = std::strrchr(path, '\\');
    if (slash)
        slash[1] = '\0';
    return path;
}

// Asks Windows which module holds the address of a function in this library. The reference count
// stays unchanged, so no caller has to free the handle.
HMODULE ThisModule()
{
    HMODULE self = nullptr;
    ::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCSTR>(&WorldName), &self);
    return self;
}

// The scenario text a new world starts from.
std::string ScenarioText()
{
    char path[MAX_PATH] = {};
    DWORD n = ::GetEnvironmentVariableA("TANDREL_SIM_SCENARIO", path, sizeof path);
    // A path too long for the buffer counts as not set and leads to the file in the program's
    // folder.
    std::string file = n && n < sizeof path ? std::string(path) : FolderOf(nullptr) + "Scenario.ini";
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened, even one named by the environment, leads to the built-in text
    // without an error.
    if (!in)
        return DefaultScenarioText();
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A mutex belongs to the thread that waited for it, so the same thread has to release it, once for
// each Acquire.
void Acquire(HANDLE mutex)
{
    // WAIT_ABANDONED: the owner died inside a call; the state it left is taken as it is.
    ::WaitForSingleObject(mutex, INFINITE);
}

// Unique among the worlds and resets this computer sees.
uint64_t NewEpoch()
{
    static LONG counter;
    // The tick count sits above bit 24, the process id starts at bit 8 and the counter fills the
    // low bits. Tick 1000, process 4 and counter 1 give 16777216000 ^ 1024 ^ 1 = 16777217025. Two
    // resets of one process within the same tick still differ through the counter.
    return (::GetTickCount64() << 24) ^ (static_cast<uint64_t>(::GetCurrentProcessId()) << 8) ^
           static_cast<uint64_t>(::InterlockedIncrement(&counter));
}

// Windows keeps each adapter's connection name in the registry; Wine has no such keys.
void WriteConnectionNames(const World& w)
{
    for (const Adapter& a : w.Adapters) {
        // A backslash in the adapter name would add a level to the registry path and write under
        // another key, so such a name is passed over, as are empty ones.
        if (!a.Used || !a.Name[0] || std::strchr(a.Name, '\\') || !a.ConnectionName[0])
            continue;
        std::string path = std::string("SYSTEM\\CurrentControlSet\\Control\\Network\\"
                                       "{4D36E972-E325-11CE-BFC1-08002BE10318}\\") +
                           a.Name + "\\Connection";
        HKEY key;
        // Writing below HKEY_LOCAL_MACHINE may be refused. That adapter then goes without the
        // entry and the loop continues with the next.
        if (::RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                              nullptr) != ERROR_SUCCESS)
            continue;
        ::RegSetValueExA(key, "Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(a.ConnectionName),
                         static_cast<DWORD>(std::strlen(a.ConnectionName) + 1));
        ::RegCloseKey(key);
    }
}

// The caller holds the world's mutex. A text with errors still gets a new epoch, because what
// could be read has been applied and watchers must notice the change.
std::string LoadWorld(World& w, const std::string& text)
{
    std::string error = LoadScenario(w, text, SimNowMs());
    w.Epoch = NewEpoch();
    WriteConnectionNames(w);
    return error;
}

// The DHCP server program goes missing from (and comes back to) the program folder of the
// Tandrel.exe that would start it.
void SyncRevuvorFile(bool missing)
{
    // Hiding is a rename, and a leftover ".missing" file is replaced. Coming back happens only
    // when no REVUVOR.exe is there, so a program put there meanwhile is not overwritten.
    std::string folder = FolderOf(nullptr);
    std::string present = folder + "REVUVOR.exe", hidden = folder + "REVUVOR.exe.missing";
    if (missing)
        ::MoveFileExA(present.c_str(), hidden.c_str(), MOVEFILE_REPLACE_EXISTING);
    else if (::GetFileAttributesA(present.c_str()) == INVALID_FILE_ATTRIBUTES)
        ::MoveFileA(hidden.c_str(), present.c_str());
    // Noted whether or not the rename worked, so SimLockWorld does not repeat it at every lock but
    // only when the world's flag changes.
    g_revuvorHidden = missing;
}

// Returns a binding with no users that is not yet in g_bindings; Rebind puts it there. A mutex or
// view that cannot be had ends the process with code 91 or 92, so callers need no null check.
Binding* OpenBinding(const std::string& name)
{
    std::string mutexName = "Local\\TandrelSimMutex." + name;
    std::string mapName = "Local\\TandrelSimWorld." + name;
    HANDLE mutex = ::CreateMutexA(nullptr, FALSE, mutexName.c_str());
    if (!mutex)
        ::ExitProcess(91);
    // Taken before the section is created, so that a second process opening the same name waits
    // here until the first has loaded the scenario and never sees a half-filled world.
    Acquire(mutex);
    HANDLE mapping = ::CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(World), mapName.c_str());
    // Must follow the creation directly: this error code is also set when the call succeeds, and
    // the next system call may change it.
    bool existed = ::GetLastError() == ERROR_ALREADY_EXISTS;
    World* world = mapping ? static_cast<World*>(::MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(World))) : nullptr;
    if (!world) {
        ::ReleaseMutex(mutex);
        ::ExitProcess(92);
    }
    // An existing section is loaded afresh when its magic or size does not match, for instance
    // when the process that created it ended before filling it and left it all zeros.
    if (!existed || world->Magic != kWorldMagic || world->Size != sizeof(World))
        g_lastError = LoadWorld(*world, ScenarioText());
    ::ReleaseMutex(mutex);
    return new Binding{mutex, mapping, world, 0, false};
}

// Called outside g_bindLock, after the binding has left g_bindings, so that no other thread can
// still find it there. The world itself ends when the last process has let go of it.
void Dispose(Binding* b)
{
    ::UnmapViewOfFile(b->View);
    ::CloseHandle(b->Mapping);
    ::CloseHandle(b->Mutex);
    delete b;
}

// Makes `next` (or none) the binding in force; the old one goes once its locks are released.
void Rebind(Binding* next)
{
    ::EnterCriticalSection(&g_bindLock);
    // Swapping and retiring happen in one critical section. Either the old binding has no users
    // now and this thread removes it, or a later DropUser sees Retired and does so.
    Binding* old = g_current;
    g_current = next;
    if (next)
        g_bindings.push_back(next);
    bool free = false;
    if (old) {
        old->Retired = true;
        free = old->Users == 0;
        if (free)
            g_bindings.erase(std::find(g_bindings.begin(), g_bindings.end(), old));
    }
    ::LeaveCriticalSection(&g_bindLock);
    // Unmapping and closing handles are done after leaving the critical section, which other
    // threads need at every lock and unlock.
    if (free) {
        Dispose(old);
        return;
    }
    // Wait a little for the calls in flight on the old world; a thread killed inside one
    // would hold its view for good, so the wait is bounded.
    for (int i = 0; old && i < 2000; ++i) {
        ::EnterCriticalSection(&g_bindLock);
        // Only the pointer's value is looked up. The old binding may already have been deleted by
        // DropUser, so it must not be dereferenced here.
        bool gone = std::find(g_bindings.begin(), g_bindings.end(), old) == g_bindings.end();
        ::LeaveCriticalSection(&g_bindLock);
        if (gone)
            break;
        ::Sleep(1);
    }
}

// A snapshot that adds no user: the binding may be disposed of right after the return, so the
// result is good only for a null test. UseCurrent is the way to get one that can be used.
Binding* CurrentBinding()
{
    ::EnterCriticalSection(&g_bindLock);
    Binding* b = g_current;
    ::LeaveCriticalSection(&g_bindLock);
    return b;
}

void EnsureOpen()
{
    // The quick look spares the guard on nearly every call. The second look, under the guard,
    // keeps two threads that arrive together from both opening the world.
    if (CurrentBinding())
        return;
    Acquire(g_openGuard);
    if (!CurrentBinding())
        Rebind(OpenBinding(WorldName()));
    ::ReleaseMutex(g_openGuard);
}

// Writes nothing for a null buffer or a size below 1; otherwise it cuts the text to fit and always
// terminates it. "Home" into 4 bytes gives "Hom".
void CopyOut(char* out, int size, const std::string& text)
{
    if (!out || size <= 0)
        return;
    size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

// Null for an index out of range and for an unused slot. The pointer leads into the shared view,
// so it is good only while the world lock is held.
Adapter* AdapterAt(World& w, int index)
{
    return index >= 0 && index < kMaxAdapters && w.Adapters[index].Used ? &w.Adapters[index] : nullptr;
}

// Takes the stored length rather than looking for a terminator, because an SSID may contain zero
// bytes.
std::string Text(const uint8_t* bytes, size_t length)
{
    return std::string(reinterpret_cast<const char*>(bytes), length);
}

// Joins the addresses with commas and no comma at either end; an empty list gives an empty text.
std::string Macs(const uint8_t (*list)[6], int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += (i ? "," : "") + MacText(list[i]);
    return out;
}

// The network with that BSSID text ("00:1A:2B:3C:00:05"), or -1.
int NetworkByBssid(const World& w, const char* bssid)
{
    uint8_t mac[6];
    // A null or malformed text ends as -1 as well, so callers need one test for every kind of
    // unknown network.
    return bssid && ParseMac(bssid, mac) ? FindNetwork(w, mac) : -1;
}

// Serves both the pending and the committed settings, with the prefix already cut off by
// AdapterValue. False means the key is unknown; the num helper returns true so that a numeric key
// fits in one statement.
bool ConfigValue(const StationConfig& c, const std::string& key, std::string& out)
{
    auto num = [&](long long v) { out = std::to_string(v); return true; };
    if (key == "infrastructure") return num(c.Infrastructure);
    if (key == "channel") return num(c.Channel);
    // An empty text tells "no BSSID set" apart from a BSSID that is set to zeros.
    if (key == "bssid") { out = c.BssidSet ? MacText(c.Bssid) : ""; return true; }
    if (key == "privacy") return num(c.Privacy);
    if (key == "privacybits") return num(c.PrivacyBits);
    if (key == "authmode") return num(c.AuthMode);
    if (key == "encstatus") return num(c.EncStatus);
    if (key == "defaultkey") return num(c.DefaultKey);
    // Exactly seven characters ending in 0 to 3: "wepkey2" reads slot 2, while "wepkey" and
    // "wepkey4" fall through and end as unknown keys.
    if (key.size() == 7 && key.compare(0, 6, "wepkey") == 0 && key[6] >= '0' && key[6] <= '3') {
        int i = key[6] - '0';
        out = HexBytes(c.WepKeys[i], c.WepKeyLength[i]);
        return true;
    }
    if (key == "keykind") { out = c.KeyKind == 1 ? "passphrase" : c.KeyKind == 2 ? "pmk" : "none"; return true; }
    if (key == "passphrase") { out = c.Passphrase; return true; }
    // Empty unless the key in use is a PMK, so a test does not take bytes left in the field for a
    // key.
    if (key == "pmk") { out = c.KeyKind == 2 ? HexBytes(c.Pmk, 32) : ""; return true; }
    if (key == "groupkey") { out = HexBytes(c.GroupKey, c.GroupKeyLength); return true; }
    if (key == "mhinfra") return num(c.MhInfrastructure);
    if (key == "mhkind") return num(c.MhKind);
    if (key == "mhcode") return num(c.MhCode);
    if (key == "dot1x") return num(c.Dot1x);
    if (key == "login") { out = c.Login; return true; }
    if (key == "identity") { out = c.Identity; return true; }
    if (key == "password") { out = c.Password; return true; }
    if (key == "certlocator") { out = c.CertLocator; return true; }
    if (key == "username") { out = c.UserName; return true; }
    if (key == "tunnel") {
        out = std::to_string(c.TunnelMethod) + "," + std::to_string(c.TunnelA) + "," + std::to_string(c.TunnelB);
        return true;
    }
    if (key == "pacindex") return num(c.PacIndex);
    if (key == "ccx") return num(c.CcxMode);
    if (key == "ccxrm") return num(c.CcxRm);
    // The length is capped at 100, so a text without a terminator is not read past that point.
    if (key == "caurl") { out = std::string(c.Verify.CaUrl, strnlen(c.Verify.CaUrl, 100)); return true; }
    if (key == "servernames") { out = std::string(c.Verify.ServerNames, strnlen(c.Verify.ServerNames, 100)); return true; }
    if (key == "ssid") { out = Text(c.Ssid, c.SsidLength); return true; }
    return false;
}

bool AdapterValue(const Adapter& a, const std::string& key, std::string& out)
{
    auto num = [&](long long v) { out = std::to_string(v); return true; };
    char ip[16], mask[16], gateway[16];
    CurrentAddress(a, ip, mask, gateway);
    if (key == "mode") {
        out = a.DriverMode == Mode::AccessPoint ? "ap" : a.DriverMode == Mode::Mesh ? "mesh" : "station";
        return true;
    }
    if (key == "meshrole") return num(a.MeshRole);
    if (key == "meshid") { out = a.MeshId; return true; }
    if (key == "plugged") return num(a.Plugged);
    if (key == "disabled") return num(a.Disabled);
    if (key == "radio") return num(a.Radio);
    if (key == "hwradio") return num(a.HardwareRadio);
    if (key == "button") return num(a.ButtonLatch);
    if (key == "zeroconfig") return num(a.ZeroConfigOwns);
    if (key == "wds") return num(a.Wds);
    if (key == "ip") { out = ip; return true; }
    if (key == "mask") { out = mask; return true; }
    if (key == "gateway") { out = gateway; return true; }
    if (key == "ipsource") { out = a.Source == IpSource::Fixed ? "fixed" : "dhcp"; return true; }
    if (key == "link.state") return num(a.Link.State);
    if (key == "link.type") return num(a.Link.Type);
    if (key == "link.ssid") { out = Text(a.Link.Ssid, a.Link.SsidLength); return true; }
    if (key == "link.bssid") { out = MacText(a.Link.Bssid); return true; }
    if (key == "link.media") return num(a.Link.MediaConnected);
    if (key == "link.signal") return num(a.Link.Signal);
    if (key == "link.channel") return num(a.Link.Channel);
    if (key == "link.auth") return num(a.Link.AuthState);
    if (key == "link.wepmismatch") return num(a.Link.WepMismatch);
    if (key == "ap.key") { out = a.ApKeySet ? HexBytes(a.ApKey, 32) : ""; return true; }
    if (key == "ap.hidden") return num(a.Hidden);
    if (key == "ap.autochannel") return num(a.AutoChannel);
    if (key == "ap.filtertype") return num(a.FilterType);
    if (key == "ap.filters") { out = Macs(a.FilterList, a.FilterCount); return true; }
    if (key == "ap.locked") { out = Macs(a.LockedList, a.LockedCount); return true; }
    // "pending.wepkey0" asks ConfigValue for "wepkey0". A known prefix with an unknown rest makes
    // the whole key unknown.
    if (key.compare(0, 8, "pending.") == 0) return ConfigValue(a.Pending, key.substr(8), out);
    if (key.compare(0, 10, "committed.") == 0) return ConfigValue(a.Committed, key.substr(10), out);
    return false;
}

// For ccx.answer, Sequence numbers the questions and Answered holds the number of the one
// answered. Any difference reads as "pending", so the answer to an earlier question is never shown
// for the latest one.
bool WorldValue(const World& w, const std::string& key, std::string& out)
{
    if (key == "lastpin") out = w.LastPin;
    else if (key == "loggedoff") out = std::to_string(w.LoggedOff);
    else if (key == "asleep") out = std::to_string(w.Asleep);
    else if (key == "ccx.answer")
        out = w.Ccx.Sequence == 0 ? "none" : w.Ccx.Answered == w.Ccx.Sequence ? std::to_string(w.Ccx.Answer) : "pending";
    else if (key == "sharing") out = std::to_string(w.SharingOn);
    else if (key == "sharing.adapter") out = w.SharedAdapterSide;
    else if (key == "sharing.public") out = w.SharedPublicSide;
    else if (key == "ord5") out = w.Ord5Name;
    else if (key == "revuvor.count") {
        int count = 0;
        // A process id of 0 marks a free slot, so only the others are counted.
        for (uint32_t pid : w.RevuvorPids)
            count += pid != 0;
        out = std::to_string(count);
    } else if (key == "revuvor.log") {
        out.clear();
        // The count runs on over all entries ever written while the log is a ring. Once it exceeds
        // the capacity, reading starts at the oldest entry still there.
        uint32_t first = w.RevuvorLogCount > kMaxRevuvorLog ? w.RevuvorLogCount - kMaxRevuvorLog : 0;
        for (uint32_t i = first; i < w.RevuvorLogCount; ++i)
            out += std::string(w.RevuvorLog[i % kMaxRevuvorLog].Text) + "\n";
    } else if (key == "revuvor.commandlines") {
        out.clear();
        uint32_t count = w.RevuvorCommandLineCount;
        // With room for 16 and 20 lines written, i runs from 4 to 19 and reads slots 4 to 15, then
        // 0 to 3, so the lines come oldest first.
        for (uint32_t i = count > kMaxRevuvorCommandLines ? count - kMaxRevuvorCommandLines : 0; i < count; ++i)
            out += std::string(w.RevuvorCommandLines[i % kMaxRevuvorCommandLines]) + "\n";
    } else return false;
    return true;
}

// A control call's value may not reach into other lines or sections.
bool OneLine(const char* text)
{
    // Without this a value such as "20\n[Network1]" would open another section in the scenario
    // text that the control call builds. Null is refused too.
    return text && !std::strpbrk(text, "\r\n");
}

std::string KeeperEventName()
{
    // SimKeeper.exe builds the same text from the same variable. The two must stay equal, or a
    // keeper could be neither found nor stopped.
    return "Local\\TandrelSimKeeper." + WorldName();
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        ::InitializeCriticalSection(&g_bindLock);
        // Unnamed, so it orders openings within this process only; between processes the world's
        // own mutex does that.
        g_openGuard = ::CreateMutexA(nullptr, FALSE, nullptr);
        char exe[MAX_PATH] = {};
        ::GetModuleFileNameA(nullptr, exe, MAX_PATH - 1);
        const char* base = std::strrchr(exe, '\\');
        g_isTandrel = ::_stricmp(base ? base + 1 : exe, "Tandrel.exe") == 0;
    } else if (reason == DLL_PROCESS_DETACH && g_revuvorHidden == 1) {
        SyncRevuvorFile(false);  // the file comes back with the program's end
    }
    return TRUE;
}

// ---- the stand-ins' access ---------------------------------------------------------------

uint64_t SimNowMs()
{
    // Counts from the start of the computer and is the same in every process, so times that one
    // program stores in the shared world can be compared by another.
    return ::GetTickCount64();
}

namespace {
// The current binding with one more user, opening the world on first use.
Binding* UseCurrent()
{
    Binding* b = nullptr;
    // Another thread may close the world between EnsureOpen and the critical section, so an empty
    // result means trying again. Reading the binding and raising its count in one step leaves
    // Rebind no gap in which to dispose of it.
    while (!b) {
        EnsureOpen();
        ::EnterCriticalSection(&g_bindLock);
        b = g_current;
        if (b)
            ++b->Users;
        ::LeaveCriticalSection(&g_bindLock);
    }
    return b;
}

void DropUser(Binding* b)
{
    ::EnterCriticalSection(&g_bindLock);
    // A binding still in force stays open with no users; only a retired one goes with its last
    // user.
    bool free = --b->Users == 0 && b->Retired;
    if (free)
        g_bindings.erase(std::find(g_bindings.begin(), g_bindings.end(), b));
    ::LeaveCriticalSection(&g_bindLock);
    if (free)
        Dispose(b);
}
}  // namespace

World* SimLockWorld()
{
    // The user is counted before the wait for the mutex, so the view stays mapped even when the
    // process switches worlds while this thread is waiting.
    Binding* b = UseCurrent();
    Acquire(b->Mutex);
    World* w = b->View;
    // Whatever fell due since the last lock is completed here, before the caller looks, so callers
    // never read a state that is behind the clock.
    AdvanceWorld(*w, SimNowMs());
    // Only Tandrel.exe moves the file, since it is the one in its own folder; other programs on
    // the world leave theirs alone.
    if (g_isTandrel && g_revuvorHidden != (w->RevuvorMissing ? 1 : 0))
        SyncRevuvorFile(w->RevuvorMissing);
    return w;
}

SimWorldMarks SimPeekWorld()
{
    Binding* b = UseCurrent();
    const World& w = *b->View;
    // Each value is loaded whole, but the four may come from different moments, as no mutex is
    // held. The user count alone keeps the view from being unmapped during the reads.
    const SimWorldMarks marks = {__atomic_load_n(&w.Epoch, __ATOMIC_RELAXED),
                                 __atomic_load_n(&w.DeviceEventSequence, __ATOMIC_RELAXED),
                                 __atomic_load_n(&w.Ccx.Sequence, __ATOMIC_RELAXED),
                                 __atomic_load_n(&w.Ccx.Taken, __ATOMIC_RELAXED)};
    DropUser(b);
    return marks;
}

void SimUnlockWorld(World* world)
{
    Binding* b = nullptr;
    ::EnterCriticalSection(&g_bindLock);
    // The caller has only the world pointer. Each binding maps its own view, so the address
    // identifies the binding even if the same world was opened twice.
    for (Binding* candidate : g_bindings)
        if (candidate->View == world && candidate->Users > 0)
            b = candidate;
    ::LeaveCriticalSection(&g_bindLock);
    if (!b)
        return;
    ::ReleaseMutex(b->Mutex);
    // Comes after the mutex is released, because dropping the last user of a retired binding
    // closes that mutex.
    DropUser(b);
}

void SimSleepWorldMs(int64_t worldMs)
{
    uint64_t ms;
    {
        WorldLock w;
        // The scale is read under the lock, but the sleep follows after it, so other programs can
        // go on. A scale changed during the sleep no longer affects it.
        ms = ScaledMs(*w, worldMs);
    }
    if (ms)
        ::Sleep(static_cast<DWORD>(ms));
}

SimFaultAction SimBeginCall(const char* function, const std::string& args)
{
    std::string text = std::string(function) + "(" + args + ")";
    FaultAction step;
    // 0 stands for no deadline: a block with value 0 or less lasts until it is released.
    uint64_t deadline = 0;
    {
        // Recording and taking the step share one lock, so with several threads or programs
        // calling, the steps are handed out in the order of the call record.
        WorldLock w;
        uint64_t now = SimNowMs();
        RecordCall(*w, text.c_str(), ::GetCurrentThreadId(), ::GetCurrentProcessId(), now - w->CreatedAt);
        step = TakeFaultStep(*w, function);
        // With a scaled delay of 0 the deadline is the current time and not 0, so the call passes
        // at its first look instead of waiting for a release.
        if (step.Mode == kFaultBlock && step.Value > 0)
            deadline = now + ScaledMs(*w, step.Value);
    }
    // The function name is kept as a pointer, so it must outlive the action; SIM_CALL passes
    // __func__, which does.
    SimFaultAction action{step.Mode, step.Value, function, std::move(step.Outputs)};
    if (action.Mode != kFaultBlock)
        return action;
    // Blocked without the lock, until released or the deadline.
    for (;;) {
        {
            // The lock is taken anew for each look and let go before the pause, so that a test in
            // another process can get in to release the call.
            WorldLock w;
            bool go = false;
            // Released is a counter. A value other than the one the step was taken with means a
            // release has happened since, even if the script has moved on.
            for (const Fault& f : w->Faults)
                if (std::strcmp(f.Function, function) == 0 && f.Released != step.Released)
                    go = true;
            if (go || (deadline && SimNowMs() >= deadline))
                break;
        }
        ::Sleep(1);
    }
    // The mode is still the blocking one, which SIM_CALL and SIM_RESULT treat like no fault: the
    // call now acts and returns its own result.
    return action;
}

// ---- control interface -------------------------------------------------------------------

int Sim_OpenWorld(const char* name)
{
    // A backslash would separate name spaces in the names of the mutex and the section. The limit
    // of 100 also keeps the name within the 128-byte buffer from which WorldName reads it back.
    if (!name || !*name || std::strlen(name) > 100 || std::strpbrk(name, "\\"))
        return 0;
    ::SetEnvironmentVariableA("TANDREL_SIM_WORLD", name);
    Acquire(g_openGuard);
    // The new world is opened before the old one is let go. Naming the world already in force
    // therefore keeps its state, even when this process is the only one holding it.
    Rebind(OpenBinding(name));
    ::ReleaseMutex(g_openGuard);
    return 1;
}

void Sim_CloseWorld(void)
{
    Acquire(g_openGuard);
    // The environment variable stays as it is, so the next call opens the world of the same name
    // again, fresh if nobody else held it.
    Rebind(nullptr);
    ::ReleaseMutex(g_openGuard);
}

int Sim_KeepWorld(int keep)
{
    std::string eventName = KeeperEventName();
    HANDLE event = ::OpenEventA(EVENT_MODIFY_STATE, FALSE, eventName.c_str());
    if (!keep) {
        if (event) {
            ::SetEvent(event);
            ::CloseHandle(event);
        }
        // Waits up to 10 seconds for a keeper that this process started, so that its hold on the
        // world is normally gone on return. A keeper started elsewhere is signalled but not waited
        // for.
        if (g_keeper) {
            ::WaitForSingleObject(g_keeper, 10000);
            ::CloseHandle(g_keeper);
            g_keeper = nullptr;
        }
        // The handle is closed by now; only whether there was one is asked.
        return event != nullptr;
    }
    if (event) {
        ::CloseHandle(event);
        return 1;  // kept already
    }
    EnsureOpen();  // TANDREL_SIM_WORLD names the world; the keeper inherits it
    // The quotes keep a path with spaces together as the program name. The process id makes the
    // keeper end with this process if nobody stops it earlier.
    std::string command = "\"" + FolderOf(ThisModule()) + "SimKeeper.exe\" -parent " +
                          std::to_string(::GetCurrentProcessId());
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!::CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr,
                          &startup, &info))
        return 0;
    ::CloseHandle(info.hThread);
    if (g_keeper)
        ::CloseHandle(g_keeper);
    g_keeper = info.hProcess;
    // Ready once it holds the world and shows its stop event.
    for (int i = 0; i < 10000; ++i) {
        // The keeper creates this event only after it has opened the world, so finding it proves
        // that the world is held.
        event = ::OpenEventA(SYNCHRONIZE, FALSE, eventName.c_str());
        if (event) {
            ::CloseHandle(event);
            return 1;
        }
        // Doubles as the pause of about 1 ms between two looks, and ends the loop early when the
        // keeper has exited.
        if (::WaitForSingleObject(g_keeper, 1) == WAIT_OBJECT_0)
            break;
    }
    return 0;
}

int Sim_ResetWorld(const char* scenarioText)
{
    // The scenario file is read before the lock is taken, so other programs do not wait for the
    // disk.
    std::string text = scenarioText ? scenarioText : ScenarioText();
    WorldLock w;
    g_lastError = LoadWorld(*w, text);
    return g_lastError.empty();
}

int Sim_ApplyScenario(const char* scenarioText)
{
    WorldLock w;
    g_lastError = ApplyScenario(*w, scenarioText ? scenarioText : "", SimNowMs());
    // The text may have given an adapter another connection name, so the registry entries are
    // written again, even after an error, as part of the text may have been applied.
    WriteConnectionNames(*w);
    return g_lastError.empty();
}

int Sim_GetLastError(char* text, int size)
{
    // The text belongs to this process, not to the world. Calls that refuse an argument before any
    // parsing, such as a bad adapter index, leave the earlier text in place.
    CopyOut(text, size, g_lastError);
    // The full length, even when the copy was cut; a buffer of this many bytes plus one takes it
    // all.
    return static_cast<int>(g_lastError.size());
}

int Sim_SetTimeScale(double scale)
{
    if (!ValidTimeScale(scale))
        return 0;
    WorldLock w;
    // Stored in the world, so it applies to every program on it and not just to the caller.
    w->TimeScale = scale;
    return 1;
}

int Sim_PlugAdapter(int adapter, int plugged, int deliver)
{
    WorldLock w;
    if (!AdapterAt(*w, adapter))
        return 0;
    PlugAdapter(*w, adapter, plugged != 0, deliver != 0);
    return 1;
}

int Sim_SetAdapterDisabled(int adapter, int disabled, int deliver)
{
    WorldLock w;
    if (!AdapterAt(*w, adapter))
        return 0;
    DisableAdapter(*w, adapter, disabled != 0, deliver != 0);
    return 1;
}

int Sim_Suspend(int deliver)
{
    WorldLock w;
    return Suspend(*w, deliver != 0);
}

int Sim_Resume(int reenumerate, int deliver)
{
    WorldLock w;
    return Resume(*w, reenumerate != 0, deliver != 0);
}

int Sim_VetoSuspend(int deliver)
{
    WorldLock w;
    return VetoSuspend(*w, deliver != 0);
}

int Sim_FireCcxCallback(int slot, const char* text)
{
    if (slot < 0 || slot > 3)
        return 0;
    WorldLock w;
    CcxQuestion& q = w->Ccx;
    q.Slot = slot;
    // Kept apart from the text, since a null text and an empty one both leave Text empty.
    q.NullText = text == nullptr;
    std::snprintf(q.Text, sizeof q.Text, "%s", text ? text : "");
    // Raising the number is what makes this a new question for the watchers. One asked before the
    // last was answered takes its place.
    ++q.Sequence;
    return 1;
}

int Sim_SetRadio(int adapter, int software, int on)
{
    WorldLock w;
    Adapter* a = AdapterAt(*w, adapter);
    if (!a)
        return 0;
    SetRadio(*w, *a, software != 0, on != 0);
    return 1;
}

int Sim_PressButton(int adapter)
{
    WorldLock w;
    Adapter* a = AdapterAt(*w, adapter);
    if (!a)
        return 0;
    a->ButtonLatch = 1;
    return 1;
}

int Sim_AddNetwork(const char* keys)
{
    if (!keys)
        return -1;
    WorldLock w;
    int slot = -1;
    for (int i = 0; slot < 0 && i < kMaxNetworks; ++i)
        if (!w->Networks[i].Used)
            slot = i;
    Network n;
    // Section numbers start at 1, so free slot 3 is read as network 4. With the table full the
    // keys are still read, under number 1, because they may name a BSSID already present, which
    // needs no free slot. Reading into a local leaves the world's table unchanged on an error.
    g_lastError = ReadNetworkKeys(*w, (slot < 0 ? 0 : slot) + 1, keys, SimNowMs(), n);
    if (!g_lastError.empty())
        return -1;
    // Same BSSID: that network is replaced.
    int same = FindNetwork(*w, n.Bssid);
    if (same >= 0) {
        // Before the slot is overwritten, so that an association with the old network ends first.
        NetworkLeft(*w, same);
        slot = same;
    }
    if (slot < 0) {
        g_lastError = "no room for another network";
        return -1;
    }
    n.Seen = 0;  // associable after the next scan
    w->Networks[slot] = n;
    return slot;
}

int Sim_SetNetworkValue(const char* bssid, const char* key, const char* value)
{
    // These characters in a key would change how the line is read; a value may contain them.
    if (!OneLine(key) || !OneLine(value) || std::strpbrk(key, "=[]"))
        return 0;
    WorldLock w;
    int i = NetworkByBssid(*w, bssid);
    if (i < 0)
        return 0;
    bool wasInRange = w->Networks[i].InRange;
    // Slot 4 with Signal and 20 becomes "[Network5]\nSignal=20\n", so the value gets the same
    // checks as one in a scenario file.
    std::string text = "[Network" + std::to_string(i + 1) + "]\n" + key + "=" + value + "\n";
    g_lastError = ApplyScenario(*w, text, SimNowMs());
    if (!g_lastError.empty())
        return 0;
    // Compared with the state before the change, so the network leaves once, when it goes out of
    // range, and not at each later change.
    if (wasInRange && !w->Networks[i].InRange)
        NetworkLeft(*w, i);
    return 1;
}

int Sim_RemoveNetwork(const char* bssid)
{
    WorldLock w;
    int i = NetworkByBssid(*w, bssid);
    if (i < 0)
        return 0;
    NetworkLeft(*w, i);
    return 1;
}

// ---- access-point clients ----

int Sim_AddApClient(const char* keys)
{
    if (!keys)
        return -1;
    const std::string text = keys;
    // Visits every line, the last one without a '\n' too. For "a=1\nb" the lines start at 0 and 4;
    // then at is 6, beyond the size of 5, and the loop ends.
    for (size_t at = 0; at <= text.size();) {
        size_t end = std::min(text.find('\n', at), text.size());
        // Trimmed first, so that blanks before the bracket do not hide a section line.
        if (TrimText(text.substr(at, end - at)).starts_with('[')) {
            g_lastError = "a client's keys cannot open a section";
            return -1;
        }
        at = end + 1;
    }
    WorldLock w;
    int slot = -1;
    for (int i = 0; slot < 0 && i < kMaxApClients; ++i)
        if (!w->ApClients[i].Used)
            slot = i;
    if (slot < 0) {
        g_lastError = "no room for another client";
        return -1;
    }
    g_lastError = ApplyScenario(*w, "[ApClient" + std::to_string(slot + 1) + "]\n" + text, SimNowMs());
    if (!g_lastError.empty()) {
        // The text may have filled part of the slot before the error; clearing it makes the slot
        // free again.
        std::memset(&w->ApClients[slot], 0, sizeof(ApClient));
        return -1;
    }
    return slot;
}

int Sim_RemoveApClient(const char* mac)
{
    WorldLock w;
    int i = FindApClient(*w, mac);
    if (i < 0)
        return 0;
    // Clearing frees the slot without moving the others, so indices returned by Sim_AddApClient
    // for other clients stay right.
    std::memset(&w->ApClients[i], 0, sizeof(ApClient));
    return 1;
}

int Sim_OpenPbcWindow(const char* bssid, int worldMs)
{
    WorldLock w;
    int i = NetworkByBssid(*w, bssid);
    if (i < 0)
        return 0;
    // Set along with the window, so a network whose scenario gave it no WPS can be used as well.
    w->Networks[i].Wps = 1;
    w->Networks[i].PbcUntil = WindowEnd(*w, SimNowMs(), worldMs);
    return 1;
}

int Sim_SetFault(const char* function, int mode, int count, int value)
{
    WorldLock w;
    // Clearing counts as success even if the function had no script.
    if (mode == SIM_FAULT_NONE && function) {
        if (Fault* f = FindFault(*w, function))
            ClearFault(*f);
        g_lastError.clear();
        return 1;
    }
    g_lastError = AddFaultStep(*w, function, false, mode, count, value, "");
    return g_lastError.empty();
}

int Sim_AddFaultStep(const char* function, int mode, int count, int value, const char* outputs)
{
    WorldLock w;
    // The true asks for the step to be appended, where Sim_SetFault passes false to replace the
    // script.
    g_lastError = AddFaultStep(*w, function, true, mode, count, value, outputs ? outputs : "");
    return g_lastError.empty();
}

int Sim_ReleaseFault(const char* function)
{
    if (!function)
        return 0;
    WorldLock w;
    int found = 0;
    for (Fault& f : w->Faults)
        if (std::strcmp(f.Function, function) == 0) {
            // Calls waiting in SimBeginCall, in whatever process, see the changed counter at their
            // next look and go on.
            ++f.Released;
            // The block in force ends; a later step of the script takes over.
            if (f.Current < f.StepCount && f.Steps[f.Current].Mode == kFaultBlock)
                ++f.Current;
            found = 1;
        }
    return found;
}

void Sim_ClearFaults(void)
{
    WorldLock w;
    for (Fault& f : w->Faults) {
        ++f.Released;
        ClearFault(f);
    }
    // No script is left that could refer to stored text, so its space can be used again from the
    // start.
    w->FaultTextUsed = 0;
}

int Sim_GetCallCount(void)
{
    WorldLock w;
    // The sequence counts on and CallFirst marks the last clearing. With 5000 calls recorded and
    // CallFirst at 100 the difference is 4900, of which the ring still holds 4096.
    uint64_t kept = w->CallSequence - w->CallFirst;
    return static_cast<int>(std::min<uint64_t>(kept, kMaxCalls));
}

int Sim_GetCall(int index, char* text, int size, unsigned* threadId, unsigned* processId, unsigned* timeMs)
{
    WorldLock w;
    uint64_t kept = std::min<uint64_t>(w->CallSequence - w->CallFirst, kMaxCalls);
    if (index < 0 || static_cast<uint64_t>(index) >= kept)
        return 0;
    // With 5000 calls and 4096 kept, index 0 is call 904 and lies in slot 904. Once the ring is
    // full, each new call shifts the indices by one.
    const CallEntry& e = w->Calls[(w->CallSequence - kept + index) % kMaxCalls];
    CopyOut(text, size, e.Text);
    if (threadId)
        *threadId = e.ThreadId;
    if (processId)
        *processId = e.ProcessId;
    if (timeMs)
        *timeMs = static_cast<unsigned>(e.TimeMs);
    return 1;
}

int Sim_FindCall(const char* prefix, int from)
{
    if (!prefix)
        return -1;
    WorldLock w;
    uint64_t kept = std::min<uint64_t>(w->CallSequence - w->CallFirst, kMaxCalls);
    size_t n = std::strlen(prefix);
    // The whole search runs under one lock, so the indices cannot shift during it. A negative
    // start means 0, and one past the end finds nothing; passing the last result plus 1 finds the
    // next match.
    for (uint64_t i = from < 0 ? 0 : from; i < kept; ++i)
        if (std::strncmp(w->Calls[(w->CallSequence - kept + i) % kMaxCalls].Text, prefix, n) == 0)
            return static_cast<int>(i);
    return -1;
}

void Sim_ClearCalls(void)
{
    WorldLock w;
    // The entries stay in the ring; moving the mark is enough to hide them from the three
    // functions above.
    w->CallFirst = w->CallSequence;
}

int Sim_GetState(int adapter, const char* key, char* text, int size)
{
    if (!key)
        return 0;
    WorldLock w;
    std::string out;
    bool known;
    if (adapter < 0) {
        known = WorldValue(*w, key, out);
    } else if (std::strcmp(key, "ap.clients") == 0) {
        // Handled here because the clients are kept in the world, not in the adapter. An adapter
        // without clients gives an empty text and 1, an unknown adapter 0.
        known = AdapterAt(*w, adapter) != nullptr;
        for (const ApClient& c : w->ApClients)
            if (c.Used && c.Joined && c.Adapter == adapter)
                out += (out.empty() ? "" : ",") + MacText(c.Mac);
    } else {
        Adapter* a = AdapterAt(*w, adapter);
        known = a && AdapterValue(*a, key, out);
    }
    // An unknown key empties the buffer, so a caller that ignores the result does not read an
    // earlier value.
    CopyOut(text, size, known ? out : "");
    return known;
}
