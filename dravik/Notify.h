// Caller notifications: the delivery to the caller's callback, its count of deliveries in
// progress, and the names of the notification ids.
#pragma once

#include "dravik/Frame.h"

// Counted deliveries whose callback has not returned yet; shut-down waits for none.
extern volatile LONG gPendingNotifications;
// The id of the counted delivery begun last; 0xFF0000FF for none.
extern volatile DWORD gCurrentNotificationId;

// Delivers one notification now, on the calling thread: the callback's result, 0 without a
// callback, INVALID_PARAM for an id outside 0xFF000000-0xFF000028.
DWORD P2PSendMessageToWindow(DWORD id, void* data, DWORD size, const GUID& port);
// The trace name of an id ("UNKNOWN_0x%X" outside the table).
std::string P2PNotificationName(DWORD id);
