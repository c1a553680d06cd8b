// SimKeeper.exe: holds the simulated world named by TANDREL_SIM_WORLD, so that it outlives
// every program on it (a restart of Tandrel.exe finds the adapter as the driver left it).
//   SimKeeper                 keeps the world until "SimKeeper -stop"
//   SimKeeper -parent <pid>   ... or until that process ends
//   SimKeeper -stop           ends the keeper of the world
// A second keeper of the same world leaves at once.
#include "sim/SimControl.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string WorldName()
{
    char name[128] = {};
    DWORD n = ::GetEnvironmentVariableA("TANDREL_SIM_WORLD", name, sizeof name);
    return n && n < sizeof name ? name : "Default";
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int)
{
    std::string name = WorldName();
    std::string eventName = "Local\\TandrelSimKeeper." + name;
    if (std::strstr(commandLine, "-stop")) {
        HANDLE event = ::OpenEventA(EVENT_MODIFY_STATE, FALSE, eventName.c_str());
        if (!event)
            return 1;
        ::SetEvent(event);
        ::CloseHandle(event);
        return 0;
    }
    HANDLE parent = nullptr;
    if (const char* p = std::strstr(commandLine, "-parent ")) {
        parent = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(std::strtoul(p + 8, nullptr, 10)));
        if (!parent)
            return 3;  // it has ended already
    }
    if (!Sim_OpenWorld(name.c_str()))
        return 2;
    // The stop event, made once the world is held, also tells that it is kept.
    HANDLE stop = ::CreateEventA(nullptr, TRUE, FALSE, eventName.c_str());
    if (!stop || ::GetLastError() == ERROR_ALREADY_EXISTS)
        return 0;
    HANDLE waits[2] = {stop, parent};
    ::WaitForMultipleObjects(parent ? 2 : 1, waits, FALSE, INFINITE);
    return 0;
}
