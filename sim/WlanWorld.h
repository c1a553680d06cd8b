// The Native Wi-Fi service of the simulated world and the Wi-Fi Direct driver behind its IHV
// control channel: WLAN interfaces (the driver's ports), profiles, the hosted network, the
// notification queue and the record of driver requests. Portable: no Windows header; the
// platform's records are written as bytes at their documented offsets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace sim {

struct World;

constexpr int kMaxWlanInterfaces = 8;
constexpr int kMaxWlanProfiles = 64;
constexpr int kMaxProfileXml = 4096;       // UTF-16 units, NUL included
constexpr int kMaxCustomData = 1024;
constexpr int kMaxHostedPeers = 16;
constexpr int kMaxHostedKey = 128;
constexpr int kMaxWlanEvents = 256;
constexpr uint32_t kWlanEventRing = 1u << 20;  // bytes of event data kept
constexpr int kMaxDriverRequests = 512;
constexpr int kDriverRequestBytes = 128;       // data bytes kept per request
constexpr int kMaxWlanListeners = 16;

// Win32 results the service gives.
constexpr uint32_t kWlanOk = 0;
constexpr uint32_t kWlanFileNotFound = 2;
constexpr uint32_t kWlanInvalidHandle = 6;
constexpr uint32_t kWlanNotEnoughMemory = 8;
constexpr uint32_t kWlanGenFailure = 31;
constexpr uint32_t kWlanNotSupported = 50;
constexpr uint32_t kWlanInvalidParameter = 87;
constexpr uint32_t kWlanInsufficientBuffer = 122;
constexpr uint32_t kWlanAlreadyExists = 183;
constexpr uint32_t kWlanServiceNotActive = 1062;
constexpr uint32_t kWlanNotFound = 1168;
constexpr uint32_t kWlanBadProfile = 1206;
constexpr uint32_t kWlanInvalidState = 5023;

// Notification sources and codes.
enum : uint32_t
{
    kSourceAcm = 0x08,
    kSourceMsm = 0x10,
    kSourceIhv = 0x40,
    kSourceHosted = 0x80,
    kAcmConnectionComplete = 10,
    kAcmInterfaceArrival = 13,
    kAcmInterfaceRemoval = 14,
    kMsmConnected = 4,
    kMsmDisconnected = 10,
    kHostedStateChange = 0x1000,
    kHostedPeerStateChange = 0x1001,
};

// Interface states (WLAN_INTERFACE_STATE) and hosted-network states.
enum : uint32_t
{
    kIfNotReady = 0,
    kIfConnected = 1,
    kIfDisconnected = 4,
    kHostedUnavailable = 0,
    kHostedIdle = 1,
    kHostedActive = 2,
};

// Hosted-network reasons.
enum : uint32_t
{
    kHostedReasonSuccess = 0,
    kHostedReasonBadParameters = 2,
    kHostedReasonMiniportStopped = 13,
    kHostedReasonPropertiesChange = 26,
    kHostedReasonUserAction = 17,
    kHostedReasonPeerArrived = 20,
    kHostedReasonPeerDeparted = 21,
};

// Profile reason code for a document the service refuses (WLAN_REASON_CODE_INVALID_PROFILE_SCHEMA).
constexpr uint32_t kReasonBadProfile = 0x80001;
constexpr uint32_t kReasonNetworkNotAvailable = 0x28002;

// Driver frames.
constexpr uint32_t kDriverSignature = 0x814CE000;
constexpr uint32_t kDriverCommandBase = 0x80200000;
constexpr uint32_t kDriverOidCommand = 2;
constexpr uint32_t kP2pDescriptorSize = 2201;

// Attribute bits of command 0D.
constexpr uint32_t kBand24 = 0x800;
constexpr uint32_t kBand5 = 0x1000;

struct WlanConnection
{
    uint8_t Ssid[32];
    uint8_t SsidLength;
    uint8_t Bssid[6];
    uint8_t Channel;
    char16_t ProfileName[256];   // empty for an outside connection
};

// One WLAN interface and the driver's state of that port.
struct WlanInterface
{
    uint8_t Used;
    uint8_t Present;             // plugged in; absent interfaces are not enumerated
    uint8_t P2p;                 // accepts the P2P commands
    uint8_t Hosted;              // the hosted network runs on it (the GO port)
    uint8_t Guid[16];
    char Description[256];
    uint8_t Mac[6];
    uint8_t DeviceAddress[6];    // P2P device address (23/22)
    uint8_t InterfaceAddress[6]; // P2P interface address (19)
    uint32_t Attributes;         // 0D: kBand24, kBand5, ...
    uint32_t State;              // kIf*
    WlanConnection Connection;
    uint64_t ConnectDueAt;       // a WlanConnect under way completes at (0: none)
    char16_t ConnectProfile[256];
    // driver state
    uint8_t OidChannels[63];     // what the port can use (OID 0xFF0101BC)
    uint8_t OidChannelCount;
    uint8_t P2pChannels[63];     // the P2P channel list (0E/0F)
    uint8_t P2pChannelCount;
    uint8_t GroupParams[5];      // 00: enable, autonomous GO, listen, operating, intent
    uint8_t Intent;
    uint8_t ListenChannel;
    uint8_t OpChannel;
    uint16_t ExtListenInterval;  // ms
    uint16_t ExtListenPeriod;    // ms
    uint8_t DeviceCapability;
    uint8_t GroupCapability;
    uint8_t Postfix[33];         // length byte + 32
    uint8_t GoSsid[33];          // length byte + 32
    uint8_t PreProvisioned[33];  // length byte + SSID
    uint8_t Activity;            // the P2P activity byte of command 01
    uint32_t SubState;
    uint32_t Role;
    char DeviceName[33];
};

struct WlanProfile
{
    uint8_t Used;
    uint8_t Interface;           // index
    uint8_t KeyIsPassphrase;     // else a 64-hex-digit network key
    uint8_t HasCustom;
    uint32_t Order;              // creation order
    char16_t Name[256];
    uint32_t XmlLength;          // UTF-16 units without the NUL
    char16_t Xml[kMaxProfileXml];
    uint8_t Ssid[32];
    uint8_t SsidLength;
    char Key[65];
    uint32_t CustomSize;
    uint8_t Custom[kMaxCustomData];
};

struct HostedPeer
{
    uint8_t Used;
    uint8_t Mac[6];
};

struct HostedNetwork
{
    uint8_t Enabled;
    uint8_t SettingsSet;
    uint8_t SsidLength;
    uint8_t Ssid[32];
    uint32_t MaxPeers;
    uint8_t KeySet;
    uint8_t KeyIsPassphrase;
    uint8_t KeyPersistent;
    uint32_t KeyLength;          // bytes, a pass phrase's NUL included
    uint8_t Key[kMaxHostedKey];
    uint32_t State;              // kHosted*
    uint8_t Starting;            // a ForceStart waits for StartDueAt
    uint8_t NeverActive;         // a start never completes
    uint64_t StartDueAt;
    int32_t Interface;           // the interface it runs on, -1 none
    uint8_t Channel;             // channel of the next start (OID 0xFF010182)
    uint8_t RunningChannel;
    HostedPeer Peers[kMaxHostedPeers];
};

struct WlanEvent
{
    uint64_t Sequence;
    uint64_t DueAt;              // delivered once due and after every earlier event
    uint32_t Source;
    uint32_t Code;
    uint8_t Guid[16];
    uint64_t DataPos;            // position in the data ring (monotonic)
    uint32_t DataSize;
};

struct DriverRequest
{
    int32_t Interface;           // 1-based; 0: unknown or null GUID
    uint32_t Code;
    uint32_t InSize;
    uint32_t DataLength;         // as the frame says (0 for a frame too short to say)
    uint32_t Result;
    uint8_t Data[kDriverRequestBytes];
};

struct WlanWorld
{
    uint8_t ServiceStopped;
    int32_t ConnectMs;           // WlanConnect completes after (world ms)
    int32_t HostedStartMs;       // ForceStart becomes active after
    WlanInterface Interfaces[kMaxWlanInterfaces];
    WlanProfile Profiles[kMaxWlanProfiles];
    uint32_t ProfileOrder;
    HostedNetwork Hosted;
    uint64_t EventSequence;      // events posted so far (ring index = seq % kMaxWlanEvents)
    uint64_t EventDataWritten;
    WlanEvent Events[kMaxWlanEvents];
    uint8_t EventData[kWlanEventRing];
    uint64_t RequestSequence;
    uint64_t RequestFirst;       // first kept after a clear
    DriverRequest Requests[kMaxDriverRequests];
    uint32_t Listeners[kMaxWlanListeners];  // processes with a registration (wake-up)
};

// ---- rules (the caller holds the world lock) ----------------------------------------------

void ClearWlanWorld(WlanWorld& w);
// Fills what a scenario left open (channel lists, addresses) once it is read.
void FinishWlanWorld(WlanWorld& w);

// "{6B1F0C2A-5D3E-4A7B-9C21-0E8F4A6D3B10}" <-> the 16 bytes of a GUID (little-endian parts).
bool ParseGuid(const char* text, uint8_t guid[16]);
std::string GuidText(const uint8_t guid[16]);
bool IsNullGuid(const uint8_t guid[16]);

// Index of the present interface with that GUID, or -1.
int FindWlanInterface(const WlanWorld& w, const uint8_t guid[16]);

// Completes what is due: connections, hosted-network starts.
void AdvanceWlan(World& w, uint64_t now);
// The earliest time something is due (an event or a completion); 0 when nothing waits.
uint64_t NextWlanDue(const WlanWorld& w);

// Queues a notification; delivered at dueAt at the earliest.
void PostWlanEvent(WlanWorld& w, uint32_t source, uint32_t code, const uint8_t guid[16], const void* data,
                   uint32_t size, uint64_t dueAt);
// Copies an event's data out; false when the ring has overwritten it.
bool ReadWlanEventData(const WlanWorld& w, const WlanEvent& e, uint8_t* out);
// A driver event: IHV notification {u32 id, u32 length, data} on that port.
void RaiseDriverEvent(WlanWorld& w, const uint8_t guid[16], uint32_t id, const void* data, uint32_t length,
                      uint64_t dueAt);

// One IHV control request on an interface (-1 when the GUID is unknown); records it.
uint32_t DriverControl(World& w, int iface, const uint8_t* in, uint32_t inSize, uint8_t* out, uint32_t outSize,
                       uint32_t* returned, uint64_t now);
std::string DriverRequestText(const DriverRequest& r);

// Profiles.
struct ProfileDocument
{
    std::u16string Name;
    uint8_t Ssid[32];
    uint8_t SsidLength;
    bool Passphrase;             // keyType passPhrase (else networkKey)
    std::string Key;
};
// Parses and checks a WLAN profile document; false (with the reason code) for one the service
// refuses: malformed XML, missing elements, a pass phrase not of 8-63 printable characters, a
// network key not of 64 hex digits.
bool ParseProfileDocument(const char16_t* xml, size_t length, ProfileDocument& out, uint32_t* reason);
int FindWlanProfile(const WlanWorld& w, int iface, const char16_t* name);
uint32_t SetWlanProfile(WlanWorld& w, int iface, const char16_t* xml, bool overwrite, uint32_t* reason);
uint32_t DeleteWlanProfile(WlanWorld& w, int iface, const char16_t* name);
uint32_t SetProfileCustomData(WlanWorld& w, int iface, const char16_t* name, const uint8_t* data, uint32_t size);
// The document of a preset profile, in the form the service keeps.
std::u16string MakeProfileDocument(const std::string& ssid, const std::string& key);

// Connections.
uint32_t ConnectWlan(World& w, int iface, const char16_t* profile, const uint8_t* ssid, int ssidLength,
                     uint64_t now);
uint32_t DisconnectWlan(WlanWorld& w, int iface);
// An outside association of the interface (ssid null: it ends), with MSM notifications.
void SetOutsideConnection(WlanWorld& w, int iface, const uint8_t* ssid, int ssidLength, const uint8_t bssid[6],
                          int channel);
// Plugs an interface in or pulls it (ACM arrival/removal; the hosted network stops with 13).
void PlugWlanInterface(WlanWorld& w, int iface, bool present);

// Hosted network.
void HostedInitSettings(WlanWorld& w);
uint32_t HostedSetSettings(WlanWorld& w, const uint8_t* ssid, uint32_t ssidLength, uint32_t maxPeers, uint32_t* reason);
uint32_t HostedSetKey(WlanWorld& w, const uint8_t* key, uint32_t length, bool passphrase, bool persistent,
                      uint32_t* reason);
uint32_t HostedSetEnabled(WlanWorld& w, bool enabled);
uint32_t HostedForceStart(World& w, uint64_t now);
void HostedStop(WlanWorld& w, uint32_t reason);
// A client joins (true) or leaves the running hosted network; false when nothing changes.
bool HostedPeerChange(WlanWorld& w, const uint8_t mac[6], bool join);
int HostedPeerCount(const WlanWorld& w);

// Scenario sections [Wlan], [WlanInterfaceN] and [WlanProfileN] (names in lower case): true
// when the section is one of these; then its keys go to SetWlanKey.
bool BeginWlanSection(World& w, const std::string& section);
bool SetWlanKey(World& w, const std::string& section, const std::string& key, const std::string& value);

// Calvora's adapter list also names the virtual interfaces (those that are no adapter of the
// world); appends them after `count` and returns the new count (at most 50).
int AppendWlanAdapters(const World& w, void* adapterList, int count);

}  // namespace sim
