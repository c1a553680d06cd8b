// The library frame linked whole on the stand-ins: tagged buffers, the narrow conversion, the
// worker stop protocol, start and shut-down with the callback and the closing state, the test
// PIN, the WPS binding and the delivery of notifications.
#include "dravik/Notify.h"
#include "dravik/Ports.h"
#include "dravik/Wps.h"
#include "tests/dravik/CoreFixture.h"

#include <atomic>
#include <cstring>

namespace {

// ---- tagged buffers and texts --------------------------------------------------------------

TEST(TaggedBuffer, IsZeroFilledBehindItsTag)
{
    auto* block = static_cast<unsigned char*>(P2PAlloc(64));
    ASSERT_NE(block, nullptr);
    // The tag is seven bytes, the six letters and their NUL, and ends right before the address the
    // caller gets.
    EXPECT_EQ(std::memcmp(block - 7, "DRAVIK", 7), 0);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(block[i], 0) << i;
    P2PFree(block);
    P2PFree(nullptr);
}

TEST(TaggedBuffer, ASizeWhoseTotalWrapsIsRefused)
{
    // The seven tag bytes are added to the size in 32 bits: 0xFFFFFFFF + 7 wraps to 6, and
    // 0xFFFFFFF9 + 7 to exactly 0. The second is the smallest size that wraps, so it pins the edge
    // of the check.
    EXPECT_EQ(P2PAlloc(0xFFFFFFFFu), nullptr);
    EXPECT_EQ(P2PAlloc(0xFFFFFFF9u), nullptr);
}

class TaggedBufferTrace : public DravikCoreTest
{
};

TEST_F(TaggedBufferTrace, ABlockWithADamagedTagIsNotFreed)
{
    auto* block = static_cast<char*>(P2PAlloc(16));
    // This overwrites the NUL that closes the tag, which shows that the check covers all seven
    // bytes and not just the letters.
    block[-1] = 'X';
    block[0] = 'k';
    P2PFree(block);
    EXPECT_EQ(TracesWith("Buffer without its tag not freed").size(), 1u);
    EXPECT_EQ(block[0], 'k');  // still ours to read: nothing was freed
    // With the tag whole again the block is accepted, so the test leaves no memory behind.
    block[-1] = '\0';
    P2PFree(block);
}

struct NarrowCase
{
    const char* Name;
    std::wstring Text;
    // The room in out, counted in characters with the terminating NUL: "abc" is refused with 3 and
    // converted with 4.
    DWORD Size;
    P2PStatusCode Result;
    std::string Written;  // "" when nothing may be written
};

class StringToNarrow : public ::testing::TestWithParam<NarrowCase>
{
};

TEST_P(StringToNarrow, ConvertsWhatFitsAndConverts)
{
    const NarrowCase& c = GetParam();
    char out[16];
    // The fill makes a write visible: after a refusal the first character must still be '#'.
    std::memset(out, '#', sizeof out);
    DWORD size = c.Size;
    EXPECT_EQ(P2PStringToNarrow(&size, c.Text, out), c.Result);
    if (c.Result == 0) {
        EXPECT_EQ(std::string(out), c.Written);
        // The size goes in as capacity and comes out as the length without the NUL, so "abc" with
        // room for 4 gives back 3. A refusal leaves it as it was.
        EXPECT_EQ(size, c.Text.size());
    } else {
        EXPECT_EQ(out[0], '#');
        EXPECT_EQ(size, c.Size);
    }
}

// A character up to 255 becomes the one byte of the same value, so U+00FF is written as 0xFF.
// U+263A has no such byte and fails the whole text, although the room would do.
INSTANTIATE_TEST_SUITE_P(
    Frame, StringToNarrow,
    ::testing::Values(NarrowCase{"AtLength", L"abc", 3, P2P_ERROR_BUFFER_TOO_SHORT, ""},
                      NarrowCase{"AtLengthPlusOne", L"abc", 4, 0, "abc"},
                      NarrowCase{"Empty", L"", 1, 0, ""},
                      NarrowCase{"Byte255", L"a\u00FF", 8, 0, "a\xFF"},
                      NarrowCase{"Above255", L"a\u263A", 8, P2P_ERROR_INVALID_DATA, ""}),
    [](const ::testing::TestParamInfo<NarrowCase>& info) { return std::string(info.param.Name); });

// ---- the worker stop protocol --------------------------------------------------------------

// A started library, whose workers a test starts through the worker API.
class WorkerStop : public DravikCoreTest
{
protected:
    void SetUp() override
    {
        DravikCoreTest::SetUp();
        ASSERT_EQ(Start(), 0u);
        // A manual-reset event stays set, so a single SetEvent frees a worker that waits now as
        // well as one that gets there later.
        release = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        ClearTraces();
    }
    // The release comes before the base's tear-down, so that a worker still waiting on it can end.
    // The handle is closed last, since such a worker uses it until then.
    void TearDown() override
    {
        ::SetEvent(release);
        DravikCoreTest::TearDown();
        ::CloseHandle(release);
    }
    // The handle that names a kind of worker is also its running mark: signaled while a worker of
    // that kind runs. A wait of 0 ms only reads the state.
    static bool Running(HANDLE kind) { return ::WaitForSingleObject(kind, 0) == WAIT_OBJECT_0; }
    // Waits for a condition for up to five seconds.
    static bool Eventually(bool (*condition)())
    {
        for (int i = 0; i < 5000 && !condition(); ++i)
            ::Sleep(1);
        return condition();
    }

    // A worker that obeys its exit signal, polling as the library's workers do.
    static void Obedient(void* steps)
    {
        while (!ThreadExitRequested()) {
            ::InterlockedIncrement(static_cast<LONG*>(steps));
            ::Sleep(1);
        }
    }
    // A worker that waits for the test's release and never looks at its exit signal.
    static void Deaf(void* release) { ::WaitForSingleObject(static_cast<HANDLE>(release), INFINITE); }

    HANDLE release = nullptr;
};

TEST_F(WorkerStop, AKindNotRunningReturnsAtOnce)
{
    // Stopping what does not run is a success, for an idle kind and for a null handle alike. Only
    // the traces tell the two apart: the null handle has no exit event to go with it.
    EXPECT_EQ(ThreadTerminateThread(ghWpsCheckDone), 0u);
    EXPECT_EQ(TracesWith("the thread is not executing").size(), 1u);
    EXPECT_EQ(TracesWith("To terminate: ghWpsCheckDone").size(), 1u);
    EXPECT_EQ(ThreadTerminateThread(nullptr), 0u);
    EXPECT_EQ(TracesWith("No corresponding exit event").size(), 1u);
}

TEST_F(WorkerStop, AnObedientWorkerStopsAndItsKindIsNoLongerRunning)
{
    // The worker writes to this local through a pointer, so the test may not return before the
    // worker has ended. The stop below sees to that.
    LONG steps = 0;
    ASSERT_EQ(P2PStartWorker(ghP2PDevDiscTimeout, Obedient, &steps), 0u);
    ASSERT_TRUE(Eventually([] { return ::WaitForSingleObject(ghP2PDevDiscTimeout, 0) == WAIT_OBJECT_0; }));
    EXPECT_EQ(ThreadTerminateThread(ghP2PDevDiscTimeout), 0u);
    // Both events must be clear after a stop. An exit signal left set would end the next worker of
    // this kind at its first look.
    EXPECT_FALSE(Running(ghP2PDevDiscTimeout));
    EXPECT_FALSE(Running(ghP2PDevDiscTimeoutExit));
    EXPECT_EQ(TracesWith("Thread started: ghP2PDevDiscTimeout").size(), 1u);
    EXPECT_EQ(TracesWith("Terminate event signaled").size(), 1u);
    EXPECT_EQ(TracesWith("Thread exit: ghP2PDevDiscTimeout").size(), 1u);
    EXPECT_EQ(TracesWith("Thread terminated").size(), 1u);
}

TEST_F(WorkerStop, AWorkerIgnoringItsExitSignalIsGivenUpAfterTheBound)
{
    ASSERT_EQ(P2PStartWorker(ghWpsCheckDone, Deaf, release), 0u);
    // The worker never looks at its exit signal, so the stop waits out its whole bound of 3000 ms
    // and then reports a timeout. The thread is left running, not killed.
    EXPECT_EQ(ThreadTerminateThread(ghWpsCheckDone), P2P_ERROR_TIMEOUT);
    EXPECT_EQ(TracesWith("Thread not terminated within 3000 ms").size(), 1u);
    std::vector<std::string> polls = TracesWith("Wait for thread terminated, remaining time:");
    // The wait goes in slices of 100 ms, each traced with the time left after it: 3000 / 100 gives
    // 30 lines, the first of them with 2900, which is 0xB54.
    ASSERT_EQ(polls.size(), 30u);
    EXPECT_NE(polls.front().find("2900 (0xB54) ms"), std::string::npos) << polls.front();
    // A start of the same kind is refused while it runs: one worker of a kind at a time.
    LONG steps = 0;
    EXPECT_EQ(P2PStartWorker(ghWpsCheckDone, Obedient, &steps), P2P_ERROR_TIMEOUT);
    ::SetEvent(release);
    EXPECT_TRUE(Eventually([] { return ::WaitForSingleObject(ghWpsCheckDone, 0) != WAIT_OBJECT_0; }));
}

TEST_F(WorkerStop, AStopFromTheWorkersOwnThreadReturnsAtOnce)
{
    // 99 marks "no answer yet", a value the test expects from no stop. The variables are static
    // because neither the worker nor the conditions can capture.
    static std::atomic<DWORD> result{99};
    static std::atomic<bool> sawExit{false};
    auto selfStopping = [](void*) {
        // A thread that waited for its own end would wait in vain until the bound. The stop
        // therefore returns 0 at once but leaves the exit signal set, which the next line reads on
        // the same thread.
        result = ThreadTerminateThread(ghWpsProvisioningInfoTimeout);
        sawExit = ThreadExitRequested();
    };
    ASSERT_EQ(P2PStartWorker(ghWpsProvisioningInfoTimeout, selfStopping, nullptr), 0u);
    ASSERT_TRUE(Eventually([] { return result != 99u; }));
    EXPECT_EQ(result, 0u);
    EXPECT_TRUE(Eventually([] { return sawExit.load(); }));
    EXPECT_EQ(TracesWith("Stop asked on the thread itself").size(), 1u);
}

TEST_F(WorkerStop, TwoStartsBackToBackRunOneAfterTheOther)
{
    static LONG first = 0, second = 0;
    ASSERT_EQ(P2PStartWorker(ghWpsCheckDone, Obedient, &first), 0u);
    // The first worker must be seen running, or the second start would have nothing to stop.
    ASSERT_TRUE(Eventually([] { return first > 0; }));
    ASSERT_EQ(P2PStartWorker(ghWpsCheckDone, Obedient, &second), 0u);
    // The second start returns only after the first worker has ended, so this value is final. Were
    // the first still looping, its counter would move on while the test waits for the second.
    LONG firstAtSecondStart = first;
    ASSERT_TRUE(Eventually([] { return second > 0; }));
    EXPECT_EQ(first, firstAtSecondStart);  // the first had ended
    // The first's end did not reset the running mark of the second.
    EXPECT_TRUE(Running(ghWpsCheckDone));
    // One exit has been traced so far, the first worker's, while the running mark already belongs
    // to the second.
    EXPECT_EQ(TracesWith("Thread exit: ghWpsCheckDone").size(), 1u);
    EXPECT_EQ(ThreadTerminateThread(ghWpsCheckDone), 0u);
    EXPECT_FALSE(Running(ghWpsCheckDone));
}

TEST_F(WorkerStop, AWorkerOutlivingItsBoundAtShutDownLeavesTheLibraryClosing)
{
    ASSERT_EQ(P2PStartWorker(ghWpsProvisioningInfoTimeout, Deaf, release), 0u);
    // The worker does not end within its bound, so the shut-down stops halfway: the library no
    // longer counts as initialized, but it is marked as closing and keeps its events and scan
    // list, because the worker may still touch them.
    EXPECT_EQ(DravikDeinitializeLib(), P2P_ERROR_PENDING_CALLBACK);
    EXPECT_TRUE(gbClosing);
    EXPECT_FALSE(gbInitialized);
    // Nothing a worker may use is gone, and the exports see a stopped library.
    EXPECT_NE(ghWpsProvisioningInfoTimeout, nullptr);
    EXPECT_NE(P2PInfo.ScanList, nullptr);
    EXPECT_EQ(DravikFlushScanList(), P2P_ERROR_LIB_NOT_INITIALIZED);
    // A start is refused while closing, as it would set up anew what the old worker still uses.
    EXPECT_EQ(DravikInitializeLib(0, Record, nullptr), P2P_ERROR_PENDING_CALLBACK);
    EXPECT_EQ(DravikDeinitializeLib(), P2P_ERROR_PENDING_CALLBACK);  // still there
    ::SetEvent(release);
    // With the worker free to end, a repeated shut-down finishes the rest: it clears the closing
    // state and drops the events and the scan list.
    EXPECT_EQ(DravikDeinitializeLib(), 0u);
    EXPECT_FALSE(gbClosing);
    EXPECT_EQ(ghWpsProvisioningInfoTimeout, nullptr);
    EXPECT_EQ(P2PInfo.ScanList, nullptr);
    // The shut-down's notifications went out the first time.
    EXPECT_EQ(NotificationIds().size(), 4u);
    // After a completed shut-down the library can be started again, so the closing state leaves
    // nothing behind.
    EXPECT_EQ(Start(), 0u);
}

// ---- start and shut-down -------------------------------------------------------------------

class FrameStart : public DravikCoreTest
{
};

DWORD WINAPI Ignore(P2PNotification*, void*)
{
    return 0;
}

TEST_F(FrameStart, ASecondStartKeepsTheFirstCallbackAndContext)
{
    // Only the addresses matter: two distinct context values that show which of the starts was
    // kept.
    static int first, second;
    ASSERT_EQ(DravikInitializeLib(0, Record, &first), 0u);
    EXPECT_EQ(DravikInitializeLib(0, Ignore, &second), P2P_ERROR_LIB_INITIALIZED);
    EXPECT_EQ(gNotifyCallback, Record);
    EXPECT_EQ(gNotifyContext, &first);
    EXPECT_EQ(TracesWith("<===DravikInitializeLib(P2P_ERROR_LIB_INITIALIZED)").size(), 1u);
}

TEST_F(FrameStart, TheTestPinIsFixedAndAGeneratedOneComesFromTheDriverAccessLibrary)
{
    ASSERT_EQ(Start(1), 0u);
    EXPECT_STREQ(P2PInfo.Pin, "24681353");
    // The check digit fits: with weights 3 and 1 in turn, the digits 2 4 6 8 1 3 5 3 give
    // 6+4+18+8+3+3+15+3 = 60, a multiple of 10.
    EXPECT_TRUE(WpsCheckPin(P2PInfo.Pin));
    ASSERT_EQ(DravikDeinitializeLib(), 0u);
    ASSERT_EQ(Start(0), 0u);
    char last[16] = {};
    Sim_GetState(-1, "lastpin", last, sizeof last);
    EXPECT_STREQ(P2PInfo.Pin, last);
}

class ShortPin : public DravikCoreTest
{
    std::string Changes() const override { return "[World]\nPinScript=123456789012\n"; }
};

TEST_F(ShortPin, AtMostEightCharactersReachThePin)
{
    ASSERT_EQ(Start(0), 0u);
    // Of the twelve characters the first eight are kept. The check digit is not tested on this
    // path: WpsCheckPin refuses 12345678, yet the start succeeds with it.
    EXPECT_STREQ(P2PInfo.Pin, "12345678");
}

// A shut-down on another thread while the caller's callback of a scan-list flush runs.
class CallbackDuringShutDown : public DravikCoreTest
{
protected:
    // The callback is a static function, so the events it shares with the test are static too.
    // Nothing resets them: once set, they stay set for the rest of the run.
    static HANDLE entered, leave;
    static DWORD WINAPI Blocking(P2PNotification* n, void*)
    {
        // Only the scan-list notification blocks, so those sent by the shut-down itself pass. The
        // wait is bounded, so a test that fails early does not hang the run.
        if (n->Id == DIAG_NOTE_QVX_P2P_SCAN_LIST) {
            ::SetEvent(entered);
            ::WaitForSingleObject(leave, 10000);
        }
        return 0;
    }
    // The flush delivers on the thread that calls it, so it needs one of its own: the test's
    // thread must stay free to shut down meanwhile.
    static DWORD WINAPI Flush(void*) { return DravikFlushScanList(); }
};
HANDLE CallbackDuringShutDown::entered = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
HANDLE CallbackDuringShutDown::leave = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);

TEST_F(CallbackDuringShutDown, IsRefusedUntilTheCallbackReturned)
{
    static int context;
    ASSERT_EQ(DravikInitializeLib(0, Blocking, &context), 0u);
    HANDLE flusher = ::CreateThread(nullptr, 0, Flush, nullptr, 0, nullptr);
    // Once this event is set the callback is certainly running, so the shut-down below can't come
    // too early.
    ASSERT_EQ(::WaitForSingleObject(entered, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(DravikDeinitializeLib(), P2P_ERROR_PENDING_CALLBACK);
    // The refused shut-down has already detached the callback and its context, so no new
    // notification reaches the caller. Unlike with a worker that outlives its bound, the library
    // stays initialized.
    EXPECT_EQ(gNotifyCallback, nullptr);
    EXPECT_EQ(gNotifyContext, nullptr);
    EXPECT_TRUE(gbInitialized);
    EXPECT_EQ(TracesWith("Message pending: 1").size(), 1u);
    ::SetEvent(leave);
    EXPECT_EQ(::WaitForSingleObject(flusher, 5000), WAIT_OBJECT_0);
    ::CloseHandle(flusher);
    // With the callback back, nothing is pending and the same call goes through.
    EXPECT_EQ(DravikDeinitializeLib(), 0u);
    EXPECT_FALSE(gbInitialized);
}

DWORD g_inside;
DWORD WINAPI Stopping(P2PNotification*, void*)
{
    // The shut-down is asked for while this very notification is pending. Waiting for it to finish
    // would never end, so the call must return with a refusal.
    g_inside = DravikDeinitializeLib();
    return 0;
}

TEST_F(FrameStart, AShutDownFromInsideTheCallbackIsRefused)
{
    ASSERT_EQ(DravikInitializeLib(0, Stopping, nullptr), 0u);
    // The callback runs inside this call, so g_inside holds its answer as soon as the flush
    // returns.
    ASSERT_EQ(DravikFlushScanList(), 0u);
    EXPECT_EQ(g_inside, P2P_ERROR_PENDING_CALLBACK);
    EXPECT_TRUE(gbInitialized);
    // The second shut-down comes from outside the callback, with nothing pending, and succeeds.
    EXPECT_EQ(DravikDeinitializeLib(), 0u);
}

TEST_F(FrameStart, AShutDownBeforeAnyStartMakesNoWlanCall)
{
    EXPECT_EQ(DravikDeinitializeLib(), P2P_ERROR_LIB_NOT_INITIALIZED);
    EXPECT_EQ(TracesWith("NOT initialized").size(), 1u);
    // The missing start is noticed before the Wi-Fi service is touched, so not even a handle is
    // opened.
    EXPECT_TRUE(RecordedCalls("Wlan").empty());
}

TEST_F(FrameStart, ANewStartRecreatesTheEventsTheScanListAndTheRegistration)
{
    ASSERT_EQ(Start(), 0u);
    ASSERT_EQ(DravikDeinitializeLib(), 0u);
    EXPECT_EQ(ghP2PDevDiscTimeout, nullptr);
    EXPECT_EQ(P2PInfo.ScanList, nullptr);
    // The records of the first start are dropped, so the single registration counted below is the
    // second start's own.
    ClearRecords();
    ASSERT_EQ(Start(), 0u);
    EXPECT_NE(ghP2PDevDiscTimeout, nullptr);
    EXPECT_NE(ghWpsProvisioningInfoTimeoutExit, nullptr);
    EXPECT_NE(P2PInfo.ScanList, nullptr);
    EXPECT_EQ(RecordedCalls("WlanRegisterNotification(0xD8").size(), 1u);
}

class StartWithUnparsedAdapterName : public DravikCoreTest
{
    // The driver-access library lists a name that is no GUID before the virtual ports.
    std::string Changes() const override { return "[Adapter1]\nName={ZZZZZZZZ-5D3E-4A7B-9C21-0E8F4A6D3B10}\n"; }
};

TEST_F(StartWithUnparsedAdapterName, FailsToBindTheWpsEngine)
{
    DWORD index = 7;
    // The lookup ends with a failure at the first name that does not parse, instead of skipping
    // it: the client port stands further down the list and is not reached. The index keeps its 7.
    EXPECT_FALSE(P2PCalvoraGetAdapterIndex(&index, Guid(kClientPort)));
    EXPECT_EQ(index, 7u);
    EXPECT_EQ(Start(), P2P_ERROR_BINDING_QVX_LIB);
    EXPECT_TRUE(gbInitialized);  // a failure after the ports were found leaves it started
}

TEST_F(FrameStart, AdapterIndexesFollowTheDriverAccessLibrarysList)
{
    DWORD index = 99;
    // The index is the adapter's position in the list, counted from 0: the device port first, then
    // the group owner's, then the client's.
    ASSERT_TRUE(P2PCalvoraGetAdapterIndex(&index, Guid(kDevicePort)));
    EXPECT_EQ(index, 0u);
    ASSERT_TRUE(P2PCalvoraGetAdapterIndex(&index, Guid(kGoPort)));
    EXPECT_EQ(index, 1u);
    ASSERT_TRUE(P2PCalvoraGetAdapterIndex(&index, Guid(kClientPort)));
    EXPECT_EQ(index, 2u);
    EXPECT_FALSE(P2PCalvoraGetAdapterIndex(&index, Guid("{01234567-89AB-CDEF-0123-456789ABCDEF}")));
}

// The driver-access library's list holds at most 50 names, whatever count it gives: a 51st
// would be read from the driver names behind them.
TEST_F(FrameStart, AtMostFiftyAdapterNamesAreRead)
{
    const struct
    {
        const char* Name;
        int Count;
        int DevicePortAt;   // in Names; 50 is DriverNames[0]
        bool Found;
    } cases[] = {
        {"LastOfFifty", 50, 49, true},
        {"CountAboveFifty", 51, 50, false},
        {"CountFarAboveFifty", 100000, 50, false},
    };
    // The filler is a well-formed GUID that matches no port asked for. A malformed one would end
    // the lookup early and the limit would not be reached.
    const std::string other = "\"{01234567-89AB-CDEF-0123-456789ABCDEF}\"", device = std::string("\"") + kDevicePort + "\"";
    for (const auto& c : cases) {
        std::string outputs = "list.Count=" + std::to_string(c.Count);
        for (int i = 0; i < 50; ++i)
            outputs += ";list.Names[" + std::to_string(i) + "]=" + (i == c.DevicePortAt ? device : other);
        // In the two cases above fifty, the port sought stands right behind the names. A lookup
        // that trusted the count would find it at index 50, so "not found" proves that it stopped
        // at 49.
        outputs += ";list.DriverNames[0]=" + (c.DevicePortAt == 50 ? device : other);
        ASSERT_NE(Sim_AddFaultStep("QV_GetAdapterList", SIM_FAULT_NONE, 1, 0, outputs.c_str()), 0) << c.Name;
        DWORD index = 99;
        EXPECT_EQ(P2PCalvoraGetAdapterIndex(&index, Guid(kDevicePort)), c.Found) << c.Name;
        // The index is written only on success; otherwise the 99 must survive.
        EXPECT_EQ(index, c.Found ? static_cast<DWORD>(c.DevicePortAt) : 99u) << c.Name;
    }
}

TEST(WpsPin, CheckDigitAndForm)
{
    // The first seven digits of 1234567 weigh 3+2+9+4+15+6+21 = 60, so the eighth must be 0 and an
    // 8 is refused. All zeros sum to 0 and pass. The other refusals are about form: seven or nine
    // digits, a letter, an empty text.
    const struct
    {
        const char* Pin;
        bool Valid;
    } cases[] = {{"24681353", true}, {"12345670", true}, {"12345678", false}, {"1234567", false},
                 {"123456700", false}, {"1234567a", false}, {"", false}, {"00000000", true}};
    for (const auto& c : cases)
        EXPECT_EQ(WpsCheckPin(c.Pin), c.Valid) << c.Pin;
    EXPECT_FALSE(WpsCheckPin(nullptr));
}

// ---- notifications -------------------------------------------------------------------------

class Delivery : public DravikCoreTest
{
};

TEST_F(Delivery, IdsOutsideTheTableAreRefused)
{
    ASSERT_EQ(Start(), 0u);
    DWORD value = 0;
    // The table runs from 0xFF000000 to 0xFF000028. The two ids tried lie one step outside either
    // end, and neither reaches the callback.
    EXPECT_EQ(P2PSendMessageToWindow(0xFF000029, &value, 4, GUID_NULL), P2P_ERROR_INVALID_PARAM);
    EXPECT_EQ(P2PSendMessageToWindow(0xFEFFFFFF, &value, 4, GUID_NULL), P2P_ERROR_INVALID_PARAM);
    EXPECT_TRUE(NotificationIds().empty());
    EXPECT_EQ(TracesWith("Invalid notification ID").size(), 2u);
    // The last id in the table is accepted, and a null pointer with size 0 is a valid message
    // without data.
    EXPECT_EQ(P2PSendMessageToWindow(0xFF000028, nullptr, 0, GUID_NULL), 0u);
    EXPECT_EQ(NotificationIds(), (std::vector<DWORD>{0xFF000028}));
}

std::vector<std::pair<DWORD, LONG>> g_seen;  // id, pending count inside the callback
DWORD WINAPI Nested(P2PNotification* n, void*)
{
    g_seen.emplace_back(n->Id, gPendingNotifications);
    // Only the first notification sends more, so the nesting ends after one level.
    if (n->Id == DIAG_NOTE_QVX_P2P_GO_STARTED) {
        P2PSendMessageToWindow(DIAG_NOTE_QVX_P2P_WPS_STATUS, nullptr, 0, GUID_NULL);
        P2PSendMessageToWindow(DIAG_NOTE_QVX_P2P_GO_STOPPED, nullptr, 0, GUID_NULL);
    }
    return 0;
}

TEST_F(Delivery, UncountedIdsPassWhileACountedOneRuns)
{
    ASSERT_EQ(DravikInitializeLib(0, Nested, nullptr), 0u);
    ClearTraces();
    P2PSendMessageToWindow(DIAG_NOTE_QVX_P2P_GO_STARTED, nullptr, 0, GUID_NULL);
    // The counts are read inside the callback. The started message makes it 1, the WPS status
    // leaves it at 1 because that id is not counted, and the stopped message, sent while the first
    // still runs, makes it 2.
    EXPECT_EQ(g_seen, (std::vector<std::pair<DWORD, LONG>>{{DIAG_NOTE_QVX_P2P_GO_STARTED, 1},
                                                          {DIAG_NOTE_QVX_P2P_WPS_STATUS, 1},
                                                          {DIAG_NOTE_QVX_P2P_GO_STOPPED, 2}}));
    EXPECT_EQ(gPendingNotifications, 0);
    // With nothing pending, the current id goes back to a value outside the table, which stands
    // for no message.
    EXPECT_EQ(gCurrentNotificationId, 0xFF0000FFu);
    EXPECT_EQ(TracesWith("Prev pending Msg: DIAG_NOTE_QVX_P2P_GO_STARTED, Pending Msg Num: 1, Cur Msg: "
                         "DIAG_NOTE_QVX_P2P_GO_STOPPED")
                  .size(),
              1u);
}

TEST(NotificationNames, TableAndUnknownIds)
{
    EXPECT_EQ(P2PNotificationName(0xFF000000), "DIAG_NOTE_QVX_P2P_SCAN_LIST");
    // An unassigned id within the table's range is named by its low byte in two digits, while one
    // beyond the range is printed whole.
    EXPECT_EQ(P2PNotificationName(0xFF000004), "UNKNOWN_0x04");
    EXPECT_EQ(P2PNotificationName(0xFF000010), "UNKNOWN_0x10");
    EXPECT_EQ(P2PNotificationName(0xFF000011), "DIAG_NOTE_QVX_P2P_START_AP_REQ");
    EXPECT_EQ(P2PNotificationName(0xFF000028), "DIAG_NOTE_QVX_P2P_GO_STOPPED");
    EXPECT_EQ(P2PNotificationName(0xFF000029), "UNKNOWN_0xFF000029");
    EXPECT_EQ(P2PNotificationName(0xFF0000FF), "UNKNOWN_0xFF0000FF");
}

}  // namespace
