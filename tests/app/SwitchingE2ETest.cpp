// Tandrel.exe and the access point: started with "nAPtype" "1" on a station adapter it
// switches the adapter, serves the access point's clients and shares a connection; going
// back to a station leaves nothing of it. Sharing, the access point and the DHCP server
// program belong to the computer and outlive the program.
#include "resources/resource.h"
#include "sim/SimControl.h"
#include "tests/support/ProfileRecords.h"
#include "tests/support/ProgramFolder.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <tlhelp32.h>

#include <functional>
#include <memory>
#include <string>

namespace {
constexpr DWORD kDeadline = 60000;  // a busy machine runs the program's ticks late
constexpr UINT kQuit = 0x7E7;

std::string State(int adapter, const char* key)
{
    char text[1024] = {};
    Sim_GetState(adapter, key, text, sizeof text);
    return text;
}

bool Eventually(const std::function<bool()>& condition, DWORD ms = kDeadline)
{
    for (DWORD waited = 0; waited < ms; waited += 20, ::Sleep(20)) {
        if (condition())
            return true;
    }
    return condition();
}

int DhcpServerProcesses()
{
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    int count = 0;
    for (BOOL more = ::Process32First(snapshot, &entry); more; more = ::Process32Next(snapshot, &entry))
        count += _stricmp(entry.szExeFile, "REVUVOR.exe") == 0;
    ::CloseHandle(snapshot);
    return count;
}

// The progress pop-up's bar, when a window of the process shows it.
HWND ShownProgressBar(DWORD pid)
{
    HWND popup = FindWindowOf(pid, [](HWND hwnd) {
        return ::GetDlgItem(hwnd, IDC_PROGRESS_BAR) && ::IsWindowVisible(hwnd);
    });
    return popup ? ::GetDlgItem(popup, IDC_PROGRESS_BAR) : nullptr;
}

BOOL CALLBACK FindApModeBox(HWND child, LPARAM lp)
{
    if (::GetDlgCtrlID(child) != IDC_AP_MODE || !::GetDlgItem(::GetParent(child), IDC_AP_MODE_TEXT))
        return TRUE;
    *reinterpret_cast<HWND*>(lp) = child;
    return FALSE;
}

constexpr char kDriverPath[] = "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972}\\0043";

// A station adapter beside two connections of the computer, both connected, and a network
// whose DHCP server gives 192.168.7.x.
const std::string kStationWorld =
    std::string("[World]\nTimeScale=0.05\n[Adapter1]\nName={6B1F0C2A-5D3E-4A7B-9C21-0E8F4A6D3B10}\n"
                "Driver=QVX5523.NDI\nMac=00:0C:43:30:52:70\nConnection=Wireless Network Connection\n"
                "Mode=station\nIp=dhcp\nDriverPath=") +
    kDriverPath +
    "\n[Network1]\nSsid=HomeNet\nBssid=00:1A:2B:3C:00:01\nChannel=6\nSecurity=open\nDhcp=192.168.7\n"
    "[Connection1]\nName=LAN A\nDevice=Ethernet A\nStatus=2\n"
    "[Connection2]\nName=LAN B\nDevice=Ethernet B\nStatus=2\n";

class SwitchingE2E : public testing::Test {
protected:
    void SetUp() override
    {
        const std::string unique = std::to_string(::GetCurrentProcessId());
        folder_ = std::make_unique<ProgramFolder>("Share" + unique);
        title_ = "Tandrel sharing " + unique;
        folder_->SetSetting("TandrelTitle", title_.c_str());
        world_ = "E2E-" + unique;  // the world ProgramFolder starts the program on
        ASSERT_TRUE(Sim_OpenWorld(world_.c_str()));
        ASSERT_TRUE(Sim_ResetWorld(kStationWorld.c_str()));
        ASSERT_TRUE(Sim_KeepWorld(1));

        StoreDefaultProfile(folder_->InstallName(), kDriverPath, "Home", "HomeNet", 6);
    }

    void TearDown() override
    {
        Quit();
        // What the program left serving goes, so that no process outlives the test.
        for (int round = 0; round < 10 && DhcpServerProcesses() > 0; ++round) {
            StopServing();
            Eventually([] { return DhcpServerProcesses() == 0; }, 3000);
        }
        Sim_KeepWorld(0);
        folder_.reset();
    }

    void Start()
    {
        window_ = folder_->StartWithWindow(title_, &process_);
        ASSERT_NE(window_, nullptr) << "no window titled " << title_;
    }

    void Quit()
    {
        if (!process_)
            return;
        if (window_ && ::IsWindow(window_))
            ::PostMessageA(window_, kQuit, 0, 0);
        EXPECT_TRUE(WaitForExit(process_, 30000)) << "the program did not quit";
        process_ = nullptr;
        window_ = nullptr;
    }

    void StopServing() const
    {
        std::string line = "\"" + folder_->Dir() + "REVUVOR.exe\" -q";
        STARTUPINFOA startup = {sizeof startup};
        PROCESS_INFORMATION stop = {};
        if (::CreateProcessA((folder_->Dir() + "REVUVOR.exe").c_str(), line.data(), nullptr, nullptr, FALSE, 0,
                             nullptr, nullptr, &startup, &stop)) {
            ::WaitForSingleObject(stop.hProcess, 10000);
            ::CloseHandle(stop.hProcess);
            ::CloseHandle(stop.hThread);
        }
    }

    // The access point that "nAPtype" "1" asks for, at the DHCP server address, serving,
    // with a connection of the computer shared.
    // The sharing set-up is done once it has restarted the DHCP server program.
    static bool ServingAccessPoint()
    {
        const std::string lines = State(-1, "revuvor.commandlines");
        const size_t stop = lines.rfind("-q\n");
        const bool restarted = stop != std::string::npos && lines.find("-v\n", stop) != std::string::npos;
        return State(0, "mode") == "ap" && State(0, "ip") == "192.168.159.1" && State(-1, "revuvor.count") == "1" &&
               State(-1, "sharing") == "1" && !State(-1, "sharing.public").empty() && restarted;
    }

    // The Soft AP page's access-point check box.
    HWND ApModeBox() const
    {
        HWND found = nullptr;
        ::EnumChildWindows(window_, FindApModeBox, reinterpret_cast<LPARAM>(&found));
        return found;
    }

    std::unique_ptr<ProgramFolder> folder_;
    std::string title_, world_;
    HANDLE process_ = nullptr;
    HWND window_ = nullptr;
};
}  // namespace

TEST_F(SwitchingE2E, AccessPointTypeOneComesUpSharingAndTheSoftApBoxSwitchesBack)
{
    folder_->SetSetting("nAPtype", "1");
    ASSERT_NO_FATAL_FAILURE(Start());

    // The pop-up shows while the switch runs, its bar moves, and it goes.
    bool shown = false, advanced = false;
    const DWORD pid = ::GetProcessId(process_);
    const bool gone = Eventually([&] {
        HWND bar = ShownProgressBar(pid);
        if (bar) {
            const LRESULT pos = ::SendMessageA(bar, PBM_GETPOS, 0, 0);
            advanced |= pos > 0 && pos < ::SendMessageA(bar, PBM_GETRANGE, FALSE, 0);
            shown = true;
        }
        return shown && !bar;
    });
    ASSERT_TRUE(shown) << "no progress pop-up";
    EXPECT_TRUE(advanced) << "the bar did not advance";
    EXPECT_TRUE(gone) << "the progress pop-up stays";

    ASSERT_TRUE(Eventually(ServingAccessPoint)) << "mode " << State(0, "mode") << ", ip " << State(0, "ip")
                                                << ", REVUVOR " << State(-1, "revuvor.count") << ", sharing "
                                                << State(-1, "sharing.public");
    EXPECT_EQ(State(0, "ipsource"), "fixed");
    EXPECT_EQ(folder_->Setting("DoICS"), "1");
    // Every start of the DHCP server program named it by its quoted full path.
    const std::string commandLines = State(-1, "revuvor.commandlines");
    const std::string quoted = "\"" + folder_->Dir() + "REVUVOR.exe\" ";
    ASSERT_FALSE(commandLines.empty());
    for (size_t at = 0; at < commandLines.size();) {
        const size_t end = commandLines.find('\n', at);
        const std::string line = commandLines.substr(at, end - at);
        EXPECT_TRUE(line == quoted + "-v" || line == quoted + "-q") << line;
        at = end + 1;
    }
    EXPECT_NE(commandLines.find(quoted + "-v\n"), std::string::npos);

    // The Soft AP page's box off: a DHCP station, nothing shared, nothing serving.
    HWND box = ApModeBox();
    ASSERT_NE(box, nullptr) << "no Soft AP page";
    EXPECT_EQ(::SendMessageA(box, BM_GETCHECK, 0, 0), BST_CHECKED);
    ::PostMessageA(box, BM_CLICK, 0, 0);
    ASSERT_TRUE(Eventually([] { return State(0, "mode") == "station" && State(-1, "sharing") == "0"; }))
        << "mode " << State(0, "mode") << ", sharing " << State(-1, "sharing.public");
    EXPECT_TRUE(Eventually([] { return DhcpServerProcesses() == 0; })) << "the DHCP server program still runs";
    EXPECT_EQ(State(-1, "revuvor.count"), "0");
    EXPECT_TRUE(Eventually([] { return State(0, "ipsource") == "dhcp" && State(0, "ip").rfind("192.168.7.", 0) == 0; }))
        << "ip " << State(0, "ip") << " from " << State(0, "ipsource");
    EXPECT_EQ(State(0, "link.ssid"), "HomeNet");
    EXPECT_EQ(State(-1, "sharing.public"), "");
    EXPECT_EQ(folder_->Setting("DoICS"), "0");
    EXPECT_EQ(folder_->Setting("nAPtype"), "0");
    EXPECT_EQ(::WaitForSingleObject(process_, 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

TEST_F(SwitchingE2E, AccessPointAndSharingSurviveTheProgram)
{
    folder_->SetSetting("nAPtype", "1");
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(Eventually(ServingAccessPoint)) << "no access point";
    const std::string shared = State(-1, "sharing.public");
    Quit();

    // Only the keeper holds the world while no program runs.
    Sim_CloseWorld();
    ASSERT_TRUE(Sim_OpenWorld(world_.c_str()));
    EXPECT_TRUE(ServingAccessPoint());
    EXPECT_EQ(State(-1, "sharing.public"), shared);
    EXPECT_EQ(DhcpServerProcesses(), 1);
    EXPECT_EQ(folder_->Setting("DoICS"), "1");

    // Started again, the program finds the access point as it stands: no switch, the Soft AP
    // page on, and its check of the sharing ends on the same connection, served.
    Sim_ClearCalls();
    const std::string served = State(-1, "revuvor.commandlines");
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(Eventually([&] {
        HWND box = ApModeBox();
        return box && ::SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED && ::IsWindowVisible(box);
    })) << "the Soft AP page does not show the access point";
    EXPECT_TRUE(Eventually([&] { return State(-1, "revuvor.commandlines") != served && ServingAccessPoint(); }))
        << "the sharing was not checked again";
    EXPECT_EQ(State(-1, "sharing.public"), shared);
    EXPECT_EQ(DhcpServerProcesses(), 1);
    EXPECT_EQ(Sim_FindCall("QV_AP_SwitchToAPMode", 0), -1) << "switched the access point again";
    EXPECT_EQ(Sim_FindCall("QV_AP_SwitchToStationMode", 0), -1);
}
