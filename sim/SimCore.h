// The stand-ins' access to the shared world (exported by SimWorld.dll): the lock, the
// clock, the call record with its fault scripts, and scaled sleeps.
#pragma once

#include "sim/Outputs.h"
#include "sim/World.h"

#include <windows.h>

#include <cstdint>
#include <string>

#ifdef SIMWORLD_BUILD
#define SIMCORE_API __declspec(dllexport)
#else
#define SIMCORE_API __declspec(dllimport)
#endif

// Takes the world lock (an abandoned lock counts as taken), opening the world on first
// use, and completes what is due. Never returns null. SimUnlockWorld releases the lock of
// that world, also when the process has bound itself to another world meanwhile.
SIMCORE_API sim::World* SimLockWorld();
SIMCORE_API void SimUnlockWorld(sim::World* world);
SIMCORE_API uint64_t SimNowMs();

// What the stand-ins' idle watchers look for, read without the lock: a hint only, what a
// watcher finds changed it reads again under the lock.
struct SimWorldMarks
{
    uint64_t Epoch;
    uint32_t DeviceEvents;       // DeviceEventSequence
    uint32_t CcxAsked, CcxTaken; // the CCX question's Sequence and Taken
};
SIMCORE_API SimWorldMarks SimPeekWorld();

// The pause of a stand-in's watcher between two looks: short while the world changes, longer
// once it has been quiet for a second, so that an idle program wakes seldom.
class SimWatchPace
{
public:
    void Pause() const { ::Sleep(m_quietLooks < 50 ? 20 : 200); }
    void Saw(bool change) { m_quietLooks = change ? 0 : m_quietLooks + (m_quietLooks < 50); }

private:
    unsigned m_quietLooks = 0;
};
// Sleeps a world delay through the time scale, without the lock.
SIMCORE_API void SimSleepWorldMs(int64_t worldMs);

struct SimFaultAction
{
    int Mode;                    // sim::FaultMode; a block has already been waited out
    int Value;
    const char* Function;
    std::string Outputs;         // what the output arguments receive (sim/Outputs.h)
};
// Records "function(args)" and takes the step of the function's fault script.
SIMCORE_API SimFaultAction SimBeginCall(const char* function, const std::string& args);

// At the top of an export: records the call with its argument text and applies its fault
// script; a failing call returns the scripted value at once and writes nothing. SIM_RESULT
// returns the scripted value instead of the call's own when the step says so.
#define SIM_CALL(T, args)                                         \
    const SimFaultAction fault_ = SimBeginCall(__func__, args);   \
    if (fault_.Mode == sim::kFaultFail)                           \
        return (T)(fault_.Value)
#define SIM_RESULT(T, value) return fault_.Mode == sim::kFaultReturn ? (T)(fault_.Value) : (T)(value)

// The output arguments of a call, shaped by its fault step when the call returns (after
// the call wrote them and let go of the world). Declare it after SIM_CALL and before the
// WorldLock: SIM_OUTPUTS; outputs_.Bind("status", status);
class SimOutputs
{
public:
    explicit SimOutputs(const SimFaultAction& action) : m_action(action) {}
    ~SimOutputs()
    {
        for (int i = 0; i < m_count; ++i)
            sim::ApplyOutputs(m_action.Function, m_action.Outputs, m_bound[i].Argument, m_bound[i].Buffer,
                              m_bound[i].Size);
    }
    SimOutputs(const SimOutputs&) = delete;
    SimOutputs& operator=(const SimOutputs&) = delete;
    // size: the caller's buffer size when it gives one (the stated size caps it anyway).
    void Bind(const char* argument, void* buffer, size_t size = SIZE_MAX)
    {
        if (!m_action.Outputs.empty() && m_count < kMaxBound)
            m_bound[m_count++] = {argument, buffer, size};
    }

private:
    static constexpr int kMaxBound = 6;
    struct Bound
    {
        const char* Argument;
        void* Buffer;
        size_t Size;
    };
    const SimFaultAction& m_action;
    Bound m_bound[kMaxBound] = {};
    int m_count = 0;
};
#define SIM_OUTPUTS SimOutputs outputs_(fault_)

// Holds the world lock for a scope.
class WorldLock
{
public:
    WorldLock() : m_world(SimLockWorld()) {}
    ~WorldLock() { SimUnlockWorld(m_world); }
    WorldLock(const WorldLock&) = delete;
    WorldLock& operator=(const WorldLock&) = delete;
    sim::World& operator*() const { return *m_world; }
    sim::World* operator->() const { return m_world; }

private:
    sim::World* m_world;
};
