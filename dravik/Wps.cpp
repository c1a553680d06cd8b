// The WPS engine of the driver-access library bound to a port's adapter.
#include "dravik/Wps.h"

#include "engine/Calvora.h"

#include <rpc.h>

#include <cstring>

// Ties the WPS engine to one port at a time. A port's GUID is looked up in the engine's adapter
// list, the position found becomes the default adapter, and the engine is then restarted with a
// PIN. This variable and P2PInfo.Dpid change only after the lookup has succeeded.
GUID gWpsBoundPort;

namespace {

constexpr DWORD kAdapterListSize = 15056;
constexpr DWORD kMaxListedAdapters = 50;

}  // namespace

// Digits weigh 3 and 1 in turn and the sum must be a multiple of 10: 12345670 gives
// 3+2+9+4+15+6+21+0 = 60 and passes.
bool WpsCheckPin(const char* pin)
{
    if (!pin || std::strlen(pin) != 8)
        return false;
    int sum = 0;
    for (int i = 0; i < 8; ++i) {
        if (pin[i] < '0' || pin[i] > '9')
            return false;
        sum += (pin[i] - '0') * (i % 2 == 0 ? 3 : 1);
    }
    return sum % 10 == 0;
}

void P2PGeneratePin(char pin[9])
{
    char text[64] = {};
    QV_GEN_PIN(text);
    std::memset(pin, 0, 9);
    // At most eight characters are copied over nine zero bytes, so the result is terminated even
    // when the text is shorter.
    std::memcpy(pin, text, strnlen(text, 8));
}

void P2PNewPin(char pin[9])
{
    if (!gbTestPin) {
        P2PGeneratePin(pin);
        return;
    }
    // The fixed test PIN, written digit by digit and kept nowhere else.
    pin[0] = '2';
    pin[1] = '4';
    pin[2] = '6';
    pin[3] = '8';
    pin[4] = '1';
    pin[5] = '3';
    pin[6] = '5';
    pin[7] = '3';
    pin[8] = '\0';
}

bool P2PCalvoraGetAdapterIndex(DWORD* index, const GUID& port)
{
    auto* list = static_cast<AdapterList*>(P2PAlloc(kAdapterListSize));
    if (!list)
        return false;
    QV_GetAdapterList(list, 0);
    if (list->Count == 0)
        DRAVIK_TRACE("no adapter enumerated\n");
    bool found = false;
    DWORD count = list->Count < kMaxListedAdapters ? list->Count : kMaxListedAdapters;
    for (DWORD i = 0; i < count; ++i) {
        const char* name = list->Names[i];
        if (name[0] != '{')
            break;
        wchar_t text[37] = {};
        // Takes the 36 characters after the opening brace, leaving out the closing one, which
        // UuidFromStringW does not accept.
        if (::MultiByteToWideChar(CP_ACP, 0, name + 1, 36, text, 36) != 36)
            break;
        UUID uuid;
        if (::UuidFromStringW(reinterpret_cast<RPC_WSTR>(text), &uuid) != RPC_S_OK)
            break;
        if (IsEqualGUID(uuid, port)) {
            *index = i;
            found = true;
            break;
        }
    }
    P2PFree(list);
    return found;
}

bool WpsBindAdapter(const char pin[9], const GUID& port)
{
    P2PTraceEntry(__func__);
    DWORD index = 0;
    // The lookup comes before QV_WS2_stop, so a port that is not listed leaves the earlier binding
    // running.
    if (!P2PCalvoraGetAdapterIndex(&index, port))
        return false;
    QV_WS2_stop();
    QV_SetDefaultAdapterIndex(static_cast<int>(index));
    QV_Initialize(0);
    char copy[9];
    std::memcpy(copy, pin, 9);
    QV_Debug_Methodflag(3);
    QV_Set_WiFiDirectLink_WPS_Config_Method(1);
    QV_WiFiDirectLink_Set(1, copy);
    P2PInfo.Dpid = 5;
    gWpsBoundPort = port;
    std::wstring name;
    P2PGetPortName(name, port);
    P2PTraceWide(__func__, "Bind to", name);
    return true;
}
