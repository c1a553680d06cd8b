// Events: the state query that leaves an auto-reset event's signal in place.
#include "framework/Sync.h"

namespace {
struct EventBasicInformation {
    int type;    // 0 manual reset, 1 auto reset
    LONG state;  // non-zero: signalled
};
using QueryEvent = LONG(NTAPI*)(HANDLE, int, PVOID, ULONG, PULONG);

QueryEvent EventQuery()
{
    static const QueryEvent query =
        reinterpret_cast<QueryEvent>(::GetProcAddress(::GetModuleHandleA("ntdll.dll"), "NtQueryEvent"));
    return query;
}
}  // namespace

bool CEvent::IsSet() const
{
    EventBasicInformation info = {};
    if (QueryEvent query = EventQuery()) {
        if (query(m_hObject, 0, &info, sizeof info, nullptr) >= 0)
            return info.state != 0;
    }
    // Without the query: a wait takes an auto-reset event's signal, so give it back.
    if (::WaitForSingleObject(m_hObject, 0) != WAIT_OBJECT_0)
        return false;
    ::SetEvent(m_hObject);
    return true;
}
