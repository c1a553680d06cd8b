// Reads a scenario (INI text) into the world: [World], [AdapterN], [NetworkN],
// [ConnectionN], [UserCertN], [CaCertN]. Keys are case-insensitive; ';' and '#' comment.
// Every value is checked: a refused one is reported with its line and changes nothing, a
// new network with a refused value is not added, and the rest of the text is still read.
#include "sim/World.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace sim {

namespace {

// Takes its argument by value and changes that copy, so callers can compare the lowered text and
// still use the original with its case, as ParseIp does.
std::string Lower(std::string s)
{
    // std::tolower is undefined for negative values, and a plain char above 0x7F may be negative.
    // Going through unsigned char keeps UTF-8 bytes in values from breaking it.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Short local name for ScenarioText. False means the text did not fit, and the field then keeps
// its old content, which is what lets the setters return this result directly.
bool Text(char* out, size_t size, const std::string& text) { return ScenarioText(out, size, text); }

// A whole decimal (or 0x hex) integer within [low, high].
bool Integer(const std::string& v, long long low, long long high, long long& out)
{
    // strtoll on an empty string reports no error and yields 0, so "key=" would otherwise pass as
    // a zero.
    if (v.empty())
        return false;
    char* end = nullptr;
    // errno has to be cleared first because strtoll sets it only on failure; a leftover value
    // would refuse a good number.
    errno = 0;
    long long value = std::strtoll(v.c_str(), &end, 0);
    // errno catches values beyond long long, and a nonzero *end catches trailing text, so "12x" is
    // refused rather than read as 12. The output is written only after these tests, so a refusal
    // leaves the field as it was.
    if (errno || !end || *end || value < low || value > high)
        return false;
    out = value;
    return true;
}

// Stores a checked integer in a field of a narrower type. The cast does not check anything itself,
// so the caller's bounds must fit T: 0 to 255 for a byte, for example.
template <typename T>
bool Number(const std::string& v, long long low, long long high, T& out)
{
    long long value;
    if (!Integer(v, low, high, value))
        return false;
    out = static_cast<T>(value);
    return true;
}

// Turns pairs of hex digits into bytes: "0A1F" gives 0x0A, 0x1F and length 2. Empty text is
// accepted with length 0. On refusal neither the buffer nor the length is touched.
bool ParseHex(const std::string& text, uint8_t* out, size_t maxBytes, size_t* length)
{
    if (text.size() % 2 || text.size() / 2 > maxBytes)
        return false;
    // All digits are checked before the first byte is written, so a bad digit near the end cannot
    // leave half a key in the buffer.
    for (size_t i = 0; i < text.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    for (size_t i = 0; i < text.size(); i += 2)
        out[i / 2] = static_cast<uint8_t>(std::strtoul(text.substr(i, 2).c_str(), nullptr, 16));
    *length = text.size() / 2;
    return true;
}

// A WEP key: 10 or 26 hex digits, or 5 or 13 characters of text.
bool ParseWepKey(const std::string& text, uint8_t out[13], uint8_t* length)
{
    // The key is built in a local, so a refused text leaves the stored key and its length alone.
    uint8_t key[13] = {};
    size_t n = 0;
    // The length of the text picks the form: 10 or 26 characters must be hex and give 5 or 13
    // bytes. A text of 10 characters that is not hex matches neither branch and is refused. The
    // body is empty because ParseHex has already filled key and n.
    if ((text.size() == 10 || text.size() == 26) && ParseHex(text, key, 13, &n)) {
    } else if (text.size() == 5 || text.size() == 13) {
        std::memcpy(key, text.data(), text.size());
        n = text.size();
    } else {
        return false;
    }
    // The whole 13 bytes are copied even for a 5-byte key, so the tail of a longer earlier key is
    // overwritten with zeros.
    std::memcpy(out, key, 13);
    *length = static_cast<uint8_t>(n);
    return true;
}

// "192.168.0.1/255.255.255.0/192.168.0.254" or "dhcp".
bool ParseIp(const std::string& v, bool& dhcp, char ip[16], char mask[16], char gateway[16])
{
    // For "dhcp" the three address buffers are left unwritten, so a caller must look at the dhcp
    // flag before it reads them.
    dhcp = Lower(v) == "dhcp";
    if (dhcp)
        return true;
    std::string parts[3];
    size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        size_t slash = v.find('/', start);
        parts[i] = v.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (slash == std::string::npos)
            break;
        if (i == 2)
            return false;  // a fourth part
        start = slash + 1;
    }
    if (parts[1].empty())
        parts[1] = "255.255.255.0";
    if (!IsDottedQuad(parts[0].c_str()) || !IsDottedQuad(parts[1].c_str()) ||
        (!parts[2].empty() && !IsDottedQuad(parts[2].c_str())))
        return false;
    return Text(ip, 16, parts[0]) && Text(mask, 16, parts[1]) && Text(gateway, 16, parts[2]);
}

// What reading one text keeps track of.
struct Reader
{
    // One Reader serves one text. The section functions are plain function pointers without state
    // of their own, so whatever must last between Open, Set and Close travels in here.
    Reader(World* w, uint64_t now, bool initial) : W(w), Now(now), Initial(initial) {}
    World* W;                    // null when reading into a lone network
    uint64_t Now;
    bool Initial;                // the world starts from this text
    // Number of the line being read, counted from 1. Fail puts it in front of each message, and
    // Read sets it back to the header's line for a while when a section as a whole is refused.
    int Line = 0;
    std::vector<std::string> Errors;
    // Lower-case names of the sections accepted so far, number included. It covers a single text,
    // so a later ApplyScenario may open [Network1] again to edit it.
    std::vector<std::string> Seen;   // sections of this text
    std::vector<int> PbcOpened;      // networks whose push-button window opens with the world
    // An edited [NetworkN] or [ApClientN] as it was before the section.
    Network SavedNetwork;
    // One saved copy of each kind is enough because a section is closed before the next one opens.
    ApClient SavedApClient;

    void Fail(const std::string& message) { Errors.push_back("line " + std::to_string(Line) + ": " + message); }
};

// ---- [World] ---------------------------------------------------------------------------

bool Delay(const std::string& v, int32_t& out)
{
    // 86400000 is 24 * 60 * 60 * 1000 milliseconds.
    return Number(v, 0, 86400000, out);  // at most a day
}

// Applies one [World] key at once; there is no saved copy to go back to, so earlier keys of the
// section stay when a later one is refused. The key arrives in lower case, which is why the names
// here are written that way.
bool SetWorldKey(Reader&, World& w, const std::string& key, const std::string& v)
{
    if (key == "timescale") {
        char* end = nullptr;
        double scale = std::strtod(v.c_str(), &end);
        // strtod also accepts "inf" and "nan", so finiteness is tested before ValidTimeScale
        // judges the number. A rest after the number, as in "2x", is refused.
        if (v.empty() || *end || !std::isfinite(scale) || !ValidTimeScale(scale))
            return false;
        w.TimeScale = scale;
        return true;
    }
    if (key == "associationms") return Delay(v, w.AssociationMs);
    if (key == "dhcpms") return Delay(v, w.DhcpMs);
    if (key == "scanms") return Delay(v, w.ScanMs);
    if (key == "authms") return Delay(v, w.AuthMs);
    if (key == "wpsstepms") return Delay(v, w.WpsStepMs);
    if (key == "fixedipms") return Delay(v, w.FixedIpMs);
    if (key == "pbcwindowms") return Delay(v, w.PbcWindowMs);
    if (key == "logonuser") return Text(w.LogonUserName, sizeof w.LogonUserName, v);
    if (key == "logonpassword") return Text(w.LogonPassword, sizeof w.LogonPassword, v);
    if (key == "logondomain") return Text(w.LogonDomain, sizeof w.LogonDomain, v);
    if (key == "loggedoff") return ScenarioFlag(v, w.LoggedOff);
    if (key == "zeroconfigservice") return ScenarioFlag(v, w.ZeroConfigService);
    if (key == "checkics") {
        uint8_t on;
        if (!ScenarioFlag(v, on))
            return false;
        // This key and checkicsfalsecalls write the same field: on gives 0, off gives -1, and the
        // other key sets a count from 0 up. Whichever comes later in the text wins.
        w.CheckIcsFalse = on ? 0 : -1;
        return true;
    }
    if (key == "checkicsfalsecalls") return Number(v, 0, 1000000000, w.CheckIcsFalse);
    if (key == "pinscript") return Text(w.PinScript, sizeof w.PinScript, v);
    if (key == "hispeedconnection") return Text(w.HiSpeed, sizeof w.HiSpeed, v);
    if (key == "sharedpublic") {
        if (!Text(w.SharedPublicSide, sizeof w.SharedPublicSide, v))
            return false;
        // An empty value is meaningful here: it clears the name and turns sharing off, while a
        // non-empty one turns it on.
        w.SharingOn = !v.empty();
        return true;
    }
    if (key == "sharedadapter") return Text(w.SharedAdapterSide, sizeof w.SharedAdapterSide, v);
    if (key == "revuvorseveral") return ScenarioFlag(v, w.RevuvorSeveral);
    if (key == "revuvorfailstart") return ScenarioFlag(v, w.RevuvorFailStart);
    if (key == "revuvormissing") return ScenarioFlag(v, w.RevuvorMissing);
    if (key == "revuvorlingerms") return Delay(v, w.RevuvorLingerMs);
    return false;
}

// ---- [AdapterN] ------------------------------------------------------------------------

void DefaultAdapter(Adapter& a, int index)
{
    // The record is zeroed first, so a slot used before leaves nothing behind and fields not named
    // below start at 0.
    std::memset(&a, 0, sizeof a);
    a.Used = 1;
    a.Plugged = 1;
    a.Radio = 1;
    a.HardwareRadio = 1;
    a.Band5GHz = 1;
    a.DriverMode = Mode::Station;
    a.Source = IpSource::Dhcp;
    // Names are derived from the zero-based index so that default adapters differ. Index 0 gives a
    // GUID ending in 3B10, driver path 0007 and a plain connection name; index 1 gives 3B11, 0008
    // and "Wireless Network Connection 2".
    std::snprintf(a.Name, sizeof a.Name, "{6B1F0C2A-5D3E-4A7B-9C21-0E8F4A6D3B%02X}", 0x10 + index);
    std::snprintf(a.DriverName, sizeof a.DriverName, "QVX5523.NDI");
    std::snprintf(a.DriverPath, sizeof a.DriverPath,
                  "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}\\%04d", 7 + index);
    std::snprintf(a.ConnectionName, sizeof a.ConnectionName, "Wireless Network Connection%s",
                  index ? (" " + std::to_string(index + 1)).c_str() : "");
    const uint8_t mac[6] = {0x00, 0x0C, 0x43, 0x30, 0x52, static_cast<uint8_t>(0x70 + index)};
    std::memcpy(a.Mac, mac, 6);
    a.Rates[0] = 1;
    a.ZeroConfigNetwork = -1;
    a.Link.State = kLinkNone;
    a.Link.Type = 1;
    a.Link.NetworkIndex = -1;
    a.Link.EncStatus = 1;
    // In these fields -1 stands apart from the zero left by the memset, which the scenario could
    // otherwise not tell from a real value or index.
    a.Pending.Infrastructure = a.Committed.Infrastructure = 1;
    a.Pending.AuthMode = a.Committed.AuthMode = -1;
    a.Pending.EncStatus = a.Committed.EncStatus = -1;
    a.Pending.PacIndex = a.Committed.PacIndex = -1;
}

// Runs at the end of the section because the default channels depend on band5ghz, which may come
// anywhere in it. With the band on, the list gets 11 + 24 = 35 channels, else 11. A list that
// already has entries, given or filled in earlier, is kept.
void FinishAdapter(Adapter& a)
{
    if (a.ChannelCount == 0) {
        for (int c = 1; c <= 11; ++c)
            a.Channels[a.ChannelCount++] = static_cast<uint8_t>(c);
        if (a.Band5GHz) {
            static const uint8_t five[] = {36, 40, 44, 48, 52, 56, 60, 64, 100, 104, 108, 112, 116, 120, 124,
                                           128, 132, 136, 140, 149, 153, 157, 161, 165};
            for (uint8_t c : five)
                a.Channels[a.ChannelCount++] = c;
        }
    }
}

// Keys are written straight into the adapter, and no copy is kept: a bad key is reported, while
// the other keys of the section stay in force.
bool SetAdapterKey(Reader&, Adapter& a, const std::string& key, const std::string& v)
{
    if (key == "name") return Text(a.Name, sizeof a.Name, v);
    if (key == "driver") return Text(a.DriverName, sizeof a.DriverName, v);
    if (key == "driverpath") return v.size() >= 4 && Text(a.DriverPath, sizeof a.DriverPath, v);
    if (key == "connection") return Text(a.ConnectionName, sizeof a.ConnectionName, v);
    if (key == "mac") return ParseMac(v.c_str(), a.Mac);
    if (key == "plugged") return ScenarioFlag(v, a.Plugged);
    if (key == "disabled") return ScenarioFlag(v, a.Disabled);
    if (key == "radio") return ScenarioFlag(v, a.Radio);
    if (key == "hardwareradio") return ScenarioFlag(v, a.HardwareRadio);
    if (key == "band5ghz") return ScenarioFlag(v, a.Band5GHz);
    if (key == "wds") return ScenarioFlag(v, a.Wds);
    if (key == "zeroconfig") return ScenarioFlag(v, a.ZeroConfigOwns);
    if (key == "initfails") return ScenarioFlag(v, a.InitFails);
    if (key == "emptyipreads") return Number(v, 0, 1000000, a.EmptyIpReads);
    if (key == "ipscript") return Text(a.IpScript, sizeof a.IpScript, v);
    if (key == "ip2") {
        bool dhcp;
        char ip[16], mask[16], gateway[16];
        // The second address must be a fixed one, so "dhcp" is refused. The locals are copied only
        // after the check, since ParseIp may fail after filling some of them.
        if (!ParseIp(v, dhcp, ip, mask, gateway) || dhcp)
            return false;
        std::memcpy(a.Ip2, ip, 16);
        std::memcpy(a.Mask2, mask, 16);
        std::memcpy(a.Gateway2, gateway, 16);
        return true;
    }
    if (key == "selector") return Text(a.Selector, sizeof a.Selector, v);
    if (key == "zeroconfignetwork") {
        int number;
        if (!Number(v, 0, kMaxNetworks, number))
            return false;
        // Scenario numbers start at 1 and array indexes at 0: [Network3] is stored as 2, and 0
        // becomes -1, the same value DefaultAdapter sets. Whether that network exists is not
        // checked here, as its section may come later.
        a.ZeroConfigNetwork = number - 1;  // the number of its [NetworkN], 0 none
        return true;
    }
    if (key == "ip") {
        bool dhcp;
        char ip[16], mask[16], gateway[16];
        if (!ParseIp(v, dhcp, ip, mask, gateway))
            return false;
        // Switching to DHCP leaves the fixed address fields as they were; only Source changes.
        a.Source = dhcp ? IpSource::Dhcp : IpSource::Fixed;
        if (!dhcp) {
            std::memcpy(a.FixedIp, ip, 16);
            std::memcpy(a.FixedMask, mask, 16);
            std::memcpy(a.FixedGateway, gateway, 16);
        }
        return true;
    }
    if (key == "mode") {
        std::string l = Lower(v);
        if (l == "station") a.DriverMode = Mode::Station;
        else if (l == "ap") a.DriverMode = Mode::AccessPoint;
        else if (l == "mesh") a.DriverMode = Mode::Mesh;
        else return false;
        return true;
    }
    if (key == "meshrole") return Number(v, 1, 4, a.MeshRole);
    if (key == "channels") {
        // Collected in a local so that a bad item halfway through the list leaves the adapter's
        // channels unchanged.
        uint8_t channels[64];
        int count = 0;
        // The added comma ends the last item like the others: "1,6,11" becomes "1,6,11," and the
        // loop finds three commas. An empty item is refused by Integer, so this key cannot set an
        // empty list.
        std::string list = v + ",";
        size_t start = 0;
        for (size_t comma; (comma = list.find(',', start)) != std::string::npos; start = comma + 1) {
            // The count is tested before channels[count] is written; a 65th item therefore ends in
            // a refusal and not in a write past the array.
            if (count == 64 || !Number(TrimText(list.substr(start, comma - start)), 1, 196, channels[count]))
                return false;
            ++count;
        }
        std::memcpy(a.Channels, channels, count);
        a.ChannelCount = static_cast<uint8_t>(count);
        return true;
    }
    return false;
}

// ---- [NetworkN] ------------------------------------------------------------------------

void DefaultNetwork(Network& n, int number)
{
    // After the memset the defaults describe a visible infrastructure network on channel 6. The
    // SSID stays empty, and a section need not name one.
    std::memset(&n, 0, sizeof n);
    n.Used = 1;
    n.InRange = 1;
    n.Type = 1;
    n.Channel = 6;
    n.Signal = 70;
    n.WirelessMode = 2;
    n.AdHocPeers = 1;
    // The number fills the last two octets, so network 300 (0x012C) ends in 01:2C and default
    // addresses differ between networks.
    const uint8_t bssid[6] = {0x00, 0x1A, 0x2B, 0x3C, static_cast<uint8_t>(number >> 8), static_cast<uint8_t>(number)};
    std::memcpy(n.Bssid, bssid, 6);
    // The remainder keeps the third octet within 1 to 200: network 1 gets 192.168.2, network 199
    // gets 192.168.200 and network 200 gets 192.168.1.
    std::snprintf(n.DhcpPrefix, sizeof n.DhcpPrefix, "192.168.%d", number % 200 + 1);
}

// Checks the network as a whole and derives its key; "" or the reason it is refused.
std::string FinishNetwork(Network& n)
{
    // Runs after the last key because the PSK depends on the passphrase and on the SSID or mesh
    // ID, which may come in any order. It changes the record even when it ends in a refusal, so
    // callers must restore or drop the record then.
    bool keyed = n.Kind == Security::Psk || n.Kind == Security::WpaNone;
    // The stored passphrase is kept, so an edit that changes just the SSID derives a matching new
    // key here. The psk key empties the passphrase, so a raw key is not overwritten.
    if (keyed && n.Passphrase[0]) {
        // A mesh's key is derived with its mesh ID.
        bool mesh = n.Type == 2 && n.MeshId[0];
        // The SSID is counted bytes without a terminator, so its length comes from SsidLength; the
        // mesh ID is a C string and is measured with strlen. A mesh without a mesh ID falls back
        // to the SSID.
        const uint8_t* salt = mesh ? reinterpret_cast<const uint8_t*>(n.MeshId) : n.Ssid;
        size_t saltLength = mesh ? std::strlen(n.MeshId) : n.SsidLength;
        DerivePsk(n.Passphrase, std::strlen(n.Passphrase), salt, saltLength, n.Psk);
        n.PskSet = 1;
    }
    if (keyed && !n.PskSet && !n.AcceptNoKey)
        return "a network of that security needs a Passphrase or a Psk";
    // A default cipher is filled in only when none was given: TKIP for WpaNone, AES for the PSK
    // and 802.1X kinds.
    if ((keyed || n.Kind == Security::Dot1x) && !n.Ciphers)
        n.Ciphers = n.Kind == Security::WpaNone ? kCipherBitTkip : kCipherBitAes;
    // Checked here and not in the setter, since keyindex may come before the key it points to.
    // With KeyIndex=2, Key2 must have been set.
    if (n.Kind == Security::Wep && !n.WepKeyLength[n.WepIndex])
        return "WEP network without its default key";
    return "";
}

// Security=open|wep|wpa-psk|wpa2-psk|wpa-mixed-psk|wpa-none|wpa-8021x|wpa2-8021x|wpa-mixed-8021x|wep-8021x
bool ParseSecurity(Network& n, const std::string& v)
{
    std::string l = Lower(v);
    struct Row
    {
        const char* Name;
        Security Kind;
        uint8_t Families;
    };
    static const Row rows[] = {
        {"open", Security::Open, 0},
        {"wep", Security::Wep, 0},
        {"wpa-psk", Security::Psk, kFamilyWpa},
        {"wpa2-psk", Security::Psk, kFamilyWpa2},
        {"wpa-mixed-psk", Security::Psk, kFamilyWpa | kFamilyWpa2},
        {"wpa-none", Security::WpaNone, 0},
        {"wpa-8021x", Security::Dot1x, kFamilyWpa},
        {"wpa2-8021x", Security::Dot1x, kFamilyWpa2},
        {"wpa-mixed-8021x", Security::Dot1x, kFamilyWpa | kFamilyWpa2},
        {"wep-8021x", Security::Dot1x, kFamilyWep8021X},
    };
    // The whole name has to match, so an unknown security leaves both Kind and Families untouched.
    // Ciphers are not set here; FinishNetwork adds a default later.
    for (const Row& r : rows)
        if (l == r.Name) {
            n.Kind = r.Kind;
            n.Families = r.Families;
            return true;
        }
    return false;
}

// Items of a list separated by `separator`, trimmed; empty items are refused.
bool SplitList(const std::string& v, char separator, std::vector<std::string>& out)
{
    // The added separator closes the last item too. It also makes an empty value count as one
    // empty item, so "Users=" is refused rather than taken as an empty list.
    std::string list = v + separator;
    size_t start = 0;
    for (size_t at; (at = list.find(separator, start)) != std::string::npos; start = at + 1) {
        std::string item = TrimText(list.substr(start, at - start));
        if (item.empty())
            return false;
        out.push_back(item);
    }
    return true;
}

// Cipher=tkip, aes or tkip+aes.
bool ParseCiphers(Network& n, const std::string& v)
{
    std::vector<std::string> items;
    if (!SplitList(Lower(v), '+', items))
        return false;
    uint8_t ciphers = 0;
    for (const std::string& item : items) {
        if (item == "tkip") ciphers |= kCipherBitTkip;
        else if (item == "aes") ciphers |= kCipherBitAes;
        else return false;
    }
    n.Ciphers = ciphers;
    return true;
}

// Builds a bit mask in which a method's bit is its position in names: "tls,peap" sets bits 2 and 5
// and gives 0x24. Order and repeats do not matter, and one unknown name refuses the whole list.
bool ParseEapMethods(Network& n, const std::string& v)
{
    static const char* names[] = {"md5", "gtc", "tls", "leap", "ttls", "peap", "fast"};
    std::vector<std::string> items;
    if (!SplitList(Lower(v), ',', items))
        return false;
    uint16_t methods = 0;
    for (const std::string& item : items) {
        int found = -1;
        for (int i = 0; i < 7; ++i)
            if (item == names[i])
                found = i;
        if (found < 0)
            return false;
        methods |= static_cast<uint16_t>(1u << found);
    }
    n.EapMethods = methods;
    return true;
}

// Users=alice:secret,bob:pw (a user without a password: "carol:")
bool ParseUsers(Network& n, const std::string& v)
{
    std::vector<std::string> items;
    if (!SplitList(v, ',', items) || items.size() > kMaxUsers)
        return false;
    // The new table is built aside and replaces the old one as a whole, so unused entries end up
    // zeroed and a refused list changes nothing.
    EapUser users[kMaxUsers] = {};
    for (size_t i = 0; i < items.size(); ++i) {
        size_t colon = items[i].find(':');
        // The first colon divides name and password, so "bob:a:b" gives the password "a:b". A
        // comma cannot be part of a password because the list was already split at commas. A
        // missing colon or an empty name is refused.
        if (colon == 0 || colon == std::string::npos || !Text(users[i].Name, sizeof users[i].Name, items[i].substr(0, colon)) ||
            !Text(users[i].Password, sizeof users[i].Password, items[i].substr(colon + 1)))
            return false;
    }
    std::memcpy(n.Users, users, sizeof users);
    return true;
}

bool DottedQuadInto(char* out, size_t size, const std::string& v)
{
    return IsDottedQuad(v.c_str()) && Text(out, size, v);
}

// Applies one key to a network, whether it is a world slot, the one an AP client tries, or the
// lone record of ReadNetworkKeys. Rules that involve several keys are left to FinishNetwork, so
// keys may come in any order.
bool SetNetworkKey(Reader& r, Network& n, const std::string& key, const std::string& v)
{
    size_t length = 0;
    if (key == "ssid") {
        if (v.size() > 32)
            return false;
        // An SSID may fill all 32 bytes and then has no NUL, so SsidLength is what tells its end.
        // The field is cleared first so that a shorter SSID leaves no tail of the old one. Values
        // arrive trimmed, so outer spaces need ssidhex.
        std::memset(n.Ssid, 0, sizeof n.Ssid);
        std::memcpy(n.Ssid, v.data(), v.size());
        n.SsidLength = static_cast<uint8_t>(v.size());
        return true;
    }
    if (key == "ssidhex") {
        uint8_t ssid[32] = {};
        if (!ParseHex(v, ssid, 32, &length))
            return false;
        std::memcpy(n.Ssid, ssid, 32);
        n.SsidLength = static_cast<uint8_t>(length);
        return true;
    }
    if (key == "bssid") return ParseMac(v.c_str(), n.Bssid);
    if (key == "channel") return Number(v, 1, 196, n.Channel);
    if (key == "signal") return Number(v, 0, 100, n.Signal);
    if (key == "wirelessmode") return Number(v, 0, 6, n.WirelessMode);
    if (key == "privacybyte") {
        if (!Number(v, 0, 255, n.SurveyPrivacy))
            return false;
        n.SurveyPrivacySet = 1;
        return true;
    }
    if (key == "type") {
        std::string l = Lower(v);
        if (l == "infrastructure") n.Type = 1;
        else if (l == "adhoc") n.Type = 0;
        else if (l == "mesh") n.Type = 2;
        else return false;
        return true;
    }
    if (key == "meshid") return Text(n.MeshId, sizeof n.MeshId, v);
    if (key == "hidden") return ScenarioFlag(v, n.Hidden);
    if (key == "inrange") {
        // The old state is needed because just the change from out of range to in range resets
        // Seen; repeating InRange=1 keeps a network that was already seen. Going out of range is
        // handled when the section closes.
        uint8_t was = n.InRange;
        if (!ScenarioFlag(v, n.InRange))
            return false;
        if (!was && n.InRange)
            n.Seen = 0;  // a network that comes into range is associable after a scan
        return true;
    }
    if (key == "security") return ParseSecurity(n, v);
    if (key == "auth") {
        std::string l = Lower(v);
        if (l != "open" && l != "shared")
            return false;
        n.WepShared = l == "shared";
        return true;
    }
    if (key == "key" || key == "key0" || key == "key1" || key == "key2" || key == "key3") {
        // "key" and "key0" name the same slot 0; for the others the fourth character is the slot,
        // so "key2" gives 2.
        int i = key == "key" ? 0 : key[3] - '0';
        return ParseWepKey(v, n.WepKeys[i], &n.WepKeyLength[i]);
    }
    if (key == "keyindex") return Number(v, 0, 3, n.WepIndex);
    if (key == "cipher") return ParseCiphers(n, v);
    if (key == "passphrase") {
        // 8 to 63 characters is the WPA passphrase length. The PSK is not derived yet, since the
        // SSID may still follow.
        if (v.size() < 8 || v.size() > 63)
            return false;
        Text(n.Passphrase, sizeof n.Passphrase, v);
        return true;
    }
    if (key == "psk") {
        uint8_t psk[32];
        if (v.size() != 64 || !ParseHex(v, psk, 32, &length))
            return false;
        std::memcpy(n.Psk, psk, 32);
        // Without this, FinishNetwork would derive a key from an older passphrase and overwrite
        // the raw one. A passphrase given after the psk takes over again.
        n.Passphrase[0] = '\0';
        n.PskSet = 1;
        return true;
    }
    if (key == "acceptwithoutkey") return ScenarioFlag(v, n.AcceptNoKey);
    if (key == "refuse") return ScenarioFlag(v, n.Refuse);
    if (key == "drop") return ScenarioFlag(v, n.Drop);
    if (key == "adhocpeers") return Number(v, 0, 255, n.AdHocPeers);
    if (key == "eap") return ParseEapMethods(n, v);
    if (key == "users") return ParseUsers(n, v);
    if (key == "certlocator") return Text(n.CertLocator, sizeof n.CertLocator, v);
    if (key == "serverca") return Text(n.ServerCa, sizeof n.ServerCa, v);
    if (key == "servername") return Text(n.ServerName, sizeof n.ServerName, v);
    if (key == "authfailcode") return Number(v, 0, 1000000, n.AuthFailCode);
    if (key == "noanswer") return ScenarioFlag(v, n.NoAnswer);
    if (key == "wps") return ScenarioFlag(v, n.Wps);
    if (key == "wpspin") {
        if (Lower(v) == "last") {
            n.WpsPinIsLast = 1;
            return true;
        }
        if (v.size() != 8 || v.find_first_not_of("0123456789") != std::string::npos)
            return false;
        n.WpsPinIsLast = 0;
        Text(n.WpsPin, sizeof n.WpsPin, v);
        return true;
    }
    if (key == "pbc") {
        uint8_t open;
        if (!ScenarioFlag(v, open))
            return false;
        n.PbcUntil = 0;
        // The window cannot be opened yet, because a later [World] section may still change its
        // length or the time scale. The subtraction needs n to be an element of W->Networks; for a
        // lone network there is no index, and -1 just records the request.
        if (open)
            r.PbcOpened.push_back(r.W ? static_cast<int>(&n - r.W->Networks) : -1);
        return true;
    }
    if (key == "dhcp") {
        // Three octets of the subnet ("192.168.7"), or none.
        if (Lower(v) == "none") {
            n.DhcpPrefix[0] = '\0';
            return true;
        }
        return IsDottedQuad((v + ".0").c_str()) && Text(n.DhcpPrefix, sizeof n.DhcpPrefix, v);
    }
    if (key == "gateway") return DottedQuadInto(n.Gateway, sizeof n.Gateway, v);
    if (key == "mask") return DottedQuadInto(n.Mask, sizeof n.Mask, v);
    return false;
}

// ---- [ConnectionN], [UserCertN], [CaCertN] ---------------------------------------------

bool SetConnectionKey(Reader&, Connection& c, const std::string& key, const std::string& v)
{
    IcsConnectionEntry& e = c.Entry;
    if (key == "name") return Text(e.ConnectionName, sizeof e.ConnectionName, v);
    if (key == "device") return Text(e.DeviceName, sizeof e.DeviceName, v);
    // The record is packed: its fields are set through locals.
    int32_t number;
    uint8_t flag;
    // The upper bound is that of an unsigned 32-bit value, so flags such as 0x80000000 can be
    // written in hex; they are stored as the same bits in the signed field. A known key with a bad
    // value falls through the chain to the final refusal.
    if (key == "characteristics" && Number(v, INT32_MIN, UINT32_MAX, number)) e.Characteristics = number;
    else if (key == "status" && Number(v, INT32_MIN, INT32_MAX, number)) e.Status = number;
    else if (key == "shared" && ScenarioFlag(v, flag)) e.Shared = flag;
    else return false;
    return true;
}

// Both certificate lists share one record type, and ca chooses the key names: a CA has name and
// url, a user certificate subject, issuer and locator. The other list's names are refused.
bool SetCertKey(CertEntry& c, bool ca, const std::string& key, const std::string& v)
{
    if (key == (ca ? "name" : "subject")) return Text(c.Text1, sizeof c.Text1, v);
    if (!ca && key == "issuer") return Text(c.Text2, sizeof c.Text2, v);
    if (key == (ca ? "url" : "locator")) return Text(c.Locator, sizeof c.Locator, v);
    return false;
}

// ---- [ApClientN] -----------------------------------------------------------------------

// The SSID and security a client tries are written as a network's.
bool SetApClientKey(Reader& r, ApClient& c, const std::string& key, const std::string& v)
{
    if (key == "mac") return ParseMac(v.c_str(), c.Mac);
    if (key == "adapter") {
        int32_t n;
        if (!Number(v, 1, kMaxAdapters, n))
            return false;
        c.Adapter = n - 1;
        return true;
    }
    // This list also keeps out keys that need a real network slot: pbc works out an index into the
    // world's Networks, and Tries is not part of that array.
    static const char* const tried[] = {"ssid", "ssidhex", "security", "auth", "key", "key0", "key1",
                                        "key2", "key3", "keyindex", "cipher", "passphrase", "psk"};
    for (const char* k : tried)
        if (key == k)
            return SetNetworkKey(r, c.Tries, key, v);
    return false;
}

// Saves the record before anything changes, so CloseApClient can undo an edit. A used slot is left
// as it is, and the section then changes just the keys it names.
void OpenApClient(Reader& r, int n, bool& fresh)
{
    ApClient& c = r.W->ApClients[n - 1];
    fresh = !c.Used;
    r.SavedApClient = c;
    if (!fresh)
        return;
    std::memset(&c, 0, sizeof c);
    c.Used = 1;
    // The client number is the last octet, so client 3 starts as 02:00:00:00:AC:03 and default
    // clients do not clash with each other.
    const uint8_t mac[6] = {0x02, 0x00, 0x00, 0x00, 0xAC, static_cast<uint8_t>(n)};
    std::memcpy(c.Mac, mac, 6);
    DefaultNetwork(c.Tries, n);
}

// Settles the record once all keys are in. A new client goes away after any refused key or broken
// rule; an edited one is restored only when a rule is broken, so its good keys stay when another
// key was refused.
std::string CloseApClient(Reader& r, int n, bool fresh, bool failed)
{
    ApClient& c = r.W->ApClients[n - 1];
    std::string why = FinishNetwork(c.Tries);
    if (why.empty() && !c.Tries.SsidLength)
        why = "a client needs the Ssid it tries";
    if (why.empty() && c.Tries.Kind != Security::Open && c.Tries.Kind != Security::Wep && c.Tries.Kind != Security::Psk)
        why = "a client tries open, WEP or PSK security";
    // Looks for the same Mac in the other used slots, skipping its own. It stops as soon as a
    // reason is found, so an earlier reason is not replaced.
    for (int i = 0; why.empty() && i < kMaxApClients; ++i)
        if (i != n - 1 && r.W->ApClients[i].Used && std::memcmp(r.W->ApClients[i].Mac, c.Mac, 6) == 0)
            why = "another client has that Mac";
    if (fresh && (failed || !why.empty()))
        std::memset(&c, 0, sizeof c);
    else if (!why.empty())
        c = r.SavedApClient;  // the edit is refused
    // Must come after the record is kept, cleared or restored, so that the update works on its
    // final state.
    UpdateApClients(*r.W);
    return why;
}

// ---- sections --------------------------------------------------------------------------

// One kind of section: [Name] or [NameN] with N 1..Count. Open makes the record of number n
// ready (fresh: this text creates it), Set applies one key, Close ends the section; a
// fresh record that Close refuses is not added, an edited one goes back to how it was.
struct SectionKind
{
    const char* Name;
    int Count;   // 0: one section without a number
    void (*Open)(Reader&, int n, bool& fresh);
    bool (*Set)(Reader&, int n, const std::string& key, const std::string& value);
    // Returns "" or the reason for refusing the section. failed tells whether one of its keys was
    // refused; those were reported when they were read, so the reason need not repeat them.
    std::string (*Close)(Reader&, int n, bool fresh, bool failed);
};

std::string NoClose(Reader&, int, bool, bool)
{
    return "";
}

// [UserCertN] and [CaCertN]: a section makes the list at least that long.
template <bool Ca>
void OpenCert(Reader& r, int n, bool&)
{
    // Naming [CaCert3] in an empty list makes the count 3, with entries 1 and 2 counted as well.
    // The count never shrinks here.
    int32_t& count = Ca ? r.W->CaCertCount : r.W->UserCertCount;
    count = std::max(count, n);
    // Raised when the section opens, whether or not its keys are accepted.
    ++r.W->CertVersion;
}

template <bool Ca>
bool SetCert(Reader& r, int n, const std::string& key, const std::string& value)
{
    return SetCertKey((Ca ? r.W->CaCerts : r.W->UserCerts)[n - 1], Ca, key, value);
}

// [Wlan], [WlanInterfaceN] and [WlanProfileN], read by the Native Wi-Fi service's part.
constexpr char kWlan[] = "wlan";
constexpr char kWlanInterface[] = "wlaninterface";
constexpr char kWlanProfile[] = "wlanprofile";

// Rebuilds the section name for the Wlan functions from a template argument, which lets one
// template serve as a plain function pointer for three kinds. The comparison is of addresses, not
// text: it asks whether Name is the kWlan array itself. Number 2 gives "wlaninterface2", while
// kWlan gets no number.
template <const char* Name>
std::string WlanSectionName(int n)
{
    return Name == kWlan ? std::string(Name) : Name + std::to_string(n);
}

template <const char* Name>
void OpenWlan(Reader& r, int n, bool&)
{
    BeginWlanSection(*r.W, WlanSectionName<Name>(n));
}

template <const char* Name>
bool SetWlan(Reader& r, int n, const std::string& key, const std::string& value)
{
    return SetWlanKey(*r.W, WlanSectionName<Name>(n), key, value);
}

// The table that FindSection searches from top to bottom, taking the first kind whose name begins
// the section name. A kind whose name is a prefix of another's has to stand below it. The lambdas
// capture nothing, as they must convert to function pointers.
const SectionKind kSections[] = {
    {"world", 0, [](Reader&, int, bool&) {},
     [](Reader& r, int, const std::string& k, const std::string& v) { return SetWorldKey(r, *r.W, k, v); }, NoClose},
    {"adapter", kMaxAdapters,
     [](Reader& r, int n, bool& fresh) {
         Adapter& a = r.W->Adapters[n - 1];
         // An unused slot is created with defaults, a used one is edited in place. The same text
         // can thus create an adapter in one world and edit it in another.
         fresh = !a.Used;
         if (fresh)
             DefaultAdapter(a, n - 1);
     },
     [](Reader& r, int n, const std::string& k, const std::string& v) {
         return SetAdapterKey(r, r.W->Adapters[n - 1], k, v);
     },
     [](Reader& r, int n, bool, bool) {
         FinishAdapter(r.W->Adapters[n - 1]);
         return std::string();
     }},
    {"network", kMaxNetworks,
     [](Reader& r, int n, bool& fresh) {
         Network& net = r.W->Networks[n - 1];
         fresh = !net.Used;
         // Taken before any key is applied, so that Close can put the network back if the finished
         // edit is refused.
         r.SavedNetwork = net;
         if (fresh) {
             DefaultNetwork(net, n);
             net.Seen = r.Initial;  // networks of the world's start have been seen by a scan
         }
     },
     [](Reader& r, int n, const std::string& k, const std::string& v) {
         return SetNetworkKey(r, r.W->Networks[n - 1], k, v);
     },
     [](Reader& r, int n, bool fresh, bool failed) {
         // Finishes and judges the network after its last key. A new one with any refused key is
         // wiped; an edited one goes back only if FinishNetwork refuses it, and otherwise keeps
         // the keys that were accepted. A network left out of range loses Seen, so it needs a new
         // scan when it returns.
         Network& net = r.W->Networks[n - 1];
         std::string why = FinishNetwork(net);
         if (fresh && (failed || !why.empty()))
             std::memset(&net, 0, sizeof net);
         else if (!why.empty())
             net = r.SavedNetwork;  // the edit is refused
         else if (!net.InRange)
             net.Seen = 0;
         return why;
     }},
    {"connection", kMaxConnections,
     [](Reader& r, int n, bool& fresh) {
         Connection& c = r.W->Connections[n - 1];
         fresh = !c.Used;
         if (fresh) {
             std::memset(&c, 0, sizeof c);
             c.Used = 1;
             c.Entry.Status = 2;
             c.Entry.Characteristics = 1;
         }
     },
     [](Reader& r, int n, const std::string& k, const std::string& v) {
         return SetConnectionKey(r, r.W->Connections[n - 1], k, v);
     },
     NoClose},
    {"apclient", kMaxApClients, OpenApClient,
     [](Reader& r, int n, const std::string& k, const std::string& v) {
         return SetApClientKey(r, r.W->ApClients[n - 1], k, v);
     },
     CloseApClient},
    {"usercert", kMaxCerts, OpenCert<false>, SetCert<false>, NoClose},
    {"cacert", kMaxCerts, OpenCert<true>, SetCert<true>, NoClose},
    // The Native Wi-Fi service: the numbered sections first, so that [Wlan] does not take
    // their names.
    {"wlaninterface", kMaxWlanInterfaces, OpenWlan<kWlanInterface>, SetWlan<kWlanInterface>, NoClose},
    {"wlanprofile", kMaxWlanProfiles, OpenWlan<kWlanProfile>, SetWlan<kWlanProfile>, NoClose},
    {"wlan", 0, OpenWlan<kWlan>, SetWlan<kWlan>, NoClose},
};

// "network12" -> kind "network", 12; 0 when the name has no number or a bad one.
const SectionKind* FindSection(const std::string& name, int& number)
{
    // The first prefix match decides, and later kinds are not tried. "network" without digits or
    // "network1x" therefore gives null. The number is not compared with Count here; Read does
    // that, so that it can report the allowed range.
    for (const SectionKind& kind : kSections) {
        size_t n = std::strlen(kind.Name);
        if (name.compare(0, n, kind.Name) != 0)
            continue;
        std::string digits = name.substr(n);
        if (kind.Count == 0) {
            number = 1;
            return digits.empty() ? &kind : nullptr;
        }
        // At most four digits keeps atoi far from overflow, and the digit test keeps out signs and
        // spaces.
        if (digits.empty() || digits.size() > 4 || digits.find_first_not_of("0123456789") != std::string::npos)
            return nullptr;
        number = std::atoi(digits.c_str());
        return &kind;
    }
    return nullptr;
}

// Push-button windows open once the whole text is read, with its time scale.
void OpenPushButtonWindows(Reader& r)
{
    // A new network that was refused after its pbc key has been wiped by now, so the Used test
    // skips it. The indexes are valid because this runs only for texts read into a world.
    for (int index : r.PbcOpened)
        if (r.W->Networks[index].Used)
            r.W->Networks[index].PbcUntil = WindowEnd(*r.W, r.Now, r.W->PbcWindowMs);
}

// Joins the messages with line breaks and none at the end. Without errors the result is "", which
// is how callers recognise success.
std::string Joined(const std::vector<std::string>& errors)
{
    std::string out;
    for (const std::string& e : errors)
        out += (out.empty() ? "" : "\n") + e;
    return out;
}

// The next line that says something (not empty, not a comment), trimmed; false at the end.
// A line with a NUL byte is reported and skipped.
bool NextLine(Reader& r, const std::string& text, size_t& p, std::string& line)
{
    while (p < text.size()) {
        size_t end = text.find('\n', p);
        // The last line may lack a line break; it then runs to the end of the text, and p is set
        // to the size so that the next call returns false.
        line = text.substr(p, end == std::string::npos ? std::string::npos : end - p);
        p = end == std::string::npos ? text.size() : end + 1;
        // Counted before the line is judged, so empty, comment and refused lines count too and
        // messages show the line's true place in the text.
        ++r.Line;
        if (line.find('\0') != std::string::npos) {
            r.Fail("NUL byte in the line");
            continue;
        }
        line = TrimText(line);
        if (!line.empty() && line[0] != ';' && line[0] != '#')
            return true;
    }
    return false;
}

// "Key = value" -> ("key", "value"); false (reported) without '='.
bool KeyValue(Reader& r, const std::string& line, std::string& key, std::string& value)
{
    // The first '=' divides the line, so "Passphrase=a=b=c1234" keeps "a=b=c1234" as its value.
    // Comments are recognised only at the start of a line; a ';' after a value belongs to the
    // value.
    size_t eq = line.find('=');
    if (eq == std::string::npos) {
        r.Fail("expected key=value");
        return false;
    }
    key = Lower(TrimText(line.substr(0, eq)));
    value = TrimText(line.substr(eq + 1));
    return true;
}

// Reads the text section by section into r.W.
void Read(Reader& r, const std::string& text)
{
    const SectionKind* kind = nullptr;
    int number = 0, headerLine = 0, refused = 0;
    bool fresh = false, skipping = false;
    std::string sectionName;
    // Ends the open section, if there is one, and clears kind so that a second call does nothing.
    // It uses number, fresh, refused, sectionName and headerLine as the section left them.
    auto close = [&] {
        if (!kind)
            return;
        std::string why = kind->Close(r, number, fresh, refused > 0);
        int line = r.Line;
        // Problems of the section as a whole are reported at its header, so Line is set back for
        // the messages and restored afterwards.
        r.Line = headerLine;
        if (!why.empty())
            r.Fail("[" + sectionName + "]: " + why);
        if (std::strcmp(kind->Name, "network") == 0 && fresh && (refused || !why.empty()))
            r.Fail("[" + sectionName + "] not added");
        r.Line = line;
        kind = nullptr;
    };
    size_t p = 0;
    std::string line, key, value;
    while (NextLine(r, text, p, line)) {
        if (line[0] == '[') {
            // Has to come first: the lines below overwrite the name, header line and number that
            // closing the previous section still needs.
            close();
            // Assumed until the header passes every check, so the continue statements below leave
            // the keys of a refused section skipped instead of applied to the section before.
            skipping = true;
            size_t closing = line.find(']');
            sectionName = Lower(TrimText(line.substr(1, closing == std::string::npos ? std::string::npos : closing - 1)));
            headerLine = r.Line;
            // Nothing but spaces may follow the bracket, so "[World] ; note" is refused as a bad
            // section line.
            if (closing == std::string::npos || !TrimText(line.substr(closing + 1)).empty()) {
                r.Fail("bad section line " + line);
                continue;
            }
            const SectionKind* found = FindSection(sectionName, number);
            if (!found) {
                r.Fail("unknown section [" + sectionName + "]");
                continue;
            }
            // This is what turns away "network0", and numbers past the end of the arrays, before
            // Open and Set index with number - 1.
            if (found->Count && (number < 1 || number > found->Count)) {
                r.Fail("[" + sectionName + "]: number outside 1-" + std::to_string(found->Count));
                continue;
            }
            bool duplicate = false;
            for (const std::string& seen : r.Seen)
                duplicate |= seen == sectionName;
            if (duplicate) {
                r.Fail("duplicate section [" + sectionName + "]");
                continue;
            }
            r.Seen.push_back(sectionName);
            kind = found;
            skipping = false;
            refused = 0;
            fresh = false;
            // fresh was just reset to false because some Open functions never set it, such as
            // those for certificates and Wlan sections.
            kind->Open(r, number, fresh);
            continue;
        }
        // KeyValue runs first, so a line without '=' is reported even inside a skipped section,
        // while well-formed keys there are passed over in silence.
        if (!KeyValue(r, line, key, value) || skipping)
            continue;  // inside a refused section: already reported
        // With skipping ruled out above, this is reached only for keys that stand before the first
        // section header.
        if (!kind) {
            r.Fail("key outside a section: " + key + "=" + value);
            continue;
        }
        // A refused key does not stop the section: later keys are still applied, and the count
        // tells Close that something was refused.
        if (!kind->Set(r, number, key, value)) {
            r.Fail("bad key or value: " + key + "=" + value);
            ++refused;
        }
    }
    // The last section has no following header to close it; without this call its final checks and
    // derived values would be missing.
    close();
}

}  // namespace

// Accepts the usual words in any case, such as "Yes" or "OFF". Other text, the empty string
// included, is refused and leaves on unchanged.
bool ScenarioFlag(const std::string& text, bool& on)
{
    std::string l = Lower(text);
    if (l == "1" || l == "yes" || l == "true" || l == "on")
        on = true;
    else if (l == "0" || l == "no" || l == "false" || l == "off")
        on = false;
    else
        return false;
    return true;
}

// Copies text into a fixed field whole or not at all; it does not cut. A 16-byte field takes up to
// 15 characters, since one byte is kept for the NUL.
bool ScenarioText(char* out, size_t size, const std::string& text)
{
    if (text.size() >= size || text.find('\0') != std::string::npos)
        return false;
    std::memcpy(out, text.data(), text.size());
    // Clears the whole rest of the field, which ends the string and removes what a longer earlier
    // text left behind.
    std::memset(out + text.size(), 0, size - text.size());
    return true;
}

// Starts a world from scratch: whatever w held is cleared even if the text turns out to have
// errors. The world is usable afterwards with everything that was accepted, and the errors come
// back as lines.
std::string LoadScenario(World& w, const std::string& text, uint64_t now)
{
    ClearWorld(w, now);
    Reader r(&w, now, true);
    Read(r, text);
    OpenPushButtonWindows(r);
    FinishWlanWorld(w.Wlan);
    return Joined(r.Errors);
}

// Changes a running world: it is not cleared, so sections for used slots edit them and others add
// to them. Networks added this way start unseen, unlike those of LoadScenario. Errors do not undo
// the parts that were accepted.
std::string ApplyScenario(World& w, const std::string& text, uint64_t now)
{
    Reader r(&w, now, false);
    Read(r, text);
    OpenPushButtonWindows(r);
    FinishWlanWorld(w.Wlan);
    return Joined(r.Errors);
}

// Reads bare key lines into a lone network without changing the world, which only supplies the
// push-button window's length and time scale. The number n serves the defaults, such as the BSSID
// and the DHCP prefix.
std::string ReadNetworkKeys(const World& w, int n, const std::string& keys, uint64_t now, Network& out)
{
    // The null world is allowed because SetNetworkKey looks at it just to work out a slot index,
    // and tests it first.
    Reader r(nullptr, now, false);
    DefaultNetwork(out, n);
    int refused = 0;
    size_t p = 0;
    std::string line, key, value;
    while (NextLine(r, keys, p, line)) {
        if (line[0] == '[') {
            r.Fail("a network's keys cannot open a section: " + line);
            ++refused;
            continue;
        }
        if (!KeyValue(r, line, key, value)) {
            ++refused;
            continue;
        }
        if (!SetNetworkKey(r, out, key, value)) {
            r.Fail("bad key or value: " + key + "=" + value);
            ++refused;
        }
    }
    std::string why = FinishNetwork(out);
    if (!why.empty())
        r.Fail(why);
    // The entry in PbcOpened is -1 here and is used only as a sign that the window was asked for,
    // so the end is set directly on out.
    if (!r.PbcOpened.empty())
        out.PbcUntil = WindowEnd(w, now, w.PbcWindowMs);
    // Stricter than a section edit: a single error marks the whole record unused, so a caller must
    // check Used or the returned text before taking the network.
    if (!r.Errors.empty() || refused)
        out.Used = 0;
    return Joined(r.Errors);
}

}  // namespace sim
