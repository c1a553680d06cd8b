// Stands in for a program Tandrel starts: appends its command line, one line per start, to
// the file that TANDREL_ARG_RECORD names, and exits.
#include <windows.h>

#include <cstdio>

int main()
{
    char path[MAX_PATH] = {};
    if (!::GetEnvironmentVariableA("TANDREL_ARG_RECORD", path, sizeof path))
        return 1;
    HANDLE lock = ::CreateMutexA(nullptr, FALSE, "TandrelArgRecorder");
    ::WaitForSingleObject(lock, 10000);
    if (FILE* f = std::fopen(path, "ab")) {
        std::fprintf(f, "%s\n", ::GetCommandLineA());
        std::fclose(f);
    }
    ::ReleaseMutex(lock);
    ::CloseHandle(lock);
    return 0;
}
