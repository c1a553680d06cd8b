// The Windows version table, from the version numbers of each system.
#include "engine/OsVersion.h"
#include "engine/Globals.h"
#include "engine/Platform.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
// One row pairs the inputs of ClassifyOsVersion with the code and name it must return. The first
// braces hold platform id, major, minor and build in that order.
struct VersionCase {
    OsVersionNumbers numbers;
    bool is64;
    int code;
    const char* name;
};

// Neighbouring builds pin the edges of a range: 949 is unknown, 950 gives code 1, and 951 and 1080
// both give code 2. Rows that differ in is64 alone, such as 5.2 with 105 and 106, show where the
// flag decides.
const VersionCase kCases[] = {
    {{1, 4, 0, 950}, false, 1, "Windows 95"},
    {{1, 4, 0, 951}, false, 2, "Windows 95 SP1"},
    {{1, 4, 0, 1080}, false, 2, "Windows 95 SP1"},
    {{1, 4, 3, 1081}, false, 3, "Windows 95 OSR2"},
    {{1, 4, 0, 949}, false, 0, "unknown Windows version"},
    {{1, 4, 10, 1998}, false, 4, "Windows 98"},
    {{1, 4, 10, 1999}, false, 5, "Windows 98 SP1"},
    {{1, 4, 10, 2182}, false, 5, "Windows 98 SP1"},
    {{1, 4, 10, 2222}, false, 6, "Windows 98 SE"},
    {{1, 4, 10, 1997}, false, 0, "unknown Windows version"},
    {{1, 4, 10, 0x04000000 | 1998}, false, 4, "Windows 98"},   // only the low 16 bits count
    {{1, 4, 90, 3000}, false, 7, "Windows ME"},
    {{2, 3, 51, 1057}, false, 101, "Windows NT 3.51"},
    {{2, 4, 0, 1381}, false, 102, "Windows NT 4"},
    {{2, 5, 0, 2195}, false, 103, "Windows 2000"},
    {{2, 5, 1, 2600}, false, 104, "Windows XP"},
    {{2, 5, 2, 3790}, false, 105, "Windows 2003"},
    {{2, 5, 2, 3790}, true, 106, "Windows X64"},
    {{2, 6, 0, 6002}, false, 107, "Windows VistaX86"},
    {{2, 6, 0, 6002}, true, 108, "Windows VistaX64"},
    {{2, 6, 1, 7601}, false, 109, "Windows Win7X86"},
    {{2, 6, 1, 7601}, true, 110, "Windows Win7X64"},
    // Later systems take the Windows 7 paths, never the Windows 9x ones.
    {{2, 6, 2, 9200}, false, 109, "Windows Win7X86"},
    {{2, 6, 3, 9600}, true, 110, "Windows Win7X64"},
    {{2, 10, 0, 19045}, true, 110, "Windows Win7X64"},
    {{2, 10, 0, 19045}, false, 109, "Windows Win7X86"},
    {{2, 3, 50, 807}, false, 0, "unknown Windows version"},
    {{3, 5, 0, 0}, false, 201, "Windows CE"},
    {{0, 3, 10, 0}, false, 0, "unknown Windows version"},
};
}  // namespace

TEST(OsVersion, EveryRowOfTheTable)
{
    for (const VersionCase& c : kCases) {
        OsVersionClass cls = ClassifyOsVersion(c.numbers, c.is64);
        // EXPECT lets the loop go on after a failed row, so the streamed version numbers are what
        // identifies that row in the output.
        EXPECT_EQ(cls.code, c.code) << c.numbers.platformId << " " << c.numbers.major << "." << c.numbers.minor
                                    << " build " << c.numbers.build << (c.is64 ? " 64-bit" : "");
        EXPECT_STREQ(cls.name, c.name);
    }
}

TEST(OsVersion, ServicePackTextOnlyForXpAndLater)
{
    // Zeroing leaves the build number at 0, so code 104 below has to follow from platform 2 and
    // version 5.1 without a matching build.
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof info;
    std::strcpy(info.szCSDVersion, "Service Pack 3");
    info.dwPlatformId = 2;
    info.dwMajorVersion = 5;
    info.dwMinorVersion = 1;
    ApplyOsVersion(info, false);
    EXPECT_EQ(g_OsCode, 104);
    EXPECT_EQ(g_OsServicePack, "Service Pack 3");

    // The same structure now reports 5.0 with a new text. The globals still hold the first call's
    // results, so the empty string expected below proves that ApplyOsVersion clears the old text
    // instead of leaving it.
    std::strcpy(info.szCSDVersion, "Service Pack 4");
    info.dwMinorVersion = 0;
    ApplyOsVersion(info, false);
    EXPECT_EQ(g_OsCode, 103);
    EXPECT_EQ(g_OsName, "Windows 2000");
    EXPECT_EQ(g_OsServicePack, "");
}

// The test prefix is pinned to 64-bit Windows 7.
TEST(OsVersion, DetectsTheTestSystemAsWindows7X64)
{
    // The globals keep values from earlier calls, so the test stops here if detection fails rather
    // than compare stale ones.
    ASSERT_EQ(DetectOSVersion(), 1);
    EXPECT_EQ(g_OsCode, 110);
    EXPECT_EQ(g_OsName, "Windows Win7X64");
}
