// Worker threads of the framework.
#include "framework/Thread.h"

CWinThread::~CWinThread()
{
    if (m_hThread)
        ::CloseHandle(m_hThread);
}

// The result is held in a local because an auto-delete thread destroys its object before
// returning. The flag is read only after the procedure ends.
DWORD WINAPI CWinThread::Start(LPVOID self)
{
    CWinThread* thread = static_cast<CWinThread*>(self);
    UINT result = thread->m_pfnThreadProc(thread->m_pThreadParams);
    if (thread->m_bAutoDelete)
        delete thread;
    return result;
}

bool CWinThread::CreateThread(DWORD createFlags, UINT stackSize, int priority)
{
    // Starting suspended ensures the handle, id and priority are set before the procedure can run
    // and delete this object.
    m_hThread = ::CreateThread(nullptr, stackSize, &CWinThread::Start, this, CREATE_SUSPENDED, &m_nThreadID);
    if (!m_hThread)
        return false;
    ::SetThreadPriority(m_hThread, priority);
    if (!(createFlags & CREATE_SUSPENDED))
        ::ResumeThread(m_hThread);
    // Once resumed, an auto-delete object may already be gone, so no member is touched here.
    return true;
}

CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority, UINT stackSize, DWORD createFlags)
{
    CWinThread* thread = new CWinThread(proc, param);
    if (!thread->CreateThread(createFlags, stackSize, priority)) {
        delete thread;
        return nullptr;
    }
    return thread;
}
