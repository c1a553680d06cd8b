// Reads a scenario (INI text) into the world: [World], [AdapterN], [NetworkN],
// [ConnectionN], [UserCertN], [CaCertN]. Keys are case-insensitive; ';' and '#' comment.
#include "sim/World.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace sim {

namespace {

std::string Trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void Copy(char* out, size_t size, const std::string& text)
{
    size_t n = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

bool ParseHex(const std::string& text, uint8_t* out, size_t maxBytes, size_t* length)
{
    if (text.size() % 2 || text.size() / 2 > maxBytes)
        return false;
    for (size_t i = 0; i < text.size(); i += 2) {
        char pair[3] = {text[i], text[i + 1], 0};
        if (!std::isxdigit(static_cast<unsigned char>(pair[0])) || !std::isxdigit(static_cast<unsigned char>(pair[1])))
            return false;
        out[i / 2] = static_cast<uint8_t>(std::strtoul(pair, nullptr, 16));
    }
    *length = text.size() / 2;
    return true;
}

// A WEP key: 10 or 26 hex digits, or 5 or 13 characters of text.
bool ParseWepKey(const std::string& text, uint8_t out[13], uint8_t* length)
{
    size_t n = 0;
    if ((text.size() == 10 || text.size() == 26) && ParseHex(text, out, 13, &n)) {
        *length = static_cast<uint8_t>(n);
        return true;
    }
    if (text.size() == 5 || text.size() == 13) {
        std::memcpy(out, text.data(), text.size());
        *length = static_cast<uint8_t>(text.size());
        return true;
    }
    return false;
}

bool ParseBool(const std::string& v)
{
    std::string l = Lower(v);
    return l == "1" || l == "yes" || l == "true" || l == "on";
}

// "192.168.0.1/255.255.255.0/192.168.0.254" or "dhcp".
bool ParseIp(Adapter& a, const std::string& v)
{
    if (Lower(v) == "dhcp") {
        a.Source = IpSource::Dhcp;
        return true;
    }
    std::string parts[3];
    size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        size_t slash = v.find('/', start);
        parts[i] = v.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    if (!IsDottedQuad(parts[0].c_str()))
        return false;
    a.Source = IpSource::Fixed;
    Copy(a.FixedIp, sizeof a.FixedIp, parts[0]);
    Copy(a.FixedMask, sizeof a.FixedMask, parts[1].empty() ? "255.255.255.0" : parts[1]);
    Copy(a.FixedGateway, sizeof a.FixedGateway, parts[2]);
    return true;
}

void DefaultAdapter(World& w, Adapter& a, int index)
{
    a.Used = 1;
    a.Plugged = 1;
    a.Radio = 1;
    a.HardwareRadio = 1;
    a.Band5GHz = 1;
    a.DriverMode = Mode::Station;
    a.Source = IpSource::Dhcp;
    std::snprintf(a.Name, sizeof a.Name, "{6B1F0C2A-5D3E-4A7B-9C21-0E8F4A6D3B%02X}", 0x10 + index);
    Copy(a.DriverName, sizeof a.DriverName, "QVX5523.NDI");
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
    a.Pending.Infrastructure = a.Committed.Infrastructure = 1;
    a.Pending.AuthMode = a.Committed.AuthMode = -1;
    a.Pending.EncStatus = a.Committed.EncStatus = -1;
    a.Pending.PacIndex = a.Committed.PacIndex = -1;
    (void)w;
}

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

void DefaultNetwork(Network& n, int index)
{
    n.Used = 1;
    n.InRange = 1;
    n.Seen = 1;
    n.Type = 1;
    n.Channel = 6;
    n.Signal = 70;
    n.WirelessMode = 2;
    n.SurveyPrivacy = 0xFF;
    n.AdHocPeers = 1;
    const uint8_t bssid[6] = {0x00, 0x1A, 0x2B, 0x3C, static_cast<uint8_t>(index >> 8), static_cast<uint8_t>(index)};
    std::memcpy(n.Bssid, bssid, 6);
    Copy(n.DhcpPrefix, sizeof n.DhcpPrefix, "192.168." + std::to_string(index % 200 + 1));
}

bool FinishNetwork(Network& n, std::string& error)
{
    if ((n.Kind == Security::Psk || n.Kind == Security::WpaNone) && n.Passphrase[0]) {
        size_t length = std::strlen(n.Passphrase);
        if (length < 8 || length > 63) {
            error = "pass phrase must have 8-63 characters";
            return false;
        }
        DerivePsk(n.Passphrase, length, n.Ssid, n.SsidLength, n.Psk);
    }
    if ((n.Kind == Security::Psk || n.Kind == Security::WpaNone || n.Kind == Security::Dot1x) && !n.Ciphers)
        n.Ciphers = n.Kind == Security::WpaNone ? kCipherBitTkip : kCipherBitAes;
    if (n.Kind == Security::Wep && !n.WepKeyLength[n.WepIndex]) {
        error = "WEP network without its default key";
        return false;
    }
    return true;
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
    for (const Row& r : rows)
        if (l == r.Name) {
            n.Kind = r.Kind;
            n.Families = r.Families;
            return true;
        }
    return false;
}

bool ParseEapMethods(Network& n, const std::string& v)
{
    static const char* names[] = {"md5", "gtc", "tls", "leap", "ttls", "peap", "fast"};
    n.EapMethods = 0;
    std::string l = Lower(v) + ",";
    size_t start = 0;
    for (size_t comma; (comma = l.find(',', start)) != std::string::npos; start = comma + 1) {
        std::string m = Trim(l.substr(start, comma - start));
        if (m.empty())
            continue;
        bool found = false;
        for (int i = 0; i < 7; ++i)
            if (m == names[i]) {
                n.EapMethods |= static_cast<uint16_t>(1u << i);
                found = true;
            }
        if (!found)
            return false;
    }
    return true;
}

// Users=alice:secret,bob:pw
bool ParseUsers(Network& n, const std::string& v)
{
    std::memset(n.Users, 0, sizeof n.Users);
    std::string list = v + ",";
    size_t start = 0;
    int count = 0;
    for (size_t comma; (comma = list.find(',', start)) != std::string::npos; start = comma + 1) {
        std::string item = Trim(list.substr(start, comma - start));
        if (item.empty())
            continue;
        size_t colon = item.find(':');
        if (colon == std::string::npos || count == kMaxUsers)
            return false;
        Copy(n.Users[count].Name, sizeof n.Users[count].Name, item.substr(0, colon));
        Copy(n.Users[count].Password, sizeof n.Users[count].Password, item.substr(colon + 1));
        ++count;
    }
    return true;
}

bool SetWorldKey(World& w, const std::string& key, const std::string& v)
{
    if (key == "timescale") w.TimeScale = std::atof(v.c_str());
    else if (key == "associationms") w.AssociationMs = std::atoi(v.c_str());
    else if (key == "dhcpms") w.DhcpMs = std::atoi(v.c_str());
    else if (key == "scanms") w.ScanMs = std::atoi(v.c_str());
    else if (key == "authms") w.AuthMs = std::atoi(v.c_str());
    else if (key == "wpsstepms") w.WpsStepMs = std::atoi(v.c_str());
    else if (key == "logonuser") Copy(w.LogonUserName, sizeof w.LogonUserName, v);
    else if (key == "logonpassword") Copy(w.LogonPassword, sizeof w.LogonPassword, v);
    else if (key == "logondomain") Copy(w.LogonDomain, sizeof w.LogonDomain, v);
    else if (key == "loggedoff") w.LoggedOff = ParseBool(v);
    else if (key == "zeroconfigservice") w.ZeroConfigService = ParseBool(v);
    else if (key == "checkics") w.CheckIcsFalse = ParseBool(v) ? 0 : -1;
    else if (key == "pinscript") Copy(w.PinScript, sizeof w.PinScript, v);
    else if (key == "checkicsfalsecalls") w.CheckIcsFalse = std::atoi(v.c_str());
    else if (key == "hispeedconnection") Copy(w.HiSpeed, sizeof w.HiSpeed, v);
    else if (key == "sharedpublic") {
        Copy(w.SharedPublicSide, sizeof w.SharedPublicSide, v);
        w.SharingOn = !v.empty();
    } else if (key == "sharedadapter") Copy(w.SharedAdapterSide, sizeof w.SharedAdapterSide, v);
    else if (key == "revuvorseveral") w.RevuvorSeveral = ParseBool(v);
    else if (key == "revuvorfailstart") w.RevuvorFailStart = ParseBool(v);
    else if (key == "revuvorlingerms") w.RevuvorLingerMs = std::atoi(v.c_str());
    else return false;
    return true;
}

bool SetAdapterKey(Adapter& a, const std::string& key, const std::string& v)
{
    if (key == "name") Copy(a.Name, sizeof a.Name, v);
    else if (key == "driver") Copy(a.DriverName, sizeof a.DriverName, v);
    else if (key == "driverpath") Copy(a.DriverPath, sizeof a.DriverPath, v);
    else if (key == "connection") Copy(a.ConnectionName, sizeof a.ConnectionName, v);
    else if (key == "mac") return ParseMac(v.c_str(), a.Mac);
    else if (key == "plugged") a.Plugged = ParseBool(v);
    else if (key == "disabled") a.Disabled = ParseBool(v);
    else if (key == "radio") a.Radio = ParseBool(v);
    else if (key == "hardwareradio") a.HardwareRadio = ParseBool(v);
    else if (key == "band5ghz") a.Band5GHz = ParseBool(v);
    else if (key == "wds") a.Wds = ParseBool(v);
    else if (key == "zeroconfig") a.ZeroConfigOwns = ParseBool(v);
    else if (key == "initfails") a.InitFails = ParseBool(v);
    else if (key == "emptyipreads") a.EmptyIpReads = std::atoi(v.c_str());
    else if (key == "ipscript") Copy(a.IpScript, sizeof a.IpScript, v);
    else if (key == "ip2") {
        Adapter second{};
        if (!ParseIp(second, v) || second.Source != IpSource::Fixed)
            return false;
        std::memcpy(a.Ip2, second.FixedIp, 16);
        std::memcpy(a.Mask2, second.FixedMask, 16);
        std::memcpy(a.Gateway2, second.FixedGateway, 16);
    } else if (key == "selector") Copy(a.Selector, sizeof a.Selector, v);
    else if (key == "zeroconfignetwork") {
        a.ZeroConfigNetwork = std::atoi(v.c_str()) - 1;  // the number of its [NetworkN]
        return a.ZeroConfigNetwork >= -1 && a.ZeroConfigNetwork < kMaxNetworks;
    }
    else if (key == "ip") return ParseIp(a, v);
    else if (key == "mode") {
        std::string l = Lower(v);
        if (l == "station") a.DriverMode = Mode::Station;
        else if (l == "ap") a.DriverMode = Mode::AccessPoint;
        else if (l == "mesh") a.DriverMode = Mode::Mesh;
        else return false;
    } else if (key == "meshrole") a.MeshRole = std::atoi(v.c_str());
    else if (key == "channels") {
        a.ChannelCount = 0;
        std::string list = v + ",";
        size_t start = 0;
        for (size_t comma; (comma = list.find(',', start)) != std::string::npos && a.ChannelCount < 64;
             start = comma + 1) {
            int c = std::atoi(list.substr(start, comma - start).c_str());
            if (c < 1 || c > 196)
                return false;
            a.Channels[a.ChannelCount++] = static_cast<uint8_t>(c);
        }
    } else return false;
    return true;
}

bool SetNetworkKey(World& w, Network& n, const std::string& key, const std::string& v)
{
    size_t length = 0;
    if (key == "ssid") {
        if (v.size() > 32)
            return false;
        std::memcpy(n.Ssid, v.data(), v.size());
        n.SsidLength = static_cast<uint8_t>(v.size());
    } else if (key == "ssidhex") {
        if (!ParseHex(v, n.Ssid, 32, &length))
            return false;
        n.SsidLength = static_cast<uint8_t>(length);
    } else if (key == "bssid") return ParseMac(v.c_str(), n.Bssid);
    else if (key == "channel") n.Channel = static_cast<uint8_t>(std::atoi(v.c_str()));
    else if (key == "signal") n.Signal = static_cast<uint8_t>(std::atoi(v.c_str()));
    else if (key == "wirelessmode") n.WirelessMode = static_cast<uint8_t>(std::atoi(v.c_str()));
    else if (key == "privacybyte") n.SurveyPrivacy = static_cast<uint8_t>(std::atoi(v.c_str()));
    else if (key == "type") {
        std::string l = Lower(v);
        if (l == "infrastructure") n.Type = 1;
        else if (l == "adhoc") n.Type = 0;
        else if (l == "mesh") n.Type = 2;
        else return false;
    } else if (key == "meshid") Copy(n.MeshId, sizeof n.MeshId, v);
    else if (key == "hidden") n.Hidden = ParseBool(v);
    else if (key == "inrange") n.InRange = ParseBool(v);
    else if (key == "security") return ParseSecurity(n, v);
    else if (key == "auth") {
        std::string l = Lower(v);
        if (l != "open" && l != "shared")
            return false;
        n.WepShared = l == "shared";
    } else if (key == "key" || key == "key0" || key == "key1" || key == "key2" || key == "key3") {
        int i = key == "key" ? 0 : key[3] - '0';
        return ParseWepKey(v, n.WepKeys[i], &n.WepKeyLength[i]);
    } else if (key == "keyindex") {
        int i = std::atoi(v.c_str());
        if (i < 0 || i > 3)
            return false;
        n.WepIndex = static_cast<uint8_t>(i);
    } else if (key == "cipher") {
        std::string l = Lower(v);
        n.Ciphers = (l.find("tkip") != std::string::npos ? kCipherBitTkip : 0) |
                    (l.find("aes") != std::string::npos ? kCipherBitAes : 0);
        return n.Ciphers != 0;
    } else if (key == "passphrase") {
        if (v.size() < 8 || v.size() > 63)
            return false;
        Copy(n.Passphrase, sizeof n.Passphrase, v);
    } else if (key == "psk") {
        n.Passphrase[0] = '\0';
        return v.size() == 64 && ParseHex(v, n.Psk, 32, &length);
    } else if (key == "acceptwithoutkey") n.AcceptNoKey = ParseBool(v);
    else if (key == "refuse") n.Refuse = ParseBool(v);
    else if (key == "drop") n.Drop = ParseBool(v);
    else if (key == "adhocpeers") n.AdHocPeers = static_cast<uint8_t>(std::atoi(v.c_str()));
    else if (key == "eap") return ParseEapMethods(n, v);
    else if (key == "users") return ParseUsers(n, v);
    else if (key == "certlocator") Copy(n.CertLocator, sizeof n.CertLocator, v);
    else if (key == "serverca") Copy(n.ServerCa, sizeof n.ServerCa, v);
    else if (key == "servername") Copy(n.ServerName, sizeof n.ServerName, v);
    else if (key == "authfailcode") n.AuthFailCode = std::atoi(v.c_str());
    else if (key == "noanswer") n.NoAnswer = ParseBool(v);
    else if (key == "wps") n.Wps = ParseBool(v);
    else if (key == "wpspin") {
        if (Lower(v) == "last") {
            n.WpsPinIsLast = 1;
        } else {
            if (v.size() != 8)
                return false;
            Copy(n.WpsPin, sizeof n.WpsPin, v);
        }
    } else if (key == "pbc") n.PbcUntil = ParseBool(v) ? w.CreatedAt + 120000 : 0;
    else if (key == "dhcp") {
        // Three octets of the subnet ("192.168.7"), or none.
        if (Lower(v) != "none" && !IsDottedQuad((v + ".0").c_str()))
            return false;
        Copy(n.DhcpPrefix, sizeof n.DhcpPrefix, Lower(v) == "none" ? "" : v);
    } else if (key == "gateway") {
        if (!IsDottedQuad(v.c_str()))
            return false;
        Copy(n.Gateway, sizeof n.Gateway, v);
    } else if (key == "mask") {
        if (!IsDottedQuad(v.c_str()))
            return false;
        Copy(n.Mask, sizeof n.Mask, v);
    }
    else return false;
    return true;
}

bool SetConnectionKey(Connection& c, const std::string& key, const std::string& v)
{
    IcsConnectionEntry& e = c.Entry;
    if (key == "name") Copy(e.ConnectionName, sizeof e.ConnectionName, v);
    else if (key == "device") Copy(e.DeviceName, sizeof e.DeviceName, v);
    else if (key == "characteristics") e.Characteristics = static_cast<int32_t>(std::strtol(v.c_str(), nullptr, 0));
    else if (key == "status") e.Status = std::atoi(v.c_str());
    else if (key == "shared") e.Shared = ParseBool(v);
    else return false;
    return true;
}

bool SetCertKey(CertEntry& c, bool ca, const std::string& key, const std::string& v)
{
    if (key == (ca ? "name" : "subject")) Copy(c.Text1, sizeof c.Text1, v);
    else if (!ca && key == "issuer") Copy(c.Text2, sizeof c.Text2, v);
    else if (key == (ca ? "url" : "locator")) Copy(c.Locator, sizeof c.Locator, v);
    else return false;
    return true;
}

// "Network12" -> ("network", 12); no number -> 1.
int SectionNumber(const std::string& name, const char* prefix)
{
    size_t n = std::strlen(prefix);
    if (name.compare(0, n, prefix) != 0)
        return 0;
    if (name.size() == n)
        return 1;
    for (size_t i = n; i < name.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i])))
            return 0;
    return std::atoi(name.c_str() + n);
}

}  // namespace

std::string LoadScenario(World& w, const char* text, uint64_t now)
{
    ClearWorld(w, now);
    return ApplyScenario(w, text, now);
}

std::string ApplyScenario(World& w, const char* text, uint64_t now)
{
    (void)now;
    std::string error;
    std::string section;
    Adapter* adapter = nullptr;
    Network* network = nullptr;
    Connection* connection = nullptr;
    CertEntry* cert = nullptr;
    bool certIsCa = false;
    bool wlan = false;
    int lineNo = 0;
    auto fail = [&](const std::string& message) {
        if (error.empty())
            error = "line " + std::to_string(lineNo) + ": " + message;
    };
    auto finishNetwork = [&]() {
        std::string why;
        if (network && !FinishNetwork(*network, why)) {
            fail(why);
            network->Used = 0;
        }
        network = nullptr;
    };
    const char* p = text ? text : "";
    while (*p) {
        const char* end = std::strchr(p, '\n');
        std::string line = end ? std::string(p, end) : std::string(p);
        p = end ? end + 1 : p + line.size();
        ++lineNo;
        line = Trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line[0] == '[') {
            finishNetwork();
            size_t close = line.find(']');
            section = Lower(Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1)));
            adapter = nullptr;
            connection = nullptr;
            cert = nullptr;
            wlan = false;
            int number;
            if (section == "world") {
            } else if ((wlan = BeginWlanSection(w, section))) {
            } else if ((number = SectionNumber(section, "adapter")) > 0) {
                if (number > kMaxAdapters) {
                    fail("adapter number above " + std::to_string(kMaxAdapters));
                    section.clear();
                    continue;
                }
                adapter = &w.Adapters[number - 1];
                if (!adapter->Used)
                    DefaultAdapter(w, *adapter, number - 1);
            } else if ((number = SectionNumber(section, "network")) > 0) {
                if (number > kMaxNetworks) {
                    fail("network number above " + std::to_string(kMaxNetworks));
                    section.clear();
                    continue;
                }
                network = &w.Networks[number - 1];
                if (!network->Used) {
                    std::memset(network, 0, sizeof *network);
                    DefaultNetwork(*network, number);
                }
            } else if ((number = SectionNumber(section, "connection")) > 0 && number <= kMaxConnections) {
                connection = &w.Connections[number - 1];
                if (!connection->Used) {
                    std::memset(connection, 0, sizeof *connection);
                    connection->Used = 1;
                    connection->Entry.Status = 2;
                    connection->Entry.Characteristics = 1;
                }
            } else if ((number = SectionNumber(section, "usercert")) > 0 && number <= kMaxCerts) {
                cert = &w.UserCerts[number - 1];
                certIsCa = false;
                w.UserCertCount = std::max(w.UserCertCount, number);
            } else if ((number = SectionNumber(section, "cacert")) > 0 && number <= kMaxCerts) {
                cert = &w.CaCerts[number - 1];
                certIsCa = true;
                w.CaCertCount = std::max(w.CaCertCount, number);
            } else {
                fail("unknown section [" + section + "]");
                section.clear();
            }
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos) {
            fail("expected key=value");
            continue;
        }
        std::string key = Lower(Trim(line.substr(0, eq)));
        std::string value = Trim(line.substr(eq + 1));
        bool ok = false;
        if (section == "world")
            ok = SetWorldKey(w, key, value);
        else if (adapter)
            ok = SetAdapterKey(*adapter, key, value);
        else if (network)
            ok = SetNetworkKey(w, *network, key, value);
        else if (connection)
            ok = SetConnectionKey(*connection, key, value);
        else if (cert)
            ok = SetCertKey(*cert, certIsCa, key, value);
        else if (wlan)
            ok = SetWlanKey(w, section, key, value);
        else if (section.empty())
            ok = true;  // inside a refused section: already reported
        if (!ok)
            fail("bad key or value: " + key + "=" + value);
    }
    finishNetwork();
    for (Adapter& a : w.Adapters)
        if (a.Used)
            FinishAdapter(a);
    FinishWlanWorld(w.Wlan);
    return error;
}

}  // namespace sim
