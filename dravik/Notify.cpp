// The delivery of notifications to the caller. The library holds no lock of its own across a
// callback; a shut-down refuses while a counted delivery runs.
#include "dravik/Notify.h"

#include <cstdio>

// Hands a notification to the caller's callback on the thread that raised it, and keeps a count
// and a current id while it runs. An id is range-checked first, then packed with its data into a
// record on the stack and passed to the callback. Three ids bypass the count. The two globals
// serve the trace of overlapping deliveries, which occur when a callback causes another
// notification or two threads deliver at once.
volatile LONG gPendingNotifications;
volatile DWORD gCurrentNotificationId = 0xFF0000FF;

namespace {

constexpr DWORD kLastId = 0x28;

// Names of ids 0xFF000000 + n; empty slots are "UNKNOWN_0x%02X".
const char* const kNames[kLastId + 1] = {
    "DIAG_NOTE_QVX_P2P_SCAN_LIST",
    "DIAG_NOTE_QVX_P2P_INDIC_STATUS",
    "DIAG_NOTE_QVX_P2P_GO_FORMATED",
    "DIAG_NOTE_QVX_P2P_ASSOCIATED",
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    "DIAG_NOTE_QVX_P2P_START_AP_REQ",
    "DIAG_NOTE_QVX_P2P_CONNECT_CLIENT_REQ",
    "DIAG_NOTE_QVX_P2P_ON_PROVISION_DISCOVERY_REQ",
    "DIAG_NOTE_QVX_P2P_ON_PROVISION_DISCOVERY_RSP",
    "DIAG_NOTE_QVX_P2P_ON_INVITATION_REQ",
    "DIAG_NOTE_QVX_P2P_ON_INVITATION_RSP",
    "DIAG_NOTE_QVX_P2P_CURRENT_DEV_PASSWD_ID",
    "DIAG_NOTE_QVX_P2P_ENABLE_ICS",
    "DIAG_NOTE_QVX_P2P_INDIC_STATE_VERBOSE",
    "DIAG_NOTE_QVX_P2P_INDIC_CLIENT_CONNECTED",
    "DIAG_NOTE_QVX_P2P_INDIC_CLIENT_DISCONNECTED",
    "DIAG_NOTE_QVX_P2P_STOP_AP_REQ",
    "DIAG_NOTE_QVX_P2P_ALL_RECEIVED_STATUS",
    "DIAG_NOTE_QVX_P2P_INDIC_CURRENT_ROLE",
    "DIAG_NOTE_QVX_P2P_INDIC_DEV_DISC_COMPLETE",
    "DIAG_NOTE_QVX_P2P_ON_SD_RSP",
    "DIAG_NOTE_QVX_P2P_ON_SD_REQ",
    "DIAG_NOTE_QVX_P2P_PORT_REMOVED",
    "DIAG_NOTE_QVX_P2P_ADAPTER_ARRIVAL",
    "DIAG_NOTE_QVX_P2P_SERVICE_UPDATED",
    "DIAG_NOTE_QVX_P2P_WPS_STATUS",
    "DIAG_NOTE_QVX_P2P_PROFILE_SAVED",
    "DIAG_NOTE_QVX_P2P_GO_STARTED",
    "DIAG_NOTE_QVX_P2P_GO_STOPPED",
};

// Calls the caller's callback as the caller's code: exports it calls see the library as it is.
DWORD Call(P2PNotification& record)
{
    // Copied to a local so that the null test and the call use the same pointer even if the global
    // changes between them.
    P2PNotifyCallback callback = gNotifyCallback;
    void* context = gNotifyContext;
    if (!callback)
        return 0;
    P2PLibraryCallScope caller(false);
    return callback(&record, context);
}

}  // namespace

std::string P2PNotificationName(DWORD id)
{
    DWORD n = id - DIAG_NOTE_QVX_P2P_BASE;
    // An id below the base wraps n to a large number, so the id itself is tested too. 0xFF000005
    // is an empty slot and gives UNKNOWN_0x05; 0xFF000040 lies past the table and is printed
    // whole.
    if (id >= DIAG_NOTE_QVX_P2P_BASE && n <= kLastId && kNames[n])
        return kNames[n];
    char name[128];
    std::snprintf(name, sizeof name, id >= DIAG_NOTE_QVX_P2P_BASE && n <= kLastId ? "UNKNOWN_0x%02lX" : "UNKNOWN_0x%lX",
                  id >= DIAG_NOTE_QVX_P2P_BASE && n <= kLastId ? n : id);
    return name;
}

DWORD P2PSendMessageToWindow(DWORD id, void* data, DWORD size, const GUID& port)
{
    // Unsigned subtraction covers both ends: an id below the base wraps far above 0x28.
    if (id - DIAG_NOTE_QVX_P2P_BASE > kLastId) {
        DRAVIK_TRACE("Invalid notification ID: %lu\n", id);
        return P2P_ERROR_INVALID_PARAM;
    }
    P2PNotification record{id, data, size, port};
    // These three leave the count and the current id untouched.
    if (id == DIAG_NOTE_QVX_P2P_SERVICE_UPDATED || id == DIAG_NOTE_QVX_P2P_WPS_STATUS ||
        id == DIAG_NOTE_QVX_P2P_PROFILE_SAVED)
        return Call(record);
    if (LONG pending = gPendingNotifications)
        DRAVIK_TRACE("Prev pending Msg: %s, Pending Msg Num: %ld, Cur Msg: %s\n",
                     P2PNotificationName(gCurrentNotificationId).c_str(), pending, P2PNotificationName(id).c_str());
    ::InterlockedIncrement(&gPendingNotifications);
    gCurrentNotificationId = id;
    DWORD result = Call(record);
    // Only the last delivery to finish resets the id. After a nested one the count falls from 2 to
    // 1 and the inner id stays.
    if (::InterlockedDecrement(&gPendingNotifications) == 0)
        gCurrentNotificationId = 0xFF0000FF;
    return result;
}
