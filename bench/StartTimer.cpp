// Times programs from process start to their first visible top-level window, several runs
// of each in turn, and prints each one's median in ms.
//   start_timer.exe <runs> <exe> <close message> [<exe> <close message> ...]
// A program is ended after each run by posting it the close message (decimal).
#include "Clock.h"
#include "tests/support/ProgramFolder.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
// A visible dialog window of the process that no other window owns.
bool IsShownDialog(HWND hwnd)
{
    char cls[16] = {};
    ::GetClassNameA(hwnd, cls, sizeof cls);
    return ::IsWindowVisible(hwnd) && !::GetParent(hwnd) && std::string(cls) == "#32770";
}

// One run: ms to the visible window, or a negative number when none showed.
double TimeOnce(const std::string& exe, UINT closeMessage)
{
    std::string folder = exe.substr(0, exe.find_last_of('\\') + 1);
    std::string commandLine = "\"" + exe + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    double start = NowMs();
    if (!::CreateProcessA(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                          &startup, &process))
        return -1;
    HWND found = nullptr;
    while (!(found = FindWindowOf(process.dwProcessId, IsShownDialog)) && NowMs() - start < 30000)
        ::Sleep(1);
    double took = found ? NowMs() - start : -1;
    if (found)
        ::PostMessageA(found, closeMessage, 0, 0);
    if (::WaitForSingleObject(process.hProcess, 15000) != WAIT_OBJECT_0)
        ::TerminateProcess(process.hProcess, 1);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return took;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || argc % 2 != 0) {
        std::fprintf(stderr, "usage: %s <runs> <exe> <close message> [<exe> <close message> ...]\n", argv[0]);
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const int programs = (argc - 2) / 2;
    std::vector<std::vector<double>> times(programs);
    for (int program = 0; program < programs; ++program)
        TimeOnce(argv[2 + 2 * program], static_cast<UINT>(std::atoi(argv[3 + 2 * program])));  // warm the caches
    for (int run = 0; run < runs; ++run) {
        for (int program = 0; program < programs; ++program) {
            double took = TimeOnce(argv[2 + 2 * program], static_cast<UINT>(std::atoi(argv[3 + 2 * program])));
            if (took < 0) {
                std::fprintf(stderr, "%s showed no window\n", argv[2 + 2 * program]);
                return 1;
            }
            times[program].push_back(took);
        }
    }
    for (int program = 0; program < programs; ++program) {
        std::vector<double>& t = times[program];
        std::sort(t.begin(), t.end());
        std::printf("%s %.1f\n", argv[2 + 2 * program], t[t.size() / 2]);
    }
    return 0;
}
