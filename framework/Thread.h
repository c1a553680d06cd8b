// Worker threads of the framework: AfxBeginThread starts a procedure on a thread of its own
// behind a CWinThread object that keeps the thread's handle and deletes itself at the end.
#pragma once

#include <windows.h>

typedef UINT (*AFX_THREADPROC)(LPVOID param);

class CWinThread {
public:
    CWinThread(AFX_THREADPROC proc, LPVOID param) : m_pfnThreadProc(proc), m_pThreadParams(param) {}
    ~CWinThread();
    CWinThread(const CWinThread&) = delete;
    CWinThread& operator=(const CWinThread&) = delete;

    // Creates the thread suspended, sets its priority and lets it run; false when it
    // could not be created (the object is then still the caller's).
    bool CreateThread(int priority);
    DWORD ResumeThread() { return ::ResumeThread(m_hThread); }
    operator HANDLE() const { return m_hThread; }

    HANDLE m_hThread = nullptr;
    DWORD m_nThreadID = 0;
    bool m_bAutoDelete = true;  // deleted (handle closed) when the procedure returns

private:
    static DWORD WINAPI Start(LPVOID self);
    AFX_THREADPROC m_pfnThreadProc;
    LPVOID m_pThreadParams;
};

// Starts proc(param) with that priority; the object deletes itself when proc returns.
// Null when no thread could be started.
CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority = THREAD_PRIORITY_NORMAL);
