// wlanapi.dll stand-in: the Native Wi-Fi client functions over the simulated world, with the
// hosted network and the IHV control channel to the simulated Wi-Fi Direct driver. Handles,
// notification registrations and returned buffers belong to the calling process; interfaces,
// profiles, the hosted network and the driver live in the world.
#include "dravik/WlanHosted.h"
#include "framework/ThreadStart.h"
#include "sim/WlanCore.h"

#include <windows.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <iterator>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace sim;

namespace {

// What one handle has asked for. The default value, with a null Callback and no Sources, means the
// handle is open but receives nothing; cancelling puts an entry back into that state instead of
// removing it.
struct Registration
{
    DWORD Sources = 0;
    WLAN_NOTIFICATION_CALLBACK Callback = nullptr;
    PVOID Context = nullptr;
    // A registration made while the world's EventSequence is 7 gets From = 7, so events 0 to 6 are
    // not reported to it and event 7 is the first that can be.
    uint64_t From = 0;            // the first event it receives
};

// Handles of this process and their registrations, under g_lock.
CRITICAL_SECTION g_lock;
// Signalled after each callback returns, for a thread in CancelRegistration that waits for
// g_delivering to move on.
CONDITION_VARIABLE g_delivered;
std::map<uintptr_t, Registration>* g_handles;
// Raised by 4 before each use, so the first handle is 0x5A100004. Values are not taken back on
// close, so a closed handle does not come to mean a newer one.
uintptr_t g_lastHandle = 0x5A100000;
// Changed under g_lock together with the test for registrations, so a new registration either
// finds a thread that will still serve it or starts one.
bool g_threadRunning;
DWORD g_threadId;
uintptr_t g_delivering;           // the handle whose callback runs now
// Moved on by the notification thread inside a world scope. WlanRegisterNotification sets it too,
// but just when no such thread is running.
uint64_t g_nextEvent;             // the next event the thread looks at
HANDLE g_wake;
HMODULE g_module;

// Buffers handed out, each behind a header of its own.
HANDLE g_heap;
// Goes up in Allocate and down in WlanFreeMemory. Both use interlocked calls because neither takes
// g_lock.
LONG g_outstanding;
constexpr uint32_t kBlockMagic = 0x4D4E4C57;  // "WLNM"

// Returns zeroed memory behind two 32-bit header words, the magic and the size. A request for 4
// bytes takes 12 from the heap and the caller gets the address 8 bytes in, so the result must go
// back through WlanFreeMemory and not to a heap function directly. Callers rely on the zeroing for
// terminators and for fields they leave unset.
void* Allocate(size_t size)
{
    auto* block = static_cast<uint32_t*>(::HeapAlloc(g_heap, HEAP_ZERO_MEMORY, size + 8));
    if (!block)
        return nullptr;
    block[0] = kBlockMagic;
    block[1] = static_cast<uint32_t>(size);
    ::InterlockedIncrement(&g_outstanding);
    return block + 2;
}

// Argument texts of the call record: integers in decimal, codes in hex.
template <class T>
std::string N(T value)
{
    return std::to_string(value);
}

// The digits argument is a minimum width: Code(8, 2) gives "0x08", while Code(0x1234, 2) still
// gives "0x1234". The widest 32-bit value needs 11 bytes with its terminator, which fits the
// buffer.
std::string Code(uint32_t value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, static_cast<unsigned>(value));
    return text;
}

std::string G(const GUID* guid)
{
    return guid ? GuidText(reinterpret_cast<const uint8_t*>(guid)) : "NULL";
}

// Turns at most max units into quoted UTF-8. With the default of 256 units, at three bytes each at
// worst, the text needs 768 bytes and fits in narrow; a much larger max would need a larger buffer
// too.
std::string W(const wchar_t* text, size_t max = 256)
{
    if (!text)
        return "NULL";
    char narrow[1024] = {};
    size_t n = 0;
    while (n < max && text[n])
        ++n;
    int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(n), narrow, sizeof narrow - 1, nullptr, nullptr);
    // WideCharToMultiByte returns 0 for an empty input as well as for a failure, and both end up
    // as an empty quoted text.
    return QuoteText(reinterpret_cast<const uint8_t*>(narrow), bytes > 0 ? bytes : 0);
}

// On Windows both types are 16 bits wide, so the text is passed to the world functions in place.
// The result lives just as long as the caller's string.
const char16_t* U(const wchar_t* text)
{
    return reinterpret_cast<const char16_t*>(text);
}

// Takes g_lock for the lookup alone, so another thread may close the handle right after.
// CheckHandle calls this with a WlanScope open, while no function here opens a WlanScope with
// g_lock held; keep that order of world first, then g_lock.
bool KnownHandle(HANDLE h)
{
    ::EnterCriticalSection(&g_lock);
    bool known = g_handles->count(reinterpret_cast<uintptr_t>(h)) != 0;
    ::LeaveCriticalSection(&g_lock);
    return known;
}

// The first check of every call on a handle: 6 for a handle that is not open, 1062 while the
// service is stopped, else 0.
DWORD CheckHandle(HANDLE h, WlanScope& w)
{
    if (!KnownHandle(h))
        return kWlanInvalidHandle;
    return w.Wlan().ServiceStopped ? kWlanServiceNotActive : kWlanOk;
}

// Gives the index into the world's Interfaces, or -1 for a null GUID. Most callers turn a negative
// index into an invalid-parameter result; WlanIhvControl hands it on to DriverControl.
int Interface(WlanScope& w, const GUID* guid)
{
    return guid ? FindWlanInterface(w.Wlan(), reinterpret_cast<const uint8_t*>(guid)) : -1;
}

// ---- notifications ---------------------------------------------------------------------------

// Puts this process on the world's list of processes to wake. Entries stay: waking a process
// whose notification thread has ended only sets its event.
void AddListener(WlanWorld& w, uint32_t pid)
{
    // A process that is already listed keeps its place, so repeated registrations do not use up
    // slots.
    for (uint32_t slot : w.Listeners)
        if (slot == pid)
            return;
    for (uint32_t& slot : w.Listeners)
        if (!slot) {
            slot = pid;
            return;
        }
    // With no free slot left, the entry at the front is dropped and the rest move down. In a list
    // of four, 11 12 13 14 becomes 12 13 14 15 when process 15 is added. Because new entries go to
    // the first free slot or the end, the front one was added earliest.
    std::copy(std::begin(w.Listeners) + 1, std::end(w.Listeners), std::begin(w.Listeners));
    w.Listeners[kMaxWlanListeners - 1] = pid;
}

// The caller holds g_lock. A handle whose registration was cancelled is still in the map but has
// no Callback and does not count.
bool AnyRegistration()
{
    for (const auto& h : *g_handles)
        if (h.second.Callback)
            return true;
    return false;
}

// Calls every registration of this process that wants the event, one after the other.
void Deliver(uint64_t sequence, WLAN_NOTIFICATION_DATA& data)
{
    ::EnterCriticalSection(&g_lock);
    // The handles are collected first because g_lock is released around each callback, and a
    // callback or another thread may then open or close handles. Iterators kept over that gap
    // could be invalid.
    std::vector<uintptr_t> targets;
    for (const auto& h : *g_handles)
        if (h.second.Callback && (h.second.Sources & data.NotificationSource) && h.second.From <= sequence)
            targets.push_back(h.first);
    for (uintptr_t handle : targets) {
        auto it = g_handles->find(handle);
        if (it == g_handles->end() || !it->second.Callback || !(it->second.Sources & data.NotificationSource))
            continue;  // cancelled meanwhile
        // A copy, since the callback may cancel its own registration or close its handle, which
        // clears or erases the map entry while the call is still running.
        Registration r = it->second;
        // Set before g_lock is released, so a thread that cancels this handle during the callback
        // sees that it has to wait.
        g_delivering = handle;
        ::LeaveCriticalSection(&g_lock);
        // Runs without g_lock, so the callback may call functions of this library that take it.
        // The data and its payload belong to NotificationThread's current pass, so a callback that
        // needs them later must copy them.
        r.Callback(&data, r.Context);
        ::EnterCriticalSection(&g_lock);
        // Cleared under g_lock and followed by a wake of all waiters, as several threads may be
        // waiting in CancelRegistration, each for its own handle.
        g_delivering = 0;
        ::WakeAllConditionVariable(&g_delivered);
    }
    ::LeaveCriticalSection(&g_lock);
}

// Handles at most one event in each pass. It copies the event out of the world, leaves the world
// scope, delivers, and then either goes round again at once or sleeps until the next due time or a
// wake. It ends itself when there is nothing left to do and no registration remains.
DWORD WINAPI NotificationThread(LPVOID)
{
    for (;;) {
        // Everything the delivery needs is copied into these locals, because the event's slot in
        // the world may be used again once the scope below has closed.
        bool have = false;
        uint64_t sequence = 0;
        WLAN_NOTIFICATION_DATA data{};
        std::vector<uint8_t> bytes;
        DWORD waitMs = INFINITE;
        {
            // The braces end the world scope before Deliver, so callbacks run outside it and may
            // themselves call functions that open one.
            WlanScope w;
            WlanWorld& wl = w.Wlan();
            uint64_t now = SimNowMs();
            // Events sit in a ring, and those more than kMaxWlanEvents behind EventSequence have
            // been overwritten. If the ring held 64 entries and EventSequence were 100, the oldest
            // readable event would be 36; a thread still at 20 jumps to 36 and the events between
            // are lost to it.
            uint64_t oldest = wl.EventSequence > kMaxWlanEvents ? wl.EventSequence - kMaxWlanEvents : 0;
            g_nextEvent = std::max(g_nextEvent, oldest);
            if (g_nextEvent < wl.EventSequence) {
                const WlanEvent& e = wl.Events[g_nextEvent % kMaxWlanEvents];
                // Events are taken strictly in sequence. One that is not yet due also holds back
                // those behind it, even if their time has come.
                if (e.DueAt <= now) {
                    sequence = g_nextEvent++;
                    bytes.resize(e.DataSize);
                    // g_nextEvent has already moved on, so an event whose data cannot be read is
                    // passed over and not tried again.
                    if (ReadWlanEventData(wl, e, bytes.data())) {
                        have = true;
                        data.NotificationSource = e.Source;
                        data.NotificationCode = e.Code;
                        std::memcpy(&data.InterfaceGuid, e.Guid, 16);
                        data.dwDataSize = e.DataSize;
                        // Points into the local vector, or is null for an event without data.
                        data.pData = e.DataSize ? bytes.data() : nullptr;
                    }
                    // Look again at once, as more events may already be waiting.
                    waitMs = 0;
                } else {
                    waitMs = static_cast<DWORD>(e.DueAt - now);
                }
            }
            // Besides the next event, the world may have something else scheduled. A result of 0
            // means nothing is, and the wait stays as it was. INFINITE is the largest DWORD, so
            // the minimum picks any real time over it. With now at 1000 and due at 1250 the thread
            // sleeps 250 ms at most.
            uint64_t due = NextWlanDue(wl);
            if (due)
                waitMs = std::min<DWORD>(waitMs, due > now ? static_cast<DWORD>(due - now) : 0);
        }
        if (have)
            Deliver(sequence, data);
        if (waitMs == 0)
            continue;
        ::EnterCriticalSection(&g_lock);
        // Reached once no immediate work is left. Testing for registrations and clearing
        // g_threadRunning under one hold of g_lock means that a registration arriving next sees no
        // thread and starts a new one, while one that came first keeps this thread alive.
        if (!AnyRegistration()) {
            g_threadRunning = false;
            g_threadId = 0;
            ::LeaveCriticalSection(&g_lock);
            ::FreeLibraryAndExitThread(g_module, 0);
        }
        ::LeaveCriticalSection(&g_lock);
        ::WaitForSingleObject(g_wake, waitMs);
    }
}

// Drops the handle's registration; away from the notification thread, waits until its
// callback is no longer running. The caller holds g_lock.
void CancelRegistration(uintptr_t handle)
{
    auto it = g_handles->find(handle);
    // Cleared before the wait below, so Deliver does not pick this registration again while the
    // caller is waiting.
    if (it != g_handles->end())
        it->second = Registration{};
    // A callback may cancel its own handle. Waiting there would never end, because Deliver resets
    // g_delivering after that same callback has returned.
    if (::GetCurrentThreadId() == g_threadId)
        return;
    // The wait gives up g_lock while it sleeps, which lets Deliver finish, and takes it again
    // before returning. The map may have changed by then, so a caller must look its handle up
    // again and not reuse an iterator. A callback must not wait for a thread that is cancelling
    // it.
    while (g_delivering == handle)
        ::SleepConditionVariableCS(&g_delivered, &g_lock, INFINITE);
}

}  // namespace

// Sets up the per-process state that the exported functions rely on. Nothing is undone on detach.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        // The notification thread needs the module handle later, to release its own reference to
        // the library as it exits.
        g_module = instance;
        ::DisableThreadLibraryCalls(instance);
        ::InitializeCriticalSection(&g_lock);
        ::InitializeConditionVariable(&g_delivered);
        g_handles = new std::map<uintptr_t, Registration>;
        // A private growable heap, so the buffers given to the caller are kept apart from the
        // process heap. It is created with the usual heap locking, so Allocate can be called from
        // several threads.
        g_heap = ::HeapCreate(0, 0, 0);
        // The event has a name built from the process id, so another process that knows the id can
        // signal it. It resets itself after releasing one wait, and a signal that comes before the
        // wait starts is kept, so a wake is not missed between the thread's last check and its
        // sleep.
        g_wake = ::CreateEventA(nullptr, FALSE, FALSE, SimWlanWakeName(::GetCurrentProcessId()).c_str());
    }
    return TRUE;
}

extern "C" {

// ---- handles -------------------------------------------------------------------------------

DWORD WINAPI WlanOpenHandle(DWORD version, PVOID reserved, PDWORD negotiated, PHANDLE handle)
{
    // The pointer arguments of a call are recorded as "-" when given and "NULL" when not, since
    // addresses would differ from run to run.
    SIM_CALL(DWORD, N(version) + (reserved ? ",-" : ",NULL"));
    // Versions 1 and 2 are accepted and returned unchanged as the negotiated one; 0 and 3 are
    // refused. These checks come before the service state, so a bad call gets the parameter error
    // even while the service is stopped.
    if (reserved || !negotiated || !handle || version < 1 || version > 2)
        SIM_RESULT(DWORD, kWlanInvalidParameter);
    {
        WlanScope w;
        if (w.Wlan().ServiceStopped)
            SIM_RESULT(DWORD, kWlanServiceNotActive);
    }
    ::EnterCriticalSection(&g_lock);
    // The new handle starts with an empty registration and receives nothing until
    // WlanRegisterNotification is called on it.
    g_lastHandle += 4;
    (*g_handles)[g_lastHandle] = Registration{};
    *handle = reinterpret_cast<HANDLE>(g_lastHandle);
    ::LeaveCriticalSection(&g_lock);
    *negotiated = version;
    SIM_RESULT(DWORD, kWlanOk);
}

// Does not look at the service state, so a handle can be closed while the service is stopped. A
// non-null reserved gives the parameter error whether or not the handle is open.
DWORD WINAPI WlanCloseHandle(HANDLE h, PVOID reserved)
{
    SIM_CALL(DWORD, "");
    ::EnterCriticalSection(&g_lock);
    auto it = g_handles->find(reinterpret_cast<uintptr_t>(h));
    DWORD result = kWlanInvalidHandle;
    if (it != g_handles->end() && !reserved) {
        CancelRegistration(it->first);
        // Erased by key and not through the iterator, because CancelRegistration may have released
        // g_lock and another thread may have erased the entry meanwhile. Erasing a missing key
        // does nothing.
        g_handles->erase(reinterpret_cast<uintptr_t>(h));
        result = kWlanOk;
    } else if (reserved) {
        result = kWlanInvalidParameter;
    }
    ::LeaveCriticalSection(&g_lock);
    SIM_RESULT(DWORD, result);
}

VOID WINAPI WlanFreeMemory(PVOID memory)
{
    SIM_CALL(void, memory ? "-" : "NULL");
    if (!memory)
        return;
    // Steps back over the two header words that Allocate put in front of the buffer.
    auto* block = static_cast<uint32_t*>(memory) - 2;
    if (block[0] != kBlockMagic)
        return;  // not ours
    block[0] = 0;
    ::HeapFree(g_heap, 0, block);
    ::InterlockedDecrement(&g_outstanding);
}

// Buffers of this process not yet given back with WlanFreeMemory (for tests).
LONG WINAPI SimWlanOutstandingMemory(void)
{
    return g_outstanding;
}

// ---- interfaces ----------------------------------------------------------------------------

DWORD WINAPI WlanEnumInterfaces(HANDLE h, PVOID reserved, PWLAN_INTERFACE_INFO_LIST* list)
{
    SIM_CALL(DWORD, "");
    WlanScope w;
    DWORD rc = CheckHandle(h, w);
    // The same order is used throughout the calls below: the handle or service error from
    // CheckHandle wins, and a bad argument is reported after that.
    if (rc || reserved || !list)
        SIM_RESULT(DWORD, rc ? rc : kWlanInvalidParameter);
    std::vector<const WlanInterface*> present;
    for (const WlanInterface& i : w.Wlan().Interfaces)
        if (i.Used && i.Present)
            present.push_back(&i);
    // The 8 bytes hold the item count and index in front of the array. An entry is 532 bytes, so
    // two interfaces need 8 + 1064 = 1072. Room for one entry is kept even when none is present,
    // since the list type declares an array of one.
    auto* out = static_cast<PWLAN_INTERFACE_INFO_LIST>(
        Allocate(8 + std::max<size_t>(present.size(), 1) * sizeof(WLAN_INTERFACE_INFO)));
    if (!out)
        SIM_RESULT(DWORD, kWlanNotEnoughMemory);
    out->dwNumberOfItems = static_cast<DWORD>(present.size());
    for (size_t k = 0; k < present.size(); ++k) {
        WLAN_INTERFACE_INFO& info = out->InterfaceInfo[k];
        std::memcpy(&info.InterfaceGuid, present[k]->Guid, 16);
        ::MultiByteToWideChar(CP_ACP, 0, present[k]->Description, -1, info.strInterfaceDescription, 255);
        info.isState = static_cast<WLAN_INTERFACE_STATE>(present[k]->State);
    }
    *list = out;
    SIM_RESULT(DWORD, kWlanOk);
}

// Answers three opcodes. The interface state can be read at any time; the channel and the
// connection attributes need a connected interface. The result is a buffer that the caller gives
// back with WlanFreeMemory.
DWORD WINAPI WlanQueryInterface(HANDLE h, const GUID* guid, WLAN_INTF_OPCODE opcode, PVOID reserved, PDWORD size,
                                PVOID* data, PWLAN_OPCODE_VALUE_TYPE valueType)
{
    SIM_CALL(DWORD, G(guid) + "," + N(opcode));
    WlanScope w;
    DWORD rc = CheckHandle(h, w);
    int iface = Interface(w, guid);
    if (rc || reserved || !size || !data || iface < 0)
        SIM_RESULT(DWORD, rc ? rc : kWlanInvalidParameter);
    const WlanInterface& i = w.Wlan().Interfaces[iface];
    if (valueType)
        *valueType = wlan_opcode_value_type_query_only;
    if (opcode == wlan_intf_opcode_interface_state) {
        auto* state = static_cast<DWORD*>(Allocate(4));
        *state = i.State;
        *size = 4;
        *data = state;
        SIM_RESULT(DWORD, kWlanOk);
    }
    // Tested before the connection state, so an unknown opcode is reported as not supported on a
    // disconnected interface too.
    if (opcode != wlan_intf_opcode_current_connection && opcode != wlan_intf_opcode_channel_number)
        SIM_RESULT(DWORD, kWlanNotSupported);
    if (i.State != kIfConnected)
        SIM_RESULT(DWORD, kWlanInvalidState);
    if (opcode == wlan_intf_opcode_channel_number) {
        auto* channel = static_cast<ULONG*>(Allocate(4));
        *channel = i.Connection.Channel;
        *size = 4;
        *data = channel;
        SIM_RESULT(DWORD, kWlanOk);
    }
    auto* a = static_cast<PWLAN_CONNECTION_ATTRIBUTES>(Allocate(sizeof(WLAN_CONNECTION_ATTRIBUTES)));
    const WlanConnection& c = i.Connection;
    // An empty profile name marks a connection made without a profile. It is reported as unsecured
    // discovery with open authentication and no cipher, and a connection with a profile as
    // RSNA-PSK with CCMP.
    bool profile = c.ProfileName[0] != 0;
    a->isState = wlan_interface_state_connected;
    a->wlanConnectionMode = profile ? wlan_connection_mode_profile : wlan_connection_mode_discovery_unsecure;
    // The byte count comes from the world's array, so that array must not grow beyond the 256
    // units of strProfileName.
    std::memcpy(a->strProfileName, c.ProfileName, sizeof c.ProfileName);
    WLAN_ASSOCIATION_ATTRIBUTES& as = a->wlanAssociationAttributes;
    as.dot11Ssid.uSSIDLength = c.SsidLength;
    std::memcpy(as.dot11Ssid.ucSSID, c.Ssid, c.SsidLength);
    as.dot11BssType = dot11_BSS_type_infrastructure;
    std::memcpy(as.dot11Bssid, c.Bssid, 6);
    as.dot11PhyType = dot11_phy_type_ofdm;
    // Signal quality and rates are constants here, the same for each connection.
    as.wlanSignalQuality = 80;
    as.ulRxRate = as.ulTxRate = 54000;
    a->wlanSecurityAttributes.bSecurityEnabled = profile;
    a->wlanSecurityAttributes.dot11AuthAlgorithm = profile ? DOT11_AUTH_ALGO_RSNA_PSK : DOT11_AUTH_ALGO_80211_OPEN;
    a->wlanSecurityAttributes.dot11CipherAlgorithm = profile ? DOT11_CIPHER_ALGO_CCMP : DOT11_CIPHER_ALGO_NONE;
    *size = sizeof(WLAN_CONNECTION_ATTRIBUTES);
    *data = a;
    SIM_RESULT(DWORD, kWlanOk);
}

DWORD WINAPI WlanIhvControl(HANDLE h, const GUID* guid, WLAN_IHV_CONTROL_TYPE type, DWORD inSize, PVOID in,
                            DWORD outSize, PVOID out, PDWORD returned)
{
    // The second 32-bit word of the input goes into the call record, so at least 8 bytes must be
    // there before it is read; a shorter or missing input is recorded as "-".
    std::string code = in && inSize >= 8 ? "," + Code(static_cast<const uint32_t*>(in)[1], 8) : ",-";
    SIM_CALL(DWORD, G(guid) + "," + N(type) + "," + N(inSize) + code + "," + N(outSize));
    WlanScope w;
    DWORD rc = CheckHandle(h, w);
    if (rc)
        SIM_RESULT(DWORD, rc);
    if (type != wlan_ihv_control_type_service)
        SIM_RESULT(DWORD, kWlanInvalidParameter);
    uint32_t bytes = 0;
    // The interface index may be -1 here, since neither the GUID nor the buffers are checked in
    // this function. DriverControl gets them as they are and supplies the result code.
    rc = DriverControl(*w, Interface(w, guid), static_cast<const uint8_t*>(in), inSize, static_cast<uint8_t*>(out),
                       outSize, &bytes, SimNowMs());
    // Written for failed driver calls as well, with the count DriverControl left in bytes. Calls
    // refused earlier do not touch it.
    if (returned)
        *returned = bytes;
    SIM_RESULT(DWORD, rc);
}

// A non-zero sources sets or replaces the handle's one registration, and zero cancels it. The
// first registration also starts the notification thread.
DWORD WINAPI WlanRegisterNotification(HANDLE h, DWORD sources, WINBOOL ignoreDuplicate,
                                      WLAN_NOTIFICATION_CALLBACK callback, PVOID context, PVOID reserved,
                                      PDWORD previous)
{
    SIM_CALL(DWORD, Code(sources, 2) + "," + N(ignoreDuplicate) + (callback ? ",-" : ",NULL") + (context ? ",-" : ",NULL"));
    // The world scope is closed before g_lock is taken below. CancelRegistration may wait for a
    // running callback, and that callback may need a world scope of its own.
    uint64_t from;
    {
        WlanScope w;
        DWORD rc = CheckHandle(h, w);
        // A callback is required just for a real registration; a cancel with sources 0 may pass
        // null.
        if (rc || reserved || (sources && !callback))
            SIM_RESULT(DWORD, rc ? rc : kWlanInvalidParameter);
        // Read in the same scope in which the process joins the listeners, so an event added after
        // this scope gets a sequence of at least from.
        from = w.Wlan().EventSequence;
        if (sources)
            AddListener(w.Wlan(), ::GetCurrentProcessId());
    }
    ::EnterCriticalSection(&g_lock);
    // Looked up again because another thread may have closed the handle since CheckHandle.
    auto it = g_handles->find(reinterpret_cast<uintptr_t>(h));
    if (it == g_handles->end()) {
        ::LeaveCriticalSection(&g_lock);
        SIM_RESULT(DWORD, kWlanInvalidHandle);
    }
    if (previous)
        *previous = it->second.Sources;
    if (!sources) {
        CancelRegistration(it->first);
    } else {
        it->second = Registration{sources, callback, context, from};
        if (!g_threadRunning) {
            HMODULE self;
            ::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCSTR>(&NotificationThread), &self);
            // Must be set before the thread starts, because the thread reads it without g_lock. An
            // already running thread keeps its own position, and From filters what the new
            // registration gets.
            g_nextEvent = from;
            HANDLE thread = StartRunningThread(NotificationThread, nullptr, &g_threadId);
            if (thread) {
                // Setting this after the start is early enough: the new thread has to take g_lock,
                // still held here, before it can decide to end.
                g_threadRunning = true;
                ::CloseHandle(thread);
            } else {
                ::FreeLibrary(self);
            }
        }
    }
    ::LeaveCriticalSection(&g_lock);
    ::SetEvent(g_wake);
    SIM_RESULT(DWORD, kWlanOk);
}

// ---- profiles ------------------------------------------------------------------------------

DWORD WINAPI WlanSetProfile(HANDLE h, const GUID* guid, DWORD flags, LPCWSTR xml, LPCWSTR security, WINBOOL overwrite,
                            PVOID reserved, DWORD* reason)
{
    // The record holds the length of the XML in units, not its text.
    SIM_CALL(DWORD, G(guid) + "," + N(flags) + "," + (xml ? N(wcslen(xml)) + " units" : "NULL") +
                        (security ? ",-" : ",NULL") + "," + N(overwrite));
    WlanScope w;
    DWORD rc = CheckHandle(h, w);
    int iface = Interface(w, guid);
    if (rc || reserved || !xml || !reason || iface < 0)
        SIM_RESULT(DWORD, rc ? rc : kWlanInvalidParameter);
    // The reason is written whenever SetWlanProfile was reached, on success as well as on failure.
    uint32_t why = 0;
    rc = SetWlanProfile(w.Wlan(), iface, U(xml), overwrite != 0, &why);
    *reason = why;
    SIM_RESULT(DWORD, rc);
}

DWORD WINAPI WlanGetProfile(HANDLE h, const GUID* guid, LPCWSTR name, PVOID reserved, LPWSTR* xml, DWORD* flags,
                            PDWORD access)
{
    // The flags are read as an input for the record before they are overwritten with a result
    // further down.
    SIM_CALL(DWORD, G(guid) + "," + W(name) + (flags ? "," + N(*flags) : ",NULL"));
    SIM_OUTPUTS;
    WlanScope w;
    DWORD rc = CheckHandle(h, w);
    int iface = Interface(w, guid);
    if (rc || reserved || !name || !xml || iface < 0)
        SIM_RESULT(DWORD, rc ? rc : kWlanInvalidParameter);
    int k = FindWlanProfile(w.Wlan(), iface, U(name));
    if (k < 0)
        SIM_RESULT(DWORD, kWlanNotFound);
    const WlanProfile& p = w.Wlan().Profiles[k];
    // One unit more than the text, which the zeroed block turns into the terminator. A text of 900
    // units takes 1802 bytes, of which 1800 are copied and bound as output.
    auto* text = static_cast<wchar_t*>(Allocate((p.XmlLength + 1) * sizeof(wchar_t)));
    std::memcpy(text, p.Xml, p.XmlLength * sizeof(wchar_t));
    *xml = text;
    outputs_.Bind("document", text, p.XmlLength * sizeof(wchar_t));
    if (flags)
        *flags = 0;  // an all-user profile
    if (access)
        *access = 0x20007;  // read, execute, write
    SIM_RESULT(DWORD, kWlanOk);
}

DWORD WINAPI WlanGetProfileList(HANDLE h, const GUID* guid, PVOID reserved, PWLAN_PROFILE_INFO_LIST* list)
{
    SIM_CALL(DWORD, G(guid));
    WlanScope w;
    DWORD rc = CheckHandle(h, w);
    int iface = Interface(w, guid);
    if (rc || reserved || !list || iface < 0)
        SIM_RESULT(DWORD, rc ? rc : kWlanInvalidParameter);
    std::vector<const WlanProfile*> profiles;
    for (const WlanProfile& p : w.Wlan().Profiles)
        if (p.Used && p.Interface == iface)
            profiles.push_back(&p);
    // The world's array need not be in order of preference, so the list is sorted by Order, lowest
    // first. The vector holds pointers into the world and is good only while w is open.
    std::sort(profiles.begin(), profiles.end(), [](const WlanProfile* a, const WlanProfile* b) { return a->Order < b->Order; });
    // An entry is 516 bytes, a name of 256 units and the flags, so three profiles need 8 + 1548 =
    // 1556 bytes. The flags are not set and stay 0.
    auto* out = static_cast<PWLAN_PROFILE_INFO_LIST>(Allocate(8 + std::max<size_t>(profiles.size(), 1) * sizeof(WLAN_PROFILE_INFO)));
    out->dwNumberOfItems = static_cast<DWORD>(profiles.size());
    for (size_t k = 0; k < profiles.size(); ++k)
        std::memcpy(out->ProfileInfo[k].strProfileName, profiles[k]->Name, sizeof profiles[k]->Name);
    *list = out;
    SIM_RESULT(DWORD, kWlanOk);
}

DWORD WINAPI WlanDeleteProfile(HANDLE h, const GUID* guid, LPCWSTR name, PVOID reserved)
{
    SIM_CALL(DWORD, G(guid) + "," + W(name));
    WlanScope w;
    DWORD rc = CheckHandle(h, w);
    int iface = Interface(w, guid);
    if (rc || reserved || !name || iface < 0)
        SIM_RESULT(DWORD, rc ? rc : kWlanInvalidParameter);
    SIM_RESULT(DWORD, DeleteWlanProfile(w.Wlan(), iface, U(name)));
}

DWORD WINAPI WlanSetProfileCustomUserData(HANDLE h, const GUID* guid, LPCWSTR name, DWORD size, const PBYTE data,
                                          PVOID reserved)
{
    SIM_CALL(DWORD, G(guid) + "," + W(name) + "," + N(size));
    WlanScope w;
    DWORD rc = CheckHandle(h, w);
    int iface = Interface(w, guid);
    if (rc || reserved || !name || iface < 0)
        SIM_RESULT(DWORD, rc ? rc : kWlanInvalidParameter);
    // Data and size are passed on without a check here; SetProfileCustomData decides the result.
    SIM_RESULT(DWORD, SetProfileCustomData(w.Wlan(), iface, U(name), data, size));
}

DWORD WINAPI WlanGetProfileCustomUserData(HANDLE h, const GUID* guid, LPCWSTR name, PVOID reserved, DWORD* size,
                                          PBYTE* data)
{
    SIM_CALL(DWORD, G(guid) + "," + W(name));
    WlanScope w;
    DWORD rc = CheckHandle(h, w);
    int iface = Interface(w, guid);
    if (rc || reserved || !name || !size || !data || iface < 0)
        SIM_RESULT(DWORD, rc ? rc : kWlanInvalidParameter);
    int k = FindWlanProfile(w.Wlan(), iface, U(name));
    if (k < 0)
        SIM_RESULT(DWORD, kWlanNotFound);
    const WlanProfile& p = w.Wlan().Profiles[k];
    // Two different codes: a missing profile gives kWlanNotFound, while a profile that exists
    // without custom data gives kWlanFileNotFound.
    if (!p.HasCustom)
        SIM_RESULT(DWORD, kWlanFileNotFound);
    auto* copy = static_cast<BYTE*>(Allocate(p.CustomSize));
    std::memcpy(copy, p.Custom, p.CustomSize);
    *size = p.CustomSize;
    *data = copy;
    SIM_RESULT(DWORD, kWlanOk);
}

// ---- connections ---------------------------------------------------------------------------

DWORD WINAPI WlanConnect(HANDLE h, const GUID* guid, const PWLAN_CONNECTION_PARAMETERS params, PVOID reserved)
{
    // Built step by step before the call is recorded, because params may be null and its fields
    // can then not be read.
    std::string args = G(guid);
    if (params) {
        const DOT11_SSID* s = params->pDot11Ssid;
        // The SSID array has 32 bytes, so no more are quoted, but the claimed length is recorded
        // as given. A length of 40 shows 32 bytes followed by "/40", and the call is refused
        // further down.
        args += "," + N(params->wlanConnectionMode) + "," + W(params->strProfile) + "," +
                (s ? QuoteText(s->ucSSID, std::min<ULONG>(s->uSSIDLength, 32)) + "/" + N(s->uSSIDLength) : "NULL") +
                (params->pDesiredBssidList ? ",-" : ",NULL") + "," + N(params->dot11BssType) + "," + N(params->dwFlags);
    }
    SIM_CALL(DWORD, args);
    WlanScope w;
    DWORD rc = CheckHandle(h, w);
    int iface = Interface(w, guid);
    if (rc || reserved || !params || iface < 0)
        SIM_RESULT(DWORD, rc ? rc : kWlanInvalidParameter);
    // Connecting by profile is the one mode supported, and other modes are turned away before
    // their remaining fields are judged.
    if (params->wlanConnectionMode != wlan_connection_mode_profile)
        SIM_RESULT(DWORD, kWlanNotSupported);
    const DOT11_SSID* s = params->pDot11Ssid;
    // The SSID is optional. Without one, ConnectWlan receives a null pointer and length 0 and has
    // just the profile name to go by.
    if (!params->strProfile || (s && s->uSSIDLength > 32) || params->dot11BssType != dot11_BSS_type_infrastructure)
        SIM_RESULT(DWORD, kWlanInvalidParameter);
    SIM_RESULT(DWORD, ConnectWlan(*w, iface, U(params->strProfile), s ? s->ucSSID : nullptr,
                                  s ? static_cast<int>(s->uSSIDLength) : 0, SimNowMs()));
}

DWORD WINAPI WlanDisconnect(HANDLE h, const GUID* guid, PVOID reserved)
{
    SIM_CALL(DWORD, G(guid));
    WlanScope w;
    DWORD rc = CheckHandle(h, w);
    int iface = Interface(w, guid);
    if (rc || reserved || iface < 0)
        SIM_RESULT(DWORD, rc ? rc : kWlanInvalidParameter);
    SIM_RESULT(DWORD, DisconnectWlan(w.Wlan(), iface));
}

// ---- hosted network ------------------------------------------------------------------------

DWORD WINAPI WlanHostedNetworkInitSettings(HANDLE h, PWLAN_HOSTED_NETWORK_REASON reason, PVOID reserved)
{
    SIM_CALL(DWORD, "");
    WlanScope w;
    DWORD rc = CheckHandle(h, w);
    if (rc || reserved)
        SIM_RESULT(DWORD, rc ? rc : kWlanInvalidParameter);
    HostedInitSettings(w.Wlan());
    if (reason)
        *reason = wlan_hosted_network_reason_success;
    SIM_RESULT(DWORD, kWlanOk);
}

DWORD WINAPI WlanHostedNetworkQueryStatus(HANDLE h, PWLAN_HOSTED_NETWORK_STATUS* status, PVOID reserved)
{
    SIM_CALL(DWORD, "");
    WlanScope w;
    DWORD rc = CheckHandle(h, w);
    if (rc || reserved || !status)
        SIM_RESULT(DWORD, rc ? rc : kWlanInvalidParameter);
    const HostedNetwork& hn = w.Wlan().Hosted;
    int peers = HostedPeerCount(w.Wlan());
    // The fixed part is 40 bytes and a peer entry 12, so three peers need 76 bytes. As with the
    // other lists, one entry is reserved even when there are no peers.
    auto* s = static_cast<PWLAN_HOSTED_NETWORK_STATUS>(Allocate(40 + 12 * std::max(peers, 1)));
    // Null when the hosted network has no interface or its interface is not present. The state is
    // then reported as unavailable, and the device id and BSSID stay zero.
    const WlanInterface* i = hn.Interface >= 0 && w.Wlan().Interfaces[hn.Interface].Present
                                 ? &w.Wlan().Interfaces[hn.Interface] : nullptr;
    s->HostedNetworkState = static_cast<WLAN_HOSTED_NETWORK_STATE>(i ? hn.State : kHostedUnavailable);
    if (i) {
        std::memcpy(&s->IPDeviceID, i->Guid, 16);
        std::memcpy(s->wlanHostedNetworkBSSID, i->Mac, 6);
    }
    s->dot11PhyType = dot11_phy_type_ofdm;
    s->ulChannelFrequency = hn.State == kHostedActive ? hn.RunningChannel : 0;
    s->dwNumberOfPeers = peers;
    // Used peers may have gaps between them in the world's array, so k counts the output entries
    // separately. It must end at the count from HostedPeerCount, which sized the buffer.
    int k = 0;
    for (const HostedPeer& p : hn.Peers)
        if (p.Used) {
            std::memcpy(s->PeerList[k].PeerMacAddress, p.Mac, 6);
            s->PeerList[k++].PeerAuthState = wlan_hosted_network_peer_state_authenticated;
        }
    *status = s;
    SIM_RESULT(DWORD, kWlanOk);
}

DWORD WINAPI WlanHostedNetworkQueryProperty(HANDLE h, WLAN_HOSTED_NETWORK_OPCODE opcode, PDWORD size, PVOID* data,
                                            PWLAN_OPCODE_VALUE_TYPE valueType, PVOID reserved)
{
    SIM_CALL(DWORD, N(opcode));
    WlanScope w;
    DWORD rc = CheckHandle(h, w);
    if (rc || reserved || !size || !data)
        SIM_RESULT(DWORD, rc ? rc : kWlanInvalidParameter);
    const HostedNetwork& hn = w.Wlan().Hosted;
    // Set before the opcode is looked at, so it is written for an unsupported opcode too.
    if (valueType)
        *valueType = wlan_opcode_value_type_set_by_user;
    if (opcode == wlan_hosted_network_opcode_enable) {
        auto* enabled = static_cast<BOOL*>(Allocate(sizeof(BOOL)));
        *enabled = hn.Enabled;
        *size = sizeof(BOOL);
        *data = enabled;
        SIM_RESULT(DWORD, kWlanOk);
    }
    if (opcode != wlan_hosted_network_opcode_connection_settings)
        SIM_RESULT(DWORD, kWlanNotSupported);
    auto* s = static_cast<PWLAN_HOSTED_NETWORK_CONNECTION_SETTINGS>(Allocate(sizeof(WLAN_HOSTED_NETWORK_CONNECTION_SETTINGS)));
    s->hostedNetworkSSID.uSSIDLength = hn.SsidLength;
    std::memcpy(s->hostedNetworkSSID.ucSSID, hn.Ssid, hn.SsidLength);
    s->dwMaxNumberOfPeers = hn.MaxPeers;
    *size = sizeof *s;
    *data = s;
    SIM_RESULT(DWORD, kWlanOk);
}

DWORD WINAPI WlanHostedNetworkSetProperty(HANDLE h, WLAN_HOSTED_NETWORK_OPCODE opcode, DWORD size, PVOID data,
                                          PWLAN_HOSTED_NETWORK_REASON reason, PVOID reserved)
{
    std::string args = N(opcode) + "," + N(size);
    if (data && opcode == wlan_hosted_network_opcode_enable && size == sizeof(BOOL))
        args += "," + N(*static_cast<BOOL*>(data));
    // 40 is the size of the settings structure: 4 bytes of SSID length, 32 of SSID and 4 for the
    // peer limit. The fields are read for the record just when the size matches, since a smaller
    // buffer would not hold them.
    if (data && opcode == wlan_hosted_network_opcode_connection_settings && size == 40) {
        auto* s = static_cast<PWLAN_HOSTED_NETWORK_CONNECTION_SETTINGS>(data);
        args += "," + QuoteText(s->hostedNetworkSSID.ucSSID, std::min<ULONG>(s->hostedNetworkSSID.uSSIDLength, 32)) +
                "/" + N(s->hostedNetworkSSID.uSSIDLength) + "," + N(s->dwMaxNumberOfPeers);
    }
    SIM_CALL(DWORD, args);
    WlanScope w;
    DWORD rc = CheckHandle(h, w);
    if (rc || reserved || !data)
        SIM_RESULT(DWORD, rc ? rc : kWlanInvalidParameter);
    uint32_t why = wlan_hosted_network_reason_success;
    if (opcode == wlan_hosted_network_opcode_enable && size == sizeof(BOOL)) {
        rc = HostedSetEnabled(w.Wlan(), *static_cast<BOOL*>(data) != 0);
    } else if (opcode == wlan_hosted_network_opcode_connection_settings && size == 40) {
        auto* s = static_cast<PWLAN_HOSTED_NETWORK_CONNECTION_SETTINGS>(data);
        rc = HostedSetSettings(w.Wlan(), s->hostedNetworkSSID.ucSSID, s->hostedNetworkSSID.uSSIDLength,
                               s->dwMaxNumberOfPeers, &why);
    } else {
        // Opcodes above enable are not supported. What else arrives here is a lower opcode that
        // cannot be set this way, or a known one with the wrong size: connection settings with
        // size 36, for instance, give the parameter error.
        rc = opcode > wlan_hosted_network_opcode_enable ? kWlanNotSupported : kWlanInvalidParameter;
        why = wlan_hosted_network_reason_bad_parameters;
    }
    if (reason)
        *reason = static_cast<WLAN_HOSTED_NETWORK_REASON>(why);
    SIM_RESULT(DWORD, rc);
}

DWORD WINAPI WlanHostedNetworkQuerySecondaryKey(HANDLE h, PDWORD length, PUCHAR* key, PBOOL isPassphrase,
                                                PBOOL persistent, PWLAN_HOSTED_NETWORK_REASON reason, PVOID reserved)
{
    SIM_CALL(DWORD, "");
    WlanScope w;
    DWORD rc = CheckHandle(h, w);
    if (rc || reserved || !length || !key || !isPassphrase || !persistent)
        SIM_RESULT(DWORD, rc ? rc : kWlanInvalidParameter);
    // Having no key is a success: the length is 0, both flags are false and the key pointer is
    // null. Otherwise the caller gets a copy to give back with WlanFreeMemory.
    const HostedNetwork& hn = w.Wlan().Hosted;
    *length = hn.KeySet ? hn.KeyLength : 0;
    *isPassphrase = hn.KeySet && hn.KeyIsPassphrase;
    *persistent = hn.KeySet && hn.KeyPersistent;
    *key = nullptr;
    if (hn.KeySet) {
        auto* copy = static_cast<UCHAR*>(Allocate(hn.KeyLength));
        std::memcpy(copy, hn.Key, hn.KeyLength);
        *key = copy;
    }
    if (reason)
        *reason = wlan_hosted_network_reason_success;
    SIM_RESULT(DWORD, kWlanOk);
}

DWORD WINAPI WlanHostedNetworkSetSecondaryKey(HANDLE h, DWORD length, PUCHAR key, BOOL isPassphrase, BOOL persistent,
                                              PWLAN_HOSTED_NETWORK_REASON reason, PVOID reserved)
{
    // The key bytes are left out of the call record, which holds just the length and the two
    // flags.
    SIM_CALL(DWORD, N(length) + "," + N(isPassphrase) + "," + N(persistent));
    WlanScope w;
    DWORD rc = CheckHandle(h, w);
    if (rc || reserved)
        SIM_RESULT(DWORD, rc ? rc : kWlanInvalidParameter);
    uint32_t why = 0;
    // The key pointer and length are not examined here. HostedSetKey supplies both the result and
    // the reason, and the reason is passed on in either case.
    rc = HostedSetKey(w.Wlan(), key, length, isPassphrase != 0, persistent != 0, &why);
    if (reason)
        *reason = static_cast<WLAN_HOSTED_NETWORK_REASON>(why);
    SIM_RESULT(DWORD, rc);
}

DWORD WINAPI WlanHostedNetworkForceStart(HANDLE h, PWLAN_HOSTED_NETWORK_REASON reason, PVOID reserved)
{
    SIM_CALL(DWORD, "");
    WlanScope w;
    DWORD rc = CheckHandle(h, w);
    if (rc || reserved)
        SIM_RESULT(DWORD, rc ? rc : kWlanInvalidParameter);
    rc = HostedForceStart(*w, SimNowMs());
    // HostedForceStart returns just a code, so any failure is given the one reason that the
    // interface is unavailable.
    if (reason)
        *reason = rc ? wlan_hosted_network_reason_interface_unavailable : wlan_hosted_network_reason_success;
    SIM_RESULT(DWORD, rc);
}

DWORD WINAPI WlanHostedNetworkForceStop(HANDLE h, PWLAN_HOSTED_NETWORK_REASON reason, PVOID reserved)
{
    SIM_CALL(DWORD, "");
    WlanScope w;
    DWORD rc = CheckHandle(h, w);
    if (rc || reserved)
        SIM_RESULT(DWORD, rc ? rc : kWlanInvalidParameter);
    // Stopping is recorded as a user action. The call reports success whatever state the hosted
    // network was in.
    HostedStop(w.Wlan(), kHostedReasonUserAction);
    if (reason)
        *reason = wlan_hosted_network_reason_success;
    SIM_RESULT(DWORD, kWlanOk);
}

}  // extern "C"
