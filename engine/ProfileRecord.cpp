// The profile record's text terminators, its stored-value framing and the list operations.
#include "engine/ProfileRecord.h"

#include <cstring>

namespace {
// Checks and frames stored profile values and edits lists of records held in plain arrays.
// DecodeProfileValue works on a local copy, unsealing it if the version asks for that, terminates
// its texts and only then overwrites the caller's record; EncodeProfileValue builds the matching
// header and body. The list functions find records by name and change the array in place, so the
// caller must keep the count that RemoveProfile returns. Buffers that held record bytes are wiped
// with WipeBytes.
struct TextField
{
    size_t Offset;
    size_t Size;
};

#define TEXT_FIELD(f) TextField{offsetof(ProfileRecord, f), sizeof(ProfileRecord::f)}
// A text field added to the record needs an entry here, or a stored value without a zero byte
// would let string calls run into the next field.
constexpr TextField kTextFields[] = {
    TEXT_FIELD(ProfileName), TEXT_FIELD(Ssid),          TEXT_FIELD(Passphrase),    TEXT_FIELD(Identity),
    TEXT_FIELD(Password),    TEXT_FIELD(UserCertificate), TEXT_FIELD(UserCertText1), TEXT_FIELD(UserCertText2),
    TEXT_FIELD(UserName),    TEXT_FIELD(Domain),        TEXT_FIELD(LogonUser),     TEXT_FIELD(LogonDomain),
    TEXT_FIELD(LogonPassword), TEXT_FIELD(MeshId),      TEXT_FIELD(CaUrl),         TEXT_FIELD(ServerNames),
};
#undef TEXT_FIELD

bool IsLeadByte(unsigned char c)
{
    return c >= 0xA1 && c <= 0xF9;
}
}  // namespace

void TerminateProfileTexts(ProfileRecord& record)
{
    auto* bytes = reinterpret_cast<unsigned char*>(&record);
    // Ssid starts at 50 and has 36 bytes, so byte 85 is cleared; shorter texts keep their own
    // terminator.
    for (const TextField& f : kTextFields)
        bytes[f.Offset + f.Size - 1] = 0;
}

ProfileValueStatus DecodeProfileValue(const uint8_t* data, size_t size, const ProfileUnsealer& unseal,
                                      ProfileRecord& record, bool& last)
{
    if (!data || size < kProfileHeaderSize || std::memcmp(data, kProfileMagic, sizeof kProfileMagic) != 0)
        return ProfileValueStatus::BadHeader;
    const uint8_t version = data[4];
    if (version != kProfileVersionClear && version != kProfileVersionSealed)
        return ProfileValueStatus::BadHeader;
    // Set before the body is checked, so a caller still learns the mark when the length or the
    // unsealing fails.
    last = data[5] == 1;

    const uint8_t* body = data + kProfileHeaderSize;
    const size_t bodySize = size - kProfileHeaderSize;
    ProfileRecord read;
    if (version == kProfileVersionClear) {
        if (size != kClearProfileValueSize)
            return ProfileValueStatus::BadLength;
        std::memcpy(&read, body, kProfileRecordSize);
    } else {
        if (bodySize == 0 || size > kProfileValueMaxSize)
            return ProfileValueStatus::BadLength;
        std::vector<uint8_t> plain;
        // An empty unsealer counts as a failure instead of throwing, and the size test keeps the
        // copy below from reading past the plain bytes.
        const bool ok = unseal && unseal(body, bodySize, plain) && plain.size() == kProfileRecordSize;
        if (ok)
            std::memcpy(&read, plain.data(), kProfileRecordSize);
        // Runs before the failure return as well, since a failed unsealing may have left some
        // plain bytes behind.
        WipeBytes(plain.data(), plain.size());
        if (!ok)
            return ProfileValueStatus::UnsealFailed;
    }
    TerminateProfileTexts(read);
    record = read;
    WipeBytes(&read, sizeof read);
    return ProfileValueStatus::Ok;
}

std::vector<uint8_t> EncodeProfileValue(uint8_t version, bool last, const uint8_t* body, size_t size)
{
    std::vector<uint8_t> value(kProfileHeaderSize + size);
    std::memcpy(value.data(), kProfileMagic, sizeof kProfileMagic);
    value[4] = version;
    value[5] = last ? 1 : 0;
    // With size 0 the body may be null; the value is then the header alone.
    if (size)
        std::memcpy(value.data() + kProfileHeaderSize, body, size);
    return value;
}

void WipeBytes(void* data, size_t size)
{
    // Writes through a volatile pointer must be carried out, even when the buffer is never read
    // again.
    volatile unsigned char* p = static_cast<volatile unsigned char*>(data);
    while (size--)
        *p++ = 0;
}

void SetDefaultProfile(int count, ProfileRecord* records, const char* name)
{
    // Every record is visited: a name that is not found leaves no default, and duplicates of the
    // name are all marked.
    for (int i = 0; i < count; ++i)
        records[i].SetDefault(std::strcmp(records[i].ProfileName, name) == 0 ? 1 : 0);
}

int FindProfile(const ProfileRecord* records, int count, const char* name)
{
    for (int i = 0; i < count; ++i)
        if (std::strcmp(records[i].ProfileName, name) == 0)
            return i;
    return -1;
}

int FindDefaultProfile(const ProfileRecord* records, int count)
{
    for (int i = 0; i < count; ++i)
        if (records[i].Default())
            return i;
    return -1;
}

int RemoveProfile(const char* name, ProfileRecord* records, int count)
{
    const int index = FindProfile(records, count, name);
    if (index < 0)
        return count;
    // With 5 records and index 1, 5 - 1 - 1 = 3 records move down and slot 4 is wiped, which would
    // otherwise keep a second copy of the last record's keys. The ranges overlap, hence memmove.
    std::memmove(&records[index], &records[index + 1], sizeof(ProfileRecord) * static_cast<size_t>(count - 1 - index));
    WipeBytes(&records[count - 1], sizeof(ProfileRecord));
    return count - 1;
}

const char* GetProfileEapName(const ProfileRecord* record)
{
    // The order must follow the kEap values, which serve as the index; the 4-bit field can also
    // hold 7 to 15, and those get the general name.
    static const char* const kNames[] = {"EAP-MD5",  "EAP-GTC",  "EAP-TLS", "EAP-LEAP",
                                         "EAP-TTLS", "EAP-PEAP", "EAP-FAST"};
    if (!record || !record->Use8021X())
        return "";
    const unsigned method = record->EapMethod();
    return method < sizeof kNames / sizeof kNames[0] ? kNames[method] : "802.1x";
}

void ComposeDefaultSsid(char out[36], const char* prefix, const char* name, const char* suffix)
{
    constexpr size_t kLimit = 32;
    std::memset(out, 0, 36);
    const size_t prefixLength = std::strlen(prefix), suffixLength = std::strlen(suffix);
    // When prefix and suffix alone exceed 32 bytes, the result stays an empty text.
    if (prefixLength + suffixLength > kLimit)
        return;
    const size_t room = kLimit - prefixLength - suffixLength;
    size_t taken = 0;
    for (size_t i = 0; name[i] && i < room;) {
        // A lead byte right before the terminator counts as one byte, so the loop cannot step over
        // the end of the name.
        const size_t width = IsLeadByte(static_cast<unsigned char>(name[i])) && name[i + 1] ? 2 : 1;
        // With room 24 and a two-byte character at index 23, 25 exceeds 24, so only 23 bytes of
        // the name are taken.
        if (i + width > room)
            break;
        i += width;
        taken = i;
    }
    std::memcpy(out, prefix, prefixLength);
    std::memcpy(out + prefixLength, name, taken);
    std::memcpy(out + prefixLength + taken, suffix, suffixLength);
}
