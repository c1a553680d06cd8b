// The driver command channel and the port model.
#include "dravik/Ports.h"

#include "dravik/Wps.h"
#include "framework/Wait.h"

#include <algorithm>
#include <cstring>

namespace {

// Builds driver requests, and on top of them finds and configures the interfaces used as device,
// client and group-owner ports. Numbered commands pass through this helper and OID requests
// through their own wrapper, but both end in P2PIhvControl, which frames the data and opens a WLAN
// handle for that one request. The port searches walk a fresh interface snapshot and question each
// interface by command. The setup functions read the chosen ports from P2PInfo, so the ports must
// be assigned before defaults or channel lists are applied.
P2PStatusCode Command(const GUID& port, DWORD nn, const void* data = nullptr, DWORD dataLength = 0, void* out = nullptr,
                      DWORD outSize = 0, DWORD* returned = nullptr)
{
    return P2PIhvControl(dataLength, port, kCommandBase + nn, data, out, outSize, returned);
}

// A driver's channel list answer: a count of at most 63 inside the bytes returned.
bool ValidChannelAnswer(const BYTE* answer, DWORD returned)
{
    // The length is tested before answer[0] is used. A count of 3 needs at least 4 bytes returned,
    // the count byte included.
    return returned >= 1 && answer[0] <= kMaxDriverChannels && 1u + answer[0] <= returned;
}

// Reads a port's list for the merge, traced under its title.
P2PStatusCode ReadPortList(const GUID& port, const char* title, BYTE* count, BYTE* channels)
{
    *count = kMaxMergedChannels;
    // The capacity of 64 set above exceeds the 63 channels an accepted answer can hold, so both
    // arrays passed here must have 64 bytes.
    P2PStatusCode rc = P2PQueryChannelList(count, channels, port);
    if (rc == 0)
        P2PTraceChannels("P2PSetDevicePortChannelList", title, channels, *count);
    return rc;
}

}  // namespace

P2PStatusCode P2PIhvControl(DWORD dataLength, const GUID& port, DWORD code, const void* data, void* out,
                            DWORD outSize, DWORD* returned)
{
    // Keeps the rounding below from wrapping to a small size that the copy would overrun.
    if (dataLength > 0xFFFFFF00u)
        return P2P_ERROR_ALLOC_MEMORY;
    // A 12-byte header plus the data, rounded up to a multiple of 4: 5 data bytes make 17, sent as
    // 20. A request without data is sent as 16 bytes, not 12.
    DWORD inSize = dataLength == 0 ? 16 : (dataLength + 15) & ~3u;
    auto* frame = static_cast<BYTE*>(P2PAlloc(inSize));
    if (!frame)
        return P2P_ERROR_ALLOC_MEMORY;
    // Frame layout: signature at 0, command code at 4, unpadded data length at 8, data from 12.
    std::memcpy(frame, &kDriverSignature, 4);
    std::memcpy(frame + 4, &code, 4);
    std::memcpy(frame + 8, &dataLength, 4);
    if (dataLength)
        std::memcpy(frame + 12, data, dataLength);
    DWORD bytes = 0;
    DWORD rc;
    {
        // The inner block closes the handle as soon as the request is done.
        CWlanClient client;
        rc = client.IhvControl(port, inSize, frame, outSize, out, &bytes);
    }
    // When no bytes come back the whole buffer becomes zero. Callers that ignore the result, such
    // as the band checks, then see no attribute bits set.
    if (out && outSize && bytes < outSize)
        std::memset(static_cast<BYTE*>(out) + bytes, 0, outSize - bytes);
    if (returned)
        *returned = bytes;
    P2PFree(frame);
    return rc;
}

P2PStatusCode P2PSetOid(DWORD dataLength, DWORD oid, const void* data, const GUID& port)
{
    if (dataLength > 0xFFFFFF00u)
        return P2P_ERROR_ALLOC_MEMORY;
    // The OID header takes 20 bytes, with the data behind it, rounded up to a multiple of 4: 6
    // data bytes make 26, sent as 28. This whole block becomes the data of the outer frame.
    DWORD size = (20 + dataLength + 3) & ~3u;
    auto* request = static_cast<BYTE*>(P2PAlloc(size));
    if (!request)
        return P2P_ERROR_ALLOC_MEMORY;
    // Type 0 marks a set here; the channel list query below sends type 1.
    DWORD type = 0;
    std::memcpy(request, &type, 4);
    std::memcpy(request + 4, &oid, 4);
    std::memcpy(request + 16, &dataLength, 4);
    if (dataLength)
        std::memcpy(request + 20, data, dataLength);
    P2PStatusCode rc = P2PIhvControl(size, port, kOidCommand, request, nullptr, 0, nullptr);
    P2PFree(request);
    return rc;
}

P2PStatusCode P2PQueryOidChannelList(BYTE out[64], const GUID& port, DWORD* returned)
{
    BYTE request[32] = {};
    // The length field holds the size of the expected answer, since a query carries no data of its
    // own.
    const DWORD type = 1, oid = 0xFF0101BC, length = 64;
    std::memcpy(request, &type, 4);
    std::memcpy(request + 4, &oid, 4);
    std::memcpy(request + 16, &length, 4);
    return P2PIhvControl(sizeof request, port, kOidCommand, request, out, 64, returned);
}

bool P2PIsP2PPort(const GUID& port)
{
    BYTE status = 0;
    // The test is whether the driver accepts the command at all. The status byte is dropped here,
    // while DravikResetDevices uses it as the activity flag.
    return Command(port, 0x01, nullptr, 0, &status, 1) == 0;
}

P2PStatusCode P2PGetAdapterAttributes(DWORD* attributes, const GUID& port)
{
    // The flags are tested against kAttributeBand24 and kAttributeBand5. The returned length is
    // not reported, so a short answer shows up only as zero bytes.
    return Command(port, 0x0D, nullptr, 0, attributes, 4);
}

P2PStatusCode P2PGetPortAddress(BYTE address[6], const GUID& port)
{
    return Command(port, 0x10, nullptr, 0, address, 6);
}

P2PStatusCode P2PGetDeviceAddress(BYTE address[6], const GUID& port)
{
    return Command(port, 0x23, nullptr, 0, address, 6);
}

P2PStatusCode P2PSetDeviceAddress(const BYTE address[6], const GUID& port)
{
    return Command(port, 0x22, address, 6);
}

P2PStatusCode P2PSetInterfaceAddress(const BYTE address[6], const GUID& port)
{
    return Command(port, 0x19, address, 6);
}

P2PStatusCode P2PSetGroupParameters(BYTE enable, BYTE autonomousGo, BYTE listenChannel, BYTE opChannel, BYTE intent,
                                    const GUID& port)
{
    // The driver takes the five values as single bytes in exactly this order.
    const BYTE parameters[5] = {enable, autonomousGo, listenChannel, opChannel, intent};
    return Command(port, 0x00, parameters, sizeof parameters);
}

// ---- channel lists -------------------------------------------------------------------------

P2PStatusCode P2PGetChannelList(BYTE* channels, BYTE* count, const GUID& port)
{
    if (!channels || !count)
        return P2P_ERROR_INVALID_PARAM;
    BYTE answer[64];
    DWORD returned = 0;
    if (P2PStatusCode rc = Command(port, 0x0E, nullptr, 0, answer, sizeof answer, &returned))
        return rc;
    // Checked before the copy, because the count comes from the driver and sets how much is read
    // from answer.
    if (!ValidChannelAnswer(answer, returned))
        return P2P_ERROR_INVALID_DATA;
    // Room for the full 63 channels is required whatever the answer holds: a capacity of 20 fails
    // even for 11 channels. P2PQueryChannelList compares with the real count instead.
    if (*count < kMaxDriverChannels)
        return P2P_ERROR_BUFFER_TOO_SHORT;
    *count = answer[0];
    std::memcpy(channels, answer + 1, answer[0]);
    return 0;
}

P2PStatusCode P2PQueryChannelList(BYTE* count, BYTE* channels, const GUID& port)
{
    if (!count || !channels)
        return P2P_ERROR_INVALID_PARAM;
    BYTE answer[64];
    DWORD returned = 0;
    // Same answer format as P2PGetChannelList, a count byte followed by the channels, but fetched
    // through the OID request.
    if (P2PStatusCode rc = P2PQueryOidChannelList(answer, port, &returned))
        return rc;
    if (!ValidChannelAnswer(answer, returned))
        return P2P_ERROR_INVALID_DATA;
    // On this failure the caller's count keeps its old value; the needed size is not reported.
    if (*count < answer[0])
        return P2P_ERROR_BUFFER_TOO_SHORT;
    *count = answer[0];
    std::memcpy(channels, answer + 1, answer[0]);
    return 0;
}

P2PStatusCode P2PSetChannelList(const BYTE* channels, BYTE count, const GUID& port)
{
    if (!channels)
        return P2P_ERROR_INVALID_PARAM;
    // An empty list sends nothing and counts as success, so the port keeps the channels it has.
    if (count == 0)
        return 0;
    // Sized for the largest count a BYTE can hold, so the copy needs no further check.
    BYTE list[1 + 255];
    list[0] = count;
    std::memcpy(list + 1, channels, count);
    return Command(port, 0x0F, list, 1u + count);
}

P2PStatusCode P2PMergeChannelList(BYTE* count, BYTE* target, const BYTE* source, BYTE sourceCount)
{
    for (int i = 0; i < sourceCount; ++i) {
        // The search includes channels appended earlier in this loop, so repeats inside the source
        // are dropped too. Target 1, 6, 11 with source 6, 36, 36 becomes 1, 6, 11, 36.
        if (std::find(target, target + *count, source[i]) != target + *count)
            continue;
        // Channels added before the target filled up stay in it.
        if (*count >= kMaxMergedChannels)
            return P2P_ERROR_BUFFER_TOO_SHORT;
        target[(*count)++] = source[i];
    }
    return 0;
}

P2PStatusCode P2PSetDevicePortChannelList(BYTE fixChannel)
{
    BYTE list[kMaxMergedChannels];
    BYTE count = 0;
    const GUID& device = P2PInfo.DevicePortGuid;
    // A given channel takes precedence over the lock; with the lock set and no channel given, the
    // port's list is left alone.
    if (fixChannel) {
        DRAVIK_TRACE("Fix channel to: %u\n", fixChannel);
        list[count++] = fixChannel;
    } else if (gbLockChannelIntent) {
        DRAVIK_TRACE("gbLockChannelIntent is set\n");
        return 0;
    } else {
        // All reads come before the one write below, so a failed read returns with the device port
        // unchanged.
        if (P2PStatusCode rc = ReadPortList(device, "Original Device Port channel list", &count, list))
            return rc;
        BYTE other[kMaxMergedChannels], otherCount = 0;
        const GUID& client = P2PInfo.ClientPortGuid;
        if (!P2PIsNullGuid(client)) {
            if (P2PStatusCode rc = ReadPortList(client, "Client Port channel list", &otherCount, other))
                return rc;
            // A port that serves two roles has its channels in the list already, so its second
            // reading is only traced.
            if (!IsEqualGUID(client, device))
                P2PMergeChannelList(&count, list, other, otherCount);
        }
        const GUID& go = P2PInfo.GoPortGuid;
        if (!P2PIsNullGuid(go)) {
            if (P2PStatusCode rc = ReadPortList(go, "GO Port channel list", &otherCount, other))
                return rc;
            if (!IsEqualGUID(go, device) && !IsEqualGUID(go, client))
                P2PMergeChannelList(&count, list, other, otherCount);
        }
    }
    P2PSetChannelList(list, count, device);
    // Read back for the trace only; a failure here does not change the result.
    BYTE readBack[kMaxDriverChannels], readCount = kMaxDriverChannels;
    if (P2PGetChannelList(readBack, &readCount, device) == 0)
        P2PTraceChannels(__func__, "Device Port channel list", readBack, readCount);
    return 0;
}

// ---- the ports -----------------------------------------------------------------------------

bool P2PPortSupportsBand(BYTE channel, GUID* otherPort, const GUID& port)
{
    DWORD attributes = 0;
    P2PGetAdapterAttributes(&attributes, port);
    // Channels 36 to 165 count as 5 GHz and every other number as 2.4 GHz. Channel 36 thus tests
    // kAttributeBand5, channel 11 kAttributeBand24.
    bool five = channel >= 36 && channel <= 165;
    if (attributes & (five ? kAttributeBand5 : kAttributeBand24))
        return true;
    GUID found{};
    // The answer stays false even when another port has the band. otherPort is written only if one
    // is found, so the caller should clear it beforehand.
    if (P2PFindClientPort(five ? 0 : 1, five ? 1 : 0, &found) == 0 && otherPort)
        *otherPort = found;
    return false;
}

P2PStatusCode P2PQueryPortConnection(BYTE bssid[6], const GUID& port, BYTE* connected, DWORD* ssidLength, BYTE* ssid)
{
    *connected = 0;
    CWlanInterfaceList list;
    int i = list.FindInterface(port);
    if (i < 0)
        return P2P_ERROR_ADAPTER_NOT_FOUND;
    // Taken from the snapshot, independently of the query below, so connected can be 1 although
    // the function returns an error.
    if (list.States[i] == wlan_interface_state_connected)
        *connected = 1;
    PWLAN_CONNECTION_ATTRIBUTES attributes = nullptr;
    P2PStatusCode rc = list.QueryCurrentConnection(port, &attributes);
    if (rc == 0 && attributes) {
        const WLAN_ASSOCIATION_ATTRIBUTES& a = attributes->wlanAssociationAttributes;
        if (bssid)
            std::memcpy(bssid, a.dot11Bssid, 6);
        // The SSID is copied only if both pointers are given. It is at most 32 bytes and gets no
        // terminator, so the length must be used with it.
        if (ssidLength && ssid) {
            *ssidLength = std::min<ULONG>(a.dot11Ssid.uSSIDLength, DOT11_SSID_MAX_LENGTH);
            std::memcpy(ssid, a.dot11Ssid.ucSSID, *ssidLength);
        }
    }
    // The attributes belong to the caller of QueryCurrentConnection and are freed whatever the
    // result.
    if (attributes)
        ::WlanFreeMemory(attributes);
    return rc;
}

P2PStatusCode P2PFindDevicePort(GUID* port)
{
    CWlanInterfaceList list;
    if (list.Count() == 0)
        return P2P_ERROR_NO_ADAPTER;
    for (const GUID& g : list.Guids) {
        DWORD attributes = 0;
        // The first P2P interface with the 2.4 GHz bit wins, in snapshot order.
        if (P2PIsP2PPort(g) && P2PGetAdapterAttributes(&attributes, g) == 0 && (attributes & kAttributeBand24)) {
            *port = g;
            return 0;
        }
    }
    return P2P_ERROR_NO_DEVICE_PORT;
}

P2PStatusCode P2PFindClientPort(BYTE needs24, BYTE needs5, GUID* port)
{
    CWlanInterfaceList list;
    if (list.Count() == 0)
        return P2P_ERROR_NO_ADAPTER;
    std::vector<GUID> candidates;
    // Index of the last candidate with 5 GHz, preferred when the caller names no band. With
    // candidates A (2.4), B (both) and C (2.4), a call with no needs picks B; one that needs 2.4
    // GHz picks A.
    int lastWith5 = -1;
    for (const GUID& g : list.Guids) {
        if (!P2PIsP2PPort(g))
            continue;
        BYTE connected = 0;
        // The result is ignored because only the connected flag matters, and it is set before the
        // query that may fail. Connected interfaces are in use and are passed over.
        P2PQueryPortConnection(nullptr, g, &connected, nullptr, nullptr);
        if (connected)
            continue;
        DWORD attributes = 0;
        P2PGetAdapterAttributes(&attributes, g);
        if ((needs24 && !(attributes & kAttributeBand24)) || (needs5 && !(attributes & kAttributeBand5)))
            continue;
        candidates.push_back(g);
        if (attributes & kAttributeBand5)
            lastWith5 = static_cast<int>(candidates.size()) - 1;
    }
    if (candidates.empty()) {
        DRAVIK_TRACE("No client port\n");
        return P2P_ERROR_NO_CLIENT_PORT;
    }
    *port = !needs24 && !needs5 && lastWith5 >= 0 ? candidates[lastWith5] : candidates[0];
    return 0;
}

P2PStatusCode P2PRefindClientPort()
{
    P2PTraceEntry(__func__);
    // Cleared before the search, so that a failed search does not leave the former port assigned.
    P2PSetClientPortGuid(GUID_NULL);
    GUID port{};
    P2PStatusCode result = P2PFindClientPort(0, 0, &port);
    if (result == 0) {
        P2PSetClientPortGuid(port);
        DRAVIK_TRACE("New Client Port found\n");
    }
    // Follows the assignment because the merge includes the client port's channels. It also runs
    // after a failed search, to rebuild the list without that port.
    P2PSetDevicePortChannelList(0);
    DumpPortAssignment(P2PInfo);
    P2PTraceExitCode(__func__, result);
    return result;
}

P2PStatusCode P2PFindGoPort(GUID* port)
{
    bool active = false;
    gHostedNetwork.IsActive(&active);
    // A network that is already running is left alone, since this function ends by stopping the
    // network.
    if (active)
        return P2P_ERROR_NO_GO_PORT;
    CWlanInterfaceList list;
    if (list.Count() == 0)
        return P2P_ERROR_NO_GO_PORT;
    if (DWORD rc = gHostedNetwork.ForceStart()) {
        DRAVIK_TRACE("Failed to start HostedNetwork: %lu\n", rc);
        return P2P_ERROR_NO_GO_PORT;
    }
    // P2P_ERROR_FAILED survives the loop only if the network never became active; once it is
    // active, a missing match gives P2P_ERROR_NO_GO_PORT.
    P2PStatusCode result = P2P_ERROR_FAILED;
    unsigned waited = 0;
    // The state is tested before each wait, so a network that is up at once costs no delay. 100
    // polls of 100 ms give the 10 s limit.
    for (int poll = 0; poll < 100; ++poll) {
        active = false;
        gHostedNetwork.IsActive(&active);
        if (active) {
            DRAVIK_TRACE("Time spent waiting for hosted network started: %u\n", waited);
            BYTE bssid[6] = {};
            gHostedNetwork.GetBSSID(bssid);
            result = P2P_ERROR_NO_GO_PORT;
            for (size_t i = 0; i < list.Count(); ++i) {
                BYTE mac[6];
                // The interface whose port address equals the hosted network's BSSID is the one it
                // runs on. The search ends at that match, even if the interface turns out not to
                // be a P2P port.
                if (P2PGetPortAddress(mac, list.Guids[i]) != 0 || std::memcmp(mac, bssid, 6) != 0)
                    continue;
                if (P2PIsP2PPort(list.Guids[i])) {
                    *port = list.Guids[i];
                    result = 0;
                } else {
                    P2PTraceWide(__func__, "VWiFi currently binds to an adapter that is not P2P capable",
                                 list.Descriptions[i]);
                }
                break;
            }
            break;
        }
        ScaledSleep(100);
        waited += 100;
    }
    if (result == P2P_ERROR_FAILED) {
        DRAVIK_TRACE("Unable to start HostedNetwork to get its BSSID\n");
        DRAVIK_TRACE("Time spent waiting for hosted network started: %u\n", waited);
    }
    // Reached after success, no match and timeout alike, so the network started here does not stay
    // up.
    gHostedNetwork.ForceStop();
    return result;
}

P2PStatusCode P2PSetDefaultParameters(BYTE listenChannel, BYTE opChannel, BYTE intent)
{
    // Intent runs from 0 to 15. Both range checks come before any state is changed.
    if (intent >= 16)
        return P2P_ERROR_INTENT_OUT_OF_RANGE;
    if (listenChannel != 1 && listenChannel != 6 && listenChannel != 11)
        return P2P_ERROR_INVALID_LISTEN_CHANNEL;
    DWORD clientAttributes = 0, goAttributes = 0;
    if (P2PGetAdapterAttributes(&clientAttributes, P2PInfo.ClientPortGuid) != 0)
        clientAttributes = 0;
    if (P2PGetAdapterAttributes(&goAttributes, P2PInfo.GoPortGuid) != 0)
        goAttributes = 0;
    // Falls back only if neither port has 5 GHz: channel 44 then becomes 11. One capable port is
    // enough to keep it.
    if (!((clientAttributes | goAttributes) & kAttributeBand5) && opChannel >= 36 && opChannel <= 165)
        opChannel = 11;
    // Stored before the ports are set up, so an error in the loop below returns with these values
    // already in P2PInfo and earlier ports configured.
    P2PInfo.ListenChannel = listenChannel;
    P2PInfo.OpChannel = opChannel;
    P2PInfo.GoIntent = intent;
    {
        CWlanInterfaceList list;
        for (const GUID& port : list.Guids) {
            if (!P2PIsLibraryPort(port))
                continue;
            if (P2PStatusCode rc = P2PSetGroupParameters(1, 0, listenChannel, opChannel, intent, port))
                return rc;
            if (!WpsBindAdapter(P2PInfo.Pin, port))
                return P2P_ERROR_BINDING_QVX_LIB;
        }
    }
    // Only an address that was read is handed on.
    BYTE address[6];
    // The GO port's own address becomes the interface address of both the GO and the device port.
    if (P2PGetPortAddress(address, P2PInfo.GoPortGuid) == 0) {
        P2PSetInterfaceAddress(address, P2PInfo.GoPortGuid);
        P2PSetInterfaceAddress(address, P2PInfo.DevicePortGuid);
    }
    // The device port's device address is shared with the GO and client ports, so that all three
    // carry the same one.
    if (P2PGetDeviceAddress(address, P2PInfo.DevicePortGuid) == 0) {
        P2PSetDeviceAddress(address, P2PInfo.GoPortGuid);
        P2PSetDeviceAddress(address, P2PInfo.ClientPortGuid);
    }
    // Under the lock the operating channel must be passed explicitly, because 0 would leave the
    // list untouched. A failure is traced but does not fail the setup.
    if (P2PStatusCode rc = P2PSetDevicePortChannelList(gbLockChannelIntent ? opChannel : 0))
        DRAVIK_TRACE("Device port channel list kept: 0x%lX\n", rc);
    WpsBindAdapter(P2PInfo.Pin, P2PInfo.DevicePortGuid);
    return 0;
}

P2PStatusCode DRAVIKAPI DravikResetDevices(BYTE listenChannel, BYTE opChannel, BYTE intent)
{
    P2P_REQUIRE_STARTED(P2P_ERROR_LIB_NOT_INITIALIZED);
    P2PTraceEntry(__func__);
    BYTE activity = 0;
    P2PStatusCode result = 0;
    // A nonzero activity byte leads to a disconnect, and the three parameters are then neither
    // checked nor applied. An idle port, or one that fails the command, gets the defaults.
    if (Command(P2PInfo.DevicePortGuid, 0x01, nullptr, 0, &activity, 1) == 0 && activity) {
        ThreadTerminateThread(ghP2PDevDiscTimeout);
        DravikDisconnect();
    } else {
        result = P2PSetDefaultParameters(listenChannel, opChannel, intent);
    }
    // Cleared on both paths, even when setting the defaults failed.
    gbGroupFormed = 0;
    gbAnonymousConnect = 0;
    P2PTraceExitCode(__func__, result);
    return result;
}
