// The driver command channel (frames of the IHV control channel, the OID pass-through, the
// channel lists) and the port model: which WLAN interfaces serve as the device, client and
// group-owner ports, and the defaults the library gives them.
#pragma once

#include "dravik/Frame.h"

constexpr DWORD kDriverSignature = 0x814CE000;
constexpr DWORD kCommandBase = 0x80200000;
constexpr DWORD kOidCommand = 2;
constexpr DWORD kAttributeBand24 = 0x800;
constexpr DWORD kAttributeBand5 = 0x1000;
constexpr int kMaxDriverChannels = 63;   // in a driver's answer
constexpr int kMaxMergedChannels = 64;

// One driver request on its own WLAN handle; the raw system result. The output is read only as
// far as the bytes returned: the rest of the caller's buffer is zeroed.
P2PStatusCode P2PIhvControl(DWORD dataLength, const GUID& port, DWORD code, const void* data, void* out,
                            DWORD outSize, DWORD* returned);
P2PStatusCode P2PSetOid(DWORD dataLength, DWORD oid, const void* data, const GUID& port);
P2PStatusCode P2PQueryOidChannelList(BYTE out[64], const GUID& port, DWORD* returned);

bool P2PIsP2PPort(const GUID& port);
P2PStatusCode P2PGetAdapterAttributes(DWORD* attributes, const GUID& port);
P2PStatusCode P2PGetPortAddress(BYTE address[6], const GUID& port);
P2PStatusCode P2PGetDeviceAddress(BYTE address[6], const GUID& port);
P2PStatusCode P2PSetDeviceAddress(const BYTE address[6], const GUID& port);
P2PStatusCode P2PSetInterfaceAddress(const BYTE address[6], const GUID& port);
P2PStatusCode P2PSetGroupParameters(BYTE enable, BYTE autonomousGo, BYTE listenChannel, BYTE opChannel, BYTE intent,
                                    const GUID& port);

// Channel lists: a count and channel numbers. count is in, the capacity; out, the channels.
P2PStatusCode P2PGetChannelList(BYTE* channels, BYTE* count, const GUID& port);
P2PStatusCode P2PQueryChannelList(BYTE* count, BYTE* channels, const GUID& port);
P2PStatusCode P2PSetChannelList(const BYTE* channels, BYTE count, const GUID& port);
// Appends the source channels the target lacks, in source order (the target holds 64).
P2PStatusCode P2PMergeChannelList(BYTE* count, BYTE* target, const BYTE* source, BYTE sourceCount);
// The device port's list: the one channel given, or the channels of the device, client and GO
// ports merged. A failed read keeps the list the port has and returns the failure.
P2PStatusCode P2PSetDevicePortChannelList(BYTE fixChannel);

bool P2PPortSupportsBand(BYTE channel, GUID* otherPort, const GUID& port);
P2PStatusCode P2PQueryPortConnection(BYTE bssid[6], const GUID& port, BYTE* connected, DWORD* ssidLength, BYTE* ssid);
P2PStatusCode P2PFindDevicePort(GUID* port);
P2PStatusCode P2PFindClientPort(BYTE needs24, BYTE needs5, GUID* port);
P2PStatusCode P2PRefindClientPort();
// Starts the hosted network for up to 10 s to find the interface it runs on.
P2PStatusCode P2PFindGoPort(GUID* port);
P2PStatusCode P2PSetDefaultParameters(BYTE listenChannel, BYTE opChannel, BYTE intent);
