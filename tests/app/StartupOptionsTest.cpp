// The start-up options: the registry switches and the command line of a first copy.
#include "app/TandrelApp.h"
#include "engine/Globals.h"
#include "engine/Settings.h"
#include "sim/SimControl.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// Runs ReadStartupOptions inside the test process and compares the global flags it leaves with
// what the registry values and the command line asked for. The suite opens one simulated world,
// and SetUp gives every test an empty install key and known flags before Run passes a command line
// in. The log-off test also looks at a value under kTandrelKey and at the world's own mark. The
// mutex name test stands apart and needs none of this state.
class StartupOptions : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string world = "StartupOptions" + std::to_string(::GetCurrentProcessId());
        ::SetEnvironmentVariableA("TANDREL_SIM_WORLD", world.c_str());
        Sim_OpenWorld(world.c_str());
        Sim_ResetWorld(nullptr);
    }
    void SetUp() override
    {
        g_InstallName = "StartupOptions" + std::to_string(::GetCurrentProcessId());
        ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, PerInstallKeyPath().c_str());
        HKEY key;
        ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, PerInstallKeyPath().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                          &key, nullptr);
        ::RegCloseKey(key);
        // The registry switches start on and the command-line flags off, so a changed flag shows
        // that the reading did it.
        g_ShowErrorMessages = g_ShowAutoProvisionMessage = g_ShowAidErrorMessage = g_AutoProvisionWoPac = true;
        g_LinkAtStart = g_StartHidden = g_UserLoggedOff = false;
    }
    void TearDown() override { ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, PerInstallKeyPath().c_str()); }

    bool Run(const char* cmdLine)
    {
        theApp.m_lpCmdLine = cmdLine;
        return theApp.ReadStartupOptions();
    }
};

struct SwitchCase {
    // An empty string is written as an empty value, while nullptr writes nothing at all.
    const char* value;  // nullptr: no value
    bool expected;
};
}  // namespace

TEST_F(StartupOptions, RegistrySwitchesTurnOffUnlessOneAndKeepTheirStartWhenEmpty)
{
    const SwitchCase cases[] = {{"0", false}, {"1", true}, {"2", false}, {"", true}, {nullptr, true}};
    const char* names[] = {"ERRORMESSAGE", "ShowAutoProvisionMessage", "ShowAidErrorMessage", "AutoProvisionWoPac"};
    bool* flags[] = {&g_ShowErrorMessages, &g_ShowAutoProvisionMessage, &g_ShowAidErrorMessage, &g_AutoProvisionWoPac};
    for (const SwitchCase& c : cases) {
        // The flags outlast a pass: without this, the false left by "2" would fail the empty case,
        // which expects the starting true.
        SetUp();
        if (c.value) {
            for (const char* name : names)
                WriteSetting(name, c.value);
        }
        ASSERT_TRUE(Run(""));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(*flags[i], c.expected) << names[i] << " = " << (c.value ? c.value : "(missing)");
    }
}

TEST_F(StartupOptions, CommandLineLetters)
{
    EXPECT_TRUE(Run("/S"));
    EXPECT_TRUE(g_LinkAtStart);
    EXPECT_FALSE(g_StartHidden);

    EXPECT_TRUE(Run("/H"));
    EXPECT_TRUE(g_StartHidden);
    EXPECT_TRUE(Run("/E"));
    EXPECT_TRUE(g_StartHidden);
    // No SetUp runs between these calls. The flag falling back to false here shows that a reading
    // clears it, so the true after /E was not merely left over from /H.
    EXPECT_TRUE(Run("/h"));
    EXPECT_FALSE(g_StartHidden) << "only upper case counts";

    EXPECT_FALSE(Run("/Q")) << "a first copy asked to quit ends at once";
}

TEST_F(StartupOptions, LogOffForgetsTheStoredCredentialsInAnyLetterCase)
{
    for (const char* cmdLine : {"/LogOff", "/logoff", "/LOGOFF"}) {
        HKEY key;
        ASSERT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kTandrelKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                    nullptr), ERROR_SUCCESS);
        ::RegSetValueExA(key, "CCXData", 0, REG_BINARY, reinterpret_cast<const BYTE*>("secret"), 6);
        // The pass before left this true, which would hide a spelling that is not recognised.
        g_UserLoggedOff = false;
        EXPECT_TRUE(Run(cmdLine));
        EXPECT_TRUE(g_UserLoggedOff) << cmdLine;
        // With no buffers given, the query only asks whether the value still exists.
        EXPECT_NE(::RegQueryValueExA(key, "CCXData", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS) << cmdLine;
        ::RegCloseKey(key);
    }
    char mark[8] = {};
    Sim_GetState(-1, "loggedoff", mark, sizeof mark);
    EXPECT_STREQ(mark, "1") << "the driver-access library keeps the logged-off mark";
    g_UserLoggedOff = false;
    EXPECT_TRUE(Run("/S /LogOff"));
    EXPECT_FALSE(g_UserLoggedOff) << "the whole command line must be /LogOff";
}

TEST(InstanceMutexName, TitleOrInstallNameMadeIntoAnObjectName)
{
    EXPECT_EQ(InstanceMutexName("Tandrel Utility", "X"), "Tandrel Utility");
    EXPECT_EQ(InstanceMutexName("", "My Install"), "Tandrel Instance MY INSTALL");
    // A backslash separates the namespace prefix in a Windows object name, so it may not stay in
    // the rest.
    EXPECT_EQ(InstanceMutexName("a\\b\\c", "X"), "a_b_c");
    EXPECT_LT(InstanceMutexName(std::string(400, 't').c_str(), "X").size(), static_cast<size_t>(MAX_PATH));
}
