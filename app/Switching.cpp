// Station and access-point switching, connection sharing and the DHCP server program.
//
// Sharing requests: a request stores its name and raises the sharing generation in one
// locked step. One sharing worker at a time works on its own copy of the newest name; at
// every wait and between library calls it checks the generation, and when a newer request
// came it drops its run (marking no success) and starts over with the newest name. Nothing
// is ever ended by force, so no lock of ours or of a library is left held.
#include "app/Switching.h"

#include "app/TandrelDlg.h"
#include "engine/Calvora.h"
#include "engine/ChildProcess.h"
#include "engine/FieldText.h"
#include "engine/Globals.h"
#include "engine/LinkThread.h"
#include "engine/Log.h"
#include "engine/Ostrel.h"
#include "engine/Platform.h"
#include "engine/ProfileStore.h"
#include "engine/Settings.h"
#include "engine/Vimbury.h"
#include "engine/WorkerExit.h"
#include "pages/ProgressDig.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

char g_PublicNicName[128] = {};
CWinThread* g_pPublicNicThread = nullptr;

namespace {
const char kOtherApAddress[] = "192.168.0.1";
const char kFixedUiType1Address[] = "169.254.123.1";
const char kApMask[] = "255.255.255.0";
const char kApProfileName[] = "Access Point Mode";
constexpr int kOsXp = 103;  // codes above it: Windows XP and later

// Bounds of the waits: rounds x ms on the time scale.
constexpr int kApAddressRounds = 30;
constexpr unsigned kApAddressMs = 500;
constexpr int kStationAddressRounds = 10;
constexpr int kIcsReadyRounds = 100;
constexpr unsigned kIcsReadyMs = 300;
constexpr int kEmptyAddressRounds = 15;
constexpr int kFixedAddressRounds = 10;
constexpr int kDhcpStopAttempts = 10;

bool IsApMode()
{
    return g_SwMode == 2 || g_SwMode == 3;
}

bool SameAddress(const std::string& a, const char* b)
{
    return _stricmp(a.c_str(), b) == 0;
}

// A text of String.ini read on a worker thread (the caller-buffer reader).
std::string IniText(const char* section, const char* key, const char* defaultText)
{
    char text[512];
    return ReadIniString(g_StringIniPath.c_str(), section, key, defaultText, text, sizeof text);
}

CTandrelDlg* MainDialog()
{
    CWinApp* app = AfxGetApp();
    return app ? static_cast<CTandrelDlg*>(app->m_pMainWnd) : nullptr;
}

// g_DhcpServerIp, or the setting when nothing has set it yet.
std::string DhcpServerIp()
{
    char ip[sizeof g_DhcpServerIp];
    std::memcpy(ip, g_DhcpServerIp, sizeof ip);
    ip[sizeof ip - 1] = '\0';
    return ip[0] ? std::string(ip) : ReadDhcpServerIp();
}

// Sleeps unless stopped before or after; true when the worker may go on.
template <class Stopped>
bool SleepUnless(unsigned ms, Stopped stopped)
{
    if (stopped())
        return false;
    ScaledSleep(ms);
    return !stopped();
}

// ---- The switch workers' stop: the adapter went away or the program ends ----

bool SwitchStopped()
{
    return !bProtocolDriverInitialized || bIsUnplug || g_ProgramExiting;
}

bool SwitchSleep(unsigned ms)
{
    return SleepUnless(ms, SwitchStopped);
}

// Every exit of a switch worker: the timer runs again, the progress finishes, the result is
// handed over and the kind's idle event is set, last.
void EndSwitch(std::atomic<bool>& result, CEvent& idle)
{
    bStopTimer = false;
    g_ReloadSettings = true;
    FinishProgress();
    result = true;
    idle.SetEvent();
}

// Starts a switch worker unless one of its kind runs; on the user-interface thread.
bool StartSwitchWorker(CEvent& idle, AFX_THREADPROC proc, const char* name)
{
    if (!idle.IsSet()) {
        WriteLogText("Switch already running", name);
        return false;
    }
    idle.ResetEvent();
    if (!AfxBeginThread(proc, MainDialog(), THREAD_PRIORITY_NORMAL)) {
        WriteLogText("Switch not started", name);
        idle.SetEvent();
        return false;
    }
    return true;
}

// Ends the current sharing as a switch does (ordinals 3, 2 with 0, [7,] 5 with "").
void EndSharing(bool onlyWhenShared, bool withOrdinal7)
{
    unsigned char sharing = 0;
    char adapterSide[50] = {}, publicSide[128] = {};
    const bool read = VimburyOrd3(&sharing, adapterSide, publicSide) != 0;
    if (onlyWhenShared && !(read && (sharing || adapterSide[0] || publicSide[0])))
        return;
    if (SwitchStopped())
        return;
    VimburyOrd2(0, adapterSide, publicSide);
    if (withOrdinal7)
        VimburyOrd7();
    VimburyOrd5("");
}

// ---- Sharing requests ----

CCriticalSection& SharingLock()
{
    static CCriticalSection& lock = Lasting<CCriticalSection>();
    return lock;
}

unsigned g_SharingGeneration = 0;  // under SharingLock
bool g_SharingWorkerRuns = false;  // under SharingLock

// One run of the sharing worker: its copy of the name and its generation.
struct SharingRun {
    char Name[128] = {};
    unsigned Generation = 0;

    bool Superseded() const
    {
        CSingleLock lock(SharingLock());
        return Generation != g_SharingGeneration;
    }
    // The run is to stop: a newer request, the adapter gone or the program ending.
    bool Dropped() const { return Superseded() || !bProtocolDriverInitialized || g_ProgramExiting; }
    // Sleeps unless dropped; true when the run may go on.
    bool Sleep(unsigned ms) const
    {
        return SleepUnless(ms, [this] { return Dropped(); });
    }
};

// Stores the newest request and starts the worker unless it runs; on the user-interface thread.
void RequestSharing(const char* name)
{
    CSingleLock lock(SharingLock());
    std::memset(g_PublicNicName, 0, sizeof g_PublicNicName);
    std::snprintf(g_PublicNicName, sizeof g_PublicNicName, "%s", name ? name : "");
    ++g_SharingGeneration;
    if (g_SharingWorkerRuns || !g_PublicNicName[0])
        return;  // the running worker takes the newest name at its next check
    g_PublicNicIdle.ResetEvent();
    g_SharingWorkerRuns = true;
    g_pPublicNicThread = AfxBeginThread(EzSetupNicSetPublicThread, nullptr, THREAD_PRIORITY_NORMAL);
    if (!g_pPublicNicThread) {
        WriteLog("Sharing set-up not started");
        g_SharingWorkerRuns = false;
        g_PublicNicIdle.SetEvent();
    }
}

// The next run, or false (the worker has ended, its idle event set) when the last run was
// the newest request.
bool NextSharingRun(SharingRun& run, bool first)
{
    CSingleLock lock(SharingLock());
    if (!first && run.Generation == g_SharingGeneration) {
        g_SharingWorkerRuns = false;
        g_pPublicNicThread = nullptr;
        g_PublicNicIdle.SetEvent();
        return false;
    }
    std::memcpy(run.Name, g_PublicNicName, sizeof run.Name);
    run.Name[sizeof run.Name - 1] = '\0';
    run.Generation = g_SharingGeneration;
    return true;
}

// The fixed address of UIType 1 when the adapter has another one.
void SetUiType1Address()
{
    if (ReadAdapterIp() != kFixedUiType1Address)
        QV_SetNicTcpipAddr(NicGuid, 0, kFixedUiType1Address, kApMask, "", "");
}

// Waits for CheckICS as the set-up does: a short pause when it is ready at once, else
// bounded rounds; false when the run was dropped or the wait ran out.
bool WaitForSharingReady(const SharingRun& run)
{
    if (CheckICS())
        return run.Sleep(500);
    for (int round = 0; round < kIcsReadyRounds; ++round) {
        if (!run.Sleep(kIcsReadyMs))
            return false;
        if (CheckICS())
            return true;
    }
    WriteLog("Connection sharing never became ready");
    return false;
}

// Sharing on the run's public connection, the access point's address, the DHCP server
// program restarted and the access-point profile linked. True only when sharing was set up.
bool Check_REVUVOR(const SharingRun& run)
{
    if (g_OsCode <= kOsXp)
        return true;  // nothing to set up before Windows XP
    if (run.Dropped())
        return false;

    std::string ip = ReadAdapterIp();
    for (int round = 0; ip.empty() && round < kEmptyAddressRounds; ++round) {
        if (!run.Sleep(1000))
            return false;
        ip = ReadAdapterIp();
    }
    if (run.Dropped())
        return false;

    bool shared = false;
    unsigned char sharing = 0;
    char adapterSide[50] = {}, publicSide[128] = {};
    if (!ip.empty() && VimburyOrd3(&sharing, adapterSide, publicSide)) {
        if (adapterSide[0] || publicSide[0]) {
            if (run.Dropped())
                return false;
            VimburyOrd7();
        }
        if (!WaitForSharingReady(run))
            return false;
        shared = VimburyOrd2(1, NicGuid, run.Name) != 0;
        if (run.Dropped())
            return false;
        if (shared)
            VimburyOrd5(run.Name);
    }
    if (!WaitForSharingReady(run))
        return false;

    const std::string server = DhcpServerIp();
    if (!SameAddress(ReadAdapterIp(), server.c_str())) {
        if (run.Dropped())
            return false;
        QV_SetNicTcpipAddr(NicGuid, 0, server.c_str(), kApMask, "", "");
        if (!run.Sleep(3000))
            return false;
    }
    ip = ReadAdapterIp();
    for (int round = 0; !SameAddress(ip, server.c_str()) && IsApMode() && round < kFixedAddressRounds; ++round) {
        if (!run.Sleep(1000))
            return false;
        ip = ReadAdapterIp();
    }

    if (run.Dropped())
        return false;
    for (int attempt = 0; attempt < kDhcpStopAttempts && CountDhcpHelperProcesses() > 0; ++attempt) {
        if (attempt == 0)
            WriteLog("* Check_REVUVOR - DEL REVUVOR *");
        StartDhcpServerProgram("-q");
        if (!run.Sleep(1000))
            return false;
    }
    if (!run.Sleep(1000))
        return false;

    if (IsApMode()) {
        WriteSetting("DoICS", "1");
        StartDhcpServerProgram("-v");
    }
    if (run.Dropped())
        return false;
    auto ap = std::make_unique<ProfileRecord>();
    LoadAPProfile(ap.get());
    StartLinkProfileThread(ap.get(), 1, kApProfileName);
    WipeBytes(ap.get(), sizeof *ap);
    return shared;
}

// Sharing off, the DHCP server program stopped and the adapter back to DHCP when it still
// holds an access-point address.
void RevertIcs(const SharingRun& run)
{
    g_IcsReady = false;
    if (g_OsCode <= kOsXp || run.Dropped())
        return;
    WriteSetting("DoICS", "0");
    StartDhcpServerProgram("-q");
    unsigned char sharing = 0;
    char adapterSide[50] = {}, publicSide[128] = {};
    if (VimburyOrd3(&sharing, adapterSide, publicSide)) {
        VimburyOrd2(0, adapterSide, publicSide);
        VimburyOrd7();
    }
    VimburyOrd5("");
    if (!run.Sleep(1000))
        return;
    const std::string ip = ReadAdapterIp();
    const std::string server = DhcpServerIp();
    if (!ip.empty() && (SameAddress(ip, kOtherApAddress) || SameAddress(ip, server.c_str())))
        QV_SetNicTcpipAddr(NicGuid, 1, "", "", "", "");
    WriteSetting("DoICS", "0");
}

// One run of the sharing set-up; false when it was dropped for a newer request.
bool SetUpSharing(const SharingRun& run)
{
    WriteLog(">>**EzSetupNicSetPublicThread - Start **");
    if (!IsApMode()) {
        StartDhcpServerProgram("-q");
        RevertIcs(run);
        if (run.Superseded())
            return false;
        g_IcsSetupPending = false;
        g_IcsReady = false;
    } else if (UIType == 1) {
        if (!run.Dropped()) {
            SetUiType1Address();
            run.Sleep(200);
        }
        if (run.Superseded())
            return false;
        g_IcsSetupPending = false;
    } else {
        if (!g_StartHidden) {
            if (CTandrelDlg* dlg = MainDialog())
                dlg->ShowProgressText(IniText("MAIN", "SetICS", "Setting Internet Connection Sharing (ICS)"),
                                      IniText("PopupMEMU", "WaitMsg", ""), 80);
        }
        g_IcsReady = false;
        g_IcsSetupPending = true;
        WriteLogText("Set Public NIC", run.Name);
        const bool shared = Check_REVUVOR(run);
        if (run.Superseded())
            return false;
        if (shared) {
            g_IcsReady = true;
            if (g_RelinkAfterIcs.exchange(false))
                LinkCurrentOrDefaultProfile();
        } else {
            WriteLogText("Connection sharing not set up", run.Name);
        }
        g_IcsSetupPending = false;
    }
    return true;
}
}  // namespace

// ---- Reading the adapter's address and the server address ----

std::string ReadAdapterIp()
{
    unsigned char mac[100] = {};
    QV_GetMacAddress(mac);
    auto record = std::make_unique<OstrelIpRecord>();
    std::memset(record.get(), 0, sizeof *record);
    GetIpInformation(mac, record.get());
    return FieldText(record->Ip);
}

// ---- The DHCP server program ----

bool StartDhcpServerProgram(const char* option)
{
    return StartDhcpServerProgramFrom(GetAppDir(), option);
}

bool StartDhcpServerProgramFrom(const std::string& folder, const char* option)
{
    if (!option || (std::strcmp(option, "-v") != 0 && std::strcmp(option, "-q") != 0))
        return false;
    if (!StartHiddenProgram(folder + "REVUVOR.exe", option, folder)) {
        WriteLogPair("DHCP server program not started", option, static_cast<long>(::GetLastError()));
        return false;
    }
    return true;
}

// ---- The switch workers ----

bool StartStationSwitchThread()
{
    return StartSwitchWorker(g_SwitchToStationIdle, SWtoStationThread, "SWtoStationThread");
}

bool StartApSwitchThread()
{
    return StartSwitchWorker(g_SwitchToAPIdle, SWtoAPThread, "SWtoAPThread");
}

void CTandrelDlg::StartSwitchToAP()
{
    if (!g_SwitchToAPIdle.IsSet())
        return;
    ShowView(VIEW_ID_NO_ADAPTER);
    if (!g_StartHidden)
        ShowProgressText(IniText("MessageBox", "Msg10_Title", "Waiting Setup Up..."),
                         IniText("MessageBox", "Msg11_Value", "Switching from Station mode to AP mode..."), 80);
    if (g_OsCode < 107 && g_OsAtLeastXP && bProtocolDriverInitialized && QV_ZeroConfigService()) {
        WriteSetting("WZC", "0");
        QV_EnableZeroConfig(0);
        g_WzcActive = false;
    }
    StartApSwitchThread();
}

void CTandrelDlg::StartSwitchToStation()
{
    if (!g_SwitchToStationIdle.IsSet())
        return;
    ShowView(VIEW_ID_NO_ADAPTER);
    ShowProgressText(IniText("MessageBox", "Msg10_Title", "Waiting Setup Up..."),
                     IniText("MessageBox", "Msg10_Value", "Switching from AP mode to Station mode..."), 80);
    StartStationSwitchThread();
}

UINT SWtoStationThread(LPVOID)
{
    bStopTimer = true;
    WriteLog(">>**SWtoStationThread**");
    QV_Set_HW_PBCStatus();
    if (g_OsAtLeastXP && !SwitchStopped())
        EndSharing(false, false);
    // The DHCP server program must not serve the network the station joins.
    if (g_OsCode > kOsXp && !SwitchStopped()) {
        StartDhcpServerProgram("-q");
        WriteSetting("DoICS", "0");
    }
    if (!g_WzcActive && !SwitchStopped()) {
        QV_AP_SwitchToStationMode();
        g_MeshMode = false;
        const std::string server = DhcpServerIp();
        for (int round = 0; round < kStationAddressRounds; ++round) {
            const std::string ip = ReadAdapterIp();
            if (!SameAddress(ip, kOtherApAddress) && !SameAddress(ip, server.c_str()))
                break;
            if (!SwitchSleep(1000))
                break;
        }
        if (!SwitchStopped()) {
            QV_SetNicTcpipAddr(NicGuid, 1, "", "", "", "");
            QV_ReNewIPAddress();
        }
    }
    WriteLog("<<**SWtoStationThread**");
    if (!SwitchStopped()) {
        char apWzc[100] = {};
        ReadSetting("AP_WZC", apWzc, kTandrelKey, sizeof apWzc);
        const bool on = std::strcmp(apWzc, "1") == 0;
        WriteSetting("WZC", on ? "1" : "0");
        QV_EnableZeroConfig(on ? 1 : 0);
        g_WzcActive = on;
        WriteLog(on ? "QV_EnableZeroConfig(true)" : "QV_EnableZeroConfig(false)");
    }
    EndSwitch(g_StationResultPending, g_SwitchToStationIdle);
    return 0;
}

UINT SWtoAPThread(LPVOID mainWindow)
{
    auto* dlg = static_cast<CTandrelDlg*>(mainWindow);
    WriteLog(">>**SWtoAPThread**");
    g_DhcpHelperCountdown = 0;
    if (!SwitchStopped() && (IsApMode() || QV_GetMeshMode() != 0)) {
        bStopTimer = true;
        if (!g_StartHidden && dlg)
            dlg->ShowProgressText(IniText("MessageBox", "Msg10_Title", "Waiting Setup Up..."),
                                  IniText("MessageBox", "Msg11_Value", "Switching from Station mode to AP mode..."),
                                  60);
        EndSharing(true, true);
        if (!SwitchStopped() && QV_GetMeshMode() > 0)
            QV_SetMeshMode(0);
        if (!SwitchStopped())
            QV_AP_SwitchToAPMode();
        g_MeshMode = false;
    }

    const std::string server = ReadDhcpServerIp();
    std::snprintf(g_DhcpServerIp, sizeof g_DhcpServerIp, "%s", server.c_str());
    if (!SwitchStopped() && !SameAddress(ReadAdapterIp(), server.c_str()))
        QV_SetNicTcpipAddr(NicGuid, 0, server.c_str(), kApMask, "", "");
    bool settled = SwitchStopped() || SameAddress(ReadAdapterIp(), server.c_str());
    for (int round = 0; !settled && IsApMode(); ++round) {
        if (round == kApAddressRounds) {
            WriteLogText("Access point address not taken", server.c_str());
            break;
        }
        if (!SwitchSleep(kApAddressMs))
            break;
        settled = SameAddress(ReadAdapterIp(), server.c_str());
    }

    if (IsApMode() && !SwitchStopped()) {
        WriteSetting("DoICS", "1");
        StartDhcpServerProgram("-v");
    }
    WriteLog("<<**SWtoAPThread**");
    EndSwitch(g_APResultPending, g_SwitchToAPIdle);
    return 0;
}

// ---- Connection sharing ----

void EzSetupNicSetPublic(const char* publicName)
{
    if (g_ApType != 0)
        return;
    if (UIType == 1) {
        if (QV_AP_GetIsAPMode())
            SetUiType1Address();
        SleepDispatching(200);
        return;
    }
    RequestSharing(publicName);
}

void CancelPublicNicSetup()
{
    RequestSharing("");
}

UINT EzSetupNicSetPublicThread(LPVOID)
{
    SharingRun run;
    for (bool first = true; NextSharingRun(run, first); first = false) {
        if (!run.Name[0])
            continue;  // a cancel
        const bool completed = SetUpSharing(run);
        FinishProgress();
        if (completed) {
            g_IcsThreadDone = true;
            WriteLog("<<**EzSetupNicSetPublicThread - End **");
            g_DhcpHelperCountdown = 11;
        }
    }
    return 0;
}
