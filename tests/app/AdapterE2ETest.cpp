// Tandrel.exe following the adapter as a user meets it: started without one it shows the
// no-adapter view; a plug-in links the stored default profile; a removal hides the window;
// after a replug, a suspend with the adapter kept plugged or re-enumerated, and a suspend
// that another program vetoes, the adapter is linked again without a restart.
#include "engine/Globals.h"
#include "engine/ProfileStore.h"
#include "sim/SimControl.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/E2EWorld.h"
#include "tests/support/ProfileRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

namespace {
constexpr char kDriverPath[] = "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972}\\0042";
constexpr DWORD kLinkDeadline = 60000;  // a busy machine runs the program's ticks late

bool Linked()
{
    return World("link.ssid") == "CafeOpen";
}

class AdapterE2E : public testing::Test {
protected:
    void SetUp() override
    {
        std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::string unique = std::to_string(::GetCurrentProcessId()) + test.substr(0, 16);
        folder_ = std::make_unique<ProgramFolder>("Adapt" + unique);
        title_ = "Tandrel adapter " + unique;
        folder_->WriteFile("text.file", "[WLan Utility]\r\nTandrelTitle=" + title_ + "\r\nModel_Name=TQ318n\r\n");
        // The world ProgramFolder starts the program on.
        ASSERT_TRUE(Sim_OpenWorld(("E2E-" + std::to_string(::GetCurrentProcessId())).c_str()));
        const std::string scenario = std::string("[World]\nTimeScale=0.05\n[Adapter1]\n") +
                                     "Name={0C6E3B7A-1F2D-4E5A-8B9C-7D6E5F4A3B21}\nPlugged=0\nDriverPath=" +
                                     kDriverPath +
                                     "\n[Network1]\nSsid=CafeOpen\nBssid=00:1A:2B:3C:00:01\nChannel=6\n"
                                     "Security=open\n";
        ASSERT_TRUE(Sim_ResetWorld(scenario.c_str()));

        StoreDefaultProfile(folder_->InstallName(), kDriverPath, "Cafe", "CafeOpen", 6);
    }
    void TearDown() override
    {
        if (window_ && ::IsWindow(window_))
            ::PostMessageA(window_, 0x7E7, 0, 0);
        if (process_)
            WaitForExit(process_, 15000);
        folder_.reset();
    }

    void Start()
    {
        window_ = folder_->StartWithWindow(title_, &process_);
        ASSERT_NE(window_, nullptr) << "no window titled " << title_;
    }

    // The no-adapter view: the page holding the product line 1101, shown.
    bool ShowsNoAdapterView() const
    {
        for (HWND child = nullptr; (child = ::FindWindowExA(window_, child, "#32770", nullptr));) {
            if (::GetDlgItem(child, 1101) && ::IsWindowVisible(child))
                return true;
        }
        return false;
    }

    void PlugInAndLink()
    {
        ASSERT_TRUE(Sim_PlugAdapter(0, 1, 1));
        ASSERT_TRUE(Eventually(Linked, kLinkDeadline)) << "not linked after the plug-in\n" << LastCalls();
    }

    std::unique_ptr<ProgramFolder> folder_;
    std::string title_;
    HANDLE process_ = nullptr;
    HWND window_ = nullptr;
};
}  // namespace

TEST_F(AdapterE2E, WithoutAnAdapterThenPlugInLinksUnplugHidesReplugLinks)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(Eventually([&] { return ::IsWindowVisible(window_) && ShowsNoAdapterView(); }, 30000))
        << "no no-adapter view";

    ASSERT_NO_FATAL_FAILURE(PlugInAndLink());
    EXPECT_TRUE(Eventually([&] { return !ShowsNoAdapterView(); }, 20000)) << "still the no-adapter view";

    ASSERT_TRUE(Sim_PlugAdapter(0, 0, 1));
    EXPECT_TRUE(Eventually([&] { return !::IsWindowVisible(window_); }, 20000)) << "the removal left it shown";
    EXPECT_FALSE(Linked());

    ASSERT_NO_FATAL_FAILURE(PlugInAndLink());
    EXPECT_EQ(::WaitForSingleObject(process_, 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

struct SleepCase {
    const char* name;
    bool veto;          // another program vetoes the suspend query
    bool reenumerate;   // the adapter comes back as a new device
};

class AdapterSleep : public AdapterE2E, public testing::WithParamInterface<SleepCase> {};

TEST_P(AdapterSleep, TheAdapterIsLinkedAgainWithoutARestart)
{
    const SleepCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(PlugInAndLink());
    const int before = Sim_GetCallCount();
    if (c.veto) {
        ASSERT_TRUE(Sim_VetoSuspend(1));
        // The program starts the adapter again after its wake-up wait.
        ASSERT_TRUE(Eventually([&] { return Sim_FindCall("QV_Initialize(", before) >= 0; }, kLinkDeadline))
            << "the vetoed suspend left the adapter stopped";
        // A lost link is relinked, so the timer runs again.
        Sim_SetRadio(0, 0, 0);
        ASSERT_TRUE(Eventually([] { return !Linked(); }, 10000));
        Sim_SetRadio(0, 0, 1);
    } else {
        ASSERT_TRUE(Sim_Suspend(1));
        ASSERT_TRUE(Eventually([] { return !Linked(); }, 10000));
        ASSERT_TRUE(Sim_Resume(c.reenumerate, 1));
    }
    EXPECT_TRUE(Eventually(Linked, kLinkDeadline)) << "not linked again";
    EXPECT_EQ(::WaitForSingleObject(process_, 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

INSTANTIATE_TEST_SUITE_P(Table, AdapterSleep,
                         testing::Values(SleepCase{"KeptPlugged", false, false}, SleepCase{"Reenumerated", false, true},
                                         SleepCase{"Vetoed", true, false}),
                         [](const testing::TestParamInfo<SleepCase>& info) { return std::string(info.param.name); });
