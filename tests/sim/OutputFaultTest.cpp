// Faults that shape what a call writes, each form read back by a small caller: adapter
// lists beyond 50 names without NUL, short MAC texts, a link quality of -1 while linked,
// survey bytes of any pattern, WPS credentials of any field values, scripted status
// sequences, and the records of Pendrask, Ostrel and Vimbury.
#include "tests/sim/SimFixture.h"

#include "engine/Ostrel.h"
#include "engine/Pendrask.h"
#include "engine/Vimbury.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The tests below compare against these values: signal 64, the connection name, the adapter name
// and the eight letters of "CafeOpen", which one test overwrites in part. Changing one means
// changing the expectations too.
const char kLinkedScenario[] = R"INI(
[Adapter1]
Name={11111111-2222-3333-4444-555555555555}
[Network1]
Ssid=CafeOpen
Bssid=00:1A:2B:3C:00:01
Signal=64
Security=open
[Connection1]
Name=Local Area Connection
[CaCert1]
Name=Root
Url=ca://root
)INI";

class OutputFaultTest : public SimTest
{
protected:
    const char* Scenario() const override { return kLinkedScenario; }
    static void Step(const char* function, int mode, int count, int value, const std::string& outputs)
    {
        ASSERT_TRUE(Sim_AddFaultStep(function, mode, count, value, outputs.c_str())) << LastError();
    }
    static std::string LastError()
    {
        char text[512] = {};
        Sim_GetLastError(text, sizeof text);
        return text;
    }
    // Sets type, privacy and authentication to suit the open network first and names the SSID
    // last, so the link is made with those settings in place.
    static void LinkCafe()
    {
        QV_SetNetworkType(1);
        QV_SetPrivacy(0, 64);
        QV_SetAuthenticaionMode(0);
        QV_SetSSID("CafeOpen");
    }
};

TEST_F(OutputFaultTest, AnAdapterListCanCountAboveFiftyWithNamesWithoutTerminator)
{
    // Two hex digits make one byte, so 50 times "41" gives 100 digits and 50 bytes.
    std::string name;
    for (int i = 0; i < 50; ++i)
        name += "41";  // 50 bytes of 'A', no NUL
    Step("QV_GetAdapterList", SIM_FAULT_RETURN, 1, 51, "list.Count=51;list.Names[0]=hex:" + name);
    // Two bytes more than the 15054 the call may use. They keep 0xCC, so a write past the end
    // shows at index 15054.
    std::vector<unsigned char> buffer(15056, 0xCC);
    std::memset(buffer.data(), 0, 15054);
    EXPECT_EQ(QV_GetAdapterList(buffer.data(), 0), 51);
    const AdapterList* list = reinterpret_cast<const AdapterList*>(buffer.data());
    EXPECT_EQ(list->Count, 51u);
    // The length is given because the name has no NUL to stop at; a plain C string read would run
    // on into the bytes that follow.
    EXPECT_EQ(std::string(list->Names[0], 50), std::string(50, 'A'));
    EXPECT_EQ(list->Names[1][0], '\0');
    EXPECT_STREQ(list->DriverNames[0], "QVX5523.NDI") << "the rest as the stand-in wrote it";
    EXPECT_EQ(buffer[15054], 0xCC);
    // Once only.
    std::memset(buffer.data(), 0, 15054);
    // The step covered one call, so the count is that of the single adapter again. The buffer was
    // cleared first, so no 'A' of the earlier answer can remain.
    EXPECT_EQ(QV_GetAdapterList(buffer.data(), 0), 1);
    EXPECT_STREQ(list->Names[0], "{11111111-2222-3333-4444-555555555555}");
}

TEST_F(OutputFaultTest, AMacTextCanBeShorterThanSeventeenCharacters)
{
    // The field is zeroed first and then gets its 8 characters, so no tail of the normal
    // 17-character address stays behind them. The count of -1 makes both calls in the loop answer
    // alike.
    Step("QV_GetMacAddressString", SIM_FAULT_NONE, -1, 0, "text=zero;text=\"00:0C:43\"");
    char text[33];
    for (int call = 0; call < 2; ++call) {
        std::memset(text, 'x', sizeof text);
        QV_GetMacAddressString(text);
        EXPECT_STREQ(text, "00:0C:43");
        EXPECT_EQ(text[17], 0) << "zeroed up to its 18 bytes";
        // Index 18 lies just past 17 characters and a NUL. It keeps its 'x', so the zeroing stops
        // at the field's end although the caller's buffer is longer.
        EXPECT_EQ(text[18], 'x');
    }
}

TEST_F(OutputFaultTest, TheLinkQualityCanBeMinusOneWhileLinked)
{
    LinkCafe();
    // Only the two written values are scripted. The next call reports the network's signal of 64
    // again and the link state stays 1, so the fault doesn't touch the connection.
    Step("QV_GetStatusSignalInfo", SIM_FAULT_NONE, 1, 0, "strength=-1;link=-1");
    int strength = 0, link = 0;
    QV_GetStatusSignalInfo(&strength, &link);
    EXPECT_EQ(strength, -1);
    EXPECT_EQ(link, -1);
    QV_GetStatusSignalInfo(&strength, &link);
    EXPECT_EQ(strength, 64);
    EXPECT_EQ(State(0, "link.state"), "1");
}

TEST_F(OutputFaultTest, SurveyEntriesCanHoldAnyBytePattern)
{
    // An entry has 328 bytes, so 656 digits fill one completely.
    std::string raw(2 * 328, 'F');  // a whole entry of 0xFF bytes
    // The scenario has one network, yet the call returns 3. Entry 0 is the real one with two
    // fields changed, entry 1 is replaced as a whole, and entry 2 gets a single field.
    Step("QV_SiteSurveyEx", SIM_FAULT_RETURN, 1, 3,
         "entries[0].Privacy=2;entries[0].Ssid=hex:41424344;entries[1]=hex:" + raw + ";entries[2].NetworkType=7");
    std::vector<SiteSurveyEntry> entries(100);
    EXPECT_EQ(QV_SiteSurveyEx(entries.data(), 0), 3);
    EXPECT_EQ(entries[0].Privacy, 2);
    // Hex output adds no NUL: 41424344 replaces "Cafe" with "ABCD" and leaves "Open" standing.
    EXPECT_EQ(std::string(entries[0].Ssid, 8), std::string("ABCDOpen", 8)) << "written over \"CafeOpen\"";
    EXPECT_EQ(entries[0].Signal, 64);
    EXPECT_EQ(entries[1].Privacy, 0xFF);
    EXPECT_EQ(entries[1].OfferedCombos, 0xFFFFFFFFu);
    EXPECT_EQ(entries[2].NetworkType, 7);
}

// One credential to script and the values expected back. Outputs holds only what differs from the
// base text in the test, so a row that doesn't set the types expects 1 and 1 from that base.
struct CredentialForm
{
    const char* Name;
    const char* Outputs;
    uint32_t Auth, Enc;
    uint16_t KeyIndex;
    int32_t KeySize;
};

TEST_F(OutputFaultTest, AWpsCredentialCanCarryAnyFieldValues)
{
    const CredentialForm forms[] = {
        {"mixed types", "credential.AuthenticationType=0x22;credential.EncryptionType=0x0C", 0x22, 0x0C, 0, 0},
        {"index 4", "credential.NetworkKeyIndex=4", 1, 1, 4, 0},
        {"index 1000", "credential.NetworkKeyIndex=1000", 1, 1, 1000, 0},
        {"size 10", "credential.WepKeySize=10", 1, 1, 0, 10},
        {"size 26", "credential.WepKeySize=26", 1, 1, 0, 26},
        {"size 17", "credential.WepKeySize=17", 1, 1, 0, 17},
    };
    for (const CredentialForm& f : forms) {
        SCOPED_TRACE(f.Name);
        Sim_SetFault("QV_WSC_Connect", SIM_FAULT_NONE, 0, 0);
        // The row's own assignments come last and so win over the base. For "mixed types",
        // AuthenticationType is set to 1 and then to 0x22, and 0x22 is read back.
        Step("QV_WSC_Connect", SIM_FAULT_RETURN, 1, 1, std::string("credential=zero;credential.Ssid=\"CafeOpen\";") +
                                                         "credential.AuthenticationType=1;credential.EncryptionType=1;" +
                                                         f.Outputs);
        WpsCredential cred;
        // Filled with a pattern so that an expected 0, such as the key index of "size 10", must
        // have been written by the call; an untouched index would read 0xCCCC.
        std::memset(&cred, 0xCC, sizeof cred);
        unsigned status = 0;
        char name[33] = {};
        ASSERT_EQ(QV_WSC_Connect(&cred, &status, name), 1);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(cred.Ssid)), "CafeOpen");
        EXPECT_EQ(cred.AuthenticationType, f.Auth);
        EXPECT_EQ(cred.EncryptionType, f.Enc);
        EXPECT_EQ(cred.NetworkKeyIndex, f.KeyIndex);
        EXPECT_EQ(cred.WepKeySize, f.KeySize);
    }
    // A pass phrase that fills its 65 bytes without NUL.
    Step("QV_WSC_Connect", SIM_FAULT_RETURN, 1, 1, "credential.NetworkKey=hex:" + std::string(130, '4'));
    WpsCredential cred{};
    unsigned status;
    char name[33];
    QV_WSC_Connect(&cred, &status, name);
    // 130 digits of '4' make 65 bytes of 0x44, the letter 'D'. The length is explicit because the
    // field has no room left for a NUL.
    EXPECT_EQ(std::string(cred.NetworkKey, 65), std::string(65, 'D'));
}

TEST_F(OutputFaultTest, WpsStatusesFollowTheirScript)
{
    // Statuses to be reported by successive calls, in order.
    struct Sequence
    {
        const char* Name;
        std::vector<unsigned> Statuses;
    };
    const Sequence sequences[] = {
        {"enrollee", {0, 0, 1, 5}},
        {"registrar finished", {678}},
        {"out of the space", {42, 677, 679}},
    };
    QV_Debug_Methodflag(1);
    QV_WPS("11111111");  // a run that would never complete by itself
    for (const Sequence& s : sequences) {
        SCOPED_TRACE(s.Name);
        for (unsigned status : s.Statuses)
            Step("QV_WSC_Connect", SIM_FAULT_RETURN, 1, 0, "status=" + std::to_string(status));
        // The whole sequence is queued before the first call, so this also proves that waiting
        // steps are used in the order they were added. For "enrollee", four calls give 0, 0, 1 and
        // 5.
        for (unsigned expected : s.Statuses) {
            WpsCredential cred{};
            // A start value that no sequence contains; with 0 here, a status of 0 would pass even
            // if the call wrote nothing.
            unsigned status = 12345;
            char name[33];
            EXPECT_EQ(QV_WSC_Connect(&cred, &status, name), 0);
            EXPECT_EQ(status, expected);
        }
    }
    // The overlap check answers in sequence too.
    Step("QV_Check_Session_Overlap", SIM_FAULT_RETURN, 2, 0, "");
    Step("QV_Check_Session_Overlap", SIM_FAULT_RETURN, 1, 1, "");
    EXPECT_EQ(QV_Check_Session_Overlap(), 0);
    EXPECT_EQ(QV_Check_Session_Overlap(), 0);
    EXPECT_EQ(QV_Check_Session_Overlap(), 1);
    EXPECT_EQ(QV_Check_Session_Overlap(), 0) << "the script is spent";
}

// Texts that fill their whole field without NUL, as a caller meets them: a survey SSID,
// the link's SSID, names of 128 bytes from Vimbury, a CA URL of 100 characters.
TEST_F(OutputFaultTest, TextsCanFillTheirWholeFieldWithoutTerminator)
{
    // One text field to overfill. Place is the name used in the script, Size its full length in
    // bytes, and Read makes the call with new buffers and returns exactly that many bytes, whether
    // or not a NUL is among them.
    struct Form
    {
        const char* Function;
        const char* Place;
        size_t Size;
        std::function<std::string()> Read;  // the bytes the caller finds at the place
    };
    const Form forms[] = {
        {"QV_SiteSurveyEx", "entries[0].Ssid", 33,
         [] {
             std::vector<SiteSurveyEntry> entries(100);
             QV_SiteSurveyEx(entries.data(), 0);
             return std::string(entries[0].Ssid, 33);
         }},
        {"QV_GetSSID", "ssid", 33,
         [] {
             // Zeroed on each call, so the second read can't find the 'D' bytes of the first. The
             // other readers start from cleared texts for the same reason.
             char ssid[40] = {};
             QV_GetSSID(ssid);
             return std::string(ssid, 33);
         }},
        {"QV_GetStatusLinkInfo", "ssid", 33,
         [] {
             int state, type;
             char ssid[40] = {};
             unsigned char bssid[6];
             QV_GetStatusLinkInfo(&state, &type, ssid, bssid);
             return std::string(ssid, 33);
         }},
        {"VimburyOrd1", "entries[0].ConnectionName", 128,
         [] {
             IcsConnectionEntry entries[10] = {};
             int count = 0;
             VimburyOrd1("{11111111-2222-3333-4444-555555555555}", entries, &count, 1);
             return std::string(entries[0].ConnectionName, 128);
         }},
        {"VimburyOrd1", "entries[0].DeviceName", 128,
         [] {
             IcsConnectionEntry entries[10] = {};
             int count = 0;
             VimburyOrd1("{11111111-2222-3333-4444-555555555555}", entries, &count, 1);
             return std::string(entries[0].DeviceName, 128);
         }},
        {"VimburyOrd4", "name", 128,
         [] {
             char name[128] = {};
             VimburyOrd4(name, sizeof name);
             return std::string(name, 128);
         }},
        {"Get_Hi_Speed_Adapter", "name", 128,
         [] {
             char info[32], name[128] = {};
             Get_Hi_Speed_Adapter(info, name);
             return std::string(name, 128);
         }},
        {"QV_Get_Cert_CA_URL", "url", 100,
         [] {
             char url[100] = {};
             int length = sizeof url;
             // The list result is passed on as the certificate to look up, and the length goes in
             // as the buffer size of 100. The scripted URL takes all of it, with no place for a
             // NUL.
             QV_Get_Cert_CA_URL(QV_Get_Cert_CA_List(), url, &length);
             return std::string(url, 100);
         }},
    };
    // The forms that read the link's SSID need a connection. It is made once, before the loop, and
    // serves all of them.
    LinkCafe();
    for (const Form& f : forms) {
        SCOPED_TRACE(std::string(f.Function) + " " + f.Place);
        // Twice the size in digits, for example 66 digits for an SSID field of 33 bytes. One call
        // is covered, so the first Read must find only 'D' and the second must not.
        Step(f.Function, SIM_FAULT_NONE, 1, 0, std::string(f.Place) + "=hex:" + std::string(2 * f.Size, '4'));
        EXPECT_EQ(f.Read(), std::string(f.Size, 'D'));
        EXPECT_NE(f.Read(), std::string(f.Size, 'D')) << "once only";
    }
}

TEST_F(OutputFaultTest, PinsCanComeShort)
{
    // Zeroing first removes the rest of the generated PIN behind the four digits. The last of the
    // ten bytes keeps its 'x', so the call stays within the first nine.
    Step("QV_GEN_PIN", SIM_FAULT_NONE, 1, 0, "pin=zero;pin=\"1234\"");
    char pin[10];
    std::memset(pin, 'x', sizeof pin);
    QV_GEN_PIN(pin);
    EXPECT_STREQ(pin, "1234");
    EXPECT_EQ(pin[9], 'x');
}

TEST_F(OutputFaultTest, TheRecordsOfTheOtherLibrariesCanBeShaped)
{
    Step("GetDeviceInfo", SIM_FAULT_NONE, 1, 0, "record.NicGuid=zero");
    // The first call returns a record with its NicGuid blanked, the second the normal one, so the
    // scripted change isn't carried over.
    EXPECT_STREQ(static_cast<const PendraskDeviceInfo*>(GetDeviceInfo(1))->NicGuid, "");
    EXPECT_STREQ(static_cast<const PendraskDeviceInfo*>(GetDeviceInfo(1))->NicGuid,
                 "{11111111-2222-3333-4444-555555555555}");

    unsigned char mac[6];
    // GetIpInformation looks its adapter up by MAC address, so the real one is fetched first.
    QV_GetMacAddress(mac);
    Step("GetIpInformation", SIM_FAULT_NONE, 1, 0,
         "record.Ip=\"192.168.000.001\";record.Ip2=\"10.0.0.9\";record.Selector=\"Alternate\"");
    OstrelIpRecord record{};
    ASSERT_EQ(GetIpInformation(mac, &record), 1);
    EXPECT_STREQ(record.Ip, "192.168.000.001");
    EXPECT_STREQ(record.Ip2, "10.0.0.9");
    EXPECT_STREQ(record.Selector, "Alternate");
    EXPECT_STREQ(record.Mask, "0.0.0.0");

    // The reported count is changed without regard to the array: 15 exceeds its 10 entries and -1
    // is no count at all. Only entry 1 is written by the script, and entry 0 stays the scenario's
    // connection. The return value stays 1, as SIM_FAULT_NONE leaves it alone.
    for (int count : {15, -1}) {
        Step("VimburyOrd1", SIM_FAULT_NONE, 1, 0, "count=" + std::to_string(count) + ";entries[1].ConnectionName=\"1394 Net\"");
        IcsConnectionEntry entries[10] = {};
        int written = 0;
        ASSERT_EQ(VimburyOrd1("{11111111-2222-3333-4444-555555555555}", entries, &written, 1), 1);
        EXPECT_EQ(written, count);
        EXPECT_STREQ(entries[0].ConnectionName, "Local Area Connection");
        EXPECT_STREQ(entries[1].ConnectionName, "1394 Net");
    }

    Step("EnumDevicesChange", SIM_FAULT_NONE, 1, 0, "selected=1;unplugged=1");
    // Both start at 0, so the 1s checked below come from the call.
    unsigned char selected = 0, unplugged = 0;
    EXPECT_EQ(EnumDevicesChange("{11111111-2222-3333-4444-555555555555}", 0x0007, 0, &selected, &unplugged), 1);
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(unplugged, 1);
}

TEST_F(OutputFaultTest, AFailingCallWritesNothingAndBadScriptsAreRefused)
{
    // With SIM_FAULT_FAIL the call returns 0 and the text scripted beside it is not written.
    Step("QV_GetMacAddressString", SIM_FAULT_FAIL, 1, 0, "text=\"00\"");
    char text[33] = "unchanged";
    EXPECT_EQ(QV_GetMacAddressString(text), 0);
    EXPECT_STREQ(text, "unchanged");

    // The text has 34 characters, too long for the name field, for which callers here pass 33
    // bytes. A refused step leaves a message for LastError.
    EXPECT_FALSE(Sim_AddFaultStep("QV_WSC_Connect", SIM_FAULT_NONE, 1, 0, "name=\"0123456789012345678901234567890123\""));
    EXPECT_NE(LastError(), "");
    // Refused because the function has no output of that name.
    EXPECT_FALSE(Sim_AddFaultStep("QV_Rescan", SIM_FAULT_NONE, 1, 0, "nothing=1"));
    WpsCredential cred{};
    unsigned status = 0;
    char name[33] = {};
    // The refused step must not have been queued in part: the call gives its normal 0 and leaves
    // the name empty.
    EXPECT_EQ(QV_WSC_Connect(&cred, &status, name), 0);
    EXPECT_STREQ(name, "");
}

}  // namespace
