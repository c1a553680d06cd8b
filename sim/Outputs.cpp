// The output arguments of the stand-ins' functions and the outputs texts of fault scripts
// (see Outputs.h): a table of layouts, a parser of places and values, and the writer.
#include "sim/Outputs.h"

#include "engine/VendorRecords.h"
#include "sim/World.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace sim {

namespace {

// ---- layouts ---------------------------------------------------------------------------

enum class Shape : uint8_t
{
    Integer,   // little-endian, Size 1, 2 or 4
    Bytes,     // text or raw bytes
    Record,
    Array,
};

// Declared ahead because the two structs point at each other: a record type lists its fields, and
// each field names its own type.
struct FieldInfo;

struct TypeInfo
{
    Shape Kind;
    // Total bytes, for arrays too, so an element count is Size / Element->Size. No separate count
    // is stored.
    uint32_t Size;
    const TypeInfo* Element = nullptr;   // Array
    const FieldInfo* Fields = nullptr;   // Record
    size_t FieldCount = 0;
};

struct FieldInfo
{
    const char* Name;
    // Counted from the start of the enclosing record; ParseItem adds these up as it steps into
    // nested places.
    uint32_t Offset;
    const TypeInfo* Type;
};

constexpr TypeInfo kU8{Shape::Integer, 1};
constexpr TypeInfo kU16{Shape::Integer, 2};
constexpr TypeInfo kI32{Shape::Integer, 4};
constexpr TypeInfo Bytes(uint32_t size)
{
    return {Shape::Bytes, size};
}
constexpr TypeInfo kBytes6 = Bytes(6);
constexpr TypeInfo kBytes8 = Bytes(8);
constexpr TypeInfo kBytes9 = Bytes(9);
constexpr TypeInfo kBytes13 = Bytes(13);
constexpr TypeInfo kBytes18 = Bytes(18);
constexpr TypeInfo kBytes20 = Bytes(20);
constexpr TypeInfo kBytes26 = Bytes(26);
constexpr TypeInfo kBytes32 = Bytes(32);
constexpr TypeInfo kBytes33 = Bytes(33);
constexpr TypeInfo kBytes50 = Bytes(50);
constexpr TypeInfo kBytes53 = Bytes(53);
constexpr TypeInfo kBytes64 = Bytes(64);
constexpr TypeInfo kBytes65 = Bytes(65);
constexpr TypeInfo kBytes100 = Bytes(100);
constexpr TypeInfo kBytes128 = Bytes(128);
constexpr TypeInfo kBytes256 = Bytes(256);
constexpr TypeInfo kBytes300 = Bytes(300);

// N comes from the array itself, so adding a row to a field table needs no count changed
// elsewhere. The result keeps a pointer to the rows, so they must outlive it, as the
// namespace-level tables do.
template <size_t N>
constexpr TypeInfo RecordOf(uint32_t size, const FieldInfo (&fields)[N])
{
    return {Shape::Record, size, nullptr, fields, N};
}
// Keeps the address of the element type, not a copy, so the element must be a named constant and
// not a temporary. Fifty names of 50 bytes give a Size of 2500.
constexpr TypeInfo ArrayOf(const TypeInfo& element, uint32_t count)
{
    return {Shape::Array, element.Size * count, &element};
}

constexpr TypeInfo kDisabledFlags = ArrayOf(kU8, 50);
constexpr TypeInfo kAdapterNames = ArrayOf(kBytes50, 50);
// Offsets follow the struct through offsetof, but the type beside each one states its size by
// hand. A field that changes length in the header needs its row changed here as well.
constexpr FieldInfo kAdapterListFields[] = {
    {"Count", offsetof(AdapterList, Count), &kI32},
    {"Disabled", offsetof(AdapterList, Disabled), &kDisabledFlags},
    {"Names", offsetof(AdapterList, Names), &kAdapterNames},
    {"DriverNames", offsetof(AdapterList, DriverNames), &kAdapterNames},
};
constexpr TypeInfo kAdapterList = RecordOf(sizeof(AdapterList), kAdapterListFields);

constexpr FieldInfo kSurveyFields[] = {
    {"NetworkType", offsetof(SiteSurveyEntry, NetworkType), &kU8},
    {"Ssid", offsetof(SiteSurveyEntry, Ssid), &kBytes33},
    {"Bssid", offsetof(SiteSurveyEntry, Bssid), &kBytes6},
    {"Signal", offsetof(SiteSurveyEntry, Signal), &kU8},
    {"Channel", offsetof(SiteSurveyEntry, Channel), &kU8},
    {"Privacy", offsetof(SiteSurveyEntry, Privacy), &kU8},
    {"SecurityInfo", offsetof(SiteSurveyEntry, SecurityInfo), &kI32},
    {"GroupCipher", offsetof(SiteSurveyEntry, GroupCipher), &kI32},
    {"PairwiseCipher", offsetof(SiteSurveyEntry, PairwiseCipher), &kI32},
    {"KeyManagement", offsetof(SiteSurveyEntry, KeyManagement), &kI32},
    {"WirelessMode", offsetof(SiteSurveyEntry, WirelessMode), &kI32},
    {"OfferedCombos", offsetof(SiteSurveyEntry, OfferedCombos), &kI32},
};
constexpr TypeInfo kSurveyEntry = RecordOf(sizeof(SiteSurveyEntry), kSurveyFields);
// The element size is sizeof the struct, tail padding included, so the step between entries
// matches that of a real C array.
constexpr TypeInfo kSurvey = ArrayOf(kSurveyEntry, 100);

// Four slots of 26 bytes, 104 in all; slot 2 begins 52 bytes into the field.
constexpr TypeInfo kWepKeySlots = ArrayOf(kBytes26, 4);
constexpr FieldInfo kCredentialFields[] = {
    {"Ssid", offsetof(WpsCredential, Ssid), &kBytes32},
    {"AuthenticationType", offsetof(WpsCredential, AuthenticationType), &kI32},
    {"EncryptionType", offsetof(WpsCredential, EncryptionType), &kI32},
    {"NetworkKey", offsetof(WpsCredential, NetworkKey), &kBytes65},
    {"WepKeys", offsetof(WpsCredential, WepKeys), &kWepKeySlots},
    {"NetworkKeyIndex", offsetof(WpsCredential, NetworkKeyIndex), &kU16},
    {"WepKeySize", offsetof(WpsCredential, WepKeySize), &kI32},
};
constexpr TypeInfo kCredential = RecordOf(sizeof(WpsCredential), kCredentialFields);

constexpr FieldInfo kDeviceInfoFields[] = {
    {"NicGuid", offsetof(PendraskDeviceInfo, NicGuid), &kBytes50},
};
constexpr TypeInfo kDeviceInfo = RecordOf(sizeof(PendraskDeviceInfo), kDeviceInfoFields);

constexpr FieldInfo kIpRecordFields[] = {
    {"Ip", offsetof(OstrelIpRecord, Ip), &kBytes20},
    {"Gateway", offsetof(OstrelIpRecord, Gateway), &kBytes20},
    {"Mask", offsetof(OstrelIpRecord, Mask), &kBytes20},
    {"Ip2", offsetof(OstrelIpRecord, Ip2), &kBytes20},
    {"Gateway2", offsetof(OstrelIpRecord, Gateway2), &kBytes20},
    {"Mask2", offsetof(OstrelIpRecord, Mask2), &kBytes20},
    {"Selector", offsetof(OstrelIpRecord, Selector), &kBytes20},
};
constexpr TypeInfo kIpRecord = RecordOf(sizeof(OstrelIpRecord), kIpRecordFields);

constexpr FieldInfo kConnectionFields[] = {
    {"ConnectionName", offsetof(IcsConnectionEntry, ConnectionName), &kBytes128},
    {"DeviceName", offsetof(IcsConnectionEntry, DeviceName), &kBytes128},
    {"Characteristics", offsetof(IcsConnectionEntry, Characteristics), &kI32},
    {"Status", offsetof(IcsConnectionEntry, Status), &kI32},
    {"Shared", offsetof(IcsConnectionEntry, Shared), &kU8},
};
constexpr TypeInfo kConnection = RecordOf(sizeof(IcsConnectionEntry), kConnectionFields);
constexpr TypeInfo kConnections = ArrayOf(kConnection, 10);

// The driver's channel list answer and the service's profile document.
constexpr TypeInfo kBytes2 = Bytes(2);
constexpr TypeInfo kBytes63 = Bytes(63);
constexpr TypeInfo kBytes2201 = Bytes(2201);
// The offsets are literal as no struct is used: one count byte, then 63 bytes, which together make
// the 64 given as the record's size.
constexpr FieldInfo kChannelAnswerFields[] = {
    {"Count", 0, &kU8},
    {"Channels", 1, &kBytes63},
};
constexpr TypeInfo kChannelAnswer = RecordOf(64, kChannelAnswerFields);
// Two bytes per UTF-16 unit, one unit short of kMaxProfileXml, so an edit cannot reach the last
// unit.
constexpr TypeInfo kProfileDocument = Bytes(2 * (kMaxProfileXml - 1));

// A row is found by function and argument together, since the same argument name, such as "ssid",
// appears under several functions.
struct OutputInfo
{
    const char* Function;
    const char* Argument;
    const TypeInfo* Type;
};

// Every output argument of the stand-ins, at the size the stand-in writes at most.
constexpr OutputInfo kOutputs[] = {
    {"QV_GetAdapterList", "list", &kAdapterList},
    {"QV_GetDriverPath", "path", &kBytes300},
    {"QV_GetMacAddress", "mac", &kBytes6},
    {"QV_GetMacAddressString", "text", &kBytes18},
    {"QV_GetStatusLinkInfo", "state", &kI32},
    {"QV_GetStatusLinkInfo", "type", &kI32},
    {"QV_GetStatusLinkInfo", "ssid", &kBytes33},
    {"QV_GetStatusLinkInfo", "bssid", &kBytes6},
    {"QV_GetStatusSignalInfo", "strength", &kI32},
    {"QV_GetStatusSignalInfo", "link", &kI32},
    {"QV_GetStatusSecurityInfo", "encryption", &kI32},
    {"QV_GetStatusSecurityInfo", "second", &kI32},
    {"QV_GetStatusChannelInfo", "first", &kI32},
    {"QV_GetStatusChannelInfo", "channel", &kI32},
    {"QV_GetSSID", "ssid", &kBytes33},
    {"QV_GetChannelList", "channels", &kBytes64},
    {"QV_GetRates", "a", &kI32},
    {"QV_GetRates", "b", &kI32},
    {"QV_GetRates", "c", &kI32},
    {"QV_GetRates", "d", &kI32},
    {"QV_GetRates", "e", &kI32},
    {"QV_GetLoginInfo", "user", &kBytes100},
    {"QV_GetLoginInfo", "password", &kBytes100},
    {"QV_GetLoginInfo", "domain", &kBytes100},
    {"QV_SiteSurveyEx", "entries", &kSurvey},
    {"QV_GEN_PIN", "pin", &kBytes9},
    {"QV_GetPIN_WS2", "buffer", &kBytes8},
    {"QV_WSC_Connect", "credential", &kCredential},
    {"QV_WSC_Connect", "status", &kI32},
    {"QV_WSC_Connect", "name", &kBytes33},
    {"QV_GetMeshID", "meshId", &kBytes33},
    {"QV_CertUrlWin32String", "text", &kBytes256},
    {"QV_Get_Cert_CA_URL", "url", &kBytes100},
    {"QV_Get_Cert_CA_URL", "length", &kI32},
    {"QV_Passphrase64", "keys", &kBytes53},
    {"QV_Passphrase128", "key", &kBytes13},
    {"GetDeviceInfo", "record", &kDeviceInfo},
    {"EnumDevicesChange", "selected", &kU8},
    {"EnumDevicesChange", "unplugged", &kU8},
    {"GetIpInformation", "record", &kIpRecord},
    {"VimburyOrd1", "entries", &kConnections},
    {"VimburyOrd1", "count", &kI32},
    {"VimburyOrd3", "sharing", &kU8},
    {"VimburyOrd3", "adapterSide", &kBytes50},
    {"VimburyOrd3", "publicSide", &kBytes128},
    {"VimburyOrd4", "name", &kBytes128},
    {"Get_Hi_Speed_Adapter", "info", &kBytes32},
    {"Get_Hi_Speed_Adapter", "name", &kBytes128},

    // The Native Wi-Fi service: the document WlanGetProfile returns (UTF-16, within the
    // stored document's length; its NUL stays), and the answers of the Wi-Fi Direct driver's commands under their fault
    // names ("Ihv.0E", "Oid.FF0101BC"; a port's "@n" names the same arguments): the answer
    // and the byte count returned.
    {"WlanGetProfile", "document", &kProfileDocument},
    {"Ihv.01", "output", &kU8},
    {"Ihv.01", "returned", &kI32},
    {"Ihv.07", "output", &kU8},
    {"Ihv.07", "returned", &kI32},
    {"Ihv.0D", "output", &kI32},
    {"Ihv.0D", "returned", &kI32},
    {"Ihv.0E", "output", &kChannelAnswer},
    {"Ihv.0E", "returned", &kI32},
    {"Ihv.10", "output", &kBytes6},
    {"Ihv.10", "returned", &kI32},
    {"Ihv.12", "output", &kU8},
    {"Ihv.12", "returned", &kI32},
    {"Ihv.14", "output", &kU8},
    {"Ihv.14", "returned", &kI32},
    {"Ihv.16", "output", &kI32},
    {"Ihv.16", "returned", &kI32},
    {"Ihv.18", "output", &kBytes33},
    {"Ihv.18", "returned", &kI32},
    {"Ihv.1E", "output", &kBytes33},
    {"Ihv.1E", "returned", &kI32},
    {"Ihv.20", "output", &kBytes2},
    {"Ihv.20", "returned", &kI32},
    {"Ihv.21", "output", &kBytes2201},
    {"Ihv.21", "returned", &kI32},
    {"Ihv.23", "output", &kBytes6},
    {"Ihv.23", "returned", &kI32},
    {"Oid.FF0101BC", "output", &kChannelAnswer},
    {"Oid.FF0101BC", "returned", &kI32},
};

// A driver command's fault name without its port: "Ihv.0E@2" has the arguments of "Ihv.0E".
std::string WithoutPort(const char* function)
{
    std::string name = function;
    // Only a final '@' followed by nothing but digits is cut. "Ihv.0E@" and "Ihv.0E@x" stay whole
    // and so match no row of the table.
    size_t at = name.rfind('@');
    if (at != std::string::npos && at + 1 < name.size() &&
        name.find_first_not_of("0123456789", at + 1) == std::string::npos)
        name.erase(at);
    return name;
}

// The pointer leads into the constant table and stays valid for the whole run. Null means the pair
// is not listed, which ParseItem reports as an error and OutputSize turns into 0.
const OutputInfo* FindOutput(const char* function, const std::string& argument)
{
    const std::string name = WithoutPort(function);
    for (const OutputInfo& o : kOutputs)
        if (name == o.Function && argument == o.Argument)
            return &o;
    return nullptr;
}

// ---- items ---------------------------------------------------------------------------

// One item resolved: the bytes to write at an offset of the argument.
struct Edit
{
    // Names the argument the bytes belong to, so that ApplyOutputs can pick out the edits for the
    // one buffer it was handed.
    std::string Argument;
    uint32_t Offset = 0;
    std::vector<uint8_t> Bytes;
};

// Succeeds only if the number uses up the whole text, so "12a" is refused. On failure out is left
// alone, which lets callers preset a value such as -1.
bool ParseInteger(const std::string& text, long long& out)
{
    if (text.empty())
        return false;
    const char* begin = text.c_str();
    char* end = nullptr;
    // The base is chosen here and not left to strtoll's base 0, so a leading zero does not mean
    // octal: "010" is ten and "0x10" is sixteen. A sign before "0x" is refused, as the decimal
    // parse stops at the x.
    bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    long long value = hex ? static_cast<long long>(std::strtoull(begin + 2, &end, 16)) : std::strtoll(begin, &end, 10);
    if (!end || *end || end == begin || (hex && end == begin + 2))
        return false;
    out = value;
    return true;
}

// Spaces are dropped before pairing, so "0 1 02" reads the same as "0102". An odd number of digits
// fails, and no digits at all succeed with no bytes. After a bad pair out may already hold earlier
// bytes, so a caller must discard it on failure.
bool ParseHexBytes(const std::string& text, std::vector<uint8_t>& out)
{
    std::string digits;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            digits += c;
    if (digits.size() % 2)
        return false;
    for (size_t i = 0; i < digits.size(); i += 2) {
        if (!std::isxdigit(static_cast<unsigned char>(digits[i])) || !std::isxdigit(static_cast<unsigned char>(digits[i + 1])))
            return false;
        out.push_back(static_cast<uint8_t>(std::strtoul(digits.substr(i, 2).c_str(), nullptr, 16)));
    }
    return true;
}

// "text" with \xHH, \" and \\ escapes, and its NUL.
bool ParseQuoted(const std::string& text, std::vector<uint8_t>& out)
{
    // The length test comes first so that a lone quote cannot serve as both the opening and the
    // closing one.
    if (text.size() < 2 || text.front() != '"' || text.back() != '"')
        return false;
    for (size_t i = 1; i + 1 < text.size(); ++i) {
        char c = text[i];
        if (c != '\\') {
            out.push_back(static_cast<uint8_t>(c));
            continue;
        }
        // Here the backslash sits right before the closing quote, so it has no character to
        // escape.
        if (i + 2 >= text.size())
            return false;
        char e = text[++i];
        // Now i is on the x. Requiring i + 3 to be inside the text keeps both digits ahead of the
        // closing quote. Exactly two digits are taken: \x41B gives the byte 41 and then the letter
        // B.
        if (e == 'x' && i + 3 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out.push_back(static_cast<uint8_t>(std::strtoul(text.substr(i + 1, 2).c_str(), nullptr, 16)));
            i += 2;
        } else if (e == '"' || e == '\\') {
            out.push_back(static_cast<uint8_t>(e));
        } else {
            return false;
        }
    }
    // The NUL counts towards the size check in ParseItem: an 18-byte text argument takes at most
    // 17 characters, and "" writes a single zero byte.
    out.push_back(0);
    return true;
}

// Splits at ';' and line ends outside quotes.
std::vector<std::string> SplitItems(const std::string& text)
{
    std::vector<std::string> items;
    std::string item;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // An escaped pair is copied as it stands, so \" does not end the quoted part and a ';'
        // after it does not split the item. ParseQuoted decodes the escapes later.
        if (quoted && c == '\\' && i + 1 < text.size()) {
            item += c;
            item += text[++i];
            continue;
        }
        if (c == '"')
            quoted = !quoted;
        if (!quoted && (c == ';' || c == '\n' || c == '\r')) {
            // Blank items are dropped, so a CR LF pair, a doubled ';' or an empty line adds
            // nothing.
            if (!TrimText(item).empty())
                items.push_back(TrimText(item));
            item.clear();
            continue;
        }
        item += c;
    }
    // The last item usually has no separator after it and would be lost without this.
    if (!TrimText(item).empty())
        items.push_back(TrimText(item));
    return items;
}

// Resolves "argument.Field[3]@n=value" of the function into an edit.
std::string ParseItem(const char* function, const std::string& item, Edit& edit)
{
    // The first '=' is the divider; a place never holds one, while quoted text after it may.
    size_t eq = item.find('=');
    if (eq == std::string::npos)
        return "expected place=value: " + item;
    std::string place = TrimText(item.substr(0, eq));
    std::string value = TrimText(item.substr(eq + 1));
    size_t p = 0;
    // The argument name ends at the first character that is not a letter, digit or underscore,
    // normally '.', '[' or '@'. The loop below picks up from there.
    while (p < place.size() && (std::isalnum(static_cast<unsigned char>(place[p])) || place[p] == '_'))
        ++p;
    edit.Argument = place.substr(0, p);
    const OutputInfo* output = FindOutput(function, edit.Argument);
    if (!output)
        return std::string(function) + " has no output argument " + edit.Argument;
    // These three describe the place reached so far: its layout, where it starts within the
    // argument, and how many bytes may be written from there. For "credential.WepKeys[2]" they end
    // as a 26-byte text, the offset of WepKeys plus 52, and 26.
    const TypeInfo* type = output->Type;
    uint32_t offset = 0, size = type->Size;
    bool raw = false;  // after @n: plain bytes
    while (p < place.size()) {
        char c = place[p];
        if (c == '.' && !raw && type->Kind == Shape::Record) {
            size_t start = ++p;
            while (p < place.size() && (std::isalnum(static_cast<unsigned char>(place[p])) || place[p] == '_'))
                ++p;
            std::string name = place.substr(start, p - start);
            const FieldInfo* field = nullptr;
            for (size_t i = 0; i < type->FieldCount; ++i)
                if (name == type->Fields[i].Name)
                    field = &type->Fields[i];
            if (!field)
                return "no field " + name + " in " + place;
            offset += field->Offset;
            type = field->Type;
            size = type->Size;
        } else if (c == '[' && !raw && type->Kind == Shape::Array) {
            size_t close = place.find(']', p);
            // Stays -1 unless the parse succeeds. The bound comes from the layout: Names has 2500
            // / 50 = 50 elements, so [49] is the last one accepted.
            long long index = -1;
            if (close == std::string::npos || !ParseInteger(place.substr(p + 1, close - p - 1), index) || index < 0 ||
                static_cast<uint64_t>(index) >= type->Size / type->Element->Size)
                return "bad index in " + place;
            // The step to the element type must come before the multiplication, which needs the
            // size of one element and not of the whole array.
            type = type->Element;
            offset += static_cast<uint32_t>(index) * type->Size;
            size = type->Size;
            p = close + 1;
        } else if (c == '@' && !raw) {
            long long at = -1;
            // An offset equal to the size is refused too, so at least one byte is left to write.
            // "mac@4" leaves 2 of the 6 bytes.
            if (!ParseInteger(place.substr(p + 1), at) || at < 0 || at >= size)
                return "bad offset in " + place;
            offset += static_cast<uint32_t>(at);
            size -= static_cast<uint32_t>(at);
            // From here the layout no longer applies, so a plain number is refused below because
            // its width would be unknown. Zero, hex and quoted text still work. The whole rest of
            // the place was read as the offset, so nothing may follow @n.
            raw = true;
            p = place.size();
        } else {
            return "bad place " + place;
        }
    }
    std::vector<uint8_t>& bytes = edit.Bytes;
    long long number = 0;
    if (value == "zero") {
        // Fills all that is left of the place, even a whole record or array: "ssid@10=zero" clears
        // the last 23 of 33 bytes.
        bytes.assign(size, 0);
    } else if (value.compare(0, 4, "hex:") == 0) {
        if (!ParseHexBytes(value.substr(4), bytes))
            return "bad hex in " + item;
    } else if (!value.empty() && value[0] == '"') {
        if (!ParseQuoted(value, bytes))
            return "bad text in " + item;
    } else if (ParseInteger(value, number) && !raw && type->Kind == Shape::Integer) {
        // The range joins the signed and unsigned readings of the width: one byte takes -128 to
        // 255, two bytes -32768 to 65535. So -1 and 255 both write FF into one byte.
        long long low = type->Size == 4 ? INT32_MIN : -(1LL << (8 * type->Size - 1));
        long long high = type->Size == 4 ? UINT32_MAX : (1LL << (8 * type->Size)) - 1;
        if (number < low || number > high)
            return "value out of range in " + item;
        // The low byte goes first whatever the host's byte order: 258 in two bytes becomes 02 01.
        // The unsigned cast makes a negative number shift as two's complement, so -2 becomes FE
        // FF.
        for (uint32_t i = 0; i < type->Size; ++i)
            bytes.push_back(static_cast<uint8_t>(static_cast<unsigned long long>(number) >> (8 * i)));
    } else {
        return "bad value in " + item;
    }
    // A shorter value is fine; the bytes of the place beyond it keep what they held.
    if (bytes.size() > size)
        return "value does not fit in " + item;
    // Set only on success. After an error the edit may be half filled, and both callers drop it.
    edit.Offset = offset;
    return "";
}

}  // namespace

// Resolves each item as ApplyOutputs would but writes nothing, and returns the first error, or an
// empty string if all items resolve. This is where a bad script gets a message, as ApplyOutputs
// passes over such items silently.
std::string CheckOutputs(const char* function, const std::string& outputs)
{
    for (const std::string& item : SplitItems(outputs)) {
        Edit edit;
        std::string error = ParseItem(function, item, edit);
        if (!error.empty())
            return error;
    }
    return "";
}

// Writes the items meant for one argument, so a function with several outputs needs one call for
// each. Items run in text order and later ones overwrite earlier ones: "mac=zero; mac@5=hex:01"
// leaves five zeros and 01.
void ApplyOutputs(const char* function, const std::string& outputs, const char* argument, void* buffer, size_t size)
{
    if (outputs.empty() || !buffer)
        return;
    // The smaller of the caller's size and the layout's size wins. A pair missing from the table
    // has size 0, so nothing is written for it.
    size = std::min(size, OutputSize(function, argument));
    uint8_t* out = static_cast<uint8_t*>(buffer);
    for (const std::string& item : SplitItems(outputs)) {
        Edit edit;
        if (!ParseItem(function, item, edit).empty() || edit.Argument != argument)
            continue;
        // Must precede the subtraction below, which is unsigned and would wrap to a huge length.
        if (edit.Offset >= size)
            continue;
        // A value that fits the layout can still be longer than the caller's buffer, and is then
        // cut: six bytes for a four-byte buffer write the first four.
        size_t n = std::min(edit.Bytes.size(), size - edit.Offset);
        std::memcpy(out + edit.Offset, edit.Bytes.data(), n);
    }
}

// Gives the layout's full size, the same for a command with or without its "@n" port, and 0 for a
// pair that is not in the table.
size_t OutputSize(const char* function, const char* argument)
{
    const OutputInfo* output = FindOutput(function, argument);
    return output ? output->Type->Size : 0;
}

}  // namespace sim
