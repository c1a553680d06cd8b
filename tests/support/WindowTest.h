// Window test support: screenshots of real windows checked at a few pixels and kept as PNG
// artifacts, the process's count of GDI objects, waits on a condition that dispatch
// messages, and the set-up every window test program shares (common controls, GDI+).
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The pixels of a window as it shows them.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, top row first

    COLORREF At(int x, int y) const;  // as a COLORREF (0x00BBGGRR); CLR_INVALID outside
    // Saves the picture as <build folder>\artifacts\<name>.png; false when it could not.
    bool Save(const std::string& name) const;
    // How many pixels of the rectangle have the colour.
    int Count(const RECT& r, COLORREF colour) const;
};

// The pixels that draw paints into a fresh width x height bitmap.
Screenshot DrawIntoBitmap(int width, int height, const std::function<void(HDC)>& draw);

// Captures the client area (or the whole window with its frame) after painting what is
// pending. The window must be shown and on the screen; windows above it do not matter.
Screenshot CaptureWindow(HWND hwnd, bool withFrame = false);

// Captures until the picture passes the check or the real time runs out (a window of another
// program, or the shell's, paints when it gets to it); the last capture.
Screenshot CaptureWhen(HWND hwnd, const std::function<bool(const Screenshot&)>& check, DWORD timeoutMs = 10000,
                       bool withFrame = false);

// The GDI objects the process holds.
int CountGdiObjects();
// Pixels of the rectangle in the default mark's green (the overlay of a default or linked row).
int CountMarkGreens(const Screenshot& shot, const RECT& r);

// Dispatches messages until the condition holds or the real time runs out.
bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs = 5000);
// Dispatches what is queued now, and what it causes, for a short moment.
void Settle();

// A bitmap's pixel; CLR_INVALID outside it or without a bitmap.
COLORREF BitmapPixel(HBITMAP bitmap, int x, int y);
// A picture of solid colour with a one-pixel frame of another (for picture buttons).
HBITMAP MakeFramedBitmap(int width, int height, COLORREF inside, COLORREF frame);
// Writes a bitmap as a PNG file; false when it could not.
bool SavePng(HBITMAP bitmap, const std::string& path);
// The test program's folder, with a trailing backslash.
std::string TestProgramDir();
// Puts text on the clipboard.
bool SetClipboardText(const std::string& text);

// What a window answers a colour message about a control: the brush, the colours and the
// background mode it left in the device context (which starts with text 1,2,3, background
// 4,5,6 and opaque mode).
struct ColourAnswer {
    HBRUSH brush;
    COLORREF text;
    COLORREF background;
    int mode;
};
ColourAnswer AskColours(HWND to, UINT msg, HWND about);
