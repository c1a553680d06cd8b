// Pictures loaded through GDI+ (JPEG, PNG, BMP) into GDI bitmaps.
#pragma once

#include <windows.h>

class CImage {
public:
    CImage() = default;
    ~CImage() { Destroy(); }
    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;

    // Loads a picture file; GDI+ must be started. False when the file cannot be read.
    bool Load(const char* path);
    HBITMAP Detach();
    void Destroy();
    bool IsNull() const { return m_hBitmap == nullptr; }
    operator HBITMAP() const { return m_hBitmap; }
    int GetWidth() const;
    int GetHeight() const;

private:
    HBITMAP m_hBitmap = nullptr;
};

// GDI+ start and shut-down (version 1, no debug callback, background thread).
bool StartGdiplus(ULONG_PTR* token);
void StopGdiplus(ULONG_PTR token);
