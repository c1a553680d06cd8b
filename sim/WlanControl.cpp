// SimWorld.dll, the Native Wi-Fi part: the wake-up of notification threads and the control
// functions of the service, the hosted network and the Wi-Fi Direct driver.
#define SIMWORLD_BUILD
#include "sim/SimControl.h"
#include "sim/WlanCore.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace sim;

namespace {

// Cuts text to size - 1 characters and terminates it. Because of "%s", a value with an embedded
// NUL, which an SSID may hold, ends there.
void CopyOut(char* out, int size, const std::string& text)
{
    if (out && size > 0)
        std::snprintf(out, static_cast<size_t>(size), "%s", text.c_str());
}

// Accepts a zero-based index and gives null for one out of range or an unused slot. Present is not
// checked, so an unplugged interface can still be found, and plugged in again.
WlanInterface* InterfaceAt(WlanWorld& w, int index)
{
    return index >= 0 && index < kMaxWlanInterfaces && w.Interfaces[index].Used ? &w.Interfaces[index] : nullptr;
}

std::string Utf8(const char16_t* text, size_t length)
{
    // One UTF-16 unit needs at most 3 UTF-8 bytes, and a surrogate pair needs 4 for its two units,
    // so three per unit is enough. A failed conversion, including one of length 0, gives an empty
    // string.
    std::string out(length * 3 + 1, '\0');
    int n = ::WideCharToMultiByte(CP_UTF8, 0, reinterpret_cast<const wchar_t*>(text), static_cast<int>(length),
                                  out.data(), static_cast<int>(out.size()), nullptr, nullptr);
    out.resize(n > 0 ? n : 0);
    return out;
}

std::u16string Utf16(const char* text)
{
    std::u16string out(std::strlen(text) + 1, u'\0');
    int n = ::MultiByteToWideChar(CP_UTF8, 0, text, -1, reinterpret_cast<wchar_t*>(out.data()), static_cast<int>(out.size()));
    // The length -1 makes the count include the NUL, which is dropped here: "abc" returns 4 and
    // leaves 3 units.
    out.resize(n > 0 ? n - 1 : 0);
    return out;
}

std::string ChannelText(const uint8_t* list, int count)
{
    std::string out;
    for (int k = 0; k < count; ++k)
        out += (k ? "," : "") + std::to_string(list[k]);
    return out;
}

// A port given as "{GUID}"; null or "" is the null GUID.
bool PortGuid(const char* text, uint8_t guid[16])
{
    std::memset(guid, 0, 16);
    return !text || !*text || ParseGuid(text, guid);
}

// Returns false only for an unknown key; a known key with nothing to show succeeds with "" or "0".
// The channel is 0 unless the network is active, while nextchannel shows the stored setting. The
// interface is reported one-based, so a stored 0 reads "1".
bool HostedValue(const WlanWorld& w, const std::string& key, std::string& out)
{
    const HostedNetwork& h = w.Hosted;
    if (key == "service") out = w.ServiceStopped ? "0" : "1";
    else if (key == "hosted.state") out = std::to_string(h.State);
    else if (key == "hosted.enabled") out = std::to_string(h.Enabled);
    else if (key == "hosted.ssid") out.assign(reinterpret_cast<const char*>(h.Ssid), h.SsidLength);
    else if (key == "hosted.maxpeers") out = std::to_string(h.MaxPeers);
    else if (key == "hosted.key") out = h.KeySet ? HexBytes(h.Key, h.KeyLength) : "";
    else if (key == "hosted.keypassphrase") out = std::to_string(h.KeySet && h.KeyIsPassphrase);
    else if (key == "hosted.keypersistent") out = std::to_string(h.KeySet && h.KeyPersistent);
    else if (key == "hosted.channel") out = std::to_string(h.State == kHostedActive ? h.RunningChannel : 0);
    else if (key == "hosted.nextchannel") out = std::to_string(h.Channel);
    else if (key == "hosted.interface") out = std::to_string(h.Interface + 1);
    else if (key == "hosted.peers") {
        // The separator depends on out being empty, so anything left in it would put a comma
        // before the first address.
        out.clear();
        for (const HostedPeer& p : h.Peers)
            if (p.Used)
                out += (out.empty() ? "" : ",") + MacText(p.Mac);
    } else return false;
    return true;
}

// The index is needed besides the interface itself because profiles refer to their interface by
// index. Returns false for an unknown key or a profile that is not found.
bool InterfaceValue(const WlanWorld& w, int index, const WlanInterface& i, const std::string& key, std::string& out)
{
    auto num = [&](long long v) { out = std::to_string(v); return true; };
    if (key == "guid") { out = GuidText(i.Guid); return true; }
    if (key == "present") return num(i.Present);
    if (key == "state") return num(i.State);
    // The SSID is taken by its length, as it may hold any bytes. It is reported in every state,
    // whereas bssid and channel are blank or 0 unless connected.
    if (key == "ssid") { out.assign(reinterpret_cast<const char*>(i.Connection.Ssid), i.Connection.SsidLength); return true; }
    if (key == "bssid") { out = i.State == kIfConnected ? MacText(i.Connection.Bssid) : ""; return true; }
    if (key == "channel") return num(i.State == kIfConnected ? i.Connection.Channel : 0);
    if (key == "groupparams") { out = HexBytes(i.GroupParams, 5); return true; }
    if (key == "intent") return num(i.Intent);
    if (key == "listen") return num(i.ListenChannel);
    if (key == "opchannel") return num(i.OpChannel);
    if (key == "p2pchannels") { out = ChannelText(i.P2pChannels, i.P2pChannelCount); return true; }
    if (key == "deviceaddress") { out = MacText(i.DeviceAddress); return true; }
    if (key == "interfaceaddress") { out = MacText(i.InterfaceAddress); return true; }
    // Byte 0 holds the length and the text starts at byte 1; the length is capped at 32.
    if (key == "postfix") { out.assign(reinterpret_cast<const char*>(i.Postfix + 1), std::min<int>(i.Postfix[0], 32)); return true; }
    if (key == "role") return num(i.Role);
    if (key == "substate") return num(i.SubState);
    if (key == "activity") return num(i.Activity);
    if (key == "preprovisioned") { out.assign(reinterpret_cast<const char*>(i.PreProvisioned + 1), i.PreProvisioned[0]); return true; }
    if (key == "profiles") {
        std::vector<const WlanProfile*> list;
        for (const WlanProfile& p : w.Profiles)
            if (p.Used && p.Interface == index)
                list.push_back(&p);
        // The slots in w.Profiles need not follow the profile order, so the names are sorted by
        // Order before being joined.
        std::sort(list.begin(), list.end(), [](const WlanProfile* a, const WlanProfile* b) { return a->Order < b->Order; });
        out.clear();
        for (const WlanProfile* p : list)
            out += (out.empty() ? "" : ",") + Utf8(p->Name, std::char_traits<char16_t>::length(p->Name));
        return true;
    }
    // The rest of the key is the profile name: "profile:Home" returns the XML of Home and
    // "custom:Home" its custom data in hex, or "none" if it has none. The offsets 8 and 7 are the
    // lengths of the two prefixes.
    bool document = key.compare(0, 8, "profile:") == 0;
    if (document || key.compare(0, 7, "custom:") == 0) {
        int k = FindWlanProfile(w, index, Utf16(key.c_str() + (document ? 8 : 7)).c_str());
        if (k < 0)
            return false;
        const WlanProfile& p = w.Profiles[k];
        out = document ? Utf8(p.Xml, p.XmlLength) : p.HasCustom ? HexBytes(p.Custom, p.CustomSize) : "none";
        return true;
    }
    return false;
}

}  // namespace

// ---- the stand-ins' access -----------------------------------------------------------------

std::string SimWlanWakeName(uint32_t pid)
{
    return "Local\\TandrelSimWlanWake." + std::to_string(pid);
}

void SimWakeWlanListeners(const uint32_t (&pids)[kMaxWlanListeners])
{
    for (uint32_t pid : pids) {
        // Zero marks an empty listener slot. A process whose event cannot be opened is passed
        // over, and the others are still woken.
        if (!pid)
            continue;
        HANDLE wake = ::OpenEventA(EVENT_MODIFY_STATE, FALSE, SimWlanWakeName(pid).c_str());
        if (wake) {
            ::SetEvent(wake);
            ::CloseHandle(wake);
        }
    }
}

// ---- control interface -------------------------------------------------------------------

int Sim_PlugWlanInterface(int iface, int present)
{
    // The scope first carries out due work, then holds the world lock. Its destructor wakes the
    // listeners after unlocking if an event was queued or the due time changed.
    WlanScope w;
    if (!InterfaceAt(w.Wlan(), iface))
        return 0;
    PlugWlanInterface(w.Wlan(), iface, present != 0);
    return 1;
}

int Sim_SetWlanConnection(int iface, const char* ssid, const char* bssid, int channel)
{
    WlanScope w;
    uint8_t mac[6] = {};
    // A null ssid needs no bssid and is passed on with length 0 and a zero address. Otherwise the
    // SSID may have up to 32 bytes and a valid bssid is required.
    if (!InterfaceAt(w.Wlan(), iface) || (ssid && (std::strlen(ssid) > 32 || !bssid || !ParseMac(bssid, mac))))
        return 0;
    SetOutsideConnection(w.Wlan(), iface, reinterpret_cast<const uint8_t*>(ssid), ssid ? static_cast<int>(std::strlen(ssid)) : 0,
                         mac, channel);
    return 1;
}

int Sim_HostedNetworkPeer(const char* mac, int join)
{
    uint8_t address[6];
    if (!mac || !ParseMac(mac, address))
        return 0;
    WlanScope w;
    return HostedPeerChange(w.Wlan(), address, join != 0);
}

int Sim_RaiseDriverEvent(const char* port, unsigned id, const void* data, int length, int delayMs)
{
    uint8_t guid[16];
    // Null data is accepted only with length 0. Negative lengths must be refused here because the
    // cast to uint32_t below would make them huge.
    if (!PortGuid(port, guid) || length < 0 || (length && !data))
        return 0;
    WlanScope w;
    // The last argument is an absolute time: now plus the scaled delay.
    RaiseDriverEvent(w.Wlan(), guid, id, data, static_cast<uint32_t>(length), SimNowMs() + ScaledMs(*w, delayMs));
    return 1;
}

int Sim_RaiseWlanNotification(unsigned source, unsigned code, const char* port, const void* data, int size, int delayMs)
{
    uint8_t guid[16];
    if (!PortGuid(port, guid) || size < 0 || (size && !data))
        return 0;
    WlanScope w;
    PostWlanEvent(w.Wlan(), source, code, guid, data, static_cast<uint32_t>(size), SimNowMs() + ScaledMs(*w, delayMs));
    return 1;
}

int Sim_GetDriverRequestCount(void)
{
    WlanScope w;
    // RequestSequence counts on and RequestFirst is its value at the last clear, so the difference
    // is the number since then, limited to what the ring holds.
    return static_cast<int>(std::min<uint64_t>(w.Wlan().RequestSequence - w.Wlan().RequestFirst, kMaxDriverRequests));
}

int Sim_GetDriverRequest(int index, char* text, int size)
{
    WlanScope w;
    const WlanWorld& wl = w.Wlan();
    uint64_t kept = std::min<uint64_t>(wl.RequestSequence - wl.RequestFirst, kMaxDriverRequests);
    if (index < 0 || static_cast<uint64_t>(index) >= kept)
        return 0;
    // Index 0 is the oldest request kept. With a sequence of 10, a first of 4 and a ring of at
    // least 6, kept is 6, so index 0 reads request 4 and index 5 reads request 9.
    CopyOut(text, size, DriverRequestText(wl.Requests[(wl.RequestSequence - kept + index) % kMaxDriverRequests]));
    return 1;
}

void Sim_ClearDriverRequests(void)
{
    WlanScope w;
    // Only the mark moves. Resetting the sequence instead would break the link between request
    // numbers and ring slots.
    w.Wlan().RequestFirst = w.Wlan().RequestSequence;
}

int Sim_GetWlanState(int iface, const char* key, char* text, int size)
{
    if (!key)
        return 0;
    WlanScope w;
    std::string out;
    bool known;
    // A negative iface selects the service and hosted network keys; others address one interface.
    if (iface < 0) {
        known = HostedValue(w.Wlan(), key, out);
    } else {
        WlanInterface* i = InterfaceAt(w.Wlan(), iface);
        known = i && InterfaceValue(w.Wlan(), iface, *i, key, out);
    }
    // An unknown key or interface still writes "" to the buffer, so the caller must use the result
    // to tell it from an empty value. A null key leaves the buffer untouched.
    CopyOut(text, size, known ? out : "");
    return known;
}
