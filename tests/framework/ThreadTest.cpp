// Worker threads and events: a thread object its starter keeps outlives its thread, and
// asking an event whether it is set leaves its signal in place.
#include "framework/Afx.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {
// Raised on the worker thread and read on the test's thread, hence atomic.
std::atomic<int> g_runs{0};

// Hands its parameter back as the exit code, so one number shows that both the argument and the
// result get through.
UINT CountRun(LPVOID param)
{
    ++g_runs;
    return static_cast<UINT>(reinterpret_cast<UINT_PTR>(param));
}
}  // namespace

TEST(WorkerThread, AKeptObjectOutlivesItsThreadUntilItsOwnerDeletesIt)
{
    g_runs = 0;
    // Started suspended, so that m_bAutoDelete is cleared before the thread can run. A running
    // thread could end first and delete the object that the test goes on to use.
    CWinThread* thread = AfxBeginThread(CountRun, reinterpret_cast<LPVOID>(7), THREAD_PRIORITY_BELOW_NORMAL, 0,
                                        CREATE_SUSPENDED);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(thread->GetThreadPriority(), THREAD_PRIORITY_BELOW_NORMAL);
    ::Sleep(20);
    EXPECT_EQ(g_runs, 0) << "created suspended";
    thread->m_bAutoDelete = false;
    thread->ResumeThread();
    ASSERT_EQ(::WaitForSingleObject(thread->m_hThread, 5000), WAIT_OBJECT_0);
    EXPECT_TRUE(thread->HasEnded());
    DWORD code = 0;
    EXPECT_TRUE(::GetExitCodeThread(*thread, &code));
    EXPECT_EQ(code, 7u);
    EXPECT_EQ(g_runs, 1);
    delete thread;
}

TEST(WorkerThread, RunsAtOnceByDefault)
{
    g_runs = 0;
    // The pointer is only compared with null: this object deletes itself and may be gone already.
    ASSERT_NE(AfxBeginThread(CountRun, nullptr), nullptr);
    ULONGLONG deadline = ::GetTickCount64() + 5000;
    while (g_runs == 0 && ::GetTickCount64() < deadline)
        ::Sleep(1);
    EXPECT_EQ(g_runs, 1);
}

TEST(Event, IsSetLeavesTheSignalOfEitherKindInPlace)
{
    for (BOOL manual : {FALSE, TRUE}) {
        CEvent event(FALSE, manual);
        EXPECT_FALSE(event.IsSet());
        event.SetEvent();
        EXPECT_TRUE(event.IsSet());
        EXPECT_TRUE(event.IsSet()) << "manual " << manual;
        EXPECT_EQ(::WaitForSingleObject(event, 0), WAIT_OBJECT_0) << "still there for a waiter";
        // The wait above used up the auto-reset signal, so IsSet is now false for that kind and
        // still true for the manual one.
        EXPECT_EQ(event.IsSet(), manual != FALSE) << "a wait takes only an auto-reset signal";
    }
}
