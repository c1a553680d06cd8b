// The library frame: the state record and the frame globals, the start (DravikInitializeLib)
// and the shut-down (DravikDeinitializeLib), and the helpers of the state record.
//
// Nothing here runs at load or unload: the WLAN handles open at start and close at shut-down,
// gLibLock is made at its first use and kept. While the notification registration stands the
// library holds a reference on itself, and so does every thread it starts.
#include "dravik/Frame.h"

#include "dravik/Notify.h"
#include "dravik/Ports.h"
#include "dravik/Wps.h"

#include <cstring>

// Starts and stops the library and owns the global state that its other parts share. Start opens
// the WLAN handles, registers for events, fills P2PInfo and then derives the default channels and
// intent from the ports already connected. Shutdown undoes this in an order that keeps events,
// lock and scan list alive until the workers have ended; if they have not, it parks in a closing
// state that a later shut-down call finishes. Both run under P2PLibLock, so they exclude each
// other. The remaining functions look up ports and convert text for that work.
P2PInfoRecord P2PInfo;

// Read together with gbClosing: 1 and 0 is started, 0 and 0 is stopped, 0 and 1 is a shut-down
// still waiting for workers. Both are never set at once.
volatile BYTE gbInitialized;
volatile BYTE gbClosing;
volatile BYTE gbTestPin;
// Set at start when the GO port is already connected or no client port exists; cleared at
// shut-down.
volatile BYTE gbLockChannelIntent;
volatile BYTE gbGroupFormed;
volatile BYTE gbAnonymousConnect;
P2PNotifyCallback volatile gNotifyCallback;
void* volatile gNotifyContext;
HANDLE ghP2PDevDiscTimeout, ghP2PDevDiscTimeoutExit;
HANDLE ghWpsCheckDone, ghWpsCheckDoneExit;
HANDLE ghWpsProvisioningInfoTimeout, ghWpsProvisioningInfoTimeoutExit;
// Never destroyed: a handle left open by a caller that did not shut down must not be closed
// under the loader lock at unload.
CWlanClient& gWlanClient = *new CWlanClient(CWlanClient::kDeferred);
CHostedNetwork& gHostedNetwork = *new CHostedNetwork(CWlanClient::kDeferred);
std::vector<_P2P_SERVICE_DESCRIPTOR> gServiceDescriptors;
WORD gServiceUpdateIndicator;
std::wstring gConnectProfileName;

namespace {

bool g_registered;                 // gWlanClient carries the notification registration
thread_local bool t_libraryCall;  // the thread runs a shut-down

// Creation and closing both walk this list, so a new event needs an entry here to be made and
// released.
HANDLE* const kEvents[] = {&ghP2PDevDiscTimeout, &ghP2PDevDiscTimeoutExit, &ghWpsCheckDone,
                           &ghWpsCheckDoneExit, &ghWpsProvisioningInfoTimeout, &ghWpsProvisioningInfoTimeoutExit};

void CreateEvents()
{
    // Manual-reset and initially unsignalled: once set, an event stays set for every waiter until
    // it is reset explicitly.
    for (HANDLE* e : kEvents)
        *e = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

void CloseEvents()
{
    // Clearing each handle makes a repeated call harmless and lets entries whose creation failed
    // pass.
    for (HANDLE* e : kEvents) {
        if (*e)
            ::CloseHandle(*e);
        *e = nullptr;
    }
}

// Major state 0 and role 0 for the device port, at a failed start and at shut-down.
void ReportDisabled()
{
    DWORD zero = 0;
    P2PSendMessageToWindow(DIAG_NOTE_QVX_P2P_INDIC_STATE_VERBOSE, &zero, sizeof zero, P2PInfo.DevicePortGuid);
    P2PSendMessageToWindow(DIAG_NOTE_QVX_P2P_INDIC_CURRENT_ROLE, &zero, sizeof zero, P2PInfo.DevicePortGuid);
}

void CancelRegistration()
{
    // Source 0 is WLAN_NOTIFICATION_SOURCE_NONE, which ends the registration. The flag keeps this
    // call from being made when none stands.
    if (g_registered)
        gWlanClient.RegisterNotification(0, nullptr, nullptr);
    g_registered = false;
    P2PReleaseLibrary();
}

// What a start leaves beside the state record: the registration, the two handles.
void ReleaseStartResources()
{
    CancelRegistration();
    gWlanClient.Close();
    gHostedNetwork.Close();
}

P2PStatusCode Start(BYTE testPin, P2PNotifyCallback callback, void* context)
{
    // Tested before gbInitialized, which is already 0 in this state. Starting now would wipe
    // P2PInfo while old workers may still use it.
    if (gbClosing) {
        DRAVIK_TRACE("Shut-down still waits for workers\n");
        return P2P_ERROR_PENDING_CALLBACK;
    }
    if (gbInitialized)
        return P2P_ERROR_LIB_INITIALIZED;
    // A null callback or context keeps the earlier value instead of clearing it.
    if (callback)
        gNotifyCallback = callback;
    if (context)
        gNotifyContext = context;
    gbTestPin = testPin;
    // An earlier start that failed may have left the handle open; it is then reused rather than
    // opened twice.
    if (!gWlanClient.Handle)
        gWlanClient.Open();
    if (!gHostedNetwork.Handle)
        gHostedNetwork.Open();
    // Its result is kept in gWlanClient and not tested: without it no WLAN events arrive.
    if (gWlanClient.RegisterNotification(WLAN_NOTIFICATION_SOURCE_ACM | WLAN_NOTIFICATION_SOURCE_MSM |
                                             WLAN_NOTIFICATION_SOURCE_IHV | WLAN_NOTIFICATION_SOURCE_HNWK,
                                         HandleWlanNotification, nullptr) == 0) {
        g_registered = true;
        P2PHoldLibrary();
    }
    BOOL enabled = FALSE;
    // A failure here or in the enabling below returns the system code as it is and leaves handles
    // and registration in place. The next start reuses the handles, and a shut-down call releases
    // them even though gbInitialized is 0.
    if (DWORD rc = gHostedNetwork.QueryEnabled(&enabled)) {
        DRAVIK_TRACE("IsHostedNetworkEnabled() returns %lu\n", rc);
        return rc;
    }
    if (!enabled)
        if (DWORD rc = gHostedNetwork.SetEnabled(TRUE)) {
            DRAVIK_TRACE("EnableDisableHostedNetwork() returns %lu\n", rc);
            return rc;
        }
    CreateEvents();
    // On failure the events are closed again, and the caller is told of state 0 and role 0 while
    // the device port GUID, if found, is still in the record.
    if (P2PStatusCode rc = P2PInitializeP2PInfo(P2PInfo)) {
        CloseEvents();
        ReportDisabled();
        return rc;
    }
    // From here on a failing return leaves the library started, so the caller must shut it down
    // before another start.
    gbInitialized = 1;
    // PortConnected is indexed 0 for the device port, 1 for the GO port and 2 for the client port.
    P2PQueryPortConnection(nullptr, P2PInfo.DevicePortGuid, &P2PInfo.PortConnected[0], nullptr, nullptr);
    P2PQueryPortConnection(nullptr, P2PInfo.GoPortGuid, &P2PInfo.PortConnected[1], nullptr, nullptr);
    P2PQueryPortConnection(nullptr, P2PInfo.ClientPortGuid, &P2PInfo.PortConnected[2], nullptr, nullptr);
    BYTE intent = 14, opChannel = 36, listenChannel = 11;
    if (!P2PIsNullGuid(P2PInfo.GoPortGuid)) {
        bool noClient = P2PIsNullGuid(P2PInfo.ClientPortGuid);
        DRAVIK_TRACE("GO port connected: %u, No Client port: %u\n", P2PInfo.PortConnected[1], noClient ? 1u : 0u);
        // A connected GO port fixes the channel, and without a client port this side can only be
        // group owner, so the intent becomes 15, the maximum. With the GO port connected on
        // channel 44 the result is intent 15 and operating channel 44; with merely no client port
        // the channel stays 36.
        if (P2PInfo.PortConnected[1] || noClient) {
            DRAVIK_TRACE("Set gbLockChannelIntent\n");
            gbLockChannelIntent = 1;
            DRAVIK_TRACE("Adjust GO Intent to 15 because we don't have client port\n");
            intent = 15;
            if (P2PInfo.PortConnected[1]) {
                DWORD channel = 0;
                if (DWORD rc = CWlanInterfaceList().GetChannel(&channel, P2PInfo.GoPortGuid)) {
                    DRAVIK_TRACE("GetChannel() returns %lu\n", rc);
                    return rc;
                }
                DRAVIK_TRACE("Adjust OpChannel to %lu because default port of GO Port is connected\n", channel);
                opChannel = static_cast<BYTE>(channel);
            }
        }
    }
    if (P2PInfo.PortConnected[0]) {
        DRAVIK_TRACE("Dev port is connected\n");
        DWORD channel = 0;
        if (DWORD rc = CWlanInterfaceList().GetChannel(&channel, P2PInfo.DevicePortGuid)) {
            DRAVIK_TRACE("GetChannel() returns %lu\n", rc);
            return rc;
        }
        // Channels 1, 6 and 11 are the social channels on which Wi-Fi P2P devices listen. A device
        // port connected on 6 changes the listen channel to 6; one on 36 leaves it at 11.
        if (channel == 1 || channel == 6 || channel == 11) {
            listenChannel = static_cast<BYTE>(channel);
            DRAVIK_TRACE("Adjust Listen Channel to %u because Device Port is connected\n", listenChannel);
        }
    }
    return P2PSetDefaultParameters(listenChannel, opChannel, intent);
}

// The shut-down that waits for workers which outlived their bound before.
P2PStatusCode CompleteClosing()
{
    // The workers must be gone before the events, the lock and the scan list are released. Until
    // then gbClosing stays 1 and each further call tries again.
    if (!P2PStopAllWorkers()) {
        DRAVIK_TRACE("Workers still running\n");
        return P2P_ERROR_PENDING_CALLBACK;
    }
    CloseEvents();
    P2PDeinitializeP2PInfo();
    ReleaseStartResources();
    gbClosing = 0;
    return 0;
}

P2PStatusCode Shutdown()
{
    if (gbClosing)
        return CompleteClosing();
    // Also the way to clean up after a start that failed early: its handles and registration go,
    // although the result still reports an uninitialized library.
    if (!gbInitialized) {
        DRAVIK_TRACE("NOT initialized\n");
        ReleaseStartResources();
        gNotifyCallback = nullptr;
        gNotifyContext = nullptr;
        return P2P_ERROR_LIB_NOT_INITIALIZED;
    }
    // With notifications outstanding nothing is torn down. The callback is dropped, gbInitialized
    // stays 1, and the caller has to repeat the call.
    if (LONG pending = gPendingNotifications) {
        DRAVIK_TRACE("Message pending: %ld\n", pending);
        gNotifyCallback = nullptr;
        gNotifyContext = nullptr;
        return P2P_ERROR_PENDING_CALLBACK;
    }
    // Keeps P2PLibraryStarted true on this thread after gbInitialized drops, so the library's own
    // calls below can still pass that test while other threads are refused.
    P2PLibraryCallScope library(true);
    gbInitialized = 0;
    gbTestPin = 0;
    gbGroupFormed = 0;
    gbAnonymousConnect = 0;
    gbLockChannelIntent = 0;
    // Done before InfoLock is entered, since ending a WLAN registration can wait for a running
    // callback, which would never finish if it needed a lock held here.
    CancelRegistration();
    ::EnterCriticalSection(&P2PInfo.InfoLock);
    DravikDisconnect();
    P2PResetPortsToDefaults();
    gServiceDescriptors.clear();
    gServiceUpdateIndicator = 0;
    bool stopped = P2PStopAllWorkers();
    if (stopped)
        CloseEvents();
    // Must come before the callback is cleared and before P2PInfo is wiped, because it needs the
    // callback to reach the caller and the device port GUID to name the port.
    ReportDisabled();
    DravikFlushScanList();
    gNotifyCallback = nullptr;
    gNotifyContext = nullptr;
    ::LeaveCriticalSection(&P2PInfo.InfoLock);
    if (!stopped) {
        // Past the point of no return: what a worker may still use stays until a later call.
        gbClosing = 1;
        DRAVIK_TRACE("Workers still running, shut-down completes later\n");
        return P2P_ERROR_PENDING_CALLBACK;
    }
    // Runs after InfoLock has been left, as it deletes that lock.
    P2PDeinitializeP2PInfo();
    ReleaseStartResources();
    return 0;
}

}  // namespace

// ---- frame -------------------------------------------------------------------------------

namespace {

CRITICAL_SECTION g_libLock;

BOOL CALLBACK CreateLibLock(PINIT_ONCE, PVOID, PVOID*)
{
    ::InitializeCriticalSection(&g_libLock);
    return TRUE;
}

}  // namespace

// Concurrent first callers wait in InitOnceExecuteOnce until the lock is initialized, so none can
// enter it half made.
CRITICAL_SECTION& P2PLibLock()
{
    static INIT_ONCE once = INIT_ONCE_STATIC_INIT;
    ::InitOnceExecuteOnce(&once, CreateLibLock, nullptr, nullptr);
    return g_libLock;
}

// True for a started library, and also on the thread carrying out a shut-down.
bool P2PLibraryStarted()
{
    return gbInitialized || t_libraryCall;
}

P2PLibraryCallScope::P2PLibraryCallScope(bool library) : m_previous(t_libraryCall)
{
    t_libraryCall = library;
}

// Restores the former value rather than false, so nested scopes leave the outer one in effect.
P2PLibraryCallScope::~P2PLibraryCallScope()
{
    t_libraryCall = m_previous;
}

P2PStatusCode DRAVIKAPI DravikInitializeLib(BYTE testPin, P2PNotifyCallback callback, void* context)
{
    ::EnterCriticalSection(&P2PLibLock());
    P2PTraceEntry(__func__);
    P2PStatusCode result = Start(testPin, callback, context);
    ::LeaveCriticalSection(&P2PLibLock());
    P2PTraceExitCode(__func__, result);
    return result;
}

P2PStatusCode DRAVIKAPI DravikDeinitializeLib(void)
{
    ::EnterCriticalSection(&P2PLibLock());
    P2PTraceEntry(__func__);
    P2PStatusCode result = Shutdown();
    ::LeaveCriticalSection(&P2PLibLock());
    P2PTraceExitCode(__func__, result);
    return result;
}

// ---- the state record ----------------------------------------------------------------------

P2PStatusCode P2PInitializeP2PInfo(P2PInfoRecord& info)
{
    // Wipes InfoLock and the scan list pointer too, so it must not run on a live record; the
    // gbClosing and gbInitialized tests in Start ensure that.
    std::memset(&info, 0, sizeof info);
    if (P2PFindDevicePort(&info.DevicePortGuid) != 0)
        return P2P_ERROR_NO_DEVICE_PORT;
    GUID client{};
    P2PStatusCode clientResult = P2PFindClientPort(0, 0, &client);
    if (clientResult == 0)
        P2PSetClientPortGuid(client);
    P2PStatusCode goResult = P2PFindGoPort(&info.GoPortGuid);
    // One role port is enough: a missing client or GO port leaves its GUID null, and only the lack
    // of both is an error.
    if (clientResult != 0 && goResult != 0)
        return P2P_ERROR_NO_ROLE_PORT;
    DumpPortAssignment(info);
    info.ScanList = static_cast<P2PScanList*>(P2PAlloc(sizeof(P2PScanList)));
    if (!info.ScanList)
        return P2P_ERROR_ALLOC_MEMORY;
    // Initial values only; Start later hands its own choice, by default operating channel 36, to
    // P2PSetDefaultParameters.
    info.ListenChannel = 11;
    info.OpChannel = 11;
    info.StateCount = 0;
    info.GoIntent = 14;
    // The lock is created last, after the final failing return, so the error paths have no lock to
    // delete.
    P2PNewPin(info.Pin);
    ::InitializeCriticalSection(&info.InfoLock);
    return 0;
}

void P2PDeinitializeP2PInfo()
{
    P2PTraceEntry(__func__);
    ::DeleteCriticalSection(&P2PInfo.InfoLock);
    P2PFree(P2PInfo.ScanList);
    std::memset(&P2PInfo, 0, sizeof P2PInfo);
    P2PTraceExit(__func__);
}

// Rebinds each library port to the current PIN and restores listen channel 11, operating channel
// 36 and intent 14. The first failure ends the loop and is returned, but the scan list is flushed
// either way.
P2PStatusCode P2PResetPortsToDefaults()
{
    P2PStatusCode result = 0;
    CWlanInterfaceList list;
    for (const GUID& port : list.Guids) {
        if (!P2PIsLibraryPort(port))
            continue;
        if (!WpsBindAdapter(P2PInfo.Pin, port)) {
            result = P2P_ERROR_BINDING_QVX_LIB;
            break;
        }
        if ((result = P2PSetGroupParameters(0, 0, 11, 36, 14, port)) != 0)
            break;
    }
    DravikFlushScanList();
    return result;
}

// ---- helpers -------------------------------------------------------------------------------

bool P2PIsNullGuid(const GUID& g)
{
    return IsEqualGUID(g, GUID_NULL);
}

// Guids and Descriptions share their index. An unknown port empties the name and returns false.
bool P2PGetPortName(std::wstring& name, const GUID& port)
{
    CWlanInterfaceList list;
    int i = list.FindInterface(port);
    name = i >= 0 ? list.Descriptions[i] : std::wstring();
    return i >= 0;
}

void DumpAdapterAttributes(const GUID& port)
{
    std::wstring name;
    P2PGetPortName(name, port);
    P2PTraceWide(__func__, "Adapter", name);
    DWORD attributes = 0;
    P2PGetAdapterAttributes(&attributes, port);
    DRAVIK_TRACE("Supported Wireless Mode: 0x%04lX\n", attributes);
}

void DumpPortAssignment(const P2PInfoRecord& info)
{
    DRAVIK_TRACE("%s\n", std::string(71, '>').c_str());
    DRAVIK_TRACE("Device Port: \n");
    DumpAdapterAttributes(info.DevicePortGuid);
    DRAVIK_TRACE("GO Port: \n");
    DumpAdapterAttributes(info.GoPortGuid);
    DRAVIK_TRACE("Client Port: \n");
    DumpAdapterAttributes(info.ClientPortGuid);
    DRAVIK_TRACE("%s\n", std::string(71, '<').c_str());
}

// Reads at most n bytes, so the text need not be NUL-terminated; null or empty text gives an empty
// string.
void P2PNarrowToString(DWORD n, std::wstring& out, const char* text)
{
    size_t length = text ? strnlen(text, n) : 0;
    out.assign(length, L'\0');
    int written = length ? ::MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), out.data(),
                                                 static_cast<int>(length))
                         : 0;
    // The buffer was sized by bytes, but double-byte characters yield fewer units: six bytes
    // holding three of them shrink to length 3. A failed conversion gives 0 and so an empty
    // string.
    out.resize(written > 0 ? written : 0);
}

// On success *size becomes the text length without the NUL. Either failure leaves *size and out
// untouched.
P2PStatusCode P2PStringToNarrow(DWORD* size, const std::wstring& s, char* out)
{
    if (*size < s.size() + 1)
        return P2P_ERROR_BUFFER_TOO_SHORT;
    std::string narrow;
    if (!P2PNarrowText(s, narrow))
        return P2P_ERROR_INVALID_DATA;
    std::memcpy(out, narrow.c_str(), narrow.size() + 1);
    *size = static_cast<DWORD>(narrow.size());
    return 0;
}

bool P2PIsLibraryPort(const GUID& g)
{
    // A port that was not found is stored as a null GUID, so without the first test a null
    // argument would count as a library port.
    return !P2PIsNullGuid(g) && (IsEqualGUID(g, P2PInfo.DevicePortGuid) || IsEqualGUID(g, P2PInfo.ClientPortGuid) ||
                                 IsEqualGUID(g, P2PInfo.GoPortGuid));
}

// Writes the global record, which is also the one Start passes to P2PInitializeP2PInfo.
void P2PSetClientPortGuid(const GUID& port)
{
    P2PInfo.ClientPortGuid = port;
}
