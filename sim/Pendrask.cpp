// Pendrask.dll stand-in: adapter enumeration over the simulated world, and the delivery of
// the world's device events as WM_DEVICECHANGE to this process's top-level windows.
#include "engine/Pendrask.h"
#include "sim/SimCore.h"

#include <windows.h>
#include <dbt.h>

#include <cstdio>
#include <cstring>

using namespace sim;

namespace {

PendraskDeviceInfo g_info;   // returned by GetDeviceInfo; a later call overwrites it
PendraskDeviceInfo g_empty;
uint32_t g_delivered;        // device events this process has already seen

struct Delivery
{
    UINT Event;
    DEV_BROADCAST_DEVICEINTERFACE_A* Broadcast;
};

BOOL CALLBACK SendToWindow(HWND window, LPARAM context)
{
    DWORD pid = 0;
    ::GetWindowThreadProcessId(window, &pid);
    if (pid == ::GetCurrentProcessId()) {
        const Delivery* d = reinterpret_cast<const Delivery*>(context);
        ::SendMessageA(window, WM_DEVICECHANGE, d->Event, reinterpret_cast<LPARAM>(d->Broadcast));
    }
    return TRUE;
}

// Watches the world's device events and hands each new one to the windows, without the lock.
DWORD WINAPI DeviceWatcher(LPVOID)
{
    for (;;) {
        ::Sleep(20);
        DeviceEvent event{};
        bool have = false;
        {
            WorldLock w;
            if (w->DeviceEventSequence < g_delivered)
                g_delivered = w->DeviceEventSequence;  // a fresh world
            if (w->DeviceEventSequence > g_delivered) {
                uint32_t next = std::max(g_delivered + 1, w->DeviceEventSequence > kMaxDeviceEvents
                                                              ? w->DeviceEventSequence - kMaxDeviceEvents + 1
                                                              : 1u);
                event = w->DeviceEvents[(next - 1) % kMaxDeviceEvents];
                g_delivered = next;
                have = true;
            }
        }
        if (!have || !event.Deliver)
            continue;
        alignas(8) char buffer[sizeof(DEV_BROADCAST_DEVICEINTERFACE_A) + 64] = {};
        auto* b = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_A*>(buffer);
        size_t nameLength = std::strlen(event.Name);
        b->dbcc_size = static_cast<DWORD>(offsetof(DEV_BROADCAST_DEVICEINTERFACE_A, dbcc_name) + nameLength + 1);
        b->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
        b->dbcc_classguid = {0xAD498944, 0x762F, 0x11D0, {0x8D, 0xCB, 0x00, 0xC0, 0x4F, 0xC3, 0x35, 0x8C}};
        std::memcpy(b->dbcc_name, event.Name, nameLength + 1);
        Delivery d{event.Event, b};
        ::EnumWindows(SendToWindow, reinterpret_cast<LPARAM>(&d));
    }
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        // The watcher runs code of this DLL for the life of the process: keep it loaded.
        HMODULE self;
        ::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                             reinterpret_cast<LPCSTR>(&DeviceWatcher), &self);
        (void)instance;
        g_delivered = UINT32_MAX;  // set to the world's count at the first look
        HANDLE thread = ::CreateThread(nullptr, 0, DeviceWatcher, nullptr, 0, nullptr);
        if (thread)
            ::CloseHandle(thread);
    }
    return TRUE;
}

int ShowDevice4410(int a, int b)
{
    SimFaultAction fault = SimBeginCall(__func__, std::to_string(a) + "," + std::to_string(b));
    if (fault.Mode == kFaultFail)
        return fault.Value;
    WorldLock w;
    int count = PluggedAdapterCount(*w);
    return fault.Mode == kFaultReturn ? fault.Value : count;
}

void* GetDeviceInfo(int n)
{
    SimFaultAction fault = SimBeginCall(__func__, std::to_string(n));
    if (fault.Mode == kFaultFail)
        return fault.Value ? &g_empty : nullptr;  // value 0: null, else an empty name
    WorldLock w;
    int slot = AdapterAtListIndex(*w, n - 1);
    if (slot < 0)
        return &g_empty;
    std::memset(&g_info, 0, sizeof g_info);
    std::strncpy(g_info.NicGuid, w->Adapters[slot].Name, sizeof g_info.NicGuid - 1);
    return &g_info;
}

QVBOOL EnumDevicesChange(const char* nicGuid, unsigned int event, unsigned long data, unsigned char* selected,
                         unsigned char* unplugged)
{
    SimFaultAction fault = SimBeginCall(__func__, QuoteCString(nicGuid, 50) + "," + std::to_string(event));
    if (fault.Mode == kFaultFail)
        return static_cast<QVBOOL>(fault.Value);
    WorldLock w;
    if (event != DBT_DEVICEARRIVAL && event != DBT_DEVICEREMOVECOMPLETE)
        return 1;
    // The latest event of this kind that the world raised decides.
    uint32_t last = w->DeviceEventSequence;
    uint32_t first = last > kMaxDeviceEvents ? last - kMaxDeviceEvents + 1 : 1;
    for (uint32_t seq = last; seq >= first && seq > 0; --seq) {
        const DeviceEvent& e = w->DeviceEvents[(seq - 1) % kMaxDeviceEvents];
        if (e.Event != event)
            continue;
        if (nicGuid && std::strncmp(e.Name, nicGuid, sizeof e.Name) == 0) {
            if (selected)
                *selected = 1;
            if (unplugged)
                *unplugged = event == DBT_DEVICEREMOVECOMPLETE;
        }
        break;
    }
    return 1;
}
