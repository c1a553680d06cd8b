// Dravik.dll as its caller sees it, end to end beside the stand-ins (ctest runs each case in a
// process of its own): the export table, every export's answer before, during and after a
// start, the start and shut-down on the default scenario with their driver commands and
// notifications, the port cases of the start, and loading and unloading.
#include "tests/dravik/DravikCaller.h"
#include "tests/dravik/TestWorld.h"
#include "tests/support/GuidText.h"
#include "tests/support/PeFile.h"

#include <gtest/gtest.h>
#include <wlanapi.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// What start sends on the default scenario: the port search (device, client, GO), the port
// dump, the defaults with the WPS binding, the addresses and the device port's channel list.
const std::vector<std::string> kStartRequests = {
    "1 80200001 16 - 0", "1 8020000D 16 - 0",                           // device port
    "1 80200001 16 - 0", "1 8020000D 16 - 0", "2 80200001 16 - 0",      // client port
    "2 8020000D 16 - 0", "3 80200001 16 - 0", "3 8020000D 16 - 0",
    "1 80200010 16 - 0", "2 80200010 16 - 0", "2 80200001 16 - 0",      // GO port
    "1 8020000D 16 - 0", "2 8020000D 16 - 0", "3 8020000D 16 - 0",      // the dump
    "3 8020000D 16 - 0", "2 8020000D 16 - 0",                           // bands of client and GO
    "1 80200000 20 01000B240E 0", "2 80200000 20 01000B240E 0", "3 80200000 20 01000B240E 0",
    "2 80200010 16 - 0", "2 80200019 20 020C43305271 0", "1 80200019 20 020C43305271 0",
    "1 80200023 16 - 0", "2 80200022 20 020C43305270 0", "3 80200022 20 020C43305270 0",
    "1 00000002 44 01000000BC0101FF000000000000000040000000000000000000000000000000 0",
    "3 00000002 44 01000000BC0101FF000000000000000040000000000000000000000000000000 0",
    "2 00000002 44 01000000BC0101FF000000000000000040000000000000000000000000000000 0",
    "1 8020000F 48 230102030405060708090A0B24282C3034383C4064686C7074787C8084888C95999DA1A5 0",
    "1 8020000E 16 - 0",
};

// What shut-down sends: the reset values, then the scan-list flush of the port reset and the
// shut-down's own.
const std::vector<std::string> kShutdownRequests = {
    "1 80200000 20 00000B240E 0", "2 80200000 20 00000B240E 0", "3 80200000 20 00000B240E 0",
    "1 80200026 16 - 0", "2 80200026 16 - 0", "3 80200026 16 - 0",
    "1 80200026 16 - 0", "2 80200026 16 - 0", "3 80200026 16 - 0",
};

// Keeps the order of arrival and any repeats, so comparing the result with a list checks the count
// and the sequence of the notifications as well as their ids.
std::vector<DWORD> Ids(const std::vector<RecordedNotification>& list)
{
    std::vector<DWORD> ids;
    for (const RecordedNotification& n : list)
        ids.push_back(n.Id);
    return ids;
}

// The code is looked for with a space on both sides, so it has to be a whole field: the digits
// 80200000 inside a data field do not count. The whole request lines come back in the order sent,
// which lets a caller check port, data and result too. The match is case-sensitive, and the
// records write their hex in capitals.
std::vector<std::string> Matching(const std::vector<std::string>& requests, const std::string& code)
{
    std::vector<std::string> out;
    for (const std::string& r : requests)
        if (r.find(" " + code + " ") != std::string::npos)
            out.push_back(r);
    return out;
}

// Reads the export and import tables from the DLL as a file. Comparing whole sets makes a missing
// name fail as well as an extra or a decorated one.
TEST(DravikExports, TheTableHoldsTheSixtyTwoNamesUndecorated)
{
    PeFile dll("Dravik.dll");
    ASSERT_TRUE(dll.Valid());
    const std::set<std::string> expected = {
        "DravikInitializeLib", "DravikDeinitializeLib", "DravikResetDevices", "DravikGetErrorCodeDescription",
        "DravikGetSDErrorCodeDescription", "DravikGetStatusCodeDescription", "DravikGetCurrentStatus",
        "DravikGetCurrentRole", "DravikDeviceDiscovery", "DravikStopDeviceDiscovery", "DravikFlushScanList",
        "DravikGetScanList", "DravikFindScanListItem", "DravikGetGroupDescriptor", "DravikGetSelfDescriptor",
        "DravikProvisionDiscovery", "DravikConnectDevice", "DravikInvite", "DravikDisconnect", "WpsLibGetRegistrarPin",
        "WpsLibSetUserPin", "WpsLibSetPBC", "DravikConnectGo", "DravikAnonymousPBCConnect", "DravikStartAutoGo",
        "DravikGetProfileList", "DravikDeleteProfile", "DravikClearProfile", "DravikIsP2PProfile", "DravikEditProfile",
        "DravikFindProfileByDeviceAddress", "DravikFindProfileByGroupId", "DravikSaveP2PProfile",
        "DravikGetDeviceAddress", "DravikSetGoIntent", "DravikGetGoIntent", "DravikSetListenChannel",
        "DravikGetListenChannel", "DravikSetOpChannel", "DravikGetOpChannel", "DravikSetExtendedListenTiming",
        "DravikGetExtendedListenTiming", "DravikSetSsidPostfix", "DravikGetSsidPostfix", "DravikGetGoSsid",
        "DravikGetGoBssid", "DravikSetCapability", "DravikGetCapability", "DravikSetGoPassPhrase",
        "DravikGetGoPassPhrase", "DravikGetPortGuid", "DravikSetPersistentSettings", "DravikGetPersistentSettings",
        "DravikApplyPersistentSettings", "DravikDeletePersistentSettings", "DravikSetGoPowerSave",
        "DravikSetClientPresenceReq", "DravikDiscoverabilityReq", "DravikServiceDiscoveryReq", "DravikAddService",
        "DravikDelService", "DravikGetServices",
    };
    // A set drops repeats, so a name typed twice above would leave 61 here and show that the list
    // itself is wrong.
    EXPECT_EQ(expected.size(), 62u);
    EXPECT_EQ(dll.ReadExports().Names, expected);
    // The hosted network and the profile editor are looked up at run time: the library loads
    // beside a wlanapi.dll that lacks them.
    auto imports = dll.ReadImports();
    for (const std::string& name : imports["WLANAPI.DLL"].Names)
        EXPECT_EQ(name.find("HostedNetwork"), std::string::npos) << name;
    EXPECT_FALSE(imports.count("WLANUI.DLL"));
}

// Every export answers with a clear code; the byte exports of later parts answer 0.
struct ExportCase
{
    const char* Name;
    DWORD Stopped;   // before start and after shut-down
    DWORD Started;
    // Takes the caller at the time of the call, so one case can be run before the start, during it
    // and after the shut-down.
    std::function<DWORD(const DravikCaller&)> Call;
};

// Builds a call that looks the export up by name each time it runs. F is the pointer type of the
// export, and the arguments are copied into the closure now, so a pointer among them must still be
// valid when the call is made. The cast to DWORD brings BOOLEAN and status results to one type: a
// BOOLEAN of 1 compares as 1.
template <class F, class... A>
std::function<DWORD(const DravikCaller&)> Calling(const char* name, A... args)
{
    return [=](const DravikCaller& d) { return static_cast<DWORD>(d.Export<F>(name)(args...)); };
}
// Takes the signature from the header's declaration by decltype, which does not call the function,
// and the lookup name from the same token, so the two cannot drift apart. The ## before
// __VA_ARGS__ drops the comma for exports without arguments, such as DravikStopDeviceDiscovery.
// Arguments are deduced before they meet the signature, hence the explicit casts in the table: a
// null or a buffer has to arrive with the pointer type the export takes.
#define CASE(name, stopped, started, ...) \
    ExportCase { #name, stopped, started, Calling<decltype(&name)>(#name, ##__VA_ARGS__) }

// Rows fall into three groups. Most go from the not-initialized code to their started answer, as
// DravikResetDevices goes to 0. The profile and service rows give one answer in both states. The
// description exports, DravikFindScanListItem and DravikIsP2PProfile answer with a 1 or 0 that
// does not depend on a start.
std::vector<ExportCase> ExportCases()
{
    // These buffers are static because the closures keep their addresses after this function has
    // returned; locals would dangle by the first call. They begin zeroed and are shared by the
    // rows, so a row must not count on what another has left in them. The guid rows that pass it
    // by value hold a copy taken here.
    static BYTE bytes[2201];
    static char text[256];
    static DWORD number;
    static WORD word, word2;
    static GUID guid;
    // The rows with ERROR_NOT_SUPPORTED differ from kLater on purpose of the table: they expect
    // the Win32 code, not the library's own.
    const DWORD kNotStarted = P2P_ERROR_LIB_NOT_INITIALIZED, kLater = P2P_ERROR_NOT_SUPPORTED;
    // Four typed views of the same bytes, so writing through one changes what the others show.
    auto* descriptor = reinterpret_cast<P2PDescriptor*>(bytes);
    auto* info = reinterpret_cast<P2PGroupInfo*>(bytes);
    auto* settings = reinterpret_cast<P2PPersistentSettings*>(bytes);
    auto* service = reinterpret_cast<_P2P_SERVICE_DESCRIPTOR*>(bytes);
    return {
        CASE(DravikResetDevices, kNotStarted, 0, BYTE(11), BYTE(36), BYTE(14)),
        CASE(DravikGetErrorCodeDescription, 1, 1, DWORD(0), BYTE(0), DWORD(128), static_cast<void*>(text)),
        CASE(DravikGetSDErrorCodeDescription, 1, 1, DWORD(0), BYTE(0), DWORD(128), static_cast<void*>(text)),
        CASE(DravikGetStatusCodeDescription, 1, 1, DWORD(0), BYTE(0), DWORD(128), static_cast<void*>(text)),
        CASE(DravikGetCurrentStatus, kNotStarted, kLater, &number),
        CASE(DravikGetCurrentRole, kNotStarted, kLater, guid, &number),
        CASE(DravikDeviceDiscovery, kNotStarted, kLater, DWORD(1000)),
        CASE(DravikStopDeviceDiscovery, kNotStarted, kLater),
        CASE(DravikFlushScanList, kNotStarted, 0),
        CASE(DravikGetScanList, kNotStarted, kLater, static_cast<void*>(bytes), DWORD(4), &number, &number),
        CASE(DravikFindScanListItem, 0, 0, reinterpret_cast<const P2PScanListKey*>(bytes), descriptor),
        CASE(DravikGetGroupDescriptor, kNotStarted, kLater, DWORD(2), descriptor),
        CASE(DravikGetSelfDescriptor, kNotStarted, kLater, DWORD(1), descriptor),
        CASE(DravikProvisionDiscovery, kNotStarted, kLater, guid, static_cast<const BYTE*>(bytes), WORD(8)),
        CASE(DravikConnectDevice, kNotStarted, kLater, static_cast<const BYTE*>(bytes)),
        CASE(DravikInvite, kNotStarted, kLater, static_cast<const BYTE*>(bytes), DWORD(3), BYTE(1), BYTE(6),
             static_cast<const BYTE*>(bytes), static_cast<const BYTE*>(bytes), BYTE(0), static_cast<const char*>(text)),
        CASE(DravikDisconnect, kNotStarted, kLater),
        CASE(WpsLibGetRegistrarPin, kNotStarted, kLater, text),
        CASE(WpsLibSetUserPin, kNotStarted, kLater, static_cast<const char*>("12345670")),
        CASE(WpsLibSetPBC, kNotStarted, kLater),
        CASE(DravikConnectGo, kNotStarted, kLater, static_cast<const BYTE*>(bytes)),
        CASE(DravikAnonymousPBCConnect, kNotStarted, kLater),
        CASE(DravikStartAutoGo, kNotStarted, kLater),
        CASE(DravikGetProfileList, kLater, kLater, guid, &number, reinterpret_cast<char (*)[256]>(bytes)),
        CASE(DravikDeleteProfile, ERROR_NOT_SUPPORTED, ERROR_NOT_SUPPORTED, guid, static_cast<const char*>("x")),
        CASE(DravikClearProfile, kLater, kLater, guid, BYTE(1)),
        CASE(DravikIsP2PProfile, 0, 0, guid, static_cast<const char*>("x"), info),
        CASE(DravikEditProfile, ERROR_NOT_SUPPORTED, ERROR_NOT_SUPPORTED, guid, static_cast<const char*>("x"), HWND()),
        CASE(DravikFindProfileByDeviceAddress, kLater, kLater, static_cast<const BYTE*>(bytes), &number, info),
        CASE(DravikFindProfileByGroupId, kLater, kLater, static_cast<const BYTE*>(bytes), static_cast<const char*>("x"),
             BYTE(1), &number, info),
        CASE(DravikSaveP2PProfile, kLater, kLater, reinterpret_cast<const P2PProfileInfo*>(bytes)),
        CASE(DravikGetDeviceAddress, kNotStarted, kLater, bytes),
        CASE(DravikSetGoIntent, kNotStarted, kLater, BYTE(7)),
        CASE(DravikGetGoIntent, kNotStarted, kLater, bytes),
        CASE(DravikSetListenChannel, kNotStarted, kLater, BYTE(6)),
        CASE(DravikGetListenChannel, kNotStarted, kLater, bytes),
        CASE(DravikSetOpChannel, kNotStarted, kLater, BYTE(6)),
        CASE(DravikGetOpChannel, kNotStarted, kLater, bytes),
        CASE(DravikSetExtendedListenTiming, kNotStarted, kLater, WORD(400), WORD(3000), BYTE(0)),
        CASE(DravikGetExtendedListenTiming, kNotStarted, kLater, &word, &word2),
        CASE(DravikSetSsidPostfix, kNotStarted, kLater, BYTE(2), static_cast<const char*>("ab")),
        CASE(DravikGetSsidPostfix, kNotStarted, kLater, bytes, text),
        CASE(DravikGetGoSsid, kNotStarted, kLater, bytes, text),
        CASE(DravikGetGoBssid, kNotStarted, kLater, bytes),
        CASE(DravikSetCapability, kNotStarted, kLater, BYTE(1), BYTE(2)),
        CASE(DravikGetCapability, kNotStarted, kLater, bytes, bytes + 1),
        CASE(DravikSetGoPassPhrase, kNotStarted, ERROR_NOT_SUPPORTED, DWORD(9), static_cast<const BYTE*>(bytes)),
        CASE(DravikGetGoPassPhrase, kNotStarted, ERROR_NOT_SUPPORTED, &number, bytes),
        CASE(DravikGetPortGuid, kNotStarted, kLater, DWORD(1), &guid),
        CASE(DravikSetPersistentSettings, kNotStarted, kLater, settings),
        CASE(DravikGetPersistentSettings, kNotStarted, kLater, settings),
        CASE(DravikApplyPersistentSettings, kNotStarted, kLater, static_cast<const P2PPersistentSettings*>(settings)),
        CASE(DravikDeletePersistentSettings, kNotStarted, kLater),
        CASE(DravikSetGoPowerSave, kNotStarted, kLater, BYTE(0), BYTE(0), BYTE(0), DWORD(0), DWORD(0), BYTE(0), DWORD(0),
             DWORD(0)),
        CASE(DravikSetClientPresenceReq, kNotStarted, kLater, BYTE(0), DWORD(0), DWORD(0)),
        CASE(DravikDiscoverabilityReq, kNotStarted, kLater, static_cast<const BYTE*>(bytes)),
        CASE(DravikServiceDiscoveryReq, kNotStarted, kLater, reinterpret_cast<const P2PServiceDiscoveryRequest*>(bytes)),
        CASE(DravikAddService, kLater, kLater, static_cast<const _P2P_SERVICE_DESCRIPTOR*>(service)),
        CASE(DravikDelService, kLater, kLater, static_cast<const _P2P_SERVICE_DESCRIPTOR*>(service)),
        CASE(DravikGetServices, kLater, kLater, DWORD(0), &word, bytes, service),
    };
}

// Runs one list of calls three times around a single start and shut-down. The loops use EXPECT, so
// one run names every export that answers wrongly, while the start and the shut-down use ASSERT
// because the pass after them means nothing if they fail.
TEST(DravikExports, EachAnswersBeforeDuringAndAfterAStart)
{
    ASSERT_TRUE(ResetTestWorld());
    DravikCaller dravik;
    ASSERT_TRUE(dravik.Module());
    std::vector<ExportCase> cases = ExportCases();
    EXPECT_EQ(cases.size(), 60u);  // and the start and shut-down themselves
    for (const ExportCase& c : cases)
        EXPECT_EQ(c.Call(dravik), c.Stopped) << c.Name << " before start";
    // Stopping a library that was never started is refused and must not disturb the start that
    // follows.
    EXPECT_EQ(dravik.Stop(), P2P_ERROR_LIB_NOT_INITIALIZED);
    ASSERT_EQ(dravik.Start(), 0u);
    for (const ExportCase& c : cases)
        EXPECT_EQ(c.Call(dravik), c.Started) << c.Name << " while started";
    ASSERT_EQ(dravik.Stop(), 0u);
    // The third pass expects the same answers as the first: a shut-down has to bring back the
    // stopped state in full.
    for (const ExportCase& c : cases)
        EXPECT_EQ(c.Call(dravik), c.Stopped) << c.Name << " after shut-down";
}

// Compares the complete request lists, so an added, missing or reordered command fails. A change
// to the order of the start or the shut-down has to be carried into kStartRequests or
// kShutdownRequests.
TEST(DravikStart, DefaultScenarioSendsTheCommandsOfStartAndShutDown)
{
    ASSERT_TRUE(ResetTestWorld());
    DravikCaller dravik;
    // The argument 1 asks for the test PIN, which the checks of the WPS calls below rely on.
    ASSERT_EQ(dravik.Start(1), 0u);
    EXPECT_EQ(DriverRequests(), kStartRequests);
    EXPECT_TRUE(dravik.Notifications().empty());  // a start reports nothing
    // Every bind of the WPS engine shows the test PIN; the last one binds the device port.
    std::vector<std::string> binds = RecordedCalls("QV_SetDefaultAdapterIndex(");
    // The sequence 0, 1, 2, 0 is part of the rule: a bind replaces the one before it, so the
    // return to 0 at the end decides which port stays bound.
    EXPECT_EQ(binds, (std::vector<std::string>{"QV_SetDefaultAdapterIndex(0)", "QV_SetDefaultAdapterIndex(1)",
                                               "QV_SetDefaultAdapterIndex(2)", "QV_SetDefaultAdapterIndex(0)"}));
    std::vector<std::string> pins = RecordedCalls("QV_WiFiDirectLink_Set(");
    // Four binds and four PIN calls: the PIN has to be set again with each bind.
    ASSERT_EQ(pins.size(), 4u);
    for (const std::string& p : pins)
        EXPECT_EQ(p, "QV_WiFiDirectLink_Set(1,\"24681353\")");
    EXPECT_EQ(WlanState(-1, "hosted.state"), "1");  // found the GO port and stopped it again

    // Drops what the start recorded, so the lists and counts below hold the calls of the shut-down
    // alone.
    ClearRecords();
    ASSERT_EQ(dravik.Stop(), 0u);
    EXPECT_EQ(DriverRequests(), kShutdownRequests);
    std::vector<RecordedNotification> notes = dravik.Notifications();
    // The two scan-list entries go with the two rounds of 80200026 in kShutdownRequests. State and
    // role are reported between them.
    EXPECT_EQ(Ids(notes), (std::vector<DWORD>{DIAG_NOTE_QVX_P2P_SCAN_LIST, DIAG_NOTE_QVX_P2P_INDIC_STATE_VERBOSE,
                                              DIAG_NOTE_QVX_P2P_INDIC_CURRENT_ROLE, DIAG_NOTE_QVX_P2P_SCAN_LIST}));
    for (const RecordedNotification& n : notes) {
        // Each notification carries four zero bytes: an empty list, state 0 or role 0.
        EXPECT_EQ(n.Data, std::vector<uint8_t>(4, 0));
        EXPECT_TRUE(IsEqualGUID(n.Port, GuidFromText(kDevicePort)));
        // The callback runs on the thread that called Stop, so the notifications are complete once
        // Stop returns and need no wait here.
        EXPECT_EQ(n.ThreadId, ::GetCurrentThreadId());
    }
    // The registration ends, and the two long-lived handles close beside those of each operation.
    EXPECT_EQ(RecordedCalls("WlanRegisterNotification(").back(), "WlanRegisterNotification(0x00,0,NULL,NULL)");
    // Both counts begin at the ClearRecords above. If the shut-down opens N handles for its
    // operations, N + 2 closes are due: those N and the two held since the start.
    EXPECT_EQ(RecordedCalls("WlanCloseHandle(").size(), RecordedCalls("WlanOpenHandle(").size() + 2);
}

// Device and GO port connected to an access point, no third interface: no client port.
const char kNoClientPort[] = "[WlanInterface1]\nSsid=HomeNet\nChannel=6\n[WlanInterface2]\nSsid=HomeNet\nChannel=6\n"
                             "[WlanInterface3]\nPresent=0\n";

// The start succeeds with the client port left as the null GUID, which the request records show as
// port 0. Each of the two flushes of a shut-down then has one command that ends with 87,
// ERROR_INVALID_PARAMETER. Stop still answers 0, so a refused flush on one port neither ends the
// round nor changes the result.
TEST(DravikStart, ANullPortIsRefusedByTheDriverAtTheFlush)
{
    // Without a client port every flush sends one command to the null GUID.
    ASSERT_TRUE(ResetTestWorld(kNoClientPort));
    DravikCaller dravik;
    ASSERT_EQ(dravik.Start(), 0u);
    ClearRecords();
    ASSERT_EQ(dravik.Stop(), 0u);
    EXPECT_EQ(Matching(DriverRequests(), "80200026"),
              (std::vector<std::string>{"1 80200026 16 - 0", "2 80200026 16 - 0", "0 80200026 16 - 87",
                                        "1 80200026 16 - 0", "2 80200026 16 - 0", "0 80200026 16 - 87"}));
}

// One scenario with the outcome of its start. The two data fields are hex text exactly as the
// request records print it, since they are compared as strings.
struct PortCase
{
    const char* Name;
    const char* Scenario;
    DWORD Result;
    const char* GroupParameters;  // data of the start's 0x80200000, "" for none
    const char* ChannelList;      // data of 0x8020000F, "" for none
};

class DravikPorts : public ::testing::TestWithParam<PortCase>
{
};

// Each row starts on its own world, checks the result and the commands that depend on the
// connected channels, and then stops. The expected answer of that stop follows from the row's
// result.
TEST_P(DravikPorts, StartFindsItsPortsAndDefaults)
{
    const PortCase& c = GetParam();
    ASSERT_TRUE(ResetTestWorld(c.Scenario));
    DravikCaller dravik;
    EXPECT_EQ(dravik.Start(), c.Result);
    std::vector<std::string> params = Matching(DriverRequests(), "80200000");
    std::vector<std::string> lists = Matching(DriverRequests(), "8020000F");
    // Looks at the first request of this code. The space before the data and the \" 0\" after it
    // tie the text to a whole data field and to a command that succeeded.
    if (*c.GroupParameters) {
        ASSERT_FALSE(params.empty());
        EXPECT_NE(params[0].find(std::string(" ") + c.GroupParameters + " 0"), std::string::npos) << params[0];
    } else {
        EXPECT_TRUE(params.empty());
    }
    // The list is compared just in the rows that give one, and there it must have been sent
    // exactly once. Its first byte is the number of channels that follow: 0195 is one channel,
    // 0x95 or 149, and the default list opens with 0x23 for its 35 channels.
    if (*c.ChannelList) {
        ASSERT_EQ(lists.size(), 1u);
        EXPECT_NE(lists[0].find(std::string(" ") + c.ChannelList + " 0"), std::string::npos) << lists[0];
    }
    // These two results mean that no usable set of ports was found. In the other rows the start
    // succeeds and the shut-down must answer 0.
    if (c.Result == P2P_ERROR_NO_DEVICE_PORT || c.Result == P2P_ERROR_NO_ROLE_PORT) {
        // A failed start reports major state 0 and role 0, and leaves the library stopped.
        EXPECT_EQ(Ids(dravik.Notifications()),
                  (std::vector<DWORD>{DIAG_NOTE_QVX_P2P_INDIC_STATE_VERBOSE, DIAG_NOTE_QVX_P2P_INDIC_CURRENT_ROLE}));
        EXPECT_EQ(dravik.Stop(), P2P_ERROR_LIB_NOT_INITIALIZED);
    } else {
        EXPECT_EQ(dravik.Stop(), 0u);
    }
}

// In the group parameters the third byte follows the channel of a connected device port: 06 for
// channel 6, but 0B, the default 11, for channel 13. The fourth follows a connected GO port: 95
// for 149, 06 for 6. The fifth is then 0F in place of 0E. Without 5 GHz the fourth byte is 0B
// where the default has 24, which is 36. AllConnectedNoGo moves the hosted network to a fourth
// interface without P2P, so no GO port is found. Row names become test names and must be unique
// and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Start, DravikPorts,
    ::testing::Values(
        PortCase{"NoInterfaces", "[WlanInterface1]\nPresent=0\n[WlanInterface2]\nPresent=0\n[WlanInterface3]\nPresent=0\n",
                 P2P_ERROR_NO_DEVICE_PORT, "", ""},
        PortCase{"No24GHz", "[WlanInterface1]\nBand24=0\n[WlanInterface2]\nBand24=0\n[WlanInterface3]\nBand24=0\n",
                 P2P_ERROR_NO_DEVICE_PORT, "", ""},
        PortCase{"AllConnectedNoGo",
                 "[Wlan]\nHostedInterface=4\n[WlanInterface1]\nSsid=HomeNet\nChannel=6\n[WlanInterface2]\nSsid=HomeNet\n"
                 "Channel=6\nHosted=0\n[WlanInterface3]\nSsid=HomeNet\nChannel=6\n"
                 "[WlanInterface4]\nP2P=0\nMac=02:0C:43:30:52:74\nGuid={6B1F0C2A-5D3E-4A7B-9C21-0E8F4A6D3B40}\n",
                 P2P_ERROR_NO_ROLE_PORT, "", ""},
        PortCase{"GoConnectedOn149", "[WlanInterface2]\nSsid=CorpNet\nBssid=00:1A:2B:3C:00:07\nChannel=149\n", 0,
                 "01000B950F", "0195"},
        PortCase{"DeviceConnectedOn6", "[WlanInterface1]\nSsid=HomeNet\nBssid=00:1A:2B:3C:00:05\nChannel=6\n", 0,
                 "010006240E", ""},
        PortCase{"DeviceConnectedOn13", "[WlanInterface1]\nSsid=Far\nBssid=00:1A:2B:3C:00:09\nChannel=13\n", 0,
                 "01000B240E", ""},
        PortCase{"NoClientPort", kNoClientPort, 0, "010006060F", "0106"},
        PortCase{"No5GHzAnywhere", "[WlanInterface1]\nBand5=0\n[WlanInterface2]\nBand5=0\n[WlanInterface3]\nBand5=0\n", 0,
                 "01000B0B0E", ""}),
    [](const ::testing::TestParamInfo<PortCase>& info) { return std::string(info.param.Name); });

// Two starts in one process: the first fails at the query, the second finds the hosted network
// switched off and has to turn it on.
TEST(DravikStart, HostedNetworkEnableQueryFailingOrOff)
{
    ASSERT_TRUE(ResetTestWorld());
    Sim_SetFault("WlanHostedNetworkQueryProperty", SIM_FAULT_FAIL, 1, 1062);
    DravikCaller dravik;
    // The error of the query comes back unchanged, and it comes before the first driver command is
    // sent.
    EXPECT_EQ(dravik.Start(), 1062u);
    EXPECT_TRUE(DriverRequests().empty());
    // The failed start keeps its registration; the next start reuses the handle that carries it.
    EXPECT_EQ(RecordedCalls("WlanRegisterNotification(").size(), 1u);
    EXPECT_EQ(RecordedCalls("WlanOpenHandle(").size(), 2u);
    // Changes the running world without a reset, so the handles and the registration kept from the
    // failed start are still there for the second one.
    ASSERT_TRUE(Sim_ApplyScenario("[Wlan]\nHostedEnabled=0\n"));
    ClearRecords();
    EXPECT_EQ(dravik.Start(), 0u);
    EXPECT_EQ(RecordedCalls("WlanRegisterNotification(0xD8").size(), 1u);
    // Enabling comes first among the property calls: opcode 3 is the enable property, with a
    // 4-byte BOOL of 1.
    EXPECT_EQ(RecordedCalls("WlanHostedNetworkSetProperty(").front(), "WlanHostedNetworkSetProperty(3,4,1)");
    EXPECT_EQ(WlanState(-1, "hosted.enabled"), "1");  // and it stays on
    EXPECT_EQ(dravik.Stop(), 0u);
    // The shut-down does not put the earlier setting back: a network that was off before the start
    // is on after it.
    EXPECT_EQ(WlanState(-1, "hosted.enabled"), "1");
}

// A failed start leaves two handles and a registration behind. Stop releases them although it
// answers that nothing was started, so a caller has to call it after a failed start too and cannot
// take this code to mean that it did nothing.
TEST(DravikStart, AFailedStartIsReleasedByTheShutDownThatAnswersNotInitialized)
{
    ASSERT_TRUE(ResetTestWorld());
    Sim_SetFault("WlanHostedNetworkQueryProperty", SIM_FAULT_FAIL, 1, 31);
    DravikCaller dravik;
    ASSERT_EQ(dravik.Start(), 31u);
    ClearRecords();
    EXPECT_EQ(dravik.Stop(), P2P_ERROR_LIB_NOT_INITIALIZED);
    // Exactly one call, and it is the one that ends the registration: source mask 0 and no
    // callback.
    EXPECT_EQ(RecordedCalls("WlanRegisterNotification("),
              (std::vector<std::string>{"WlanRegisterNotification(0x00,0,NULL,NULL)"}));
    EXPECT_EQ(RecordedCalls("WlanCloseHandle(").size(), 2u);
    // Nothing is left to release a second time.
    ClearRecords();
    EXPECT_EQ(dravik.Stop(), P2P_ERROR_LIB_NOT_INITIALIZED);
    EXPECT_TRUE(RecordedCalls("Wlan").empty());
}

// The refusals must be free of side effects: an early Stop makes no WLAN call, and a second Start
// leaves the first in force, which the Stop answering 0 proves.
TEST(DravikStart, TwiceStopBeforeStartAndStartStopStart)
{
    ASSERT_TRUE(ResetTestWorld());
    DravikCaller dravik;
    EXPECT_EQ(dravik.Stop(), P2P_ERROR_LIB_NOT_INITIALIZED);
    EXPECT_TRUE(RecordedCalls("Wlan").empty());
    EXPECT_EQ(dravik.Start(), 0u);
    EXPECT_EQ(dravik.Start(), P2P_ERROR_LIB_INITIALIZED);
    EXPECT_EQ(dravik.Stop(), 0u);
    ClearRecords();
    EXPECT_EQ(dravik.Start(), 0u);
    // After a complete shut-down the start registers afresh, unlike the start after a failed one,
    // and sends the group parameters to all three ports again. Counting the 0xD8 mask leaves out
    // calls that end a registration.
    EXPECT_EQ(RecordedCalls("WlanRegisterNotification(0xD8").size(), 1u);
    EXPECT_EQ(Matching(DriverRequests(), "80200000").size(), 3u);
    EXPECT_EQ(dravik.Stop(), 0u);
}

// The fault makes command 80200023 fail on interface 1 with error 31. The start still succeeds.
// The two 80200022 commands of the default start, which come after that read, are left out; the
// two 80200019 commands come before it and are sent as usual.
TEST(DravikStart, AFailedAddressReadSendsNoSet)
{
    ASSERT_TRUE(ResetTestWorld());
    Sim_SetFault("Ihv.23@1", SIM_FAULT_FAIL, 0, 31);
    DravikCaller dravik;
    ASSERT_EQ(dravik.Start(), 0u);
    EXPECT_EQ(Matching(DriverRequests(), "80200023"), (std::vector<std::string>{"1 80200023 16 - 31"}));
    EXPECT_TRUE(Matching(DriverRequests(), "80200022").empty());
    EXPECT_EQ(Matching(DriverRequests(), "80200019").size(), 2u);
    EXPECT_EQ(dravik.Stop(), 0u);
}

// The inner scope ends the caller's life, and with it the last reference to the DLL, before the
// checks. The module must then be gone, which shows that loading alone takes no hold on itself.
TEST(DravikLoad, LoadAndUnloadMakeNoWlanCall)
{
    ASSERT_TRUE(ResetTestWorld());
    {
        DravikCaller dravik;
        ASSERT_TRUE(dravik.Module());
    }
    EXPECT_EQ(::GetModuleHandleA("Dravik.dll"), nullptr);
    EXPECT_TRUE(RecordedCalls("Wlan").empty());
}

// A manual-reset event, so the wait below also passes if the callback has signalled before the
// test gets there. It is never reset and serves one delivery.
HANDLE delivered = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
void WINAPI SignalDelivered(PWLAN_NOTIFICATION_DATA, PVOID)
{
    ::SetEvent(delivered);
}

// Frees the module without a shut-down and then raises a driver event, whose delivery runs the
// library's callback. If the code had been unmapped, that call would crash the process. The test
// ends with the library still started, which is harmless to other cases because each has its own
// process.
TEST(DravikLoad, AnUnloadWhileStartedLeavesTheLibraryMapped)
{
    ASSERT_TRUE(ResetTestWorld());
    DravikCaller dravik;
    ASSERT_EQ(dravik.Start(), 0u);
    dravik.Unload();
    ASSERT_NE(::GetModuleHandleA("Dravik.dll"), nullptr);
    // The registration still stands and keeps the code in place. A registration of this test,
    // made later, is called after the library's on the one notification thread.
    DWORD version = 0;
    HANDLE client = nullptr;
    ASSERT_EQ(::WlanOpenHandle(2, nullptr, &version, &client), 0u);
    ASSERT_EQ(::WlanRegisterNotification(client, WLAN_NOTIFICATION_SOURCE_IHV, FALSE, SignalDelivered, nullptr, nullptr,
                                         nullptr),
              0u);
    // The remaining bytes are zero, so the four bytes read as the little-endian DWORD 11.
    const BYTE state[4] = {11};
    ASSERT_TRUE(Sim_RaiseDriverEvent(kDevicePort, DIAG_NOTE_QVX_P2P_INDIC_STATE_VERBOSE, state, 4, 0));
    // The library's callback comes before this test's on the same thread, so once the event is set
    // the library has already handled the notification. The module check after it therefore covers
    // the time after the callback as well.
    EXPECT_EQ(::WaitForSingleObject(delivered, 5000), WAIT_OBJECT_0);
    EXPECT_NE(::GetModuleHandleA("Dravik.dll"), nullptr);
    ::WlanCloseHandle(client, nullptr);
}

}  // namespace
