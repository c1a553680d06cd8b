// Fault scripts: the outputs texts that say what a call's output arguments receive (never
// past their stated sizes), and the steps that take over one after another.
#include "sim/Outputs.h"
#include "sim/World.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// One row names an argument, the outputs text for it and the bytes that must then stand from
// offset At on. The test compares the whole buffer, so a row also claims that each byte outside
// that run stays untouched.
struct Shape
{
    const char* Function;
    const char* Argument;
    const char* Outputs;
    size_t At;              // where the bytes land
    // The length counts as much as the content: a four-byte number lists its zero bytes too, and
    // quoted text lists its closing NUL, while hex gives just the bytes written.
    std::vector<uint8_t> Bytes;
};

// Numbers land low byte first, so 678, which is 0x2A6, becomes A6 02 00 00. Array places are base
// plus index times element size: WepKeys[2] is 109 + 2 * 26 = 161, and entries[99].Privacy is 99 *
// 328 + 42 = 32514.
const Shape kShapes[] = {
    {"QV_WSC_Connect", "status", "status=5", 0, {5, 0, 0, 0}},
    {"QV_WSC_Connect", "status", "status=678", 0, {0xA6, 0x02, 0, 0}},
    {"QV_GetStatusSignalInfo", "strength", "strength=-1", 0, {0xFF, 0xFF, 0xFF, 0xFF}},
    {"QV_WSC_Connect", "credential", "credential.AuthenticationType=0x22", 36, {0x22, 0, 0, 0}},
    {"QV_WSC_Connect", "credential", "credential.NetworkKeyIndex=1000", 216, {0xE8, 0x03}},
    {"QV_WSC_Connect", "credential", "credential.WepKeySize=17", 220, {17, 0, 0, 0}},
    {"QV_WSC_Connect", "credential", "credential.WepKeys[2]=hex:0102030405", 109 + 52, {1, 2, 3, 4, 5}},
    {"QV_GetAdapterList", "list", "list.Count=51", 0, {51, 0, 0, 0}},
    {"QV_GetAdapterList", "list", "list.Names[49]=\"{X}\"", 10054 + 49 * 50, {'{', 'X', '}', 0}},
    {"QV_GetAdapterList", "list", "list.Disabled[3]=1", 10007, {1}},
    {"QV_SiteSurveyEx", "entries", "entries[99].Privacy=0xFF", 99 * 328 + 42, {0xFF}},
    {"QV_SiteSurveyEx", "entries", "entries[1]@43=hex:A1B2", 328 + 43, {0xA1, 0xB2}},
    {"QV_GetMacAddressString", "text", "text=\"00:0C\"", 0, {'0', '0', ':', '0', 'C', 0}},
    {"QV_GetMacAddressString", "text", "text=\"a\\x22b\\\\\"", 0, {'a', '"', 'b', '\\', 0}},
    {"GetIpInformation", "record", "record.Selector=\"Alt; set\"", 512, {'A', 'l', 't', ';', ' ', 's', 'e', 't', 0}},
    {"EnumDevicesChange", "unplugged", "unplugged=1", 0, {1}},
    {"VimburyOrd1", "count", "count=-1", 0, {0xFF, 0xFF, 0xFF, 0xFF}},
    {"VimburyOrd1", "entries", "entries[9].Status=7", 9 * 268 + 260, {7, 0, 0, 0}},
    {"GetDeviceInfo", "record", "record.NicGuid=zero", 2184, std::vector<uint8_t>(50, 0)},
};

TEST(Outputs, EachPlaceAndValueFormLandsWhereItSays)
{
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.Outputs);
        size_t size = sim::OutputSize(s.Function, s.Argument);
        ASSERT_GT(size, 0u);
        EXPECT_EQ(sim::CheckOutputs(s.Function, s.Outputs), "");
        // The 16 bytes past the stated size are a guard: ApplyOutputs is told size, not the
        // vector's length, so an overrun changes a 0xCC there and fails the comparison below.
        std::vector<uint8_t> buffer(size + 16, 0xCC);
        sim::ApplyOutputs(s.Function, s.Outputs, s.Argument, buffer.data(), size);
        for (size_t i = 0; i < buffer.size(); ++i) {
            bool inside = i >= s.At && i < s.At + s.Bytes.size();
            // An assertion that ends the test at the first wrong byte, as a misplaced value would
            // otherwise report a failure for a great many bytes.
            ASSERT_EQ(buffer[i], inside ? s.Bytes[i - s.At] : 0xCC) << "byte " << i;
        }
    }
}

TEST(Outputs, ItemsApplyInOrderToTheirOwnArgumentOnly)
{
    // Items are separated by a semicolon or by a newline, and both occur here. The order matters:
    // with the zero item after the key, it would wipe the key again.
    const char* outputs = "credential=zero; credential.NetworkKey=hex:41424344; status=13\nname=\"Home\"";
    std::vector<uint8_t> credential(224, 0xCC), status(4, 0xCC), name(33, 0xCC);
    sim::ApplyOutputs("QV_WSC_Connect", outputs, "credential", credential.data(), credential.size());
    sim::ApplyOutputs("QV_WSC_Connect", outputs, "status", status.data(), status.size());
    sim::ApplyOutputs("QV_WSC_Connect", outputs, "name", name.data(), name.size());
    // The hex item writes four bytes at offset 44 and no NUL, so the fifth byte is 0 just because
    // the zero item ran before it.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&credential[44]), 5), std::string("ABCD\0", 5))
        << "a key without NUL (hex), in a zeroed credential";
    EXPECT_EQ(credential[0], 0);
    EXPECT_EQ(status, (std::vector<uint8_t>{13, 0, 0, 0}));
    EXPECT_STREQ(reinterpret_cast<char*>(name.data()), "Home");
    // "Home" and its NUL take bytes 0 to 4; byte 5 shows that the rest of the field is not padded.
    EXPECT_EQ(name[5], 0xCC);
}

TEST(Outputs, AFullSizeValueStopsAtTheCallersSmallerBuffer)
{
    std::vector<uint8_t> text(12, 0xCC);
    // The buffer has 12 bytes but the call states 8, and zero stands for the argument's full size.
    // The last four bytes must keep their filler.
    sim::ApplyOutputs("QV_CertUrlWin32String", "text=zero", "text", text.data(), 8);
    EXPECT_EQ(text, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0xCC, 0xCC, 0xCC, 0xCC}));
    sim::ApplyOutputs("QV_CertUrlWin32String", "text=zero", "text", nullptr, 8);  // nothing to write to
}

TEST(Outputs, TextsThatDoNotFitOrNameNothingAreRefused)
{
    // Several rows sit just past a limit: 4294967296 is 2^32 for a 32-bit field, 65536 is 2^16 for
    // a 16-bit one, and five bytes at offset 220 end at 225 in a credential of 224. The others
    // have unknown names, a missing or wrong index, no value, an odd count of hex digits or an
    // open quote.
    const std::pair<const char*, const char*> bad[] = {
        {"QV_WSC_Connect", "colour=5"},
        {"QV_WSC_Connect", "credential.Colour=5"},
        {"QV_WSC_Connect", "status=4294967296"},
        {"QV_WSC_Connect", "status=five"},
        {"QV_WSC_Connect", "credential.NetworkKeyIndex=65536"},
        {"QV_WSC_Connect", "name=\"0123456789012345678901234567890123\""},
        {"QV_WSC_Connect", "credential.Ssid=hex:" "00000000000000000000000000000000000000000000000000000000000000000000"},
        {"QV_WSC_Connect", "credential@224=hex:00"},
        {"QV_WSC_Connect", "credential@220=hex:0000000000"},
        {"QV_WSC_Connect", "credential.WepKeys[4]=zero"},
        {"QV_WSC_Connect", "credential.Ssid[0]=1"},
        {"QV_WSC_Connect", "status"},
        {"QV_WSC_Connect", "name=hex:ABC"},
        {"QV_WSC_Connect", "name=\"open"},
        {"QV_SiteSurveyEx", "entries[100].Privacy=1"},
        {"QV_SiteSurveyEx", "entries.Privacy=1"},
        {"QV_Rescan", "x=1"},
    };
    for (auto [function, outputs] : bad)
        EXPECT_NE(sim::CheckOutputs(function, outputs), "") << function << " " << outputs;
}

class FaultScript : public ::testing::Test
{
protected:
    void SetUp() override { sim::ClearWorld(*w, 1000); }
    // gtest builds a new fixture object for each test, so steps queued by one test cannot reach
    // the next.
    std::unique_ptr<sim::World> w = std::make_unique<sim::World>();
};

TEST_F(FaultScript, StepsTakeOverOneAfterAnother)
{
    // The WPS page's run: 0, 0, 1, 5 for one call each, then the credential for good.
    for (int status : {0, 0, 1, 5})
        ASSERT_EQ(sim::AddFaultStep(*w, "QV_WSC_Connect", true, sim::kFaultReturn, 1, 0,
                                    "status=" + std::to_string(status)),
                  "");
    // A count of -1 never runs out, so this step has to come last: one appended behind it would
    // not get its turn.
    ASSERT_EQ(sim::AddFaultStep(*w, "QV_WSC_Connect", true, sim::kFaultReturn, -1, 1, "credential.WepKeySize=26"), "");
    std::vector<std::string> seen;
    // Seven calls are the four single steps and then three takes of the endless one, which shows
    // that it repeats.
    for (int call = 0; call < 7; ++call) {
        sim::FaultAction a = sim::TakeFaultStep(*w, "QV_WSC_Connect");
        seen.push_back(std::to_string(a.Value) + " " + a.Outputs);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"0 status=0", "0 status=0", "0 status=1", "0 status=5",
                                               "1 credential.WepKeySize=26", "1 credential.WepKeySize=26",
                                               "1 credential.WepKeySize=26"}));
    // Replacing starts the script anew; a spent one ends.
    ASSERT_EQ(sim::AddFaultStep(*w, "QV_WSC_Connect", false, sim::kFaultFail, 2, 7, ""), "");
    // Each take uses up one of the step's two calls, so this line and the next check different
    // halves of the same step, and the third take finds nothing.
    EXPECT_EQ(sim::TakeFaultStep(*w, "QV_WSC_Connect").Mode, sim::kFaultFail);
    EXPECT_EQ(sim::TakeFaultStep(*w, "QV_WSC_Connect").Value, 7);
    EXPECT_EQ(sim::TakeFaultStep(*w, "QV_WSC_Connect").Mode, sim::kFaultNone);
    EXPECT_EQ(sim::FindFault(*w, "QV_WSC_Connect"), nullptr);
}

TEST_F(FaultScript, RefusedStepsChangeNothing)
{
    // The text is checked when the step is added, not when a call takes it, so a bad script fails
    // at once.
    EXPECT_NE(sim::AddFaultStep(*w, "QV_WSC_Connect", true, sim::kFaultReturn, 1, 0, "status=x"), "");
    EXPECT_NE(sim::AddFaultStep(*w, "QV_WSC_Connect", true, 9, 1, 0, ""), "");
    EXPECT_NE(sim::AddFaultStep(*w, std::string(60, 'F').c_str(), true, sim::kFaultFail, 1, 0, ""), "");
    // None of the refusals may leave an entry behind, not even one without steps.
    EXPECT_EQ(sim::FindFault(*w, "QV_WSC_Connect"), nullptr);
    for (int i = 0; i < sim::kMaxFaultSteps; ++i)
        ASSERT_EQ(sim::AddFaultStep(*w, "QV_Rescan", true, sim::kFaultFail, 1, i, ""), "");
    EXPECT_EQ(sim::AddFaultStep(*w, "QV_Rescan", true, sim::kFaultFail, 1, 99, ""), "no room for another step");
}

TEST_F(FaultScript, LongOutputTextsReuseTheRoomOfSpentSteps)
{
    // Each step carries a whole survey entry as hex; far more than the text room over time.
    std::string entry = "entries[0]=hex:" + std::string(2 * 328, 'A');
    // One entry is 15 + 656 = 671 characters, so 200 rounds store 134200 in all. That fits only if
    // the room of a taken step is used again.
    for (int round = 0; round < 200; ++round) {
        ASSERT_EQ(sim::AddFaultStep(*w, "QV_SiteSurveyEx", true, sim::kFaultNone, 1, 0, entry), "") << round;
        sim::FaultAction a = sim::TakeFaultStep(*w, "QV_SiteSurveyEx");
        ASSERT_EQ(a.Outputs, entry);
    }
    // Now two steps wait together. Making room for the long text must not damage the short one,
    // which is still to be taken.
    ASSERT_EQ(sim::AddFaultStep(*w, "QV_SiteSurveyEx", true, sim::kFaultNone, 1, 0, "entries[1].Signal=7"), "");
    ASSERT_EQ(sim::AddFaultStep(*w, "QV_SiteSurveyEx", true, sim::kFaultNone, 1, 0, entry), "");
    EXPECT_EQ(sim::TakeFaultStep(*w, "QV_SiteSurveyEx").Outputs, "entries[1].Signal=7");
    EXPECT_EQ(sim::TakeFaultStep(*w, "QV_SiteSurveyEx").Outputs, entry);
}

}  // namespace
