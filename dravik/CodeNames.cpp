// The name tables of the code descriptions, indexed by the code minus the table's first code.
#include "dravik/CodeNames.h"

#include <cstddef>

namespace dravik {

namespace {

// Turns numeric result and status codes into constant text, with a null pointer for a code that
// has no name. Dense code ranges are resolved by position through Lookup, while the scattered
// system errors are searched in a parallel code array. The three public functions choose which
// tables to try and in what order. Nothing is allocated or changed, so the returned pointers stay
// valid for the life of the module and calls need no lock.
typedef char Slot[kCodeNameSize];

const Slot kSystemErrorNames[] = {
    "P2P_ERROR_INVALID_DATA",     "P2P_ERROR_INVALID_LENGTH", "P2P_ERROR_NOT_SUPPORTED",
    "P2P_ERROR_INVALID_PARAM",    "P2P_ERROR_BUFFER_TOO_SHORT", "P2P_ERROR_TIMEOUT",
    "P2P_ERROR_UNKNOWN_VERSION",  "P2P_ERROR_INTERNAL",       "P2P_ERROR_FAILED",
};
// Parallel to kSystemErrorNames: entry i here belongs to name i there, so both must be edited
// together. The assertion below catches a differing count but not a swapped order.
const uint32_t kSystemErrorCodes[] = {0x8000000D, 0x80000018, 0x80000032, 0x80000057, 0x8000007A,
                                      0x80000102, 0x80000519, 0x8000054F, 0x8000065B};
static_assert(sizeof kSystemErrorNames / sizeof kSystemErrorNames[0] == sizeof kSystemErrorCodes / sizeof kSystemErrorCodes[0]);

// The 30 names cover 0x800003E8 to 0x80000405. The system codes lie below or above that range, so
// no code can match both tables.
constexpr uint32_t kLibraryErrorBase = 0x800003E8;
const Slot kLibraryErrorNames[] = {
    "P2P_ERROR_NO_ADAPTER",
    "P2P_ERROR_ADAPTER_NOT_FOUND",
    "P2P_ERROR_NO_DEVICE_PORT",
    "P2P_ERROR_NO_CLIENT_PORT",
    "P2P_ERROR_NO_GO_PORT",
    "P2P_ERROR_NO_ROLE_PORT",
    "P2P_ERROR_ALLOC_MEMORY",
    "P2P_ERROR_BINDING_QVX_LIB",
    "P2P_ERROR_SCAN_LIST_FULL",
    "P2P_ERROR_INTENT_OUT_OF_RANGE",
    "P2P_ERROR_INVALID_LISTEN_CHANNEL",
    "P2P_ERROR_INVALID_SSID_LEN",
    "P2P_ERROR_LIB_NOT_INITIALIZED",
    "P2P_ERROR_UNKNOWN_DPID",
    "P2P_ERROR_TARGET_NOT_FOUND",
    "P2P_ERROR_INVALID_WPS_PIN",
    "P2P_ERROR_PORT_DISCONNECTED",
    "P2P_ERROR_CLIENT_PORT_DISCONNECTED",
    "P2P_ERROR_GO_PORT_DISCONNECTED",
    "P2P_ERROR_NULL_POINTER",
    "P2P_ERROR_SCAN_LIST_ENTRY_NOT_FOUND",
    "P2P_ERROR_NOT_P2P_PROFILE",
    "P2P_ERROR_PROFILE_CLIENT_LIST_FULL",
    "P2P_ERROR_PROFILE_CLIENT_ALREADY_EXIST",
    "P2P_ERROR_NO_PERSISTENT_SETTINGS",
    "P2P_ERROR_PEER_NOT_SUPPORT_INVITATION",
    "P2P_ERROR_INVALID_ROLE",
    "P2P_ERROR_SCAN_LIST_FREED",
    "P2P_ERROR_PENDING_CALLBACK",
    "P2P_ERROR_LIB_INITIALIZED",
};
// Position decides the meaning here, so a dropped or extra line would shift the later names. The
// fixed count stops such an edit at compile time.
static_assert(sizeof kLibraryErrorNames / sizeof kLibraryErrorNames[0] == 30);

const Slot kSDStatusNames[] = {
    "P2P_SD_STATUS_SUCCESS",
    "P2P_SD_STATUS_SERVICE_PROTOCOL_TYPE_UNAVAIABLE",
    "P2P_SD_STATUS_REQUESTED_INFO_UNAVAIABLE",
    "P2P_SD_STATUS_BAD_REQUEST",
    "P2P_SD_STATUS_SERVICE_RSP_TIMEOUT",
    "P2P_SD_STATUS_COMEBACK_REQ_TIMEOUT",
    "P2P_SD_STATUS_COMEBACK_RSP_TIMEOUT",
    "P2P_SD_STATUS_COMMON_CHANNEL_NOT_ARRIVED",
    "P2P_SD_STATUS_BAD_RESPONSE_1",
    "P2P_SD_STATUS_BAD_RESPONSE_2",
    "P2P_SD_STATUS_BAD_RESPONSE_3",
    "P2P_SD_STATUS_WAIT_FOR_COMEBACK_REQ",
    "P2P_SD_STATUS_WAIT_FOR_COMEBACK_RSP",
};

const Slot kP2pStatusNames[] = {
    "P2P_STATUS_SUCCESS",
    "P2P_STATUS_FAIL_INFORMATION_IS_UNAVAILABLE",
    "P2P_STATUS_FAIL_INCOMPATIBLE_PARAMETERS",
    "P2P_STATUS_FAIL_LIMIT_REACHED",
    "P2P_STATUS_FAIL_INVALID_PARAMETERS",
    "P2P_STATUS_FAIL_UNABLE_TO_ACCOMODATE_REQUEST",
    "P2P_STATUS_FAIL_PREVIOUS_PROTOCOL_ERROR_OR_DISRUPTIVE_BEHAVIOR",
    "P2P_STATUS_FAIL_NO_COMMON_CHANNELS",
    "P2P_STATUS_FAIL_UNKNOWN_P2P_GROUP",
    "P2P_STATUS_FAIL_BOTH_P2P_DEVICES_INDICATED_GO_INTENT_OF_15",
    "P2P_STATUS_FAIL_INCOMPATIBLE_PROVISION_METHOD",
    "P2P_STATUS_FAIL_REJECTED_BY_USER",
};

// Statuses 0 to 11 sit in the table above and 200 to 212 in this one; the gap between them has no
// names.
constexpr uint32_t kFailureStatusBase = 200;
const Slot kFailureStatusNames[] = {
    "P2P_STATUS_FAIL_COMMON_CHANNEL_NOT_ARRIVED",
    "P2P_STATUS_FAIL_TIMEOUT_WAITING_FOR_GON_RSP",
    "P2P_STATUS_FAIL_TIMEOUT_WAITING_FOR_GON_CONFIRM",
    "P2P_STATUS_FAIL_TIMEOUT_WAITING_FOR_GO_BEACON",
    "P2P_STATUS_FAIL_TIMEOUT_WAITING_FOR_DEVICE_DISCOVERABILITY_RSP",
    "P2P_STATUS_FAIL_TIMEOUT_WAITING_FOR_PROVISION_DISCOVERY_RSP",
    "P2P_STATUS_FAIL_TIMEOUT_WAITING_FOR_INVITATION_RSP",
    "P2P_STATUS_FAIL_PROVISION_DISCOVERY_FAILED",
    "P2P_STATUS_FAIL_PROVISIONING_FAILED",
    "P2P_STATUS_FAIL_PROVISIONING_TIMEOUT",
    "P2P_STATUS_FAIL_SESSION_OVERLAP",
    "P2P_STATUS_FAIL_CONNECT_FAILED",
    "P2P_STATUS_FAIL_SERVICE_DISCOVERY_FAILED",
};

// N is deduced from the array, so the bound follows the table when entries are added.
template <size_t N>
const char* Lookup(const Slot (&table)[N], uint32_t code, uint32_t first)
{
    // The first test must precede the subtraction, which is unsigned and would wrap for a smaller
    // code. For 0x800003F4 the offset is 12, giving P2P_ERROR_LIB_NOT_INITIALIZED; an offset of 30
    // is already past the table and gives null.
    return code >= first && code - first < N ? table[code - first] : nullptr;
}

}  // namespace

const char* ErrorCodeName(uint32_t code)
{
    // Zero is in neither error table, so it is answered here.
    if (code == 0)
        return "SUCCESS";
    // These codes have gaps too wide for indexing, hence the search. A raw system code without the
    // high bit, such as 0x57, matches nothing and ends as null.
    for (size_t i = 0; i < sizeof kSystemErrorCodes / sizeof kSystemErrorCodes[0]; ++i)
        if (kSystemErrorCodes[i] == code)
            return kSystemErrorNames[i];
    return Lookup(kLibraryErrorNames, code, kLibraryErrorBase);
}

const char* SDErrorCodeName(uint32_t code)
{
    return Lookup(kSDStatusNames, code, 0);
}

const char* StatusCodeName(uint32_t code)
{
    const char* name = Lookup(kP2pStatusNames, code, 0);
    // The second table is tried only after the first gave null: 203 misses the first and lands on
    // offset 3, the GO beacon timeout.
    return name ? name : Lookup(kFailureStatusNames, code, kFailureStatusBase);
}

}  // namespace dravik
