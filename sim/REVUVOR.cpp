// REVUVOR.exe stand-in, the DHCP server program: "-v" serves until a "-q" stops it, "-q"
// stops every serving instance. Every start and stop is recorded in the world.
#include "sim/SimCore.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

using namespace sim;

namespace {

void Log(World& w, const std::string& text)
{
    RevuvorLogEntry& e = w.RevuvorLog[w.RevuvorLogCount % kMaxRevuvorLog];
    e.ProcessId = ::GetCurrentProcessId();
    e.TimeMs = SimNowMs() - w.CreatedAt;
    std::snprintf(e.Text, sizeof e.Text, "%s", text.c_str());
    ++w.RevuvorLogCount;
}

bool Alive(uint32_t pid)
{
    HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (!process)
        return false;
    bool alive = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    ::CloseHandle(process);
    return alive;
}

// Serving instances that still run (a killed one leaves its slot behind).
int Serving(World& w)
{
    int count = 0;
    for (uint32_t& pid : w.RevuvorPids) {
        if (pid && !Alive(pid))
            pid = 0;
        count += pid != 0;
    }
    return count;
}

// The one argument after the program name.
std::string Argument()
{
    const char* p = ::GetCommandLineA();
    if (*p == '"') {
        p = std::strchr(p + 1, '"');
        p = p ? p + 1 : "";
    } else {
        while (*p && *p != ' ' && *p != '\t')
            ++p;
    }
    while (*p == ' ' || *p == '\t')
        ++p;
    std::string arg = p;
    while (!arg.empty() && (arg.back() == ' ' || arg.back() == '\t'))
        arg.pop_back();
    return arg;
}

int Serve()
{
    uint32_t stop;
    {
        WorldLock w;
        if (w->RevuvorFailStart) {
            Log(*w, "start -v failed");
            return 3;
        }
        if (Serving(*w) > 0 && !w->RevuvorSeveral) {
            Log(*w, "exit -v busy");
            return 1;
        }
        uint32_t* slot = nullptr;
        for (uint32_t& pid : w->RevuvorPids)
            if (!pid && !slot)
                slot = &pid;
        if (!slot) {
            Log(*w, "exit -v full");
            return 1;
        }
        *slot = ::GetCurrentProcessId();
        stop = w->RevuvorStop;
        Log(*w, "start -v");
    }
    int lingerMs = 0;
    for (;;) {
        ::Sleep(5);
        WorldLock w;
        if (w->RevuvorStop != stop) {
            lingerMs = w->RevuvorLingerMs;
            break;
        }
    }
    SimSleepWorldMs(lingerMs);
    WorldLock w;
    for (uint32_t& pid : w->RevuvorPids)
        if (pid == ::GetCurrentProcessId())
            pid = 0;
    Log(*w, "stop");
    return 0;
}

int Quit()
{
    {
        WorldLock w;
        Log(*w, "start -q");
        ++w->RevuvorStop;
    }
    // Wait a little for the servers to go, so that a count right after sees them gone.
    for (int i = 0; i < 50; ++i) {
        {
            WorldLock w;
            if (Serving(*w) == 0)
                break;
        }
        ::Sleep(2);
    }
    return 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    std::string arg = Argument();
    {
        WorldLock w;
        char* line = w->RevuvorCommandLines[w->RevuvorCommandLineCount++ % kMaxRevuvorCommandLines];
        std::snprintf(line, kRevuvorCommandLineSize, "%s", ::GetCommandLineA());
    }
    {
        // Missing from the program folder: a Tandrel.exe's own folder hides the file, a
        // shared one cannot, so a copy started there leaves at once.
        WorldLock w;
        if (w->RevuvorMissing) {
            Log(*w, "missing " + arg.substr(0, 40));
            return 2;
        }
    }
    if (arg == "-v")
        return Serve();
    if (arg == "-q")
        return Quit();
    WorldLock w;
    Log(*w, "refused " + arg.substr(0, 40));
    return 2;
}
