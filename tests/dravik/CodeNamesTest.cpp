// The code-name exports: every table's first and last code and the codes around them, narrow
// and wide, a buffer one byte short and the last wide slot.
#include "dravik/Dravik.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using Describe = BOOLEAN(DRAVIKAPI*)(DWORD, BYTE, DWORD, void*);

// One code and the name its table gives for it, or null where the table has a gap or ends.
struct NameCase
{
    // Serves the test name alone; the lookup goes through Function.
    const char* Table;
    Describe Function;
    DWORD Code;
    const char* Name;  // null: no name
};

class CodeNames : public ::testing::TestWithParam<NameCase>
{
};

// The fill with '#' tells an untouched buffer from one that was given an empty string: an unknown
// code must answer 0 and write nothing.
TEST_P(CodeNames, NarrowAndWide)
{
    const NameCase& c = GetParam();
    char narrow[128];
    std::memset(narrow, '#', sizeof narrow);
    EXPECT_EQ(c.Function(c.Code, 0, sizeof narrow, narrow), c.Name ? 1 : 0);
    if (!c.Name) {
        EXPECT_EQ(narrow[0], '#');  // untouched
        return;
    }
    EXPECT_STREQ(narrow, c.Name);
    wchar_t wide[64];
    std::wmemset(wide, L'#', 64);
    // The size is in bytes for wide text too: sizeof wide is 128 for 64 slots of two bytes.
    EXPECT_EQ(c.Function(c.Code, 1, sizeof wide, wide), 1);
    // A wide name holds at most 63 characters before its NUL, so the expected text is cut there as
    // well.
    EXPECT_EQ(std::wstring(wide), std::wstring(c.Name, c.Name + std::strlen(c.Name)).substr(0, 63));
    // This holds for short names too: after SUCCESS the last slot must have changed from '#' to
    // NUL.
    EXPECT_EQ(wide[63], L'\0');
}

// The rows probe both sides of each run of codes. The status table has two runs, 0 to 11 and 200
// to 212, so 12, 199 and 213 have no name. A Win32 code such as 5, without the high bit, has none
// in the error table.
INSTANTIATE_TEST_SUITE_P(
    Exports, CodeNames,
    ::testing::Values(
        NameCase{"Error", DravikGetErrorCodeDescription, 0, "SUCCESS"},
        NameCase{"Error", DravikGetErrorCodeDescription, 0x8000000D, "P2P_ERROR_INVALID_DATA"},
        NameCase{"Error", DravikGetErrorCodeDescription, 0x8000065B, "P2P_ERROR_FAILED"},
        NameCase{"Error", DravikGetErrorCodeDescription, 0x800003E8, "P2P_ERROR_NO_ADAPTER"},
        NameCase{"Error", DravikGetErrorCodeDescription, 0x80000405, "P2P_ERROR_LIB_INITIALIZED"},
        NameCase{"Error", DravikGetErrorCodeDescription, 0x80000406, nullptr},
        NameCase{"Error", DravikGetErrorCodeDescription, 0x800003E7, nullptr},
        NameCase{"Error", DravikGetErrorCodeDescription, 5, nullptr},
        NameCase{"SD", DravikGetSDErrorCodeDescription, 0, "P2P_SD_STATUS_SUCCESS"},
        NameCase{"SD", DravikGetSDErrorCodeDescription, 12, "P2P_SD_STATUS_WAIT_FOR_COMEBACK_RSP"},
        NameCase{"SD", DravikGetSDErrorCodeDescription, 13, nullptr},
        NameCase{"Status", DravikGetStatusCodeDescription, 0, "P2P_STATUS_SUCCESS"},
        NameCase{"Status", DravikGetStatusCodeDescription, 11, "P2P_STATUS_FAIL_REJECTED_BY_USER"},
        NameCase{"Status", DravikGetStatusCodeDescription, 12, nullptr},
        NameCase{"Status", DravikGetStatusCodeDescription, 199, nullptr},
        NameCase{"Status", DravikGetStatusCodeDescription, 200, "P2P_STATUS_FAIL_COMMON_CHANNEL_NOT_ARRIVED"},
        NameCase{"Status", DravikGetStatusCodeDescription, 212, "P2P_STATUS_FAIL_SERVICE_DISCOVERY_FAILED"},
        NameCase{"Status", DravikGetStatusCodeDescription, 213, nullptr},
        NameCase{"Status", DravikGetStatusCodeDescription, 0xFFFFFFFF, nullptr}),
    [](const ::testing::TestParamInfo<NameCase>& info) {
        // The table goes into the name because code 0 occurs in all three and test names must be
        // unique: Error00000000, SD00000000.
        char name[64];
        std::snprintf(name, sizeof name, "%s%08lX", info.param.Table, info.param.Code);
        return std::string(name);
    });

TEST(CodeNameBuffers, ANameIsCutToItsBuffer)
{
    // The name has 20 characters, so 21 is the smallest buffer that holds it whole with its NUL.
    char narrow[21];
    std::memset(narrow, '#', sizeof narrow);
    ASSERT_EQ(DravikGetErrorCodeDescription(P2P_ERROR_NO_ADAPTER, 0, 10, narrow), 1);
    EXPECT_STREQ(narrow, "P2P_ERROR");  // its first 9 characters and a NUL
    // The byte just past the stated size of 10 must be left alone.
    EXPECT_EQ(narrow[10], '#');
    ASSERT_EQ(DravikGetErrorCodeDescription(P2P_ERROR_NO_ADAPTER, 0, 20, narrow), 1);
    EXPECT_STREQ(narrow, "P2P_ERROR_NO_ADAPTE");  // one byte short
    ASSERT_EQ(DravikGetErrorCodeDescription(P2P_ERROR_NO_ADAPTER, 0, 21, narrow), 1);
    EXPECT_STREQ(narrow, "P2P_ERROR_NO_ADAPTER");
    wchar_t wide[21];
    std::wmemset(wide, L'#', 21);
    // 41 bytes are 20 slots and an odd byte. The name gets 19 characters and a NUL, and slot 20
    // stays untouched.
    ASSERT_EQ(DravikGetErrorCodeDescription(P2P_ERROR_NO_ADAPTER, 1, 41, wide), 1);  // 20 whole slots
    EXPECT_EQ(std::wstring(wide), L"P2P_ERROR_NO_ADAPTE");
    EXPECT_EQ(wide[20], L'#');
}

}  // namespace
