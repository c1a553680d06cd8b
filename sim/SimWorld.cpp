// SimWorld.dll: opens the named shared world and its mutex, keeps the call record and the
// fault switches, and exports the control interface that tests use.
#define SIMWORLD_BUILD
#include "sim/SimControl.h"
#include "sim/SimCore.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

using namespace sim;

namespace {

HANDLE g_openGuard;          // this process's guard while it opens a world
HANDLE g_mutex;
World* g_world;
std::string g_lastError;

std::string WorldName()
{
    char name[128] = {};
    DWORD n = ::GetEnvironmentVariableA("TANDREL_SIM_WORLD", name, sizeof name);
    return n && n < sizeof name ? name : "Default";
}

std::string ProgramFolder()
{
    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, path, MAX_PATH - 1);
    char* slash = std::strrchr(path, '\\');
    if (slash)
        slash[1] = '\0';
    return path;
}

// The scenario text a new world starts from.
std::string ScenarioText()
{
    char path[MAX_PATH] = {};
    DWORD n = ::GetEnvironmentVariableA("TANDREL_SIM_SCENARIO", path, sizeof path);
    std::string file = n && n < sizeof path ? std::string(path) : ProgramFolder() + "Scenario.ini";
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return DefaultScenarioText();
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void Acquire(HANDLE mutex)
{
    // WAIT_ABANDONED: the owner died inside a call; the state it left is taken as it is.
    ::WaitForSingleObject(mutex, INFINITE);
}

void OpenNamedWorld(const std::string& name)
{
    std::string mutexName = "Local\\TandrelSimMutex." + name;
    std::string mapName = "Local\\TandrelSimWorld." + name;
    HANDLE mutex = ::CreateMutexA(nullptr, FALSE, mutexName.c_str());
    if (!mutex)
        ::ExitProcess(91);
    Acquire(mutex);
    HANDLE mapping = ::CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(World), mapName.c_str());
    bool existed = ::GetLastError() == ERROR_ALREADY_EXISTS;
    World* world = mapping ? static_cast<World*>(::MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(World))) : nullptr;
    if (!world) {
        ::ReleaseMutex(mutex);
        ::ExitProcess(92);
    }
    if (!existed || world->Magic != kWorldMagic || world->Size != sizeof(World)) {
        std::string text = ScenarioText();
        g_lastError = LoadScenario(*world, text.c_str(), SimNowMs());
    }
    ::ReleaseMutex(mutex);
    // Earlier views stay mapped: another thread may still be reading one.
    g_mutex = mutex;
    g_world = world;
}

void EnsureOpen()
{
    if (g_world)
        return;
    Acquire(g_openGuard);
    if (!g_world)
        OpenNamedWorld(WorldName());
    ::ReleaseMutex(g_openGuard);
}

void CopyOut(char* out, int size, const std::string& text)
{
    if (!out || size <= 0)
        return;
    size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

Adapter* AdapterAt(World& w, int index)
{
    return index >= 0 && index < kMaxAdapters && w.Adapters[index].Used ? &w.Adapters[index] : nullptr;
}

std::string Text(const uint8_t* bytes, size_t length)
{
    return std::string(reinterpret_cast<const char*>(bytes), length);
}

std::string Macs(const uint8_t (*list)[6], int count)
{
    std::string out;
    for (int i = 0; i < count && i < 16; ++i)
        out += (i ? "," : "") + MacText(list[i]);
    return out;
}

// The network with that BSSID text ("00:1A:2B:3C:00:05"), or -1.
int NetworkByBssid(const World& w, const char* bssid)
{
    uint8_t mac[6];
    return bssid && ParseMac(bssid, mac) ? FindNetwork(w, mac) : -1;
}

bool ConfigValue(const StationConfig& c, const std::string& key, std::string& out)
{
    auto num = [&](long long v) { out = std::to_string(v); return true; };
    if (key == "infrastructure") return num(c.Infrastructure);
    if (key == "channel") return num(c.Channel);
    if (key == "bssid") { out = c.BssidSet ? MacText(c.Bssid) : ""; return true; }
    if (key == "privacy") return num(c.Privacy);
    if (key == "privacybits") return num(c.PrivacyBits);
    if (key == "authmode") return num(c.AuthMode);
    if (key == "encstatus") return num(c.EncStatus);
    if (key == "defaultkey") return num(c.DefaultKey);
    if (key.size() == 7 && key.compare(0, 6, "wepkey") == 0 && key[6] >= '0' && key[6] <= '3') {
        int i = key[6] - '0';
        out = HexBytes(c.WepKeys[i], c.WepKeyLength[i]);
        return true;
    }
    if (key == "keykind") { out = c.KeyKind == 1 ? "passphrase" : c.KeyKind == 2 ? "pmk" : "none"; return true; }
    if (key == "passphrase") { out = c.Passphrase; return true; }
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
    if (key.compare(0, 8, "pending.") == 0) return ConfigValue(a.Pending, key.substr(8), out);
    if (key.compare(0, 10, "committed.") == 0) return ConfigValue(a.Committed, key.substr(10), out);
    return false;
}

bool WorldValue(const World& w, const std::string& key, std::string& out)
{
    if (key == "lastpin") out = w.LastPin;
    else if (key == "loggedoff") out = std::to_string(w.LoggedOff);
    else if (key == "sharing") out = std::to_string(w.SharingOn);
    else if (key == "sharing.adapter") out = w.SharedAdapterSide;
    else if (key == "sharing.public") out = w.SharedPublicSide;
    else if (key == "ord5") out = w.Ord5Name;
    else if (key == "revuvor.count") {
        int count = 0;
        for (uint32_t pid : w.RevuvorPids)
            count += pid != 0;
        out = std::to_string(count);
    } else if (key == "revuvor.log") {
        out.clear();
        uint32_t first = w.RevuvorLogCount > kMaxRevuvorLog ? w.RevuvorLogCount - kMaxRevuvorLog : 0;
        for (uint32_t i = first; i < w.RevuvorLogCount; ++i)
            out += std::string(w.RevuvorLog[i % kMaxRevuvorLog].Text) + "\n";
    } else return false;
    return true;
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        g_openGuard = ::CreateMutexA(nullptr, FALSE, nullptr);
    return TRUE;
}

// ---- the stand-ins' access ---------------------------------------------------------------

uint64_t SimNowMs()
{
    return ::GetTickCount64();
}

World* SimLockWorld()
{
    EnsureOpen();
    Acquire(g_mutex);
    AdvanceWorld(*g_world, SimNowMs());
    return g_world;
}

void SimUnlockWorld()
{
    ::ReleaseMutex(g_mutex);
}

void SimSleepWorldMs(int64_t worldMs)
{
    uint64_t ms;
    {
        WorldLock w;
        ms = ScaledMs(*w, worldMs);
    }
    if (ms)
        ::Sleep(static_cast<DWORD>(ms));
}

SimFaultAction SimBeginCall(const char* function, const std::string& args)
{
    std::string text = std::string(function) + "(" + args + ")";
    SimFaultAction action{kFaultNone, 0};
    uint32_t released = 0;
    uint64_t deadline = 0;
    {
        WorldLock w;
        uint64_t now = SimNowMs();
        RecordCall(*w, text.c_str(), ::GetCurrentThreadId(), ::GetCurrentProcessId(), now - w->CreatedAt);
        Fault* f = FindFault(*w, function);
        if (!f)
            return action;
        action.Mode = f->Mode;
        action.Value = f->Value;
        released = f->Released;
        if (f->Mode == kFaultBlock && f->Value > 0)
            deadline = now + ScaledMs(*w, f->Value);
        if (f->Count > 0 && --f->Count == 0)
            f->Mode = kFaultNone;  // this call is the last one it applies to
    }
    if (action.Mode != kFaultBlock)
        return action;
    // Blocked without the lock, until released or the deadline.
    for (;;) {
        {
            WorldLock w;
            bool go = false;
            for (const Fault& f : w->Faults)
                if (std::strcmp(f.Function, function) == 0 && f.Released != released)
                    go = true;
            if (go || (deadline && SimNowMs() >= deadline))
                break;
        }
        ::Sleep(1);
    }
    return action;
}

// ---- control interface -------------------------------------------------------------------

int Sim_OpenWorld(const char* name)
{
    if (!name || !*name || std::strlen(name) > 100)
        return 0;
    ::SetEnvironmentVariableA("TANDREL_SIM_WORLD", name);
    Acquire(g_openGuard);
    OpenNamedWorld(name);
    ::ReleaseMutex(g_openGuard);
    return 1;
}

int Sim_ResetWorld(const char* scenarioText)
{
    std::string text = scenarioText ? scenarioText : ScenarioText();
    WorldLock w;
    g_lastError = LoadScenario(*w, text.c_str(), SimNowMs());
    return g_lastError.empty();
}

int Sim_ApplyScenario(const char* scenarioText)
{
    WorldLock w;
    g_lastError = ApplyScenario(*w, scenarioText ? scenarioText : "", SimNowMs());
    return g_lastError.empty();
}

int Sim_GetLastError(char* text, int size)
{
    CopyOut(text, size, g_lastError);
    return static_cast<int>(g_lastError.size());
}

void Sim_SetTimeScale(double scale)
{
    WorldLock w;
    w->TimeScale = scale < 0 ? 0 : scale;
}

int Sim_PlugAdapter(int adapter, int plugged, int deliver)
{
    WorldLock w;
    if (!AdapterAt(*w, adapter))
        return 0;
    PlugAdapter(*w, adapter, plugged != 0, deliver != 0);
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
    uint8_t bssid[6];
    // Same BSSID: replace that network; else the first free slot.
    const char* b = std::strstr(keys, "Bssid=");
    if (b && ParseMac(std::string(b + 6, strcspn(b + 6, "\r\n")).c_str(), bssid))
        slot = FindNetwork(*w, bssid);
    for (int i = 0; slot < 0 && i < kMaxNetworks; ++i)
        if (!w->Networks[i].Used)
            slot = i;
    if (slot < 0) {
        g_lastError = "no room for another network";
        return -1;
    }
    Network saved = w->Networks[slot];
    std::memset(&w->Networks[slot], 0, sizeof(Network));
    std::string text = "[Network" + std::to_string(slot + 1) + "]\n" + keys;
    g_lastError = ApplyScenario(*w, text.c_str(), SimNowMs());
    Network& n = w->Networks[slot];
    if (!g_lastError.empty() || !n.Used) {
        n = saved;
        if (g_lastError.empty())
            g_lastError = "network refused";
        return -1;
    }
    n.Seen = 0;
    return slot;
}

int Sim_SetNetworkValue(const char* bssid, const char* key, const char* value)
{
    if (!key || !value)
        return 0;
    WorldLock w;
    int i = NetworkByBssid(*w, bssid);
    if (i < 0)
        return 0;
    bool wasInRange = w->Networks[i].InRange;
    Network saved = w->Networks[i];
    std::string text = "[Network" + std::to_string(i + 1) + "]\n" + key + "=" + value + "\n";
    g_lastError = ApplyScenario(*w, text.c_str(), SimNowMs());
    if (!g_lastError.empty() || !w->Networks[i].Used) {
        w->Networks[i] = saved;
        return 0;
    }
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

int Sim_OpenPbcWindow(const char* bssid, int worldMs)
{
    WorldLock w;
    int i = NetworkByBssid(*w, bssid);
    if (i < 0)
        return 0;
    w->Networks[i].Wps = 1;
    w->Networks[i].PbcUntil = SimNowMs() + std::max<uint64_t>(ScaledMs(*w, worldMs), 1);
    return 1;
}

int Sim_SetFault(const char* function, int mode, int count, int value)
{
    if (!function || !*function || std::strlen(function) >= sizeof(Fault::Function))
        return 0;
    WorldLock w;
    Fault* slot = nullptr;
    for (Fault& f : w->Faults)
        if (std::strcmp(f.Function, function) == 0)
            slot = &f;
    // A spent slot keeps its name while a blocked call may still wait on it: take unnamed first.
    for (int i = 0; !slot && i < kMaxFaults; ++i)
        if (w->Faults[i].Mode == kFaultNone && !w->Faults[i].Function[0])
            slot = &w->Faults[i];
    for (int i = 0; !slot && i < kMaxFaults; ++i)
        if (w->Faults[i].Mode == kFaultNone)
            slot = &w->Faults[i];
    if (!slot)
        return 0;
    uint32_t released = slot->Released;
    std::memset(slot, 0, sizeof *slot);
    std::strcpy(slot->Function, function);
    slot->Mode = mode;
    slot->Count = count == 0 ? -1 : count;
    slot->Value = value;
    slot->Released = released;
    return 1;
}

int Sim_ReleaseFault(const char* function)
{
    if (!function)
        return 0;
    WorldLock w;
    int found = 0;
    for (Fault& f : w->Faults)
        if (std::strcmp(f.Function, function) == 0) {
            ++f.Released;
            if (f.Mode == kFaultBlock)
                f.Mode = kFaultNone;
            found = 1;
        }
    return found;
}

void Sim_ClearFaults(void)
{
    WorldLock w;
    for (Fault& f : w->Faults) {
        ++f.Released;
        f.Mode = kFaultNone;
    }
}

int Sim_GetCallCount(void)
{
    WorldLock w;
    uint64_t kept = w->CallSequence - w->CallFirst;
    return static_cast<int>(std::min<uint64_t>(kept, kMaxCalls));
}

int Sim_GetCall(int index, char* text, int size, unsigned* threadId, unsigned* processId, unsigned* timeMs)
{
    WorldLock w;
    uint64_t kept = std::min<uint64_t>(w->CallSequence - w->CallFirst, kMaxCalls);
    if (index < 0 || static_cast<uint64_t>(index) >= kept)
        return 0;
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
    for (uint64_t i = from < 0 ? 0 : from; i < kept; ++i)
        if (std::strncmp(w->Calls[(w->CallSequence - kept + i) % kMaxCalls].Text, prefix, n) == 0)
            return static_cast<int>(i);
    return -1;
}

void Sim_ClearCalls(void)
{
    WorldLock w;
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
    } else {
        Adapter* a = AdapterAt(*w, adapter);
        known = a && AdapterValue(*a, key, out);
    }
    CopyOut(text, size, known ? out : "");
    return known;
}
