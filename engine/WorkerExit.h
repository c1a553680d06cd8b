// The exit rule of the program's detached worker threads (link, survey, switching, sharing,
// WPS, profile writer).
//
// Workers are never joined: a starter or a stop waits a bounded time for a worker's idle
// event and then goes on without it, so a worker stuck in a driver call may still run while
// the program ends, after exit() has begun to run static destructors. Three things keep that
// safe:
//  1. Whatever a worker may touch lives until the process ends. Globals and statics with a
//     destructor (texts, events, locks) are made with Lasting and never destroyed; plain data
//     (numbers, atomics, char arrays, records) needs nothing. A worker's own request is
//     heap memory that the worker frees itself.
//  2. A worker tests its stop request in every wait and between its steps, and a worker whose
//     request is no longer the newest makes no further driver call (see LinkThread.h).
//  3. The exit path asks every kind of worker to stop, then waits, bounded and dispatching
//     messages, for all their idle events with WaitForWorkersAtExit before it stops the
//     driver-access library and returns from the message loop.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <utility>

// An object that is never destroyed, for a global or static that workers touch:
//   std::string& g_Name = Lasting<std::string>("text");
template <class T, class... Args>
T& Lasting(Args&&... args)
{
    return *new T(std::forward<Args>(args)...);
}

// How long the exit path waits for the workers, in ms on the time scale.
constexpr unsigned kWorkerExitWaitMs = 3000;

// Waits until every event is signalled (each in turn; an auto-reset one is consumed), at most
// ms on the time scale in all, dispatching messages; true when all were.
bool WaitForWorkersAtExit(std::initializer_list<HANDLE> idleEvents, unsigned ms = kWorkerExitWaitMs);
