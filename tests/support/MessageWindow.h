// Test support: a message-only window of the calling thread, for tests that post messages a
// dispatching wait must deliver.
#pragma once

#include <windows.h>

// Registers the class once (a second registration of it fails harmlessly) and makes the
// window; null when it cannot be made.
inline HWND MakeMessageWindow(const char* className, WNDPROC proc)
{
    WNDCLASSA cls = {};
    cls.lpfnWndProc = proc;
    cls.hInstance = ::GetModuleHandleA(nullptr);
    cls.lpszClassName = className;
    ::RegisterClassA(&cls);
    return ::CreateWindowA(className, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, cls.hInstance, nullptr);
}
