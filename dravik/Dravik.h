/* Dravik.dll, the Wi-Fi Direct library: its exported interface (C calling convention, GUIDs
 * by value, BOOLEAN a byte), the result codes, the notification ids and the records that pass
 * between the library and its caller. 32-bit only: the records hold 4-byte pointers. */
#ifndef DRAVIK_H
#define DRAVIK_H

#include <windows.h>

#if defined(_WIN32) && !defined(_WIN64)
#define DRAVIKAPI __cdecl
#else
#define DRAVIKAPI
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- result codes ---------------------------------------------------------------------- */

/* 0 success; 0x80000000 + a system error raised by the library; 0x800003E8 + an index for
 * the library's own errors. A few exports pass raw system codes (no high bit) through. */
typedef DWORD P2PStatusCode;

#define P2P_SUCCESS 0x00000000u
#define P2P_ERROR_INVALID_DATA 0x8000000Du
#define P2P_ERROR_INVALID_LENGTH 0x80000018u
#define P2P_ERROR_NOT_SUPPORTED 0x80000032u
#define P2P_ERROR_INVALID_PARAM 0x80000057u
#define P2P_ERROR_BUFFER_TOO_SHORT 0x8000007Au
#define P2P_ERROR_TIMEOUT 0x80000102u
#define P2P_ERROR_UNKNOWN_VERSION 0x80000519u
#define P2P_ERROR_INTERNAL 0x8000054Fu
#define P2P_ERROR_FAILED 0x8000065Bu

#define P2P_ERROR_BASE 0x800003E8u
#define P2P_ERROR_NO_ADAPTER (P2P_ERROR_BASE + 0)
#define P2P_ERROR_ADAPTER_NOT_FOUND (P2P_ERROR_BASE + 1)
#define P2P_ERROR_NO_DEVICE_PORT (P2P_ERROR_BASE + 2)
#define P2P_ERROR_NO_CLIENT_PORT (P2P_ERROR_BASE + 3)
#define P2P_ERROR_NO_GO_PORT (P2P_ERROR_BASE + 4)
#define P2P_ERROR_NO_ROLE_PORT (P2P_ERROR_BASE + 5)
#define P2P_ERROR_ALLOC_MEMORY (P2P_ERROR_BASE + 6)
#define P2P_ERROR_BINDING_QVX_LIB (P2P_ERROR_BASE + 7)
#define P2P_ERROR_SCAN_LIST_FULL (P2P_ERROR_BASE + 8)
#define P2P_ERROR_INTENT_OUT_OF_RANGE (P2P_ERROR_BASE + 9)
#define P2P_ERROR_INVALID_LISTEN_CHANNEL (P2P_ERROR_BASE + 10)
#define P2P_ERROR_INVALID_SSID_LEN (P2P_ERROR_BASE + 11)
#define P2P_ERROR_LIB_NOT_INITIALIZED (P2P_ERROR_BASE + 12)
#define P2P_ERROR_UNKNOWN_DPID (P2P_ERROR_BASE + 13)
#define P2P_ERROR_TARGET_NOT_FOUND (P2P_ERROR_BASE + 14)
#define P2P_ERROR_INVALID_WPS_PIN (P2P_ERROR_BASE + 15)
#define P2P_ERROR_PORT_DISCONNECTED (P2P_ERROR_BASE + 16)
#define P2P_ERROR_CLIENT_PORT_DISCONNECTED (P2P_ERROR_BASE + 17)
#define P2P_ERROR_GO_PORT_DISCONNECTED (P2P_ERROR_BASE + 18)
#define P2P_ERROR_NULL_POINTER (P2P_ERROR_BASE + 19)
#define P2P_ERROR_SCAN_LIST_ENTRY_NOT_FOUND (P2P_ERROR_BASE + 20)
#define P2P_ERROR_NOT_P2P_PROFILE (P2P_ERROR_BASE + 21)
#define P2P_ERROR_PROFILE_CLIENT_LIST_FULL (P2P_ERROR_BASE + 22)
#define P2P_ERROR_PROFILE_CLIENT_ALREADY_EXIST (P2P_ERROR_BASE + 23)
#define P2P_ERROR_NO_PERSISTENT_SETTINGS (P2P_ERROR_BASE + 24)
#define P2P_ERROR_PEER_NOT_SUPPORT_INVITATION (P2P_ERROR_BASE + 25)
#define P2P_ERROR_INVALID_ROLE (P2P_ERROR_BASE + 26)
#define P2P_ERROR_SCAN_LIST_FREED (P2P_ERROR_BASE + 27)
#define P2P_ERROR_PENDING_CALLBACK (P2P_ERROR_BASE + 28)
#define P2P_ERROR_LIB_INITIALIZED (P2P_ERROR_BASE + 29)

/* ---- notifications ---------------------------------------------------------------------- */

#define DIAG_NOTE_QVX_P2P_BASE 0xFF000000u
#define DIAG_NOTE_QVX_P2P_SCAN_LIST 0xFF000000u
#define DIAG_NOTE_QVX_P2P_INDIC_STATUS 0xFF000001u
#define DIAG_NOTE_QVX_P2P_GO_FORMATED 0xFF000002u
#define DIAG_NOTE_QVX_P2P_ASSOCIATED 0xFF000003u
#define DIAG_NOTE_QVX_P2P_START_AP_REQ 0xFF000011u
#define DIAG_NOTE_QVX_P2P_CONNECT_CLIENT_REQ 0xFF000012u
#define DIAG_NOTE_QVX_P2P_ON_PROVISION_DISCOVERY_REQ 0xFF000013u
#define DIAG_NOTE_QVX_P2P_ON_PROVISION_DISCOVERY_RSP 0xFF000014u
#define DIAG_NOTE_QVX_P2P_ON_INVITATION_REQ 0xFF000015u
#define DIAG_NOTE_QVX_P2P_ON_INVITATION_RSP 0xFF000016u
#define DIAG_NOTE_QVX_P2P_CURRENT_DEV_PASSWD_ID 0xFF000017u
#define DIAG_NOTE_QVX_P2P_ENABLE_ICS 0xFF000018u
#define DIAG_NOTE_QVX_P2P_INDIC_STATE_VERBOSE 0xFF000019u
#define DIAG_NOTE_QVX_P2P_INDIC_CLIENT_CONNECTED 0xFF00001Au
#define DIAG_NOTE_QVX_P2P_INDIC_CLIENT_DISCONNECTED 0xFF00001Bu
#define DIAG_NOTE_QVX_P2P_STOP_AP_REQ 0xFF00001Cu
#define DIAG_NOTE_QVX_P2P_ALL_RECEIVED_STATUS 0xFF00001Du
#define DIAG_NOTE_QVX_P2P_INDIC_CURRENT_ROLE 0xFF00001Eu
#define DIAG_NOTE_QVX_P2P_INDIC_DEV_DISC_COMPLETE 0xFF00001Fu
#define DIAG_NOTE_QVX_P2P_ON_SD_RSP 0xFF000020u
#define DIAG_NOTE_QVX_P2P_ON_SD_REQ 0xFF000021u
#define DIAG_NOTE_QVX_P2P_PORT_REMOVED 0xFF000022u
#define DIAG_NOTE_QVX_P2P_ADAPTER_ARRIVAL 0xFF000023u
#define DIAG_NOTE_QVX_P2P_SERVICE_UPDATED 0xFF000024u
#define DIAG_NOTE_QVX_P2P_WPS_STATUS 0xFF000025u
#define DIAG_NOTE_QVX_P2P_PROFILE_SAVED 0xFF000026u
#define DIAG_NOTE_QVX_P2P_GO_STARTED 0xFF000027u
#define DIAG_NOTE_QVX_P2P_GO_STOPPED 0xFF000028u

#pragma pack(push, 1)

/* What the callback receives; valid only while the callback runs. */
typedef struct P2PNotification {
    DWORD Id;          /* DIAG_NOTE_QVX_P2P_* */
    void* Data;        /* event data or NULL */
    DWORD DataSize;    /* bytes; 0 without data */
    GUID PortGuid;     /* WLAN interface of the port concerned */
} P2PNotification;

/* The caller's callback (WINAPI: the callee removes its arguments). Its result answers the two
 * invitation notifications: 0 lets the invitation go on, anything else rejects it. */
typedef DWORD(WINAPI* P2PNotifyCallback)(P2PNotification* notification, void* context);

/* ---- records -------------------------------------------------------------------------- */

/* A client of a group, as a group owner's descriptor lists it (123 bytes). */
typedef struct P2PDescriptorClient {
    BYTE DeviceAddress[6];
    BYTE InterfaceAddress[6];
    BYTE Reserved[78];
    BYTE DeviceName[32];
    BYTE DeviceNameLength;
} P2PDescriptorClient;

/* A device as the driver describes it (2201 bytes); bytes not named here are the driver's. */
typedef struct P2PDescriptor {
    BYTE Reserved0[16];
    DWORD Role;                    /* 1 device, 2 client in a group, 3 group owner */
    BYTE DeviceCapability;         /* 0x01 service discovery, 0x20 invitation */
    BYTE Reserved21;
    BYTE DeviceAddress[6];         /* P2P device address */
    BYTE Reserved28[2];
    WORD DevicePasswordId;         /* the WPS DPID the peer offers; 4 push button */
    WORD Category;                 /* primary device type */
    BYTE Oui[4];
    WORD SubCategory;
    BYTE Reserved40[97];           /* the device name lies here; only its length is read */
    BYTE DeviceNameLength;         /* 1-32 */
    BYTE Reserved138[2];
    BYTE OperatingChannel;         /* of the peer's group */
    BYTE Reserved141[36];
    P2PDescriptorClient Clients[16];
    BYTE ClientCount;              /* 0-16 */
    BYTE Ssid[32];                 /* of the group */
    BYTE SsidLength;               /* 0-32 */
    BYTE Reserved2179[4];
    BYTE GroupInterfaceAddress[6]; /* set by DravikGetGroupDescriptor */
    BYTE InterfaceAddress[6];      /* P2P interface address */
    BYTE FormationStatus;          /* Wi-Fi P2P status of a group formation */
    BYTE Reserved2196[5];
} P2PDescriptor;

/* One peer of the library's scan list (2224 bytes). */
typedef struct P2PScanListEntry {
    P2PDescriptor Descriptor;
    BYTE Reserved[3];
    GUID PortGuid;                 /* the port whose driver list reported the peer */
    DWORD Index;                   /* position in that list at its last update */
} P2PScanListEntry;

#define P2P_SCAN_LIST_CAPACITY 64
/* The scan list: a count, then the entries in use (as the notification and DravikGetScanList
 * give it; the library keeps room for 64). */
typedef struct P2PScanList {
    DWORD Count;
    P2PScanListEntry Entries[P2P_SCAN_LIST_CAPACITY];
} P2PScanList;

/* The key of DravikFindScanListItem (24 bytes). */
typedef struct P2PScanListKey {
    BYTE DeviceAddress[6];
    BYTE Reserved[2];
    GUID PortGuid;
} P2PScanListKey;

/* A client of a remembered group (39 bytes). */
typedef struct P2PGroupClient {
    BYTE DeviceName[32];           /* not NUL-terminated */
    BYTE DeviceNameLength;
    BYTE DeviceAddress[6];
} P2PGroupClient;

/* A remembered group: the custom user data of its WLAN profile (364 bytes). */
typedef struct P2PGroupInfo {
    DWORD Role;                    /* 2 this side was a client, 3 its group owner */
    BYTE Channel;
    BYTE GoInterfaceAddress[6];
    BYTE GoDeviceAddress[6];
    BYTE SsidLength;               /* 0-32 */
    BYTE Ssid[32];
    BYTE ClientCount;              /* 0-8 */
    P2PGroupClient Clients[8];
    BYTE Reserved;
} P2PGroupInfo;

/* A saved group profile (464 bytes): the data of PROFILE_SAVED and the input of
 * DravikSaveP2PProfile. */
typedef struct P2PProfileInfo {
    BYTE Ssid[32];
    BYTE SsidLength;
    BYTE IsHexKey;                 /* 1 for a 64-character key */
    char Passphrase[66];           /* NUL-terminated, at most 64 characters */
    P2PGroupInfo GroupInfo;
} P2PProfileInfo;

/* The caller's persistent settings (44 bytes). */
typedef struct P2PPersistentSettings {
    BYTE GoIntent;
    BYTE OpChannel;
    BYTE ListenChannel;
    BYTE Reserved3;
    WORD ExtListenPeriod;          /* ms */
    WORD ExtListenInterval;        /* ms */
    BYTE DeviceCapability;
    BYTE GroupCapability;
    BYTE SsidPostfix[32];
    BYTE SsidPostfixLength;
    BYTE Reserved43;
} P2PPersistentSettings;

/* A local service (1030 bytes). */
typedef struct _P2P_SERVICE_DESCRIPTOR {
    DWORD ProtocolType;            /* 0: all types in queries */
    WORD Length;                   /* bytes of Data in use, at most 1024 */
    BYTE Data[1024];
} _P2P_SERVICE_DESCRIPTOR;

/* A service discovery request: 7 + QueryCount x 1031 bytes. */
typedef struct P2PServiceDiscoveryRequest {
    BYTE DeviceAddress[6];         /* the peer asked */
    BYTE QueryCount;
    BYTE Queries[1][1031];
} P2PServiceDiscoveryRequest;

#pragma pack(pop)

/* ---- exports --------------------------------------------------------------------------- */

/* Frame. */
P2PStatusCode DRAVIKAPI DravikInitializeLib(BYTE testPin, P2PNotifyCallback callback, void* context);
P2PStatusCode DRAVIKAPI DravikDeinitializeLib(void);
/* Ports. */
P2PStatusCode DRAVIKAPI DravikResetDevices(BYTE listenChannel, BYTE opChannel, BYTE intent);
/* Code names: 1 with the name written, 0 for an unknown code (buffer untouched). */
BOOLEAN DRAVIKAPI DravikGetErrorCodeDescription(DWORD code, BYTE wide, DWORD size, void* buffer);
BOOLEAN DRAVIKAPI DravikGetSDErrorCodeDescription(DWORD code, BYTE wide, DWORD size, void* buffer);
BOOLEAN DRAVIKAPI DravikGetStatusCodeDescription(DWORD code, BYTE wide, DWORD size, void* buffer);
/* State. */
P2PStatusCode DRAVIKAPI DravikGetCurrentStatus(DWORD* majorState);
P2PStatusCode DRAVIKAPI DravikGetCurrentRole(GUID port, DWORD* role);
/* Discovery. */
P2PStatusCode DRAVIKAPI DravikDeviceDiscovery(DWORD timeoutMs);
P2PStatusCode DRAVIKAPI DravikStopDeviceDiscovery(void);
P2PStatusCode DRAVIKAPI DravikFlushScanList(void);
P2PStatusCode DRAVIKAPI DravikGetScanList(void* buffer, DWORD size, DWORD* written, DWORD* needed);
BOOLEAN DRAVIKAPI DravikFindScanListItem(const P2PScanListKey* key, P2PDescriptor* descriptor);
P2PStatusCode DRAVIKAPI DravikGetGroupDescriptor(DWORD type, P2PDescriptor* descriptor);
P2PStatusCode DRAVIKAPI DravikGetSelfDescriptor(DWORD type, P2PDescriptor* descriptor);
/* Connection. */
P2PStatusCode DRAVIKAPI DravikProvisionDiscovery(GUID port, const BYTE peer[6], WORD configMethod);
P2PStatusCode DRAVIKAPI DravikConnectDevice(const BYTE peerDeviceAddress[6]);
P2PStatusCode DRAVIKAPI DravikInvite(const BYTE peer[6], DWORD role, BYTE persistent, BYTE opChannel,
                                     const BYTE bssid[6], const BYTE goDeviceAddress[6], BYTE ssidLength,
                                     const char* ssid);
P2PStatusCode DRAVIKAPI DravikDisconnect(void);
/* WPS. */
P2PStatusCode DRAVIKAPI WpsLibGetRegistrarPin(char pin[9]);
P2PStatusCode DRAVIKAPI WpsLibSetUserPin(const char* pin);
P2PStatusCode DRAVIKAPI WpsLibSetPBC(void);
P2PStatusCode DRAVIKAPI DravikConnectGo(const BYTE goInterfaceAddress[6]);
P2PStatusCode DRAVIKAPI DravikAnonymousPBCConnect(void);
/* Group owner. */
P2PStatusCode DRAVIKAPI DravikStartAutoGo(void);
/* Profiles (names are 8-bit texts in the system code page). */
P2PStatusCode DRAVIKAPI DravikGetProfileList(GUID iface, DWORD* count, char (*names)[256]);
DWORD DRAVIKAPI DravikDeleteProfile(GUID iface, const char* name);              /* raw system code */
P2PStatusCode DRAVIKAPI DravikClearProfile(GUID iface, BYTE p2pOnly);
BOOLEAN DRAVIKAPI DravikIsP2PProfile(GUID iface, const char* name, P2PGroupInfo* info);
DWORD DRAVIKAPI DravikEditProfile(GUID iface, const char* name, HWND owner);    /* raw system code */
P2PStatusCode DRAVIKAPI DravikFindProfileByDeviceAddress(const BYTE address[6], DWORD* count, P2PGroupInfo* out);
P2PStatusCode DRAVIKAPI DravikFindProfileByGroupId(const BYTE goDeviceAddress[6], const char* ssid, BYTE ssidLength,
                                                   DWORD* count, P2PGroupInfo* out);
P2PStatusCode DRAVIKAPI DravikSaveP2PProfile(const P2PProfileInfo* profile);
/* Settings. */
P2PStatusCode DRAVIKAPI DravikGetDeviceAddress(BYTE address[6]);
P2PStatusCode DRAVIKAPI DravikSetGoIntent(BYTE intent);
P2PStatusCode DRAVIKAPI DravikGetGoIntent(BYTE* intent);
P2PStatusCode DRAVIKAPI DravikSetListenChannel(BYTE channel);
P2PStatusCode DRAVIKAPI DravikGetListenChannel(BYTE* channel);
P2PStatusCode DRAVIKAPI DravikSetOpChannel(BYTE channel);
P2PStatusCode DRAVIKAPI DravikGetOpChannel(BYTE* channel);
P2PStatusCode DRAVIKAPI DravikSetExtendedListenTiming(WORD period, WORD interval, BYTE restore);
P2PStatusCode DRAVIKAPI DravikGetExtendedListenTiming(WORD* period, WORD* interval);
P2PStatusCode DRAVIKAPI DravikSetSsidPostfix(BYTE length, const char* text);
P2PStatusCode DRAVIKAPI DravikGetSsidPostfix(BYTE* length, char* text);
P2PStatusCode DRAVIKAPI DravikGetGoSsid(BYTE* length, char* text);
P2PStatusCode DRAVIKAPI DravikGetGoBssid(BYTE bssid[6]);
P2PStatusCode DRAVIKAPI DravikSetCapability(BYTE device, BYTE group);
P2PStatusCode DRAVIKAPI DravikGetCapability(BYTE* device, BYTE* group);
DWORD DRAVIKAPI DravikSetGoPassPhrase(DWORD length, const BYTE* passPhrase);      /* raw system code */
DWORD DRAVIKAPI DravikGetGoPassPhrase(DWORD* capacity, BYTE* buffer);             /* raw system code */
P2PStatusCode DRAVIKAPI DravikGetPortGuid(DWORD type, GUID* port);
P2PStatusCode DRAVIKAPI DravikSetPersistentSettings(P2PPersistentSettings* settings);
P2PStatusCode DRAVIKAPI DravikGetPersistentSettings(P2PPersistentSettings* settings);
P2PStatusCode DRAVIKAPI DravikApplyPersistentSettings(const P2PPersistentSettings* settings);
P2PStatusCode DRAVIKAPI DravikDeletePersistentSettings(void);
P2PStatusCode DRAVIKAPI DravikSetGoPowerSave(BYTE opportunisticPowerSave, BYTE ctWindow, BYTE count1, DWORD duration1,
                                             DWORD interval1, BYTE count2, DWORD duration2, DWORD interval2);
P2PStatusCode DRAVIKAPI DravikSetClientPresenceReq(BYTE type, DWORD duration, DWORD interval);
P2PStatusCode DRAVIKAPI DravikDiscoverabilityReq(const BYTE peer[6]);
/* Services. */
P2PStatusCode DRAVIKAPI DravikServiceDiscoveryReq(const P2PServiceDiscoveryRequest* request);
P2PStatusCode DRAVIKAPI DravikAddService(const _P2P_SERVICE_DESCRIPTOR* service);
P2PStatusCode DRAVIKAPI DravikDelService(const _P2P_SERVICE_DESCRIPTOR* service);
P2PStatusCode DRAVIKAPI DravikGetServices(DWORD protocolType, WORD* updateIndicator, BYTE* count,
                                          _P2P_SERVICE_DESCRIPTOR* services);

#ifdef __cplusplus
}

#include <cstddef>
#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(P2PNotification) == 28);
static_assert(offsetof(P2PNotification, DataSize) == 8);
static_assert(offsetof(P2PNotification, PortGuid) == 12);
#endif
static_assert(sizeof(P2PDescriptorClient) == 123);
static_assert(offsetof(P2PDescriptorClient, DeviceName) == 90);
static_assert(offsetof(P2PDescriptorClient, DeviceNameLength) == 122);
static_assert(sizeof(P2PDescriptor) == 2201);
static_assert(offsetof(P2PDescriptor, Role) == 16);
static_assert(offsetof(P2PDescriptor, DeviceCapability) == 20);
static_assert(offsetof(P2PDescriptor, DeviceAddress) == 22);
static_assert(offsetof(P2PDescriptor, DevicePasswordId) == 30);
static_assert(offsetof(P2PDescriptor, Category) == 32);
static_assert(offsetof(P2PDescriptor, Oui) == 34);
static_assert(offsetof(P2PDescriptor, SubCategory) == 38);
static_assert(offsetof(P2PDescriptor, DeviceNameLength) == 137);
static_assert(offsetof(P2PDescriptor, OperatingChannel) == 140);
static_assert(offsetof(P2PDescriptor, Clients) == 177);
static_assert(offsetof(P2PDescriptor, ClientCount) == 2145);
static_assert(offsetof(P2PDescriptor, Ssid) == 2146);
static_assert(offsetof(P2PDescriptor, SsidLength) == 2178);
static_assert(offsetof(P2PDescriptor, GroupInterfaceAddress) == 2183);
static_assert(offsetof(P2PDescriptor, InterfaceAddress) == 2189);
static_assert(offsetof(P2PDescriptor, FormationStatus) == 2195);
static_assert(sizeof(P2PScanListEntry) == 2224);
static_assert(offsetof(P2PScanListEntry, PortGuid) == 2204);
static_assert(offsetof(P2PScanListEntry, Index) == 2220);
static_assert(sizeof(P2PScanList) == 142340);
static_assert(sizeof(P2PScanListKey) == 24);
static_assert(offsetof(P2PScanListKey, PortGuid) == 8);
static_assert(sizeof(P2PGroupClient) == 39);
static_assert(offsetof(P2PGroupClient, DeviceAddress) == 33);
static_assert(sizeof(P2PGroupInfo) == 364);
static_assert(offsetof(P2PGroupInfo, Channel) == 4);
static_assert(offsetof(P2PGroupInfo, GoInterfaceAddress) == 5);
static_assert(offsetof(P2PGroupInfo, GoDeviceAddress) == 11);
static_assert(offsetof(P2PGroupInfo, SsidLength) == 17);
static_assert(offsetof(P2PGroupInfo, Ssid) == 18);
static_assert(offsetof(P2PGroupInfo, ClientCount) == 50);
static_assert(offsetof(P2PGroupInfo, Clients) == 51);
static_assert(sizeof(P2PProfileInfo) == 464);
static_assert(offsetof(P2PProfileInfo, IsHexKey) == 33);
static_assert(offsetof(P2PProfileInfo, Passphrase) == 34);
static_assert(offsetof(P2PProfileInfo, GroupInfo) == 100);
static_assert(sizeof(P2PPersistentSettings) == 44);
static_assert(offsetof(P2PPersistentSettings, ExtListenPeriod) == 4);
static_assert(offsetof(P2PPersistentSettings, DeviceCapability) == 8);
static_assert(offsetof(P2PPersistentSettings, SsidPostfix) == 10);
static_assert(offsetof(P2PPersistentSettings, SsidPostfixLength) == 42);
static_assert(sizeof(_P2P_SERVICE_DESCRIPTOR) == 1030);
static_assert(offsetof(_P2P_SERVICE_DESCRIPTOR, Data) == 6);
static_assert(offsetof(P2PServiceDiscoveryRequest, Queries) == 7);
#endif

#endif /* DRAVIK_H */
