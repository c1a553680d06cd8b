// The log writer: one time-stamped line per call, each appended whole with no handle kept
// open between lines, so lines from several threads never mix.
#include "engine/Log.h"

#include "engine/Globals.h"
#include "engine/Platform.h"
#include "engine/WorkerExit.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>

namespace {
// Writes each log line by opening the file, appending the text and closing it again. The public
// writers only pick a layout and pass it to WriteLine, which adds the time, builds the text on its
// stack and hands it to AppendToLog. OpenLogFileAt sets the path and the switch g_LogOn that
// WriteLine tests first; while it is off, nothing is formatted or written. Opening and appending
// hold the same lock.
constexpr size_t kLineSize = 1024;

CCriticalSection& LogLock()
{
    static CCriticalSection& lock = Lasting<CCriticalSection>();
    return lock;
}

bool AppendToLog(const char* text, size_t length)
{
    // Append access without general write access makes the system put the data at the current end
    // of the file, so no seek is needed here.
    HANDLE file = ::CreateFileA(g_LogPath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    BOOL ok = ::WriteFile(file, text, static_cast<DWORD>(length), &written, nullptr);
    ::CloseHandle(file);
    return ok && written == length;
}

int WriteLine(const char* format, ...)
{
    if (!g_LogOn)
        return 0;
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    char line[kLineSize];
    int prefix = std::snprintf(line, sizeof line, "(%02i:%02i:%02i) ", now.wHour, now.wMinute, now.wSecond);
    va_list args;
    va_start(args, format);
    int body = std::vsnprintf(line + prefix, sizeof line - prefix, format, args);
    va_end(args);
    size_t length = static_cast<size_t>(prefix) + (body < 0 ? 0 : static_cast<size_t>(body));
    // The time prefix takes 11 characters, so a body of 1100 gives 1111: length becomes 1023, the
    // line end goes to index 1022 and the terminator stays at 1023.
    if (length >= sizeof line) {  // cut, keeping the line end
        length = sizeof line - 1;
        line[length - 1] = '\n';
    }
    ::OutputDebugStringA(line);
    CSingleLock lock(LogLock());
    AppendToLog(line, length);
    // 1 means that logging is on; the result of the append is not passed on.
    return 1;
}
}  // namespace

int OpenLogFileAt(const std::string& path)
{
    CSingleLock lock(LogLock());
    g_LogOn = true;
    g_LogPath = path;
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        g_LogOn = false;
        return 0;
    }
    LARGE_INTEGER size{};
    ::GetFileSizeEx(file, &size);
    // A file of exactly 51200 bytes is kept; one byte more empties it before the header is
    // written.
    if (size.QuadPart > static_cast<LONGLONG>(kLogTrimSize)) {
        ::SetFilePointer(file, 0, nullptr, FILE_BEGIN);
        ::SetEndOfFile(file);
    }
    ::SetFilePointer(file, 0, nullptr, FILE_END);
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    char header[kLineSize];
    int n = std::snprintf(header, sizeof header,
                          "============== %02i Month %02i Day (%02i:%02i:%02i) Log FileName=%s ==============",
                          now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, path.c_str());
    DWORD written = 0;
    // snprintf returns the length it wanted, which can exceed the buffer for a long path, so the
    // write is limited to the 1023 characters present.
    if (n > 0)
        ::WriteFile(file, header, static_cast<DWORD>(n < static_cast<int>(sizeof header) ? n : sizeof header - 1),
                    &written, nullptr);
    ::CloseHandle(file);
    return 1;
}

int OpenLogFile()
{
    return OpenLogFileAt(GetAppDir() + "Tandrel.LOG");
}

int WriteLog(const char* message) { return WriteLine("<<<*** %s ***>>>\n", message); }
int WriteLogText(const char* label, const char* text) { return WriteLine("%s = %s\n", label, text); }
int WriteLogValue(const char* label, long value) { return WriteLine("%s = %ld\n", label, value); }
int WriteLogPair(const char* label, const char* second, long value)
{
    return WriteLine("%s -> %s= %ld\n", label, second, value);
}
