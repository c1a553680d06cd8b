// The library's threads: the three kinds of worker with their stop protocol, and the
// reference each thread holds on the library while it runs.
//
// Each start of a worker has its own exit signal and keeps its thread handle; a stop sets that
// signal and waits on the handle for a bound. The kind's running and exit events are set and
// reset for the kind's current worker only.
#include "dravik/Frame.h"

#include "framework/ThreadStart.h"
#include "framework/Wait.h"

namespace {

struct Worker
{
    HANDLE Thread = nullptr;
    HANDLE Exit = nullptr;       // this start's own exit signal
    HANDLE Published = nullptr;  // set once the worker is its kind's current one
    LONG References = 0;
    int Kind = 0;
    P2PWorkerProc Proc = nullptr;
    void* Argument = nullptr;
};

struct WorkerKind
{
    const char* Name;
    HANDLE* Running;
    HANDLE* ExitEvent;
    Worker* Current;
};

WorkerKind g_kinds[] = {
    {"ghP2PDevDiscTimeout", &ghP2PDevDiscTimeout, &ghP2PDevDiscTimeoutExit, nullptr},
    {"ghWpsCheckDone", &ghWpsCheckDone, &ghWpsCheckDoneExit, nullptr},
    {"ghWpsProvisioningInfoTimeout", &ghWpsProvisioningInfoTimeout, &ghWpsProvisioningInfoTimeoutExit, nullptr},
};
SRWLOCK g_workersLock = SRWLOCK_INIT;
thread_local Worker* t_worker;

WorkerKind* KindOf(HANDLE running)
{
    for (WorkerKind& k : g_kinds)
        if (running && *k.Running == running)
            return &k;
    return nullptr;
}

void Release(Worker* w)
{
    if (w && ::InterlockedDecrement(&w->References) == 0) {
        ::CloseHandle(w->Thread);
        ::CloseHandle(w->Exit);
        ::CloseHandle(w->Published);
        delete w;
    }
}

// The kind's current worker with a reference for the caller, or null.
Worker* TakeCurrent(WorkerKind& k)
{
    ::AcquireSRWLockExclusive(&g_workersLock);
    Worker* w = k.Current;
    if (w)
        ::InterlockedIncrement(&w->References);
    ::ReleaseSRWLockExclusive(&g_workersLock);
    return w;
}

bool Ended(const Worker* w)
{
    return ::WaitForSingleObject(w->Thread, 0) == WAIT_OBJECT_0;
}

DWORD WINAPI WorkerMain(void* argument)
{
    Worker* w = static_cast<Worker*>(argument);
    t_worker = w;
    // A stop the procedure asks for at once must find it as its kind's current worker.
    ::WaitForSingleObject(w->Published, INFINITE);
    HANDLE running = *g_kinds[w->Kind].Running;
    ThreadSignalStarted(running);
    w->Proc(w->Argument);
    ThreadSignalTerminated(running);
    t_worker = nullptr;
    Release(w);
    return 0;
}

struct ThreadStart
{
    LPTHREAD_START_ROUTINE Proc;
    void* Argument;
    HMODULE Library;
};

DWORD WINAPI ThreadMain(void* argument)
{
    ThreadStart start = *static_cast<ThreadStart*>(argument);
    delete static_cast<ThreadStart*>(argument);
    DWORD code = start.Proc(start.Argument);
    ::FreeLibraryAndExitThread(start.Library, code);
}

HMODULE TakeLibraryReference()
{
    HMODULE library = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&TakeLibraryReference),
                         &library);
    return library;
}

HMODULE g_heldLibrary;

}  // namespace

HANDLE P2PBeginThread(LPTHREAD_START_ROUTINE proc, void* argument)
{
    auto* start = new ThreadStart{proc, argument, TakeLibraryReference()};
    HANDLE thread = StartRunningThread(ThreadMain, start);
    if (!thread) {
        ::FreeLibrary(start->Library);
        delete start;
    }
    return thread;
}

void P2PHoldLibrary()
{
    if (!g_heldLibrary)
        g_heldLibrary = TakeLibraryReference();
}

void P2PReleaseLibrary()
{
    // The caller of the export holds its own reference, so the library stays mapped.
    if (g_heldLibrary)
        ::FreeLibrary(g_heldLibrary);
    g_heldLibrary = nullptr;
}

P2PStatusCode P2PStartWorker(HANDLE running, P2PWorkerProc proc, void* argument)
{
    WorkerKind* k = KindOf(running);
    if (!k || !proc) {
        DRAVIK_TRACE("No corresponding exit event\n");
        return P2P_ERROR_INVALID_PARAM;
    }
    if (P2PStatusCode rc = ThreadTerminateThread(running))
        return rc;  // the one still running keeps its kind
    auto* w = new Worker;
    w->Kind = static_cast<int>(k - g_kinds);
    w->Proc = proc;
    w->Argument = argument;
    w->References = 2;  // the thread's and the kind's
    w->Exit = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    w->Published = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    w->Thread = w->Exit && w->Published ? P2PBeginThread(WorkerMain, w) : nullptr;
    if (!w->Thread) {
        if (w->Exit)
            ::CloseHandle(w->Exit);
        if (w->Published)
            ::CloseHandle(w->Published);
        delete w;
        return P2P_ERROR_FAILED;
    }
    ::AcquireSRWLockExclusive(&g_workersLock);
    Worker* previous = k->Current;
    k->Current = w;
    ::ReleaseSRWLockExclusive(&g_workersLock);
    ::SetEvent(w->Published);
    Release(previous);
    return 0;
}

bool ThreadExitRequested()
{
    Worker* w = t_worker;
    if (!w || ::WaitForSingleObject(w->Exit, 0) != WAIT_OBJECT_0)
        return false;
    DRAVIK_TRACE("Terminate event signaled\n");
    return true;
}

void ThreadSignalStarted(HANDLE running)
{
    WorkerKind* k = KindOf(running);
    DRAVIK_TRACE("Thread started: %s\n", k ? k->Name : "");
    if (k)
        ::SetEvent(running);
}

void ThreadSignalTerminated(HANDLE running)
{
    WorkerKind* k = KindOf(running);
    if (!k) {
        DRAVIK_TRACE("No corresponding exit event\n");
        return;
    }
    DRAVIK_TRACE("Thread exit: %s\n", k->Name);
    ::AcquireSRWLockExclusive(&g_workersLock);
    bool current = k->Current == t_worker;
    ::ReleaseSRWLockExclusive(&g_workersLock);
    if (current) {
        ::ResetEvent(*k->ExitEvent);
        ::ResetEvent(running);
    }
}

P2PStatusCode ThreadTerminateThread(HANDLE running)
{
    WorkerKind* k = KindOf(running);
    DRAVIK_TRACE("To terminate: %s\n", k ? k->Name : "");
    if (!k) {
        DRAVIK_TRACE("No corresponding exit event\n");
        return 0;
    }
    Worker* w = TakeCurrent(*k);
    if (!w || Ended(w)) {
        DRAVIK_TRACE("the thread is not executing\n");
        Release(w);
        return 0;
    }
    ::SetEvent(w->Exit);
    ::SetEvent(*k->ExitEvent);
    if (::GetThreadId(w->Thread) == ::GetCurrentThreadId()) {
        DRAVIK_TRACE("Stop asked on the thread itself\n");
        Release(w);
        return 0;
    }
    P2PStatusCode result = P2P_ERROR_TIMEOUT;
    for (unsigned waited = 0; waited < kWorkerStopBoundMs; waited += 100) {
        if (::WaitForSingleObject(w->Thread, ScaledMs(100)) == WAIT_OBJECT_0) {
            result = 0;
            break;
        }
        unsigned remaining = kWorkerStopBoundMs - waited - 100;
        DRAVIK_TRACE("Wait for thread terminated, remaining time: %u (0x%X) ms\n", remaining, remaining);
    }
    if (result == 0)
        DRAVIK_TRACE("Thread terminated\n");
    else
        DRAVIK_TRACE("Thread not terminated within %u ms\n", kWorkerStopBoundMs);
    Release(w);
    return result;
}

bool P2PStopAllWorkers()
{
    bool stopped = true;
    for (WorkerKind& k : g_kinds)
        if (k.Current && ThreadTerminateThread(*k.Running) != 0)
            stopped = false;
    return stopped;
}
