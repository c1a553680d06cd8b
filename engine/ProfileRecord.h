// One connection profile as it is kept in memory and stored, its framing in the registry
// value, and the small list operations. Portable: no Windows header, so it builds natively.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

constexpr int kMaxProfiles = 100;            // capacity of a station list
constexpr uint16_t kChannelAuto = 99;        // Channel: automatic
constexpr uint16_t kKeyIdNotChosen = 0xFFFF; // DefaultKeyId: record made from a survey entry

// The cipher, key-management and offered-combination masks of the record's integer fields
// are those of engine/VendorRecords.h (kSurveyCipher*, kSurveyKeyMgmt*, kSurveyCombo*).

// Flags word: bit positions and widths of its fields.
namespace ProfileFlagBits {
constexpr unsigned Privacy = 0, AuthMode = 1, Infrastructure = 3, Use8021X = 4, Kind8021X = 5, Default = 9,
                   Cipher = 10, EapMethod = 12, TtlsInner = 16, PeapInner = 20, FastInner = 24, PromptKind = 28;
}
constexpr uint32_t kFlagDefault = 1u << ProfileFlagBits::Default;  // 0x200

// AuthMode values.
enum : unsigned { kAuthOpen = 0, kAuthShared = 1, kAuthWpa = 2, kAuthWpa2 = 3 };
// Kind8021X values.
enum : unsigned { kKind8021XWpa = 0, kKind8021XWpa2 = 1, kKind8021XWep = 2, kKind8021XWpaCckm = 3, kKind8021XWpa2Cckm = 4 };
// Cipher values (the Flags field, not the masks).
enum : unsigned { kFlagCipherNone = 0, kFlagCipherWep = 1, kFlagCipherTkip = 2, kFlagCipherAes = 3 };
// EapMethod values.
enum : unsigned { kEapMd5 = 0, kEapGtc = 1, kEapTls = 2, kEapLeap = 3, kEapTtls = 4, kEapPeap = 5, kEapFast = 6 };

// The stored layout byte for byte: little-endian integers, texts 8-bit in the system code
// page ending with a zero byte, reserved bytes zero. Create records zeroed ({} or memset).
// Fields are packed: copy them by value, never take a pointer to a wider-than-byte field.
#pragma pack(push, 1)
struct ProfileRecord
{
    char ProfileName[50];            // at most 49 characters
    char Ssid[36];                   // at most 32 characters
    uint8_t Bssid[6];                // all zero = any access point
    uint32_t Flags;                  // bit fields: use the accessors below
    uint16_t Channel;                // channel number; kChannelAuto = automatic
    uint16_t DefaultKeyId;           // WEP key 0..3; kKeyIdNotChosen = not chosen yet
    uint16_t WepKeyLength[4];        // bytes of each key: 5, 13, or 0 = no key
    uint8_t WepKey[4][16];           // raw key bytes, the first 5 or 13 used
    int32_t SecurityInfo;            // value 2 = WPA or WPA2 information present
    int32_t GroupCipher;             // cipher mask: 1 << suite type
    int32_t PairwiseCipher;          // cipher mask
    int32_t KeyManagement;           // key-management mask; 0x44 = WPA-PSK and WPA2-PSK
    char Passphrase[256];            // 8..63 characters, or 64 hex digits; also the AP's
    int32_t PassphraseLength;        // characters in Passphrase
    uint8_t Psk[32];                 // from Passphrase and Ssid (fill with DeriveProfilePsk), or the 64 digits
    char Identity[50];               // 802.1X identity
    char Password[100];              // 802.1X password
    char UserCertificate[256];       // locator text of the chosen user certificate
    char UserCertText1[50];          // first text of that certificate's list entry
    char UserCertText2[50];          // second text
    uint8_t Reserved986[2];
    int32_t CertIndex;               // index in the certificate list
    char UserName[50];               // user name of the 802.1X credentials
    uint8_t Reserved1042[2];
    uint32_t EapFastFlag;            // 1 = EAP-FAST also presents the user certificate
    uint32_t CredentialSource;       // 0 stored, 1 Windows logon credentials, else none
    char Domain[50];                 // domain of the stored credentials
    char LogonUser[100];             // filled from the driver-access library before a link
    char LogonDomain[100];
    char LogonPassword[100];
    uint8_t Reserved1402[6];
    int32_t PacIndex;                // EAP-FAST PAC file index
    int32_t PacIndexUnset;           // 1 = no PAC index (passed on as -1)
    char MeshId[36];                 // mesh ID text
    uint8_t ValidateServer;          // 1 = validate the server certificate
    uint8_t Reserved1453[3];
    // Server verification block: 312 bytes from ServerVerifyReserved1 to ServerVerifyReserved4.
    int32_t ServerVerifyReserved1;   // always 0
    char CaUrl[100];                 // trusted root CA locator
    uint8_t ServerVerifyReserved2[100];
    int32_t ServerVerifyReserved3;   // always 0
    char ServerNames[100];
    int32_t ServerVerifyReserved4;   // always 0
    uint8_t CcxRadioMeasurement;     // 1 = CCX radio measurement on
    uint8_t Reserved1769[3];
    int32_t OfferedCombos;           // combination mask of the surveyed network

    // ---- Flags fields ----
    unsigned Privacy() const { return Get(ProfileFlagBits::Privacy, 1); }
    unsigned AuthMode() const { return Get(ProfileFlagBits::AuthMode, 2); }
    unsigned Infrastructure() const { return Get(ProfileFlagBits::Infrastructure, 1); }
    unsigned Use8021X() const { return Get(ProfileFlagBits::Use8021X, 1); }
    unsigned Kind8021X() const { return Get(ProfileFlagBits::Kind8021X, 3); }
    unsigned Default() const { return Get(ProfileFlagBits::Default, 1); }
    unsigned Cipher() const { return Get(ProfileFlagBits::Cipher, 2); }
    unsigned EapMethod() const { return Get(ProfileFlagBits::EapMethod, 4); }
    unsigned TtlsInner() const { return Get(ProfileFlagBits::TtlsInner, 4); }
    unsigned PeapInner() const { return Get(ProfileFlagBits::PeapInner, 4); }
    unsigned FastInner() const { return Get(ProfileFlagBits::FastInner, 4); }
    unsigned PromptKind() const { return Get(ProfileFlagBits::PromptKind, 2); }

    // Setters keep the value to the field's width; other bits are left alone.
    void SetPrivacy(unsigned v) { Set(ProfileFlagBits::Privacy, 1, v); }
    void SetAuthMode(unsigned v) { Set(ProfileFlagBits::AuthMode, 2, v); }
    void SetInfrastructure(unsigned v) { Set(ProfileFlagBits::Infrastructure, 1, v); }
    void SetUse8021X(unsigned v) { Set(ProfileFlagBits::Use8021X, 1, v); }
    void SetKind8021X(unsigned v) { Set(ProfileFlagBits::Kind8021X, 3, v); }
    void SetDefault(unsigned v) { Set(ProfileFlagBits::Default, 1, v); }
    void SetCipher(unsigned v) { Set(ProfileFlagBits::Cipher, 2, v); }
    void SetEapMethod(unsigned v) { Set(ProfileFlagBits::EapMethod, 4, v); }
    void SetTtlsInner(unsigned v) { Set(ProfileFlagBits::TtlsInner, 4, v); }
    void SetPeapInner(unsigned v) { Set(ProfileFlagBits::PeapInner, 4, v); }
    void SetFastInner(unsigned v) { Set(ProfileFlagBits::FastInner, 4, v); }
    void SetPromptKind(unsigned v) { Set(ProfileFlagBits::PromptKind, 2, v); }

    // The 312 bytes handed whole to the server verification call.
    uint8_t* ServerVerifyBlock() { return reinterpret_cast<uint8_t*>(this) + 1456; }
    const uint8_t* ServerVerifyBlock() const { return reinterpret_cast<const uint8_t*>(this) + 1456; }

private:
    unsigned Get(unsigned shift, unsigned width) const { return (Flags >> shift) & ((1u << width) - 1); }
    void Set(unsigned shift, unsigned width, unsigned v)
    {
        const uint32_t mask = ((1u << width) - 1) << shift;
        Flags = (Flags & ~mask) | ((static_cast<uint32_t>(v) << shift) & mask);
    }
};
#pragma pack(pop)

constexpr size_t kProfileRecordSize = 1776;
constexpr size_t kServerVerifyBlockSize = 312;

static_assert(sizeof(ProfileRecord) == kProfileRecordSize, "ProfileRecord must be 1776 bytes");
static_assert(alignof(ProfileRecord) == 1, "ProfileRecord must be packed");
#define PROFILE_FIELD_AT(field, offset) \
    static_assert(offsetof(ProfileRecord, field) == (offset), #field " is not at " #offset)
PROFILE_FIELD_AT(ProfileName, 0);
PROFILE_FIELD_AT(Ssid, 50);
PROFILE_FIELD_AT(Bssid, 86);
PROFILE_FIELD_AT(Flags, 92);
PROFILE_FIELD_AT(Channel, 96);
PROFILE_FIELD_AT(DefaultKeyId, 98);
PROFILE_FIELD_AT(WepKeyLength, 100);
PROFILE_FIELD_AT(WepKey, 108);
PROFILE_FIELD_AT(SecurityInfo, 172);
PROFILE_FIELD_AT(GroupCipher, 176);
PROFILE_FIELD_AT(PairwiseCipher, 180);
PROFILE_FIELD_AT(KeyManagement, 184);
PROFILE_FIELD_AT(Passphrase, 188);
PROFILE_FIELD_AT(PassphraseLength, 444);
PROFILE_FIELD_AT(Psk, 448);
PROFILE_FIELD_AT(Identity, 480);
PROFILE_FIELD_AT(Password, 530);
PROFILE_FIELD_AT(UserCertificate, 630);
PROFILE_FIELD_AT(UserCertText1, 886);
PROFILE_FIELD_AT(UserCertText2, 936);
PROFILE_FIELD_AT(Reserved986, 986);
PROFILE_FIELD_AT(CertIndex, 988);
PROFILE_FIELD_AT(UserName, 992);
PROFILE_FIELD_AT(Reserved1042, 1042);
PROFILE_FIELD_AT(EapFastFlag, 1044);
PROFILE_FIELD_AT(CredentialSource, 1048);
PROFILE_FIELD_AT(Domain, 1052);
PROFILE_FIELD_AT(LogonUser, 1102);
PROFILE_FIELD_AT(LogonDomain, 1202);
PROFILE_FIELD_AT(LogonPassword, 1302);
PROFILE_FIELD_AT(Reserved1402, 1402);
PROFILE_FIELD_AT(PacIndex, 1408);
PROFILE_FIELD_AT(PacIndexUnset, 1412);
PROFILE_FIELD_AT(MeshId, 1416);
PROFILE_FIELD_AT(ValidateServer, 1452);
PROFILE_FIELD_AT(Reserved1453, 1453);
PROFILE_FIELD_AT(ServerVerifyReserved1, 1456);
PROFILE_FIELD_AT(CaUrl, 1460);
PROFILE_FIELD_AT(ServerVerifyReserved2, 1560);
PROFILE_FIELD_AT(ServerVerifyReserved3, 1660);
PROFILE_FIELD_AT(ServerNames, 1664);
PROFILE_FIELD_AT(ServerVerifyReserved4, 1764);
PROFILE_FIELD_AT(CcxRadioMeasurement, 1768);
PROFILE_FIELD_AT(Reserved1769, 1769);
PROFILE_FIELD_AT(OfferedCombos, 1772);
#undef PROFILE_FIELD_AT
static_assert(offsetof(ProfileRecord, CcxRadioMeasurement) - 1456 == kServerVerifyBlockSize,
              "the server verification block is 312 bytes");

// The profile page's list: at most kMaxProfiles records and their count.
struct ProfileArray
{
    ProfileRecord Records[kMaxProfiles];
    uint32_t Count;
};

// Puts a zero in the last byte of every text field of a record read from outside; every
// other byte is kept as stored.
void TerminateProfileTexts(ProfileRecord& record);

// ---- Stored form (ProfileValue) ----
// Every value starts with a 6-byte header:
//   0..3  magic "Vemk"
//   4     format version
//   5     last-in-list mark: 1 on the last value of the station list (and on the
//         access-point and mesh values), 0 on the others
// Version 4 (read only): the 1776 record bytes in the clear follow; exactly 1782 bytes.
// Version 5 (written): the rest of the value is the record sealed by the platform's
//         machine-bound data protection (DPAPI, local-machine scope, no UI, with the
//         entropy kProfileSealEntropy); it must unseal to exactly 1776 bytes. The whole
//         value is at most kProfileValueMaxSize bytes.
constexpr char kProfileMagic[4] = {'V', 'e', 'm', 'k'};
constexpr uint8_t kProfileVersionClear = 4;
constexpr uint8_t kProfileVersionSealed = 5;
constexpr size_t kProfileHeaderSize = 6;
constexpr size_t kClearProfileValueSize = kProfileHeaderSize + kProfileRecordSize;  // 1782
constexpr size_t kProfileValueMaxSize = 3000;
constexpr char kProfileSealEntropy[] = "Tandrel profile record";

enum class ProfileValueStatus
{
    Ok,
    BadHeader,      // too short for a header, wrong magic or unknown version
    BadLength,      // version 4 not exactly 1782 bytes, or an empty or oversized sealed value
    UnsealFailed,   // the sealed bytes did not unseal, or not to 1776 bytes
};

// Turns sealed bytes back into plain bytes; false when they do not unseal.
using ProfileUnsealer = std::function<bool(const uint8_t* sealed, size_t size, std::vector<uint8_t>& plain)>;

// Decodes one stored value. On Ok the record is filled (texts terminated) and last holds the
// mark; otherwise the record is untouched. last is also set when the header is intact
// (magic and a known version) so that a list reader knows where a damaged list ends.
ProfileValueStatus DecodeProfileValue(const uint8_t* data, size_t size, const ProfileUnsealer& unseal,
                                      ProfileRecord& record, bool& last);

// Header plus body, for the given version.
std::vector<uint8_t> EncodeProfileValue(uint8_t version, bool last, const uint8_t* body, size_t size);

// Zeroes memory in a way the compiler keeps (for buffers that held keys).
void WipeBytes(void* data, size_t size);

// ---- List operations (names compare exactly, byte by byte) ----
// Marks the record named `name` as default and clears the mark on all others.
void SetDefaultProfile(int count, ProfileRecord* records, const char* name);
// First record of that name, or -1.
int FindProfile(const ProfileRecord* records, int count, const char* name);
// First record marked default, or -1.
int FindDefaultProfile(const ProfileRecord* records, int count);
// Removes the record of that name, moving the rest forward and zeroing the freed last
// slot; returns the new count (unchanged when the name is not found).
int RemoveProfile(const char* name, ProfileRecord* records, int count);

// "EAP-MD5" ... "EAP-FAST" for a record with 802.1X, "802.1x" for an unknown method,
// "" without a record or without 802.1X.
const char* GetProfileEapName(const ProfileRecord* record);

// A default SSID: prefix + name + suffix in a 36-byte field, the name cut (never inside a
// double-byte character, lead bytes 0xA1..0xF9) so that the text stays within 32 bytes.
void ComposeDefaultSsid(char out[36], const char* prefix, const char* name, const char* suffix);

