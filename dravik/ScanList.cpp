// The library's scan list: its flush, which also empties the driver's lists of the three ports
// and tells the caller.
#include "dravik/Notify.h"
#include "dravik/Ports.h"

#include <cstring>

P2PStatusCode DRAVIKAPI DravikFlushScanList(void)
{
    P2P_REQUIRE_STARTED(P2P_ERROR_LIB_NOT_INITIALIZED);
    P2PTraceEntry(__func__);
    ::EnterCriticalSection(&P2PInfo.InfoLock);
    if (P2PInfo.ScanList)
        std::memset(P2PInfo.ScanList, 0, sizeof(P2PScanList));
    ::LeaveCriticalSection(&P2PInfo.InfoLock);
    for (const GUID* port : {&P2PInfo.DevicePortGuid, &P2PInfo.GoPortGuid, &P2PInfo.ClientPortGuid})
        P2PIhvControl(0, *port, kCommandBase + 0x26, nullptr, nullptr, 0, nullptr);
    DWORD empty = 0;
    P2PSendMessageToWindow(DIAG_NOTE_QVX_P2P_SCAN_LIST, &empty, sizeof empty, P2PInfo.DevicePortGuid);
    P2PTraceExit(__func__);
    return 0;
}
