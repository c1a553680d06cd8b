// Picture loading over the GDI+ flat interface.
#include "framework/Image.h"

#include <gdiplus.h>

#include <string>

using namespace Gdiplus;

// Starts and stops GDI+ and loads picture files into GDI bitmaps. CImage::Load turns the narrow
// path into a wide one, opens it as a GDI+ bitmap and converts that to an HBITMAP, which the
// CImage owns until Detach or Destroy.
bool StartGdiplus(ULONG_PTR* token)
{
    GdiplusStartupInput input;  // version 1, no callback, background thread, external codecs
    return GdiplusStartup(token, &input, nullptr) == Ok;
}

void StopGdiplus(ULONG_PTR token)
{
    if (token)
        GdiplusShutdown(token);
}

bool CImage::Load(const char* path)
{
    // The old picture goes first, so a failed load leaves the image null.
    Destroy();
    // The length -1 makes the count include the terminating zero.
    int wideLength = ::MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
    if (wideLength <= 0)
        return false;
    std::wstring wide(static_cast<size_t>(wideLength), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, path, -1, wide.data(), wideLength);

    GpBitmap* bitmap = nullptr;
    if (DllExports::GdipCreateBitmapFromFile(wide.c_str(), &bitmap) != Ok || !bitmap)
        return false;
    HBITMAP handle = nullptr;
    Status status = DllExports::GdipCreateHBITMAPFromBitmap(bitmap, &handle, 0xFFFFFFFF);
    // The HBITMAP is separate from the GDI+ bitmap, which is disposed before the status test so
    // that both outcomes free it.
    DllExports::GdipDisposeImage(bitmap);
    if (status != Ok)
        return false;
    m_hBitmap = handle;
    return true;
}

HBITMAP CImage::Detach()
{
    HBITMAP handle = m_hBitmap;
    m_hBitmap = nullptr;
    return handle;
}

void CImage::Destroy()
{
    if (m_hBitmap) {
        ::DeleteObject(m_hBitmap);
        m_hBitmap = nullptr;
    }
}

int CImage::GetWidth() const
{
    BITMAP bm = {};
    return m_hBitmap && ::GetObjectA(m_hBitmap, sizeof bm, &bm) ? bm.bmWidth : 0;
}

int CImage::GetHeight() const
{
    BITMAP bm = {};
    return m_hBitmap && ::GetObjectA(m_hBitmap, sizeof bm, &bm) ? bm.bmHeight : 0;
}
