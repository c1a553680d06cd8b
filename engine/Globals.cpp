// Definitions and start values of the program's shared state.
#include "engine/Globals.h"

CEvent g_EditorDone(FALSE, TRUE);
CEvent g_SurveyIdle(FALSE, TRUE);
CEvent g_SwitchToStationIdle(FALSE, TRUE);
CEvent g_SwitchToAPIdle(FALSE, TRUE);
CEvent g_PublicNicIdle(FALSE, TRUE);
CEvent g_ExitWaitA(FALSE, FALSE);
CEvent g_ExitWaitB(FALSE, FALSE);
CEvent g_WpsPinRun(FALSE, TRUE);
CEvent g_WpsPbcRun(FALSE, TRUE);
CEvent g_LinkThreadDone(FALSE, TRUE);
CEvent g_LinkGate(FALSE, TRUE);

int g_SwMode = 1;
bool g_OsAtLeastXP = true;
bool g_SettleDelay = true;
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

std::string g_OsName;
std::string g_OsServicePack;
std::string g_AppSettingsPath = "AppSettings.ini";
std::string g_StringIniPath = "string.ini";
std::string g_SettingsFilePath = "text.file";
std::string g_InstallName = "QUORVEX QVX990X Wireless LAN Driver and Utility";
std::string g_UiConfigSection = "UI Config";
std::string g_CompanionTitle = "Lumetra K4 Utility";
char g_WindowTitle[255] = {};

int g_OsCode = 0;

bool g_LogOn = false;
std::string g_LogPath;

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
char g_DriverPath[300] = {};
int g_MeshRole = 0;
bool bProtocolDriverInitialized = false;
