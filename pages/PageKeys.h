// The keys the main window and the pages share: Enter and Esc do nothing there, so that
// neither closes a page or the main window.
#pragma once

#include <windows.h>

// True for a key-down of Enter or Esc: the caller's PreTranslateMessage swallows it.
inline bool IsEnterOrEscKey(const MSG* msg)
{
    return msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE);
}
