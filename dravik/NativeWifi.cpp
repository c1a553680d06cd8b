// The Native Wi-Fi layer: which API function each operation calls, with which arguments, and
// what the library takes from the answers. Buffers the API returns are freed on every path.
#include "dravik/NativeWifi.h"

#include "dravik/ProfileDocument.h"

#include <algorithm>
#include <cstring>

namespace {

// Stands for a function that its DLL does not export or whose DLL is not there. Operations that
// look their function up at run time return it as an ordinary result.
constexpr DWORD kProcNotFound = ERROR_PROC_NOT_FOUND;

// Turns the looked-up address into the typed pointer F. The step through void (*)() avoids a
// direct cast between unlike function types, which some compilers warn about. A null address stays
// null, so each caller tests the result before the call; F must match the real signature, because
// nothing checks it.
template <class F>
F Function(const char* name)
{
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(P2PWlanFunction(name)));
}

// Relies on wchar_t being 16 bits wide on Windows, so units map one to one. The view owns nothing:
// the string must outlive it and stay unchanged.
std::u16string_view View16(const std::wstring& s)
{
    return std::u16string_view(reinterpret_cast<const char16_t*>(s.data()), s.size());
}

}  // namespace

// Finds a function in one of two DLLs. Only WlanUIEditProfile comes from wlanui.dll, which is
// loaded at the first request for it; any other name is looked up in wlanapi.dll, which must
// already be in the process because GetModuleHandleW loads nothing.
FARPROC P2PWlanFunction(const char* name)
{
    // Kept across calls and not freed here, so addresses taken from the DLL stay valid. After a
    // failed load it is still null, and the next request tries again.
    static HMODULE ui = nullptr;
    if (std::strcmp(name, "WlanUIEditProfile") == 0) {
        if (!ui)
            ui = ::LoadLibraryW(L"wlanui.dll");
        return ui ? ::GetProcAddress(ui, name) : nullptr;
    }
    HMODULE api = ::GetModuleHandleW(L"wlanapi.dll");
    return api ? ::GetProcAddress(api, name) : nullptr;
}

// On false, out holds the characters before the one that failed. For 'A' followed by U+20AC, 'A'
// is appended, then 8364 exceeds 255 and the function returns false with "A" in out. Empty text
// gives true and an empty string.
bool P2PNarrowText(std::wstring_view text, std::string& out)
{
    // The run-time library's conversion in its default locale: characters below 256 keep their
    // value, any other does not convert.
    out.clear();
    for (wchar_t c : text) {
        if (static_cast<unsigned>(c) > 255)
            return false;
        out += static_cast<char>(c);
    }
    return true;
}

// ---- CWlanClient ---------------------------------------------------------------------------

DWORD CWlanClient::Open()
{
    DWORD negotiated = 0;
    HANDLE handle = nullptr;
    // Asks for client version 2. Handle is set only on success, so a failed open leaves the former
    // value. A second open without Close would overwrite the first handle and lose it.
    LastResult = ::WlanOpenHandle(2, nullptr, &negotiated, &handle);
    if (LastResult == 0)
        Handle = handle;
    return LastResult;
}

void CWlanClient::Close()
{
    // The test and the reset to null make a repeated Close harmless. LastResult is not touched.
    if (Handle)
        ::WlanCloseHandle(Handle, nullptr);
    Handle = nullptr;
}

DWORD CWlanClient::RegisterNotification(DWORD sources, WLAN_NOTIFICATION_CALLBACK callback, PVOID context)
{
    // FALSE keeps repeated identical notifications coming. The registration belongs to Handle, so
    // that handle must stay open for as long as notifications are wanted.
    return LastResult = ::WlanRegisterNotification(Handle, sources, FALSE, callback, context, nullptr, nullptr);
}

DWORD CWlanClient::IhvControl(const GUID& iface, DWORD inSize, PVOID in, DWORD outSize, PVOID out, DWORD* returned)
{
    return LastResult = ::WlanIhvControl(Handle, &iface, wlan_ihv_control_type_service, inSize, in, outSize, out,
                                         returned);
}

DWORD CWlanClient::SetProfile(const GUID& iface, const std::wstring& ssid, const std::wstring& key)
{
    // The local string owns the XML and must live until WlanSetProfile returns, since the call
    // gets a bare pointer into it.
    std::u16string document = dravik::BuildProfileDocument(View16(ssid), View16(key));
    DWORD reason = 0;
    // TRUE lets the call replace a profile of the same name. The reason code is collected but not
    // passed on; callers see only the result.
    return LastResult = ::WlanSetProfile(Handle, &iface, 0, reinterpret_cast<LPCWSTR>(document.c_str()), nullptr, TRUE,
                                         nullptr, &reason);
}

// Here count goes in as the number of entries the buffer can take and comes out as the number that
// exist. With a null buffer the call only counts. With room for 2 and 5 profiles present, count
// becomes 5, nothing is copied and the result is ERROR_INSUFFICIENT_BUFFER.
DWORD CWlanClient::GetProfileList(const GUID& iface, DWORD* count, void* buffer)
{
    if (!count)
        return LastResult = ERROR_INVALID_DATA;
    PWLAN_PROFILE_INFO_LIST list = nullptr;
    LastResult = ::WlanGetProfileList(Handle, &iface, nullptr, &list);
    if (LastResult == 0) {
        // Must be read before count is overwritten with the real number.
        DWORD capacity = *count;
        *count = list->dwNumberOfItems;
        // The 8 bytes are the list's two leading DWORDs, which are copied too. A buffer for n
        // entries therefore needs 8 + n * sizeof(WLAN_PROFILE_INFO) bytes.
        if (buffer && capacity >= list->dwNumberOfItems)
            std::memcpy(buffer, list, 8 + sizeof(WLAN_PROFILE_INFO) * list->dwNumberOfItems);
        else if (buffer)
            LastResult = ERROR_INSUFFICIENT_BUFFER;
    }
    if (list)
        ::WlanFreeMemory(list);
    return LastResult;
}

DWORD CWlanClient::EditProfile(const GUID& iface, const std::wstring& name, HWND owner)
{
    auto edit = Function<PFN_WlanUIEditProfile>("WlanUIEditProfile");
    if (!edit)
        return LastResult = kProcNotFound;
    // The API takes a non-const GUID pointer, so it gets a copy and the caller's GUID cannot
    // change.
    GUID copy = iface;
    return LastResult = edit(1, name.c_str(), &copy, owner, WLSecurityPage, nullptr, nullptr);
}

// Fetches the profile XML, takes the key out of it and narrows it. On entry size is the room in
// bytes including the NUL; on success it is the length without it. A key of 8 characters needs
// size 9 and sets it to 8. On failure out and size are unchanged.
DWORD CWlanClient::GetKeyMaterial(const GUID& iface, const std::wstring& name, DWORD* size, char* out)
{
    LPWSTR document = nullptr;
    // Asks for the key in readable form; without this flag the XML would carry it encrypted.
    DWORD flags = WLAN_PROFILE_GET_PLAINTEXT_KEY;
    LastResult = ::WlanGetProfile(Handle, &iface, name.c_str(), nullptr, &document, &flags, nullptr);
    if (LastResult == 0) {
        std::u16string key;
        std::string narrow;
        std::u16string_view text(reinterpret_cast<const char16_t*>(document), std::wcslen(document));
        // A document without a readable key and a key with a character above 255 give the same
        // ERROR_INVALID_DATA.
        if (!dravik::ReadKeyMaterial(text, key) ||
            !P2PNarrowText(std::wstring_view(reinterpret_cast<const wchar_t*>(key.data()), key.size()), narrow))
            LastResult = ERROR_INVALID_DATA;
        else if (*size < narrow.size() + 1)
            LastResult = ERROR_INSUFFICIENT_BUFFER;
        else {
            std::memcpy(out, narrow.c_str(), narrow.size() + 1);
            *size = static_cast<DWORD>(narrow.size());
        }
    }
    if (document)
        ::WlanFreeMemory(document);
    return LastResult;
}

DWORD CWlanClient::SetProfileCustomUserData(const GUID& iface, const std::wstring& name, DWORD size, const void* data)
{
    // The API declares the data pointer without const, hence the cast.
    return LastResult = ::WlanSetProfileCustomUserData(Handle, &iface, name.c_str(), size,
                                                       static_cast<PBYTE>(const_cast<void*>(data)), nullptr);
}

// A short buffer is not an error here: the data is cut to capacity while size reports the full
// length. With 300 bytes stored and a capacity of 256, 256 bytes are copied, size is 300 and the
// result is 0, so a caller compares size with capacity.
DWORD CWlanClient::GetProfileCustomUserData(const GUID& iface, const std::wstring& name, DWORD* size, void* buffer,
                                            DWORD capacity)
{
    PBYTE data = nullptr;
    DWORD stored = 0;
    LastResult = ::WlanGetProfileCustomUserData(Handle, &iface, name.c_str(), nullptr, &stored, &data);
    if (LastResult == 0) {
        std::memcpy(buffer, data, std::min(stored, capacity));
        *size = stored;
    }
    if (data)
        ::WlanFreeMemory(data);
    return LastResult;
}

DWORD CWlanClient::DeleteProfile(const GUID& iface, const std::wstring& name)
{
    return LastResult = ::WlanDeleteProfile(Handle, &iface, name.c_str(), nullptr);
}

DWORD CWlanClient::Connect(const GUID& iface, const std::wstring& profile)
{
    // The SSID is the profile name in the ANSI code page, counted in bytes.
    DOT11_SSID ssid{};
    char bytes[256] = {};
    int length = ::WideCharToMultiByte(CP_ACP, 0, profile.c_str(), static_cast<int>(profile.size()), bytes,
                                       sizeof bytes, nullptr, nullptr);
    // The limit of 32 protects the copy into ucSSID. Twenty characters of two bytes each make 40
    // and are refused. Zero for a non-empty name means the conversion failed; an empty name passes
    // with an SSID length of 0.
    if (length > 32 || (length == 0 && !profile.empty()))
        return LastResult = ERROR_INVALID_PARAMETER;
    ssid.uSSIDLength = static_cast<ULONG>(length);
    std::memcpy(ssid.ucSSID, bytes, length);
    WLAN_CONNECTION_PARAMETERS params{};
    params.wlanConnectionMode = wlan_connection_mode_profile;
    params.strProfile = profile.c_str();
    params.pDot11Ssid = &ssid;
    params.dot11BssType = dot11_BSS_type_infrastructure;
    // Success means the request was accepted; the outcome of the connection arrives later as a
    // notification. The parameters point at locals, which live until the call returns.
    return LastResult = ::WlanConnect(Handle, &iface, &params, nullptr);
}

DWORD CWlanClient::Disconnect(const GUID& iface)
{
    // LastResult is not updated, so only the return value tells how this call went.
    return ::WlanDisconnect(Handle, &iface, nullptr);
}

// ---- CWlanInterfaceList --------------------------------------------------------------------

CWlanInterfaceList::CWlanInterfaceList()
{
    // With an earlier failure in LastResult nothing is enumerated and the three lists stay empty.
    if (LastResult != 0)
        return;
    PWLAN_INTERFACE_INFO_LIST list = nullptr;
    LastResult = ::WlanEnumInterfaces(Handle, nullptr, &list);
    if (LastResult == 0)
        for (DWORD i = 0; i < list->dwNumberOfItems; ++i) {
            // The three vectors grow together, so one index addresses the same interface in each
            // of them. The 255 limit bounds the description even if it has no NUL.
            const WLAN_INTERFACE_INFO& info = list->InterfaceInfo[i];
            Guids.push_back(info.InterfaceGuid);
            Descriptions.emplace_back(info.strInterfaceDescription, wcsnlen(info.strInterfaceDescription, 255));
            States.push_back(info.isState);
        }
    if (list)
        ::WlanFreeMemory(list);
}

// Searches what the constructor enumerated, so an interface that arrived later is not found. The
// index is valid for Descriptions and States too; -1 means no match and must be tested before use.
int CWlanInterfaceList::FindInterface(const GUID& iface) const
{
    for (size_t i = 0; i < Guids.size(); ++i)
        if (IsEqualGUID(Guids[i], iface))
            return static_cast<int>(i);
    return -1;
}

// On success the block belongs to the caller, who releases it with WlanFreeMemory. The pointer is
// cleared first, so it does not keep a stale address when the query fails.
DWORD CWlanInterfaceList::QueryCurrentConnection(const GUID& iface, PWLAN_CONNECTION_ATTRIBUTES* attributes)
{
    DWORD size = 0;
    *attributes = nullptr;
    return LastResult = ::WlanQueryInterface(Handle, &iface, wlan_intf_opcode_current_connection, nullptr, &size,
                                             reinterpret_cast<PVOID*>(attributes), nullptr);
}

DWORD CWlanInterfaceList::GetChannel(DWORD* channel, const GUID& iface)
{
    DWORD size = 0;
    PVOID data = nullptr;
    LastResult = ::WlanQueryInterface(Handle, &iface, wlan_intf_opcode_channel_number, nullptr, &size, &data, nullptr);
    // An answer shorter than a DWORD leaves channel unwritten although the result is 0, so a
    // caller presets it.
    if (LastResult == 0 && data && size >= sizeof(DWORD))
        *channel = *static_cast<DWORD*>(data);
    if (data)
        ::WlanFreeMemory(data);
    return LastResult;
}

// ---- CHostedNetwork ------------------------------------------------------------------------

DWORD CHostedNetwork::Open()
{
    DWORD negotiated = 0;
    HANDLE handle = nullptr;
    LastResult = ::WlanOpenHandle(2, nullptr, &negotiated, &handle);
    if (LastResult != 0)
        return LastResult;
    Handle = handle;
    // LastResult keeps the result of the open, so a system without this function still gets a
    // usable handle.
    if (auto init = Function<PFN_WlanHostedNetworkInitSettings>("WlanHostedNetworkInitSettings"))
        init(Handle, nullptr, nullptr);  // its result does not matter
    return LastResult;
}

void CHostedNetwork::Close()
{
    // Closing the handle also undoes a forced start or stop made through it, so it has to stay
    // open while the network should run.
    if (Handle)
        ::WlanCloseHandle(Handle, nullptr);
    Handle = nullptr;
}

// Fits an answer of any length into a fixed structure: the output is zeroed, then the smaller of
// the two sizes is copied, so a short answer leaves zeros at the end and a long one is cut. On
// failure out is not touched.
DWORD CHostedNetwork::QueryProperty(WLAN_HOSTED_NETWORK_OPCODE opcode, void* out, DWORD size)
{
    auto query = Function<PFN_WlanHostedNetworkQueryProperty>("WlanHostedNetworkQueryProperty");
    if (!query)
        return LastResult = kProcNotFound;
    DWORD returned = 0;
    PVOID data = nullptr;
    LastResult = query(Handle, opcode, &returned, &data, nullptr, nullptr);
    if (LastResult == 0) {
        std::memset(out, 0, size);
        if (data)
            std::memcpy(out, data, std::min(returned, size));
    }
    if (data)
        ::WlanFreeMemory(data);
    return LastResult;
}

DWORD CHostedNetwork::QueryEnabled(BOOL* enabled)
{
    return QueryProperty(wlan_hosted_network_opcode_enable, enabled, sizeof *enabled);
}

DWORD CHostedNetwork::SetEnabled(BOOL enabled)
{
    auto set = Function<PFN_WlanHostedNetworkSetProperty>("WlanHostedNetworkSetProperty");
    if (!set)
        return LastResult = kProcNotFound;
    WLAN_HOSTED_NETWORK_REASON reason{};
    // The property is passed by address and size, here the parameter itself, which lives until the
    // call returns.
    return LastResult = set(Handle, wlan_hosted_network_opcode_enable, sizeof enabled, &enabled, &reason, nullptr);
}

DWORD CHostedNetwork::ForceStart()
{
    auto start = Function<PFN_WlanHostedNetworkForceStart>("WlanHostedNetworkForceStart");
    // A missing function is reported through LastResult like any API failure.
    return LastResult = start ? start(Handle, nullptr, nullptr) : kProcNotFound;
}

DWORD CHostedNetwork::ForceStop()
{
    auto stop = Function<PFN_WlanHostedNetworkForceStop>("WlanHostedNetworkForceStop");
    return LastResult = stop ? stop(Handle, nullptr, nullptr) : kProcNotFound;
}

// Copies the fixed structure only: 40 bytes up to the peer count and 12 for the first peer. With
// more peers connected, the count in the copy exceeds the entries it holds.
DWORD CHostedNetwork::QueryStatus(WLAN_HOSTED_NETWORK_STATUS* status)
{
    auto query = Function<PFN_WlanHostedNetworkQueryStatus>("WlanHostedNetworkQueryStatus");
    if (!query)
        return LastResult = kProcNotFound;
    PWLAN_HOSTED_NETWORK_STATUS data = nullptr;
    LastResult = query(Handle, &data, nullptr);
    if (LastResult == 0)
        *status = *data;  // the first 52 bytes
    if (data)
        ::WlanFreeMemory(data);
    return LastResult;
}

// Any state other than active gives false. On failure active is unwritten, so the result has to be
// checked first.
DWORD CHostedNetwork::IsActive(bool* active)
{
    WLAN_HOSTED_NETWORK_STATUS status{};
    if (QueryStatus(&status) == 0)
        *active = status.HostedNetworkState == wlan_hosted_network_active;
    return LastResult;
}

DWORD CHostedNetwork::GetBSSID(BYTE bssid[6])
{
    WLAN_HOSTED_NETWORK_STATUS status{};
    if (QueryStatus(&status) == 0)
        std::memcpy(bssid, status.wlanHostedNetworkBSSID, 6);
    return LastResult;
}

DWORD CHostedNetwork::GetChannelFrequency(DWORD* frequency)
{
    WLAN_HOSTED_NETWORK_STATUS status{};
    if (QueryStatus(&status) == 0)
        *frequency = status.ulChannelFrequency;
    return LastResult;
}

// The two flags are written even when the key does not fit, so they are valid together with
// ERROR_INSUFFICIENT_BUFFER. Bytes of the buffer behind the key are not touched.
DWORD CHostedNetwork::GetSecondaryKey(bool* isPassPhrase, bool* persistent, DWORD capacity, BYTE* buffer)
{
    auto query = Function<PFN_WlanHostedNetworkQuerySecondaryKey>("WlanHostedNetworkQuerySecondaryKey");
    if (!query)
        return LastResult = kProcNotFound;
    DWORD length = 0;
    PUCHAR key = nullptr;
    BOOL pass = FALSE, keep = FALSE;
    WLAN_HOSTED_NETWORK_REASON reason{};
    LastResult = query(Handle, &length, &key, &pass, &keep, &reason, nullptr);
    if (LastResult == 0) {
        *isPassPhrase = pass != FALSE;
        *persistent = keep != FALSE;
        if (length > capacity)
            LastResult = ERROR_INSUFFICIENT_BUFFER;
        else if (length)
            std::memcpy(buffer, key, length);
    }
    if (key)
        ::WlanFreeMemory(key);
    return LastResult;
}

DWORD CHostedNetwork::QueryConnectionSettings(WLAN_HOSTED_NETWORK_CONNECTION_SETTINGS* settings)
{
    return QueryProperty(wlan_hosted_network_opcode_connection_settings, settings, sizeof *settings);
}

// Sets the SSID and the peer limit in one property, so both are replaced together. The length is
// checked before the copy because ucSSID has a fixed size.
DWORD CHostedNetwork::SetConnectionSettings(const BYTE* ssid, DWORD ssidLength, DWORD maxPeers)
{
    if (ssidLength > DOT11_SSID_MAX_LENGTH)
        return LastResult = ERROR_INVALID_PARAMETER;
    auto set = Function<PFN_WlanHostedNetworkSetProperty>("WlanHostedNetworkSetProperty");
    if (!set)
        return LastResult = kProcNotFound;
    WLAN_HOSTED_NETWORK_CONNECTION_SETTINGS settings{};
    settings.hostedNetworkSSID.uSSIDLength = ssidLength;
    std::memcpy(settings.hostedNetworkSSID.ucSSID, ssid, ssidLength);
    settings.dwMaxNumberOfPeers = maxPeers;
    WLAN_HOSTED_NETWORK_REASON reason{};
    return LastResult = set(Handle, wlan_hosted_network_opcode_connection_settings, sizeof settings, &settings, &reason,
                            nullptr);
}

// The SSID is copied as bytes without a NUL, and size becomes its length. On failure buffer and
// size are unchanged.
DWORD CHostedNetwork::GetSSID(char* buffer, DWORD* size)
{
    if (!size)
        return ERROR_INVALID_PARAMETER;
    WLAN_HOSTED_NETWORK_CONNECTION_SETTINGS settings{};
    if (QueryConnectionSettings(&settings) != 0)
        return LastResult;
    DWORD length = settings.hostedNetworkSSID.uSSIDLength;
    // This test runs before the format test: a reported length of 40 gives
    // ERROR_INSUFFICIENT_BUFFER with size 32, but ERROR_BAD_FORMAT with size 64.
    if (*size < length)
        return LastResult = ERROR_INSUFFICIENT_BUFFER;
    if (length > DOT11_SSID_MAX_LENGTH)
        return LastResult = ERROR_BAD_FORMAT;
    std::memcpy(buffer, settings.hostedNetworkSSID.ucSSID, length);
    *size = length;
    return LastResult = 0;
}

// Reads the current settings first because the property also carries the peer limit, which would
// otherwise be lost. If that read fails, nothing is set.
DWORD CHostedNetwork::SetSSID(const BYTE* ssid, DWORD length)
{
    if (length > DOT11_SSID_MAX_LENGTH)
        return LastResult = ERROR_INVALID_PARAMETER;
    WLAN_HOSTED_NETWORK_CONNECTION_SETTINGS settings{};
    if (QueryConnectionSettings(&settings) != 0)
        return LastResult;
    return SetConnectionSettings(ssid, length, settings.dwMaxNumberOfPeers);
}
