// A program that ends while a link thread is still inside a driver call: the exit wait gives
// up, exit() runs the static destructors, and only then is the driver call released. The
// thread must still find its log, its events and its locks. Run by WorkerExitTest; its exit
// code tells what went wrong (0: nothing).
// Arguments: the log path.
#include "engine/Globals.h"
#include "engine/LinkThread.h"
#include "engine/Log.h"
#include "engine/WorkerExit.h"
#include "framework/Wait.h"
#include "sim/SimControl.h"
#include "tests/support/SimAdapter.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {
constexpr char kBlocked[] = "QV_CCX_ENABLE_RM";  // the driver call the thread is held in
HANDLE g_doneCopy = nullptr;                      // g_LinkThreadDone, whatever becomes of it
std::string* g_logPath = nullptr;                 // the test's copy of the log path

[[noreturn]] void Fail(int code, const char* what)
{
    std::printf("%s\n", what);
    std::fflush(stdout);
    ::ExitProcess(code);
}

// Made before, so destroyed after, every other static of the program.
struct LastToGo {
    ~LastToGo()
    {
        if (!g_doneCopy)
            return;
        Sim_ReleaseFault(kBlocked);
        if (::WaitForSingleObject(g_doneCopy, 10000) != WAIT_OBJECT_0)
            Fail(3, "the late link thread did not signal its end");
        std::ifstream file(*g_logPath, std::ios::binary);
        std::string log((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (log.find("<< End LinkProfileThread 8") == std::string::npos)
            Fail(4, "the late link thread's end line is not in the log");
        std::printf("the late link thread ended cleanly\n");
        std::fflush(stdout);
        ::ExitProcess(0);
    }
} g_lastToGo __attribute__((init_priority(101)));
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        Fail(10, "usage: engine_worker_exit_child <log path>");
    g_logPath = new std::string(argv[1]);
    std::string world = "worker_exit_" + std::to_string(::GetCurrentProcessId());
    ::SetEnvironmentVariableA("TANDREL_SIM_WORLD", world.c_str());
    if (!Sim_OpenWorld(world.c_str()) ||
        !StartFirstAdapter("[World]\nTimeScale=0\n[Adapter1]\nName={6B1F0C2A-5D3E-4A7B-9C21-0E8F4A6D3B10}\n"
                           "[Network1]\nSsid=CafeOpen\nBssid=00:1A:2B:3C:00:01\nChannel=1\nSecurity=open\n"))
        Fail(11, "the simulated adapter did not start");
    SetTimeScale(0.01);
    g_OsCode = 109;
    bProtocolDriverInitialized = true;
    g_SettleDelay = false;
    g_LinkGate.SetEvent();
    g_LinkThreadDone.SetEvent();
    if (OpenLogFileAt(*g_logPath) != 1)
        Fail(12, "no log");
    ::DuplicateHandle(::GetCurrentProcess(), g_LinkThreadDone, ::GetCurrentProcess(), &g_doneCopy, 0, FALSE,
                      DUPLICATE_SAME_ACCESS);

    Sim_SetFault(kBlocked, SIM_FAULT_BLOCK, 1, 0);
    ProfileRecord cafe = {};
    std::strcpy(cafe.ProfileName, "Cafe");
    std::strcpy(cafe.Ssid, "CafeOpen");
    cafe.SetInfrastructure(1);
    StartLinkProfileThread(&cafe, 1, cafe.ProfileName);
    for (int i = 0; i < 10000 && Sim_FindCall(kBlocked, 0) < 0; ++i)
        ::Sleep(1);
    if (Sim_FindCall(kBlocked, 0) < 0)
        Fail(13, "the link thread never reached the held driver call");

    StopLinkProfileThread();  // gives up: the thread is held
    if (WaitForWorkersAtExit({g_LinkThreadDone}, 200))
        Fail(2, "the exit wait saw a held link thread end");
    return 1;  // LastToGo decides
}
