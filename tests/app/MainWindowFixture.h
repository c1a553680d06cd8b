// Window tests of Tandrel's own windows: the real main window (template 102) with its eight
// pages, made modeless on the test's thread over a simulated world of the test program's
// own, with a per-install registry key and a settings file of the test's own. The main timer
// is stopped, so that a test drives the icon update and the timers by their messages.
#pragma once

#include "app/TandrelDlg.h"
#include "tests/support/WindowTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// Sets the time scale for a scope.
class TimeScale {
public:
    explicit TimeScale(double scale) : m_saved(GetTimeScale()) { SetTimeScale(scale); }
    ~TimeScale() { SetTimeScale(m_saved); }
    TimeScale(const TimeScale&) = delete;
    TimeScale& operator=(const TimeScale&) = delete;

private:
    double m_saved;
};

// A whole file's bytes ("" when it cannot be read), and how often a part occurs in a text.
std::string ReadFile(const std::string& path);
size_t CountOf(const std::string& text, const std::string& part);

class MainWindowTest : public testing::Test {
protected:
    // The test program's world (no adapter), the skin pictures and the time scale 1.
    static void SetUpTestSuite();
    // A fresh key, the shell's globals at their start values, a settings file with the
    // title "Window test" and the model "TQ318n", and the main window shown.
    void SetUp() override;
    void TearDown() override;

    // What SetUp made: for a test that changes the settings file or the globals first.
    void CreateMainWindow();
    void DestroyMainWindow();
    // The settings file the window reads (g_SettingsFilePath), written whole.
    void WriteSettingsFile(const std::string& text);
    // A key-down as the framework's loops dispatch it, PreTranslateMessage first.
    static void PressKey(HWND target, UINT key);
    // A control's or page's rectangle in the main window's client area.
    CRect RectInMain(HWND child) const;
    // The world's call record from an entry on, one call per line.
    static std::string CallsFrom(int first);
    static int CountCalls(const char* prefix, int first = 0);
    // The mode-switch and sharing workers are idle (they run on a fast time scale meanwhile).
    static bool WaitForWorkersIdle(DWORD ms = 60000);
    // Copies of the DHCP server program that this test program started and that still run;
    // stopping them all (also one that has not reached the world yet). A copy left running
    // would keep the test's output open after it ended.
    static int OwnDhcpServers();
    static void StopDhcpServers();

    std::unique_ptr<CTandrelDlg> dlg_;
    std::string settingsFile_;
    static std::string s_world;
};
