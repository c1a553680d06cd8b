// The program's shared state: the global events, flags and texts that the application
// shell, the engine and the pages share between the user-interface thread and the
// worker threads. What each flag means is told where it is written. The events and texts
// never go away (engine/WorkerExit.h): a worker may still use them while the program ends.
#pragma once

#include "engine/VendorRecords.h"
#include "framework/Afx.h"

#include <atomic>
#include <string>

// ---- Global events (created at program load, unsignalled, unnamed) ----
extern CEvent& g_EditorDone;            // manual: profile editor closed
extern CEvent& g_SurveyIdle;            // manual: no site survey runs
extern CEvent& g_SwitchToStationIdle;   // manual: no switch to station mode runs
extern CEvent& g_SwitchToAPIdle;        // manual: no switch to access-point mode runs
extern CEvent& g_PublicNicIdle;         // manual: no connection-sharing set-up runs
extern CEvent& g_ExitWaitA;             // automatic: one of the handles the exit waits on
extern CEvent& g_ExitWaitB;             // automatic: the other one
extern CEvent& g_WpsPinRun;             // manual: a WPS PIN run is active
extern CEvent& g_WpsPbcRun;             // manual: a WPS push-button run is active
extern CEvent& g_LinkThreadDone;        // manual: the link thread is not running
extern CEvent& g_LinkGate;              // manual: gate of the adapter start and the link starter

// ---- Flags with a non-zero start value ----
extern int g_SwMode;                   // 1 station
extern bool g_OsAtLeastXP;
extern std::atomic<bool> g_SettleDelay;  // the next link thread waits for the adapter first
extern bool g_UseAnySsid;
extern int nDeviceChange;
extern bool UpDateTrayIcon;
extern bool g_ShowErrorMessages;
extern bool g_ShowAutoProvisionMessage;
extern bool g_ShowAidErrorMessage;
extern bool g_AutoProvisionWoPac;

// ---- Start-up flags ----
extern int UIType;                     // product variant from the settings file; 0 when absent
extern bool g_StartHidden;
extern bool g_HideAtFirstTick;
extern bool g_LinkAtStart;             // "/S"
extern bool g_UserLoggedOff;           // "/LogOff"

// ---- Global texts ----
extern std::string& g_OsName;
extern std::string& g_OsServicePack;
extern std::string& g_AppSettingsPath;
extern std::string& g_StringIniPath;
extern std::string& g_SettingsFilePath;
extern std::string& g_InstallName;
extern std::string& g_UiConfigSection;
extern std::string& g_CompanionTitle;
extern char g_WindowTitle[255];

// ---- Windows version (set once at start-up) ----
extern int g_OsCode;

// ---- Log ----
extern bool g_LogOn;
extern std::string& g_LogPath;

// ---- Shell flags that the pages and the adapter monitor write and the link engine reads ----
extern std::atomic<bool> g_EditorOrApBusy;      // the profile editor or the Soft AP page is open
extern std::atomic<bool> DeviceOffSW;           // no usable adapter
extern std::atomic<bool> bDOSiteSurveyThread;   // a site survey runs
extern std::atomic<bool> g_bDoing_WPS;          // a WPS run is in progress
extern std::atomic<bool> RadioOffHW;            // the hardware radio switch is off
extern std::atomic<bool> g_WepKeyMismatch;      // the link's WEP key does not match
extern std::atomic<bool> g_WzcActive;           // Windows zero configuration is in charge
extern std::atomic<bool> g_MeshMode;            // the adapter runs in mesh mode
extern std::atomic<bool> bIsUnplug;             // the selected adapter was removed
extern char NicGuid[50];                        // name of the selected adapter
extern char g_DriverPath[300];                  // its last four characters are the adapter id
extern int g_MeshRole;                          // 0 none, 1 MP, 2 MAP, 3 MPP, 4 MSTA
extern std::atomic<bool> bProtocolDriverInitialized;  // the driver-access library runs on the adapter

// ---- Adapter monitor: the adapter count and the settings-file switches ----
extern int nAdapterCount;                      // adapters that Pendrask reports
extern bool bDisableAdapterSHOW;               // an adapter was counted before the last count
extern bool g_AdapterWasMissing;               // the selected adapter was missing
extern std::atomic<bool> bStopTimer;           // the main timer pauses (mode change, power transition)
extern bool g_WpsPageEnabled;                  // "WiFiProtectSetPage_SHOW"
extern bool g_MeshMpEnabled;                   // "Mesh_MP_Mode_ENABLE"
extern std::string& g_ModelName;               // "Model_Name": the product in the tray tip

// ---- Connection sharing: the Soft AP page re-checks sharing while set up is pending ----
extern std::atomic<bool> g_IcsReady;
extern std::atomic<bool> g_IcsSetupPending;

// ---- WPS: the adapter's button ----
extern std::atomic<bool> g_bHwPbcRun;  // the push-button run was started by the adapter's WPS button

// ---- Soft AP page: the access-point profile, the DHCP server address, connection sharing ----
struct ProfileRecord;
extern ProfileRecord g_ApProfile;                // the access-point profile the page edits
extern std::atomic<bool> g_ApSettingsApplied;    // an OK of the page awaits the next connection refresh
extern bool g_KeyIndexOk;                        // the last key-index change took the key edits
extern bool g_IcsRefreshBusy;                    // a connection refresh runs (user-interface thread)
extern int g_IcsIdleTicks;                       // refreshes counted while sharing is active
extern int g_IcsEnumCountdown;                   // refreshes left before the next enumeration
extern int g_ChipFamily;                         // the adapter's chip family code

// ---- Profile list page and certificate dialog ----
extern std::atomic<bool> g_ProfileWriterBusy;     // a save of the station list runs
extern std::atomic<int> g_ProfileSaveCountdown;   // ticks of the page's timer before its deferred
                                                  // save; above 30 none pending (99)
extern std::atomic<bool> g_DefaultProfileRemoved; // the default went, others remain: relink after the save
extern std::atomic<bool> g_ProfileListRead;       // the page read the stored list since the adapter
                                                  // started; every adapter start clears it
extern SiteSurveyEntry g_SelectedSurveyEntry;     // the survey entry last double-clicked
extern BYTE g_CertValidateServer;                 // the certificate dialog's validation box as last applied

// ---- Station and access-point switching and connection sharing ----
extern std::atomic<bool> g_StationResultPending;  // the adapter settled as a station; the timer takes it
extern std::atomic<bool> g_APResultPending;       // the adapter settled as an access point; the timer takes it
extern std::atomic<bool> g_ReloadSettings;        // the next refresh re-reads the settings file
extern int g_ApType;                              // 1: access point of type 2 ("nAPtype" "2"), no sharing
extern std::atomic<bool> g_RelinkAfterIcs;        // the next completed sharing set-up relinks (after a resume)
extern std::atomic<bool> g_IcsThreadDone;         // a sharing set-up has ended; the Soft AP page refreshes
extern std::atomic<int> g_DhcpHelperCountdown;    // ticks until the Soft AP page checks the DHCP server program
extern char g_DhcpServerIp[100];                  // the DHCP server address, the access point's own
extern std::atomic<bool> g_ProgramExiting;        // the exit path runs: workers make no further driver call

// ---- Site survey and the status page's 802.1X monitor ----
class CWinThread;
extern std::atomic<CWinThread*> g_pSurveyThread;   // the running survey's thread object, or null
extern std::atomic<unsigned long long> g_SurveyDeadline;  // process clock ms at which the survey is late
extern int g_AuthCheckTick;                        // monitor calls modulo 30
extern int g_AuthFailCount;                        // failing checks in a row
extern int g_EapMethodWarnCount;                   // relinks for an improper EAP method

// ---- Adapter monitor: start, mode, device and power events ----
extern ProfileRecord* g_pDefaultProfile;       // the station list's default after a start
extern std::atomic<bool> g_DeviceUnplugBusy;   // the selected adapter was removed: the timer pauses
extern bool g_UnplugBusy;                      // Do_Unplug runs
extern bool g_CheckDeviceBusy;                 // CheckDeviceChange runs
extern bool g_Suspended;                       // a suspend was handled, no resume yet
extern bool g_TrayWasOn;                       // the icon updates were on before the suspend
extern bool g_RestoreAfterResume;              // the window comes back after the resume
extern bool g_WakeUp;                          // a resume happened; the next tick handles it

// ---- Main timer ----
extern int g_TickCount;                        // 3, 2, 1, 4, ...: the two-second work runs at 3
extern bool g_TimerBusy;                       // a tick's wake-up handling or two-second work runs
extern bool g_RefreshToggle;                   // the page refreshes run when set (every 4 s)
extern bool g_CardReady;                       // the ready state last given to UpdateCardState
extern bool g_NotifyCompanion;                 // tell the companion window the adapter is ready
