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

// ---- Site survey and the status page's 802.1X monitor ----
class CWinThread;
extern std::atomic<CWinThread*> g_pSurveyThread;   // the running survey's thread object, or null
extern std::atomic<unsigned long long> g_SurveyDeadline;  // process clock ms at which the survey is late
extern SiteSurveyEntry g_SelectedSurveyEntry;      // the entry last double-clicked
extern int g_AuthCheckTick;                        // monitor calls modulo 30
extern int g_AuthFailCount;                        // failing checks in a row
extern int g_EapMethodWarnCount;                   // relinks for an improper EAP method
extern int g_ChipFamily;                           // the adapter's chip family (adapter start)
