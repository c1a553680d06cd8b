// Vimbury.dll stand-in: Internet Connection Sharing over the world's network connections.
// Six exports by ordinal only (see engine/Vimbury.def), two by name.
#include "engine/Vimbury.h"
#include "sim/SimCore.h"

#include <cstdio>
#include <cstring>

using namespace sim;

namespace {

std::string Q(const char* text, size_t max)
{
    return QuoteCString(text, max);
}

// Text longer than the buffer is cut to size - 1 characters and still gets its NUL: 130 characters
// into 128 bytes keep the first 127. A null out is skipped, but text must not be null and size
// must be at least 1, or size - 1 wraps.
void Put(char* out, size_t size, const char* text)
{
    if (!out)
        return;
    size_t n = std::min(std::strlen(text), size - 1);
    std::memcpy(out, text, n);
    out[n] = '\0';
}

// The plugged adapter of that name (its NicGuid), or null.
const Adapter* FindAdapter(const World& w, const char* name)
{
    for (const Adapter& a : w.Adapters)
        if (a.Used && a.Plugged && name && std::strncmp(a.Name, name, sizeof a.Name) == 0)
            return &a;
    return nullptr;
}

Connection* FindConnection(World& w, const char* name)
{
    for (Connection& c : w.Connections)
        if (c.Used && name && std::strncmp(c.Entry.ConnectionName, name, 128) == 0)
            return &c;
    return nullptr;
}

// Clears Shared on every connection, so setting one flag right afterwards leaves exactly one
// marked. The caller must hold the world lock.
void EndSharing(World& w)
{
    w.SharingOn = 0;
    w.SharedAdapterSide[0] = '\0';
    w.SharedPublicSide[0] = '\0';
    for (Connection& c : w.Connections)
        c.Entry.Shared = 0;
}

}  // namespace

QVBOOL VimburyOrd1(const char* adapter, IcsConnectionEntry* entries, int* count, int uiType)
{
    SIM_CALL(QVBOOL, Q(adapter, 50) + "," + std::to_string(uiType));
    SIM_OUTPUTS;
    outputs_.Bind("entries", entries);
    outputs_.Bind("count", count);
    WorldLock w;
    if (!entries || !count)
        SIM_RESULT(QVBOOL, 0);
    // The adapter's own connection is never listed.
    const Adapter* a = FindAdapter(*w, adapter);
    // With no matching adapter this is "", so the filter below drops only connections whose name
    // is empty.
    const char* own = a ? a->ConnectionName : "";
    int n = 0;
    for (const Connection& c : w->Connections) {
        // The list stops at ten entries, so the caller's array must have room for ten.
        if (!c.Used || n == 10 || std::strcmp(c.Entry.ConnectionName, own) == 0)
            continue;
        entries[n++] = c.Entry;
    }
    *count = fault_.Mode == kFaultReturn ? fault_.Value : n;
    // In kFaultReturn mode the fault value replaces the count alone; the entries are already
    // filled and the result is still 1.
    return 1;
}

QVBOOL VimburyOrd2(int enable, const char* adapterSide, const char* publicSide)
{
    SIM_CALL(QVBOOL, std::to_string(enable) + "," + Q(adapterSide, 50) + "," + Q(publicSide, 128));
    WorldLock w;
    if (!enable) {
        EndSharing(*w);
        SIM_RESULT(QVBOOL, 1);
    }
    // Sharing goes toward one of the computer's adapters, from a connected connection.
    Connection* c = FindConnection(*w, publicSide);
    // Every check comes before EndSharing, so a refused request leaves the present sharing as it
    // was. A nonzero CheckIcsFalse refuses here without being counted down.
    if (w->CheckIcsFalse != 0 || !c || c->Entry.Status != 2 || !FindAdapter(*w, adapterSide))
        SIM_RESULT(QVBOOL, 0);
    // This must run before the flag is set on c, because it zeroes Shared on all connections.
    EndSharing(*w);
    w->SharingOn = 1;
    Put(w->SharedAdapterSide, sizeof w->SharedAdapterSide, adapterSide);
    Put(w->SharedPublicSide, sizeof w->SharedPublicSide, publicSide);
    c->Entry.Shared = 1;
    SIM_RESULT(QVBOOL, 1);
}

QVBOOL VimburyOrd3(unsigned char* sharing, char* adapterSide, char* publicSide)
{
    SIM_CALL(QVBOOL, "");
    SIM_OUTPUTS;
    outputs_.Bind("sharing", sharing);
    outputs_.Bind("adapterSide", adapterSide);
    outputs_.Bind("publicSide", publicSide);
    WorldLock w;
    if (sharing)
        *sharing = w->SharingOn ? 1 : 0;
    // The sizes are fixed, so a caller that passes buffers must provide 50 and 128 bytes. Null
    // pointers are skipped by Put.
    Put(adapterSide, 50, w->SharingOn ? w->SharedAdapterSide : "");
    Put(publicSide, 128, w->SharingOn ? w->SharedPublicSide : "");
    SIM_RESULT(QVBOOL, 1);
}

int VimburyOrd4(char* name, int size)
{
    SIM_CALL(int, std::to_string(size));
    SIM_OUTPUTS;
    outputs_.Bind("name", name, size > 0 ? static_cast<size_t>(size) : 0);
    WorldLock w;
    if (name && size > 0)
        Put(name, static_cast<size_t>(size), w->SharingOn ? w->SharedPublicSide : "");
    SIM_RESULT(int, w->SharingOn);
}

int VimburyOrd5(const char* name)
{
    SIM_CALL(int, Q(name, 128));
    WorldLock w;
    // Reads no more than 127 characters of name, so a longer name needs no NUL within that range.
    Put(w->Ord5Name, sizeof w->Ord5Name, name ? std::string(name, strnlen(name, 127)).c_str() : "");
    SIM_RESULT(int, 1);
}

int VimburyOrd7(void)
{
    SIM_CALL(int, "");
    WorldLock w;
    EndSharing(*w);
    SIM_RESULT(int, 1);
}

QVBOOL CheckICS(void)
{
    SIM_CALL(QVBOOL, "");
    WorldLock w;
    // Taken before the countdown: a value of 2 gives false, false, then true. A negative value is
    // not counted down and keeps failing.
    bool ok = w->CheckIcsFalse == 0;
    if (w->CheckIcsFalse > 0)
        --w->CheckIcsFalse;
    SIM_RESULT(QVBOOL, ok);
}

QVBOOL Get_Hi_Speed_Adapter(void* info, char* name)
{
    SIM_CALL(QVBOOL, "");
    SIM_OUTPUTS;
    outputs_.Bind("info", info);
    outputs_.Bind("name", name);
    WorldLock w;
    if (info)
        std::memset(info, 0, 32);
    Connection* c = FindConnection(*w, w->HiSpeed);
    bool ok = c && c->Entry.Status == 2;
    Put(name, 128, ok ? w->HiSpeed : "");
    SIM_RESULT(QVBOOL, ok);
}
