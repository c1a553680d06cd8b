// The main window's test fixture.
#include "tests/app/MainWindowFixture.h"

#include "app/Balloon.h"
#include "app/Switching.h"
#include "app/TandrelApp.h"
#include "engine/Globals.h"
#include "engine/LinkThread.h"
#include "engine/Platform.h"
#include "engine/Settings.h"
#include "framework/Afx.h"
#include "resources/resource.h"
#include "sim/SimControl.h"
#include "tests/support/WindowTest.h"

#include <tlhelp32.h>

#include <algorithm>
#include <fstream>
#include <sstream>

std::string MainWindowTest::s_world;

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

size_t CountOf(const std::string& text, const std::string& part)
{
    size_t n = 0;
    // The search goes on one character after each hit, so overlapping parts count too: "aa" occurs
    // twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

void MainWindowTest::SetUpTestSuite()
{
    // The process ID keeps test programs that run at the same time in worlds of their own; the
    // environment variable passes the name to programs started from here.
    s_world = "MainWindow" + std::to_string(::GetCurrentProcessId());
    ::SetEnvironmentVariableA("TANDREL_SIM_WORLD", s_world.c_str());
    ASSERT_TRUE(Sim_OpenWorld(s_world.c_str()));
    Sim_SetTimeScale(0);
    SetTimeScale(1);
    // This runs once for each suite derived from the fixture, while theApp lives on; the brush
    // tells that the pictures are already loaded.
    if (!theApp.m_Background.whiteBrush) {
        theApp.LoadSkinPicture(theApp.m_Background, "background.jpg");
        theApp.LoadSkinPicture(theApp.m_Help, "help.jpg");
        theApp.LoadSkinPicture(theApp.m_Main, "main.jpg");
    }
}

void MainWindowTest::SetUp()
{
    ASSERT_TRUE(Sim_ResetWorld("[World]\n"));
    g_InstallName = s_world;
    ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, PerInstallKeyPath().c_str());
    HKEY key;
    ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, PerInstallKeyPath().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr);
    ::RegCloseKey(key);

    // Globals outlive the window and the test, so whatever an earlier test left in these is set
    // back before the new window is made.
    ShowFlag = false;
    UpDateTrayIcon = true;
    g_StartHidden = g_HideAtFirstTick = g_UserLoggedOff = false;
    UIType = 0;
    g_SwMode = 1;
    g_MeshMode = false;
    bProtocolDriverInitialized = false;
    g_ProgramExiting = false;
    bIsUnplug = false;
    nAdapterCount = 0;
    bDisableAdapterSHOW = false;
    g_WindowLeft = 0, g_WindowTop = 0, g_WindowWidth = 901, g_WindowHeight = 711;
    g_WindowTitle[0] = '\0';
    g_DriverPath[0] = '\0';
    g_OsCode = 110;

    std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
    // Names of parameterised tests contain a slash, which would split the path: "X/View0" becomes
    // "X_View0".
    std::replace(test.begin(), test.end(), '/', '_');
    settingsFile_ = TestProgramDir() + s_world + "-" + test + ".file";
    WriteSettingsFile("[WLan Utility]\r\nTandrelTitle=Window test\r\nModel_Name=TQ318n\r\n");
    CreateMainWindow();
}

void MainWindowTest::TearDown()
{
    EXPECT_TRUE(WaitForWorkersIdle()) << "a mode switch or sharing set-up did not end";
    StopDhcpServers();
    DestroyMainWindow();
    while (g_pBalloon && g_pBalloon->m_hWnd)
        g_pBalloon->DestroyWindow();  // frees it and clears g_pBalloon
    g_pBalloon = nullptr;
    ::DeleteFileA(settingsFile_.c_str());
    ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, PerInstallKeyPath().c_str());
}

void MainWindowTest::CreateMainWindow()
{
    DestroyMainWindow();
    dlg_ = std::make_unique<CTandrelDlg>();
    theApp.m_pMainWnd = dlg_.get();
    ASSERT_TRUE(dlg_->Create(IDD_TANDREL_DIALOG));
    // Stopped before Settle dispatches messages, so that the timer's ticks do not change the icon
    // or other state behind the test's back.
    dlg_->KillTimer(kMainTimerId);
    dlg_->ShowWindow(SW_SHOW);
    Settle();
}

void MainWindowTest::DestroyMainWindow()
{
    if (!dlg_)
        return;
    // An exit test may have ended the window already; then just the object is left to free.
    if (dlg_->m_hWnd)
        dlg_->DestroyWindow();
    dlg_.reset();
    theApp.m_pMainWnd = nullptr;
}

void MainWindowTest::WriteSettingsFile(const std::string& text)
{
    // The temporary stream closes the file at the end of the statement, so the text is written out
    // before the global path names it.
    std::ofstream(settingsFile_, std::ios::binary) << text;
    g_SettingsFilePath = settingsFile_;
}

void MainWindowTest::PressKey(HWND target, UINT key)
{
    MSG msg = {target, WM_KEYDOWN, key, 1, ::GetTickCount(), {0, 0}};
    AfxDispatch(&msg);
    Settle();
}

CRect MainWindowTest::RectInMain(HWND child) const
{
    CRect r;
    ::GetWindowRect(child, &r);
    dlg_->ScreenToClient(&r);
    return r;
}

std::string MainWindowTest::CallsFrom(int first)
{
    std::string calls;
    char text[512];
    // The count is read again on each turn, so calls that other threads record meanwhile are
    // included.
    for (int i = first; i < Sim_GetCallCount(); ++i) {
        if (Sim_GetCall(i, text, sizeof text, nullptr, nullptr, nullptr))
            calls += std::string(text) + "\n";
    }
    return calls;
}

int MainWindowTest::CountCalls(const char* prefix, int first)
{
    int n = 0;
    for (int i = Sim_FindCall(prefix, first); i >= 0; i = Sim_FindCall(prefix, i + 1))
        ++n;
    return n;
}

bool MainWindowTest::WaitForWorkersIdle(DWORD ms)
{
    // The faster scale lasts until the return, when the destructor restores the previous one.
    TimeScale fast(0.01);
    return WaitFor([] {
        return g_SwitchToStationIdle.IsSet() && g_SwitchToAPIdle.IsSet() && g_PublicNicIdle.IsSet();
    }, ms);
}

int MainWindowTest::OwnDhcpServers()
{
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry = {};
    // Process32First fails unless the size is set.
    entry.dwSize = sizeof entry;
    int count = 0;
    // The parent ID leaves out copies that another program started; the name is compared without
    // regard to case.
    for (BOOL more = ::Process32First(snapshot, &entry); more; more = ::Process32Next(snapshot, &entry))
        count += _stricmp(entry.szExeFile, "REVUVOR.exe") == 0 && entry.th32ParentProcessID == ::GetCurrentProcessId();
    ::CloseHandle(snapshot);
    return count;
}

void MainWindowTest::StopDhcpServers()
{
    // A copy that is still starting can miss a stop request, hence up to 10 rounds, each waiting
    // up to 3000 ms for the count to reach 0.
    for (int round = 0; round < 10 && OwnDhcpServers() > 0; ++round) {
        StartDhcpServerProgram("-q");
        WaitFor([] { return OwnDhcpServers() == 0; }, 3000);
    }
    EXPECT_EQ(OwnDhcpServers(), 0);
}
