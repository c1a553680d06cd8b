// Worker threads of the framework: AfxBeginThread starts a procedure on a thread of its own
// behind a CWinThread object that keeps the thread's handle. By default the object deletes
// itself when the procedure returns; a caller that keeps a pointer to it starts the thread
// suspended, clears m_bAutoDelete and resumes it, and deletes the object once the thread
// has ended.
#pragma once

#include <windows.h>

typedef UINT (*AFX_THREADPROC)(LPVOID param);

class CWinThread {
public:
    CWinThread(AFX_THREADPROC proc, LPVOID param) : m_pfnThreadProc(proc), m_pThreadParams(param) {}
    virtual ~CWinThread();
    CWinThread(const CWinThread&) = delete;
    CWinThread& operator=(const CWinThread&) = delete;

    // Creates the thread suspended, sets its priority and, unless CREATE_SUSPENDED is among
    // the flags, lets it run; false when it could not be created (the object is then still
    // the caller's).
    bool CreateThread(DWORD createFlags = 0, UINT stackSize = 0, int priority = THREAD_PRIORITY_NORMAL);
    DWORD ResumeThread() { return ::ResumeThread(m_hThread); }
    DWORD SuspendThread() { return ::SuspendThread(m_hThread); }
    BOOL SetThreadPriority(int priority) { return ::SetThreadPriority(m_hThread, priority); }
    int GetThreadPriority() const { return ::GetThreadPriority(m_hThread); }
    // True once the procedure has returned (the handle stays open while the object lives).
    bool HasEnded() const { return m_hThread && ::WaitForSingleObject(m_hThread, 0) == WAIT_OBJECT_0; }
    operator HANDLE() const { return m_hThread; }

    HANDLE m_hThread = nullptr;
    DWORD m_nThreadID = 0;
    bool m_bAutoDelete = true;  // deleted (handle closed) when the procedure returns

private:
    static DWORD WINAPI Start(LPVOID self);
    AFX_THREADPROC m_pfnThreadProc;
    LPVOID m_pThreadParams;
};

// Starts proc(param) with that priority, stack size (0: the default) and creation flags
// (CREATE_SUSPENDED: the caller resumes it). Null when no thread could be started.
CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority = THREAD_PRIORITY_NORMAL,
                           UINT stackSize = 0, DWORD createFlags = 0);
