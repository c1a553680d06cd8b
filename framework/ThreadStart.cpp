// Threads that already run when their start returns.
#include "framework/ThreadStart.h"

namespace {

struct Start {
    LPTHREAD_START_ROUTINE Proc;
    void* Argument;
    HANDLE Running;
};

DWORD WINAPI Run(LPVOID context)
{
    const Start start = *static_cast<Start*>(context);
    ::SetEvent(start.Running);  // the starter's Start ends here
    return start.Proc(start.Argument);
}

}  // namespace

HANDLE StartRunningThread(LPTHREAD_START_ROUTINE proc, void* argument, DWORD* id)
{
    Start start{proc, argument, ::CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    if (!start.Running)
        return nullptr;
    HANDLE thread = ::CreateThread(nullptr, 0, Run, &start, 0, id);
    if (thread) {
        // Also a thread ended from outside before it ran no longer needs the Start.
        HANDLE either[] = {start.Running, thread};
        ::WaitForMultipleObjects(2, either, FALSE, INFINITE);
    }
    ::CloseHandle(start.Running);
    return thread;
}
