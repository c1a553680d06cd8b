// The world outlives the program: Tandrel.exe restarted on a kept world finds the adapter
// as the driver left it, while a world nobody keeps ends with its last program; and a
// missing DHCP server program is gone from Tandrel's own folder.
#include "engine/Calvora.h"
#include "sim/SimControl.h"
#include "tests/support/ProgramFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// RunTandrel posts this to the program's window to end it. It has to stay the number the program
// reacts to, or WaitForExit fails.
constexpr UINT kMyClose = 0x7E7;

// Gives each test its own program folder and a world reset to one adapter in station mode. The
// test process and the Tandrel.exe it starts meet in that world by name, so a test can set up
// state as the driver, run the program, and then read what was left behind.
class KeptWorld : public testing::Test
{
protected:
    void SetUp() override
    {
        // Process id and the first 12 characters of the test name make the folder name, for
        // example "Kept", the id and "AMissingDhcp". A new test should differ within those 12
        // characters, or it shares a name with another in the same process.
        std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
        folder_ = std::make_unique<ProgramFolder>("Kept" + std::to_string(::GetCurrentProcessId()) + test.substr(0, 12));
        // RunTandrel finds the window by this title, so the setting must be written before the
        // program starts. The process id keeps parallel test runs apart.
        title_ = "Tandrel kept world " + std::to_string(::GetCurrentProcessId());
        folder_->SetSetting("TandrelTitle", title_.c_str());
        world_ = "E2E-" + std::to_string(::GetCurrentProcessId());  // the world the folder's copies use
        ASSERT_TRUE(Sim_OpenWorld(world_.c_str()));
        ASSERT_TRUE(Sim_ResetWorld("[Adapter1]\nName={11111111-2222-3333-4444-555555555555}\nMode=station\n"));
        Sim_SetTimeScale(0);
    }
    void TearDown() override
    {
        // Runs even after a failed ASSERT, so a keeper started by a test doesn't hold the world
        // past its end.
        Sim_KeepWorld(0);
        folder_.reset();
    }

    // Runs Tandrel.exe with the arguments until its window shows, then closes it.
    void RunTandrel(const std::string& args, const std::function<void()>& whileRunning = {})
    {
        // A failed ASSERT leaves only this helper; the calling test goes on to its next statement.
        HANDLE process = folder_->Start(args);
        ASSERT_NE(process, nullptr);
        HWND window = WaitForWindow(title_, ::GetProcessId(process));
        ASSERT_NE(window, nullptr);
        // An empty function means nothing to do. A failed ASSERT inside the callback returns only
        // from the callback, so the window still gets its close message.
        if (whileRunning)
            whileRunning();
        ::PostMessageA(window, kMyClose, 0, 0);
        // The message is only posted, so the exit must be awaited before a test reads what the
        // program left in the world.
        ASSERT_TRUE(WaitForExit(process));
    }
    // Adapter -1 is used for keys of the world itself, such as "loggedoff". The zeroed buffer
    // gives an empty text if nothing is written.
    static std::string State(int adapter, const char* key)
    {
        char text[256] = {};
        Sim_GetState(adapter, key, text, sizeof text);
        return text;
    }
    // Lists the adapters, picks the first and initializes it, in that order. Needed again after
    // the world is reopened, before driver calls are made.
    static bool Bind()
    {
        auto list = std::make_unique<AdapterList>();
        std::memset(list.get(), 0, sizeof(AdapterList));
        QV_GetAdapterList(list.get(), 0);
        QV_SetDefaultAdapterIndex(0);
        return QV_Initialize(0) == 1;
    }
    static bool Exists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
    // Polls for at least ten seconds (1000 sleeps of 10 ms) before giving up. The condition is
    // evaluated once more for the result, so it must be repeatable.
    static bool WaitFor(const std::function<bool()>& condition)
    {
        for (int i = 0; i < 1000 && !condition(); ++i)
            ::Sleep(10);
        return condition();
    }

    std::unique_ptr<ProgramFolder> folder_;
    std::string title_, world_;
};

TEST_F(KeptWorld, TandrelRestartedOnAKeptWorldFindsTheAdapterAsTheDriverLeftIt)
{
    // The driver runs an access point; then only the keeper holds the world.
    ASSERT_TRUE(Bind());
    QV_AP_SwitchToAPMode();
    QV_SetSSID("KeptAp");
    QV_Stop();
    // The keeper must start before this process closes the world; otherwise the world would end
    // here, as the next test shows.
    ASSERT_TRUE(Sim_KeepWorld(1));
    Sim_CloseWorld();

    RunTandrel("/LogOff");  // marks the user logged off
    RunTandrel("/LogOff");  // finds the mark and leaves it

    ASSERT_TRUE(Sim_OpenWorld(world_.c_str()));
    EXPECT_EQ(State(0, "mode"), "ap");
    EXPECT_EQ(State(0, "link.ssid"), "KeptAp");
    EXPECT_EQ(State(-1, "loggedoff"), "1");
    char text[128];
    unsigned first = 0, second = 0;
    // Sim_FindCall searches the call log from a given position and gives -1 when nothing is found,
    // so searching again from at + 1 finds the next run's call.
    int at = Sim_FindCall("QV_GetUserLogOff", 0);
    ASSERT_GE(at, 0);
    Sim_GetCall(at, text, sizeof text, nullptr, &first, nullptr);
    at = Sim_FindCall("QV_GetUserLogOff", at + 1);
    ASSERT_GE(at, 0);
    Sim_GetCall(at, text, sizeof text, nullptr, &second, nullptr);
    EXPECT_NE(first, second) << "two runs of the program";
    int set = Sim_FindCall("QV_SetUserLogOff(1)", 0);
    ASSERT_GE(set, 0);
    // Searches by name without the argument, so a second call with any value would be caught.
    EXPECT_EQ(Sim_FindCall("QV_SetUserLogOff", set + 1), -1) << "the second run found the mark";
    // The state texts are checked above; this asks the driver interface itself, which needs a new
    // binding first.
    ASSERT_TRUE(Bind());
    EXPECT_EQ(QV_AP_GetIsAPMode(), 1);
}

TEST_F(KeptWorld, AWorldNobodyKeepsEndsWithItsLastProgram)
{
    ASSERT_TRUE(Bind());
    QV_AP_SwitchToAPMode();
    // No keeper was started, so this close ends the world with its access point mode. Tandrel.exe
    // then opens a new one, which ends with it in turn, and the log found afterwards is empty.
    Sim_CloseWorld();
    RunTandrel("/LogOff");
    ASSERT_TRUE(Sim_OpenWorld(world_.c_str()));
    EXPECT_EQ(State(0, "mode"), "station") << "a fresh world from the scenario";
    EXPECT_EQ(State(-1, "loggedoff"), "0");
    EXPECT_EQ(Sim_FindCall("QV_GetUserLogOff", 0), -1);
}

TEST_F(KeptWorld, AMissingDhcpServerProgramIsGoneFromTandrelsFolder)
{
    const std::string program = folder_->Dir() + "REVUVOR.exe";
    // Without this check, a file that was never there would pass as hidden.
    ASSERT_TRUE(Exists(program));
    ASSERT_TRUE(Sim_ApplyScenario("[World]\nRevuvorMissing=1"));
    RunTandrel("", [&] {
        // The file disappears some time after the program starts, so its presence is polled and
        // not tested once.
        EXPECT_TRUE(WaitFor([&] { return !Exists(program); })) << "hidden while the world says so";
        ASSERT_TRUE(Sim_ApplyScenario("[World]\nRevuvorMissing=0"));
        EXPECT_TRUE(WaitFor([&] { return Exists(program); }));
        ASSERT_TRUE(Sim_ApplyScenario("[World]\nRevuvorMissing=1"));
        EXPECT_TRUE(WaitFor([&] { return !Exists(program); }));
    });
    // The last scenario still says the program is missing, so only the exit of Tandrel.exe can
    // have brought the file back.
    EXPECT_TRUE(Exists(program)) << "back with the program's end";
}

}  // namespace
