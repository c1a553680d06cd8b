// GDI objects and device contexts that own their handles: pens, brushes, fonts, bitmaps,
// regions, and the device contexts of painting, of a client area and of memory.
#pragma once

#include <windows.h>

#include <string>

#include "framework/Geometry.h"

class CWnd;

// A GDI object that owns its handle: deleted with the object unless detached first.
class CGdiObject {
public:
    CGdiObject() = default;
    ~CGdiObject() { DeleteObject(); }
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    bool Attach(HGDIOBJ handle);
    HGDIOBJ Detach();
    bool DeleteObject();
    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    operator HGDIOBJ() const { return m_hObject; }

    HGDIOBJ m_hObject = nullptr;
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF colour) { CreatePen(style, width, colour); }
    bool CreatePen(int style, int width, COLORREF colour);
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF colour) { CreateSolidBrush(colour); }
    bool CreateSolidBrush(COLORREF colour);
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
};

// Fonts are made from wide descriptions, so that a face name such as 新細明體 names the
// same font on any code page; the narrow form is for descriptions taken from the system.
class CFont : public CGdiObject {
public:
    bool CreateFontIndirect(const LOGFONTW& font);
    bool CreateFontIndirect(const LOGFONTA& font);
    // tenths is in tenths of a point, for the screen (or the given device).
    bool CreatePointFont(int tenths, const wchar_t* face, HDC dc = nullptr);
    bool GetLogFont(LOGFONTW* font) const;
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
};

class CBitmap : public CGdiObject {
public:
    bool CreateCompatibleBitmap(HDC dc, int width, int height);
    CSize GetSize() const;
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
};

class CRgn : public CGdiObject {
public:
    bool CreateRectRgn(int left, int top, int right, int bottom);
    bool CreateRectRgnIndirect(const RECT& r) { return CreateRectRgn(r.left, r.top, r.right, r.bottom); }
    operator HRGN() const { return static_cast<HRGN>(m_hObject); }
};

// The description of a font handle (the system font for none).
LOGFONTW FontDescription(HFONT font);

// A device context. Attached contexts belong to someone else; one made by
// CreateCompatibleDC is deleted with the object.
class CDC {
public:
    CDC() = default;
    explicit CDC(HDC dc) : m_hDC(dc) {}
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    void Attach(HDC dc) { m_hDC = dc; m_bOwned = false; }
    HDC Detach();
    bool CreateCompatibleDC(HDC dc);
    bool DeleteDC();
    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }

    HGDIOBJ SelectObject(HGDIOBJ object) { return ::SelectObject(m_hDC, object); }
    HGDIOBJ SelectStockObject(int index) { return ::SelectObject(m_hDC, ::GetStockObject(index)); }
    int SelectClipRgn(HRGN region) { return ::SelectClipRgn(m_hDC, region); }
    int IntersectClipRect(const RECT& r) { return ::IntersectClipRect(m_hDC, r.left, r.top, r.right, r.bottom); }
    int SaveDC() { return ::SaveDC(m_hDC); }
    bool RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved) != FALSE; }
    int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }

    COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
    COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
    COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
    COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
    int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
    int GetBkMode() const { return ::GetBkMode(m_hDC); }

    void FillRect(const RECT& r, HBRUSH brush) { ::FillRect(m_hDC, &r, brush); }
    // Fills without a brush; the background colour is left as it was.
    void FillSolidRect(const RECT& r, COLORREF colour);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF colour) { FillSolidRect(CRect(x, y, x + cx, y + cy), colour); }
    void FrameRect(const RECT& r, HBRUSH brush) { ::FrameRect(m_hDC, &r, brush); }
    bool Rectangle(const RECT& r) { return ::Rectangle(m_hDC, r.left, r.top, r.right, r.bottom) != FALSE; }
    bool RoundRect(const RECT& r, POINT corner)
    {
        return ::RoundRect(m_hDC, r.left, r.top, r.right, r.bottom, corner.x, corner.y) != FALSE;
    }
    CPoint MoveTo(int x, int y);
    bool LineTo(int x, int y) { return ::LineTo(m_hDC, x, y) != FALSE; }
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }

    int DrawText(const std::string& text, RECT* r, UINT format)
    {
        return ::DrawTextA(m_hDC, text.c_str(), static_cast<int>(text.size()), r, format);
    }
    int DrawText(const char* text, int length, RECT* r, UINT format) { return ::DrawTextA(m_hDC, text, length, r, format); }
    bool TextOut(int x, int y, const std::string& text)
    {
        return ::TextOutA(m_hDC, x, y, text.c_str(), static_cast<int>(text.size())) != FALSE;
    }
    CSize GetTextExtent(const std::string& text) const;
    bool GetTextMetrics(TEXTMETRICA* metrics) const { return ::GetTextMetricsA(m_hDC, metrics) != FALSE; }

    bool BitBlt(int x, int y, int width, int height, HDC source, int xSrc, int ySrc, DWORD rop)
    {
        return ::BitBlt(m_hDC, x, y, width, height, source, xSrc, ySrc, rop) != FALSE;
    }
    bool StretchBlt(int x, int y, int width, int height, HDC source, int xSrc, int ySrc, int srcWidth, int srcHeight,
                    DWORD rop)
    {
        return ::StretchBlt(m_hDC, x, y, width, height, source, xSrc, ySrc, srcWidth, srcHeight, rop) != FALSE;
    }
    // Copies the source, leaving out its pixels of the transparent colour.
    bool TransparentBlt(int x, int y, int width, int height, HDC source, int xSrc, int ySrc, int srcWidth,
                        int srcHeight, COLORREF transparent);
    // Draws a bitmap at (x, y) in its own size.
    bool DrawBitmap(HBITMAP bitmap, int x, int y);
    bool DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon) != FALSE; }

    HDC m_hDC = nullptr;

protected:
    bool m_bOwned = false;
};

// The context of WM_PAINT: BeginPaint at construction, EndPaint at the end.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;
    PAINTSTRUCT m_ps = {};

private:
    HWND m_hWnd;
};

// The client area's context (GetDC), released at the end.
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* wnd);
    ~CClientDC() override;

private:
    HWND m_hWnd;
};

// The whole window's context, frame included (GetWindowDC), released at the end.
class CWindowDC : public CDC {
public:
    explicit CWindowDC(CWnd* wnd);
    ~CWindowDC() override;

private:
    HWND m_hWnd;
};
