// Pendrask.dll stand-in: adapter enumeration over the simulated world, and the delivery of
// the world's device and power notices as WM_DEVICECHANGE and WM_POWERBROADCAST to this
// process's top-level windows.
#include "engine/Pendrask.h"
#include "framework/ThreadStart.h"
#include "sim/SimCore.h"

#include <windows.h>
#include <dbt.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

using namespace sim;

namespace {

PendraskDeviceInfo g_info;   // returned by GetDeviceInfo; a later call overwrites it
uint32_t g_delivered;        // notices of this world this process has already seen
uint64_t g_epoch;            // the world they belong to
uint64_t g_lastLook;         // when the watcher last looked

// One sender per window: it hands the window its notices in order with SendMessage, so a
// window that does not pump holds back only its own. It ends when its window is gone.
struct Outbox
{
    HWND Window;
    HANDLE Wake;
    std::deque<DeviceEvent> Queue;
};
std::mutex g_outboxLock;
std::vector<Outbox*> g_outboxes;

void Send(HWND window, const DeviceEvent& e)
{
    if (e.Kind == kNoticePower) {
        ::SendMessageA(window, WM_POWERBROADCAST, e.Event, 0);
        return;
    }
    // The record is valid for the duration of the call.
    alignas(8) char buffer[sizeof(DEV_BROADCAST_DEVICEINTERFACE_A) + sizeof e.Name] = {};
    auto* b = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_A*>(buffer);
    size_t nameLength = strnlen(e.Name, sizeof e.Name - 1);
    b->dbcc_size = static_cast<DWORD>(offsetof(DEV_BROADCAST_DEVICEINTERFACE_A, dbcc_name) + nameLength + 1);
    b->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    b->dbcc_classguid = {0xAD498944, 0x762F, 0x11D0, {0x8D, 0xCB, 0x00, 0xC0, 0x4F, 0xC3, 0x35, 0x8C}};
    std::memcpy(b->dbcc_name, e.Name, nameLength);
    ::SendMessageA(window, WM_DEVICECHANGE, e.Event, reinterpret_cast<LPARAM>(b));
}

DWORD WINAPI Sender(LPVOID context)
{
    Outbox* box = static_cast<Outbox*>(context);
    for (;;) {
        ::WaitForSingleObject(box->Wake, 1000);
        for (;;) {
            DeviceEvent e;
            {
                std::lock_guard<std::mutex> hold(g_outboxLock);
                if (box->Queue.empty()) {
                    if (::IsWindow(box->Window))
                        break;
                    g_outboxes.erase(std::find(g_outboxes.begin(), g_outboxes.end(), box));
                    ::CloseHandle(box->Wake);
                    delete box;
                    return 0;
                }
                e = box->Queue.front();
                box->Queue.pop_front();
            }
            Send(box->Window, e);
        }
    }
}

BOOL CALLBACK QueueForWindow(HWND window, LPARAM context)
{
    DWORD pid = 0;
    ::GetWindowThreadProcessId(window, &pid);
    if (pid != ::GetCurrentProcessId())
        return TRUE;
    std::lock_guard<std::mutex> hold(g_outboxLock);
    Outbox* box = nullptr;
    for (Outbox* candidate : g_outboxes)
        if (candidate->Window == window)
            box = candidate;
    if (!box) {
        box = new Outbox{window, ::CreateEventA(nullptr, FALSE, FALSE, nullptr), {}};
        HANDLE thread = StartRunningThread(Sender, box);
        if (!thread) {
            ::CloseHandle(box->Wake);
            delete box;
            return TRUE;
        }
        ::CloseHandle(thread);
        g_outboxes.push_back(box);
    }
    box->Queue.push_back(*reinterpret_cast<const DeviceEvent*>(context));
    ::SetEvent(box->Wake);
    return TRUE;
}

// Watches the world's notices and hands each new one to the windows, without the lock.
DWORD WINAPI DeviceWatcher(LPVOID)
{
    SimWatchPace pace;
    for (;;) {
        pace.Pause();
        const SimWorldMarks marks = SimPeekWorld();
        const bool quiet = marks.Epoch == g_epoch && marks.DeviceEvents <= g_delivered;
        pace.Saw(!quiet);
        if (quiet) {
            g_lastLook = SimNowMs();
            continue;
        }
        DeviceEvent event{};
        bool have = false;
        {
            WorldLock w;
            if (w->Epoch != g_epoch) {
                // A world made since the last look is new to every window: all of its notices;
                // another world that was there before: only what comes from now on.
                g_delivered = w->CreatedAt >= g_lastLook ? 0 : w->DeviceEventSequence;
                g_epoch = w->Epoch;
            }
            g_lastLook = SimNowMs();
            if (w->DeviceEventSequence > g_delivered) {
                uint32_t next = std::max(g_delivered + 1, w->DeviceEventSequence > kMaxDeviceEvents
                                                              ? w->DeviceEventSequence - kMaxDeviceEvents + 1
                                                              : 1u);
                event = w->DeviceEvents[(next - 1) % kMaxDeviceEvents];
                g_delivered = next;
                have = true;
            }
        }
        if (have && event.Deliver)
            ::EnumWindows(QueueForWindow, reinterpret_cast<LPARAM>(&event));
    }
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        // The watcher runs code of this DLL for the life of the process: keep it loaded.
        HMODULE self;
        ::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                             reinterpret_cast<LPCSTR>(&DeviceWatcher), &self);
        g_epoch = UINT64_MAX;  // set to the world's at the first look
        g_lastLook = SimNowMs();
        HANDLE thread = ::CreateThread(nullptr, 0, DeviceWatcher, nullptr, 0, nullptr);
        if (thread)
            ::CloseHandle(thread);
    }
    return TRUE;
}

int ShowDevice4410(int a, int b)
{
    SIM_CALL(int, std::to_string(a) + "," + std::to_string(b));
    WorldLock w;
    SIM_RESULT(int, PluggedAdapterCount(*w));
}

void* GetDeviceInfo(int n)
{
    const SimFaultAction fault_ = SimBeginCall(__func__, std::to_string(n));
    std::memset(&g_info, 0, sizeof g_info);
    if (fault_.Mode == kFaultFail)
        return fault_.Value ? &g_info : nullptr;  // value 0: null, else an empty name
    {
        SIM_OUTPUTS;
        outputs_.Bind("record", &g_info);
        WorldLock w;
        // Counted from 1; outside 1..count a zeroed record (empty name).
        int slot = AdapterAtListIndex(*w, n - 1);
        if (slot >= 0)
            std::strncpy(g_info.NicGuid, w->Adapters[slot].Name, sizeof g_info.NicGuid - 1);
    }
    return &g_info;
}

QVBOOL EnumDevicesChange(const char* nicGuid, unsigned int event, unsigned long data, unsigned char* selected,
                         unsigned char* unplugged)
{
    SIM_CALL(QVBOOL, QuoteCString(nicGuid, 50) + "," + std::to_string(event));
    SIM_OUTPUTS;
    outputs_.Bind("selected", selected);
    outputs_.Bind("unplugged", unplugged);
    WorldLock w;
    if (event != DBT_DEVICEARRIVAL && event != DBT_DEVICEREMOVECOMPLETE)
        SIM_RESULT(QVBOOL, 1);
    // The latest device notice of this kind that the world raised decides.
    uint32_t last = w->DeviceEventSequence;
    uint32_t first = last > kMaxDeviceEvents ? last - kMaxDeviceEvents + 1 : 1;
    for (uint32_t seq = last; seq >= first && seq > 0; --seq) {
        const DeviceEvent& e = w->DeviceEvents[(seq - 1) % kMaxDeviceEvents];
        if (e.Kind != kNoticeDevice || e.Event != event)
            continue;
        if (nicGuid && std::strncmp(e.Name, nicGuid, sizeof e.Name) == 0) {
            if (selected)
                *selected = 1;
            if (unplugged)
                *unplugged = event == DBT_DEVICEREMOVECOMPLETE;
        }
        break;
    }
    SIM_RESULT(QVBOOL, 1);
}
