// The time scale and the dispatching waits.
#include "framework/Wait.h"

#include <atomic>
#include <cmath>
#include <cstdlib>

namespace {
// SetTimeScale never stores a negative value, so -1 can only mean unread.
std::atomic<double> g_Scale{-1.0};  // below 0: not read yet
std::atomic<SleepHook> g_SleepHook{nullptr};
std::atomic<MessageFilter> g_MessageFilter{nullptr};

double ScaleFromEnvironment()
{
    char text[64] = {};
    DWORD length = ::GetEnvironmentVariableA("TANDREL_TIME_SCALE", text, sizeof text);
    // A value that does not fit makes the call return the size needed, so it counts as unset.
    if (length == 0 || length >= sizeof text)
        return 1.0;
    char* end = nullptr;
    double scale = std::strtod(text, &end);
    // Only a leading number is required: "2x" gives 2, while "x" leaves end at text and gives 1.
    return end != text && std::isfinite(scale) && scale >= 0 && scale <= 1000 ? scale : 1.0;
}

// Real ms for ms on the scale, bounded so that the conversion stays defined.
double RealMs(unsigned ms)
{
    double real = ms * GetTimeScale();
    // 10,000,000 ms at scale 1000 would be 1e10; the 4e9 cap still fits a DWORD and stays below
    // INFINITE.
    return real > 4e9 ? 4e9 : real;
}

// Waits for the handle (or only for input when it is null) until the deadline, dispatching.
bool WaitUntil(HANDLE handle, ULONGLONG deadline, bool forever)
{
    for (;;) {
        // Polled before the deadline check, so a handle already signalled succeeds even with no
        // time left.
        if (handle && ::WaitForSingleObject(handle, 0) == WAIT_OBJECT_0)
            return true;
        ULONGLONG now = ::GetTickCount64();
        if (!forever && now >= deadline)
            return false;
        DWORD left = forever ? INFINITE : static_cast<DWORD>(deadline - now);
        // PumpMessages puts WM_QUIT back, so waiting for input here would return at once and spin.
        if (QuitPending()) {
            // The loop will end: wait without taking messages, which would only wake us.
            if (!handle) {
                ::Sleep(left == INFINITE ? 0 : left);
                return false;
            }
            return ::WaitForSingleObject(handle, left) == WAIT_OBJECT_0;
        }
        DWORD count = handle ? 1 : 0;
        DWORD rc = ::MsgWaitForMultipleObjectsEx(count, handle ? &handle : nullptr, left, QS_ALLINPUT,
                                                 MWMO_INPUTAVAILABLE);
        if (handle && rc == WAIT_OBJECT_0)
            return true;
        // The input result follows the handles: 1 with a handle, 0 without one.
        if (rc == WAIT_OBJECT_0 + count)
            PumpMessages();
        else if (rc == WAIT_FAILED)
            ::Sleep(1);
    }
}
}  // namespace

double GetTimeScale()
{
    double scale = g_Scale.load();
    if (scale < 0) {
        double expected = scale;
        // Replaces the value only while it is still unread, so a scale set meanwhile by another
        // thread wins; the reload picks up whichever was stored.
        g_Scale.compare_exchange_strong(expected, ScaleFromEnvironment());
        scale = g_Scale.load();
    }
    return scale;
}

void SetTimeScale(double scale)
{
    // Negative and non-finite scales become 0, and 2500 becomes 1000.
    g_Scale.store(std::isfinite(scale) && scale >= 0 ? (scale > 1000 ? 1000 : scale) : 0);
}

DWORD ScaledMs(unsigned ms)
{
    if (ms == 0)
        return 0;
    // Rounds to nearest but never down to zero: 3 ms at scale 0.1 is 0.3, which rounds to 0 and
    // returns 1.
    DWORD real = static_cast<DWORD>(RealMs(ms) + 0.5);
    return real ? real : 1;
}

void SetSleepHook(SleepHook hook)
{
    g_SleepHook.store(hook);
}

void ScaledSleep(unsigned ms)
{
    // The hook gets the unscaled ms, before the sleep starts.
    if (SleepHook hook = g_SleepHook.load())
        hook(ms);
    ::Sleep(static_cast<DWORD>(RealMs(ms) + 0.5));
}

void SetMessageFilter(MessageFilter filter)
{
    g_MessageFilter.store(filter);
}

void PumpMessages()
{
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            // Returning leaves the reposted quit for the outer loop; going on would fetch it again
            // endlessly.
            return;
        }
        MessageFilter filter = g_MessageFilter.load();
        if (filter && filter(&msg))
            continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

bool QuitPending()
{
    MSG msg;
    return ::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE | PM_NOYIELD) != FALSE;
}

void SleepDispatching(unsigned ms)
{
    // Pumping first dispatches waiting messages even for 0 ms, and the deadline is counted only
    // from afterwards.
    PumpMessages();
    WaitUntil(nullptr, ::GetTickCount64() + static_cast<ULONGLONG>(RealMs(ms) + 0.5), false);
}

bool WaitDispatching(HANDLE handle, unsigned ms)
{
    PumpMessages();
    // INFINITE is tested before scaling, which would turn it into a finite span.
    bool forever = ms == INFINITE;
    ULONGLONG span = forever ? 0 : static_cast<ULONGLONG>(RealMs(ms) + 0.5);
    return WaitUntil(handle, ::GetTickCount64() + span, forever);
}
