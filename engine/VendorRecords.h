// Records passed across the chip maker's libraries (Calvora, Pendrask, Ostrel, Vimbury),
// shared by our programs and the simulated adapter. Packed, little-endian, no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>

// A truth result: exactly 0 or 1 in one byte.
typedef unsigned char QVBOOL;

#pragma pack(push, 1)

// Filled by QV_GetAdapterList; callers give 15054 (Tandrel) or 15056 (Dravik) bytes and
// the library writes at most 15054 of them.
struct AdapterList
{
    uint32_t Count;              // adapters listed, 0-50
    uint8_t Unused[10000];       // zero
    uint8_t Disabled[50];        // non-zero = disabled in the system
    char Names[50][50];          // "{GUID}", the WLAN interface GUID in braces
    char DriverNames[50][50];    // setup information file name, "....NDI"
};
static_assert(sizeof(AdapterList) == 15054);
static_assert(offsetof(AdapterList, Disabled) == 10004);
static_assert(offsetof(AdapterList, Names) == 10054);
static_assert(offsetof(AdapterList, DriverNames) == 12554);

// Pendrask's device information record, owned by the library.
struct PendraskDeviceInfo
{
    uint8_t Library[2184];       // the library's (zero)
    char NicGuid[50];            // the adapter's name as in AdapterList
    uint8_t Tail[2];
};
static_assert(sizeof(PendraskDeviceInfo) == 2236);
static_assert(offsetof(PendraskDeviceInfo, NicGuid) == 2184);

// Ostrel's address record; texts are dotted quads without leading zeros.
struct OstrelIpRecord
{
    char Ip[20];
    char Gateway[20];            // "" without a gateway
    char Mask[20];
    uint8_t Library1[392];
    char Ip2[20];                // second set, in use when Selector is non-empty
    char Gateway2[20];
    char Mask2[20];
    char Selector[20];
    uint8_t Library2[372];
};
static_assert(sizeof(OstrelIpRecord) == 904);
static_assert(offsetof(OstrelIpRecord, Ip2) == 452);
static_assert(offsetof(OstrelIpRecord, Selector) == 512);

// Cipher masks (PairwiseCipher, GroupCipher).
constexpr uint32_t kSurveyCipherWep40 = 0x02;
constexpr uint32_t kSurveyCipherTkip = 0x04;
constexpr uint32_t kSurveyCipherAes = 0x10;
constexpr uint32_t kSurveyCipherWep104 = 0x20;
// Key management mask.
constexpr uint32_t kSurveyKeyMgmtWpa8021X = 0x02;
constexpr uint32_t kSurveyKeyMgmtWpaPsk = 0x04;
constexpr uint32_t kSurveyKeyMgmtWpa28021X = 0x20;
constexpr uint32_t kSurveyKeyMgmtWpa2Psk = 0x40;
// Offered family/cipher combinations.
constexpr uint32_t kSurveyComboWpaTkip = 0x02;
constexpr uint32_t kSurveyComboWpaAes = 0x04;
constexpr uint32_t kSurveyComboWpa2Tkip = 0x20;
constexpr uint32_t kSurveyComboWpa2Aes = 0x40;

// One network of a site survey; QV_SiteSurveyEx writes 100 of them at most.
struct SiteSurveyEntry
{
    uint8_t NetworkType;         // 0 IBSS (ad hoc), 1 infrastructure, 2 mesh
    char Ssid[33];               // NUL-terminated, empty for a hidden network
    uint8_t Bssid[6];
    uint8_t Signal;              // percent
    uint8_t Channel;
    uint8_t Privacy;             // 0 open, 1 encryption required
    uint8_t Library1[257];
    uint32_t SecurityInfo;       // 0x2: a WPA or WPA2 information element
    uint32_t GroupCipher;        // kSurveyCipher* mask
    uint32_t PairwiseCipher;     // kSurveyCipher* mask
    uint32_t KeyManagement;      // kSurveyKeyMgmt* mask
    uint32_t WirelessMode;       // 1 B, 2 G, 3 A, 4/5 N 2.4 GHz, 6 N 5 GHz
    uint32_t Library2;
    uint32_t OfferedCombos;      // kSurveyCombo* mask
};
static_assert(sizeof(SiteSurveyEntry) == 328);
static_assert(offsetof(SiteSurveyEntry, Bssid) == 34);
static_assert(offsetof(SiteSurveyEntry, Signal) == 40);
static_assert(offsetof(SiteSurveyEntry, Privacy) == 42);
static_assert(offsetof(SiteSurveyEntry, SecurityInfo) == 300);
static_assert(offsetof(SiteSurveyEntry, WirelessMode) == 316);
static_assert(offsetof(SiteSurveyEntry, OfferedCombos) == 324);

// WSC authentication and encryption values of a credential.
constexpr uint32_t kWscAuthOpen = 1;
constexpr uint32_t kWscAuthWpaPsk = 2;
constexpr uint32_t kWscAuthWpa2Psk = 32;
constexpr uint32_t kWscEncNone = 1;
constexpr uint32_t kWscEncWep = 2;
constexpr uint32_t kWscEncTkip = 4;
constexpr uint32_t kWscEncAes = 8;

// A network's settings from a WPS run (QV_WSC_Connect), or handed to a registrar.
struct WpsCredential
{
    uint8_t Ssid[32];            // all 32 bytes are taken; no NUL required
    uint8_t Pad1[4];
    uint32_t AuthenticationType; // kWscAuth*
    uint32_t EncryptionType;     // kWscEnc*
    char NetworkKey[65];         // pass phrase (8-63) or 64 hex digits; empty for open/WEP
    uint8_t WepKeys[4][26];      // raw key bytes at the start of each slot
    uint8_t Pad2[3];
    uint16_t NetworkKeyIndex;    // default WEP key, 0-based
    uint8_t Pad3[2];
    int32_t WepKeySize;          // bytes of every WEP key (5 or 13); 0 otherwise
};
static_assert(sizeof(WpsCredential) == 224);
static_assert(offsetof(WpsCredential, AuthenticationType) == 36);
static_assert(offsetof(WpsCredential, NetworkKey) == 44);
static_assert(offsetof(WpsCredential, WepKeys) == 109);
static_assert(offsetof(WpsCredential, NetworkKeyIndex) == 216);
static_assert(offsetof(WpsCredential, WepKeySize) == 220);

// One network connection of the computer (Vimbury ordinal 1), at most 10 per call.
struct IcsConnectionEntry
{
    char ConnectionName[128];    // "Local Area Connection"
    char DeviceName[128];
    int32_t Characteristics;
    int32_t Status;              // 2 connected
    uint8_t Shared;              // non-zero when shared
    uint8_t Pad[3];
};
static_assert(sizeof(IcsConnectionEntry) == 268);
static_assert(offsetof(IcsConnectionEntry, Characteristics) == 256);
static_assert(offsetof(IcsConnectionEntry, Shared) == 264);

// How to verify the 802.1X server; passed by value (312 bytes on the stack).
struct QvServerVerifyBlock
{
    uint32_t Reserved1;
    char CaUrl[100];             // trusted root CA's URL; empty = no validation
    uint8_t Reserved2[100];
    uint32_t Reserved3;
    char ServerNames[100];       // accepted names separated by ";"; empty = any
    uint32_t Reserved4;
};
static_assert(sizeof(QvServerVerifyBlock) == 312);
static_assert(offsetof(QvServerVerifyBlock, CaUrl) == 4);
static_assert(offsetof(QvServerVerifyBlock, ServerNames) == 208);

// NDIS_802_11_KEY as passed to QV_SetOID(0x0D01011D, ...).
struct Ndis80211Key
{
    uint32_t Length;             // 71 from the caller; not checked
    uint32_t KeyIndex;
    uint32_t KeyLength;          // at most 32 is read
    uint8_t Bssid[6];
    uint8_t Pad[6];
    uint64_t KeyRsc;
    uint8_t Key[32];
};
static_assert(sizeof(Ndis80211Key) == 64);
static_assert(offsetof(Ndis80211Key, Key) == 32);

constexpr uint32_t kOidAddKey = 0x0D01011D;

// User certificate list node (QV_GetUserCertList), owned by the library.
struct QvUserCertNode
{
    QvUserCertNode* Next;
    char IssuedTo[256];
    char IssuedBy[256];
};
// Trusted root CA list node (QV_Get_Cert_CA_List), owned by the library.
struct QvCaNode
{
    QvCaNode* Next;
    char Name[256];
};
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(offsetof(QvUserCertNode, IssuedTo) == 4);
static_assert(offsetof(QvUserCertNode, IssuedBy) == 260);
static_assert(offsetof(QvCaNode, Name) == 4);
#endif

#pragma pack(pop)

// One slot of the table given to QV_CCX_InitCallback (four slots, 16 bytes on 32 bits).
#if defined(_WIN32) && !defined(_WIN64)
typedef QVBOOL(__cdecl* QvCcxCallback)(const char* text);
#else
typedef QVBOOL (*QvCcxCallback)(const char* text);
#endif
