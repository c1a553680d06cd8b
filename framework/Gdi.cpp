// GDI objects and device contexts.
#include "framework/Gdi.h"

#include "framework/Wnd.h"

#include <cstring>
#include <cwchar>

// Creates GDI objects and device contexts and ties their release to the life of C++ objects. The
// Create functions make the new handle first and pass it to CGdiObject::Attach, which deletes the
// old one and reports whether the new one is non-null, so a failed creation leaves the object
// empty. CDC deletes only a context marked m_bOwned, while the paint, client and window contexts
// give theirs back in their own destructors.
bool CGdiObject::Attach(HGDIOBJ handle)
{
    DeleteObject();
    m_hObject = handle;
    return handle != nullptr;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ handle = m_hObject;
    m_hObject = nullptr;
    return handle;
}

bool CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return false;
    bool deleted = ::DeleteObject(m_hObject) != FALSE;
    // Cleared even when the deletion fails, so the same handle is not tried again.
    m_hObject = nullptr;
    return deleted;
}

bool CPen::CreatePen(int style, int width, COLORREF colour)
{
    return Attach(::CreatePen(style, width, colour));
}

bool CBrush::CreateSolidBrush(COLORREF colour)
{
    return Attach(::CreateSolidBrush(colour));
}

bool CFont::CreateFontIndirect(const LOGFONTW& font)
{
    return Attach(::CreateFontIndirectW(&font));
}

bool CFont::CreateFontIndirect(const LOGFONTA& font)
{
    return Attach(::CreateFontIndirectA(&font));
}

bool CFont::CreatePointFont(int tenths, const wchar_t* face, HDC dc)
{
    HDC screen = dc ? dc : ::GetDC(nullptr);
    LOGFONTW font = {};
    // 720 is 72 points to the inch times ten: 90 tenths at 96 dpi give 12, stored as -12. The
    // minus sign asks for character height, not cell height.
    font.lfHeight = -::MulDiv(tenths, ::GetDeviceCaps(screen, LOGPIXELSY), 720);
    font.lfCharSet = DEFAULT_CHARSET;
    // The record starts zeroed and its last element is not written, so a long face name is cut but
    // still terminated.
    if (face)
        std::wcsncpy(font.lfFaceName, face, LF_FACESIZE - 1);
    if (!dc)
        ::ReleaseDC(nullptr, screen);
    return CreateFontIndirect(font);
}

bool CFont::GetLogFont(LOGFONTW* font) const
{
    // Demands a full-size answer, so a handle that yields something other than a LOGFONTW is
    // refused.
    return m_hObject && ::GetObjectW(m_hObject, sizeof *font, font) == sizeof *font;
}

bool CBitmap::CreateCompatibleBitmap(HDC dc, int width, int height)
{
    return Attach(::CreateCompatibleBitmap(dc, width, height));
}

CSize CBitmap::GetSize() const
{
    BITMAP bm = {};
    if (!m_hObject || !::GetObjectA(m_hObject, sizeof bm, &bm))
        return {};
    return {bm.bmWidth, bm.bmHeight};
}

bool CRgn::CreateRectRgn(int left, int top, int right, int bottom)
{
    return Attach(::CreateRectRgn(left, top, right, bottom));
}

LOGFONTW FontDescription(HFONT font)
{
    LOGFONTW description = {};
    HGDIOBJ object = font ? static_cast<HGDIOBJ>(font) : ::GetStockObject(SYSTEM_FONT);
    ::GetObjectW(object, sizeof description, &description);
    return description;
}

CDC::~CDC()
{
    if (m_bOwned)
        DeleteDC();
}

HDC CDC::Detach()
{
    HDC dc = m_hDC;
    m_hDC = nullptr;
    m_bOwned = false;
    return dc;
}

bool CDC::CreateCompatibleDC(HDC dc)
{
    // An owned context is deleted first; one that was merely attached is just forgotten.
    if (m_bOwned)
        DeleteDC();
    m_hDC = ::CreateCompatibleDC(dc);
    m_bOwned = m_hDC != nullptr;
    return m_bOwned;
}

bool CDC::DeleteDC()
{
    if (!m_hDC || !m_bOwned)
        return false;
    bool deleted = ::DeleteDC(m_hDC) != FALSE;
    m_hDC = nullptr;
    m_bOwned = false;
    return deleted;
}

void CDC::FillSolidRect(const RECT& r, COLORREF colour)
{
    // With ETO_OPAQUE and no text, the call paints the rectangle in the background colour, which
    // is therefore swapped in and put back.
    COLORREF old = ::SetBkColor(m_hDC, colour);
    ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
    ::SetBkColor(m_hDC, old);
}

CPoint CDC::MoveTo(int x, int y)
{
    POINT old = {};
    ::MoveToEx(m_hDC, x, y, &old);
    return old;
}

CSize CDC::GetTextExtent(const std::string& text) const
{
    SIZE size = {};
    ::GetTextExtentPoint32A(m_hDC, text.c_str(), static_cast<int>(text.size()), &size);
    return size;
}

bool CDC::TransparentBlt(int x, int y, int width, int height, HDC source, int xSrc, int ySrc, int srcWidth,
                         int srcHeight, COLORREF transparent)
{
    return ::GdiTransparentBlt(m_hDC, x, y, width, height, source, xSrc, ySrc, srcWidth, srcHeight, transparent) !=
           FALSE;
}

bool CDC::DrawBitmap(HBITMAP bitmap, int x, int y)
{
    BITMAP bm = {};
    if (!bitmap || !::GetObjectA(bitmap, sizeof bm, &bm))
        return false;
    HDC memory = ::CreateCompatibleDC(m_hDC);
    // A bitmap can be selected into only one context at a time, so it must not be in use
    // elsewhere. It is selected out again before the memory context is deleted.
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    bool drawn = ::BitBlt(m_hDC, x, y, bm.bmWidth, bm.bmHeight, memory, 0, 0, SRCCOPY) != FALSE;
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    return drawn;
}

CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd->m_hWnd)
{
    // BeginPaint validates the update region; without it WM_PAINT would keep coming.
    m_hDC = ::BeginPaint(m_hWnd, &m_ps);
}

CPaintDC::~CPaintDC()
{
    ::EndPaint(m_hWnd, &m_ps);
    m_hDC = nullptr;
}

CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr)
{
    // Without a window this is the context of the whole screen.
    m_hDC = ::GetDC(m_hWnd);
}

CClientDC::~CClientDC()
{
    ::ReleaseDC(m_hWnd, m_hDC);
    m_hDC = nullptr;
}

CWindowDC::CWindowDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr)
{
    m_hDC = ::GetWindowDC(m_hWnd);
}

CWindowDC::~CWindowDC()
{
    ::ReleaseDC(m_hWnd, m_hDC);
    m_hDC = nullptr;
}
