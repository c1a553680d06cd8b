// The simulated world behind every stand-in: adapters, the air, the computer's connections
// and the call record, as one fixed-size record that lives in named shared memory, and the
// driver rules that act on it. Portable: no Windows header; time is passed in as ms.
#pragma once

#include "engine/VendorRecords.h"
#include "sim/WlanWorld.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace sim {

constexpr uint32_t kWorldMagic = 0x54534D31;  // "TSM1"; bump when the layout changes
constexpr int kMaxAdapters = 8;
constexpr int kMaxNetworks = 160;
constexpr int kMaxConnections = 16;
constexpr int kMaxCalls = 4096;
constexpr int kCallTextSize = 480;
constexpr int kMaxFaults = 32;
constexpr int kMaxUsers = 4;
constexpr int kMaxCerts = 8;
constexpr int kMaxDeviceEvents = 16;
constexpr int kMaxRevuvor = 8;
constexpr int kMaxRevuvorLog = 32;
constexpr int kSurveyCapacity = 100;

enum class Security : uint8_t
{
    Open,
    Wep,
    Psk,      // WPA and/or WPA2 personal, see Network::Families
    WpaNone,  // ad hoc
    Dot1x,    // WPA/WPA2 enterprise or dynamic WEP, see Network::Families
};
// Network::Families bits.
constexpr uint8_t kFamilyWpa = 1;
constexpr uint8_t kFamilyWpa2 = 2;
constexpr uint8_t kFamilyWep8021X = 4;
// Network::Ciphers bits.
constexpr uint8_t kCipherBitTkip = 1;
constexpr uint8_t kCipherBitAes = 2;
// EAP methods as numbered by the callers (bit n of Network::EapMethods).
enum EapMethod : int
{
    kEapMd5 = 0,
    kEapGtc,
    kEapTls,
    kEapLeap,
    kEapTtls,
    kEapPeap,
    kEapFast,
};

enum class Mode : uint8_t
{
    Station,
    AccessPoint,
    Mesh,
};

// Link states of QV_GetStatusLinkInfo.
enum : int32_t
{
    kLinkChecking = 0,
    kLinkInfrastructure = 1,
    kLinkAdHoc = 2,
    kLinkNone = 3,
};

struct EapUser
{
    char Name[100];
    char Password[100];
};

// One network in range (or out of it) of the air.
struct Network
{
    uint8_t Used;
    uint8_t InRange;
    uint8_t Seen;                // seen by a scan since it came into range
    uint8_t Type;                // 0 IBSS, 1 infrastructure, 2 mesh
    uint8_t Ssid[32];
    uint8_t SsidLength;
    uint8_t Hidden;              // survey shows an empty SSID
    uint8_t Bssid[6];
    uint8_t Channel;
    uint8_t Signal;              // percent
    uint8_t WirelessMode;
    uint8_t SurveyPrivacy;       // 0xFF: from the security kind, else written as is (fault)
    char MeshId[33];
    Security Kind;
    uint8_t Families;            // kFamily* for Psk and Dot1x
    uint8_t Ciphers;             // kCipherBit* pairwise ciphers offered
    uint8_t WepShared;           // WEP: shared-key authentication required
    uint8_t WepKeyLength[4];     // 0, 5 or 13
    uint8_t WepKeys[4][13];
    uint8_t WepIndex;            // default key, 0-3
    char Passphrase[64];         // PSK / WPA-None: pass phrase (8-63), or "" with Psk given
    uint8_t Psk[32];             // the derived or given key
    uint8_t AcceptNoKey;         // PSK accepted without a station key
    uint8_t Refuse;              // association fails although everything matches
    uint8_t Drop;                // drops an association at once (scenario "Drop")
    uint8_t AdHocPeers;          // other stations of an IBSS
    // 802.1X server
    uint16_t EapMethods;         // bit per EapMethod
    EapUser Users[kMaxUsers];
    char CertLocator[256];       // TLS: the client certificate it accepts
    char ServerCa[100];          // URL of the CA that signed the server
    char ServerName[64];
    int32_t AuthFailCode;        // 0: by method (304 LEAP, 301 FAST, 500 others)
    uint8_t NoAnswer;            // server never answers: 204
    // WPS
    uint8_t Wps;
    uint8_t WpsPinIsLast;        // registrar holds the last QV_GEN_PIN
    char WpsPin[9];
    uint64_t PbcUntil;           // push-button window open until (ms); 0 closed
    // DHCP server: "192.168.1" hands out .100 + adapter; empty = none
    char DhcpPrefix[16];
    char Gateway[16];
    char Mask[16];
};

// What the setters build and QV_SetSSID commits.
struct StationConfig
{
    int32_t Infrastructure;      // 1 infrastructure, 0 ad hoc
    int32_t Channel;
    uint8_t Bssid[6];
    uint8_t BssidSet;
    uint8_t Pad0;
    int32_t Privacy;
    int32_t PrivacyBits;
    int32_t AuthMode;            // QV_SetAuthenticaionMode, -1 none
    int32_t EncStatus;           // QV_SetEncryptionStatus, -1 none
    int32_t DefaultKey;
    uint8_t WepKeyLength[4];
    uint8_t WepKeys[4][13];
    uint8_t KeyKind;             // 0 none, 1 pass phrase, 2 PMK
    uint8_t Pad1[3];
    char Passphrase[64];
    uint8_t Pmk[32];
    uint8_t GroupKey[32];        // WPA-None key from QV_SetOID
    int32_t GroupKeyLength;
    int32_t MhInfrastructure, MhKind, MhCode;
    int32_t Dot1x;               // QV_Set802_1xStatus
    char Login[150];
    char Identity[150];
    char Password[100];
    char CertLocator[256];
    char UserName[100];
    int32_t TunnelMethod, TunnelA, TunnelB;
    int32_t PacIndex;
    int32_t CcxMode;
    int32_t CcxRm;
    QvServerVerifyBlock Verify;
    uint8_t Ssid[32];
    uint8_t SsidLength;
    // Sent for this link (since the last QV_Disassociate or QV_SetSSID):
    uint8_t AuthFresh;           // the authentication mode
    uint8_t MhFresh;             // the MH info
    uint8_t EncFresh;            // the encryption status
};

// The association of a station, or the beacon of the own AP.
struct Association
{
    int32_t State;               // kLink*
    int32_t Type;                // 0 IBSS, 1 infrastructure, 2 mesh
    int32_t NetworkIndex;        // -1 none (own AP, new IBSS)
    uint8_t Ssid[32];
    uint8_t SsidLength;
    uint8_t Bssid[6];
    uint8_t MediaConnected;
    uint8_t WepMismatch;
    uint8_t Pad[3];
    int32_t Signal;
    int32_t Channel;
    int32_t EncStatus;           // NDIS encryption status: 0 WEP, 4 TKIP, 6 AES, 1 none
    int32_t AuthMode;
    int32_t AuthState;           // 802.1X port state
    uint64_t DueAt;              // association (state 0) completes at
    uint64_t AuthDueAt;          // 802.1X result at
    int32_t AuthResult;
};

enum class IpSource : uint8_t
{
    Dhcp,
    Fixed,
};

struct WpsRun
{
    int32_t Active;
    int32_t Method;              // 1 PIN, 2 push button (station); 100 + flag: Wi-Fi Direct
    int32_t Pbc;
    char Pin[9];
    uint64_t StartedAt;
    int32_t Done;
    int32_t NetworkIndex;
    WpsCredential Credential;
};

struct Adapter
{
    uint8_t Used;
    uint8_t Plugged;
    uint8_t Disabled;
    uint8_t Radio;               // software switch on
    uint8_t HardwareRadio;       // hardware switch on
    uint8_t ButtonLatch;         // hardware WPS button pressed
    uint8_t Band5GHz;
    uint8_t Wds;
    uint8_t ZeroConfigOwns;
    uint8_t AutoChannel;
    uint8_t Hidden;
    uint8_t InitFails;           // QV_Initialize fails while set
    Mode DriverMode;
    uint8_t Pad[3];
    int32_t MeshRole;            // 1-4 in mesh mode
    uint32_t PlugGeneration;     // bumped by every removal
    char Name[40];               // "{GUID}"
    char DriverName[50];
    char DriverPath[300];
    char ConnectionName[128];    // the adapter's own Windows connection
    uint8_t Mac[6];
    uint8_t Channels[64];
    uint8_t ChannelCount;
    uint8_t Pad2;
    StationConfig Pending;
    StationConfig Committed;
    Association Link;
    char MeshId[33];
    // AP side
    uint8_t ApKey[32];
    uint8_t ApKeySet;
    char ApPassphrase[64];       // derived with the SSID at the next QV_SetSSID
    int32_t FilterType;
    uint8_t FilterList[16][6];
    int32_t FilterCount;
    uint8_t LockedList[16][6];
    int32_t LockedCount;
    int32_t PowerSave, Preamble;
    int32_t Rates[5];
    // addresses
    IpSource Source;
    char FixedIp[16], FixedMask[16], FixedGateway[16];
    char LeaseIp[16], LeaseMask[16], LeaseGateway[16];
    uint64_t LeaseDueAt;         // a lease arrives at (0: none pending)
    int32_t EmptyIpReads;        // GetIpInformation leaves the IP text empty this often
    char IpScript[256];          // results of the next reads: "ip,,none,..." ("" empty, none = not found)
    char Ip2[16], Mask2[16], Gateway2[16], Selector[20];  // a second address set
    int32_t ZeroConfigNetwork;   // network the zero-configuration service joins, -1 none
    WpsRun Wps;
    int32_t WpsFlag;             // QV_Debug_Methodflag
    // Wi-Fi Direct link settings (Dravik's WPS engine)
    int32_t P2pConfigMethod;
    char P2pPin[9];
    uint8_t P2pTarget[6];
    uint8_t P2pTargetSet;
    WpsCredential RegistrarCredential;
    int32_t P2pResult;
};

struct Connection
{
    uint8_t Used;
    IcsConnectionEntry Entry;
};

struct CertEntry
{
    char Text1[256];             // subject (user) or display name (CA)
    char Text2[256];             // issuer (user)
    char Locator[256];           // locator (user) or URL (CA)
};

enum FaultMode : int32_t
{
    kFaultNone = 0,
    kFaultFail = 1,    // the call does nothing and returns Value
    kFaultReturn = 2,  // the call acts, then returns Value
    kFaultBlock = 3,   // the call waits (Value ms of world time, 0 until released), then acts
};

struct Fault
{
    char Function[48];
    int32_t Mode;
    int32_t Count;               // calls left; -1 always
    int32_t Value;
    uint32_t Released;           // bumped by a release
};

struct CallEntry
{
    uint64_t Sequence;
    uint64_t TimeMs;
    uint32_t ThreadId;
    uint32_t ProcessId;
    char Text[kCallTextSize];
};

struct DeviceEvent
{
    uint32_t Sequence;
    uint32_t Event;              // 0x8000 arrival, 0x8004 removal
    uint8_t Deliver;             // send WM_DEVICECHANGE to the windows
    char Name[40];
};

struct RevuvorLogEntry
{
    uint32_t ProcessId;
    uint64_t TimeMs;
    char Text[64];               // "start -v", "exit -v busy", "stop", ...
};

struct World
{
    uint32_t Magic;
    uint32_t Size;
    uint64_t CreatedAt;
    double TimeScale;            // real ms per world ms
    // world-ms delays
    int32_t AssociationMs, DhcpMs, ScanMs, AuthMs, WpsStepMs, FixedIpMs;
    // computer
    char LogonUserName[100], LogonPassword[100], LogonDomain[100];
    uint8_t LoggedOff;
    uint8_t ZeroConfigService;
    uint8_t SharingOn;
    uint8_t RevuvorSeveral;
    uint8_t RevuvorFailStart;
    uint8_t Pad[3];
    int32_t RevuvorLingerMs;
    int32_t CheckIcsFalse;       // CheckICS false this many calls; -1 for good
    char HiSpeed[128];
    char SharedAdapterSide[50];
    char SharedPublicSide[128];
    char Ord5Name[128];
    char LastPin[9];
    char PinScript[128];         // the next generated PINs, "1234,56789012" (any text up to 8)
    uint32_t PinCounter;
    Adapter Adapters[kMaxAdapters];
    Network Networks[kMaxNetworks];
    Connection Connections[kMaxConnections];
    CertEntry UserCerts[kMaxCerts];
    CertEntry CaCerts[kMaxCerts];
    int32_t UserCertCount, CaCertCount;
    Fault Faults[kMaxFaults];
    DeviceEvent DeviceEvents[kMaxDeviceEvents];
    uint32_t DeviceEventSequence;
    uint32_t RevuvorPids[kMaxRevuvor];  // serving instances
    uint32_t RevuvorStop;                // bumped by "-q"
    RevuvorLogEntry RevuvorLog[kMaxRevuvorLog];
    uint32_t RevuvorLogCount;
    uint64_t CallSequence;               // calls recorded so far (ring index = seq % kMaxCalls)
    uint64_t CallFirst;                  // first sequence kept after a clear
    CallEntry Calls[kMaxCalls];
    WlanWorld Wlan;                      // the Native Wi-Fi service and the Wi-Fi Direct driver
};

// ---- the world's rules (the caller holds the world lock) ----------------------------------

// A world with the built-in defaults and nothing in it.
void ClearWorld(World& w, uint64_t now);
// Reads a scenario (INI text) into a cleared world. Returns "" or the first error
// ("line 12: unknown key Foo"); the world is still usable after an error.
std::string LoadScenario(World& w, const char* text, uint64_t now);
// Applies scenario text to the world as it is: sections of records already in use edit
// them, new ones start from the defaults. Same errors as LoadScenario.
std::string ApplyScenario(World& w, const char* text, uint64_t now);
// The built-in default scenario.
const char* DefaultScenarioText();

// Completes what is due by now: associations, authentications, leases, lost links.
void AdvanceWorld(World& w, uint64_t now);
// Real ms for a world delay.
uint64_t ScaledMs(const World& w, int64_t worldMs);

// Plugged adapter at a position of the adapter list (0-based), or -1.
int AdapterAtListIndex(const World& w, int index);
int PluggedAdapterCount(const World& w);
bool RadioOn(const Adapter& a);

// Station rules.
void Disassociate(World& w, Adapter& a);
// The pending configuration becomes the committed one (what was sent for it is forgotten).
void CommitPending(Adapter& a);
void CommitAndAssociate(World& w, Adapter& a, uint64_t now);  // QV_SetSSID in station mode
void StartAccessPoint(World& w, Adapter& a, const uint8_t* ssid, int length);
void DropLink(World& w, Adapter& a);
void MarkScanned(World& w);
// Writes at most `capacity` entries; returns the number of networks in range (may exceed).
int BuildSurvey(const World& w, const Adapter& a, SiteSurveyEntry* out, int capacity);
// True when the pending/committed config matches the network (the association rule).
// Sets *wepMismatch for an open-authentication WEP network with a wrong key.
bool ConfigMatches(const World& w, const Adapter& a, const StationConfig& c, const Network& n, bool* wepMismatch);

// Addresses.
// The next scripted GetIpInformation result: 0 none left, 1 an IP text, -1 "not found".
int NextScriptedIp(Adapter& a, char ip[16]);
void SetLease(World& w, Adapter& a, uint64_t now);
void CurrentAddress(const Adapter& a, char ip[16], char mask[16], char gateway[16]);
bool IsDottedQuad(const char* text);

// Air and adapters.
int FindNetwork(const World& w, const uint8_t bssid[6]);
int AddNetwork(World& w, const Network& n);  // index or -1
void NetworkLeft(World& w, int index);
void PlugAdapter(World& w, int adapter, bool plugged, bool deliver);
void SetRadio(World& w, Adapter& a, bool software, bool on);

// WPS.
void GeneratePin(World& w, char pin[9]);
bool PinChecksumValid(const char* pin8);
void StartWps(World& w, Adapter& a, int method, bool pbc, const char* pin, uint64_t now);
// Progress of the run; true with the credential once it has one.
bool PollWps(World& w, Adapter& a, uint64_t now, WpsCredential* cred, uint32_t* status, char name[33]);
int PbcNetworksInWindow(const World& w, const Adapter& a, uint64_t now);

// Call record and faults.
void RecordCall(World& w, const char* text, uint32_t thread, uint32_t process, uint64_t now);
Fault* FindFault(World& w, const char* function);

// Text helpers of the call record.
std::string QuoteText(const uint8_t* bytes, size_t length);
std::string QuoteCString(const char* text, size_t maxLength);
std::string HexBytes(const uint8_t* bytes, size_t length);
std::string MacText(const uint8_t mac[6]);
bool ParseMac(const char* text, uint8_t mac[6]);

// PBKDF2-HMAC-SHA1 (4096 rounds, 32 bytes), the WPA pass-phrase key.
void DerivePsk(const char* passphrase, size_t length, const uint8_t* ssid, size_t ssidLength, uint8_t out[32]);
void Sha1(const uint8_t* data, size_t length, uint8_t out[20]);

}  // namespace sim
