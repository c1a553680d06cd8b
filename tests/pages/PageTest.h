// Window test support for the pages: a host window with a page frame as the main window has
// one, the application's skins, String.ini and the settings file in a folder of the test's
// own, a fresh simulated adapter, and the message boxes a page shows, read and answered.
#pragma once

#include "framework/Afx.h"
#include "tests/pages/PageTestResources.h"
#include "tests/support/MessageBoxCatcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// The main window's stand-in: pages are placed on its frame. It paints itself in a colour
// of its own, so that a test can tell when it is on the screen.
class PageHost : public CDialog {
    DECLARE_MESSAGE_MAP()
public:
    static constexpr COLORREF kColour = RGB(0x12, 0x34, 0x56);
    PageHost() : CDialog(IDD_TEST_HOST) {}
    // Shows the host and waits until its drawing reaches the screen: what a window paints
    // before the display has mapped it is lost.
    bool Open();
    // Moves the page onto the frame, as the main window places its pages.
    void Place(CWnd& page);

protected:
    BOOL OnEraseBkgnd(CDC* dc);
};

// A page with one edit field, for openers and the profile-list page.
class BarePage : public CDialog {
public:
    BarePage() : CDialog(IDD_TEST_PAGE) {}
};

// Steps run in order from a thread timer while the thread dispatches (inside the page's own
// waits and modal loops): each step is offered again on every tick until it returns true,
// that is until it found what it waits for and acted.
class TimerSteps {
public:
    explicit TimerSteps(std::vector<std::function<bool()>> steps);
    ~TimerSteps();
    TimerSteps(const TimerSteps&) = delete;
    TimerSteps& operator=(const TimerSteps&) = delete;
    size_t Done() const;

private:
    UINT_PTR m_timer;
};

class PageTest : public testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Starts the adapter of a fresh world (the suite's default scenario when none is given).
    void StartAdapter(const std::string& scenario);
    // A key of the settings file's user-interface section (null value: removed).
    void SetSwitch(const char* key, const char* value);
    // A text of String.ini.
    void SetText(const char* section, const char* key, const char* text);

    PageHost host_;
    std::string folder_;
};
