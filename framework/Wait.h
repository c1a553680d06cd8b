// Time and waits: the one time scale of every sleep, wait and window timer, and the waits
// of the user-interface thread, which dispatch messages while they wait.
#pragma once

#include <windows.h>

// Real ms per program ms: 1 by default, TANDREL_TIME_SCALE from the environment at first
// use, or what SetTimeScale gave (tests shrink it so that no test waits out real delays).
double GetTimeScale();
void SetTimeScale(double scale);

// ms on the time scale; a non-zero period never becomes 0.
DWORD ScaledMs(unsigned ms);

// Sleeps ms on the time scale (0 on a scale of 0 only yields).
void ScaledSleep(unsigned ms);

// For tests: a function that ScaledSleep calls on the sleeping thread, with the ms asked for,
// just before it sleeps (null: none). It may block, to hold a thread inside a given wait.
using SleepHook = void (*)(unsigned ms);
void SetSleepHook(SleepHook hook);

// Dispatches every message queued for the calling thread, each first offered to the
// message filter. A WM_QUIT met on the way is put back for the message loop, and
// dispatching stops there.
void PumpMessages();

// What a message loop does before it translates and dispatches a message: true swallows
// it. The window framework installs its PreTranslateMessage walk here, so that every
// dispatching wait navigates dialogs as the modal loop does; without windows there is none.
using MessageFilter = bool (*)(MSG* msg);
void SetMessageFilter(MessageFilter filter);

// True when a WM_QUIT waits in the calling thread's queue.
bool QuitPending();

// Sleeps ms on the time scale, dispatching messages as they arrive.
void SleepDispatching(unsigned ms);

// Waits up to ms on the time scale (INFINITE: no bound) for the handle, dispatching
// messages as they arrive; true when it was signalled (an auto-reset event is consumed).
bool WaitDispatching(HANDLE handle, unsigned ms);
