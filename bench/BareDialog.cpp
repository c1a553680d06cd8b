// The benchmark's bare dialog program: one dialog from a template, shown at start, ended by
// WM_CLOSE. What any dialog program costs to start on this system.
#include <windows.h>

namespace {
INT_PTR CALLBACK BareProc(HWND dialog, UINT msg, WPARAM wp, LPARAM)
{
    if (msg == WM_CLOSE || (msg == WM_COMMAND && LOWORD(wp) == IDCANCEL)) {
        ::EndDialog(dialog, 0);
        return TRUE;
    }
    return msg == WM_INITDIALOG;
}
}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    return static_cast<int>(::DialogBoxParamA(instance, MAKEINTRESOURCEA(100), nullptr, BareProc, 0));
}
