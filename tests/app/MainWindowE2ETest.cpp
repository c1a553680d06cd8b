// Tandrel.exe's main window as a user meets it: framed on the desktop with its icon in the
// notification area, the no-adapter view with the product picture, hiding on close, back
// from the tray, and quitting from the tray menu.
#include "sim/SimControl.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/WindowTest.h"

#include <gtest/gtest.h>

#include <shellapi.h>

#include <memory>
#include <string>

namespace {
constexpr UINT kTrayNotify = WM_USER + 1;
constexpr UINT kTrayQuit = 32773;
constexpr int kPageFrame = 1005;
constexpr int kPictureTop = 130;
constexpr COLORREF kLaptopScreen = RGB(120, 180, 240);  // in the shipped Tandrel.png

// Another program shows and paints when it gets to it, which takes long on a busy machine:
// the deadlines of its conditions are generous.
constexpr DWORD kDeadlineMs = 30000;

bool Eventually(const std::function<bool()>& condition, DWORD ms = kDeadlineMs)
{
    for (DWORD waited = 0; waited < ms; waited += 10, ::Sleep(10)) {
        if (condition())
            return true;
    }
    return condition();
}

// True while the shell holds the window's notification icon.
bool HasTrayIcon(HWND window)
{
    NOTIFYICONDATAA data = {};
    data.cbSize = NOTIFYICONDATAA_V3_SIZE;
    data.hWnd = window;
    data.uID = 9000;
    return ::Shell_NotifyIconA(NIM_MODIFY, &data) != FALSE;
}

class MainWindowE2E : public testing::Test {
protected:
    void SetUp() override
    {
        std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::string unique = std::to_string(::GetCurrentProcessId()) + test.substr(0, 16);
        folder_ = std::make_unique<ProgramFolder>("Main" + unique);
        title_ = "Tandrel main window " + unique;
        folder_->WriteFile("text.file", "[WLan Utility]\r\nTandrelTitle=" + title_ + "\r\nModel_Name=TQ318n\r\n");
        ASSERT_TRUE(Sim_OpenWorld(("E2E-" + std::to_string(::GetCurrentProcessId())).c_str()));
        ASSERT_TRUE(Sim_ResetWorld("[World]\n"));  // no adapter
    }
    void TearDown() override
    {
        if (window_ && ::IsWindow(window_))
            ::PostMessageA(window_, 0x7E7, 0, 0);
        if (process_)
            WaitForExit(process_, 10000);
        folder_.reset();
    }

    void Start(const std::string& args = "")
    {
        process_ = folder_->Start(args);
        ASSERT_NE(process_, nullptr);
        window_ = WaitForWindow(title_, ::GetProcessId(process_), kDeadlineMs);
        ASSERT_NE(window_, nullptr) << "no window titled " << title_;
        ASSERT_TRUE(Eventually([&] { return ::IsWindowVisible(window_) != FALSE; }));
    }

    // The page frame's rectangle in the main window's client area.
    RECT PageFrame()
    {
        RECT frame;
        ::GetWindowRect(::GetDlgItem(window_, kPageFrame), &frame);
        ::MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&frame), 2);
        return frame;
    }

    std::unique_ptr<ProgramFolder> folder_;
    std::string title_;
    HANDLE process_ = nullptr;
    HWND window_ = nullptr;
};
}  // namespace

TEST_F(MainWindowE2E, ShowsTheNoAdapterViewFramedWithItsIconInTheNotificationArea)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_TRUE(Eventually([&] { return HasTrayIcon(window_); })) << "no icon in the notification area";
    LONG style = ::GetWindowLongA(window_, GWL_STYLE);
    EXPECT_TRUE(style & WS_CAPTION);

    // The product picture (160 x 112) centred over the first line, 130 pixels down.
    HWND view = nullptr;
    for (HWND child = nullptr; (child = ::FindWindowExA(window_, child, "#32770", nullptr));) {
        if (::GetDlgItem(child, 1101))
            view = child;
    }
    ASSERT_NE(view, nullptr);
    RECT frame = PageFrame(), line;
    ::GetWindowRect(::GetDlgItem(view, 1101), &line);
    int left = frame.left + (line.right - line.left - 160) / 2;
    RECT screen = {left + 20, frame.top + kPictureTop + 15, left + 90, frame.top + kPictureTop + 55};
    Screenshot shot = CaptureWhen(
        window_, [&](const Screenshot& s) { return s.Count(screen, kLaptopScreen) > 1000; }, kDeadlineMs);
    shot.Save("tandrel-no-adapter-view");
    CaptureWindow(window_, true).Save("tandrel-main-window-framed");
    if (HWND taskbar = ::FindWindowA("Shell_TrayWnd", nullptr))
        CaptureWindow(taskbar).Save("tandrel-notification-area");
    EXPECT_GT(shot.Count(screen, kLaptopScreen), 1000) << "the product picture is not where the view draws it";
    // Above the picture only the page's background shows.
    RECT above = {left, frame.top + kPictureTop - 20, left + 160, frame.top + kPictureTop};
    EXPECT_EQ(shot.Count(above, kLaptopScreen), 0);
}

TEST_F(MainWindowE2E, CloseHidesTheTrayBringsItBackAndQuitEndsIt)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ::MoveWindow(window_, 40, 30, 700, 600, TRUE);
    ::PostMessageA(window_, WM_CLOSE, 0, 0);
    ASSERT_TRUE(Eventually([&] { return !::IsWindowVisible(window_); })) << "close did not hide the window";
    EXPECT_EQ(::WaitForSingleObject(process_, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "close ended the program";

    ::PostMessageA(window_, kTrayNotify, 0, WM_LBUTTONDOWN);
    ASSERT_TRUE(Eventually([&] { return ::IsWindowVisible(window_) != FALSE; })) << "the tray click showed nothing";
    RECT r;
    ::GetWindowRect(window_, &r);
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.top, 30);
    EXPECT_EQ(r.right - r.left, 700);

    ASSERT_TRUE(Eventually([&] { return HasTrayIcon(window_); }));
    ::PostMessageA(window_, WM_COMMAND, kTrayQuit, 0);
    EXPECT_TRUE(WaitForExit(process_, 10000)) << "Quit did not end the program";
    DWORD code = 1;
    ::GetExitCodeProcess(process_, &code);
    EXPECT_EQ(code, 0u);
}

// The picture of the program folder: its own size when bigger than 48 pixels, else 48 x 48;
// without a readable picture nothing is drawn.
struct PictureCase {
    const char* name;
    int width, height;  // 0: no picture file
    int drawnWidth, drawnHeight;
};

class NoAdapterPicture : public MainWindowE2E, public testing::WithParamInterface<PictureCase> {};

TEST_P(NoAdapterPicture, IsDrawnAtItsSizeOrEnlargedTo48)
{
    const PictureCase& c = GetParam();
    constexpr COLORREF kColour = RGB(10, 200, 30);
    std::string picture = folder_->Dir() + "Tandrel.png";
    ::DeleteFileA(picture.c_str());
    if (c.width) {
        HBITMAP bitmap = MakeFramedBitmap(c.width, c.height, kColour, kColour);
        ASSERT_TRUE(SavePng(bitmap, picture));
        ::DeleteObject(bitmap);
    } else {
        folder_->WriteFile("Tandrel.png", "not a picture");
    }
    ASSERT_NO_FATAL_FAILURE(Start());
    RECT frame = PageFrame();
    RECT page = {frame.left, frame.top + kPictureTop - 10, frame.right, frame.bottom};
    // Painted once the page's lines show (grey text of the view).
    RECT lines = {frame.left, frame.top + 200, frame.right, frame.bottom};
    Screenshot shot = CaptureWhen(window_, [&](const Screenshot& s) {
        return s.Count(lines, RGB(0x7E, 0x7E, 0x7E)) > 20 && (!c.width || s.Count(page, kColour) > 0);
    }, kDeadlineMs);
    // The picture's extent along its middle row and column.
    int row = frame.top + kPictureTop + c.drawnHeight / 2, across = 0, down = 0, column = -1;
    for (int x = page.left; x < page.right; ++x) {
        if (shot.At(x, row) == kColour) {
            ++across;
            column = x;
        }
    }
    for (int y = page.top; y < page.bottom && column >= 0; ++y)
        down += shot.At(column - across / 2, y) == kColour;
    if (!c.width) {
        EXPECT_EQ(shot.Count(page, kColour), 0);
        return;
    }
    EXPECT_NEAR(across, c.drawnWidth, 2);
    EXPECT_NEAR(down, c.drawnHeight, 2);
}

INSTANTIATE_TEST_SUITE_P(Pictures, NoAdapterPicture,
                         testing::Values(PictureCase{"Small32", 32, 32, 48, 48}, PictureCase{"Wide200x60", 200, 60, 200, 60},
                                         PictureCase{"Unreadable", 0, 0, 0, 0}),
                         [](const testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });
