// The driver command channel and the port model on the simulated driver: frame and request
// sizes, the defaults and their checks, the port searches, the channel lists, the search for
// the GO port through the hosted network, and DravikResetDevices.
#include "dravik/Ports.h"
#include "framework/Wait.h"
#include "tests/dravik/CoreFixture.h"

#include <cstring>

namespace {

// Adds two helpers to the core fixture. A record of the simulated driver starts with the interface
// number, the control code, the input size and the payload in hex, as in "1 80200000 20 010006950E
// 0". Tests clear the records before the call they examine, or requests from Start() or an earlier
// call would be counted too.
class Ports : public DravikCoreTest
{
protected:
    GUID Device() const { return Guid(kDevicePort); }
    // The driver requests whose code is given (8 hex digits).
    static std::vector<std::string> Requests(const std::string& code)
    {
        std::vector<std::string> out;
        for (const std::string& r : DriverRequests())
            if (r.find(" " + code + " ") != std::string::npos)
                out.push_back(r);
        return out;
    }
};

TEST_F(Ports, FramesAndOidRequestsHaveTheirSizes)
{
    // The sizes fit a 14-byte head plus the data, rounded up to a multiple of four: 0 bytes give
    // 14, so 16; 5 give 19, so 20; 58 give 72 with no padding.
    const struct
    {
        DWORD Length;
        const char* Expected;  // interface, code and input size of the frame
    } frames[] = {{0, "1 80200026 16 "}, {5, "1 80200000 20 "}, {58, "1 80200008 72 "}};
    std::vector<BYTE> data(58, 1);
    for (const auto& f : frames) {
        ClearRecords();
        DWORD code = f.Length == 0 ? 0x80200026 : f.Length == 5 ? 0x80200000 : 0x80200008;
        P2PIhvControl(f.Length, Device(), code, data.data(), nullptr, 0, nullptr);
        ASSERT_EQ(DriverRequests().size(), 1u);
        EXPECT_EQ(DriverRequests()[0].rfind(f.Expected, 0), 0u) << DriverRequests()[0];
    }
    // In the prefix the OID and the data size stand in little-endian order: 0xFF010182 reads
    // 820101FF in the second group of four bytes, and 52 reads 34000000 in the fifth. The total
    // sizes fit 32 bytes plus the data, rounded up to a multiple of four, so 6 gives 40.
    const struct
    {
        DWORD Oid;
        DWORD Length;
        const char* Prefix;   // the request's first 20 bytes and its data size in the frame
    } sets[] = {{0xFF010182, 1, "1 00000002 36 00000000820101FF000000000000000001000000"},
                {0xFF0101FC, 6, "1 00000002 40 00000000FC0101FF000000000000000006000000"},
                {0xFF010207, 52, "1 00000002 84 00000000070201FF000000000000000034000000"}};
    for (const auto& s : sets) {
        ClearRecords();
        EXPECT_EQ(P2PSetOid(s.Length, s.Oid, data.data(), Device()), 0u);
        ASSERT_EQ(DriverRequests().size(), 1u);
        EXPECT_EQ(DriverRequests()[0].rfind(s.Prefix, 0), 0u) << DriverRequests()[0];
    }
}

TEST_F(Ports, AnAnswerIsReadOnlyAsFarAsTheBytesReturned)
{
    // The fill of 0xCC makes untouched bytes visible. The answer is 6 bytes long in a buffer of 8,
    // so the zeros at 6 and 7 show that the tail is cleared and not left as the caller had it.
    BYTE out[8];
    std::memset(out, 0xCC, sizeof out);
    DWORD returned = 0;
    ASSERT_EQ(P2PIhvControl(0, Device(), kCommandBase + 0x10, nullptr, out, sizeof out, &returned), 0u);
    EXPECT_EQ(returned, 6u);
    EXPECT_EQ(out[6], 0);
    EXPECT_EQ(out[7], 0);
    // A refused command leaves nothing of the buffer's former bytes.
    std::memset(out, 0xCC, sizeof out);
    EXPECT_EQ(P2PIhvControl(0, GUID_NULL, kCommandBase + 0x10, nullptr, out, sizeof out, &returned), 87u);
    EXPECT_EQ(out[0], 0);
}

TEST_F(Ports, DefaultParametersAreChecked)
{
    ASSERT_EQ(Start(), 0u);
    // The arguments are listen channel, operating channel and intent. Each refused call has one
    // bad value, intent 16 or listen channel 3, so the code returned can be pinned to it. In the
    // accepted call the payload ends in 06, 95 and 0E, which are 6, 149 and 14.
    EXPECT_EQ(P2PSetDefaultParameters(11, 36, 16), P2P_ERROR_INTENT_OUT_OF_RANGE);
    EXPECT_EQ(P2PSetDefaultParameters(3, 36, 14), P2P_ERROR_INVALID_LISTEN_CHANNEL);
    ClearRecords();
    EXPECT_EQ(P2PSetDefaultParameters(6, 149, 14), 0u);
    EXPECT_EQ(P2PInfo.OpChannel, 149);  // client and GO have 5 GHz
    EXPECT_EQ(Requests("80200000").front(), "1 80200000 20 010006950E 0");
}

class PortsWithout5GHz : public Ports
{
    std::string Changes() const override
    {
        return "[WlanInterface1]\nBand5=0\n[WlanInterface2]\nBand5=0\n[WlanInterface3]\nBand5=0\n";
    }
};

TEST_F(PortsWithout5GHz, AFiveGigahertzOperatingChannelBecomes11)
{
    ASSERT_EQ(Start(), 0u);
    ClearRecords();
    EXPECT_EQ(P2PSetDefaultParameters(6, 149, 14), 0u);
    EXPECT_EQ(P2PInfo.OpChannel, 11);
    // Without a port of 5 GHz the client port falls on the device port.
    EXPECT_TRUE(IsEqualGUID(P2PInfo.ClientPortGuid, Guid(kDevicePort)));
    // The fallback reaches the driver as well as P2PInfo: the fourth payload byte is 0B, which is
    // 11, where 149 would be 95. Comparing the whole list also proves that interfaces 1 and 2 get
    // one request each and interface 3 gets none.
    EXPECT_EQ(Requests("80200000"), (std::vector<std::string>{"1 80200000 20 0100060B0E 0", "2 80200000 20 0100060B0E 0"}));
}

class PortsOnlySecond5GHz : public Ports
{
    std::string Changes() const override { return "[WlanInterface1]\nBand5=0\n[WlanInterface3]\nBand5=0\nBand24=0\n"; }
};

TEST_F(PortsOnlySecond5GHz, TheClientPortSearchPrefersTheLastWith5GHz)
{
    GUID port{};
    // The first argument changes the outcome here: with 1 the search answers the device port
    // although it lacks 5 GHz, while with 1 as the second argument it stays with the GO port.
    ASSERT_EQ(P2PFindClientPort(0, 0, &port), 0u);
    EXPECT_TRUE(IsEqualGUID(port, Guid(kGoPort)));
    ASSERT_EQ(P2PFindClientPort(1, 0, &port), 0u);
    EXPECT_TRUE(IsEqualGUID(port, Guid(kDevicePort)));
    ASSERT_EQ(P2PFindClientPort(0, 1, &port), 0u);
    EXPECT_TRUE(IsEqualGUID(port, Guid(kGoPort)));
    // Band test: channel 6 on the third port needs 2.4 GHz, which it lacks; the search names
    // the first port with it.
    GUID other{};
    EXPECT_FALSE(P2PPortSupportsBand(6, &other, Guid(kClientPort)));
    EXPECT_TRUE(IsEqualGUID(other, Guid(kDevicePort)));
    EXPECT_TRUE(P2PPortSupportsBand(36, &other, Guid(kGoPort)));
}

TEST_F(Ports, ClientPortSearchWithoutCandidatesOrInterfaces)
{
    // Two interfaces are given a network name and the third loses P2P, which leaves no candidate
    // though adapters exist. That is a different error from the one below, where no interface is
    // present at all.
    ASSERT_TRUE(Sim_ApplyScenario("[WlanInterface1]\nSsid=HomeNet\n[WlanInterface2]\nSsid=HomeNet\n[WlanInterface3]\nP2P=0\n"));
    GUID port{};
    EXPECT_EQ(P2PFindClientPort(0, 0, &port), P2P_ERROR_NO_CLIENT_PORT);
    EXPECT_EQ(TracesWith("No client port").size(), 1u);
    ASSERT_TRUE(Sim_ApplyScenario("[WlanInterface1]\nPresent=0\n[WlanInterface2]\nPresent=0\n[WlanInterface3]\nPresent=0\n"));
    EXPECT_EQ(P2PFindClientPort(0, 0, &port), P2P_ERROR_NO_ADAPTER);
    EXPECT_EQ(P2PFindDevicePort(&port), P2P_ERROR_NO_ADAPTER);
}

TEST(ChannelMerge, AppendsWhatTheTargetLacks)
{
    BYTE target[64] = {1, 2, 3};
    BYTE count = 3;
    const BYTE source[] = {1, 6, 11};
    EXPECT_EQ(P2PMergeChannelList(&count, target, source, 3), 0u);
    EXPECT_EQ(std::vector<BYTE>(target, target + count), (std::vector<BYTE>{1, 2, 3, 6, 11}));
    BYTE full[64];
    for (int i = 0; i < 64; ++i)
        full[i] = static_cast<BYTE>(i + 1);
    // The target is full with 1 to 64. Channel 2 is a duplicate and needs no room, but 100 would
    // be the 65th entry, so the merge fails and count stays 64.
    count = 64;
    const BYTE more[] = {2, 100};
    EXPECT_EQ(P2PMergeChannelList(&count, full, more, 2), P2P_ERROR_BUFFER_TOO_SHORT);
    EXPECT_EQ(count, 64);
}

TEST_F(Ports, ChannelListQueriesAndTheirBuffers)
{
    BYTE channels[64];
    // count is both input and output: room in the buffer before the call, channels written after
    // it. The list has 35 channels, so room for 34 is one too few.
    BYTE count = 64;
    EXPECT_EQ(P2PQueryChannelList(nullptr, channels, Device()), P2P_ERROR_INVALID_PARAM);
    ASSERT_EQ(P2PQueryChannelList(&count, channels, Device()), 0u);
    EXPECT_EQ(count, 35);
    count = 34;
    EXPECT_EQ(P2PQueryChannelList(&count, channels, Device()), P2P_ERROR_BUFFER_TOO_SHORT);
    // P2PGetChannelList asks for room for 63 channels whatever the list's real length: 62 is
    // refused although 35 would fit.
    count = 62;
    EXPECT_EQ(P2PGetChannelList(channels, &count, Device()), P2P_ERROR_BUFFER_TOO_SHORT);
    count = 63;
    ASSERT_EQ(P2PGetChannelList(channels, &count, Device()), 0u);
    EXPECT_EQ(count, 35);
    EXPECT_EQ(P2PSetChannelList(channels, 0, Device()), 0u);
    EXPECT_EQ(P2PSetChannelList(nullptr, 3, Device()), P2P_ERROR_INVALID_PARAM);
    // A failed query is passed on, not taken for an empty list.
    Sim_SetFault("Oid.FF0101BC@1", SIM_FAULT_FAIL, 1, 31);
    count = 64;
    EXPECT_EQ(P2PQueryChannelList(&count, channels, Device()), 31u);
    EXPECT_EQ(count, 64);
}

TEST_F(Ports, TheDevicePortKeepsItsListWhenAReadFails)
{
    ASSERT_EQ(Start(), 0u);
    ClearRecords();
    Sim_SetFault("Oid.FF0101BC@3", SIM_FAULT_FAIL, 1, 31);  // the client port's list
    // Channel 0 asks for a list built from the ports' own lists. The failed read ends the call
    // before any 8020000F request, the one that sets a list, so the old list stays whole.
    EXPECT_EQ(P2PSetDevicePortChannelList(0), 31u);
    EXPECT_TRUE(Requests("8020000F").empty());
    // WlanState counts interfaces from 0, while the request records and the fault names count from
    // 1; 0 here is the device port.
    EXPECT_EQ(WlanState(0, "p2pchannels").substr(0, 8), "1,2,3,4,");
}

// A driver's channel list is read only with a count of at most 63 inside the bytes returned,
// from the OID query and from the device port's own list alike.
TEST_F(Ports, ChannelListAnswersOutsideTheirFormAreRefused)
{
    // One count byte stands before the channels, so four channels need 5 returned bytes: 4 are
    // refused and 5 are taken. The limit is tried on both sides with 63 and 64, and 255 is the
    // largest value the byte can hold.
    const struct
    {
        const char* Outputs;
        P2PStatusCode Result;
        BYTE Count;
    } cases[] = {
        {"output.Count=64", P2P_ERROR_INVALID_DATA, 0},
        {"output.Count=255", P2P_ERROR_INVALID_DATA, 0},
        {"output.Count=4;returned=4", P2P_ERROR_INVALID_DATA, 0},  // the last channel past the bytes
        {"returned=0", P2P_ERROR_INVALID_DATA, 0},
        {"output.Count=4;returned=5", 0, 4},
        {"output.Count=63", 0, 63},
    };
    for (const auto& c : cases) {
        // Both readers share one function pointer type so that each row is tried on both. The
        // lambda is needed because P2PGetChannelList takes the buffer before the count.
        const struct
        {
            const char* Fault;
            P2PStatusCode (*Read)(BYTE* count, BYTE* channels, const GUID& port);
        } reads[] = {
            {"Oid.FF0101BC@1", P2PQueryChannelList},
            {"Ihv.0E@1", [](BYTE* count, BYTE* channels, const GUID& port) { return P2PGetChannelList(channels, count, port); }},
        };
        for (const auto& r : reads) {
            ASSERT_NE(Sim_AddFaultStep(r.Fault, SIM_FAULT_NONE, 1, 0, c.Outputs), 0) << c.Outputs;
            BYTE channels[64];
            // The fill shows whether anything was written: after a refusal the first byte is still
            // 0xCC and count is still 64.
            std::memset(channels, 0xCC, sizeof channels);
            BYTE count = 64;
            EXPECT_EQ(r.Read(&count, channels, Device()), c.Result) << r.Fault << " " << c.Outputs;
            EXPECT_EQ(count, c.Result ? 64 : c.Count) << r.Fault << " " << c.Outputs;
            if (c.Result)
                EXPECT_EQ(channels[0], 0xCC) << r.Fault << " " << c.Outputs;
            else
                EXPECT_EQ(channels[0], 1) << r.Fault << " " << c.Outputs;
        }
    }
}

// Start goes on past a device port list it cannot read, and sets no list then.
TEST_F(Ports, StartKeepsTheDevicePortsListWhenTheDriverAnswersOutOfForm)
{
    ASSERT_NE(Sim_AddFaultStep("Oid.FF0101BC@1", SIM_FAULT_NONE, 1, 0, "output.Count=64"), 0);
    ASSERT_EQ(Start(), 0u);
    EXPECT_EQ(TracesWith("Device port channel list kept: 0x8000000D").size(), 1u);
    EXPECT_TRUE(Requests("8020000F").empty());
    EXPECT_TRUE(gbInitialized);
}

TEST_F(Ports, AFixChannelIsSetAloneAlsoWhileLocked)
{
    ASSERT_EQ(Start(), 0u);
    // The lock stops the computed list: channel 0 then returns success, sends nothing and leaves a
    // trace. A fixed channel passes the lock, and its payload 0106 is a list of one channel,
    // number 6.
    gbLockChannelIntent = 1;
    ClearRecords();
    EXPECT_EQ(P2PSetDevicePortChannelList(0), 0u);
    EXPECT_TRUE(DriverRequests().empty());
    EXPECT_EQ(TracesWith("gbLockChannelIntent is set").size(), 1u);
    EXPECT_EQ(P2PSetDevicePortChannelList(6), 0u);
    EXPECT_EQ(Requests("8020000F"), (std::vector<std::string>{"1 8020000F 16 0106 0"}));
    EXPECT_EQ(WlanState(0, "p2pchannels"), "6");
    EXPECT_EQ(TracesWith("Fix channel to: 6").size(), 1u);
}

// The search for the GO port: the hosted network started, waited for and stopped.
struct GoPortCase
{
    const char* Name;
    const char* Scenario;
    const char* Fault;       // a failing function, "" for none
    double Scale;            // of the world and of the library
    P2PStatusCode Result;
    // nullptr means more than no line: the test then requires that no force start was made.
    const char* Trace;       // a line the search writes
    bool Stopped;            // the hosted network was force-stopped
};

class GoPortSearch : public DravikCoreTest, public ::testing::WithParamInterface<GoPortCase>
{
};

TEST_P(GoPortSearch, StartsWaitsAndStopsTheHostedNetwork)
{
    const GoPortCase& c = GetParam();
    ASSERT_TRUE(Sim_ApplyScenario(c.Scenario));
    // Both clocks get the same scale, since the simulated start and the library's wait must run at
    // one pace for the reported milliseconds to mean anything.
    Sim_SetTimeScale(c.Scale);
    SetTimeScale(c.Scale);
    if (*c.Fault)
        Sim_SetFault(c.Fault, SIM_FAULT_FAIL, 1, 5023);
    ASSERT_EQ(gHostedNetwork.Open(), 0u);
    GUID port{};
    EXPECT_EQ(P2PFindGoPort(&port), c.Result);
    if (c.Result == 0) {
        EXPECT_TRUE(IsEqualGUID(port, Guid(kGoPort)));
    }
    if (c.Trace) {
        EXPECT_EQ(TracesWith(c.Trace).size(), 1u) << c.Trace;
    } else {
        EXPECT_TRUE(RecordedCalls("WlanHostedNetworkForceStart(").empty());
    }
    EXPECT_EQ(RecordedCalls("WlanHostedNetworkForceStop(").size(), c.Stopped ? 1u : 0u);
    // State 2 is expected for one row, AlreadyActive: a network found running is left running. In
    // the other failing rows it was either stopped again or never started, and after success it is
    // stopped too, so they end in 1.
    EXPECT_EQ(WlanState(-1, "hosted.state"), c.Result == P2P_ERROR_NO_GO_PORT && !c.Stopped && !*c.Fault ? "2" : "1");
    gHostedNetwork.Close();
}

// At scale 0.002 the 10000 ms limit of NeverActive passes in about 20 ms of real time. The last
// row shows that a network which did start is stopped also when its adapter turns out unusable.
INSTANTIATE_TEST_SUITE_P(
    Ports, GoPortSearch,
    ::testing::Values(
        GoPortCase{"ActiveAtOnce", "", "", 0, 0, "Time spent waiting for hosted network started: 0", true},
        GoPortCase{"NeverActive", "[Wlan]\nHostedNeverActive=1\n", "", 0.002, P2P_ERROR_FAILED,
                   "Time spent waiting for hosted network started: 10000", true},
        GoPortCase{"AlreadyActive", "[Wlan]\nHostedActive=1\n", "", 0, P2P_ERROR_NO_GO_PORT, nullptr, false},
        GoPortCase{"ForceStartFailing", "", "WlanHostedNetworkForceStart", 0, P2P_ERROR_NO_GO_PORT,
                   "Failed to start HostedNetwork: 5023", false},
        GoPortCase{"OnAnInterfaceWithoutP2P", "[WlanInterface2]\nP2P=0\n", "", 0, P2P_ERROR_NO_GO_PORT,
                   "VWiFi currently binds to an adapter that is not P2P capable: Tandrel Virtual Adapter (hosted network)",
                   true}),
    [](const ::testing::TestParamInfo<GoPortCase>& info) { return std::string(info.param.Name); });

class GoPortWait : public DravikCoreTest
{
};

TEST_F(GoPortWait, TheWaitCountsItsPollsOfAHundredMilliseconds)
{
    // 2.5 s of world time: the search reports the polls it made until then (25 of them when
    // both clocks keep step; fewer, down to one, when the library's sleeps overrun on a busy machine).
    ASSERT_TRUE(Sim_ApplyScenario("[Wlan]\nHostedStartMs=2500\n"));
    Sim_SetTimeScale(0.05);
    SetTimeScale(0.05);
    ASSERT_EQ(gHostedNetwork.Open(), 0u);
    GUID port{};
    ASSERT_EQ(P2PFindGoPort(&port), 0u);
    std::vector<std::string> lines = TracesWith("Time spent waiting for hosted network started: ");
    ASSERT_EQ(lines.size(), 1u);
    // Takes the number after the last ": " of the line. It must be a multiple of 100, at least one
    // poll, and at most 2600, which allows one poll beyond the 2500 ms start.
    unsigned waited = std::stoul(lines[0].substr(lines[0].rfind(": ") + 2));
    EXPECT_EQ(waited % 100, 0u);
    EXPECT_GE(waited, 100u);
    EXPECT_LE(waited, 2600u);
    EXPECT_EQ(RecordedCalls("WlanHostedNetworkForceStop(").size(), 1u);
    EXPECT_EQ(WlanState(-1, "hosted.state"), "1");
    gHostedNetwork.Close();
}

class ResetDevices : public Ports
{
};

TEST_F(ResetDevices, ReturnsTheCodeOfTheDefaults)
{
    ASSERT_EQ(Start(), 0u);
    ClearRecords();
    EXPECT_EQ(DravikResetDevices(6, 36, 7), 0u);
    EXPECT_EQ(P2PInfo.ListenChannel, 6);
    EXPECT_EQ(P2PInfo.GoIntent, 7);
    Sim_SetFault("Ihv.00@1", SIM_FAULT_FAIL, 1, 31);
    EXPECT_EQ(DravikResetDevices(6, 36, 7), 31u);
    EXPECT_EQ(DravikResetDevices(6, 36, 16), P2P_ERROR_INTENT_OUT_OF_RANGE);
}

TEST_F(ResetDevices, WithP2PActivityStopsAndDisconnectsWithoutNewChannels)
{
    ASSERT_EQ(Start(), 0u);
    // Command 0x02 is sent directly to begin the activity. The reset then takes its other path: no
    // 80200000 request goes out and the listen channel stays 11 instead of becoming 6, although 0
    // is returned.
    const BYTE start = 255;
    ASSERT_EQ(P2PIhvControl(1, Guid(kDevicePort), kCommandBase + 0x02, &start, nullptr, 0, nullptr), 0u);
    ClearRecords();
    ClearTraces();
    EXPECT_EQ(DravikResetDevices(6, 36, 7), 0u);
    EXPECT_TRUE(Requests("80200000").empty());
    EXPECT_EQ(P2PInfo.ListenChannel, 11);
    EXPECT_EQ(TracesWith("To terminate: ghP2PDevDiscTimeout").size(), 1u);
    EXPECT_EQ(TracesWith("===>DravikDisconnect()").size(), 1u);
}

}  // namespace
