// Worker threads of the framework.
#include "framework/Thread.h"

CWinThread::~CWinThread()
{
    if (m_hThread)
        ::CloseHandle(m_hThread);
}

DWORD WINAPI CWinThread::Start(LPVOID self)
{
    CWinThread* thread = static_cast<CWinThread*>(self);
    UINT result = thread->m_pfnThreadProc(thread->m_pThreadParams);
    if (thread->m_bAutoDelete)
        delete thread;
    return result;
}

bool CWinThread::CreateThread(int priority)
{
    m_hThread = ::CreateThread(nullptr, 0, &CWinThread::Start, this, CREATE_SUSPENDED, &m_nThreadID);
    if (!m_hThread)
        return false;
    ::SetThreadPriority(m_hThread, priority);
    ::ResumeThread(m_hThread);
    return true;
}

CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority)
{
    CWinThread* thread = new CWinThread(proc, param);
    if (!thread->CreateThread(priority)) {
        delete thread;
        return nullptr;
    }
    return thread;
}
