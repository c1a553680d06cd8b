// The rules of the simulated Native Wi-Fi service and of the Wi-Fi Direct driver: profiles,
// connections, the hosted network, the notification queue and the driver's command table.
#include "sim/WlanWorld.h"

#include "engine/VendorRecords.h"
#include "sim/Outputs.h"
#include "sim/World.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

namespace sim {

namespace {

// Keeps the simulated state in one WlanWorld of fixed tables and moves it by explicit calls, with
// time passed in as a number. ClearWlanWorld comes first, FinishWlanWorld after the interfaces are
// described, then AdvanceWlan whenever the clock reaches NextWlanDue. Requests such as ConnectWlan
// and HostedForceStart set a due time that AdvanceWlan later turns into a state change. Changes
// are reported through PostWlanEvent, which stores headers and payloads in two rings.
// DriverControl logs each request, checks its header, and lets a scripted fault step replace or
// reshape the answer.
void PutU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Byte order is written out by hand so that the simulated structures are little-endian on every
// host.
void PutU16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// The top byte is widened to unsigned before the shift, because shifting a set high bit into a
// signed int would overflow it.
uint32_t GetU32(const uint8_t* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Counts UTF-16 units up to the terminator, but never reads more than max of them. A null pointer
// counts as empty, and a result equal to max means that no terminator was found in that range.
size_t Length16(const char16_t* s, size_t max)
{
    size_t n = 0;
    while (s && n < max && s[n])
        ++n;
    return n;
}

// Case matters, and null equals the empty string because both have length 0. Comparison stops at
// 256 units, the buffer size used for profile names here.
bool Equal16(const char16_t* a, const char16_t* b)
{
    size_t n = Length16(a, 256);
    return n == Length16(b, 256) && std::equal(a, a + n, b);
}

// Truncates to size - 1 units and terminates the result, so size must be at least 1. A null input
// gives an empty string.
void Copy16(char16_t* out, size_t size, const char16_t* in)
{
    size_t n = std::min(Length16(in, size), size - 1);
    std::copy(in, in + n, out);
    out[n] = 0;
}

// Encodes UTF-16 as UTF-8, which decides how many bytes an SSID takes. U+00E9 becomes C3 A9, so
// one character can use two of the 32 SSID bytes.
std::string Utf8(const char16_t* s, size_t n)
{
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        uint32_t c = s[i];
        // A high surrogate is joined with the low one behind it, and i moves past both: D83D DE00
        // gives 10000 + (3D << 10) + 200 = 1F600 hex. A surrogate without its partner falls
        // through and is encoded as three bytes.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | c >> 18);
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// ---- the profile document ------------------------------------------------------------------

struct XmlNode
{
    std::u16string Name;
    // Character data directly inside the element, with entities resolved. Pieces before and after
    // child elements are joined, and surrounding space is kept for the caller to trim.
    std::u16string Text;
    std::vector<XmlNode> Children;

    // Returns the first child with this exact name, or null; later duplicates are ignored. The
    // name is widened byte by byte, so it has to be ASCII. The pointer lives as long as the tree
    // is unchanged.
    const XmlNode* Child(const char* name) const
    {
        for (const XmlNode& c : Children)
            if (c.Name == std::u16string(name, name + std::strlen(name)))
                return &c;
        return nullptr;
    }
};

// A strict reader of the XML that profile documents use: elements, attributes, character data
// with the predefined and numeric entities, comments and the declaration.
class XmlReader
{
public:
    // Keeps pointers into the caller's text, which must outlive the reader. No terminator is
    // needed, since reads are checked against the end.
    XmlReader(const char16_t* text, size_t length) : m_p(text), m_end(text + length) {}

    // Accepts exactly one root element, with space and comments around it. Anything left after
    // that makes the whole document fail, and root may then be partly filled.
    bool ReadDocument(XmlNode& root)
    {
        // A byte order mark is allowed only as the very first unit.
        if (m_p < m_end && *m_p == 0xFEFF)
            ++m_p;
        SkipSpace();
        // The declaration is skipped unread up to its closing mark, so an encoding named there has
        // no effect: the text is already UTF-16.
        if (Starts(u"<?xml")) {
            while (m_p < m_end && !Starts(u"?>"))
                ++m_p;
            if (m_p == m_end)
                return false;
            m_p += 2;
        }
        if (!SkipMisc() || !ReadElement(root, 0) || !SkipMisc())
            return false;
        return m_p == m_end;
    }

private:
    // Looks ahead without moving the position; text that ends inside the pattern counts as no
    // match.
    bool Starts(const char16_t* s) const
    {
        const char16_t* p = m_p;
        for (; *s; ++s, ++p)
            if (p == m_end || *p != *s)
                return false;
        return true;
    }
    static bool IsSpace(char16_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    // Every unit above 7F is accepted, surrogates included, so names outside ASCII pass without a
    // table of letters.
    static bool IsNameChar(char16_t c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == ':' || c == '-' || c == '.' || c > 0x7F;
    }
    void SkipSpace()
    {
        while (m_p < m_end && IsSpace(*m_p))
            ++m_p;
    }
    // Space and comments between elements.
    bool SkipMisc()
    {
        for (;;) {
            SkipSpace();
            if (!Starts(u"<!--"))
                return true;
            // An unclosed comment runs to the end of the text and fails the document.
            while (m_p < m_end && !Starts(u"-->"))
                ++m_p;
            if (m_p == m_end)
                return false;
            m_p += 3;
        }
    }
    bool ReadName(std::u16string& name)
    {
        const char16_t* start = m_p;
        while (m_p < m_end && IsNameChar(*m_p))
            ++m_p;
        name.assign(start, m_p);
        // Digits, '-' and '.' may continue a name but not begin it, and an empty name is refused.
        // Markup such as a CDATA section therefore fails here, because '!' is no name character.
        return !name.empty() && !(name[0] >= '0' && name[0] <= '9') && name[0] != '-' && name[0] != '.';
    }
    // An entity after '&', appended to out.
    bool ReadEntity(std::u16string& out)
    {
        const char16_t* semi = m_p;
        // The search for the semicolon gives up after 12 units, so a stray '&' in long text fails
        // quickly.
        while (semi < m_end && *semi != ';' && semi - m_p < 12)
            ++semi;
        if (semi == m_end || *semi != ';')
            return false;
        std::u16string name(m_p, semi);
        m_p = semi + 1;
        static const struct
        {
            const char16_t* Name;
            char16_t Char;
        } named[] = {{u"amp", '&'}, {u"lt", '<'}, {u"gt", '>'}, {u"quot", '"'}, {u"apos", '\''}};
        for (const auto& n : named)
            if (name == n.Name) {
                out += n.Char;
                return true;
            }
        if (name.size() < 2 || name[0] != '#')
            return false;
        // Only a lower-case x marks the hexadecimal form, as XML requires, while the digits may
        // have either case. For example, #x41 and #65 both give 'A'.
        bool hex = name[1] == 'x';
        size_t i = hex ? 2 : 1;
        if (i == name.size())
            return false;
        uint32_t value = 0;
        for (; i < name.size(); ++i) {
            char16_t c = name[i];
            int d = c >= '0' && c <= '9' ? c - '0' : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (d < 0)
                return false;
            value = value * (hex ? 16 : 10) + d;
            // Checked after each digit, so value stays small enough that the next multiplication
            // cannot overflow.
            if (value > 0x10FFFF)
                return false;
        }
        // Zero would end strings early in later code, and a surrogate is not a character by
        // itself.
        if (value == 0 || (value >= 0xD800 && value < 0xE000))
            return false;
        if (value >= 0x10000) {
            // Code points above FFFF are split into a pair: 1F600 minus 10000 is F600, whose upper
            // ten bits give D83D and lower ten bits DE00.
            value -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (value >> 10));
            out += static_cast<char16_t>(0xDC00 + (value & 0x3FF));
        } else {
            out += static_cast<char16_t>(value);
        }
        return true;
    }
    // Checks the attributes and throws their values away, because the profile reader uses elements
    // alone. It consumes the end of the tag and sets empty when the element closed itself and has
    // no content to read.
    bool ReadAttributes(bool& empty)
    {
        for (;;) {
            // Remembered before the space is skipped, since an attribute has to be separated from
            // whatever precedes it: a="1"b="2" is refused.
            bool spaced = m_p < m_end && IsSpace(*m_p);
            SkipSpace();
            if (m_p == m_end)
                return false;
            if (*m_p == '>') {
                ++m_p;
                empty = false;
                return true;
            }
            if (Starts(u"/>")) {
                m_p += 2;
                empty = true;
                return true;
            }
            std::u16string name, value;
            if (!spaced || !ReadName(name))
                return false;
            SkipSpace();
            if (m_p == m_end || *m_p++ != '=')
                return false;
            SkipSpace();
            if (m_p == m_end || (*m_p != '"' && *m_p != '\''))
                return false;
            char16_t quote = *m_p++;
            while (m_p < m_end && *m_p != quote) {
                if (*m_p == '<')
                    return false;
                // The position moves past the '&' before ReadEntity runs, which expects to start
                // on the entity's first character.
                if (*m_p++ == '&' && !ReadEntity(value))
                    return false;
            }
            if (m_p == m_end)
                return false;
            ++m_p;
        }
    }
    // Reads one element and, by recursion, its children, leaving the position just behind the
    // closing tag. A failure anywhere is passed up and ends the whole read.
    bool ReadElement(XmlNode& node, int depth)
    {
        // The root has depth 0, so 17 nested levels are accepted. The limit bounds the recursion
        // for deeply nested input.
        if (depth > 16 || m_p == m_end || *m_p != '<')
            return false;
        ++m_p;
        bool empty = false;
        if (!ReadName(node.Name) || !ReadAttributes(empty))
            return false;
        if (empty)
            return true;
        for (;;) {
            if (m_p == m_end)
                return false;
            // The closing tag is tested before the general '<' case, which would otherwise try to
            // read it as a child.
            if (Starts(u"</")) {
                m_p += 2;
                std::u16string close;
                if (!ReadName(close) || close != node.Name)
                    return false;
                SkipSpace();
                if (m_p == m_end || *m_p++ != '>')
                    return false;
                return true;
            }
            if (Starts(u"<!--")) {
                if (!SkipMisc())
                    return false;
                continue;
            }
            if (*m_p == '<') {
                // The child is built in place. The reference from back() stays valid during the
                // recursion, because deeper calls add to the child's own list and not to this one.
                node.Children.emplace_back();
                if (!ReadElement(node.Children.back(), depth + 1))
                    return false;
                continue;
            }
            if (*m_p == '&') {
                ++m_p;
                if (!ReadEntity(node.Text))
                    return false;
                continue;
            }
            // A bare '>' is refused in text and has to be written as an entity.
            if (*m_p == '>')
                return false;
            node.Text += *m_p++;
        }
    }

    const char16_t* m_p;
    const char16_t* m_end;
};

// Each unit outside ASCII becomes '?', which keeps the length and makes a later hex digit check
// fail instead of passing altered text.
std::string Ascii(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// Strips the four XML space characters at both ends; text of nothing but space becomes empty.
std::u16string Trimmed(const std::u16string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n'))
        --e;
    return s.substr(b, e - b);
}

// Follows one child name per step from root and gives null as soon as a step is missing, so
// optional parts can be looked up in a single call.
const XmlNode* Path(const XmlNode& root, std::initializer_list<const char*> names)
{
    const XmlNode* n = &root;
    for (const char* name : names)
        if (!(n = n->Child(name)))
            return nullptr;
    return n;
}

bool HexDigits(const std::string& s, size_t count)
{
    return s.size() == count && std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// Valid for hex digits only, so callers check first. Setting bit 20 hex folds case: 'B' becomes
// 'b', which gives 1 + 10 = 11.
int HexValue(char c)
{
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

// ---- events ----------------------------------------------------------------------------------

void WriteRing(WlanWorld& w, uint64_t pos, const uint8_t* data, uint32_t size)
{
    // pos counts the bytes ever written, and the remainder is the place in the ring. Data crossing
    // the end is split in two, with the second copy empty otherwise. size must not exceed the
    // ring.
    uint32_t at = static_cast<uint32_t>(pos % kWlanEventRing);
    uint32_t first = std::min(size, kWlanEventRing - at);
    std::memcpy(w.EventData + at, data, first);
    std::memcpy(w.EventData, data + first, size - first);
}

// WLAN_MSM_NOTIFICATION_DATA, 580 bytes.
std::vector<uint8_t> MsmData(const WlanConnection& c, const uint8_t peer[6])
{
    std::vector<uint8_t> d(580);
    // Stopping at 255 units leaves the last unit of the 256-unit name field zero, as its
    // terminator.
    size_t n = Length16(c.ProfileName, 255);
    for (size_t i = 0; i < n; ++i)
        PutU16(&d[4 + 2 * i], c.ProfileName[i]);
    PutU32(&d[516], c.SsidLength);
    // The field has room for 32 bytes before the next value at 552, so SsidLength must already be
    // within that limit.
    std::memcpy(&d[520], c.Ssid, c.SsidLength);
    PutU32(&d[552], 1);              // infrastructure
    std::memcpy(&d[556], peer, 6);
    PutU32(&d[564], n ? 1 : 0);      // security enabled for our profiles
    PutU32(&d[568], 1);
    return d;
}

void PostHostedState(WlanWorld& w, uint32_t from, uint32_t to, uint32_t reason, uint64_t now)
{
    uint8_t d[12];
    PutU32(d, from);
    PutU32(d + 4, to);
    PutU32(d + 8, reason);
    // Without a chosen interface the event carries an all-zero GUID, since PostWlanEvent copies 16
    // bytes in any case.
    const WlanInterface* i = w.Hosted.Interface >= 0 ? &w.Interfaces[w.Hosted.Interface] : nullptr;
    static const uint8_t none[16] = {};
    PostWlanEvent(w, kSourceHosted, kHostedStateChange, i ? i->Guid : none, d, sizeof d, now);
}

void PostPeerChange(WlanWorld& w, const uint8_t mac[6], bool join, uint64_t now)
{
    uint8_t d[28] = {};
    std::memcpy(d, mac, 6);
    // Two 12-byte states follow each other, before and after, each a MAC and a flag. A join goes
    // from 0 to 1 and a departure from 1 to 0; the reason fills the last four bytes.
    PutU32(d + 8, join ? 0 : 1);
    std::memcpy(d + 12, mac, 6);
    PutU32(d + 20, join ? 1 : 0);
    PutU32(d + 24, join ? kHostedReasonPeerArrived : kHostedReasonPeerDeparted);
    const WlanInterface* i = w.Hosted.Interface >= 0 ? &w.Interfaces[w.Hosted.Interface] : nullptr;
    static const uint8_t none[16] = {};
    PostWlanEvent(w, kSourceHosted, kHostedPeerStateChange, i ? i->Guid : none, d, sizeof d, now);
}

void PostDriverState(WlanWorld& w, WlanInterface& i, uint32_t subState, uint64_t now)
{
    // The field is set before the event is queued, so the state already agrees with what the event
    // reports.
    i.SubState = subState;
    uint8_t d[4];
    PutU32(d, subState);
    RaiseDriverEvent(w, i.Guid, 0xFF000019, d, 4, now);
}

void PostDriverRole(WlanWorld& w, WlanInterface& i, uint32_t role, uint64_t now)
{
    i.Role = role;
    uint8_t d[4];
    PutU32(d, role);
    RaiseDriverEvent(w, i.Guid, 0xFF00001E, d, 4, now);
}

// ---- connections -----------------------------------------------------------------------------

bool ProfileMatches(const WlanProfile& p, const Network& n)
{
    // Lengths are compared before the bytes, so memcmp covers the same number on both sides. An
    // SSID that is merely a prefix of another does not match.
    if (!n.Used || !n.InRange || n.Type != 1 || n.Refuse || n.SsidLength != p.SsidLength ||
        std::memcmp(n.Ssid, p.Ssid, p.SsidLength) != 0)
        return false;
    // The network must use a pre-shared key and offer both WPA2 and AES, whatever authentication
    // the profile's document named.
    if (n.Kind != Security::Psk || !(n.Families & kFamilyWpa2) || !(n.Ciphers & kCipherBitAes))
        return false;
    // The test for a non-empty passphrase keeps a network that has none from matching a profile
    // whose key is empty.
    if (p.KeyIsPassphrase)
        return n.Passphrase[0] && std::strcmp(n.Passphrase, p.Key) == 0;
    uint8_t psk[32];
    // The 64 digits are packed two per byte before the comparison. ParseProfileDocument has
    // checked that they are hex, which HexValue relies on.
    for (int i = 0; i < 32; ++i)
        psk[i] = static_cast<uint8_t>(HexValue(p.Key[2 * i]) << 4 | HexValue(p.Key[2 * i + 1]));
    return std::memcmp(psk, n.Psk, 32) == 0;
}

// Does nothing unless the interface is connected, so callers need not check first. A connection
// attempt still pending is left alone.
void EndConnection(WlanWorld& w, WlanInterface& i, uint64_t now)
{
    if (i.State != kIfConnected)
        return;
    // Copied before the clearing below, because the event has to describe the connection that
    // ended.
    WlanConnection former = i.Connection;
    i.State = kIfDisconnected;
    std::memset(&i.Connection, 0, sizeof i.Connection);
    std::vector<uint8_t> d = MsmData(former, former.Bssid);
    PostWlanEvent(w, kSourceMsm, kMsmDisconnected, i.Guid, d.data(), static_cast<uint32_t>(d.size()), now);
}

// Finishes the attempt that ConnectWlan scheduled, with either a connected event or a failed
// completion. i must be an element of the world's own interface array, as its index is computed
// from its address.
void CompleteConnect(World& world, WlanInterface& i, uint64_t now)
{
    WlanWorld& w = world.Wlan;
    // Cleared first, so the attempt runs once and NextWlanDue stops reporting it.
    i.ConnectDueAt = 0;
    int iface = static_cast<int>(&i - w.Interfaces);
    // The profile is looked up again by name, because it may have been deleted or replaced during
    // the delay. If it is gone, no network matches and the attempt fails.
    int p = FindWlanProfile(w, iface, i.ConnectProfile);
    const Network* found = nullptr;
    for (const Network& n : world.Networks)
        if (p >= 0 && ProfileMatches(w.Profiles[p], n)) {
            found = &n;
            // The first match in table order wins; signal strength plays no part.
            break;
        }
    if (!found) {
        std::vector<uint8_t> d(572);
        size_t len = Length16(i.ConnectProfile, 255);
        for (size_t k = 0; k < len; ++k)
            PutU16(&d[4 + 2 * k], i.ConnectProfile[k]);
        PutU32(&d[564], kReasonNetworkNotAvailable);
        PostWlanEvent(w, kSourceAcm, kAcmConnectionComplete, i.Guid, d.data(), static_cast<uint32_t>(d.size()), now);
        return;
    }
    WlanConnection& c = i.Connection;
    // Clearing first zeroes the SSID bytes behind a shorter name and any fields not set below.
    std::memset(&c, 0, sizeof c);
    std::memcpy(c.Ssid, found->Ssid, found->SsidLength);
    c.SsidLength = found->SsidLength;
    std::memcpy(c.Bssid, found->Bssid, 6);
    c.Channel = found->Channel;
    Copy16(c.ProfileName, 256, i.ConnectProfile);
    i.State = kIfConnected;
    std::vector<uint8_t> d = MsmData(c, c.Bssid);
    PostWlanEvent(w, kSourceMsm, kMsmConnected, i.Guid, d.data(), static_cast<uint32_t>(d.size()), now);
}

// ---- the driver ------------------------------------------------------------------------------

// The fault step of one driver command: "Ihv.0F@2" on interface 2, else "Ihv.0F" on any. Only
// failing and returning a value apply to commands; any other step counts as none.
FaultAction TakeDriverFault(World& w, const char* name, int iface)
{
    char withPort[48];
    // Ports are counted from 1 in fault names and from 0 in the array, so index 1 looks for the
    // suffix @2.
    std::snprintf(withPort, sizeof withPort, "%s@%d", name, iface + 1);
    FaultAction f = TakeFaultStep(w, FindFault(w, withPort) ? withPort : name);
    // Only the mode is reset. The step's outputs stay in f, and ExecuteRequest still applies them.
    if (f.Mode != kFaultFail && f.Mode != kFaultReturn)
        f.Mode = kFaultNone;
    return f;
}

// Builds the answer to command 21 from the port's current fields at fixed offsets. Bytes not
// written stay zero.
std::vector<uint8_t> OwnDescriptor(const WlanWorld& w, const WlanInterface& i)
{
    std::vector<uint8_t> d(kP2pDescriptorSize);
    PutU32(&d[16], i.Role == 3 ? 3 : 1);
    d[20] = i.DeviceCapability;
    std::memcpy(&d[22], i.DeviceAddress, 6);
    PutU16(&d[32], 1);  // computer
    const uint8_t oui[4] = {0x00, 0x50, 0xF2, 0x04};
    std::memcpy(&d[34], oui, 4);
    PutU16(&d[38], 1);
    size_t nameLength = std::strlen(i.DeviceName);
    // The name field ends where its length byte stands, at 137, so the device name must be at most
    // 32 bytes.
    std::memcpy(&d[105], i.DeviceName, nameLength);
    d[137] = static_cast<uint8_t>(nameLength);
    d[140] = i.OpChannel;
    if (i.Role == 3) {
        int count = 0;
        // An active hosted network has a valid interface index, because HostedForceStart refuses
        // to start without one; that makes the lookup sound. The address comparison limits the
        // client list to the port that hosts.
        if (w.Hosted.State == kHostedActive && &w.Interfaces[w.Hosted.Interface] == &i)
            for (const HostedPeer& p : w.Hosted.Peers)
                if (p.Used && count < 16) {
                    // Client entries are 123 bytes each. Sixteen of them end at 177 + 16 * 123 =
                    // 2145, exactly where the count is stored, hence the limit of 16.
                    uint8_t* e = &d[177 + 123 * count++];
                    std::memcpy(e, p.Mac, 6);
                    std::memcpy(e + 6, p.Mac, 6);
                    std::memcpy(e + 90, "Client", 6);
                    e[122] = 6;
                }
        d[2145] = static_cast<uint8_t>(count);
        // GoSsid keeps its length in front, while the descriptor wants the 32 bytes first and the
        // length after them.
        std::memcpy(&d[2146], i.GoSsid + 1, 32);
        d[2178] = i.GoSsid[0];
    }
    std::memcpy(&d[2189], i.InterfaceAddress, 6);
    return d;
}

// Handles the request form with a 20-byte header of its own in front of the data. It passes name
// and fault back, because the caller applies the step's outputs after the answer has been copied.
uint32_t OidRequest(World& world, WlanInterface& i, int iface, const uint8_t* data, uint32_t available,
                    std::vector<uint8_t>& output, char (&name)[24], FaultAction& fault)
{
    WlanWorld& w = world.Wlan;
    if (available < 20)
        return kWlanInvalidParameter;
    uint32_t type = GetU32(data), oid = GetU32(data + 4), length = GetU32(data + 16);
    std::snprintf(name, sizeof name, "Oid.%08X", oid);
    fault = TakeDriverFault(world, name, iface);
    // A failing step returns before anything changes. A returning step lets the work happen and
    // replaces the result at the end.
    if (fault.Mode == kFaultFail)
        return static_cast<uint32_t>(fault.Value);
    uint32_t result = kWlanOk;
    if (type == 1 && oid == 0xFF0101BC) {
        output.assign(64, 0);
        output[0] = i.OidChannelCount;
        std::memcpy(&output[1], i.OidChannels, i.OidChannelCount);
    } else if (type == 0 && (oid == 0xFF010182 || oid == 0xFF010207 || oid == 0xFF0101FC)) {
        uint32_t expected = oid == 0xFF010182 ? 1 : oid == 0xFF010207 ? 52 : 6;
        // The exact length is tested first, so the sum with 20 cannot wrap around.
        if (length != expected || 20 + length > available)
            return kWlanInvalidParameter;
        if (oid == 0xFF010182)
            w.Hosted.Channel = data[20];
    } else {
        result = kWlanNotSupported;
    }
    return fault.Mode == kFaultReturn ? static_cast<uint32_t>(fault.Value) : result;
}

// The commands 0x802000nn: the data length each takes (-1: checked by the command) and the
// size of its answer.
struct CommandSpec
{
    // A fixed length is compared with the request before Command runs, so its cases can read that
    // many bytes without checking again.
    int In;
    int Out;
    bool AnyPort;   // also on an interface that is not P2P-capable
};
// Returns false for numbers without a row, such as 04 or 09, and leaves spec untouched. nn is
// compared in full width, so a large value cannot match by its low byte.
bool LookUpCommand(uint32_t nn, CommandSpec& spec)
{
    static const struct
    {
        uint8_t Nn;
        CommandSpec Spec;
    } table[] = {
        {0x00, {5, 0, false}},  {0x01, {0, 1, false}},   {0x02, {1, 0, false}},  {0x03, {0, -1, false}},
        {0x05, {6, 0, false}},  {0x06, {1, 0, false}},  {0x07, {0, 1, false}},  {0x08, {58, 0, false}},
        {0x0A, {0, 0, false}},  {0x0B, {8, 0, false}},  {0x0D, {0, 4, true}},   {0x0E, {0, 64, false}},
        {0x0F, {-1, 0, false}}, {0x10, {0, 6, true}},   {0x11, {1, 0, false}},  {0x12, {0, 1, false}},
        {0x13, {1, 0, false}},  {0x14, {0, 1, false}},  {0x15, {4, 0, false}},  {0x16, {0, 4, false}},
        {0x18, {0, 33, false}}, {0x19, {6, 0, false}},  {0x1B, {-1, 0, false}}, {0x1C, {0, 0, false}},
        {0x1D, {33, 0, false}}, {0x1E, {0, 33, false}}, {0x1F, {2, 0, false}},  {0x20, {0, 2, false}},
        {0x21, {0, 2201, false}}, {0x22, {6, 0, false}}, {0x23, {0, 6, false}}, {0x24, {-1, 0, false}},
        {0x25, {-1, 0, false}}, {0x26, {0, 0, false}},
    };
    for (const auto& row : table)
        if (row.Nn == nn) {
            spec = row.Spec;
            return true;
        }
    return false;
}

// Carries out command nn on the port; fills output with the answer.
uint32_t Command(World& world, WlanInterface& i, uint32_t nn, const uint8_t* d, uint32_t length,
                 std::vector<uint8_t>& output, uint64_t now)
{
    WlanWorld& w = world.Wlan;
    switch (nn) {
    case 0x00:
        std::memcpy(i.GroupParams, d, 5);
        // The parameters are stored in any case, but a group starts only with both leading bytes 1
        // and on a port that can host.
        if (d[0] == 1 && d[1] == 1 && i.Hosted) {
            // An autonomous group: operating, group owner, then the request to start the AP.
            i.Activity = 1;
            i.OpChannel = d[3];
            const char* postfix = reinterpret_cast<const char*>(i.Postfix + 1);
            // The fixed part has 9 characters and the postfix at most 23, which together fill the
            // 32 bytes an SSID may have.
            std::string ssid = "DIRECT-Sm" + std::string(postfix, std::min<size_t>(i.Postfix[0], 23));
            i.GoSsid[0] = static_cast<uint8_t>(std::min<size_t>(ssid.size(), 32));
            std::memcpy(i.GoSsid + 1, ssid.data(), i.GoSsid[0]);
            PostDriverState(w, i, 51, now);
            PostDriverRole(w, i, 3, now);
            // The request carries the channel, the SSID length and the SSID padded to 32 bytes. It
            // is raised last, after the state and role it depends on are in place.
            uint8_t request[34] = {d[3], i.GoSsid[0]};
            std::memcpy(request + 2, i.GoSsid + 1, 32);
            RaiseDriverEvent(w, i.Guid, 0xFF000011, request, sizeof request, now);
        }
        return kWlanOk;
    case 0x01:
        output.assign(1, i.Activity);
        return kWlanOk;
    case 0x02:
        if (d[0] == 255 || d[0] == 16) {
            i.Activity = 1;
            PostDriverState(w, i, 11, now);
        } else if (d[0] == 253) {
            // A port whose role is above 1 belongs to a group and stays active after this step;
            // any other becomes idle.
            i.Activity = i.Role > 1;
            PostDriverState(w, i, 15, now);
            RaiseDriverEvent(w, i.Guid, 0xFF00001F, nullptr, 0, now);
        } else {
            return kWlanInvalidParameter;
        }
        return kWlanOk;
    case 0x03:
        output.assign(4, 0);  // the port's driver scan list: no peer found
        return kWlanOk;
    case 0x06:
        if (d[0] > 15)
            return kWlanInvalidParameter;
        i.Intent = d[0];
        return kWlanOk;
    case 0x07:
        output.assign(1, i.Intent);
        return kWlanOk;
    case 0x0A:
        // Without a group this succeeds and raises no events, so it may be repeated.
        if (i.Role > 1) {
            i.Activity = 0;
            PostDriverRole(w, i, 1, now);
            PostDriverState(w, i, 2, now);
        }
        return kWlanOk;
    case 0x0D:
        output.resize(4);
        PutU32(output.data(), i.Attributes);
        return kWlanOk;
    case 0x0E:
        output.assign(64, 0);
        output[0] = i.P2pChannelCount;
        std::memcpy(&output[1], i.P2pChannels, i.P2pChannelCount);
        return kWlanOk;
    case 0x0F:
        // The first byte counts the channels and must agree with the length: 03 01 06 0B has
        // length 4 and is accepted. Zero is no channel, and an empty list is allowed. The length
        // test comes first so that d[0] exists.
        if (length < 1 || d[0] > 63 || length != 1u + d[0] || std::find(d + 1, d + length, 0) != d + length)
            return kWlanInvalidParameter;
        i.P2pChannelCount = d[0];
        std::memcpy(i.P2pChannels, d + 1, d[0]);
        return kWlanOk;
    case 0x10:
        output.assign(i.Mac, i.Mac + 6);
        return kWlanOk;
    case 0x11:
        // These are the social channels of Wi-Fi Direct, where devices listen to be discovered.
        if (d[0] != 1 && d[0] != 6 && d[0] != 11)
            return kWlanInvalidParameter;
        i.ListenChannel = d[0];
        return kWlanOk;
    case 0x12:
        output.assign(1, i.ListenChannel);
        return kWlanOk;
    case 0x13:
        if (d[0] == 0 || d[0] > 165)
            return kWlanInvalidParameter;
        i.OpChannel = d[0];
        return kWlanOk;
    case 0x14:
        output.assign(1, i.OpChannel);
        return kWlanOk;
    case 0x15:
        i.ExtListenInterval = static_cast<uint16_t>(d[0] | d[1] << 8);
        i.ExtListenPeriod = static_cast<uint16_t>(d[2] | d[3] << 8);
        return kWlanOk;
    case 0x16:
        output.resize(4);
        PutU16(&output[0], i.ExtListenInterval);
        PutU16(&output[2], i.ExtListenPeriod);
        return kWlanOk;
    case 0x18:
        output.assign(i.GoSsid, i.GoSsid + 33);
        return kWlanOk;
    case 0x19:
        std::memcpy(i.InterfaceAddress, d, 6);
        return kWlanOk;
    case 0x1B:
        if (length < 1 || length > 32)
            return kWlanInvalidParameter;
        // Clearing before the copy removes the tail of a longer earlier value. The length is
        // stored in front, as in GoSsid and Postfix.
        std::memset(i.PreProvisioned, 0, sizeof i.PreProvisioned);
        i.PreProvisioned[0] = static_cast<uint8_t>(length);
        std::memcpy(i.PreProvisioned + 1, d, length);
        return kWlanOk;
    case 0x1C:
        std::memset(i.PreProvisioned, 0, sizeof i.PreProvisioned);
        return kWlanOk;
    case 0x1D:
        // The limit leaves room for the 9 characters that command 00 puts in front when it forms
        // the group's SSID.
        if (d[0] > 23)
            return kWlanInvalidParameter;
        std::memcpy(i.Postfix, d, 33);
        return kWlanOk;
    case 0x1E:
        output.assign(i.Postfix, i.Postfix + 33);
        return kWlanOk;
    case 0x1F:
        i.DeviceCapability = d[0];
        i.GroupCapability = d[1];
        return kWlanOk;
    case 0x20:
        output = {i.DeviceCapability, i.GroupCapability};
        return kWlanOk;
    case 0x21:
        output = OwnDescriptor(w, i);
        return kWlanOk;
    case 0x22:
        std::memcpy(i.DeviceAddress, d, 6);
        return kWlanOk;
    case 0x23:
        output.assign(i.DeviceAddress, i.DeviceAddress + 6);
        return kWlanOk;
    case 0x24:
        // Byte 6 counts entries of 1031 bytes, so two entries need 7 + 2062 = 2069 bytes. The
        // contents are not kept.
        return length >= 7 && length == 7u + d[6] * 1031u ? kWlanOk : kWlanInvalidParameter;
    case 0x25:
        // The same check with the count in byte 12 and entries of 1035 bytes: one entry needs
        // 1048.
        return length >= 13 && length == 13u + d[12] * 1035u ? kWlanOk : kWlanInvalidParameter;
    default:  // 05, 08, 0B, 26: taken; peers answer as the scenario says
        return kWlanOk;
    }
}

// Runs a request through header, lookup, length and fault checks before carrying it out. Each
// stage returns its own error, and output is produced only when the result is success.
uint32_t ExecuteRequest(World& world, int iface, const uint8_t* in, uint32_t inSize, uint8_t* out, uint32_t outSize,
                        uint32_t* returned, DriverRequest& r, uint64_t now)
{
    if (!in || inSize < 12)
        return kWlanInvalidParameter;
    uint32_t signature = GetU32(in), code = GetU32(in + 4), length = GetU32(in + 8);
    r.Code = code;
    r.DataLength = length;
    // The log is filled before the checks, so refused requests can be inspected too. The copy is
    // limited by the claimed length, the bytes really present and the room in the log.
    std::memcpy(r.Data, in + 12, std::min<uint32_t>({length, inSize - 12, kDriverRequestBytes}));
    // A negative index stands for an unknown interface and has to be stopped here, before it is
    // used on the array.
    if (signature != kDriverSignature || length > inSize - 12 || iface < 0 || (outSize && !out))
        return kWlanInvalidParameter;
    WlanInterface& i = world.Wlan.Interfaces[iface];
    const uint8_t* data = in + 12;
    std::vector<uint8_t> output;
    uint32_t result;
    char name[24] = "";
    FaultAction fault;
    if (code == kDriverOidCommand) {
        result = OidRequest(world, i, iface, data, inSize - 12, output, name, fault);
        if (fault.Mode == kFaultFail)
            return result;
    } else {
        uint32_t nn = code - kDriverCommandBase;
        CommandSpec spec;
        // Unknown commands, wrong ports and wrong lengths are refused before the fault step is
        // taken, so they do not use up a step meant for a valid request.
        if (code < kDriverCommandBase || !LookUpCommand(nn, spec) || (!i.P2p && !spec.AnyPort))
            return kWlanNotSupported;
        if (spec.In >= 0 && length != static_cast<uint32_t>(spec.In))
            return kWlanInvalidParameter;
        std::snprintf(name, sizeof name, "Ihv.%02X", nn);
        fault = TakeDriverFault(world, name, iface);
        if (fault.Mode == kFaultFail)
            return static_cast<uint32_t>(fault.Value);
        result = Command(world, i, nn, data, length, output, now);
        if (fault.Mode == kFaultReturn)
            result = static_cast<uint32_t>(fault.Value);
    }
    if (result == kWlanOk && !output.empty()) {
        // The size is reported even when the buffer is too small, so the caller learns how much to
        // provide.
        if (returned)
            *returned = static_cast<uint32_t>(output.size());
        if (outSize < output.size())
            result = kWlanInsufficientBuffer;
        else
            std::memcpy(out, output.data(), output.size());
    }
    // The fault step's outputs shape the answer and its byte count, within the caller's buffer.
    ApplyOutputs(name, fault.Outputs, "output", out, outSize);
    ApplyOutputs(name, fault.Outputs, "returned", returned, sizeof *returned);
    return result;
}

}  // namespace

// ---- the world -------------------------------------------------------------------------------

void ClearWlanWorld(WlanWorld& w)
{
    std::memset(&w, 0, sizeof w);
    w.ConnectMs = 300;
    w.HostedStartMs = 300;
    // Index 0 is a real interface, so "none" has to be -1.
    w.Hosted.Interface = -1;
    w.Hosted.State = kHostedIdle;
    w.Hosted.Channel = 11;
}

// Fills in what the scenario left out and keeps what it set, so it has to run after the interfaces
// are described. Running it again changes nothing already filled.
void FinishWlanWorld(WlanWorld& w)
{
    static const uint8_t five[] = {36, 40, 44, 48, 52, 56, 60, 64, 100, 104, 108, 112, 116, 120, 124,
                                   128, 132, 136, 140, 149, 153, 157, 161, 165};
    for (WlanInterface& i : w.Interfaces) {
        if (!i.Used)
            continue;
        // An empty list is derived from the bands: 11 channels for 2.4 GHz and 24 for 5 GHz, so 35
        // with both. That fits the 64-byte answers, which begin with the count.
        if (!i.OidChannelCount) {
            if (i.Attributes & kBand24)
                for (uint8_t c = 1; c <= 11; ++c)
                    i.OidChannels[i.OidChannelCount++] = c;
            if (i.Attributes & kBand5)
                for (uint8_t c : five)
                    i.OidChannels[i.OidChannelCount++] = c;
        }
        if (!i.P2pChannelCount) {
            // Depends on the step above, since the peer-to-peer list starts as a copy of the
            // finished one.
            i.P2pChannelCount = i.OidChannelCount;
            std::memcpy(i.P2pChannels, i.OidChannels, i.OidChannelCount);
        }
        static const uint8_t zero[6] = {};
        if (std::memcmp(i.DeviceAddress, zero, 6) == 0) {
            std::memcpy(i.DeviceAddress, i.Mac, 6);
            // Sets the locally administered bit, so the device address differs from a factory MAC:
            // a first byte of 00 becomes 02.
            i.DeviceAddress[0] |= 0x02;
        }
        if (std::memcmp(i.InterfaceAddress, zero, 6) == 0)
            std::memcpy(i.InterfaceAddress, i.Mac, 6);
        // The first interface able to host is taken, and later ones do not replace it.
        if (i.Hosted && w.Hosted.Interface < 0)
            w.Hosted.Interface = static_cast<int>(&i - w.Interfaces);
    }
}

bool ParseGuid(const char* text, uint8_t guid[16])
{
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
    if (!text || std::strlen(text) != 38 || text[0] != '{' || text[37] != '}')
        return false;
    static const int dashes[] = {9, 14, 19, 24};
    // The dashes must stand at these positions before digits are read between them.
    for (int d : dashes)
        if (text[d] != '-')
            return false;
    uint8_t bytes[16];
    int n = 0;
    for (int p = 1; p < 37; ++p) {
        if (text[p] == '-')
            continue;
        if (!std::isxdigit(static_cast<unsigned char>(text[p])) || !std::isxdigit(static_cast<unsigned char>(text[p + 1])))
            return false;
        bytes[n++] = static_cast<uint8_t>(HexValue(text[p]) << 4 | HexValue(text[p + 1]));
        ++p;
    }
    // Data1, Data2 and Data3 are stored little-endian.
    const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    // The text shows the first three groups with the high byte first: 00112233 is stored as 33 22
    // 11 00. The last eight bytes keep their order.
    for (int k = 0; k < 16; ++k)
        guid[k] = bytes[order[k]];
    return true;
}

// The reverse of ParseGuid, with upper-case digits. The 38 characters and the terminator fit the
// buffer.
std::string GuidText(const uint8_t g[16])
{
    char text[40];
    std::snprintf(text, sizeof text, "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g[3], g[2],
                  g[1], g[0], g[5], g[4], g[7], g[6], g[8], g[9], g[10], g[11], g[12], g[13], g[14], g[15]);
    return text;
}

bool IsNullGuid(const uint8_t guid[16])
{
    return std::all_of(guid, guid + 16, [](uint8_t b) { return b == 0; });
}

// Gives the index, or -1 for a null or all-zero GUID. An unplugged interface is not found either,
// so calls on it fail as if it did not exist.
int FindWlanInterface(const WlanWorld& w, const uint8_t guid[16])
{
    if (!guid || IsNullGuid(guid))
        return -1;
    for (int k = 0; k < kMaxWlanInterfaces; ++k)
        if (w.Interfaces[k].Used && w.Interfaces[k].Present && std::memcmp(w.Interfaces[k].Guid, guid, 16) == 0)
            return k;
    return -1;
}

// Completes whatever is due at now; calling it early or repeatedly does no harm. Connections are
// handled before the hosted network, which fixes the event order when both fall due together.
void AdvanceWlan(World& world, uint64_t now)
{
    WlanWorld& w = world.Wlan;
    for (WlanInterface& i : w.Interfaces)
        if (i.Used && i.Present && i.ConnectDueAt && now >= i.ConnectDueAt)
            CompleteConnect(world, i, now);
    HostedNetwork& h = w.Hosted;
    // With NeverActive set the start stays pending until HostedStop cancels it.
    if (h.Starting && !h.NeverActive && now >= h.StartDueAt) {
        h.Starting = 0;
        h.State = kHostedActive;
        // Fixes the channel for this run, so a change to Channel afterwards waits for the next
        // start.
        h.RunningChannel = h.Channel;
        PostHostedState(w, kHostedIdle, kHostedActive, kHostedReasonSuccess, now);
    }
}

// Gives the earliest pending time, or 0 when nothing is pending.
uint64_t NextWlanDue(const WlanWorld& w)
{
    uint64_t due = 0;
    auto take = [&](uint64_t t) {
        if (t && (!due || t < due))
            due = t;
    };
    for (const WlanInterface& i : w.Interfaces)
        if (i.Used && i.Present)
            take(i.ConnectDueAt);
    if (w.Hosted.Starting && !w.Hosted.NeverActive)
        take(std::max<uint64_t>(w.Hosted.StartDueAt, 1));
    return due;
}

void PostWlanEvent(WlanWorld& w, uint32_t source, uint32_t code, const uint8_t guid[16], const void* data,
                   uint32_t size, uint64_t dueAt)
{
    // One event may fill at most half the ring, so a single large payload cannot push out
    // everything before it.
    size = std::min(size, kWlanEventRing / 2);
    // The oldest slot is reused once the table is full. Sequence keeps counting, so a reader can
    // tell a reused slot from the event it expected.
    WlanEvent& e = w.Events[w.EventSequence % kMaxWlanEvents];
    e.Sequence = w.EventSequence++;
    e.DueAt = dueAt;
    e.Source = source;
    e.Code = code;
    std::memcpy(e.Guid, guid, 16);
    // An absolute position, not a ring offset, which lets ReadWlanEventData detect data that has
    // been overwritten.
    e.DataPos = w.EventDataWritten;
    e.DataSize = data ? size : 0;
    if (e.DataSize)
        WriteRing(w, e.DataPos, static_cast<const uint8_t*>(data), e.DataSize);
    w.EventDataWritten += e.DataSize;
}

// Copies the payload to out, which must have room for DataSize bytes. False means that the data is
// gone, and out is then untouched.
bool ReadWlanEventData(const WlanWorld& w, const WlanEvent& e, uint8_t* out)
{
    // Once more than a full ring has been written since this event's start, its first bytes are
    // lost; exactly one ring is still intact.
    if (w.EventDataWritten - e.DataPos > kWlanEventRing)
        return false;
    uint32_t at = static_cast<uint32_t>(e.DataPos % kWlanEventRing);
    uint32_t first = std::min(e.DataSize, kWlanEventRing - at);
    std::memcpy(out, w.EventData + at, first);
    std::memcpy(out + first, w.EventData, e.DataSize - first);
    return true;
}

void RaiseDriverEvent(WlanWorld& w, const uint8_t guid[16], uint32_t id, const void* data, uint32_t length,
                      uint64_t dueAt)
{
    // The cap leaves room for the 8-byte header within PostWlanEvent's own limit. Otherwise the
    // record would be cut there and the length inside it would be wrong.
    length = std::min(length, kWlanEventRing / 2 - 8);
    std::vector<uint8_t> record(8 + length);
    PutU32(record.data(), id);
    PutU32(record.data() + 4, length);
    if (length)
        std::memcpy(record.data() + 8, data, length);
    PostWlanEvent(w, kSourceIhv, 0, guid, record.data(), static_cast<uint32_t>(record.size()), dueAt);
}

// The entry point for driver requests. It takes a log slot first, so every call is recorded with
// its result, including those refused.
uint32_t DriverControl(World& world, int iface, const uint8_t* in, uint32_t inSize, uint8_t* out, uint32_t outSize,
                       uint32_t* returned, uint64_t now)
{
    WlanWorld& w = world.Wlan;
    if (returned)
        *returned = 0;
    DriverRequest& r = w.Requests[w.RequestSequence++ % kMaxDriverRequests];
    std::memset(&r, 0, sizeof r);
    // Stored counting from 1, which leaves 0 for a call without a valid interface.
    r.Interface = iface + 1;
    r.InSize = inSize;
    r.Result = ExecuteRequest(world, iface, in, inSize, out, outSize, returned, r, now);
    return r.Result;
}

std::string DriverRequestText(const DriverRequest& r)
{
    char head[48];
    std::snprintf(head, sizeof head, "%d %08X %u ", r.Interface, r.Code, r.InSize);
    // DataLength is what the request claimed and can exceed what the log holds, so the dump is
    // capped and marked with dots.
    uint32_t shown = std::min<uint32_t>(r.DataLength, kDriverRequestBytes);
    std::string data = shown ? HexBytes(r.Data, shown) + (r.DataLength > shown ? "..." : "") : "-";
    return head + data + " " + std::to_string(r.Result);
}

// ---- profiles ------------------------------------------------------------------------------

bool ParseProfileDocument(const char16_t* xml, size_t length, ProfileDocument& out, uint32_t* reason)
{
    *reason = kReasonBadProfile;
    XmlNode root;
    // The reason was set to failure above and is cleared on success alone, so each early return
    // reports a bad profile. out may be partly filled by then.
    if (!xml || !XmlReader(xml, length).ReadDocument(root) || root.Name != u"WLANProfile")
        return false;
    const XmlNode* name = root.Child("name");
    const XmlNode* ssidName = Path(root, {"SSIDConfig", "SSID", "name"});
    const XmlNode* ssidHex = Path(root, {"SSIDConfig", "SSID", "hex"});
    const XmlNode* type = root.Child("connectionType");
    const XmlNode* security = Path(root, {"MSM", "security"});
    if (!name || (!ssidName && !ssidHex) || !type || !security)
        return false;
    out.Name = Trimmed(name->Text);
    // A name of at most 255 units fits the stored 256-unit field without truncation, which keeps
    // later lookups by name exact.
    if (out.Name.empty() || out.Name.size() > 255 || (Trimmed(type->Text) != u"ESS" && Trimmed(type->Text) != u"IBSS"))
        return false;
    // The hex form wins when both are given, as it can express bytes that text cannot. Ten digits
    // such as 48656C6C6F give the five bytes of Hello.
    if (ssidHex) {
        std::string hex = Ascii(Trimmed(ssidHex->Text));
        if (hex.empty() || hex.size() > 64 || !HexDigits(hex, hex.size()) || hex.size() % 2)
            return false;
        out.SsidLength = static_cast<uint8_t>(hex.size() / 2);
        for (size_t k = 0; k < out.SsidLength; ++k)
            out.Ssid[k] = static_cast<uint8_t>(HexValue(hex[2 * k]) << 4 | HexValue(hex[2 * k + 1]));
    } else {
        // Unlike the profile name, the SSID is not trimmed, because spaces belong to it. The limit
        // is in bytes: 17 letters of two bytes each make 34 and are refused.
        std::string ssid = Utf8(ssidName->Text.data(), ssidName->Text.size());
        if (ssid.empty() || ssid.size() > 32)
            return false;
        out.SsidLength = static_cast<uint8_t>(ssid.size());
        std::memcpy(out.Ssid, ssid.data(), ssid.size());
    }
    const XmlNode* auth = Path(*security, {"authEncryption", "authentication"});
    const XmlNode* enc = Path(*security, {"authEncryption", "encryption"});
    if (!auth || !enc)
        return false;
    std::u16string a = Trimmed(auth->Text), e = Trimmed(enc->Text);
    bool psk = a == u"WPAPSK" || a == u"WPA2PSK";
    // Open authentication is accepted only with no encryption, and the pre-shared key kinds only
    // with TKIP or AES.
    if (!psk && !(a == u"open" && e == u"none"))
        return false;
    if (psk && e != u"TKIP" && e != u"AES")
        return false;
    out.Passphrase = true;
    out.Key.clear();
    if (!psk)
        return true;
    const XmlNode* keyType = Path(*security, {"sharedKey", "keyType"});
    const XmlNode* key = Path(*security, {"sharedKey", "keyMaterial"});
    if (!keyType || !key)
        return false;
    std::u16string kt = Trimmed(keyType->Text);
    // The key is checked untrimmed, so a line break inside the element fails the profile, while a
    // space counts as part of the key.
    for (char16_t c : key->Text)
        if (c < 0x20 || c > 0x7E)
            return false;
    out.Key = Ascii(key->Text);
    if (kt == u"passPhrase") {
        out.Passphrase = true;
        // WPA passphrases have 8 to 63 characters. A string of 64 is the raw key in hex and needs
        // the other key type.
        if (out.Key.size() < 8 || out.Key.size() > 63)
            return false;
    } else if (kt == u"networkKey") {
        out.Passphrase = false;
        if (!HexDigits(out.Key, 64))
            return false;
    } else {
        return false;
    }
    *reason = 0;
    return true;
}

// Profiles belong to one interface, so the same name may exist on several. A null name finds
// nothing.
int FindWlanProfile(const WlanWorld& w, int iface, const char16_t* name)
{
    for (int k = 0; name && k < kMaxWlanProfiles; ++k)
        if (w.Profiles[k].Used && w.Profiles[k].Interface == iface && Equal16(w.Profiles[k].Name, name))
            return k;
    return -1;
}

// Adds a profile or replaces the one of the same name. xml must not point into a stored profile,
// since the slot is cleared before the text is copied.
uint32_t SetWlanProfile(WlanWorld& w, int iface, const char16_t* xml, bool overwrite, uint32_t* reason)
{
    size_t length = Length16(xml, kMaxProfileXml);
    ProfileDocument doc;
    // A length equal to the limit means that no terminator was found in range, so the text is too
    // long. A null document has length 0 and fails in the parser.
    if (length >= static_cast<size_t>(kMaxProfileXml) || !ParseProfileDocument(xml, length, doc, reason)) {
        *reason = kReasonBadProfile;
        return kWlanBadProfile;
    }
    int slot = FindWlanProfile(w, iface, doc.Name.c_str());
    if (slot >= 0 && !overwrite)
        return kWlanAlreadyExists;
    // A replaced profile keeps its place in the order, and a new one goes behind those added
    // before it.
    uint32_t order = slot >= 0 ? w.Profiles[slot].Order : ++w.ProfileOrder;
    for (int k = 0; slot < 0 && k < kMaxWlanProfiles; ++k)
        if (!w.Profiles[k].Used)
            slot = k;
    if (slot < 0)
        return kWlanNotEnoughMemory;
    WlanProfile& p = w.Profiles[slot];
    std::memset(&p, 0, sizeof p);  // a replaced profile loses its custom data
    p.Used = 1;
    p.Interface = static_cast<uint8_t>(iface);
    p.Order = order;
    Copy16(p.Name, 256, doc.Name.c_str());
    std::copy(xml, xml + length, p.Xml);
    p.XmlLength = static_cast<uint32_t>(length);
    std::memcpy(p.Ssid, doc.Ssid, doc.SsidLength);
    p.SsidLength = doc.SsidLength;
    p.KeyIsPassphrase = doc.Passphrase;
    std::memcpy(p.Key, doc.Key.data(), std::min<size_t>(doc.Key.size(), 64));
    return kWlanOk;
}

// Frees the slot and leaves an existing connection alone. A pending attempt with this profile
// fails when it falls due, because the name is looked up again then.
uint32_t DeleteWlanProfile(WlanWorld& w, int iface, const char16_t* name)
{
    int k = FindWlanProfile(w, iface, name);
    if (k < 0)
        return kWlanNotFound;
    std::memset(&w.Profiles[k], 0, sizeof w.Profiles[k]);
    return kWlanOk;
}

uint32_t SetProfileCustomData(WlanWorld& w, int iface, const char16_t* name, const uint8_t* data, uint32_t size)
{
    int k = FindWlanProfile(w, iface, name);
    if (k < 0)
        return kWlanNotFound;
    if (size > kMaxCustomData)
        return kWlanNotEnoughMemory;
    if (size && !data)
        return kWlanInvalidParameter;
    WlanProfile& p = w.Profiles[k];
    p.HasCustom = size != 0;  // no data: the profile has none
    p.CustomSize = size;
    if (size)
        std::memcpy(p.Custom, data, size);
    return kWlanOk;
}

// ---- connections -----------------------------------------------------------------------------

uint32_t ConnectWlan(World& world, int iface, const char16_t* profile, const uint8_t* ssid, int ssidLength,
                     uint64_t now)
{
    WlanWorld& w = world.Wlan;
    int k = FindWlanProfile(w, iface, profile);
    if (k < 0)
        return kWlanNotFound;
    const WlanProfile& p = w.Profiles[k];
    // The SSID is optional; when given, it must be the profile's own, byte for byte.
    if (ssid && (ssidLength != p.SsidLength || std::memcmp(ssid, p.Ssid, p.SsidLength) != 0))
        return kWlanInvalidParameter;
    WlanInterface& i = w.Interfaces[iface];
    // The current connection ends only after the checks have passed, so a refused call leaves it
    // in place.
    EndConnection(w, i, now);
    Copy16(i.ConnectProfile, 256, p.Name);
    // At least 1, because a due time of 0 means that no attempt is pending. A second call simply
    // replaces the pending one.
    i.ConnectDueAt = std::max<uint64_t>(now + ScaledMs(world, w.ConnectMs), 1);
    return kWlanOk;
}

uint32_t DisconnectWlan(WlanWorld& w, int iface)
{
    WlanInterface& i = w.Interfaces[iface];
    // Cancels a pending attempt without an event; the disconnected event appears only if a
    // connection existed.
    i.ConnectDueAt = 0;
    EndConnection(w, i, 0);
    return kWlanOk;
}

// Sets a connection made outside this service, at once and without a profile. The empty profile
// name makes MsmData report security as off. A null ssid just ends the current connection.
void SetOutsideConnection(WlanWorld& w, int iface, const uint8_t* ssid, int ssidLength, const uint8_t bssid[6],
                          int channel)
{
    WlanInterface& i = w.Interfaces[iface];
    EndConnection(w, i, 0);
    if (!ssid)
        return;
    WlanConnection& c = i.Connection;
    std::memset(&c, 0, sizeof c);
    c.SsidLength = static_cast<uint8_t>(std::clamp(ssidLength, 0, 32));
    std::memcpy(c.Ssid, ssid, c.SsidLength);
    std::memcpy(c.Bssid, bssid, 6);
    c.Channel = static_cast<uint8_t>(channel);
    i.State = kIfConnected;
    std::vector<uint8_t> d = MsmData(c, c.Bssid);
    PostWlanEvent(w, kSourceMsm, kMsmConnected, i.Guid, d.data(), static_cast<uint32_t>(d.size()), 0);
}

void PlugWlanInterface(WlanWorld& w, int iface, bool present)
{
    WlanInterface& i = w.Interfaces[iface];
    // Repeating the present state does nothing, so no second arrival or removal event is posted.
    if (!i.Used || i.Present == present)
        return;
    if (!present) {
        // Hosting stops while the interface still counts as present, so its events come before the
        // removal event.
        if (w.Hosted.Interface == iface)
            HostedStop(w, kHostedReasonMiniportStopped);
        i.State = kIfDisconnected;
        i.ConnectDueAt = 0;
        // The connection is dropped without a disconnected event; the removal event alone reports
        // the loss.
        std::memset(&i.Connection, 0, sizeof i.Connection);
    }
    i.Present = present;
    PostWlanEvent(w, kSourceAcm, present ? kAcmInterfaceArrival : kAcmInterfaceRemoval, i.Guid, nullptr, 0, 0);
}

// ---- hosted network ------------------------------------------------------------------------

void HostedInitSettings(WlanWorld& w)
{
    HostedNetwork& h = w.Hosted;
    // Settings already made are kept, so this can be called before each use.
    if (h.SettingsSet)
        return;
    static const char ssid[] = "DIRECT-SimHosted";
    // The terminator is not part of an SSID, which leaves 16 bytes.
    h.SsidLength = sizeof ssid - 1;
    std::memcpy(h.Ssid, ssid, h.SsidLength);
    h.MaxPeers = 100;
    h.SettingsSet = 1;
}

uint32_t HostedSetSettings(WlanWorld& w, const uint8_t* ssid, uint32_t ssidLength, uint32_t maxPeers, uint32_t* reason)
{
    if (ssidLength < 1 || ssidLength > 32 || !ssid) {
        *reason = kHostedReasonBadParameters;
        return kWlanInvalidParameter;
    }
    HostedNetwork& h = w.Hosted;
    // Reached only after the check, so bad parameters leave the earlier settings in force.
    // Clearing removes the tail of a longer SSID.
    std::memset(h.Ssid, 0, sizeof h.Ssid);
    std::memcpy(h.Ssid, ssid, ssidLength);
    h.SsidLength = static_cast<uint8_t>(ssidLength);
    h.MaxPeers = maxPeers;
    h.SettingsSet = 1;
    *reason = kHostedReasonSuccess;
    return kWlanOk;
}

uint32_t HostedSetKey(WlanWorld& w, const uint8_t* key, uint32_t length, bool passphrase, bool persistent,
                      uint32_t* reason)
{
    // A passphrase is passed with its terminator counted, so 8 to 63 characters arrive as 9 to 64,
    // and a zero before the last byte fails the printable test. A raw key has exactly 32 bytes.
    bool ok = key && (passphrase ? length >= 9 && length <= 64 && key[length - 1] == 0 &&
                                       std::all_of(key, key + length - 1, [](uint8_t c) { return c >= 0x20 && c <= 0x7E; })
                                 : length == 32);
    if (!ok) {
        *reason = kHostedReasonBadParameters;
        return kWlanInvalidParameter;
    }
    HostedNetwork& h = w.Hosted;
    std::memset(h.Key, 0, sizeof h.Key);
    std::memcpy(h.Key, key, length);
    h.KeyLength = length;
    h.KeyIsPassphrase = passphrase;
    h.KeyPersistent = persistent;
    h.KeySet = 1;
    *reason = kHostedReasonSuccess;
    return kWlanOk;
}

uint32_t HostedSetEnabled(WlanWorld& w, bool enabled)
{
    if (!enabled)
        HostedStop(w, kHostedReasonPropertiesChange);
    w.Hosted.Enabled = enabled;
    return kWlanOk;
}

// Schedules the start and returns at once; AdvanceWlan makes the network active later. The index
// is tested before it is used on the array.
uint32_t HostedForceStart(World& world, uint64_t now)
{
    WlanWorld& w = world.Wlan;
    HostedNetwork& h = w.Hosted;
    if (!h.Enabled || h.Interface < 0 || !w.Interfaces[h.Interface].Present)
        return kWlanInvalidState;
    // A repeated call succeeds without moving the due time, so polling callers cannot postpone the
    // start.
    if (h.State == kHostedActive || h.Starting)
        return kWlanOk;
    h.Starting = 1;
    h.StartDueAt = now + ScaledMs(world, w.HostedStartMs);
    return kWlanOk;
}

void HostedStop(WlanWorld& w, uint32_t reason)
{
    HostedNetwork& h = w.Hosted;
    // A start that was still pending is cancelled silently, since no active state had been
    // announced.
    h.Starting = 0;
    if (h.State != kHostedActive)
        return;
    for (HostedPeer& p : h.Peers)
        if (p.Used) {
            p.Used = 0;
            // Each departure is posted before the change to idle, so a listener sees the peers
            // leave a network that is still active.
            PostPeerChange(w, p.Mac, false, 0);
        }
    h.State = kHostedIdle;
    // A key not marked persistent lasts for one run and must be set again before the next.
    if (!h.KeyPersistent) {
        h.KeySet = 0;
        h.KeyLength = 0;
        std::memset(h.Key, 0, sizeof h.Key);
    }
    PostHostedState(w, kHostedActive, kHostedIdle, reason, 0);
}

bool HostedPeerChange(WlanWorld& w, const uint8_t mac[6], bool join)
{
    HostedNetwork& h = w.Hosted;
    if (h.State != kHostedActive)
        return false;
    HostedPeer* slot = nullptr;
    for (HostedPeer& p : h.Peers)
        if (p.Used && std::memcmp(p.Mac, mac, 6) == 0)
            slot = &p;
    // Refuses a join by a peer already present and a departure by one that is not, so each event
    // posted is a real change.
    if (join == (slot != nullptr))
        return false;
    if (join) {
        for (HostedPeer& p : h.Peers)
            if (!p.Used && !slot)
                slot = &p;
        // A full peer table refuses the join without an event.
        if (!slot)
            return false;
        slot->Used = 1;
        std::memcpy(slot->Mac, mac, 6);
    } else {
        slot->Used = 0;
    }
    PostPeerChange(w, mac, join, 0);
    return true;
}

int HostedPeerCount(const WlanWorld& w)
{
    return static_cast<int>(std::count_if(std::begin(w.Hosted.Peers), std::end(w.Hosted.Peers),
                                          [](const HostedPeer& p) { return p.Used != 0; }));
}

// Continues the list from count and returns the new total. With a null list it just counts, so a
// caller can ask for the number first.
int AppendWlanAdapters(const World& w, void* adapterList, int count)
{
    AdapterList* out = static_cast<AdapterList*>(adapterList);
    for (const WlanInterface& i : w.Wlan.Interfaces) {
        if (!i.Used || !i.Present || count >= 50)
            continue;
        std::string name = GuidText(i.Guid);
        bool isAdapter = false;
        // An interface already listed as an adapter is skipped, to avoid a double entry. Names are
        // compared without case, as GUID text may be written either way, and their lengths must
        // agree.
        for (const Adapter& a : w.Adapters)
            if (a.Used && std::equal(name.begin(), name.end(), a.Name, a.Name + strnlen(a.Name, sizeof a.Name),
                                     [](char x, char y) { return std::toupper(static_cast<unsigned char>(x)) ==
                                                                 std::toupper(static_cast<unsigned char>(y)); }))
                isAdapter = true;
        if (isAdapter)
            continue;
        if (out) {
            std::memcpy(out->Names[count], name.c_str(), name.size() + 1);
            std::snprintf(out->DriverNames[count], 50, "%s", "QVX5523.NDI");
        }
        ++count;
    }
    return count;
}

}  // namespace sim
