// Platform helpers: the program folder, the message pump, adapter notices, the link
// duration and the count of DHCP server processes.
#include "engine/Platform.h"
#include "tests/support/MessageWindow.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

TEST(Platform, AppDirIsTheProgramFolderWithItsBackslash)
{
    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, path, sizeof path);
    std::string dir = GetAppDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '\\');
    EXPECT_EQ(std::string(path).rfind(dir, 0), 0u);
    EXPECT_EQ(std::string(path).find('\\', dir.size()), std::string::npos);
}

namespace {
int g_dispatched = 0;
LRESULT CALLBACK CountingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_APP)
        ++g_dispatched;
    return ::DefWindowProcA(hwnd, msg, wp, lp);
}
}  // namespace

TEST(Platform, PumpMessagesDispatchesWhatIsQueuedAndReturns)
{
    HWND window = MakeMessageWindow("PlatformTestWindow", CountingProc);
    ASSERT_NE(window, nullptr);
    for (int i = 0; i < 3; ++i)
        ::PostMessageA(window, WM_APP, 0, 0);
    PumpMessages();
    EXPECT_EQ(g_dispatched, 3);
    PumpMessages();  // an empty queue returns at once
    EXPECT_EQ(RegisterAdapterNotification(window), 1);
    ::DestroyWindow(window);
}

namespace {
// A message-only window of the test thread that counts WM_APP and can set an event on it.
struct CountingWindow {
    HWND hwnd = nullptr;
    CountingWindow()
    {
        hwnd = MakeMessageWindow("PlatformTestWindow", CountingProc);
        g_dispatched = 0;
    }
    ~CountingWindow() { ::DestroyWindow(hwnd); }
};

DWORD WINAPI PostLater(LPVOID window)
{
    ::Sleep(50);
    ::PostMessageA(static_cast<HWND>(window), WM_APP, 0, 0);
    return 0;
}
}  // namespace

// A message posted from another thread during a wait is dispatched at once, and the wait
// still runs to its end or its event.
TEST(Platform, DispatchingWaitsDeliverMessagesWhileTheyWait)
{
    CountingWindow window;
    ASSERT_NE(window.hwnd, nullptr);
    SetTimeScale(1);
    HANDLE poster = ::CreateThread(nullptr, 0, PostLater, window.hwnd, 0, nullptr);
    ULONGLONG start = ::GetTickCount64();
    SleepDispatching(300);
    EXPECT_GE(::GetTickCount64() - start, 280u);
    EXPECT_EQ(g_dispatched, 1);
    ::WaitForSingleObject(poster, INFINITE);
    ::CloseHandle(poster);

    HANDLE event = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    EXPECT_FALSE(WaitDispatching(event, 30));
    ::SetEvent(event);
    EXPECT_TRUE(WaitDispatching(event, INFINITE));
    ::CloseHandle(event);
}

// A quit posted before or during a wait stays queued for the message loop, and the wait
// does not spin on it.
TEST(Platform, AQuitPostedDuringAWaitReachesTheMessageLoop)
{
    CountingWindow window;
    SetTimeScale(1);
    ::PostMessageA(window.hwnd, WM_APP, 0, 0);
    ::PostQuitMessage(7);
    ::PostMessageA(window.hwnd, WM_APP, 0, 0);
    PumpMessages();
    EXPECT_TRUE(QuitPending());
    ULONGLONG start = ::GetTickCount64();
    SleepDispatching(100);
    EXPECT_GE(::GetTickCount64() - start, 80u) << "the wait still waits (the tick count moves in steps of 16 ms)";
    MSG msg;
    int quits = 0, code = 0;
    while (::GetMessageA(&msg, nullptr, 0, 0) > 0)
        ::DispatchMessageA(&msg);
    if (msg.message == WM_QUIT) {
        ++quits;
        code = static_cast<int>(msg.wParam);
    }
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(code, 7);
    EXPECT_FALSE(QuitPending());
    PumpMessages();
    EXPECT_EQ(g_dispatched, 2);
}

// Sleeps and window timers share the scale: at 0.01 a 2 s sleep and a 2 s timer period take
// about 20 ms, and a scale of 0 keeps a timer's period above zero.
TEST(Platform, SleepsAndTimerPeriodsFollowTheTimeScale)
{
    SetTimeScale(0.01);
    EXPECT_EQ(ScaledMs(2000), 20u);
    ULONGLONG start = ::GetTickCount64();
    ScaledSleep(2000);
    EXPECT_LT(::GetTickCount64() - start, 1000u);
    SetTimeScale(0);
    EXPECT_EQ(ScaledMs(500), 1u);
    EXPECT_EQ(ScaledMs(0), 0u);
    SetTimeScale(1);
    EXPECT_EQ(ScaledMs(500), 500u);
}

TEST(Platform, ElapsedTimeRestartsFromZero)
{
    char text[32];
    EXPECT_EQ(FormatElapsedTime(text, sizeof text, true), 8);
    EXPECT_STREQ(text, "00:00:00");
    FormatElapsedTime(text, sizeof text, false);
    EXPECT_STREQ(text, "00:00:00");
}

// Processes count by the start of their executable's name, in any letter case: a probe
// named "REVUVOR.EXE.probe<pid>.exe" counts as a DHCP server program.
TEST(Platform, CountsProcessesByTheStartOfTheirName)
{
    char temp[MAX_PATH];
    ::GetTempPathA(sizeof temp, temp);
    std::string tag = "probe" + std::to_string(::GetCurrentProcessId());
    std::string exe = std::string(temp) + "REVUVOR.EXE." + tag + ".exe";
    ASSERT_TRUE(::CopyFileA((GetAppDir() + "wine_keepalive.exe").c_str(), exe.c_str(), FALSE));
    std::string prefix = "revuvor.exe." + tag;
    EXPECT_EQ(CountProcessesNamed(prefix.c_str()), 0);

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    ASSERT_TRUE(::CreateProcessA(exe.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
    int probes = 0, servers = 0;
    for (int i = 0; i < 100 && probes == 0; ++i, ::Sleep(20)) {
        probes = CountProcessesNamed(prefix.c_str());
        servers = CountDhcpHelperProcesses();
    }
    ::TerminateProcess(info.hProcess, 0);
    ::WaitForSingleObject(info.hProcess, 5000);
    ::CloseHandle(info.hThread);
    ::CloseHandle(info.hProcess);
    ::DeleteFileA(exe.c_str());
    EXPECT_EQ(probes, 1);
    EXPECT_GE(servers, 1);
    EXPECT_EQ(CountProcessesNamed(prefix.c_str()), 0);
}
