// The library's layer over the Native Wi-Fi API: a WLAN client handle with the interface and
// profile operations and the IHV control channel (CWlanClient), a snapshot of the WLAN
// interfaces (CWlanInterfaceList) and the system's hosted network (CHostedNetwork). Every
// method returns the API's raw system error (0 = success) and keeps it in LastResult.
#pragma once

#include "dravik/WlanHosted.h"

#include <string>
#include <string_view>
#include <vector>

// A hosted-network function or WlanUIEditProfile, looked up at run time: the library loads
// beside a wlanapi.dll without the hosted network, where a call answers ERROR_PROC_NOT_FOUND.
FARPROC P2PWlanFunction(const char* name);

// Wide text to narrow as the run-time library converts in its default locale: characters
// below 256 keep their value; false (out undefined) when any other is met.
bool P2PNarrowText(std::wstring_view text, std::string& out);

class CWlanClient
{
public:
    // Left closed, for the library's long-lived handles: they open at start, never at load.
    enum Deferred { kDeferred };

    CWlanClient() { Open(); }
    explicit CWlanClient(Deferred) {}
    ~CWlanClient() { Close(); }
    CWlanClient(const CWlanClient&) = delete;
    CWlanClient& operator=(const CWlanClient&) = delete;

    DWORD Open();
    void Close();

    DWORD RegisterNotification(DWORD sources, WLAN_NOTIFICATION_CALLBACK callback, PVOID context);
    DWORD IhvControl(const GUID& iface, DWORD inSize, PVOID in, DWORD outSize, PVOID out, DWORD* returned);
    DWORD SetProfile(const GUID& iface, const std::wstring& ssid, const std::wstring& key);
    // count: in, the capacity of buffer in profiles; out, the number of profiles. The buffer
    // receives the whole WLAN_PROFILE_INFO_LIST (8 + 516 x count bytes).
    DWORD GetProfileList(const GUID& iface, DWORD* count, void* buffer);
    DWORD EditProfile(const GUID& iface, const std::wstring& name, HWND owner);
    // size: in, the capacity of out in bytes; out, the key's length.
    DWORD GetKeyMaterial(const GUID& iface, const std::wstring& name, DWORD* size, char* out);
    DWORD SetProfileCustomUserData(const GUID& iface, const std::wstring& name, DWORD size, const void* data);
    DWORD GetProfileCustomUserData(const GUID& iface, const std::wstring& name, DWORD* size, void* buffer,
                                   DWORD capacity);
    DWORD DeleteProfile(const GUID& iface, const std::wstring& name);
    DWORD Connect(const GUID& iface, const std::wstring& profile);
    DWORD Disconnect(const GUID& iface);  // not kept in LastResult

    HANDLE Handle = nullptr;
    DWORD LastResult = 0;
};

class CWlanInterfaceList : public CWlanClient
{
public:
    CWlanInterfaceList();

    size_t Count() const { return Guids.size(); }
    int FindInterface(const GUID& iface) const;
    // The caller reads the attributes and frees them with WlanFreeMemory.
    DWORD QueryCurrentConnection(const GUID& iface, PWLAN_CONNECTION_ATTRIBUTES* attributes);
    // The channel is written only on success.
    DWORD GetChannel(DWORD* channel, const GUID& iface);

    std::vector<GUID> Guids;
    std::vector<std::wstring> Descriptions;
    std::vector<DWORD> States;
};

class CHostedNetwork
{
public:
    explicit CHostedNetwork(CWlanClient::Deferred) {}
    ~CHostedNetwork() { Close(); }
    CHostedNetwork(const CHostedNetwork&) = delete;
    CHostedNetwork& operator=(const CHostedNetwork&) = delete;

    // Opens the handle and initialises the system's hosted-network settings.
    DWORD Open();
    void Close();

    DWORD QueryEnabled(BOOL* enabled);
    DWORD SetEnabled(BOOL enabled);
    DWORD ForceStart();
    DWORD ForceStop();
    DWORD IsActive(bool* active);
    DWORD GetBSSID(BYTE bssid[6]);
    DWORD GetChannelFrequency(DWORD* frequency);
    DWORD GetSecondaryKey(bool* isPassPhrase, bool* persistent, DWORD capacity, BYTE* buffer);
    DWORD QueryConnectionSettings(WLAN_HOSTED_NETWORK_CONNECTION_SETTINGS* settings);
    DWORD SetConnectionSettings(const BYTE* ssid, DWORD ssidLength, DWORD maxPeers);
    DWORD GetSSID(char* buffer, DWORD* size);
    DWORD SetSSID(const BYTE* ssid, DWORD length);

    HANDLE Handle = nullptr;
    DWORD LastResult = 0;

private:
    DWORD QueryStatus(WLAN_HOSTED_NETWORK_STATUS* status);
    // A property copied into out (size bytes, zero behind what the service gave).
    DWORD QueryProperty(WLAN_HOSTED_NETWORK_OPCODE opcode, void* out, DWORD size);
};
