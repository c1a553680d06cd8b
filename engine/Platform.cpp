// Platform helpers.
#include "engine/Platform.h"

#include "engine/Globals.h"
#include "engine/HexText.h"
#include "engine/Settings.h"

#include <dbt.h>
#include <tlhelp32.h>

#include <cstring>
#include <ctime>

namespace {
// Wraps the Windows calls that the rest of the program needs for version, folder, adapter notices,
// elapsed time and process counts. The version path reads the system's numbers in DetectOSVersion
// and passes them to ApplyOsVersion, which stores the classified result in globals. The elapsed
// time rests on one start point shared by all callers.
const GUID kNdisLanClass = {0xAD498944, 0x762F, 0x11D0, {0x8D, 0xCB, 0x00, 0xC0, 0x4F, 0xC3, 0x35, 0x8C}};
unsigned long long g_ElapsedStart = 0;  // seconds since 1970; 0 until first used
}  // namespace

void ApplyOsVersion(const OSVERSIONINFOA& info, bool is64Bit)
{
    OsVersionNumbers numbers = {info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber};
    OsVersionClass cls = ClassifyOsVersion(numbers, is64Bit);
    g_OsCode = cls.code;
    g_OsName = cls.name;
    g_OsServicePack = OsCodeHasServicePack(cls.code) ? info.szCSDVersion : "";
}

int DetectOSVersion()
{
    // The unknown values are set first, so a failed version read leaves no older result in the
    // globals.
    g_OsName = "unknown Windows version";
    g_OsCode = 0;
    g_OsServicePack = "";
    OSVERSIONINFOA info = {};
    // GetVersionExA fails unless the record's size is filled in beforehand.
    info.dwOSVersionInfoSize = sizeof info;
    if (!::GetVersionExA(&info))
        return 0;
    char arch[20] = {};
    ReadSetting("PROCESSOR_ARCHITECTURE", arch, "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment",
                sizeof arch);
    // Any text other than exactly "x86" selects the 64-bit names, for example "AMD64".
    ApplyOsVersion(info, std::strcmp(arch, "x86") != 0);
    return 1;
}

std::string GetAppDir()
{
    // Zeroing the buffer and offering one byte less keeps the last byte zero, so even a cut path
    // is terminated for strrchr.
    char path[512] = {};
    ::GetModuleFileNameA(nullptr, path, sizeof path - 1);
    char* slash = std::strrchr(path, '\\');
    if (!slash)
        return "";
    return std::string(path, slash + 1);
}

int RegisterAdapterNotification(HWND window)
{
    DEV_BROADCAST_DEVICEINTERFACE_A filter = {};
    // Three 4-byte fields, the 16-byte class and one name byte make 29, padded to 32.
    filter.dbcc_size = 32;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = kNdisLanClass;
    return ::RegisterDeviceNotificationA(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE) ? 1 : 0;
}

int FormatElapsedTime(char* out, size_t size, bool restart)
{
    unsigned long long now = static_cast<unsigned long long>(std::time(nullptr));
    // Zero doubles as "not started", so the first call formats a duration of 0.
    if (g_ElapsedStart == 0 || restart)
        g_ElapsedStart = now;
    return FormatElapsedSeconds(now - g_ElapsedStart, out, size);
}

void CloseSnapshotHandle(HANDLE snapshot)
{
    if (snapshot != INVALID_HANDLE_VALUE)
        ::CloseHandle(snapshot);
}

int CountProcessesNamed(const char* prefix)
{
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    size_t length = std::strlen(prefix);
    int count = 0;
    PROCESSENTRY32 entry = {};
    // Process32First requires the size to be set before the call.
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32First(snapshot, &entry); more; more = ::Process32Next(snapshot, &entry)) {
        // Only the prefix is compared, so longer names count too, and an empty prefix counts every
        // process.
        if (::_strnicmp(entry.szExeFile, prefix, length) == 0)
            ++count;
    }
    CloseSnapshotHandle(snapshot);
    return count;
}

int CountDhcpHelperProcesses()
{
    return CountProcessesNamed("revuvor.exe");
}
