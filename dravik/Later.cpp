// The exports and the entry points whose work belongs to the library's later parts (state,
// discovery, connection, WPS, the group owner, profiles, settings, services, the event
// dispatch). Until they come, an export answers NOT_SUPPORTED (a raw-code export
// ERROR_NOT_SUPPORTED, a byte export 0); those that need the started library answer
// LIB_NOT_INITIALIZED before start and after shut-down.
#include "dravik/Frame.h"

namespace {

// Picks the answer of every status export here that needs the started library. The start check
// comes first, so a caller sees the state error before it learns that the operation has no
// support. On the thread of a shut-down P2PLibraryStarted still holds, so an export called from
// there answers P2P_ERROR_NOT_SUPPORTED and not the start error.
P2PStatusCode NeedsStart()
{
    return P2PLibraryStarted() ? P2P_ERROR_NOT_SUPPORTED : P2P_ERROR_LIB_NOT_INITIALIZED;
}

// The counterpart of NeedsStart for exports that return a DWORD. Its two results come from
// different sets: a Win32 code when started, a library status otherwise. A caller of such an
// export therefore has to test for P2P_ERROR_LIB_NOT_INITIALIZED as well as for system codes.
DWORD RawNeedsStart()
{
    return P2PLibraryStarted() ? ERROR_NOT_SUPPORTED : P2P_ERROR_LIB_NOT_INITIALIZED;
}

}  // namespace

// Has the signature WlanRegisterNotification expects of a callback. It reads the header of the
// record for the trace and changes no library state, and the context is ignored. The data pointer
// is dereferenced without a test, so it must not be null.
void WINAPI HandleWlanNotification(PWLAN_NOTIFICATION_DATA data, PVOID)
{
    // The size is that of the payload behind the header; the payload itself is not read.
    DRAVIK_TRACE("Source 0x%lX, code 0x%lX, %lu bytes\n", data->NotificationSource, data->NotificationCode,
                 data->dwDataSize);
}

P2PStatusCode DRAVIKAPI DravikDisconnect(void)
{
    P2PTraceEntry(__func__);
    // The result is kept in a local so that the traced code and the returned one are the same. A
    // second call of NeedsStart could answer differently if a start or shut-down fell between the
    // two.
    P2PStatusCode result = NeedsStart();
    P2PTraceExitCode(__func__, result);
    return result;
}

// State.
P2PStatusCode DRAVIKAPI DravikGetCurrentStatus(DWORD*) { return NeedsStart(); }
P2PStatusCode DRAVIKAPI DravikGetCurrentRole(GUID, DWORD*) { return NeedsStart(); }
// Discovery.
P2PStatusCode DRAVIKAPI DravikDeviceDiscovery(DWORD) { return NeedsStart(); }
P2PStatusCode DRAVIKAPI DravikStopDeviceDiscovery(void) { return NeedsStart(); }
// Neither the buffer nor the two counts are written on this path. A caller must look at the status
// before it reads them.
P2PStatusCode DRAVIKAPI DravikGetScanList(void*, DWORD, DWORD*, DWORD*) { return NeedsStart(); }
// A BOOLEAN has no room for a status, so 0 is the answer both before and after start, and the
// descriptor stays as the caller left it.
BOOLEAN DRAVIKAPI DravikFindScanListItem(const P2PScanListKey*, P2PDescriptor*) { return 0; }
P2PStatusCode DRAVIKAPI DravikGetGroupDescriptor(DWORD, P2PDescriptor*) { return NeedsStart(); }
P2PStatusCode DRAVIKAPI DravikGetSelfDescriptor(DWORD, P2PDescriptor*) { return NeedsStart(); }
// Connection.
P2PStatusCode DRAVIKAPI DravikProvisionDiscovery(GUID, const BYTE*, WORD) { return NeedsStart(); }
P2PStatusCode DRAVIKAPI DravikConnectDevice(const BYTE*) { return NeedsStart(); }
// No argument is read, so null pointers and any lengths give the same answer.
P2PStatusCode DRAVIKAPI DravikInvite(const BYTE*, DWORD, BYTE, BYTE, const BYTE*, const BYTE*, BYTE, const char*)
{
    return NeedsStart();
}
// WPS.
P2PStatusCode DRAVIKAPI WpsLibGetRegistrarPin(char*) { return NeedsStart(); }
P2PStatusCode DRAVIKAPI WpsLibSetUserPin(const char*) { return NeedsStart(); }
P2PStatusCode DRAVIKAPI WpsLibSetPBC(void) { return NeedsStart(); }
P2PStatusCode DRAVIKAPI DravikConnectGo(const BYTE*) { return NeedsStart(); }
P2PStatusCode DRAVIKAPI DravikAnonymousPBCConnect(void) { return NeedsStart(); }
// Group owner.
P2PStatusCode DRAVIKAPI DravikStartAutoGo(void) { return NeedsStart(); }
// Profiles: each operation opens a handle of its own, so they work at any time.
P2PStatusCode DRAVIKAPI DravikGetProfileList(GUID, DWORD*, char (*)[256]) { return P2P_ERROR_NOT_SUPPORTED; }
// There is no start check, so the Win32 code is the same whether or not the library runs.
DWORD DRAVIKAPI DravikDeleteProfile(GUID, const char*) { return ERROR_NOT_SUPPORTED; }
P2PStatusCode DRAVIKAPI DravikClearProfile(GUID, BYTE) { return P2P_ERROR_NOT_SUPPORTED; }
// The answer 0 leaves the group info unwritten; only a nonzero answer would let a caller read it.
BOOLEAN DRAVIKAPI DravikIsP2PProfile(GUID, const char*, P2PGroupInfo*) { return 0; }
DWORD DRAVIKAPI DravikEditProfile(GUID, const char*, HWND) { return ERROR_NOT_SUPPORTED; }
P2PStatusCode DRAVIKAPI DravikFindProfileByDeviceAddress(const BYTE*, DWORD*, P2PGroupInfo*) { return P2P_ERROR_NOT_SUPPORTED; }
P2PStatusCode DRAVIKAPI DravikFindProfileByGroupId(const BYTE*, const char*, BYTE, DWORD*, P2PGroupInfo*)
{
    return P2P_ERROR_NOT_SUPPORTED;
}
P2PStatusCode DRAVIKAPI DravikSaveP2PProfile(const P2PProfileInfo*) { return P2P_ERROR_NOT_SUPPORTED; }
// Settings.
P2PStatusCode DRAVIKAPI DravikGetDeviceAddress(BYTE*) { return NeedsStart(); }
// The value is not stored, so P2PInfo.GoIntent keeps what it held.
P2PStatusCode DRAVIKAPI DravikSetGoIntent(BYTE) { return NeedsStart(); }
P2PStatusCode DRAVIKAPI DravikGetGoIntent(BYTE*) { return NeedsStart(); }
P2PStatusCode DRAVIKAPI DravikSetListenChannel(BYTE) { return NeedsStart(); }
P2PStatusCode DRAVIKAPI DravikGetListenChannel(BYTE*) { return NeedsStart(); }
P2PStatusCode DRAVIKAPI DravikSetOpChannel(BYTE) { return NeedsStart(); }
P2PStatusCode DRAVIKAPI DravikGetOpChannel(BYTE*) { return NeedsStart(); }
P2PStatusCode DRAVIKAPI DravikSetExtendedListenTiming(WORD, WORD, BYTE) { return NeedsStart(); }
P2PStatusCode DRAVIKAPI DravikGetExtendedListenTiming(WORD*, WORD*) { return NeedsStart(); }
P2PStatusCode DRAVIKAPI DravikSetSsidPostfix(BYTE, const char*) { return NeedsStart(); }
P2PStatusCode DRAVIKAPI DravikGetSsidPostfix(BYTE*, char*) { return NeedsStart(); }
P2PStatusCode DRAVIKAPI DravikGetGoSsid(BYTE*, char*) { return NeedsStart(); }
P2PStatusCode DRAVIKAPI DravikGetGoBssid(BYTE*) { return NeedsStart(); }
P2PStatusCode DRAVIKAPI DravikSetCapability(BYTE, BYTE) { return NeedsStart(); }
P2PStatusCode DRAVIKAPI DravikGetCapability(BYTE*, BYTE*) { return NeedsStart(); }
// The pass phrase pair returns raw codes and so goes through RawNeedsStart, unlike the other
// settings around it.
DWORD DRAVIKAPI DravikSetGoPassPhrase(DWORD, const BYTE*) { return RawNeedsStart(); }
DWORD DRAVIKAPI DravikGetGoPassPhrase(DWORD*, BYTE*) { return RawNeedsStart(); }
// The GUID is not written; a caller that skips the status would go on with whatever its variable
// held.
P2PStatusCode DRAVIKAPI DravikGetPortGuid(DWORD, GUID*) { return NeedsStart(); }
P2PStatusCode DRAVIKAPI DravikSetPersistentSettings(P2PPersistentSettings*) { return NeedsStart(); }
P2PStatusCode DRAVIKAPI DravikGetPersistentSettings(P2PPersistentSettings*) { return NeedsStart(); }
P2PStatusCode DRAVIKAPI DravikApplyPersistentSettings(const P2PPersistentSettings*) { return NeedsStart(); }
P2PStatusCode DRAVIKAPI DravikDeletePersistentSettings(void) { return NeedsStart(); }
P2PStatusCode DRAVIKAPI DravikSetGoPowerSave(BYTE, BYTE, BYTE, DWORD, DWORD, BYTE, DWORD, DWORD) { return NeedsStart(); }
P2PStatusCode DRAVIKAPI DravikSetClientPresenceReq(BYTE, DWORD, DWORD) { return NeedsStart(); }
P2PStatusCode DRAVIKAPI DravikDiscoverabilityReq(const BYTE*) { return NeedsStart(); }
// Services: the local list works at any time; a request walks the scan list.
P2PStatusCode DRAVIKAPI DravikServiceDiscoveryReq(const P2PServiceDiscoveryRequest*) { return NeedsStart(); }
// gServiceDescriptors and gServiceUpdateIndicator are not changed by an add or a delete here.
P2PStatusCode DRAVIKAPI DravikAddService(const _P2P_SERVICE_DESCRIPTOR*) { return P2P_ERROR_NOT_SUPPORTED; }
P2PStatusCode DRAVIKAPI DravikDelService(const _P2P_SERVICE_DESCRIPTOR*) { return P2P_ERROR_NOT_SUPPORTED; }
P2PStatusCode DRAVIKAPI DravikGetServices(DWORD, WORD*, BYTE*, _P2P_SERVICE_DESCRIPTOR*) { return P2P_ERROR_NOT_SUPPORTED; }
