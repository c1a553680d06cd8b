// The library's frame: the state record P2PInfo, the frame globals, the tagged buffers, the
// trace lines, the worker threads with their stop protocol, and the helpers every module of
// the library uses.
#pragma once

#include "dravik/Dravik.h"
#include "dravik/NativeWifi.h"

#include <string>
#include <vector>

constexpr const char kDravikTag[] = "DRAVIK";

// ---- the state record ----------------------------------------------------------------------

constexpr int kPortTableSize = 16;

struct P2PPortState
{
    GUID PortGuid;
    DWORD SubState;
};

struct P2PPortRole
{
    GUID PortGuid;
    DWORD Role;                  // 2 client, 3 group owner, 0 and 1 no group
};

struct P2PInfoRecord
{
    CRITICAL_SECTION InfoLock;   // re-entrant; guards the tables, the scan list, the connection state
    GUID DevicePortGuid;
    GUID GoPortGuid;             // null GUID when none
    GUID ClientPortGuid;         // null GUID when none; changed only by P2PSetClientPortGuid
    BYTE PortConnected[3];       // device, GO, client
    BYTE GoIntent;
    BYTE OpChannel;
    BYTE ListenChannel;
    char Pin[9];                 // 8 digits and a NUL
    P2PScanList* ScanList;       // tagged buffer
    DWORD StateCount;
    P2PPortState StateTable[kPortTableSize];
    DWORD MajorState;            // 0-7
    DWORD RoleCount;
    P2PPortRole RoleTable[kPortTableSize];
    P2PGroupInfo GroupInfo;
    DWORD Dpid;
    WORD ExtListenPeriod;        // last set through the library; 0 and 0 until set
    WORD ExtListenInterval;
    DWORD PdRetryCount;
    BYTE PdRetryActive;
    WORD PdConfigMethod;
};

extern P2PInfoRecord P2PInfo;

// ---- frame globals -------------------------------------------------------------------------

// gLibLock: serialises start and shut-down; made at its first use and kept until unload.
CRITICAL_SECTION& P2PLibLock();

extern volatile BYTE gbInitialized;
extern volatile BYTE gbClosing;          // shut-down waits for workers that outlived their bound
extern volatile BYTE gbTestPin;
extern volatile BYTE gbLockChannelIntent;
extern volatile BYTE gbGroupFormed;
extern volatile BYTE gbAnonymousConnect;
extern P2PNotifyCallback volatile gNotifyCallback;
extern void* volatile gNotifyContext;
// Running and exit events of the three kinds of worker.
extern HANDLE ghP2PDevDiscTimeout, ghP2PDevDiscTimeoutExit;
extern HANDLE ghWpsCheckDone, ghWpsCheckDoneExit;
extern HANDLE ghWpsProvisioningInfoTimeout, ghWpsProvisioningInfoTimeoutExit;
// The long-lived WLAN handles: the one that carries the notification registration, and the
// hosted network's. They open in DravikInitializeLib and close in DravikDeinitializeLib.
extern CWlanClient& gWlanClient;
extern CHostedNetwork& gHostedNetwork;
extern std::vector<_P2P_SERVICE_DESCRIPTOR> gServiceDescriptors;
extern WORD gServiceUpdateIndicator;
extern std::wstring gConnectProfileName;

// True while the library is started, and on the thread of a shut-down for the library's own
// calls; an export that needs the started library answers LIB_NOT_INITIALIZED otherwise.
bool P2PLibraryStarted();
#define P2P_REQUIRE_STARTED(failure) \
    if (!P2PLibraryStarted())        \
    return (failure)
// Marks the calling thread as the one a shut-down runs on (it calls the library's exports
// itself), or, inside a callback, as the caller's again.
class P2PLibraryCallScope
{
public:
    explicit P2PLibraryCallScope(bool library);
    ~P2PLibraryCallScope();

private:
    bool m_previous;
};

// ---- tagged buffers ------------------------------------------------------------------------

// A zero-filled block behind the 7-byte tag "DRAVIK"; null when out of memory or the total
// size wraps.
void* P2PAlloc(DWORD size);
// Frees a block of P2PAlloc; a null address is ignored, a block with a damaged tag is traced
// and never freed.
void P2PFree(void* block);

// ---- traces --------------------------------------------------------------------------------

// "[tag] function(): message"; the format is always the library's own text.
void P2PPrintDebugMessage(const char* tag, const char* function, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
#define DRAVIK_TRACE(...) P2PPrintDebugMessage(kDravikTag, __func__, __VA_ARGS__)
void P2PTraceEntry(const char* function);
void P2PTraceExit(const char* function);
void P2PTraceExitCode(const char* function, DWORD code);
// "[tag] function(): label: text"
void P2PTraceWide(const char* function, const char* label, const std::wstring& text);
// A title line, then lines of up to 16 channel numbers.
void P2PTraceChannels(const char* function, const char* title, const BYTE* channels, int count);
// Every trace line also goes to this sink (tests read the lines); null for none.
typedef void (*P2PTraceSink)(const char* line);
void P2PSetTraceSink(P2PTraceSink sink);

// ---- helpers -------------------------------------------------------------------------------

bool P2PIsNullGuid(const GUID& g);
bool P2PGetPortName(std::wstring& name, const GUID& port);
void DumpAdapterAttributes(const GUID& port);
void DumpPortAssignment(const P2PInfoRecord& info);
void P2PNarrowToString(DWORD n, std::wstring& out, const char* text);
P2PStatusCode P2PStringToNarrow(DWORD* size, const std::wstring& s, char* out);
bool P2PIsLibraryPort(const GUID& g);
// The one way ClientPortGuid changes.
void P2PSetClientPortGuid(const GUID& port);

// ---- worker threads ------------------------------------------------------------------------

// The kinds of worker are named by their running events (ghP2PDevDiscTimeout,
// ghWpsCheckDone, ghWpsProvisioningInfoTimeout). A worker procedure polls
// ThreadExitRequested at each of its 100 ms steps and returns when it is true; its start and
// end are signalled around it.
typedef void (*P2PWorkerProc)(void* argument);
// Stops the kind's running worker first (ThreadTerminateThread), then starts the procedure on
// a thread of its own. TIMEOUT when the running one does not stop within its bound.
P2PStatusCode P2PStartWorker(HANDLE running, P2PWorkerProc proc, void* argument);
// In a worker: its stop was asked for ("Terminate event signaled" is traced then).
bool ThreadExitRequested();
void ThreadSignalStarted(HANDLE running);
void ThreadSignalTerminated(HANDLE running);
// Sets the running worker's exit signal and waits for its thread for kWorkerStopBoundMs on the
// time scale; on the worker's own thread it returns at once. 0, or TIMEOUT when the bound ran
// out (traced).
P2PStatusCode ThreadTerminateThread(HANDLE running);
constexpr unsigned kWorkerStopBoundMs = 3000;
// Stops the running workers of every kind; false when one of them outlived its bound.
bool P2PStopAllWorkers();
// Any other thread of the library: it holds a reference on the library until it ends, so an
// unload cannot pull its code away. The handle is the caller's to close.
HANDLE P2PBeginThread(LPTHREAD_START_ROUTINE proc, void* argument);

// The library's reference on itself while the notification registration stands.
void P2PHoldLibrary();
void P2PReleaseLibrary();

// ---- start and shut-down -------------------------------------------------------------------

P2PStatusCode P2PInitializeP2PInfo(P2PInfoRecord& info);
P2PStatusCode P2PResetPortsToDefaults();
void P2PDeinitializeP2PInfo();

// The WLAN notification callback (the event dispatch).
void WINAPI HandleWlanNotification(PWLAN_NOTIFICATION_DATA data, PVOID context);
