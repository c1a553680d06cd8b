// The exit rule of the worker threads: the bounded exit wait, and a link thread that outlives
// the program's static destructors (engine_worker_exit_child) still finds what it uses.
#include "engine/Platform.h"
#include "engine/WorkerExit.h"
#include "framework/Wait.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {
// Owns one Win32 event and closes it at the end of the scope. Pass its handle on rather than a
// copy of the object, because a copy would close the same handle a second time.
struct Event {
    HANDLE handle;
    Event(bool manual, bool set) : handle(::CreateEventA(nullptr, manual, set, nullptr)) {}
    ~Event() { ::CloseHandle(handle); }
};
}  // namespace

TEST(WorkerExit, TheExitWaitIsBoundedAndNeedsEveryIdleEvent)
{
    SetTimeScale(0.01);
    Event idle(true, true), autoIdle(false, true), busy(true, false);
    EXPECT_TRUE(WaitForWorkersAtExit({idle.handle, autoIdle.handle}));
    // The zero timeout only polls. The wait above has already used up the one signal of the
    // automatic event, so this poll must time out.
    EXPECT_FALSE(::WaitForSingleObject(autoIdle.handle, 0) == WAIT_OBJECT_0) << "an automatic event is consumed";
    EXPECT_FALSE(WaitForWorkersAtExit({idle.handle, busy.handle}));
    ::SetEvent(busy.handle);
    EXPECT_TRUE(WaitForWorkersAtExit({busy.handle, idle.handle}));
}

TEST(WorkerExit, ALinkThreadPastTheExitFindsItsLogAndEvents)
{
    char temp[MAX_PATH];
    ::GetTempPathA(sizeof temp, temp);
    std::string log = std::string(temp) + "WorkerExit" + std::to_string(::GetCurrentProcessId()) + ".LOG";
    ::DeleteFileA(log.c_str());
    // Both paths are quoted so that a blank in either does not split it into two arguments.
    std::string command = "\"" + GetAppDir() + "engine_worker_exit_child.exe\" \"" + log + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    ASSERT_TRUE(::CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info));
    // Longer than the child's own two limits of about ten seconds, so a stuck child normally
    // reports its own code first.
    ASSERT_EQ(::WaitForSingleObject(info.hProcess, 60000), WAIT_OBJECT_0);
    // Starts at a value the child never exits with, so a failed query cannot pass for the 0 of
    // success.
    DWORD code = 99;
    ::GetExitCodeProcess(info.hProcess, &code);
    ::CloseHandle(info.hThread);
    ::CloseHandle(info.hProcess);
    ::DeleteFileA(log.c_str());
    EXPECT_EQ(code, 0u) << "2: the exit wait did not give up, 3: no end signalled, 4: no end line in the log";
}
