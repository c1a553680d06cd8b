// Ostrel.dll stand-in: the adapter's addresses as the simulated world holds them.
#include "engine/Ostrel.h"
#include "sim/SimCore.h"

#include <cstring>

using namespace sim;

// Finds the plugged adapter by its six MAC bytes, then fills the record from one of two sources
// under the world lock. A scripted answer replaces the adapter's own address, and failure returns
// 0 without writing to the record here.
QVBOOL GetIpInformation(const unsigned char* mac, void* record)
{
    SIM_CALL(QVBOOL, HexBytes(mac, 6));
    SIM_OUTPUTS;
    outputs_.Bind("record", record);
    WorldLock w;
    Adapter* found = nullptr;
    for (Adapter& a : w->Adapters)
        if (a.Used && a.Plugged && mac && std::memcmp(a.Mac, mac, 6) == 0)
            found = &a;
    if (!found || !record)
        SIM_RESULT(QVBOOL, 0);  // the record untouched
    OstrelIpRecord* r = static_cast<OstrelIpRecord*>(record);
    char ip[16], mask[16], gateway[16];
    CurrentAddress(*found, ip, mask, gateway);
    char scripted[16];
    int script = NextScriptedIp(*found, scripted);
    if (script < 0)
        SIM_RESULT(QVBOOL, 0);  // a scripted "not found"
    if (script > 0) {
        // Only Ip and Mask change on this path; the gateway, the second address set and
        // EmptyIpReads stay as they were. The 14 bytes are 13 characters and the NUL.
        std::memcpy(r->Ip, scripted, 16);
        std::memcpy(r->Mask, "255.255.255.0", 14);
        SIM_RESULT(QVBOOL, 1);
    }
    if (found->Selector[0]) {
        std::memcpy(r->Ip2, found->Ip2, 16);
        std::memcpy(r->Gateway2, found->Gateway2, 16);
        std::memcpy(r->Mask2, found->Mask2, 16);
        std::memcpy(r->Selector, found->Selector, 20);
    }
    if (found->EmptyIpReads > 0)
        --found->EmptyIpReads;  // an address that has not come yet
    else
        std::memcpy(r->Ip, ip, 16);
    std::memcpy(r->Gateway, gateway, 16);
    std::memcpy(r->Mask, mask, 16);
    SIM_RESULT(QVBOOL, 1);
}
