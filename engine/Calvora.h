// Bindings of Calvora.dll, the chip maker's driver-access library (the QV_* functions):
// cdecl, undecorated names, imported at load through libCalvora.a made from Calvora.def.
#pragma once

#include "engine/VendorRecords.h"

#if defined(_WIN32) && !defined(_WIN64)
// Declares the driver-access library's entry points with C linkage, so that the undecorated names
// resolve against the import library. On 32-bit Windows the convention has to be cdecl, where the
// caller clears the stack; elsewhere the macro is empty. Callers choose an adapter by its list
// position and initialize the engine before they work with it, as WpsBindAdapter does. Many
// functions fill a caller's buffer without being told its size, so the byte counts noted beside
// them are minimums the caller must provide.
#define QVAPI __cdecl
#else
#define QVAPI
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Adapter use.
int QVAPI QV_GetAdapterList(void* list, int reserved);
// The index is a position in the list from QV_GetAdapterList, which P2PCalvoraGetAdapterIndex
// finds by GUID. WpsBindAdapter sets it before QV_Initialize.
int QVAPI QV_SetDefaultAdapterIndex(int index);
QVBOOL QVAPI QV_Initialize(int reserved);
int QVAPI QV_Stop(void);
// No size is passed, so a shorter buffer, such as one of MAX_PATH (260) characters, is not enough.
int QVAPI QV_GetDriverPath(char* path);                 // 300 bytes
int QVAPI QV_GetMacAddress(unsigned char* mac);         // writes 6 bytes
int QVAPI QV_GetMacAddressString(char* text);           // writes 18 bytes
int QVAPI QV_GetUserLogOff(void);
int QVAPI QV_SetUserLogOff(int on);
QVBOOL QVAPI QV_IsUnplug(void);

// Status queries.
int QVAPI QV_GetStatusLinkInfo(int* state, int* type, char* ssid, unsigned char* bssid);
QVBOOL QVAPI QV_GetStatusMediaStatus(void);
int QVAPI QV_GetStatusSignalInfo(int* strength, int* link);
int QVAPI QV_GetStatusSecurityInfo(int* encryption, int* second);
QVBOOL QVAPI QV_GetStatusWEPKeyMisMatch(void);
int QVAPI QV_GetStatusDynamicRate(void);
int QVAPI QV_GetStatus_11N_Rxrate(void);
int QVAPI QV_GetStatusChannelInfo(int* first, int* channel);
QVBOOL QVAPI QV_GetStatusHardwareRadioOff(void);
QVBOOL QVAPI QV_GetIsRadioOff(void);
// 33 bytes hold the longest SSID, 32 bytes, and a closing NUL.
int QVAPI QV_GetSSID(char* ssid);                       // writes 33 bytes
int QVAPI QV_GetChannelList(unsigned char* channels);   // writes 64 bytes
QVBOOL QVAPI QV_GetAUTOChannel(void);
int QVAPI QV_GetDefaultEncryptionAlgorithm(void);

// Station settings: a pending configuration that QV_SetSSID commits.
int QVAPI QV_Disassociate(void);
int QVAPI QV_SetNetworkType(int infrastructure);
int QVAPI QV_SetChannel(int channel);
int QVAPI QV_SetAUTOChannel(int on);
int QVAPI QV_SetBSSID(const unsigned char* bssid);
int QVAPI QV_GetPowerSaveMode(void);
int QVAPI QV_SetPowerSaveMode(int mode);
int QVAPI QV_GetRates(int* a, int* b, int* c, int* d, int* e);
int QVAPI QV_SetRates(int a, int b, int c, int d, int e);
int QVAPI QV_GetPreambleMode(void);
int QVAPI QV_SetPreambleMode(int mode);
int QVAPI QV_SetPrivacy(int on, int bits);
int QVAPI QV_SetAuthenticaionMode(int mode);
int QVAPI QV_SetEncryptionStatus(int status);
int QVAPI QV_SetDefaultKeyID(int index);
// The key is raw bytes that may include zeros, hence the explicit length: 5 bytes for 64-bit WEP
// and 13 for 128-bit, as the other 24 bits are the initialization vector.
int QVAPI QV_SetWEPKey(int index, int length, const unsigned char* key);
int QVAPI QV_SetMHSecurityInfo(int infrastructure, int kind, int code);
// The length goes by pointer here but by value in QV_ADD_PMK_CONX; the two calls are not
// interchangeable.
int QVAPI QV_ADD_PSK_CONX(const char* passphrase, const int* length);
int QVAPI QV_ADD_PMK_CONX(const unsigned char* psk, int length);
int QVAPI QV_REMOVE_PSK_CONX(void);
int QVAPI QV_SetOID(unsigned int oid, const void* data, int length);
int QVAPI QV_CustomRequest(unsigned int code, void* buffer, int* length);
// Settings meant for this connection have to be made before this call, since it is the one that
// commits them.
int QVAPI QV_SetSSID(const char* ssid);
int QVAPI QV_Rescan(void);

// 802.1X and CCX.
int QVAPI QV_Set802_1xStatus(int on);
// All three buffers must have their full 100 bytes, as no sizes are passed.
int QVAPI QV_GetLoginInfo(char* user, char* password, char* domain);  // 100 bytes each
int QVAPI QV_Set_8021x_conf(const char* text, int code);
int QVAPI QV_Set_8021x_tunnle(int method, int a, int b);
int QVAPI QV_SetPacFileIndex(int index);
int QVAPI QV_credServerVerify(QvServerVerifyBlock block);
int QVAPI QV_ConfigCCX(int mode);
int QVAPI QV_CCX_ENABLE_RM(int on);
int QVAPI QV_CCX_InitCallback(const QvCcxCallback* table);
int QVAPI QV_GetPort_Auth_State(void);

// Site survey.
int QVAPI QV_SiteSurveyEx(SiteSurveyEntry* entries, int mode);  // 100 entries

// WPS.
int QVAPI QV_GEN_PIN(char* pin);                        // writes 9 bytes
int QVAPI QV_Debug_Methodflag(int flag);
int QVAPI QV_WPS(const char* pin);
QVBOOL QVAPI QV_GetPIN_WS2(char* buffer);
QVBOOL QVAPI QV_WSC_Connect(WpsCredential* credential, unsigned int* status, char* name);
QVBOOL QVAPI QV_Check_Session_Overlap(void);
// WpsBindAdapter calls this first, before it changes the default adapter and initializes again.
int QVAPI QV_WS2_stop(void);
QVBOOL QVAPI QV_Get_HW_PBCStatus(void);
int QVAPI QV_Set_HW_PBCStatus(void);

// Access point, mesh, addresses and zero configuration.
QVBOOL QVAPI QV_AP_GetIsAPMode(void);
int QVAPI QV_AP_SwitchToAPMode(void);
int QVAPI QV_AP_SwitchToStationMode(void);
int QVAPI QV_AP_SetPassphrase(const void* key, int length);
int QVAPI QV_SetIsHidden_SSID(int hidden);
int QVAPI QV_Set_Filter_Type(int type);
int QVAPI QV_SetFILTER_STA_ADDRESS(const unsigned char* list, int count);
int QVAPI QV_SetLOCKED_STA_ADDRESS(const unsigned char* list, int count);
int QVAPI QV_SetDATA_RATE_STA(const unsigned char* list, int count);
QVBOOL QVAPI QV_GetIsWDS_MODE(void);
int QVAPI QV_SetIsWDS_MODE(int on);
int QVAPI QV_GetMeshMode(void);
int QVAPI QV_SetMeshMode(int mode);
int QVAPI QV_SetMeshID(const char* meshId);
int QVAPI QV_GetMeshID(char* meshId);                   // writes 33 bytes
int QVAPI QV_SetNicTcpipAddr(const char* adapter, int dhcp, const char* ip, const char* mask,
                             const char* gateway, const char* dns);
int QVAPI QV_ReNewIPAddress(void);
QVBOOL QVAPI QV_ZeroConfigService(void);
int QVAPI QV_IsXPConfig(void);
int QVAPI QV_EnableZeroConfig(int on);

// Wi-Fi Direct link (Dravik).
int QVAPI QV_Set_WiFiDirectLink_WPS_Config_Method(int method);
// In WpsBindAdapter this is the last engine call, after the configuration method is set; the PIN
// goes in as a nine-byte copy with its NUL.
int QVAPI QV_WiFiDirectLink_Set(int on, const char* pin);
int QVAPI QV_WS2_init(const char* profileName, const unsigned char* goInterfaceAddress);
// Takes the credential itself, where QV_WSC_Connect takes a pointer to one.
int QVAPI QV_WPS_Registrar_APConfig(WpsCredential credential);
int QVAPI QV_WiFiDirectLink_WPS_Client_Result_Notify(int success);

// Certificates.
QvUserCertNode* QVAPI QV_GetUserCertList(void);
int QVAPI QV_CertUrlWin32String(const QvUserCertNode* node, char* text, int size);
QvCaNode* QVAPI QV_Get_Cert_CA_List(void);
int QVAPI QV_Get_Cert_CA_URL(const QvCaNode* node, char* url, int* length);
int QVAPI QV_UIDlgView_Cert(const QvCaNode* node);

// WEP keys from a pass phrase.
int QVAPI QV_Passphrase64(const char* text, unsigned char* keys);  // 4 x 5 bytes, stride 16
// Yields a single key, not four: 13 bytes are the 104 secret bits of 128-bit WEP.
int QVAPI QV_Passphrase128(const char* text, unsigned char* key);  // 13 bytes

#ifdef __cplusplus
}
#endif
