// Test support: holds a worker thread at the start of a given ScaledSleep, so that a test
// knows which wait the worker is in and can change what it will see when it wakes, with no
// timing guess.
#pragma once

#include "framework/Wait.h"

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

// Holds the next ScaledSleep of the armed length that a thread other than the arming one
// makes; the held thread goes on into its sleep when released. One gate at a time; its end
// releases every held thread.
class SleepGate {
public:
    explicit SleepGate(unsigned ms)
    {
        SetSleepHook(&SleepGate::Hook);
        Hold(ms);
    }
    ~SleepGate()
    {
        {
            std::lock_guard<std::mutex> lock(S().mutex);
            S().armed = false;
        }
        Release();
        SetSleepHook(nullptr);
    }
    SleepGate(const SleepGate&) = delete;
    SleepGate& operator=(const SleepGate&) = delete;

    // Arms the gate for the next sleep of ms; a thread held before stays held.
    void Hold(unsigned ms)
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        S().armed = true;
        S().ms = ms;
        S().owner = ::GetCurrentThreadId();
        S().expected = S().held + 1;
    }
    // True once a thread is held by the last Hold.
    bool WaitHeld(unsigned timeoutMs = 10000)
    {
        std::unique_lock<std::mutex> lock(S().mutex);
        return S().cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [] { return S().held >= S().expected; });
    }
    // Lets every held thread go on.
    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(S().mutex);
            S().released = S().held;
        }
        S().cv.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable cv;
        bool armed = false;
        unsigned ms = 0;
        DWORD owner = 0;
        unsigned expected = 0;  // the count of holds the last Hold waits for
        unsigned held = 0;
        unsigned released = 0;
    };
    // Shared with the hook, which may still run on a worker while a gate ends.
    static State& S()
    {
        static State& state = *new State;
        return state;
    }
    static void Hook(unsigned ms)
    {
        std::unique_lock<std::mutex> lock(S().mutex);
        if (!S().armed || ms != S().ms || ::GetCurrentThreadId() == S().owner)
            return;
        S().armed = false;
        unsigned mine = ++S().held;
        S().cv.notify_all();
        S().cv.wait(lock, [mine] { return S().released >= mine; });
    }
};
