// Hex, MAC, dotted-address and elapsed-time conversions.
#include "engine/HexText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
// Turns bytes into upper-case text, so a failed comparison prints readable digits.
std::string Hex(const std::vector<uint8_t>& bytes)
{
    std::string out;
    char pair[3];
    for (uint8_t b : bytes) {
        std::snprintf(pair, sizeof pair, "%02X", b);
        out += pair;
    }
    return out;
}
}  // namespace

// The value is plain arithmetic on the character code with no range check: g follows f and gives
// 16, and a space, code 32, less the 48 of the digit 0 gives -16. Callers that need valid digits
// have to check them first.
TEST(HexDigitValue, ReadsEveryCharacterWithoutRejecting)
{
    EXPECT_EQ(HexDigitValue('0'), 0);
    EXPECT_EQ(HexDigitValue('9'), 9);
    EXPECT_EQ(HexDigitValue('a'), 10);
    EXPECT_EQ(HexDigitValue('f'), 15);
    EXPECT_EQ(HexDigitValue('g'), 16);
    EXPECT_EQ(HexDigitValue('A'), 10);
    EXPECT_EQ(HexDigitValue('F'), 15);
    EXPECT_EQ(HexDigitValue(' '), -16);
}

struct HexCase {
    const char* text;
    int outLen;
    // False puts the last pair of the text in the last output byte; true puts it in the first and
    // works backwards through the text, so 0102 comes out as 02 01.
    bool fromStart;
    const char* expected;  // the output bytes as hex
};

class HexToBytesTable : public testing::TestWithParam<HexCase> {};

TEST_P(HexToBytesTable, FillsAsTheKeyFieldsExpect)
{
    const HexCase& c = GetParam();
    std::vector<uint8_t> out(static_cast<size_t>(c.outLen) + 2, 0xEE);  // two guard bytes
    HexToBytes(c.outLen, static_cast<int>(std::strlen(c.text)), out.data(), c.text, c.fromStart);
    EXPECT_EQ(Hex({out.begin(), out.begin() + c.outLen}), c.expected);
    EXPECT_EQ(out[c.outLen], 0xEE) << "wrote past the output";
    EXPECT_EQ(out[c.outLen + 1], 0xEE);
}

// Pairs are formed from the right end, which is why 102 splits into 1 and 02. For zz, 35 * 16 + 35
// is 595, and 595 - 512 leaves 83, or 0x53.
INSTANTIATE_TEST_SUITE_P(Cases, HexToBytesTable, testing::Values(
    HexCase{"0102", 2, false, "0102"},
    HexCase{"0102", 2, true, "0201"},
    HexCase{"0102", 4, false, "00000102"},           // right-aligned, zeros in front
    HexCase{"0102", 4, true, "02010000"},
    HexCase{"010203", 2, false, "0203"},             // output runs out: the last pairs win
    HexCase{"102", 2, false, "0102"},                // odd length: lone first digit is a low digit
    HexCase{"abCD", 2, false, "ABCD"},               // both letter cases
    HexCase{"", 3, false, "000000"},
    HexCase{"1234567890", 5, false, "1234567890"},   // a 40-bit WEP key
    HexCase{"zz", 1, false, "53"}),                  // no rejection: 35 * 16 + 35 kept to 8 bits
    [](const testing::TestParamInfo<HexCase>& info) {
        const HexCase& c = info.param;
        return std::string(*c.text ? c.text : "empty") + "_into" + std::to_string(c.outLen) +
               (c.fromStart ? "_fromStart" : "");
    });

TEST(HexTextToBytes, IsTheRightAlignedConversion)
{
    uint8_t out[3];
    HexTextToBytes("A0B", 3, out, 3);
    EXPECT_EQ(Hex({out, out + 3}), "000A0B");
}

// The first argument is the number of digits to write. Ten digits from two bytes need six zeros in
// front; four digits from three bytes keep 02AB. With five, the odd place is a zero, not the low
// digit of the byte 01 that was dropped. The x fill proves that the terminator is written.
TEST(BytesToHex, PadsOnTheLeftAndKeepsTheLastBytes)
{
    const uint8_t bytes[] = {0x01, 0x02, 0xAB};
    char out[16];
    std::memset(out, 'x', sizeof out);
    BytesToHex(10, bytes, out, 2);
    EXPECT_STREQ(out, "0000000102");
    BytesToHex(4, bytes, out, 3);
    EXPECT_STREQ(out, "02AB");
    BytesToHex(5, bytes, out, 3);  // odd length: a lone leading '0'
    EXPECT_STREQ(out, "002AB");
}

TEST(MacToText, UpperCasePairsJoinedByColons)
{
    const uint8_t mac[6] = {0x00, 0x0A, 0xFF, 0x12, 0xab, 0x01};
    char text[18];
    std::memset(text, 'x', sizeof text);
    MacToText(mac, text);
    EXPECT_STREQ(text, "00:0A:FF:12:AB:01");
}

struct DottedCase {
    const char* text;
    uint8_t expected[4];
};

// The 0xEE fill shows which bytes are left alone. 300 less 256 gives 44; three dots give three
// zeros, and the empty part before the first dot is not written.
TEST(ParseDottedAddress, ReadsPartsFromTheRight)
{
    const DottedCase cases[] = {
        {"192.168.159.1", {192, 168, 159, 1}},
        {"10.0.0.254", {10, 0, 0, 254}},
        {"1.2", {0xEE, 0xEE, 1, 2}},          // fewer parts keep the leading bytes
        {"300.1.1.1", {44, 1, 1, 1}},         // decimal value kept to 8 bits
        {"a.b.c.d", {0, 0, 0, 0}},            // no digits read as 0
        {"1.2.3.4.5", {2, 3, 4, 5}},          // only four parts are taken
        {"", {0xEE, 0xEE, 0xEE, 0xEE}},
        {"...", {0xEE, 0, 0, 0}},
    };
    for (const DottedCase& c : cases) {
        uint8_t out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
        ParseDottedAddress(out, c.text);
        EXPECT_EQ(Hex({out, out + 4}), Hex({c.expected, c.expected + 4})) << c.text;
    }
}

TEST(FormatElapsedSeconds, HoursAreNotLimited)
{
    char out[32];
    EXPECT_EQ(FormatElapsedSeconds(0, out, sizeof out), 8);
    EXPECT_STREQ(out, "00:00:00");
    FormatElapsedSeconds(3 * 3600 + 25 * 60 + 7, out, sizeof out);
    EXPECT_STREQ(out, "03:25:07");
    EXPECT_EQ(FormatElapsedSeconds(100 * 3600 + 59, out, sizeof out), 9);
    EXPECT_STREQ(out, "100:00:59");
    FormatElapsedSeconds(100 * 3600, out, 4);  // a short buffer is cut, terminated
    EXPECT_STREQ(out, "100");
}
