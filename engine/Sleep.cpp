// The scaled sleep of the engine.
#include "engine/Sleep.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>

namespace {
// Scales the engine's waits by a factor read from the environment at first use, unless
// SetTimeScale has set one before; atomic access lets several threads share it.
std::atomic<double> g_Scale{-1.0};  // below 0: not read yet

double ScaleFromEnvironment()
{
    char text[64] = {};
    DWORD length = ::GetEnvironmentVariableA("TANDREL_TIME_SCALE", text, sizeof text);
    if (length == 0 || length >= sizeof text)
        return 1.0;
    char* end = nullptr;
    double scale = std::strtod(text, &end);
    return end != text && scale >= 0 ? scale : 1.0;
}
}  // namespace

double GetTimeScale()
{
    double scale = g_Scale.load();
    if (scale < 0) {
        double expected = scale;
        // Stores only while the scale is still unread, so a concurrent SetTimeScale wins; the
        // reload then returns the winning value.
        g_Scale.compare_exchange_strong(expected, ScaleFromEnvironment());
        scale = g_Scale.load();
    }
    return scale;
}

void SetTimeScale(double scale)
{
    // Clamped because a negative value would mean "not read yet".
    g_Scale.store(scale < 0 ? 0 : scale);
}

void ScaledSleep(unsigned ms)
{
    double real = ms * GetTimeScale();
    ::Sleep(static_cast<DWORD>(real + 0.5));
}
