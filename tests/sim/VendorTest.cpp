// Pendrask (enumeration and device changes), Vimbury (connection sharing) and REVUVOR (the
// DHCP server program) over the simulated world.
#include "tests/sim/SimFixture.h"

#include "engine/Pendrask.h"
#include "engine/Vimbury.h"

#include <windows.h>
#include <dbt.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Two adapters, so that pulling one leaves another, and three connections. Connection2 bears the
// name of the first adapter's own connection, which the sharing list has to leave out, and
// Connection3 has a status with which sharing is refused.
const char kTwoAdapters[] = R"INI(
[Adapter1]
Name={AAAAAAAA-0000-0000-0000-000000000001}
Connection=Wireless Network Connection
[Adapter2]
Name={AAAAAAAA-0000-0000-0000-000000000002}
Mac=00:0C:43:30:52:71
Connection=Wireless Network Connection 2
[Connection1]
Name=Local Area Connection
Device=Intel(R) PRO/1000
Status=2
[Connection2]
Name=Wireless Network Connection
Device=QVX5523 Wireless LAN
Status=2
[Connection3]
Name=Mobile Broadband
Device=Generic 3G Modem
Status=7
)INI";

class VendorTest : public SimTest
{
protected:
    const char* Scenario() const override { return kTwoAdapters; }
    // Dispatches this thread's messages until the condition holds.
    static bool PumpUntil(const std::function<bool()>& condition)
    {
        // Pumping happens inside the polled condition because Windows delivers a window's messages
        // only on the thread that created it. A plain WaitFor would starve windows made by the
        // test itself.
        return WaitFor([&] {
            MSG msg;
            while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
                ::DispatchMessageA(&msg);
            return condition();
        });
    }
};

TEST_F(VendorTest, PendraskCountsFromOneAndMatchesCalvorasNames)
{
    EXPECT_EQ(ShowDevice4410(0, 0), 2);
    // Copies the name out of the record at once. It dereferences the result, so it must not be
    // used for a call that is set to fail.
    auto name = [](int n) { return std::string(static_cast<const PendraskDeviceInfo*>(GetDeviceInfo(n))->NicGuid); };
    EXPECT_EQ(name(1), "{AAAAAAAA-0000-0000-0000-000000000001}");
    EXPECT_EQ(name(2), "{AAAAAAAA-0000-0000-0000-000000000002}");
    // Numbers outside 1 to 2 give a record with an empty name, not a null pointer; null is what
    // the fault below produces.
    EXPECT_EQ(name(0), "");
    EXPECT_EQ(name(3), "");
    Sim_SetFault("GetDeviceInfo", SIM_FAULT_FAIL, 1, 0);
    EXPECT_EQ(GetDeviceInfo(1), nullptr);
    // Sim_PlugAdapter counts from zero, so this pulls the first adapter, and the second one then
    // moves up to number 1.
    Sim_PlugAdapter(0, 0, 0);
    EXPECT_EQ(ShowDevice4410(0, 0), 1);
    EXPECT_EQ(name(1), "{AAAAAAAA-0000-0000-0000-000000000002}");
}

TEST_F(VendorTest, EnumDevicesChangeJudgesTheEventsTheWorldRaised)
{
    Sim_PlugAdapter(1, 0, 0);
    struct Case
    {
        const char* Guid;
        unsigned Event;
        unsigned char Selected, Unplugged;
    };
    // The first row is the removal that took place, the second names an adapter that is still
    // there, and the third has the right adapter but an event that is no removal.
    const Case cases[] = {
        {"{AAAAAAAA-0000-0000-0000-000000000002}", DBT_DEVICEREMOVECOMPLETE, 1, 1},
        {"{AAAAAAAA-0000-0000-0000-000000000001}", DBT_DEVICEREMOVECOMPLETE, 0, 0},
        {"{AAAAAAAA-0000-0000-0000-000000000002}", DBT_DEVNODES_CHANGED, 0, 0},
    };
    for (const Case& c : cases) {
        // Four bytes for each flag, though one is written, so that a write of a wider type shows
        // in the bytes behind it.
        unsigned char flags[2][4] = {};
        EXPECT_EQ(EnumDevicesChange(c.Guid, c.Event, 0, flags[0], flags[1]), 1);
        EXPECT_EQ(flags[0][0], c.Selected) << c.Guid << " " << c.Event;
        EXPECT_EQ(flags[1][0], c.Unplugged);
        EXPECT_EQ(flags[0][1] | flags[1][1], 0);  // one byte each
    }
    Sim_PlugAdapter(1, 1, 0);
    // Both start at the opposite of what is expected, so the call has to write each of them.
    unsigned char selected = 0, unplugged = 1;
    EnumDevicesChange("{AAAAAAAA-0000-0000-0000-000000000002}", DBT_DEVICEARRIVAL, 0, &selected, &unplugged);
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(unplugged, 0);
}

// A window procedure is a plain function without access to the fixture, so it leaves what it saw
// in these globals for the test to read.
std::string g_deviceName;
WPARAM g_deviceEvent;

LRESULT CALLBACK DeviceWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Device messages without data have a null lParam and go to the default procedure; the cast
    // below needs a real structure.
    if (message == WM_DEVICECHANGE && lParam) {
        g_deviceEvent = wParam;
        g_deviceName = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_A*>(lParam)->dbcc_name;
        return TRUE;
    }
    return ::DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(VendorTest, APullReachesThisProcesssWindowsAsWmDeviceChange)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = DeviceWindowProc;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = "SimDeviceTestWindow";
    ::RegisterClassA(&wc);
    HWND window = ::CreateWindowA("SimDeviceTestWindow", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, wc.hInstance, nullptr);
    if (!window)
        GTEST_SKIP() << "no display for a window";
    // Zero means that no message has come yet; the wait below ends when the procedure stores the
    // event.
    g_deviceEvent = 0;
    Sim_PlugAdapter(1, 0, 1);
    bool got = WaitFor([] {
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            ::DispatchMessageA(&msg);
        return g_deviceEvent != 0;
    });
    ::DestroyWindow(window);
    // Checked only after the window is destroyed, since a failed assertion leaves the test and
    // would leave the window behind.
    ASSERT_TRUE(got);
    EXPECT_EQ(g_deviceEvent, static_cast<WPARAM>(DBT_DEVICEREMOVECOMPLETE));
    EXPECT_EQ(g_deviceName, "{AAAAAAAA-0000-0000-0000-000000000002}");
}

// A window on a thread of its own that does not pump until told to.
class BusyWindow
{
public:
    BusyWindow()
    {
        // A manual-reset event stays set, so Pump and the destructor may both signal it, in either
        // order.
        m_go = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
        HANDLE made = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
        m_thread = std::thread([this, made] {
            // The window has to be created on this thread for its messages to queue here. Its
            // class must be registered already, which NoticeWindow does, so that must be called
            // first. The constructor waits for `made`, so Window() has its value once the object
            // exists.
            m_window = ::CreateWindowA("SimNoticeWindow", "busy", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                       ::GetModuleHandleA(nullptr), nullptr);
            ::SetEvent(made);
            ::WaitForSingleObject(m_go, INFINITE);  // busy: no messages meanwhile
            // Ends when the test sets m_got, or after 2000 rounds if it never does, so that the
            // join cannot hang.
            for (int i = 0; i < 2000 && !m_got; ++i) {
                MSG msg;
                while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
                    ::DispatchMessageA(&msg);
                ::Sleep(1);
            }
            ::DestroyWindow(m_window);
        });
        ::WaitForSingleObject(made, INFINITE);
        ::CloseHandle(made);
    }
    // Signals before joining: a test that fails before Pump would otherwise leave the thread
    // waiting for ever.
    ~BusyWindow()
    {
        ::SetEvent(m_go);
        m_thread.join();
        ::CloseHandle(m_go);
    }
    void Pump() { ::SetEvent(m_go); }
    HWND Window() const { return m_window; }
    std::atomic<bool> m_got{false};

private:
    HANDLE m_go;
    HWND m_window = nullptr;
    std::thread m_thread;
};

std::vector<std::pair<HWND, std::string>> g_notices;  // window, "message event [name]"
// The procedure runs on the test's thread and on the busy window's thread, so the list is touched
// only under this lock.
std::mutex g_noticeLock;

LRESULT CALLBACK NoticeWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DEVICECHANGE || message == WM_POWERBROADCAST) {
        std::string text = (message == WM_DEVICECHANGE ? "device " : "power ") + std::to_string(wParam);
        if (message == WM_DEVICECHANGE && lParam)
            text += std::string(" ") + reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_A*>(lParam)->dbcc_name;
        std::lock_guard<std::mutex> hold(g_noticeLock);
        // The window is kept with the text because both windows share this procedure and this
        // list.
        g_notices.emplace_back(window, text);
        return TRUE;
    }
    return ::DefWindowProcA(window, message, wParam, lParam);
}

std::vector<std::string> NoticesOf(HWND window)
{
    std::lock_guard<std::mutex> hold(g_noticeLock);
    std::vector<std::string> out;
    for (const auto& [w, text] : g_notices)
        if (w == window)
            out.push_back(text);
    return out;
}

// Registers the class and makes a window of it on the calling thread. When a second test calls
// this, the registration fails as the class exists, and the window is made from the existing
// class.
HWND NoticeWindow()
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = NoticeWindowProc;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = "SimNoticeWindow";
    ::RegisterClassA(&wc);
    return ::CreateWindowA("SimNoticeWindow", "main", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, wc.hInstance, nullptr);
}

TEST_F(VendorTest, ABusyWindowHoldsNoNoticeBackFromTheOthers)
{
    HWND main = NoticeWindow();
    if (!main)
        GTEST_SKIP() << "no display for a window";
    {
        BusyWindow busy;  // made last, so it comes first among the windows
        ASSERT_NE(busy.Window(), nullptr);
        Sim_PlugAdapter(1, 0, 1);
        // 32772 is 0x8004, DBT_DEVICEREMOVECOMPLETE, as NoticeWindowProc writes it in decimal.
        const std::string removal = "device 32772 {AAAAAAAA-0000-0000-0000-000000000002}";
        // Comparing the whole list means exactly one notice: a second copy of the removal would
        // fail too.
        EXPECT_TRUE(PumpUntil([&] { return NoticesOf(main) == std::vector<std::string>{removal}; }))
            << "the main window gets the removal while the busy one sleeps";
        busy.Pump();
        // WaitFor is enough here, since the busy window's own thread does the pumping.
        EXPECT_TRUE(WaitFor([&] { return NoticesOf(busy.Window()) == std::vector<std::string>{removal}; }))
            << "and the busy one once it pumps again";
        // Lets that thread leave its loop now; otherwise the destructor would wait for the
        // remaining rounds.
        busy.m_got = true;
    }
    ::DestroyWindow(main);
}

TEST_F(VendorTest, SuspendAndResumeReachTheWindowsInOrder)
{
    HWND main = NoticeWindow();
    if (!main)
        GTEST_SKIP() << "no display for a window";
    ASSERT_TRUE(Sim_Suspend(1));
    ASSERT_TRUE(Sim_Resume(1, 1));
    // Power events 4, 18 and 7 are suspend, automatic resume and resume for the user; 32768 is
    // 0x8000, DBT_DEVICEARRIVAL. The adapters are announced after the power events, in list order.
    const std::vector<std::string> expected = {"power 4", "power 18", "power 7",
                                               "device 32768 {AAAAAAAA-0000-0000-0000-000000000001}",
                                               "device 32768 {AAAAAAAA-0000-0000-0000-000000000002}"};
    // Waits only for the number of notices, so the comparison after it can show the full list when
    // the order is wrong.
    EXPECT_TRUE(PumpUntil([&] { return NoticesOf(main).size() >= expected.size(); }));
    EXPECT_EQ(NoticesOf(main), expected);
    ::DestroyWindow(main);
}

TEST_F(VendorTest, VimburyListsTheOtherConnectionsAndSharesOne)
{
    IcsConnectionEntry entries[10] = {};
    int count = -1;
    ASSERT_EQ(VimburyOrd1("{AAAAAAAA-0000-0000-0000-000000000001}", entries, &count, 1), 1);
    ASSERT_EQ(count, 2);  // not the adapter's own connection
    EXPECT_STREQ(entries[0].ConnectionName, "Local Area Connection");
    EXPECT_STREQ(entries[1].DeviceName, "Generic 3G Modem");

    const char* nic = "{AAAAAAAA-0000-0000-0000-000000000001}";
    // Three refusals, each for one reason: a connection that is not connected, an unknown one, and
    // an adapter that does not exist. The call that succeeds after them differs in just that
    // argument.
    EXPECT_EQ(VimburyOrd2(1, nic, "Mobile Broadband"), 0);  // not connected
    EXPECT_EQ(VimburyOrd2(1, nic, "No Such Connection"), 0);
    EXPECT_EQ(VimburyOrd2(1, "{00000000-0000-0000-0000-000000000000}", "Local Area Connection"), 0)
        << "only toward an adapter of the computer";
    ASSERT_EQ(VimburyOrd2(1, nic, "Local Area Connection"), 1);
    // Only the first byte is the flag; the filler behind it shows that a single byte is written.
    unsigned char sharing[4] = {0, 0xCC, 0xCC, 0xCC};
    char adapterSide[50] = {}, publicSide[128] = {};
    ASSERT_EQ(VimburyOrd3(sharing, adapterSide, publicSide), 1);
    EXPECT_EQ(sharing[0], 1);
    EXPECT_EQ(sharing[1], 0xCC);
    EXPECT_STREQ(adapterSide, nic);
    EXPECT_STREQ(publicSide, "Local Area Connection");
    char name[128] = {};
    VimburyOrd4(name, sizeof name);
    EXPECT_STREQ(name, "Local Area Connection");
    char info[32];
    std::memset(info, 0xCC, sizeof info);
    EXPECT_EQ(Get_Hi_Speed_Adapter(info, name), 0);  // none preferred in this world
    // The last of the 32 bytes was 0xCC before, so a zero here shows that the record is cleared to
    // its end even when no adapter is found.
    EXPECT_EQ(static_cast<unsigned char>(info[31]), 0);

    // Ending: ordinal 2 with 0 alone, and 7 harmless afterwards.
    ASSERT_EQ(VimburyOrd2(0, nic, "Local Area Connection"), 1);
    // The buffers still hold the names from the earlier call, so the empty name below has to be
    // written by this one.
    VimburyOrd3(sharing, adapterSide, publicSide);
    EXPECT_EQ(sharing[0], 0);
    EXPECT_STREQ(publicSide, "");
    EXPECT_EQ(VimburyOrd7(), 1);
    VimburyOrd5("");
    EXPECT_EQ(State(-1, "ord5"), "");
}

TEST_F(VendorTest, CheckIcsCanRefuseForACountOfCalls)
{
    // The refusals count down with each call: two answers of 0, then 1. CheckICS=0 further down
    // has no count.
    Sim_ApplyScenario("[World]\nCheckIcsFalseCalls=2");
    EXPECT_EQ(CheckICS(), 0);
    EXPECT_EQ(CheckICS(), 0);
    EXPECT_EQ(CheckICS(), 1);
    Sim_ApplyScenario("[World]\nCheckICS=0");
    EXPECT_EQ(CheckICS(), 0);
    // These arguments succeed in the sharing test above, so the refusal comes from the setting.
    EXPECT_EQ(VimburyOrd2(1, "{AAAAAAAA-0000-0000-0000-000000000001}", "Local Area Connection"), 0);
}

TEST_F(VendorTest, OrdinalOneNeverWritesMoreThanTenEntries)
{
    std::string text = kTwoAdapters;
    // Adds 11 connections to the three of the scenario. Without the adapter's own that leaves 13
    // to list, three more than fit.
    for (int i = 4; i <= 14; ++i)
        text += "[Connection" + std::to_string(i) + "]\nName=Extra " + std::to_string(i) + "\n";
    ASSERT_TRUE(Sim_ResetWorld(text.c_str()));
    // The eleventh entry is a guard that must keep its filler.
    IcsConnectionEntry entries[11];
    std::memset(entries, 0xCC, sizeof entries);
    int count = 0;
    VimburyOrd1("{AAAAAAAA-0000-0000-0000-000000000001}", entries, &count, 1);
    EXPECT_EQ(count, 10);
    EXPECT_EQ(static_cast<unsigned char>(entries[10].ConnectionName[0]), 0xCC);
}

TEST_F(VendorTest, ANewWorldStartsFromTheScenarioFileNamedInTheEnvironment)
{
    char folder[MAX_PATH], path[MAX_PATH];
    ::GetTempPathA(MAX_PATH, folder);
    std::snprintf(path, sizeof path, "%ssim_scenario_%lu.ini", folder, ::GetCurrentProcessId());
    FILE* file = std::fopen(path, "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("[Adapter1]\nMac=00:0C:43:30:52:7E\n[Network1]\nSsid=FromFile\nSecurity=open\n", file);
    // The file must be closed before the world opens, or its text might still sit in the stream's
    // buffer.
    std::fclose(file);
    ::SetEnvironmentVariableA("TANDREL_SIM_SCENARIO", path);
    // A name of its own, because the world that SetUp opened already has its scenario.
    std::string name = "sim_tests_file_" + std::to_string(::GetCurrentProcessId());
    ASSERT_TRUE(Sim_OpenWorld(name.c_str()));
    ::SetEnvironmentVariableA("TANDREL_SIM_SCENARIO", nullptr);
    std::remove(path);
    // Binds again, since SetUp bound to an adapter of the other world.
    ASSERT_TRUE(Bind(0));
    unsigned char mac[6];
    QV_GetMacAddress(mac);
    EXPECT_EQ(mac[5], 0x7E);
    SiteSurveyEntry entries[100];
    ASSERT_EQ(QV_SiteSurveyEx(entries, 0), 1);
    EXPECT_STREQ(entries[0].Ssid, "FromFile");
}

// Starts REVUVOR.exe from the program folder with one argument; its handle.
HANDLE StartRevuvor(const char* argument)
{
    char command[MAX_PATH + 16];
    std::snprintf(command, sizeof command, "REVUVOR.exe %s", argument);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // With no program path given, Windows looks for the name first in the folder of the running
    // test program. On success the caller owns the process handle, which ExitCodeOf closes.
    if (!::CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return nullptr;
    ::CloseHandle(pi.hThread);
    return pi.hProcess;
}

DWORD ExitCodeOf(HANDLE process)
{
    ::WaitForSingleObject(process, 10000);
    // 259 is STILL_ACTIVE. It is the answer for a process still running after ten seconds, and it
    // also remains when the program did not start, so neither case can pass as a real exit code.
    DWORD code = 259;
    ::GetExitCodeProcess(process, &code);
    ::CloseHandle(process);
    return code;
}

TEST_F(VendorTest, RevuvorServesUntilQuitAndRecordsItsRuns)
{
    HANDLE server = StartRevuvor("-v");
    ASSERT_NE(server, nullptr);
    // The second start must find a server that is already registered; without this wait the two
    // could race.
    ASSERT_TRUE(WaitFor([] { return State(-1, "revuvor.count") == "1"; }));
    // A wait of zero only asks: a timeout means that the server is still running.
    EXPECT_EQ(::WaitForSingleObject(server, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(ExitCodeOf(StartRevuvor("-v")), 1u);  // one serves already
    EXPECT_EQ(ExitCodeOf(StartRevuvor("-x")), 2u);
    EXPECT_EQ(ExitCodeOf(StartRevuvor("-q")), 0u);
    EXPECT_EQ(ExitCodeOf(server), 0u);
    EXPECT_EQ(State(-1, "revuvor.count"), "0");
    // The runs appear in order with their outcome, the refused ones included. The final "stop"
    // belongs to the first server, which "-q" ended.
    EXPECT_EQ(State(-1, "revuvor.log"), "start -v\nexit -v busy\nrefused -x\nstart -q\nstop\n");
}

}  // namespace
