// Tandrel.exe as a user or a second copy starts it: the second copy hands its command line
// to the running copy through the title window and the registry mailbox, and ends.
#include "tests/support/ProgramFolder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {
constexpr UINT kMyClose = 0x7E7;

std::string UniqueName(const char* prefix)
{
    std::string name = std::string(prefix) + std::to_string(::GetCurrentProcessId()) + "_" +
                       testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name) {
        if (c == '/')
            c = '_';
    }
    return name;
}

DWORD PidOf(HANDLE process) { return ::GetProcessId(process); }

class SingleInstance : public testing::Test {
protected:
    void SetUp() override
    {
        folder_ = std::make_unique<ProgramFolder>(UniqueName("Inst"));
        title_ = UniqueName("Tandrel E2E ");
        folder_->SetSetting("TandrelTitle", title_.c_str());
    }

    // Starts the first copy and waits for its main window.
    HWND StartFirst(const std::string& args = "")
    {
        first_ = folder_->Start(args);
        EXPECT_NE(first_, nullptr);
        HWND window = WaitForWindow(title_, PidOf(first_));
        EXPECT_NE(window, nullptr) << "the first copy shows no window titled " << title_;
        EXPECT_TRUE(Visible(window)) << "the dialog was not shown";
        return window;
    }

    // Runs a second copy to its end; it must never open a window of its own.
    void RunSecond(const std::string& args)
    {
        HANDLE second = folder_->Start(args);
        ASSERT_NE(second, nullptr);
        DWORD pid = PidOf(second);
        for (int i = 0; i < 1000 && ::WaitForSingleObject(second, 10) == WAIT_TIMEOUT; ++i)
            ASSERT_EQ(CountWindowsOf(pid), 0) << "the second copy opened a window";
        ASSERT_TRUE(WaitForExit(second, 1)) << "the second copy did not end";
    }

    static bool Visible(HWND window)
    {
        for (int i = 0; i < 50; ++i, ::Sleep(20)) {
            if (::IsWindowVisible(window))
                return true;
        }
        return false;
    }
    static bool Hidden(HWND window)
    {
        for (int i = 0; i < 50; ++i, ::Sleep(20)) {
            if (!::IsWindowVisible(window))
                return true;
        }
        return false;
    }

    void TearDown() override
    {
        if (HWND window = WaitForWindow(title_, 0, 0))
            ::PostMessageA(window, kMyClose, 0, 0);
        if (first_)
            WaitForExit(first_, 5000);
        folder_.reset();
    }

    std::unique_ptr<ProgramFolder> folder_;
    std::string title_;
    HANDLE first_ = nullptr;
};
}  // namespace

TEST_F(SingleInstance, FirstCopyStartsWithItsTitleAndRegistersItsPath)
{
    HWND window = StartFirst();
    EXPECT_TRUE(Visible(window));
    EXPECT_EQ(folder_->Setting("QvxWCfg"), folder_->Exe());
}

// A second copy with a command line: what the running copy's window and mailbox show.
struct HandOverCase {
    const char* args;
    const char* doLinkProfile;  // the mailbox afterwards
    bool firstVisible;          // the first window (hidden before the second copy starts)
    bool firstEnds;
};

class SecondCopy : public SingleInstance, public testing::WithParamInterface<HandOverCase> {};

TEST_P(SecondCopy, HandsItsCommandLineOver)
{
    const HandOverCase& c = GetParam();
    HWND window = StartFirst();
    ::ShowWindow(window, SW_HIDE);
    ASSERT_TRUE(Hidden(window));
    if (c.firstVisible && std::string(c.args) == "/H")
        ::ShowWindow(window, SW_SHOW);

    RunSecond(c.args);

    EXPECT_EQ(folder_->Setting("DoLinkProfile"), c.doLinkProfile);
    if (c.firstEnds) {
        EXPECT_TRUE(WaitForExit(first_, 10000)) << "the first copy did not quit";
        return;
    }
    ::Sleep(200);
    EXPECT_EQ(::WaitForSingleObject(first_, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the first copy ended";
    EXPECT_EQ(::IsWindowVisible(window) != FALSE, c.firstVisible);
}

INSTANTIATE_TEST_SUITE_P(Table, SecondCopy, testing::Values(
    HandOverCase{"", "<none>", true, false},        // shows the running copy
    HandOverCase{"/S", "1", false, false},         // relink through the mailbox, window untouched
    HandOverCase{"xS", "1", false, false},         // only the second character counts
    HandOverCase{"-s", "<none>", false, false},    // lower case is not /S
    HandOverCase{"/s", "<none>", false, false},
    HandOverCase{"/H", "<none>", false, false},    // hides a shown window
    HandOverCase{"/Q", "<none>", false, true}),    // asks the running copy to quit
    [](const testing::TestParamInfo<HandOverCase>& info) {
        std::string name = *info.param.args ? "" : "NoArguments";
        for (const char* c = info.param.args; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? std::string(1, *c) : std::string("_");
        return name + "_" + std::to_string(info.index);
    });

TEST_F(SingleInstance, WithUiType1ASecondCopyHidesTheFirstInsteadOfShowingIt)
{
    folder_->WriteFile("text.file", "[WLan Utility]\r\nUIType=1\r\n");
    HWND window = StartFirst();
    ASSERT_TRUE(Visible(window));
    RunSecond("");
    EXPECT_TRUE(Hidden(window));
}

TEST_F(SingleInstance, ARegisteredPathThatIsNoProgramOfOursIsNotStarted)
{
    HWND window = StartFirst();
    ::ShowWindow(window, SW_HIDE);
    folder_->SetSetting("QvxWCfg", "C:\\windows\\system32\\notepad.exe");
    RunSecond("");
    EXPECT_TRUE(Visible(window));
    EXPECT_EQ(::WaitForSingleObject(first_, 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

// Two installations in folders of the same name share the per-install key: a copy of
// the other one asks the registered copy to quit and starts in its place.
TEST_F(SingleInstance, ACopyOfAnotherInstallationTakesOver)
{
    StartFirst();
    ProgramFolder other(folder_->InstallName(), "other");
    HANDLE second = other.Start("");
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(WaitForExit(first_, 15000)) << "the registered copy was not asked to quit";
    HWND taken = WaitForWindow(title_, PidOf(second));
    EXPECT_NE(taken, nullptr) << "the other installation's copy did not start";
    EXPECT_EQ(folder_->Setting("QvxWCfg"), other.Exe());
    if (taken)
        ::PostMessageA(taken, kMyClose, 0, 0);
    EXPECT_TRUE(WaitForExit(second, 10000));
}

// A copy that holds the mutex but has no window yet: the newcomer pulses "ReStart" and
// starts anyway.
TEST_F(SingleInstance, MutexWithoutWindowPulsesRestartAndStartsAnyway)
{
    HANDLE mutex = ::CreateMutexA(nullptr, TRUE, title_.c_str());
    ASSERT_NE(mutex, nullptr);
    first_ = folder_->Start("");
    bool sawFour = false;
    // A copy may take seconds to get there when the machine is busy.
    for (int i = 0; i < 1500 && !sawFour; ++i, ::Sleep(10))
        sawFour = folder_->Setting("ReStart") == "4";
    EXPECT_TRUE(sawFour);
    EXPECT_NE(WaitForWindow(title_, PidOf(first_)), nullptr);
    EXPECT_EQ(folder_->Setting("ReStart"), "0");
    ::CloseHandle(mutex);
}

TEST_F(SingleInstance, AFirstCopyStartedWithQEndsAtOnce)
{
    HANDLE copy = folder_->Start("/Q");
    ASSERT_TRUE(WaitForExit(copy, 10000));
    DWORD code = 1;
    ::GetExitCodeProcess(copy, &code);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(folder_->Setting("QvxWCfg"), "<none>") << "it went on starting";
}

// Without a title the mutex is named after the installation, so a second copy of the
// same installation ends instead of driving the adapter too.
TEST_F(SingleInstance, WithoutATitleOneInstallationRunsOnce)
{
    folder_->SetSetting("TandrelTitle", "");
    HANDLE first = folder_->Start("");
    first_ = first;
    ASSERT_NE(WaitForWindow("Tandrel", PidOf(first)), nullptr);
    HANDLE second = folder_->Start("");
    EXPECT_TRUE(WaitForExit(second, 10000));
    EXPECT_EQ(::WaitForSingleObject(first, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    ::PostMessageA(WaitForWindow("Tandrel", PidOf(first), 0), kMyClose, 0, 0);
}

// Start-up prepares the installation: the package's device id, the profile subkeys and
// the setup copies where the settings ask for them (never over an existing file).
TEST_F(SingleInstance, StartUpPreparesTheInstallation)
{
    folder_->WriteFile("IsConfig.ini", "[Install]\r\nUIPackage=Lumetra\r\n[Lumetra]\r\nDeviceID=USB\\VID_0BDA\r\n");
    folder_->WriteFile("SETUP.EXE", "setup program");
    folder_->WriteFile("ISSetup.dll", "setup library");
    folder_->WriteFile("kept.dll", "already there");
    std::string setupCopy = folder_->Dir() + "copied-setup.exe";
    std::string kept = folder_->Dir() + "kept.dll";
    folder_->SetSetting("SETUP", setupCopy.c_str());
    folder_->SetSetting("ISSetup", kept.c_str());

    StartFirst();
    EXPECT_EQ(folder_->Setting("DeviceID"), "USB\\VID_0BDA");
    for (const char* subkey : {"\\ACMProfile", "\\Profile"}) {
        HKEY key;
        EXPECT_EQ(::RegOpenKeyExA(HKEY_LOCAL_MACHINE, (folder_->KeyPath() + subkey).c_str(), 0, KEY_READ, &key),
                  ERROR_SUCCESS) << subkey;
        ::RegCloseKey(key);
    }
    auto contents = [](const std::string& path) {
        char text[64] = {};
        DWORD read = 0;
        HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ::ReadFile(file, text, sizeof text - 1, &read, nullptr);
        ::CloseHandle(file);
        return std::string(text);
    };
    EXPECT_EQ(contents(setupCopy), "setup program");
    EXPECT_EQ(contents(kept), "already there");
}
