// Starts Tandrel.exe on a simulated world with its adapter plugged in and a default profile
// in range, waits until it has linked, then measures the CPU time of its process over a span
// with the window hidden and over one with it shown. Prints each as a share of one core and
// as the cost of one main-timer tick (two ticks a second).
// Usage: idle_cpu <Tandrel.exe> <window title> <span seconds>
#include "sim/SimControl.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
double CpuMs(HANDLE process)
{
    FILETIME created, ended, kernel, user;
    ::GetProcessTimes(process, &created, &ended, &kernel, &user);
    auto ms = [](const FILETIME& t) { return (static_cast<double>(t.dwHighDateTime) * 4294967296.0 + t.dwLowDateTime) / 1e4; };
    return ms(kernel) + ms(user);
}

void Measure(const char* what, HANDLE process, int seconds)
{
    const double before = CpuMs(process);
    const ULONGLONG start = ::GetTickCount64();
    ::Sleep(seconds * 1000);
    const double spanMs = static_cast<double>(::GetTickCount64() - start);
    const double cpu = CpuMs(process) - before;
    std::printf("%s: %.2f ms CPU in %.0f s = %.3f%% of one core (goal <= 0.5%%), %.3f ms per tick\n", what, cpu,
                spanMs / 1000, 100.0 * cpu / spanMs, cpu / (spanMs / 500));
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    const std::string title = argv[2];
    const int span = std::atoi(argv[3]);
    Sim_OpenWorld("IdleBench");
    Sim_ResetWorld("[World]\n[Adapter1]\nName={5E1D2C3B-4A59-4687-9A1B-2C3D4E5F6A7B}\n"
                   "[Network1]\nSsid=ANY\nBssid=00:1A:2B:3C:00:01\nChannel=6\nSecurity=open\n");
    STARTUPINFOA si = {sizeof si};
    PROCESS_INFORMATION pi = {};
    std::string command = std::string("\"") + argv[1] + "\"";
    if (!::CreateProcessA(argv[1], command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return 3;
    HWND window = nullptr;
    for (int i = 0; i < 600 && !window; ++i, ::Sleep(100))
        window = ::FindWindowA(nullptr, title.c_str());
    char ssid[64] = {};
    for (int i = 0; i < 600; ++i, ::Sleep(100)) {
        Sim_GetState(0, "link.ssid", ssid, sizeof ssid);
        if (ssid[0])
            break;
    }
    std::printf("linked to \"%s\"\n", ssid);
    ::Sleep(5000);  // the link's own work settles
    ::PostMessageA(window, WM_CLOSE, 0, 0);
    ::Sleep(1000);
    Measure("hidden", pi.hProcess, span);
    ::PostMessageA(window, WM_USER + 1, 0, WM_LBUTTONDOWN);
    ::Sleep(2000);
    Measure("shown", pi.hProcess, span);
    ::PostMessageA(window, 0x7E7, 0, 0);
    ::WaitForSingleObject(pi.hProcess, 15000);
    return 0;
}
