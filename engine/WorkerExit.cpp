// The exit path's bounded wait for the worker threads.
#include "engine/WorkerExit.h"

#include "framework/Wait.h"

// Spends one time budget across the whole list, in short dispatching slices; time is tested after
// a failed slice, so an already signalled event passes even past the bound.
bool WaitForWorkersAtExit(std::initializer_list<HANDLE> idleEvents, unsigned ms)
{
    constexpr unsigned kSliceMs = 10;
    const ULONGLONG start = ::GetTickCount64();
    const DWORD bound = ScaledMs(ms);
    for (HANDLE idle : idleEvents) {
        while (!WaitDispatching(idle, kSliceMs)) {
            if (::GetTickCount64() - start >= bound)
                return false;
        }
    }
    return true;
}
