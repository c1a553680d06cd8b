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

constexpr uint32_t kWorldMagic = 0x54534D32;  // "TSM2"; bump when the meaning of a field changes
constexpr int kMaxAdapters = 8;
constexpr int kMaxNetworks = 160;
constexpr int kMaxConnections = 16;
constexpr int kMaxCalls = 4096;
constexpr int kCallTextSize = 480;
constexpr int kMaxFaults = 32;
constexpr int kMaxFaultSteps = 16;
constexpr int kFaultTextSize = 65536;
constexpr int kMaxStationList = 255;           // AP filter and locked-station lists
constexpr int kMaxUsers = 4;
constexpr int kMaxCerts = 8;
constexpr int kMaxDeviceEvents = 16;
constexpr int kMaxRevuvor = 8;
constexpr int kMaxRevuvorLog = 32;
constexpr int kMaxRevuvorCommandLines = 16;
constexpr int kRevuvorCommandLineSize = 300;
constexpr int kSurveyCapacity = 100;
constexpr int kPbcWindowMs = 120000;           // a push-button window lasts two minutes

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
    uint8_t SurveyPrivacySet;    // SurveyPrivacy is written in surveys as is (a fault form)
    uint8_t SurveyPrivacy;
    char MeshId[33];             // mesh networks: the ID they show in surveys and join by
    Security Kind;
    uint8_t Families;            // kFamily* for Psk and Dot1x
    uint8_t Ciphers;             // kCipherBit* pairwise ciphers offered
    uint8_t WepShared;           // WEP: shared-key authentication required
    uint8_t WepKeyLength[4];     // 0, 5 or 13
    uint8_t WepKeys[4][13];
    uint8_t WepIndex;            // default key, 0-3
    char Passphrase[64];         // PSK / WPA-None: pass phrase (8-63), or "" with Psk given
    uint8_t Psk[32];             // the derived or given key
    uint8_t PskSet;              // Psk holds a key (PSK and WPA-None networks)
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
    uint8_t Pad2[3];
    uint32_t Sent;               // kSent* bits: what was sent for this link, since the last
                                 // QV_Disassociate or QV_SetSSID
};

// StationConfig::Sent bits. The driver's settings (network type, privacy, authentication
// mode, keys, 802.1X on or off) hold until changed; the encryption status and the MH info
// decide only for the link they were sent for, and an 802.1X server judges only the items
// sent for this link.
enum : uint32_t
{
    kSentAuth = 1u << 0,         // QV_SetAuthenticaionMode
    kSentEnc = 1u << 1,          // QV_SetEncryptionStatus
    kSentMh = 1u << 2,           // QV_SetMHSecurityInfo
    kSentLogin = 1u << 3,        // QV_Set_8021x_conf by code: 5
    kSentIdentity = 1u << 4,     // 2
    kSentPassword = 1u << 5,     // 3
    kSentCert = 1u << 6,         // 1
    kSentUserName = 1u << 7,     // 4
    kSentTunnel = 1u << 8,       // QV_Set_8021x_tunnle
    kSentVerify = 1u << 9,       // QV_credServerVerify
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
    uint32_t PlugGeneration;     // bumped by every removal, disabling and re-enumeration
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
    uint8_t FilterList[kMaxStationList][6];
    int32_t FilterCount;
    uint8_t LockedList[kMaxStationList][6];
    int32_t LockedCount;
    int32_t PowerSave, Preamble;
    int32_t Rates[5];
    // addresses
    IpSource Source;
    char FixedIp[16], FixedMask[16], FixedGateway[16];
    char NextFixedIp[16], NextFixedMask[16], NextFixedGateway[16];
    uint64_t FixedDueAt;         // the next fixed address applies at (0: none pending)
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

// ---- clients of the adapter's own access point ----

constexpr int kMaxApClients = 16;

// A station of the scenario that tries to join an adapter's access point with the SSID and
// security of `Tries` (open, WEP or PSK; the key as a network of the air gives it).
struct ApClient
{
    uint8_t Used;
    uint8_t Joined;              // associated with the access point as it runs now
    uint8_t Mac[6];
    int32_t Adapter;             // index into World::Adapters
    Network Tries;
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

// One step of a function's fault script: what its next Count calls do.
struct FaultStep
{
    int32_t Mode;                // FaultMode
    int32_t Count;               // calls left; -1 for good
    int32_t Value;
    uint32_t OutputsAt;          // the step's output text ("status=5;name=\"Home\"") in
    uint32_t OutputsLength;      // World::FaultText
};

struct Fault
{
    char Function[48];
    uint32_t Released;           // bumped by a release
    int32_t StepCount;
    int32_t Current;             // the step in force; StepCount when the script is spent
    FaultStep Steps[kMaxFaultSteps];
};

struct CallEntry
{
    uint64_t Sequence;
    uint64_t TimeMs;
    uint32_t ThreadId;
    uint32_t ProcessId;
    char Text[kCallTextSize];
};

// DeviceEvent::Kind.
enum : uint8_t
{
    kNoticeDevice = 0,           // WM_DEVICECHANGE: Event 0x8000 arrival, 0x8004 removal, Name
    kNoticePower = 1,            // WM_POWERBROADCAST: Event the PBT_* code
};
// Power events as Windows numbers them.
constexpr uint32_t kPowerSuspend = 4;
constexpr uint32_t kPowerResumeSuspend = 7;
constexpr uint32_t kPowerResumeAutomatic = 18;
constexpr uint32_t kPowerQuerySuspend = 0;
constexpr uint32_t kPowerQuerySuspendFailed = 2;

// A question of the library's CCX code to the program's CcxCallbacks, fired by a test.
constexpr int kCcxTextSize = 1024;
struct CcxQuestion
{
    uint32_t Sequence;           // bumped per question; 0 none yet
    uint32_t Taken;              // the sequence a process took to answer
    uint32_t Answered;           // the sequence last answered
    int32_t Slot;                // 0-3
    int32_t Answer;              // the slot's low result byte
    uint8_t NullText;            // the slot is called with a null text
    char Text[kCcxTextSize];
};

struct DeviceEvent
{
    uint32_t Sequence;
    uint32_t Event;
    uint8_t Deliver;             // send the message to the windows
    uint8_t Kind;                // kNotice*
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
    uint64_t Epoch;              // tells this world and its resets apart from any other
    double TimeScale;            // real ms per world ms, 0-1000; 0: no delays, windows stay open
    // world-ms delays
    int32_t AssociationMs, DhcpMs, ScanMs, AuthMs, WpsStepMs, FixedIpMs, PbcWindowMs;
    // computer
    char LogonUserName[100], LogonPassword[100], LogonDomain[100];
    uint8_t LoggedOff;
    uint8_t ZeroConfigService;
    uint8_t SharingOn;
    uint8_t RevuvorSeveral;
    uint8_t RevuvorFailStart;    // starts, then exits with an error
    uint8_t RevuvorMissing;      // the program file is missing from the program folder
    uint8_t Asleep;              // the computer is suspended
    uint8_t Pad;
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
    uint32_t CertVersion;        // bumped whenever the certificate lists change
    Fault Faults[kMaxFaults];
    uint32_t FaultTextUsed;
    char FaultText[kFaultTextSize];
    DeviceEvent DeviceEvents[kMaxDeviceEvents];
    uint32_t DeviceEventSequence;
    uint32_t RevuvorPids[kMaxRevuvor];  // serving instances
    uint32_t RevuvorStop;                // bumped by "-q"
    RevuvorLogEntry RevuvorLog[kMaxRevuvorLog];
    uint32_t RevuvorLogCount;
    uint64_t CallSequence;               // calls recorded so far (ring index = seq % kMaxCalls)
    uint64_t CallFirst;                  // first sequence kept after a clear
    CallEntry Calls[kMaxCalls];
    // The state of further stand-ins follows here, one member each; a world whose Size
    // differs is made anew, so appending needs no other change.
    WlanWorld Wlan;                      // the Native Wi-Fi service and the Wi-Fi Direct driver
    char RevuvorCommandLines[kMaxRevuvorCommandLines][kRevuvorCommandLineSize];  // as each start got it
    uint32_t RevuvorCommandLineCount;
    CcxQuestion Ccx;                     // the last question to the CCX callbacks
    ApClient ApClients[kMaxApClients];   // stations that try the adapters' access points
};

// ---- the world's rules (the caller holds the world lock) ----------------------------------

// A world with the built-in defaults and nothing in it.
void ClearWorld(World& w, uint64_t now);
// Reads a scenario (INI text, NUL bytes included) into a cleared world. Returns "" or every
// error, one line each ("line 12: unknown section [galaxy]"); what is sound is still read.
std::string LoadScenario(World& w, const std::string& text, uint64_t now);
// Applies scenario text to the world as it is: sections of records already in use edit
// them, new ones start from the defaults. Same errors as LoadScenario.
std::string ApplyScenario(World& w, const std::string& text, uint64_t now);
// Reads the keys of one [NetworkN] section (no section lines) into a network that starts
// from the defaults of number n; "" or the errors. The network is unusable after an error.
std::string ReadNetworkKeys(const World& w, int n, const std::string& keys, uint64_t now, Network& out);
// The built-in default scenario.
const char* DefaultScenarioText();

// Completes what is due by now: associations, authentications, leases, lost links.
void AdvanceWorld(World& w, uint64_t now);
// Real ms for a world delay (at most about 24 days).
uint64_t ScaledMs(const World& w, int64_t worldMs);
// The moment a window of worldMs opened now closes; never while the time scale is 0.
uint64_t WindowEnd(const World& w, uint64_t now, int64_t worldMs);
bool ValidTimeScale(double scale);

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
// QV_SetMeshID in mesh mode: joins the mesh of that ID in range, or starts one.
void StartOrJoinMesh(World& w, Adapter& a, const uint8_t* id, int length, uint64_t now);
void DropLink(World& w, Adapter& a);
// Access-point clients: a client is joined while its adapter's access point beacons with
// the SSID, security and key it tries and its station filter lets it in.
bool ApClientMatches(const World& w, const ApClient& c);
void UpdateApClients(World& w);
// A client of that MAC text, or -1.
int FindApClient(const World& w, const char* mac);
void MarkScanned(World& w);
// Writes at most `capacity` entries; returns the number of networks in range (may exceed).
int BuildSurvey(const World& w, const Adapter& a, SiteSurveyEntry* out, int capacity);
// True when the committed config matches the network (the association rule).
// Sets *wepMismatch for an open-authentication WEP network with a wrong key.
bool ConfigMatches(const StationConfig& c, const Network& n, bool* wepMismatch);

// Addresses.
// The next scripted GetIpInformation result: 0 none left, 1 an IP text, -1 "not found".
int NextScriptedIp(Adapter& a, char ip[16]);
void SetLease(World& w, Adapter& a, uint64_t now);
// QV_SetNicTcpipAddr with a fixed address: it applies after the world's FixedIpMs.
void SetFixedAddress(World& w, Adapter& a, const char* ip, const char* mask, const char* gateway, uint64_t now);
void CurrentAddress(const Adapter& a, char ip[16], char mask[16], char gateway[16]);
// A plain dotted quad: four numbers 0-255 without leading zeros.
bool IsDottedQuad(const char* text);

// Air and adapters.
int FindNetwork(const World& w, const uint8_t bssid[6]);
void NetworkLeft(World& w, int index);
void PlugAdapter(World& w, int adapter, bool plugged, bool deliver);
// Disables (or enables) the adapter in the system: a removal (arrival) notice, a lost link.
void DisableAdapter(World& w, int adapter, bool disabled, bool deliver);
void SetRadio(World& w, Adapter& a, bool software, bool on);
// The computer suspends (every link drops) and resumes; a re-enumerated adapter comes back
// as a new device (the library must initialise it again) with an arrival notice. Each
// returns false, doing nothing, when the computer is not awake (asleep for Resume).
bool Suspend(World& w, bool deliver);
bool Resume(World& w, bool reenumerate, bool deliver);
// Another program vetoes a suspend query: the query and its failure notice, nothing sleeps.
bool VetoSuspend(World& w, bool deliver);

// WPS.
void GeneratePin(World& w, char pin[9]);
bool PinChecksumValid(const char* pin8);
void StartWps(World& w, Adapter& a, int method, bool pbc, const char* pin, uint64_t now);
// Progress of the run; true with the credential once it has one.
bool PollWps(World& w, Adapter& a, uint64_t now, WpsCredential* cred, uint32_t* status, char name[33]);
int PbcNetworksInWindow(const World& w, const Adapter& a, uint64_t now);

// Call record.
void RecordCall(World& w, const char* text, uint32_t thread, uint32_t process, uint64_t now);

// Fault scripts. A function's script is a list of steps; each applies to its next Count
// calls (for good with -1), then the next one takes over.
struct FaultAction
{
    int32_t Mode = kFaultNone;
    int32_t Value = 0;
    uint32_t Released = 0;       // the fault's release count when the step was taken
    std::string Outputs;         // what the call's output arguments receive
};
// The script in force for the function, or null.
Fault* FindFault(World& w, const char* function);
// Replaces (append false) or extends the function's script by one step. "" or the error
// (an unknown output argument, no room).
std::string AddFaultStep(World& w, const char* function, bool append, int mode, int count, int value,
                         const std::string& outputs);
void ClearFault(Fault& f);
// The step for one call of the function; counts the call against it.
FaultAction TakeFaultStep(World& w, const char* function);

// Text helpers of the call record and the scenario.
std::string TrimText(const std::string& text);  // without white space at either end
// A scenario's yes/no word (1/0, yes/no, true/false, on/off in any case); false for any other.
bool ScenarioFlag(const std::string& text, bool& on);
template <typename T>
bool ScenarioFlag(const std::string& text, T& field)  // sets a yes/no field, or nothing
{
    bool on;
    if (!ScenarioFlag(text, on))
        return false;
    field = on;
    return true;
}
// A scenario text into a field of `size` bytes with its NUL; false, nothing written, when it
// does not fit or holds a NUL.
bool ScenarioText(char* out, size_t size, const std::string& text);
std::string QuoteText(const uint8_t* bytes, size_t length);
std::string QuoteCString(const char* text, size_t maxLength);
std::string HexBytes(const uint8_t* bytes, size_t length);
std::string MacText(const uint8_t mac[6]);
bool ParseMac(const char* text, uint8_t mac[6]);

// PBKDF2-HMAC-SHA1 (4096 rounds, 32 bytes), the WPA pass-phrase key.
void DerivePsk(const char* passphrase, size_t length, const uint8_t* ssid, size_t ssidLength, uint8_t out[32]);
void Sha1(const uint8_t* data, size_t length, uint8_t out[20]);

}  // namespace sim
