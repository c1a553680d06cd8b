// The Native Wi-Fi stand-ins' access to the world beyond SimCore.h (exported by SimWorld.dll):
// the world lock with the service's due work done, and the wake-up of the processes whose
// notification threads wait for events.
#pragma once

#include "sim/SimCore.h"

#include <algorithm>
#include <iterator>

// Wakes the notification thread of every process that has a registration.
SIMCORE_API void SimWakeWlanListeners(const uint32_t (&pids)[sim::kMaxWlanListeners]);
// The name of a process's wake-up event.
SIMCORE_API std::string SimWlanWakeName(uint32_t pid);

// Holds the world lock for a scope, with the service's due work done first; on leaving, wakes
// the notification threads when the scope queued an event or changed what is due.
class WlanScope
{
public:
    WlanScope() : m_world(SimLockWorld())
    {
        sim::AdvanceWlan(*m_world, SimNowMs());
        m_events = m_world->Wlan.EventSequence;
        m_due = sim::NextWlanDue(m_world->Wlan);
    }
    ~WlanScope()
    {
        bool wake = m_world->Wlan.EventSequence != m_events || sim::NextWlanDue(m_world->Wlan) != m_due;
        uint32_t pids[sim::kMaxWlanListeners];
        std::copy(std::begin(m_world->Wlan.Listeners), std::end(m_world->Wlan.Listeners), pids);
        SimUnlockWorld(m_world);
        if (wake)
            SimWakeWlanListeners(pids);
    }
    WlanScope(const WlanScope&) = delete;
    WlanScope& operator=(const WlanScope&) = delete;
    sim::World& operator*() const { return *m_world; }
    sim::World* operator->() const { return m_world; }
    sim::WlanWorld& Wlan() const { return m_world->Wlan; }

private:
    sim::World* m_world;
    uint64_t m_events;
    uint64_t m_due;
};
