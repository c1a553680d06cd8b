// The test programs' main. Wine crashes at the end of a process that still has a thread
// starting up (GoogleTest's watcher of a thread that first used SCOPED_TRACE, a helper
// thread of a library), so the program ends once each of its threads runs.
#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <vector>

namespace {

SRWLOCK g_runningLock = SRWLOCK_INIT;
std::vector<DWORD> g_running;  // threads past their start, apart from the main one

void NTAPI ThreadStarts(PVOID, DWORD reason, PVOID)
{
    const DWORD self = ::GetCurrentThreadId();
    ::AcquireSRWLockExclusive(&g_runningLock);
    if (reason == DLL_THREAD_ATTACH)
        g_running.push_back(self);
    else if (reason == DLL_THREAD_DETACH)
        g_running.erase(std::remove(g_running.begin(), g_running.end(), self), g_running.end());
    ::ReleaseSRWLockExclusive(&g_runningLock);
}

bool AllThreadsRun()
{
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return true;
    const DWORD process = ::GetCurrentProcessId(), self = ::GetCurrentThreadId();
    bool all = true;
    THREADENTRY32 entry{sizeof entry};
    ::AcquireSRWLockShared(&g_runningLock);
    for (BOOL more = ::Thread32First(snapshot, &entry); more && all; more = ::Thread32Next(snapshot, &entry))
        all = entry.th32OwnerProcessID != process || entry.th32ThreadID == self ||
              std::find(g_running.begin(), g_running.end(), entry.th32ThreadID) != g_running.end();
    ::ReleaseSRWLockShared(&g_runningLock);
    ::CloseHandle(snapshot);
    return all;
}

}  // namespace

extern "C" __attribute__((section(".CRT$XLT"), used)) const PIMAGE_TLS_CALLBACK g_threadStarts = ThreadStarts;

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    for (int waited = 0; waited < 10000 && !AllThreadsRun(); ++waited)
        ::Sleep(1);
    return result;
}
