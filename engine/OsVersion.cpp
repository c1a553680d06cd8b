// The Windows version table.
#include "engine/OsVersion.h"

namespace {
// Maps a platform id and version numbers to a fixed code and name without calling the system.
// ClassifyOsVersion picks the family, and the family function tests its ranges from old to new;
// whatever matches no row falls through to kUnknown. Names are string literals, so a returned
// record stays valid for the whole run.
const OsVersionClass kUnknown = {0, "unknown Windows version"};

OsVersionClass Windows95Family(uint32_t major, uint32_t minor, uint32_t build)
{
    if (major != 4)
        return kUnknown;
    if (minor < 10) {
        if (build == 950) return {1, "Windows 95"};
        if (build >= 951 && build <= 1080) return {2, "Windows 95 SP1"};
        if (build > 1080) return {3, "Windows 95 OSR2"};
        return kUnknown;
    }
    if (minor == 10) {
        // For 4.10, build 2222 passes the first two tests and gets code 6; a build below 1998
        // stays unknown.
        if (build == 1998) return {4, "Windows 98"};
        if (build >= 1999 && build <= 2182) return {5, "Windows 98 SP1"};
        if (build >= 2183) return {6, "Windows 98 SE"};
        return kUnknown;
    }
    if (minor == 90)
        return {7, "Windows ME"};
    return kUnknown;
}

OsVersionClass WindowsNtFamily(uint32_t major, uint32_t minor, bool is64)
{
    if (major == 3 && minor == 51) return {101, "Windows NT 3.51"};
    if (major == 4 && minor == 0) return {102, "Windows NT 4"};
    if (major == 5 && minor == 0) return {103, "Windows 2000"};
    if (major == 5 && minor == 1) return {104, "Windows XP"};
    // The 64-bit flag first counts here; the rows above ignore it.
    if (major == 5 && minor == 2) return is64 ? OsVersionClass{106, "Windows X64"} : OsVersionClass{105, "Windows 2003"};
    if (major == 6 && minor == 0) return is64 ? OsVersionClass{108, "Windows VistaX64"} : OsVersionClass{107, "Windows VistaX86"};
    // Windows 7 and every later version (8, 8.1, 10 ...) take the Windows 7 paths.
    if ((major == 6 && minor >= 1) || major > 6)
        return is64 ? OsVersionClass{110, "Windows Win7X64"} : OsVersionClass{109, "Windows Win7X86"};
    return kUnknown;
}
}  // namespace

OsVersionClass ClassifyOsVersion(const OsVersionNumbers& v, bool is64Bit)
{
    // The Windows 95 family keeps other data in the high half: 0x040A08AE becomes 0x08AE, build
    // 2222.
    uint32_t build = v.build & 0xFFFF;
    switch (v.platformId) {
    case 1: return Windows95Family(v.major, v.minor, build);
    case 2: return WindowsNtFamily(v.major, v.minor, is64Bit);
    case 3: return {201, "Windows CE"};
    default: return kUnknown;
    }
}
