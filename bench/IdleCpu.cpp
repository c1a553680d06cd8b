// Starts Tandrel.exe on a simulated world with its adapter plugged in and the network of a
// stored default profile in range, waits until it has linked that profile, then holds it
// idle for a span with the window hidden and for one with it shown. Each span is bracketed
// by the lines "start <phase>" and "end <phase>" on stdout, between which the caller
// (bench/idle.sh) reads the process's CPU time.
// Usage: idle_cpu <Tandrel.exe> <window title> <span seconds>
#include "engine/Globals.h"
#include "engine/ProfileStore.h"
#include "engine/Settings.h"
#include "sim/SimControl.h"
#include "tests/support/ProfileRecords.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
constexpr char kDriverPath[] = "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972}\\0051";
constexpr UINT kTrayNotify = WM_USER + 1;
constexpr UINT kQuit = 0x7E7;

std::string State(const char* key)
{
    char text[256] = {};
    Sim_GetState(0, key, text, sizeof text);
    return text;
}

template <class Condition>
bool WaitUntil(Condition condition, DWORD ms)
{
    for (DWORD waited = 0; waited < ms; waited += 100, ::Sleep(100)) {
        if (condition())
            return true;
    }
    return condition();
}

void Span(const char* phase, int seconds)
{
    std::printf("start %s\n", phase);
    std::fflush(stdout);
    ::Sleep(static_cast<DWORD>(seconds) * 1000);
    std::printf("end %s\n", phase);
    std::fflush(stdout);
    ::Sleep(500);  // the reader takes its sample before the next step
}

int Fail(const char* what, PROCESS_INFORMATION& pi)
{
    std::printf("failed: %s\n", what);
    std::fflush(stdout);
    ::TerminateProcess(pi.hProcess, 1);
    return 4;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    const std::string exe = argv[1];
    const std::string title = argv[2];
    const int span = std::atoi(argv[3]);

    Sim_OpenWorld("IdleBench");
    const std::string scenario = std::string("[World]\n[Adapter1]\nName={5E1D2C3B-4A59-4687-9A1B-2C3D4E5F6A7B}\n"
                                             "DriverPath=") +
                                 kDriverPath +
                                 "\n[Network1]\nSsid=HomeNet\nBssid=00:1A:2B:3C:00:01\nChannel=6\nSecurity=open\n"
                                 "Dhcp=192.168.7\n";
    if (!Sim_ResetWorld(scenario.c_str()))
        return 3;

    // The installation of the program's folder, fresh, with one stored default profile.
    const std::string folder = exe.substr(0, exe.find_last_of('\\'));
    g_InstallName = folder.substr(folder.find_last_of('\\') + 1);
    ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, PerInstallKeyPath().c_str());
    StoreDefaultProfile(g_InstallName, kDriverPath, "Home", "HomeNet", 6);

    STARTUPINFOA si = {sizeof si};
    PROCESS_INFORMATION pi = {};
    std::string command = "\"" + exe + "\"";
    if (!::CreateProcessA(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return 3;
    HWND window = nullptr;
    auto ended = [&] { return ::WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0; };
    if (!WaitUntil([&] { return ended() || (window = ::FindWindowA(nullptr, title.c_str())) != nullptr; }, 60000) ||
        ended())
        return Fail(ended() ? "Tandrel ended at its start (does another copy run?)" : "no main window", pi);
    if (!WaitUntil([] { return State("link.ssid") == "HomeNet"; }, 60000))
        return Fail(("not linked to the default profile's network, link \"" + State("link.ssid") + "\"").c_str(), pi);
    std::printf("linked to \"%s\" by the default profile\n", State("link.ssid").c_str());
    std::fflush(stdout);
    ::Sleep(5000);  // the link's own work settles

    ::PostMessageA(window, WM_CLOSE, 0, 0);
    if (!WaitUntil([&] { return !::IsWindowVisible(window); }, 10000))
        return Fail("the window did not hide", pi);
    ::Sleep(1000);
    Span("hidden", span);

    ::PostMessageA(window, kTrayNotify, 0, WM_LBUTTONDOWN);
    if (!WaitUntil([&] { return ::IsWindowVisible(window) != FALSE; }, 10000))
        return Fail("the window did not show", pi);
    ::Sleep(2000);
    Span("shown", span);

    if (State("link.ssid") != "HomeNet")
        std::printf("note: the link was lost during the spans\n");
    ::PostMessageA(window, kQuit, 0, 0);
    ::WaitForSingleObject(pi.hProcess, 15000);
    ::CloseHandle(pi.hProcess);
    ::CloseHandle(pi.hThread);
    return 0;
}
