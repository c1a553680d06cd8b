// Keeps Wine's system processes up for a whole test run: without a long-lived process they
// restart with every test program and hold its output open. Given a file name, it first
// brings up the desktop with a window of its own and then writes that file, so that no test
// makes the desktop's first window.
#include <windows.h>

int main(int argc, char** argv)
{
    if (argc > 1) {
        HWND window = ::CreateWindowExA(0, "STATIC", "keepalive", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                        nullptr, nullptr);
        if (window) {
            ::ShowWindow(window, SW_SHOWNOACTIVATE);
            ::UpdateWindow(window);
            ::DestroyWindow(window);
        }
        HANDLE ready = ::CreateFileA(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (ready != INVALID_HANDLE_VALUE)
            ::CloseHandle(ready);
    }
    ::Sleep(INFINITE);
    return 0;
}
