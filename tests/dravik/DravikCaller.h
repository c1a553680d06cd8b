// Test support: a caller of Dravik.dll as an outside program would be, beside the stand-ins.
// It loads the library by name, finds its exports, and records every notification (id, size,
// data, port, thread); a test waits for one with a deadline.
#pragma once

#include "dravik/Dravik.h"

#include <windows.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct RecordedNotification
{
    DWORD Id;
    std::vector<uint8_t> Data;
    GUID Port;
    DWORD ThreadId;
};

class DravikCaller
{
public:
    // Loads Dravik.dll from the program folder; TANDREL_TIME_SCALE is set first, so that the
    // library reads its time scale from it.
    explicit DravikCaller(double timeScale = 0.01);
    ~DravikCaller();

    HMODULE Module() const { return m_module; }
    // An export by name (null when missing).
    template <class F>
    F Export(const char* name) const
    {
        return reinterpret_cast<F>(reinterpret_cast<void (*)()>(::GetProcAddress(m_module, name)));
    }
    // Unloads the library (the destructor does it too).
    void Unload();

    P2PStatusCode Start(BYTE testPin = 0);
    P2PStatusCode Stop();

    std::vector<RecordedNotification> Notifications() const;
    // Waits up to timeoutMs real ms until `count` notifications with that id arrived.
    bool WaitForNotification(DWORD id, size_t count = 1, unsigned timeoutMs = 5000) const;
    void ClearNotifications();

    // What the callback answers.
    DWORD Answer = 0;

private:
    static DWORD WINAPI Callback(P2PNotification* notification, void* context);

    HMODULE m_module = nullptr;
    mutable std::mutex m_lock;
    std::vector<RecordedNotification> m_notifications;
};
