// Test support: the running survey's thread, so that a test can see how it ends.
#pragma once

#include "engine/Globals.h"
#include "framework/Afx.h"
#include "tests/support/WindowTest.h"

// A copy of the running survey thread's handle (nullptr when none starts in time).
inline HANDLE RunningSurveyThread()
{
    HANDLE copy = nullptr;
    WaitFor([&] {
        CWinThread* t = g_pSurveyThread;
        return t && ::DuplicateHandle(::GetCurrentProcess(), t->m_hThread, ::GetCurrentProcess(), &copy,
                                      SYNCHRONIZE | THREAD_QUERY_INFORMATION, FALSE, 0);
    });
    return copy;
}
