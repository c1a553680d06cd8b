// Threads that already run when their start returns.
#pragma once

#include <windows.h>

// Starts proc(argument) on a thread of its own and returns its handle once the thread runs
// (null when no thread could be made; id, when given, gets the thread's id). A process that
// ends right after such a start never ends a thread that is still starting up, which crashes
// Wine's process exit. Never call it from DllMain: no new thread runs under the loader lock.
HANDLE StartRunningThread(LPTHREAD_START_ROUTINE proc, void* argument, DWORD* id = nullptr);
