// Definitions and start values of the program's shared state.
#include "engine/Globals.h"

#include "engine/ProfileRecord.h"
#include "engine/WorkerExit.h"

// Creates the process-wide state that engine/Globals.h declares and sets what the threads find
// before anything has been written to it. Events and std::string texts are references bound to
// objects from Lasting, so they stay usable while the program ends; numbers, flags and character
// arrays are ordinary statics. Each event starts unsignalled, so a wait on an idle or done event
// blocks until some code has set it. The second CEvent argument chooses manual reset (TRUE) or
// automatic reset (FALSE).
CEvent& g_EditorDone = Lasting<CEvent>(FALSE, TRUE);
CEvent& g_SurveyIdle = Lasting<CEvent>(FALSE, TRUE);
CEvent& g_SwitchToStationIdle = Lasting<CEvent>(FALSE, TRUE);
CEvent& g_SwitchToAPIdle = Lasting<CEvent>(FALSE, TRUE);
CEvent& g_PublicNicIdle = Lasting<CEvent>(FALSE, TRUE);
// Automatic reset: a satisfied wait clears the event again and lets one waiter through, unlike the
// manual events around these two, which stay set until they are reset.
CEvent& g_ExitWaitA = Lasting<CEvent>(FALSE, FALSE);
CEvent& g_ExitWaitB = Lasting<CEvent>(FALSE, FALSE);
CEvent& g_WpsPinRun = Lasting<CEvent>(FALSE, TRUE);
CEvent& g_WpsPbcRun = Lasting<CEvent>(FALSE, TRUE);
CEvent& g_LinkThreadDone = Lasting<CEvent>(FALSE, TRUE);
CEvent& g_LinkGate = Lasting<CEvent>(FALSE, TRUE);

int g_SwMode = 1;
bool g_OsAtLeastXP = true;
std::atomic<bool> g_SettleDelay{true};
bool g_UseAnySsid = true;
int nDeviceChange = 60;
bool UpDateTrayIcon = true;
bool g_ShowErrorMessages = true;
bool g_ShowAutoProvisionMessage = true;
bool g_ShowAidErrorMessage = true;
bool g_AutoProvisionWoPac = true;

int UIType = 0;
bool g_StartHidden = false;
bool g_HideAtFirstTick = false;
bool g_LinkAtStart = false;
bool g_UserLoggedOff = false;

std::string& g_OsName = Lasting<std::string>();
std::string& g_OsServicePack = Lasting<std::string>();
std::string& g_AppSettingsPath = Lasting<std::string>("AppSettings.ini");
std::string& g_StringIniPath = Lasting<std::string>("string.ini");
std::string& g_SettingsFilePath = Lasting<std::string>("text.file");
std::string& g_InstallName = Lasting<std::string>("QUORVEX QVX990X Wireless LAN Driver and Utility");
std::string& g_UiConfigSection = Lasting<std::string>("UI Config");
std::string& g_CompanionTitle = Lasting<std::string>("Lumetra K4 Utility");
char g_WindowTitle[255] = {};

// 0 is below the code 103 that LinkProfile compares with, so a link made before this is set would
// go to LinkProfileLegacy.
int g_OsCode = 0;

bool g_LogOn = false;
std::string& g_LogPath = Lasting<std::string>();

// Atomic because these cross threads: a single read or write is whole, but testing one flag and
// then setting another is not one step.
std::atomic<bool> g_EditorOrApBusy{false};
std::atomic<bool> DeviceOffSW{false};
std::atomic<bool> bDOSiteSurveyThread{false};
std::atomic<bool> g_bDoing_WPS{false};
std::atomic<bool> RadioOffHW{false};
std::atomic<bool> g_WepKeyMismatch{false};
std::atomic<bool> g_WzcActive{false};
std::atomic<bool> g_MeshMode{false};
std::atomic<bool> bIsUnplug{false};
char NicGuid[50] = {};
// While this is empty, AdapterKeyPath returns a path that ends in a backslash, with no adapter id.
char g_DriverPath[300] = {};
int g_MeshRole = 0;
std::atomic<bool> bProtocolDriverInitialized{false};

int nAdapterCount = 0;
bool bDisableAdapterSHOW = false;
bool g_AdapterWasMissing = false;
std::atomic<bool> bStopTimer{false};
bool g_WpsPageEnabled = false;
bool g_MeshMpEnabled = false;
std::string& g_ModelName = Lasting<std::string>();

std::atomic<bool> g_IcsReady{false};
std::atomic<bool> g_IcsSetupPending{false};

// ---- WPS: the adapter's button ----
std::atomic<bool> g_bHwPbcRun{false};

ProfileRecord g_ApProfile = {};
std::atomic<bool> g_ApSettingsApplied{false};
bool g_KeyIndexOk = false;
bool g_IcsRefreshBusy = false;
int g_IcsIdleTicks = 0;
int g_IcsEnumCountdown = 0;
int g_ChipFamily = 0;

std::atomic<bool> g_ProfileWriterBusy{false};
// 99 is above the limit of 30, so no deferred save is pending at program start.
std::atomic<int> g_ProfileSaveCountdown{99};
std::atomic<bool> g_DefaultProfileRemoved{false};
std::atomic<bool> g_ProfileListRead{false};
SiteSurveyEntry g_SelectedSurveyEntry = {};
BYTE g_CertValidateServer = 0;

std::atomic<bool> g_StationResultPending{false};
std::atomic<bool> g_APResultPending{false};
std::atomic<bool> g_ReloadSettings{false};
int g_ApType = 0;
std::atomic<bool> g_RelinkAfterIcs{false};
std::atomic<bool> g_IcsThreadDone{false};
std::atomic<int> g_DhcpHelperCountdown{0};
char g_DhcpServerIp[100] = {};
std::atomic<bool> g_ProgramExiting{false};

// ---- Site survey and the status page's 802.1X monitor ----
std::atomic<CWinThread*> g_pSurveyThread{nullptr};
std::atomic<unsigned long long> g_SurveyDeadline{0};
int g_AuthCheckTick = 0;
int g_AuthFailCount = 0;
int g_EapMethodWarnCount = 0;

ProfileRecord* g_pDefaultProfile = nullptr;
std::atomic<bool> g_DeviceUnplugBusy{false};
bool g_UnplugBusy = false;
bool g_CheckDeviceBusy = false;
bool g_Suspended = false;
bool g_TrayWasOn = false;
bool g_RestoreAfterResume = false;
bool g_WakeUp = false;

// 4 comes just before 3 in the cycle, so the first step from here reaches the value at which the
// two-second work runs.
int g_TickCount = 4;
bool g_TimerBusy = false;
bool g_RefreshToggle = false;
bool g_CardReady = false;
bool g_NotifyCompanion = false;
