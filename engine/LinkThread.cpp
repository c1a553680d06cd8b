// The link thread, its starter and stop sequence, and the link policy.
//
// Every request (a start, a parking, a stop) takes the next generation number and, for a start
// or a parking, sets g_CurrentProfile in the same locked step. A run whose generation is no
// longer the newest takes that as its stop request at each of its tests, inside LinkProfile
// too, and makes no further driver call. One mutex lets only one run drive the adapter at a
// time, so the calls of an older run always come before those of a newer one, and
// g_LinkThreadDone is set when the last running thread ends.
#include "engine/LinkThread.h"

#include "engine/Calvora.h"
#include "engine/Globals.h"
#include "engine/LinkProfile.h"
#include "engine/Log.h"
#include "engine/Ostrel.h"
#include "engine/Platform.h"
#include "engine/ProfileStore.h"
#include "engine/WorkerExit.h"
#include "framework/Wait.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

ProfileRecord g_CurrentProfile = {};
std::atomic<bool> bExitLinkProfile{false};
std::atomic<bool> g_LinkInProgress{false};
std::atomic<bool> g_InLinkDefault{false};
std::atomic<CWinThread*> g_pLinkThread{nullptr};

namespace {
// 0x01 .. 0x10 twice and a zero: no network has it.
const char kParkingSsid[33] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                               1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0};
const char kApProfileName[] = "Access Point Mode";
const char kFixedApAddress[] = "169.254.123.1";
constexpr int kOsWindows7 = 109;

// Guards g_CurrentProfile, the generation and the count of running threads.
CCriticalSection& StateLock()
{
    static CCriticalSection& lock = Lasting<CCriticalSection>();
    return lock;
}

struct Locked : CSingleLock {
    Locked() : CSingleLock(StateLock()) {}
};

std::atomic<unsigned> g_LinkGeneration{0};
int g_RunningLinkThreads = 0;  // started and not yet ended; under StateLock

// Held by a link thread for its whole body.
HANDLE RunMutex()
{
    static HANDLE mutex = ::CreateMutexA(nullptr, FALSE, nullptr);
    return mutex;
}

// What a link thread works on: its own copy of the record and its generation. A parking
// request makes LinkANY's calls instead of a link.
enum class RequestKind { Link, Park };
struct LinkRequest
{
    RequestKind Kind = RequestKind::Link;
    unsigned Generation = 0;
    ProfileRecord Record = {};
    const char* Exit3Reason = nullptr;
    ~LinkRequest() { WipeBytes(&Record, sizeof Record); }
};

// The run's stop request: a newer request or a stop sequence has been taken.
bool Superseded(const LinkRequest& run)
{
    return run.Generation != g_LinkGeneration.load();
}
bool AnyStop(const LinkRequest& run)
{
    return Superseded(run) || !bProtocolDriverInitialized || bIsUnplug || DeviceOffSW;
}
bool WzcInCharge()
{
    return g_WzcActive && g_OsAtLeastXP;
}

void RaiseGeneration()
{
    Locked lock;
    ++g_LinkGeneration;
}

// The locked step of a start or a parking: the request becomes the newest and its record the
// current profile at once, so a request made later, even one dispatched inside this one's
// waits, is newer in both.
void TakeRequest(LinkRequest& request)
{
    Locked lock;
    std::memcpy(&g_CurrentProfile, &request.Record, sizeof g_CurrentProfile);
    request.Generation = ++g_LinkGeneration;
}

// The end of every link thread: the last one to end signals that none runs.
void EndLinkThread()
{
    Locked lock;
    if (--g_RunningLinkThreads <= 0) {
        g_RunningLinkThreads = 0;
        g_LinkThreadDone.SetEvent();
    }
}

// Starts the thread of a request that is still the newest; a request superseded during its
// starter's waits starts nothing.
void StartRequestThread(std::unique_ptr<LinkRequest> request)
{
    Locked lock;  // no newer request between the test and the start
    if (Superseded(*request))
        return;
    ++g_RunningLinkThreads;
    g_LinkThreadDone.ResetEvent();
    LinkRequest* raw = request.release();
    CWinThread* thread = AfxBeginThread(LinkProfileThread, raw, THREAD_PRIORITY_NORMAL);
    if (!thread) {
        delete raw;
        EndLinkThread();
    }
    g_pLinkThread = thread;
}

// The stop sequence's wait: while a link thread runs, up to 2500 ms dispatching messages;
// for a starter, only while its own request is still the newest.
void WaitForRunningThreads(const LinkRequest* starter)
{
    if (g_LinkThreadDone.IsSet())
        return;
    constexpr unsigned kWaitMs = 2500, kSliceMs = 50;
    bExitLinkProfile = true;
    // A deadline, not a count of slices: on a busy machine each slice overruns.
    const ULONGLONG deadline = ::GetTickCount64() + ScaledMs(kWaitMs);
    while (::GetTickCount64() < deadline && !(starter && Superseded(*starter))) {
        if (WaitDispatching(g_LinkThreadDone, kSliceMs))
            break;
    }
    bExitLinkProfile = false;
}

// Waits for the link thread before this one to leave; false when this one was superseded
// meanwhile.
bool EnterRunLock(const LinkRequest& run)
{
    for (;;) {
        DWORD rc = ::WaitForSingleObject(RunMutex(), 10);
        if (rc == WAIT_OBJECT_0 || rc == WAIT_ABANDONED)
            return true;
        if (rc == WAIT_FAILED || Superseded(run))
            return false;
    }
}

void LinkOnce(LinkRequest& run, const char* before, const char* after)
{
    WriteLog(before);
    g_LinkInProgress = true;
    LinkProfile(&run.Record, run.Record.ProfileName, [&run] { return Superseded(run); });
    WriteLog(after);
    g_LinkInProgress = false;
}

int Exit3(LinkRequest& run)
{
    if (Superseded(run))
        run.Exit3Reason = "<< End LinkProfileThread bExitLinkProfile";
    else if (!bProtocolDriverInitialized)
        run.Exit3Reason = "<< End LinkProfileThread !bProtocolDriverInitialized";
    else if (bIsUnplug)
        run.Exit3Reason = "<< End LinkProfileThread bIsUnplug";
    else if (DeviceOffSW)
        run.Exit3Reason = "<< End LinkProfileThread DeviceOffSW";
    return 3;
}

// The thread's body; the exit number, or 0 for a return before the start line.
int RunLink(LinkRequest& run)
{
    const ProfileRecord& rec = run.Record;
    if (DeviceOffSW || Superseded(run) || g_LinkInProgress || WzcInCharge() || !bProtocolDriverInitialized || bIsUnplug)
        return 0;
    WriteLog(">> Start LinkProfileThread");
    if (Superseded(run))
        return 2;

    for (int i = 0; i < 50 && bDOSiteSurveyThread; ++i) {
        WriteLogValue("LinkProfileThread bDOSiteSurveyThread", bDOSiteSurveyThread);
        ScaledSleep(100);
        if (Superseded(run) || !bProtocolDriverInitialized || bIsUnplug)
            return 1;
    }
    if (!bProtocolDriverInitialized || bIsUnplug || DeviceOffSW)
        return 2;

    if (g_SettleDelay) {
        ScaledSleep(2000);
        g_SettleDelay = false;
        if (Superseded(run))
            return Exit3(run);
    }
    if (!bProtocolDriverInitialized || bIsUnplug || DeviceOffSW)
        return Exit3(run);

    // Park the station on a network nobody has, so the profile starts from no link.
    bool parkedOnAny = false;
    WriteLog("QV_AP_GetIsAPMode ->");
    if (QV_AP_GetIsAPMode()) {
        WriteLog("<- QV_AP_GetIsAPMode");
    } else {
        WriteLog("<- QV_AP_GetIsAPMode");
        WriteLog("QV_Disassociate ->");
        QV_Disassociate();
        WriteLog("<- QV_Disassociate");
        ReapplyPowerSave();
        QV_SetPrivacy(0, 64);
        QV_SetAuthenticaionMode(0);
        parkedOnAny = g_UseAnySsid;
        WriteLog("QV_SetSSID ->");
        QV_SetSSID(parkedOnAny ? "ANY" : kParkingSsid);
        WriteLog("<- QV_SetSSID");
    }

    for (;;) {
        if (Superseded(run))
            return 4;
        if (!(bProtocolDriverInitialized && RadioOffHW))
            break;
        ScaledSleep(500);
    }
    if (Superseded(run) || !bProtocolDriverInitialized || bIsUnplug || DeviceOffSW)
        return 4;

    for (int i = 0; i < 50 && bDOSiteSurveyThread; ++i) {
        ScaledSleep(500);
        if (AnyStop(run))
            return 5;
    }
    if (!bProtocolDriverInitialized)
        return 6;

    LinkOnce(run, "DoLinkProfile ->", "<- DoLinkProfile");
    if (AnyStop(run))
        return 8;

    // The record is this thread's own copy: an ad hoc or 802.1X profile leaves here, and
    // nothing turns the watched profile into one later (a new record is a new thread).
    char ssid[33] = {};
    std::memcpy(ssid, rec.Ssid, 32);
    for (;;) {
        if (!bProtocolDriverInitialized || parkedOnAny || QV_AP_GetIsAPMode() || rec.Use8021X() ||
            !rec.Infrastructure() || bIsUnplug)
            return 99;
        if (Superseded(run))
            return 10;

        for (int i = 0; i < 30 && bProtocolDriverInitialized; ++i) {
            if (QV_AP_GetIsAPMode())
                break;
            ScaledSleep(1000);
            if (bIsUnplug)
                break;
            if (Superseded(run) || !bProtocolDriverInitialized || DeviceOffSW)
                return 9;
        }
        if (AnyStop(run))
            return 10;
        if (QV_AP_GetIsAPMode())
            return 99;
        if (AnyStop(run))
            return 11;

        LinkState link;
        bool connected = QueryLinkState(&link);
        if (AnyStop(run))
            return 12;
        while (RadioOffHW) {
            ScaledSleep(500);
            if (AnyStop(run))
                return 13;
        }
        if (!bProtocolDriverInitialized)
            return 14;

        bool check = true;
        if (WzcInCharge()) {
            ScaledSleep(2000);
            check = false;
        } else if (g_EditorOrApBusy) {
            check = false;
        }
        if (check && !(connected && std::strcmp(link.Ssid, ssid) == 0)) {
            QV_Rescan();
            ScaledSleep(2000);
            if (Superseded(run) || bIsUnplug)
                return 99;
            if (g_bDoing_WPS)
                WriteLog("g_bDoing_WPS == true");
            else
                LinkOnce(run, "DoLinkProfile2 ->", "<- DoLinkProfile2");
        }
        if (AnyStop(run))
            return 16;
    }
}

// LinkANY's calls, on the road of every request.
void Park(const LinkRequest& run)
{
    if (Superseded(run))
        return;
    QV_Disassociate();
    if (Superseded(run))
        return;
    ReapplyPowerSave();
    ReapplyRates();
    QV_SetPrivacy(0, 64);
    QV_SetAuthenticaionMode(0);
    if (Superseded(run))
        return;
    QV_SetSSID(run.Record.Ssid);
}
}  // namespace

void CopyCurrentProfile(ProfileRecord* out)
{
    Locked lock;
    if (out != &g_CurrentProfile)
        std::memcpy(out, &g_CurrentProfile, sizeof g_CurrentProfile);
}

void SetCurrentProfile(const ProfileRecord* record)
{
    Locked lock;
    if (!record)
        std::memset(&g_CurrentProfile, 0, sizeof g_CurrentProfile);
    else if (record != &g_CurrentProfile)
        std::memcpy(&g_CurrentProfile, record, sizeof g_CurrentProfile);
}

UINT LinkProfileThread(LPVOID param)
{
    std::unique_ptr<LinkRequest> run(static_cast<LinkRequest*>(param));
    if (EnterRunLock(*run)) {
        int exitNumber = 0;
        if (run->Kind == RequestKind::Park)
            Park(*run);
        else
            exitNumber = RunLink(*run);
        if (exitNumber) {
            char text[64];
            std::snprintf(text, sizeof text, "<< End LinkProfileThread %d", exitNumber);
            WriteLog(text);
            if (exitNumber == 3 && run->Exit3Reason)
                WriteLog(run->Exit3Reason);
        }
        ::ReleaseMutex(RunMutex());
    }
    EndLinkThread();
    return 0;
}

void StartLinkProfileThread(const ProfileRecord* list, int count, const char* name)
{
    if (!list || count <= 0 || !name || !name[0])
        return;
    int index = FindProfile(list, count, name);
    if (index < 0)
        index = 0;
    auto request = std::make_unique<LinkRequest>();
    {
        Locked lock;  // the list may be g_CurrentProfile itself
        std::memcpy(&request->Record, &list[index], sizeof request->Record);
    }
    size_t ssidLength = strnlen(request->Record.Ssid, sizeof request->Record.Ssid);
    if (ssidLength == 0 || ssidLength > 32)
        return;

    TakeRequest(*request);
    WaitDispatching(g_LinkGate, 2500);
    WaitForRunningThreads(request.get());
    StartRequestThread(std::move(request));
}

void StopLinkProfileThread()
{
    RaiseGeneration();
    WaitForRunningThreads(nullptr);
}

bool QueryLinkState(LinkState* out)
{
    std::memset(out, 0, sizeof *out);
    out->State = 3;
    out->Word = LinkWord::None;
    if (!bProtocolDriverInitialized)
        return false;
    bool connected = QV_GetStatusMediaStatus();
    if (connected) {
        int strength = 0, link = 0;
        QV_GetStatusSignalInfo(&strength, &link);
        if (link == -1)
            connected = false;
    }
    char ssid[50] = {};
    QV_GetStatusLinkInfo(&out->State, &out->Type, ssid, out->Bssid);
    std::memcpy(out->Ssid, ssid, 32);

    if (RadioOffHW) {
        out->Word = LinkWord::RadioOff;
        connected = false;
    } else if (g_MeshMode) {
        out->Word = LinkWord::Mesh;
    } else if (g_WepKeyMismatch && connected) {
        out->Word = LinkWord::WepMismatch;
    } else if (out->State == 0) {
        out->Word = LinkWord::Checking;
        out->Type = -1;  // no type while checking
    } else if (out->State == 1 && connected) {
        out->Word = LinkWord::Associated;
    } else if (out->State == 2 && connected) {
        out->Word = QV_GetStatusMediaStatus() ? LinkWord::AdHoc : LinkWord::AdHocNoLink;
    } else {
        out->Word = LinkWord::NotAssociated;
    }
    if (out->Word == LinkWord::Checking || out->Word == LinkWord::AdHocNoLink || out->Word == LinkWord::NotAssociated) {
        g_SettleDelay = true;
        connected = false;
    }
    if (out->Type == 1 && !connected)
        out->Ssid[0] = '\0';
    out->Connected = connected;
    return connected;
}

bool IsAlreadyLinked(const char* ssid, const unsigned char* bssid, int securityClass)
{
    int state = 3, type = 0;
    char linkSsid[50] = {};
    unsigned char linkBssid[6] = {};
    QV_GetStatusLinkInfo(&state, &type, linkSsid, linkBssid);
    if (!linkSsid[0] || g_SettleDelay || std::strcmp(linkSsid, ssid) != 0 || std::memcmp(linkBssid, bssid, 6) != 0 ||
        !QV_GetStatusMediaStatus())
        return false;
    if (securityClass == kClassAny)
        return true;
    int encryption = 0, second = 0;
    QV_GetStatusSecurityInfo(&encryption, &second);
    int mapped = encryption == 0                     ? kClassWep
                 : encryption == 4 || encryption == 5 ? kClassTkip
                 : encryption == 6 || encryption == 7 ? kClassAes
                                                      : kClassOpen;
    return mapped == securityClass;
}

void LinkANY()
{
    if (QV_AP_GetIsAPMode() || !bProtocolDriverInitialized || WzcInCharge())
        return;
    WriteLog(">>**LinkANY()**");
    const char* ssid = g_UseAnySsid ? "ANY" : kParkingSsid;
    auto request = std::make_unique<LinkRequest>();
    request->Kind = RequestKind::Park;
    std::strcpy(request->Record.ProfileName, ssid);
    std::strcpy(request->Record.Ssid, ssid);
    request->Record.SetInfrastructure(1);
    TakeRequest(*request);
    StartRequestThread(std::move(request));
}

namespace {
int SecurityClassOf(const ProfileRecord& r)
{
    if (!r.Privacy())
        return kClassOpen;
    if (r.AuthMode() == kAuthOpen || r.AuthMode() == kAuthShared)
        return kClassWep;
    return r.Cipher() == kFlagCipherTkip ? kClassTkip : r.Cipher() == kFlagCipherAes ? kClassAes : kClassWep;
}

void LinkAccessPointProfile()
{
    ProfileRecord ap = {};
    LoadAPProfile(&ap);
    StartLinkProfileThread(&ap, 1, kApProfileName);
    WipeBytes(&ap, sizeof ap);
}

void LinkStationDefault()
{
    std::vector<ProfileRecord> list(kMaxProfiles);
    int count = ReadProfileList(list.data());
    int index = FindDefaultProfile(list.data(), count);
    const ProfileRecord* def = index >= 0 ? &list[index] : nullptr;

    if (QV_ZeroConfigService() && QV_IsXPConfig()) {
        WriteLog("============UILinkDefaultProfile  (bWZCSVCRunning)===========");
        if (def)
            StartLinkProfileThread(list.data(), count, def->ProfileName);
    } else {
        WriteLogPair("============UILinkDefaultProfile===========", "ProfileCount", count);
        if (count > 0 && !def) {
            WriteLog("============UILinkDefaultProfile  (no default)===========");
        } else if (count > 0) {
            char ssid[33] = {};
            std::memcpy(ssid, def->Ssid, 32);
            bool keep = IsAlreadyLinked(ssid, def->Bssid, SecurityClassOf(*def)) && g_OsCode < kOsWindows7 &&
                        def->Infrastructure();
            if (!keep)
                StartLinkProfileThread(list.data(), count, def->ProfileName);
        } else {
            LinkState link;
            bool connected = QueryLinkState(&link);
            if (connected) {
                int strength = 0, second = 0;
                QV_GetStatusSignalInfo(&strength, &second);
                if (second == -1)
                    connected = false;
            }
            WriteLog("============UILinkDefaultProfile  (LinkANY)===========");
            if (!connected && g_UseAnySsid)
                LinkANY();
        }
    }
    WipeBytes(list.data(), list.size() * sizeof(ProfileRecord));
}
}  // namespace

void UILinkDefaultProfile()
{
    WriteLog("============UILinkDefaultProfile===========");
    if (WzcInCharge() || !bProtocolDriverInitialized || RadioOffHW)
        return;

    if (UIType == 1) {  // the adapter is always an access point
        if (!QV_AP_GetIsAPMode())
            QV_AP_SwitchToAPMode();
        LinkAccessPointProfile();
        unsigned char mac[100] = {};
        QV_GetMacAddress(mac);
        OstrelIpRecord ip = {};
        if (GetIpInformation(mac, &ip) && _stricmp(ip.Ip, kFixedApAddress) != 0)
            QV_SetNicTcpipAddr(NicGuid, 0, kFixedApAddress, "255.255.255.0", "", "");
        SleepDispatching(200);
        return;
    }

    if (g_InLinkDefault.exchange(true)) {
        WriteLog("============In UILinkDefaultProfile===========");
        return;
    }
    if (g_MeshMode) {
        ProfileRecord mesh = {};
        LoadMeshProfile(&mesh);
        SleepDispatching(500);
        StartLinkProfileThread(&mesh, 1, mesh.ProfileName);
        WipeBytes(&mesh, sizeof mesh);
    } else if (QV_AP_GetIsAPMode()) {
        WriteLog("============UILinkDefaultProfile  (AP_Mode)===========");
        LinkAccessPointProfile();
    } else {
        LinkStationDefault();
    }
    g_InLinkDefault = false;
}

void LinkCurrentOrDefaultProfile()
{
    if (WzcInCharge())
        return;
    auto current = std::make_unique<ProfileRecord>();
    CopyCurrentProfile(current.get());
    if (current->Ssid[0])
        StartLinkProfileThread(current.get(), 1, current->ProfileName);
    else
        UILinkDefaultProfile();
    WipeBytes(current.get(), sizeof *current);
}
