// The stand-ins' access to the shared world (exported by SimWorld.dll): the lock, the
// clock, the call record with its fault switches, and scaled sleeps.
#pragma once

#include "sim/World.h"

#include <cstdint>
#include <string>

#ifdef SIMWORLD_BUILD
#define SIMCORE_API __declspec(dllexport)
#else
#define SIMCORE_API __declspec(dllimport)
#endif

// Takes the world lock (an abandoned lock counts as taken), opening the world on first
// use, and completes what is due. Never returns null.
SIMCORE_API sim::World* SimLockWorld();
SIMCORE_API void SimUnlockWorld();
SIMCORE_API uint64_t SimNowMs();
// Sleeps a world delay through the time scale, without the lock.
SIMCORE_API void SimSleepWorldMs(int64_t worldMs);

struct SimFaultAction
{
    int Mode;   // sim::FaultMode; a block has already been waited out
    int Value;
};
// Records "function(args)" and applies the function's fault switch.
SIMCORE_API SimFaultAction SimBeginCall(const char* function, const std::string& args);

// At the top of an export: records the call with its argument text and applies its fault
// switch; a failing call returns the scripted value at once. SIM_RESULT returns the
// scripted value instead of the call's own when the switch says so.
#define SIM_CALL(T, args)                                         \
    const SimFaultAction fault_ = SimBeginCall(__func__, args);   \
    if (fault_.Mode == sim::kFaultFail)                           \
        return (T)(fault_.Value)
#define SIM_RESULT(T, value) return fault_.Mode == sim::kFaultReturn ? (T)(fault_.Value) : (T)(value)

// Holds the world lock for a scope.
class WorldLock
{
public:
    WorldLock() : m_world(SimLockWorld()) {}
    ~WorldLock() { SimUnlockWorld(); }
    WorldLock(const WorldLock&) = delete;
    WorldLock& operator=(const WorldLock&) = delete;
    sim::World& operator*() const { return *m_world; }
    sim::World* operator->() const { return m_world; }

private:
    sim::World* m_world;
};
