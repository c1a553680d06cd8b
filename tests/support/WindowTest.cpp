// Window test support.
#include "tests/support/WindowTest.h"

#include "framework/Afx.h"

#include <commctrl.h>
#include <gdiplus.h>
#include <gtest/gtest.h>

#include <cstring>

namespace {
// Every window test program starts the common controls and GDI+ once.
class WindowEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        INITCOMMONCONTROLSEX controls = {sizeof controls, 0xFF};
        ::InitCommonControlsEx(&controls);
        StartGdiplus(&m_token);
    }
    void TearDown() override { StopGdiplus(m_token); }

private:
    ULONG_PTR m_token = 0;
};
// Registered while the program's statics are set up, so it is in place before main runs the tests.
// GoogleTest owns the object from then on, so nothing here deletes it.
testing::Environment* const g_environment = testing::AddGlobalTestEnvironment(new WindowEnvironment);

// The PNG encoder of GDI+.
const CLSID kPngEncoder = {0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};

std::wstring Wide(const std::string& text)
{
    std::wstring wide(text.size() + 1, L'\0');
    int n = ::MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), static_cast<int>(wide.size()));
    // The length -1 makes the count include the terminating zero: "abc" gives 4 and is cut to 3. A
    // failed conversion gives 0 and so an empty string.
    wide.resize(n > 0 ? static_cast<size_t>(n - 1) : 0);
    return wide;
}
}  // namespace

COLORREF Screenshot::At(int x, int y) const
{
    // Callers may pass rectangles that reach past the picture, since outside pixels are answered
    // here and never read from the vector.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return CLR_INVALID;
    uint32_t p = pixels[static_cast<size_t>(y) * width + x];
    // Swaps red and blue into COLORREF order: the stored 0x00FF8000 becomes RGB(255, 128, 0),
    // which is 0x000080FF.
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

int Screenshot::Count(const RECT& r, COLORREF colour) const
{
    int n = 0;
    // Right and bottom are exclusive, as in GDI: {0, 0, 2, 2} covers four pixels.
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            n += At(x, y) == colour;
    return n;
}

bool Screenshot::Save(const std::string& name) const
{
    if (pixels.empty())
        return false;
    BITMAPINFO info = {};
    // The negative height makes the rows run from the top down, the order of pixels. At 32 bits a
    // row has no padding, so one memcpy moves the whole picture.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap)
        return false;
    std::memcpy(bits, pixels.data(), pixels.size() * sizeof pixels[0]);
    // The result of creating the folder is not looked at, because it fails whenever the folder
    // already exists. If the folder is really missing, SavePng reports it.
    std::string dir = TestProgramDir() + "..\\artifacts\\";
    ::CreateDirectoryA(dir.c_str(), nullptr);
    bool saved = SavePng(bitmap, dir + name + ".png");
    ::DeleteObject(bitmap);
    return saved;
}

Screenshot DrawIntoBitmap(int width, int height, const std::function<void(HDC)>& draw)
{
    Screenshot shot;
    if (width <= 0 || height <= 0)
        return shot;
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    // GDI may queue drawing calls, so the flush after this has to come before the bits are read
    // directly through the pointer.
    draw(memory);
    ::GdiFlush();
    shot.width = width;
    shot.height = height;
    auto* p = static_cast<const uint32_t*>(bits);
    shot.pixels.assign(p, p + static_cast<size_t>(width) * height);
    // GDI gives the top byte no dependable value; clearing it lets stored pixels be compared as
    // plain 0x00RRGGBB.
    for (uint32_t& pixel : shot.pixels)
        pixel &= 0xFFFFFF;
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    return shot;
}

Screenshot CaptureWindow(HWND hwnd, bool withFrame)
{
    ::RedrawWindow(hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    Settle();
    RECT r;
    if (withFrame)
        ::GetWindowRect(hwnd, &r);
    else
        ::GetClientRect(hwnd, &r);
    // Both contexts have their origin at the top left of the area they cover, so the copy starts
    // at 0, 0 either way and only the rectangle's size matters.
    HDC source = withFrame ? ::GetWindowDC(hwnd) : ::GetDC(hwnd);
    Screenshot shot = DrawIntoBitmap(r.right - r.left, r.bottom - r.top, [&](HDC memory) {
        ::BitBlt(memory, 0, 0, r.right - r.left, r.bottom - r.top, source, 0, 0, SRCCOPY);
    });
    ::ReleaseDC(hwnd, source);
    return shot;
}

Screenshot CaptureWhen(HWND hwnd, const std::function<bool(const Screenshot&)>& check, DWORD timeoutMs,
                       bool withFrame)
{
    Screenshot shot;
    // The result of the wait is dropped: after a timeout the caller gets the last picture that
    // failed the check, and has to test it itself.
    WaitFor([&] {
        shot = CaptureWindow(hwnd, withFrame);
        return check(shot);
    }, timeoutMs);
    return shot;
}

int CountGdiObjects()
{
    DWORD count = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS);
    if (count)
        return static_cast<int>(count);
    // Wine reports none there but takes a handle's table index alone: count the live ones.
    int live = 0;
    for (UINT_PTR index = 1; index < 0x10000; ++index)
        live += ::GetObjectType(reinterpret_cast<HGDIOBJ>(index)) != 0;
    return live;
}

bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs)
{
    // The deadline is tested only after the condition, so a timeout of 0 still tries once, and a
    // slow condition can overrun the time.
    ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
    for (;;) {
        // Waiting ends at a new message or after 10 ms, so a change made by another thread without
        // a message is noticed too. The condition may run many times and must bear that.
        PumpMessages();
        if (condition())
            return true;
        if (::GetTickCount64() >= deadline)
            return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

void Settle()
{
    // The pauses give messages posted by other threads, or in answer to the ones just dispatched,
    // time to arrive before the next round.
    for (int i = 0; i < 3; ++i) {
        PumpMessages();
        ::Sleep(5);
    }
    PumpMessages();
}

COLORREF BitmapPixel(HBITMAP bitmap, int x, int y)
{
    if (!bitmap)
        return CLR_INVALID;
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    // A bitmap can be selected into only one device context at a time, so the caller must not have
    // it selected elsewhere.
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    COLORREF c = ::GetPixel(memory, x, y);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    return c;
}

HBITMAP MakeFramedBitmap(int width, int height, COLORREF inside, COLORREF frame)
{
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    // Made from the screen's context, not the memory one: a new memory context holds a monochrome
    // bitmap, and a bitmap compatible with it would lose the colours. The caller owns the result.
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    // FillRect leaves out the right and bottom edges, so for 10 x 8 the inner {1, 1, 9, 7} leaves
    // one pixel of frame on each side.
    RECT all = {0, 0, width, height}, inner = {1, 1, width - 1, height - 1};
    HBRUSH frameBrush = ::CreateSolidBrush(frame), insideBrush = ::CreateSolidBrush(inside);
    ::FillRect(memory, &all, frameBrush);
    ::FillRect(memory, &inner, insideBrush);
    ::DeleteObject(frameBrush);
    ::DeleteObject(insideBrush);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    return bitmap;
}

// Needs GDI+ running, which the test environment sees to between SetUp and TearDown.
bool SavePng(HBITMAP bitmap, const std::string& path)
{
    using namespace Gdiplus;
    GpBitmap* image = nullptr;
    if (DllExports::GdipCreateBitmapFromHBITMAP(bitmap, nullptr, &image) != Ok)
        return false;
    Status status = DllExports::GdipSaveImageToFile(image, Wide(path).c_str(), &kPngEncoder, nullptr);
    DllExports::GdipDisposeImage(image);
    return status == Ok;
}

std::string TestProgramDir()
{
    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, path, sizeof path);
    char* slash = std::strrchr(path, '\\');
    // Cuts just behind the last backslash, so the backslash stays: C:\t\a.exe gives C:\t\.
    return std::string(path, slash + 1);
}

bool SetClipboardText(const std::string& text)
{
    if (!::OpenClipboard(nullptr))
        return false;
    ::EmptyClipboard();
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    bool done = false;
    if (memory) {
        std::memcpy(::GlobalLock(memory), text.c_str(), text.size() + 1);
        ::GlobalUnlock(memory);
        // On success the system owns the memory, so it is freed here only when the call fails.
        done = ::SetClipboardData(CF_TEXT, memory) != nullptr;
        if (!done)
            ::GlobalFree(memory);
    }
    ::CloseClipboard();
    return done;
}

ColourAnswer AskColours(HWND to, UINT msg, HWND about)
{
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    ::SetTextColor(dc, RGB(1, 2, 3));
    ::SetBkColor(dc, RGB(4, 5, 6));
    ::SetBkMode(dc, OPAQUE);
    // SendMessage returns once the window has handled the message, so the context already holds
    // its answer. A starting value still found there means the window left it alone. The brush
    // stays the window's and is not deleted here.
    auto brush = reinterpret_cast<HBRUSH>(
        ::SendMessageA(to, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(about)));
    ColourAnswer answer = {brush, ::GetTextColor(dc), ::GetBkColor(dc), ::GetBkMode(dc)};
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    return answer;
}

int CountMarkGreens(const Screenshot& shot, const RECT& r)
{
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            COLORREF p = shot.At(x, y);
            // RGB(40, 160, 80) counts, while a light grey such as RGB(200, 200, 200) fails on red.
            // Pixels outside the picture read as 255 in all three parts and so do not count
            // either.
            n += GetGValue(p) > 130 && GetRValue(p) < 90 && GetBValue(p) < 110;
        }
    return n;
}
