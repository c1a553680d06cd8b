// Reads the Native Wi-Fi sections of a scenario: [Wlan] (the service and the hosted network),
// [WlanInterfaceN] (the WLAN interfaces, which are the driver's ports) and [WlanProfileN]
// (profiles present at world start).
#include "sim/World.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace sim {

namespace {

// The profile section being read: its interface and the name of the profile it stored.
thread_local int t_profileInterface;
thread_local std::u16string t_profileName;

// Base 0 lets the prefix choose the base: "0x10" is 16 and "010" is 8. The whole text must be
// consumed, and the empty test is needed because strtol would otherwise yield 0 for "". The value
// is written to out even on failure, so callers use it only after true.
bool Number(const std::string& v, long min, long max, long& out)
{
    char* end = nullptr;
    out = std::strtol(v.c_str(), &end, 0);
    return !v.empty() && end && *end == '\0' && out >= min && out <= max;
}

bool Hex(const std::string& v, uint8_t* out, size_t max, size_t& length)
{
    if (v.size() % 2 || v.size() / 2 > max)
        return false;
    // Both digits are checked first because strtoul would accept a sign or space and stop quietly
    // at a bad character. "0aFF" gives 0x0A, 0xFF and length 2. On failure, length is unchanged
    // but earlier bytes may already be in out.
    for (size_t i = 0; i < v.size(); i += 2) {
        if (!std::isxdigit(static_cast<unsigned char>(v[i])) || !std::isxdigit(static_cast<unsigned char>(v[i + 1])))
            return false;
        out[i / 2] = static_cast<uint8_t>(std::strtoul(v.substr(i, 2).c_str(), nullptr, 16));
    }
    length = v.size() / 2;
    return true;
}

bool Channels(const std::string& v, uint8_t* list, uint8_t& count)
{
    count = 0;
    // The added comma ends the last item too, so "1,6,11" yields three items. An empty value
    // becomes one empty item, which Number refuses.
    std::string items = v + ",";
    size_t start = 0;
    for (size_t comma; (comma = items.find(',', start)) != std::string::npos; start = comma + 1) {
        long c;
        // The 64th item is refused, so the list must have room for 63. After a failure, count
        // covers the items accepted so far.
        if (!Number(items.substr(start, comma - start), 1, 196, c) || count == 63)
            return false;
        list[count++] = static_cast<uint8_t>(c);
    }
    return true;
}

std::u16string Wide(const std::string& utf8)
{
    std::u16string out;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        uint32_t cp = c;
        // The lead byte tells how many continuation bytes follow. The sequence is not validated,
        // and one cut off at the end of the text is decoded from the bytes present.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        // The mask removes the length bits: 0x1F, 0x0F or 0x07 for one, two or three extra bytes.
        // For C3 A9, C3 leaves 3, and 3 << 6 | 0x29 gives U+00E9.
        cp = extra ? c & (0x3F >> extra) : c;
        for (int k = 1; k <= extra && i + k < utf8.size(); ++k)
            cp = cp << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += 1 + extra;
        if (cp >= 0x10000) {
            // Code points above the 16-bit range become a surrogate pair. U+1F600 less 0x10000 is
            // 0xF600, which splits into D83D and DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

void DefaultInterface(WlanInterface& i, int index)
{
    std::memset(&i, 0, sizeof i);
    i.Used = 1;
    i.Present = 1;
    i.P2p = 1;
    i.Attributes = kBand24 | kBand5;
    i.State = kIfDisconnected;
    char guid[40];
    // The last GUID byte is 0x10 + index, and the last MAC byte is the index, so interfaces stay
    // distinct when a scenario names neither. Index 2 ends in 12.
    std::snprintf(guid, sizeof guid, "{7C2E1D3B-6E4F-4B8C-8D32-1F904B7E4C%02X}", 0x10 + index);
    ParseGuid(guid, i.Guid);
    std::snprintf(i.Description, sizeof i.Description, "Wireless Network Adapter #%d", index + 1);
    const uint8_t mac[6] = {0x02, 0x0C, 0x43, 0x31, 0x00, static_cast<uint8_t>(index)};
    std::memcpy(i.Mac, mac, 6);
    std::snprintf(i.DeviceName, sizeof i.DeviceName, "SimDevice");
    i.Intent = 14;
    i.ListenChannel = 11;
    i.OpChannel = 11;
}

// Returns false for an unknown key or a bad value. In the numeric keys the comma expression stores
// n only after Number succeeds, then yields true, so a valid 0 is not taken for a failure. Keys
// take effect in the order they are read.
bool SetServiceKey(WlanWorld& w, const std::string& key, const std::string& v)
{
    HostedNetwork& h = w.Hosted;
    long n;
    size_t length;
    if (key == "service") {
        bool on;
        if (!ScenarioFlag(v, on))
            return false;
        w.ServiceStopped = !on;
    }
    else if (key == "connectms") return Number(v, 0, 600000, n) && ((w.ConnectMs = n), true);
    else if (key == "hostedstartms") return Number(v, 0, 600000, n) && ((w.HostedStartMs = n), true);
    else if (key == "hostedenabled") return ScenarioFlag(v, h.Enabled);
    else if (key == "hostedssid") {
        if (v.empty() || v.size() > 32)
            return false;
        // Copied without a NUL; SsidLength alone marks the end.
        std::memcpy(h.Ssid, v.data(), v.size());
        h.SsidLength = static_cast<uint8_t>(v.size());
        h.SettingsSet = 1;
        // Fills in a peer limit only when none is set. A hostedmaxpeers of 0 read before the SSID
        // therefore becomes 100, but one read after it stays 0.
        if (!h.MaxPeers)
            h.MaxPeers = 100;
    } else if (key == "hostedmaxpeers") return Number(v, 0, 1000, n) && ((h.MaxPeers = n), true);
    else if (key == "hostedkey") {
        // A pass phrase, stored with its NUL; any length the scenario wants.
        if (v.size() + 1 > kMaxHostedKey)
            return false;
        // Clears the bytes of an earlier, longer key.
        std::memset(h.Key, 0, sizeof h.Key);
        std::memcpy(h.Key, v.data(), v.size());
        // The NUL is counted, so an 8-character phrase has a KeyLength of 9.
        h.KeyLength = static_cast<uint32_t>(v.size() + 1);
        h.KeyIsPassphrase = 1;
        h.KeyPersistent = 1;
        h.KeySet = 1;
    } else if (key == "hostedkeyhex") {
        std::memset(h.Key, 0, sizeof h.Key);
        if (!Hex(v, h.Key, kMaxHostedKey, length))
            return false;
        // Raw bytes carry no NUL: "A1B2" gives a KeyLength of 2. This key also resets the pass
        // phrase and persistence flags, so hostedkeypassphrase and hostedkeypersistent count only
        // when read after it.
        h.KeyLength = static_cast<uint32_t>(length);
        h.KeyIsPassphrase = 0;
        h.KeyPersistent = 1;
        h.KeySet = 1;
    } else if (key == "hostedkeypassphrase") return ScenarioFlag(v, h.KeyIsPassphrase);
    else if (key == "hostedkeypersistent") return ScenarioFlag(v, h.KeyPersistent);
    else if (key == "hostedchannel") return Number(v, 1, 196, n) && ((h.Channel = static_cast<uint8_t>(n)), true);
    else if (key == "hostedinterface") return Number(v, 1, kMaxWlanInterfaces, n) && ((h.Interface = n - 1), true);
    else if (key == "hostedneveractive") return ScenarioFlag(v, h.NeverActive);
    else if (key == "hostedactive") {
        bool on;
        if (!ScenarioFlag(v, on))
            return false;
        h.State = on ? kHostedActive : kHostedIdle;
    }
    else return false;
    return true;
}

bool SetInterfaceKey(WlanInterface& i, const std::string& key, const std::string& v)
{
    long n;
    // Changes just the bits in mask and leaves the other attributes alone.
    auto bit = [&](uint32_t mask) {
        bool on;
        if (!ScenarioFlag(v, on))
            return false;
        i.Attributes = on ? i.Attributes | mask : i.Attributes & ~mask;
        return true;
    };
    if (key == "guid") return ParseGuid(v.c_str(), i.Guid);
    if (key == "description") {
        return ScenarioText(i.Description, sizeof i.Description, v);
    }
    if (key == "mac") return ParseMac(v.c_str(), i.Mac);
    if (key == "deviceaddress") return ParseMac(v.c_str(), i.DeviceAddress);
    if (key == "interfaceaddress") return ParseMac(v.c_str(), i.InterfaceAddress);
    if (key == "p2p") return ScenarioFlag(v, i.P2p);
    if (key == "hosted") return ScenarioFlag(v, i.Hosted);
    if (key == "present") return ScenarioFlag(v, i.Present);
    if (key == "band24") return bit(kBand24);
    if (key == "band5") return bit(kBand5);
    // Replaces the whole word, including the default band bits, so band24 and band5 must come
    // after it to have an effect.
    if (key == "attributes") return Number(v, 0, 0x7FFFFFFF, n) && ((i.Attributes = static_cast<uint32_t>(n)), true);
    if (key == "state") {
        // The connected state is not accepted here; the ssid key sets it. A state read after ssid
        // overrides it but leaves the SSID stored.
        if (v == "notready") i.State = kIfNotReady;
        else if (v == "disconnected") i.State = kIfDisconnected;
        else return false;
        return true;
    }
    if (key == "ssid") {
        // Connected to an outside access point with that SSID.
        if (v.empty() || v.size() > 32)
            return false;
        std::memcpy(i.Connection.Ssid, v.data(), v.size());
        i.Connection.SsidLength = static_cast<uint8_t>(v.size());
        i.State = kIfConnected;
        return true;
    }
    if (key == "bssid") return ParseMac(v.c_str(), i.Connection.Bssid);
    if (key == "channel") return Number(v, 1, 196, n) && ((i.Connection.Channel = static_cast<uint8_t>(n)), true);
    if (key == "channels") return Channels(v, i.OidChannels, i.OidChannelCount);
    if (key == "p2pchannels") return Channels(v, i.P2pChannels, i.P2pChannelCount);
    if (key == "devicename") {
        return ScenarioText(i.DeviceName, sizeof i.DeviceName, v);
    }
    return false;
}

bool SetProfileKey(WlanWorld& w, const std::string& key, const std::string& v)
{
    long n;
    // Must come before xml, which stores the profile on whichever interface is selected at that
    // moment; without it that is the first one.
    if (key == "interface")
        return Number(v, 1, kMaxWlanInterfaces, n) && ((t_profileInterface = n - 1), true);
    if (key == "xml") {
        std::u16string xml = Wide(v);
        uint32_t reason = 0;
        ProfileDocument doc;
        // The document is parsed here to learn its name, which is kept only once the profile is
        // stored. A later customhex then finds the profile by that name.
        if (!ParseProfileDocument(xml.data(), xml.size(), doc, &reason) ||
            SetWlanProfile(w, t_profileInterface, xml.c_str(), true, &reason) != kWlanOk)
            return false;
        t_profileName = doc.Name;
        return true;
    }
    if (key == "customhex") {
        uint8_t data[kMaxCustomData];
        size_t length = 0;
        // An empty name means no xml was accepted in this section yet, so there is no profile to
        // attach the data to.
        return !t_profileName.empty() && Hex(v, data, sizeof data, length) &&
               SetProfileCustomData(w, t_profileInterface, t_profileName.c_str(), data, static_cast<uint32_t>(length)) == kWlanOk;
    }
    return false;
}

// Turns a one-based section number into a zero-based index: "wlaninterface2" gives 1. A missing
// number, 0, or one above max gives -1.
int SectionIndex(const std::string& section, const char* prefix, int max)
{
    size_t n = std::strlen(prefix);
    if (section.compare(0, n, prefix) != 0 || section.size() == n)
        return -1;
    // Without this check atoi would read "2x" as 2.
    for (size_t i = n; i < section.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(section[i])))
            return -1;
    int number = std::atoi(section.c_str() + n);
    return number >= 1 && number <= max ? number - 1 : -1;
}

}  // namespace

// Returns false when the section belongs to none of the three kinds. The comparison is exact, so
// the name must already be in lower case.
bool BeginWlanSection(World& w, const std::string& section)
{
    if (section == "wlan")
        return true;
    int i = SectionIndex(section, "wlaninterface", kMaxWlanInterfaces);
    if (i >= 0) {
        // Defaults are applied only the first time, so a repeated section adds to the earlier
        // values instead of wiping them.
        if (!w.Wlan.Interfaces[i].Used)
            DefaultInterface(w.Wlan.Interfaces[i], i);
        return true;
    }
    if (SectionIndex(section, "wlanprofile", kMaxWlanProfiles) >= 0) {
        // Resets what the previous profile section left behind; otherwise a customhex without xml
        // would change that section's profile.
        t_profileInterface = 0;
        t_profileName.clear();
        return true;
    }
    return false;
}

// Call this only after BeginWlanSection accepted the section: it fills in the interface defaults
// that keys then modify, and any name not matched here is treated as a profile section.
bool SetWlanKey(World& w, const std::string& section, const std::string& key, const std::string& value)
{
    if (section == "wlan")
        return SetServiceKey(w.Wlan, key, value);
    int i = SectionIndex(section, "wlaninterface", kMaxWlanInterfaces);
    if (i >= 0)
        return SetInterfaceKey(w.Wlan.Interfaces[i], key, value);
    return SetProfileKey(w.Wlan, key, value);
}

}  // namespace sim
