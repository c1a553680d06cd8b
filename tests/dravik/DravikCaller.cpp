// The test caller of Dravik.dll.
#include "tests/dravik/DravikCaller.h"

#include <chrono>
#include <thread>

DravikCaller::DravikCaller(double timeScale)
{
    ::SetEnvironmentVariableA("TANDREL_TIME_SCALE", std::to_string(timeScale).c_str());
    m_module = ::LoadLibraryA("Dravik.dll");
}

DravikCaller::~DravikCaller()
{
    Unload();
}

void DravikCaller::Unload()
{
    // The handle is set to null once freed, so the destructor's second call after an explicit
    // Unload does nothing.
    if (m_module)
        ::FreeLibrary(m_module);
    m_module = nullptr;
}

P2PStatusCode DravikCaller::Start(BYTE testPin)
{
    // The object itself is the callback's context, so it must stay alive and in place while the
    // library may still notify.
    return Export<decltype(&DravikInitializeLib)>("DravikInitializeLib")(testPin, Callback, this);
}

P2PStatusCode DravikCaller::Stop()
{
    return Export<decltype(&DravikDeinitializeLib)>("DravikDeinitializeLib")();
}

DWORD WINAPI DravikCaller::Callback(P2PNotification* n, void* context)
{
    auto* self = static_cast<DravikCaller*>(context);
    RecordedNotification r{n->Id, {}, n->PortGuid, ::GetCurrentThreadId()};
    // The bytes are copied into the record, so a test can read them after the callback has
    // returned. A null Data leaves the vector empty.
    if (n->Data)
        r.Data.assign(static_cast<const uint8_t*>(n->Data), static_cast<const uint8_t*>(n->Data) + n->DataSize);
    std::lock_guard<std::mutex> hold(self->m_lock);
    self->m_notifications.push_back(std::move(r));
    return self->Answer;
}

std::vector<RecordedNotification> DravikCaller::Notifications() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_notifications;
}

bool DravikCaller::WaitForNotification(DWORD id, size_t count, unsigned timeoutMs) const
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        size_t seen = 0;
        // Each round counts in a fresh copy, so the lock is free during the sleep. Notifications
        // are not consumed: earlier ones count too, until ClearNotifications. The deadline is
        // tested after the count, so a timeout of 0 still looks once.
        for (const RecordedNotification& n : Notifications())
            seen += n.Id == id;
        if (seen >= count)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void DravikCaller::ClearNotifications()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_notifications.clear();
}
