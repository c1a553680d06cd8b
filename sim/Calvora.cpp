// Calvora.dll stand-in: the QV_* driver-access functions over the simulated world. The
// library's own state (selected adapter, callbacks, certificate lists) is per process;
// everything the driver holds lives in the world.
#include "engine/Calvora.h"
#include "framework/ThreadStart.h"
#include "sim/SimCore.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>

using namespace sim;

namespace {

int g_selected = -1;         // adapter slot chosen by QV_SetDefaultAdapterIndex
uint64_t g_selectedEpoch;    // in the world of that epoch
int g_initialised = -1;      // adapter slot in use since QV_Initialize
uint64_t g_epoch;            // the world it was initialised in
uint32_t g_generation;       // its plug generation at QV_Initialize
// Callback per question slot, null until QV_CCX_InitCallback fills it. The asking thread reads the
// table under the world lock, so writes need that lock too.
QvCcxCallback g_ccx[4];

std::string F(const char* format, ...)
{
    // Longer text is cut by vsnprintf at 511 characters plus the terminator.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

std::string Q(const char* text, size_t max = 256)
{
    return QuoteCString(text, max);
}

// A list of count entries of `size` bytes as hex, cut to keep the record text short.
std::string List(const unsigned char* list, int count, int size)
{
    if (!list)
        return "NULL";
    // A negative count shows nothing and a large one shows 16 entries: 20 entries of 6 bytes give
    // 96 bytes of hex and "...". The bytes of the shown entries must be readable.
    int shown = count < 0 ? 0 : count > 16 ? 16 : count;
    return HexBytes(list, static_cast<size_t>(shown) * size) + (count > shown ? "..." : "");
}

// A station list as the call record shows it; "-" for a count the call refuses.
std::string StationList(const unsigned char* list, int count)
{
    // The range test comes first so that the list is not read for a count that StoreAddresses
    // would refuse.
    return count < 0 || count > kMaxStationList ? std::string("-") : List(list, count, 6);
}

// The initialised adapter; null when uninitialised, stopped, pulled or disabled since, or
// when the world is another one now.
Adapter* Current(World& w)
{
    // The epoch is compared before the slot is used as an index. The caller must hold the world
    // lock for as long as it uses the returned pointer, which points into the world itself.
    if (g_initialised < 0 || g_epoch != w.Epoch)
        return nullptr;
    Adapter& a = w.Adapters[g_initialised];
    // The generation test refuses a slot that is plugged in again under a new generation, until
    // QV_Initialize stores that number.
    if (!a.Used || !a.Plugged || a.Disabled || a.PlugGeneration != g_generation)
        return nullptr;
    return &a;
}

// Other link states count as no link, and the status queries then answer with their empty values.
bool Linked(const Adapter& a)
{
    return a.Link.State == kLinkInfrastructure || a.Link.State == kLinkAdHoc;
}

void PutText(char* out, size_t size, const uint8_t* bytes, size_t length)
{
    if (!out)
        return;
    // The size includes the terminator and must be at least 1, or size - 1 would wrap. A 33-byte
    // buffer holds a full 32-byte SSID. Bytes behind the terminator keep their old contents.
    length = std::min(length, size - 1);
    std::memcpy(out, bytes, length);
    out[length] = '\0';
}

size_t BoundedLength(const char* text, size_t max)
{
    // A null text counts as length 0, and no byte at or beyond max is read, so unterminated input
    // is accepted.
    size_t n = 0;
    while (text && n < max && text[n])
        ++n;
    return n;
}

int RateOf(const Adapter& a, World& w)
{
    if (!Linked(a))
        return 0;
    // This test also guards the lookup below: a link without a network has a negative index, which
    // must not reach the Networks array.
    if (a.DriverMode != Mode::Station || a.Link.NetworkIndex < 0)
        return 540000;
    switch (w.Networks[a.Link.NetworkIndex].WirelessMode) {
    case 1: return 110000;
    case 4:
    case 5: return 1300000;
    case 6: return 3000000;
    default: return 540000;
    }
}

// Per-process certificate lists, built once from the world and kept until unload.
struct UserCert
{
    // Callers receive the address of this node. The locator beside it stays inside the library;
    // FindUserCert leads from the node's address back to the whole record.
    QvUserCertNode Node;
    char Locator[256];
};
struct CaCert
{
    // Same arrangement as UserCert: the node is handed out and the URL is looked up from its
    // address.
    QvCaNode Node;
    char Url[256];
};
UserCert g_userCerts[kMaxCerts];
CaCert g_caCerts[kMaxCerts];
int g_userCertCount, g_caCertCount;
// Epoch and certificate version the lists were built from. Both must match the world for the lists
// to be reused.
uint64_t g_certsEpoch;
uint32_t g_certsVersion;

// Built anew, in the same nodes, whenever the world or its certificates changed; a head
// handed out earlier stays valid.
void BuildCertLists(World& w)
{
    // Reads the world, so the caller holds its lock. An unchanged world leaves the nodes as they
    // are.
    if (g_certsEpoch == w.Epoch && g_certsVersion == w.CertVersion)
        return;
    g_certsEpoch = w.Epoch;
    g_certsVersion = w.CertVersion;
    // Clearing the whole arrays also blanks the nodes behind a shorter new list, so a node kept
    // from a longer list has no successor and no old text.
    std::memset(g_userCerts, 0, sizeof g_userCerts);
    std::memset(g_caCerts, 0, sizeof g_caCerts);
    g_userCertCount = std::min(w.UserCertCount, kMaxCerts);
    g_caCertCount = std::min(w.CaCertCount, kMaxCerts);
    for (int i = 0; i < g_userCertCount; ++i) {
        UserCert& c = g_userCerts[i];
        std::memcpy(c.Node.IssuedTo, w.UserCerts[i].Text1, 256);
        std::memcpy(c.Node.IssuedBy, w.UserCerts[i].Text2, 256);
        std::memcpy(c.Locator, w.UserCerts[i].Locator, 256);
        // The links follow array order: with three certificates, node 0 points to 1, 1 to 2, and 2
        // to null.
        c.Node.Next = i + 1 < g_userCertCount ? &g_userCerts[i + 1].Node : nullptr;
    }
    for (int i = 0; i < g_caCertCount; ++i) {
        CaCert& c = g_caCerts[i];
        std::memcpy(c.Node.Name, w.CaCerts[i].Text1, 256);
        std::memcpy(c.Url, w.CaCerts[i].Locator, 256);
        c.Node.Next = i + 1 < g_caCertCount ? &g_caCerts[i + 1].Node : nullptr;
    }
}

const UserCert* FindUserCert(const QvUserCertNode* node)
{
    // Compares addresses without reading through the caller's pointer, so null, a foreign pointer
    // or a node behind the current count simply gives null.
    for (int i = 0; i < g_userCertCount; ++i)
        if (&g_userCerts[i].Node == node)
            return &g_userCerts[i];
    return nullptr;
}

const CaCert* FindCaCert(const QvCaNode* node)
{
    // The same address comparison as in FindUserCert, over the CA nodes.
    for (int i = 0; i < g_caCertCount; ++i)
        if (&g_caCerts[i].Node == node)
            return &g_caCerts[i];
    return nullptr;
}

}  // namespace

namespace {

// What a setter acts on: the adapter, or its link settings (ignored while zero
// configuration owns the adapter).
enum SetterKind
{
    kAdapterSetting,
    kLinkSetting,
};

// The common part of a setter: records the call, applies its fault switch and runs `apply`
// on the initialised adapter. `apply` may return false to refuse the call. Returns 1 when
// applied, 0 when ignored.
template <typename Apply>
int SetAdapter(const char* function, const std::string& args, SetterKind kind, Apply apply)
{
    // The call is begun before the lock is taken. A fault in fail mode returns here, before the
    // world is touched and before `apply` can run.
    const SimFaultAction fault = SimBeginCall(function, args);
    if (fault.Mode == kFaultFail)
        return fault.Value;
    WorldLock w;
    Adapter* a = Current(*w);
    // Zero configuration blocks link settings only; adapter settings such as the WPS flag still
    // get through.
    bool applied = a && !(kind == kLinkSetting && a->ZeroConfigOwns);
    if (applied) {
        // A callable without a return value counts as applied whenever it runs; one that returns
        // bool decides for itself. Setters without a refusal case can therefore omit the return.
        if constexpr (std::is_void_v<std::invoke_result_t<Apply, Adapter&>>)
            apply(*a);
        else
            applied = apply(*a);
    }
    // Return mode replaces the answer but not the effect: with a fault value of 0 the setting is
    // stored and the caller still sees 0.
    return fault.Mode == kFaultReturn ? fault.Value : applied ? 1 : 0;
}

// A setter of the pending station configuration, which QV_SetSSID commits; an applied call
// marks `sent` as sent for this link.
template <typename Apply>
int SetPending(const char* function, const std::string& args, uint32_t sent, Apply apply)
{
    // Wraps the caller's function so that it sees the pending configuration alone, and passes its
    // verdict on to SetAdapter. Being a link setting, it is ignored while zero configuration owns
    // the adapter.
    return SetAdapter(function, args, kLinkSetting, [&](Adapter& a) {
        bool applied = true;
        if constexpr (std::is_void_v<std::invoke_result_t<Apply, StationConfig&>>)
            apply(a.Pending);
        else
            applied = apply(a.Pending);
        // A refused value leaves the marks alone. Setters that pass 0 for `sent` add no mark.
        if (applied)
            a.Pending.Sent |= sent;
        return applied;
    });
}

// A query of the initialised adapter: `answer` for it, `none` without one.
template <typename T, typename Answer>
T AskAdapter(const char* function, T none, Answer answer)
{
    const SimFaultAction fault = SimBeginCall(function, "");
    if (fault.Mode == kFaultFail)
        return static_cast<T>(fault.Value);
    WorldLock w;
    Adapter* a = Current(*w);
    // The answer is taken under the lock. It is worked out even when a return fault then replaces
    // it.
    T value = a ? static_cast<T>(answer(*a)) : none;
    return fault.Mode == kFaultReturn ? static_cast<T>(fault.Value) : value;
}

// A station list of the AP (count 0-255 MAC addresses); false, and the list unchanged, for
// a count outside that range or no list to read.
bool StoreAddresses(uint8_t (&out)[kMaxStationList][6], int32_t& outCount, const unsigned char* list, int count)
{
    // A null list is accepted with count 0, which is how a caller empties a stored list.
    if (count < 0 || count > kMaxStationList || (!list && count > 0))
        return false;
    outCount = count;
    // Skipped for an empty list because memcpy must not be given a null source, even for zero
    // bytes. Addresses behind the new count stay in the array, so readers must go by the count.
    if (count)
        std::memcpy(out, list, static_cast<size_t>(count) * 6);
    return true;
}

}  // namespace

// ---- adapter use -------------------------------------------------------------------------

int QV_GetAdapterList(void* list, int reserved)
{
    SIM_CALL(int, F("%d", reserved));
    // SIM_OUTPUTS brings outputs_ into scope, so it has to precede the Bind calls. SIM_RESULT
    // leaves the function, which is why it also serves as an early exit under an if.
    SIM_OUTPUTS;
    outputs_.Bind("list", list);
    WorldLock w;
    AdapterList* out = static_cast<AdapterList*>(list);
    int count = 0;
    for (const Adapter& a : w->Adapters) {
        // Unused and unplugged slots are skipped, so a list position is not a slot number: with
        // slots 0 and 2 present, slot 2 is listed at position 1. Disabled adapters are listed with
        // their flag. The loop stops adding at 50 entries.
        if (!a.Used || !a.Plugged || count == 50)
            continue;
        // A null list still yields the count.
        if (out) {
            out->Disabled[count] = a.Disabled;
            PutText(out->Names[count], 50, reinterpret_cast<const uint8_t*>(a.Name), std::strlen(a.Name));
            PutText(out->DriverNames[count], 50, reinterpret_cast<const uint8_t*>(a.DriverName), std::strlen(a.DriverName));
        }
        ++count;
    }
    // Takes the number of entries written so far and returns the new total, so it has to run
    // before Count is stored.
    count = AppendWlanAdapters(*w, out, count);
    if (out)
        out->Count = count;
    SIM_RESULT(int, count);
}

int QV_SetDefaultAdapterIndex(int index)
{
    SIM_CALL(int, F("%d", index));
    WorldLock w;
    // Translates the list position back to a slot; a negative slot means no such adapter. The
    // choice takes effect at the next QV_Initialize, and the adapter in use stays in use until
    // then.
    g_selected = AdapterAtListIndex(*w, index);
    g_selectedEpoch = w->Epoch;
    SIM_RESULT(int, g_selected >= 0);
}

QVBOOL QV_Initialize(int reserved)
{
    SIM_CALL(QVBOOL, F("%d", reserved));
    WorldLock w;
    // Cleared first, so a failed call leaves no adapter in use even if an earlier one had
    // succeeded.
    g_initialised = -1;
    // A selection made in another world is ignored, because its slot number may mean a different
    // adapter here.
    if (g_selected >= 0 && g_selectedEpoch == w->Epoch) {
        Adapter& a = w->Adapters[g_selected];
        if (a.Used && a.Plugged && !a.Disabled && !a.InitFails && !w->Asleep) {
            // These three values are what Current compares later; they have to be set together.
            g_initialised = g_selected;
            g_epoch = w->Epoch;
            g_generation = a.PlugGeneration;
        }
    }
    SIM_RESULT(QVBOOL, g_initialised >= 0);
}

int QV_Stop(void)
{
    SIM_CALL(int, "");
    WorldLock w;
    // Reports whether an adapter was in use. The selection is kept, so QV_Initialize can follow
    // without choosing again.
    bool was = g_initialised >= 0;
    g_initialised = -1;
    SIM_RESULT(int, was);
}

int QV_GetDriverPath(char* path)
{
    SIM_CALL(int, "");
    SIM_OUTPUTS;
    outputs_.Bind("path", path);
    WorldLock w;
    Adapter* a = Current(*w);
    // The buffer must hold 300 bytes. Without an adapter it receives an empty string.
    if (path)
        PutText(path, 300, reinterpret_cast<const uint8_t*>(a ? a->DriverPath : ""), a ? std::strlen(a->DriverPath) : 0);
    SIM_RESULT(int, a != nullptr);
}

int QV_GetMacAddress(unsigned char* mac)
{
    SIM_CALL(int, "");
    SIM_OUTPUTS;
    outputs_.Bind("mac", mac);
    WorldLock w;
    Adapter* a = Current(*w);
    // Without an adapter the buffer keeps its contents, unlike the text form of the address, which
    // becomes empty.
    if (a && mac)
        std::memcpy(mac, a->Mac, 6);
    SIM_RESULT(int, a != nullptr);
}

int QV_GetMacAddressString(char* text)
{
    SIM_CALL(int, "");
    SIM_OUTPUTS;
    outputs_.Bind("text", text);
    WorldLock w;
    Adapter* a = Current(*w);
    std::string mac = a ? MacText(a->Mac) : "";
    // 18 bytes leave room for 17 characters and the terminator: twelve hex digits and five
    // separators.
    if (text)
        PutText(text, 18, reinterpret_cast<const uint8_t*>(mac.data()), mac.size());
    SIM_RESULT(int, a != nullptr);
}

int QV_GetUserLogOff(void)
{
    SIM_CALL(int, "");
    WorldLock w;
    // The logon state belongs to the world, so it can be read and set without an initialised
    // adapter.
    SIM_RESULT(int, w->LoggedOff ? 1 : 0);
}

int QV_SetUserLogOff(int on)
{
    SIM_CALL(int, F("%d", on));
    WorldLock w;
    w->LoggedOff = on != 0;
    SIM_RESULT(int, 1);
}

QVBOOL QV_IsUnplug(void)
{
    SIM_CALL(QVBOOL, "");
    WorldLock w;
    // True after a successful QV_Initialize whose adapter is no longer usable, which includes one
    // disabled since and a world that was replaced. Before QV_Initialize and after QV_Stop the
    // answer is false.
    SIM_RESULT(QVBOOL, g_initialised >= 0 && !Current(*w));
}

// ---- status queries ----------------------------------------------------------------------

int QV_GetStatusLinkInfo(int* state, int* type, char* ssid, unsigned char* bssid)
{
    SIM_CALL(int, "");
    SIM_OUTPUTS;
    outputs_.Bind("state", state);
    outputs_.Bind("type", type);
    outputs_.Bind("ssid", ssid);
    outputs_.Bind("bssid", bssid);
    WorldLock w;
    Adapter* a = Current(*w);
    static const uint8_t zero[6] = {};
    const Association* l = a ? &a->Link : nullptr;
    bool linked = l && (l->State == kLinkInfrastructure || l->State == kLinkAdHoc);
    if (state)
        *state = l ? l->State : kLinkNone;
    // Without a link the type comes from the driver mode: 2 for mesh, else 1. A link state other
    // than none reports its own type, even while the name and address below stay empty.
    if (type)
        *type = l && l->State != kLinkNone ? l->Type : (a && a->DriverMode == Mode::Mesh ? 2 : 1);
    if (ssid)
        PutText(ssid, 33, linked ? l->Ssid : zero, linked ? l->SsidLength : 0);
    // Exactly six bytes are written, zeros without a link.
    if (bssid)
        std::memcpy(bssid, linked ? l->Bssid : zero, 6);
    SIM_RESULT(int, a != nullptr);
}

QVBOOL QV_GetStatusMediaStatus(void)
{
    return AskAdapter<QVBOOL>(__func__, 0, [](const Adapter& a) { return Linked(a) && a.Link.MediaConnected; });
}

int QV_GetStatusSignalInfo(int* strength, int* link)
{
    SIM_CALL(int, "");
    SIM_OUTPUTS;
    outputs_.Bind("strength", strength);
    outputs_.Bind("link", link);
    WorldLock w;
    Adapter* a = Current(*w);
    bool linked = a && Linked(*a);
    // Both outputs carry the same signal while linked. Without a link they differ: strength is 0
    // and link is -1.
    if (strength)
        *strength = linked ? a->Link.Signal : 0;
    if (link)
        *link = linked ? a->Link.Signal : -1;
    SIM_RESULT(int, a != nullptr);
}

int QV_GetStatusSecurityInfo(int* encryption, int* second)
{
    SIM_CALL(int, "");
    SIM_OUTPUTS;
    outputs_.Bind("encryption", encryption);
    outputs_.Bind("second", second);
    WorldLock w;
    Adapter* a = Current(*w);
    bool linked = a && Linked(*a);
    if (encryption) {
        // No link reads as 1. During an unfinished handshake 4 becomes 5 and 6 becomes 7; once the
        // media is connected the plain value is reported.
        int e = linked ? a->Link.EncStatus : 1;
        // A WPA link whose key handshake has not finished: the key is absent.
        if (linked && (e == 4 || e == 6) && !a->Link.MediaConnected)
            ++e;
        *encryption = e;
    }
    if (second)
        *second = linked ? a->Link.AuthMode : 0;
    SIM_RESULT(int, a != nullptr);
}

QVBOOL QV_GetStatusWEPKeyMisMatch(void)
{
    return AskAdapter<QVBOOL>(__func__, 0, [](const Adapter& a) { return Linked(a) && a.Link.WepMismatch; });
}

int QV_GetStatusDynamicRate(void)
{
    SIM_CALL(int, "");
    WorldLock w;
    Adapter* a = Current(*w);
    SIM_RESULT(int, a ? RateOf(*a, *w) : 0);
}

int QV_GetStatus_11N_Rxrate(void)
{
    SIM_CALL(int, "");
    WorldLock w;
    Adapter* a = Current(*w);
    // The same figure as QV_GetStatusDynamicRate, since both go through RateOf.
    SIM_RESULT(int, a ? RateOf(*a, *w) : 0);
}

int QV_GetStatusChannelInfo(int* first, int* channel)
{
    SIM_CALL(int, "");
    SIM_OUTPUTS;
    outputs_.Bind("first", first);
    outputs_.Bind("channel", channel);
    WorldLock w;
    Adapter* a = Current(*w);
    int c = a && Linked(*a) ? a->Link.Channel : 0;  // no channel without a link or beacon
    if (channel)
        *channel = c;
    // Centre frequency in MHz. Channel 6 gives 2407 + 30 = 2437 and channel 36 gives 5000 + 180 =
    // 5180; channel 14 lies off the 5 MHz grid and needs its own case.
    if (first)
        *first = c == 0 ? 0 : c == 14 ? 2484 : c < 14 ? 2407 + 5 * c : 5000 + 5 * c;
    SIM_RESULT(int, a != nullptr);
}

QVBOOL QV_GetStatusHardwareRadioOff(void)
{
    // Without an adapter the answer is 0, the same as for a radio that is on; QV_GetIsRadioOff
    // behaves alike.
    return AskAdapter<QVBOOL>(__func__, 0, [](const Adapter& a) { return !a.HardwareRadio; });
}

QVBOOL QV_GetIsRadioOff(void)
{
    return AskAdapter<QVBOOL>(__func__, 0, [](const Adapter& a) { return !RadioOn(a); });
}

int QV_GetSSID(char* ssid)
{
    SIM_CALL(int, "");
    SIM_OUTPUTS;
    outputs_.Bind("ssid", ssid);
    WorldLock w;
    Adapter* a = Current(*w);
    static const uint8_t none[1] = {};
    const uint8_t* text = none;
    size_t length = 0;
    // An access point reports its committed name, which is empty from the mode switch until a
    // QV_SetSSID; the other modes report the name of the link.
    if (a && a->DriverMode == Mode::AccessPoint) {
        text = a->Committed.Ssid;
        length = a->Committed.SsidLength;
    } else if (a && Linked(*a)) {
        text = a->Link.Ssid;
        length = a->Link.SsidLength;
    }
    if (ssid)
        PutText(ssid, 33, text, length);
    SIM_RESULT(int, a != nullptr);
}

int QV_GetChannelList(unsigned char* channels)
{
    SIM_CALL(int, "");
    SIM_OUTPUTS;
    outputs_.Bind("channels", channels);
    WorldLock w;
    Adapter* a = Current(*w);
    // At most 64 channels are copied, so that is the buffer size to provide. The count is returned
    // even for a null buffer.
    int count = a ? std::min<int>(a->ChannelCount, 64) : 0;
    if (channels && count)
        std::memcpy(channels, a->Channels, count);
    SIM_RESULT(int, count);
}

QVBOOL QV_GetAUTOChannel(void)
{
    return AskAdapter<QVBOOL>(__func__, 0, [](const Adapter& a) { return a.AutoChannel != 0; });
}

int QV_GetDefaultEncryptionAlgorithm(void)
{
    SIM_CALL(int, "");
    WorldLock w;
    Adapter* a = Current(*w);
    int result = -1;
    // Judged from the pending keys, not from the link. The index is checked before use, and the
    // default key's length decides: 5 bytes give 0, 13 give 1, another length 2, and an empty slot
    // -1.
    if (a && a->Pending.DefaultKey >= 0 && a->Pending.DefaultKey < 4) {
        int length = a->Pending.WepKeyLength[a->Pending.DefaultKey];
        result = length == 0 ? -1 : length == 5 ? 0 : length == 13 ? 1 : 2;
    }
    SIM_RESULT(int, result);
}

// ---- station settings --------------------------------------------------------------------

int QV_Disassociate(void)
{
    SIM_CALL(int, "");
    WorldLock w;
    Adapter* a = Current(*w);
    // Refused while zero configuration owns the adapter, by the same rule as the link setters.
    if (!a || a->ZeroConfigOwns)
        SIM_RESULT(int, 0);
    Disassociate(*w, *a);
    SIM_RESULT(int, 1);
}

int QV_SetNetworkType(int infrastructure)
{
    return SetPending(__func__, F("%d", infrastructure),
                      0, [&](StationConfig& c) { c.Infrastructure = infrastructure ? 1 : 0; });
}

int QV_SetChannel(int channel)
{
    return SetPending(__func__, F("%d", channel), 0, [&](StationConfig& c) { c.Channel = channel; });
}

int QV_SetAUTOChannel(int on)
{
    // Stored on the adapter itself, whereas the channel number of QV_SetChannel waits in the
    // pending configuration for QV_SetSSID.
    return SetAdapter(__func__, F("%d", on), kLinkSetting, [&](Adapter& a) { a.AutoChannel = on != 0; });
}

int QV_SetBSSID(const unsigned char* bssid)
{
    return SetPending(__func__, HexBytes(bssid, 6), 0, [&](StationConfig& c) {
        // A null address changes nothing but still counts as applied, so an earlier address and
        // its BssidSet mark remain.
        if (bssid) {
            std::memcpy(c.Bssid, bssid, 6);
            c.BssidSet = 1;
        }
    });
}

int QV_GetPowerSaveMode(void)
{
    return AskAdapter<int>(__func__, 0, [](const Adapter& a) { return a.PowerSave; });
}

int QV_SetPowerSaveMode(int mode)
{
    return SetAdapter(__func__, F("%d", mode), kLinkSetting, [&](Adapter& a) { a.PowerSave = mode; });
}

int QV_GetRates(int* a1, int* b, int* c, int* d, int* e)
{
    SIM_CALL(int, "");
    SIM_OUTPUTS;
    outputs_.Bind("a", a1);
    outputs_.Bind("b", b);
    outputs_.Bind("c", c);
    outputs_.Bind("d", d);
    outputs_.Bind("e", e);
    WorldLock w;
    Adapter* a = Current(*w);
    // The order must match QV_SetRates, which writes the same five positions.
    int* out[5] = {a1, b, c, d, e};
    for (int i = 0; i < 5; ++i)
        if (out[i])
            *out[i] = a ? a->Rates[i] : 0;
    SIM_RESULT(int, a != nullptr);
}

int QV_SetRates(int a1, int b, int c, int d, int e)
{
    return SetAdapter(__func__, F("%d,%d,%d,%d,%d", a1, b, c, d, e), kLinkSetting, [&](Adapter& a) {
        // The first value is reduced to 0 or 1; the other four are stored as given.
        int values[5] = {a1 != 0, b, c, d, e};
        std::memcpy(a.Rates, values, sizeof values);
    });
}

int QV_GetPreambleMode(void)
{
    return AskAdapter<int>(__func__, 0, [](const Adapter& a) { return a.Preamble; });
}

int QV_SetPreambleMode(int mode)
{
    return SetAdapter(__func__, F("%d", mode), kLinkSetting, [&](Adapter& a) { a.Preamble = mode; });
}

int QV_SetPrivacy(int on, int bits)
{
    return SetPending(__func__, F("%d,%d", on, bits), 0, [&](StationConfig& c) {
        c.Privacy = on ? 1 : 0;
        c.PrivacyBits = bits;
    });
}

int QV_SetAuthenticaionMode(int mode)
{
    return SetPending(__func__, F("%d", mode), kSentAuth, [&](StationConfig& c) {
        // A mode outside 0-12 keeps the previous one and leaves the kSentAuth mark as it was.
        if (mode < 0 || mode > 12)
            return false;
        c.AuthMode = mode;
        return true;
    });
}

int QV_SetEncryptionStatus(int status)
{
    return SetPending(__func__, F("%d", status), kSentEnc, [&](StationConfig& c) {
        c.EncStatus = status;
    });
}

int QV_SetDefaultKeyID(int index)
{
    return SetPending(__func__, F("%d", index), 0, [&](StationConfig& c) {
        // The check keeps the stored index within the four key slots.
        if (index < 0 || index > 3)
            return false;
        c.DefaultKey = index;
        return true;
    });
}

int QV_SetWEPKey(int index, int length, const unsigned char* key)
{
    // A refused index or length leaves the key pointer unread ("-").
    bool valid = index >= 0 && index <= 3 && (length == 0 || length == 5 || length == 13) && (length == 0 || key);
    // The argument text is built before the setter runs, so validity has to be known here already:
    // the key bytes are read for the record only when index, length and pointer fit.
    return SetPending(__func__, F("%d,%d,", index, length) + (valid ? HexBytes(key, length) : "-"),
                      0, [&](StationConfig& c) {
                          if (!valid)
                              return false;
                          // The full 13 bytes are cleared first, so a 5-byte key stored over a
                          // 13-byte one leaves no old tail. Length 0 empties the slot.
                          std::memset(c.WepKeys[index], 0, 13);
                          if (length)
                              std::memcpy(c.WepKeys[index], key, length);
                          c.WepKeyLength[index] = static_cast<uint8_t>(length);
                          return true;
                      });
}

int QV_SetMHSecurityInfo(int infrastructure, int kind, int code)
{
    return SetPending(__func__, F("%d,%d,%d", infrastructure, kind, code), kSentMh, [&](StationConfig& c) {
        c.MhInfrastructure = infrastructure;
        c.MhKind = kind;
        c.MhCode = code;
    });
}

int QV_ADD_PSK_CONX(const char* passphrase, const int* length)
{
    // A null length pointer becomes -1, which fails the range test and so leaves the pass phrase
    // unread.
    int n = length ? *length : -1;
    bool readable = passphrase && n >= 1 && n <= 63;
    std::string args = (readable ? QuoteText(reinterpret_cast<const uint8_t*>(passphrase), n) : std::string("-")) +
                       (length ? F(",%d", n) : std::string(",NULL"));
    // A length outside 8-63 leaves no valid key.
    return SetPending(__func__, args, 0, [&](StationConfig& c) {
        // The old pass phrase goes even when the call is refused. A 3-character text is stored
        // with key kind 1 and the caller gets 0; an unreadable one leaves the field empty.
        std::memset(c.Passphrase, 0, sizeof c.Passphrase);
        if (readable)
            std::memcpy(c.Passphrase, passphrase, n);
        c.KeyKind = 1;
        return readable && n >= 8;
    });
}

int QV_ADD_PMK_CONX(const unsigned char* psk, int length)
{
    // Only a length of exactly 32 lets the key be read, both for the record and for the copy.
    bool readable = psk && length == 32;
    return SetPending(__func__, (readable ? HexBytes(psk, 32) : std::string("-")) + F(",%d", length),
                      0, [&](StationConfig& c) {
                          if (!readable)
                              return false;
                          std::memcpy(c.Pmk, psk, 32);
                          // The kind tells which key was given last: 2 for this raw key, 1 for a
                          // pass phrase from QV_ADD_PSK_CONX, 0 after QV_REMOVE_PSK_CONX.
                          c.KeyKind = 2;
                          return true;
                      });
}

int QV_REMOVE_PSK_CONX(void)
{
    return SetPending(__func__, "", 0, [](StationConfig& c) {
        c.KeyKind = 0;
        std::memset(c.Passphrase, 0, sizeof c.Passphrase);
    });
}

int QV_SetOID(unsigned int oid, const void* data, int length)
{
    const Ndis80211Key* key = static_cast<const Ndis80211Key*>(data);
    // The data is read as a key for this one OID. Another OID is recorded without its contents and
    // then refused.
    bool addKey = oid == kOidAddKey && key;
    // The length comes from the caller's record, so it is limited to 32 before it governs both the
    // record text and the copy into GroupKey.
    uint32_t keyLength = addKey ? std::min<uint32_t>(key->KeyLength, 32) : 0;
    std::string args = addKey ? F("0x%08X,%u,%u,", oid, key->KeyIndex, keyLength) + HexBytes(key->Key, keyLength) +
                                    F(",%d", length)
                              : F("0x%08X,-,%d", oid, length);
    return SetPending(__func__, args, 0, [&](StationConfig& c) {
        if (!addKey)
            return false;
        std::memset(c.GroupKey, 0, 32);
        std::memcpy(c.GroupKey, key->Key, keyLength);
        c.GroupKeyLength = static_cast<int32_t>(keyLength);
        return true;
    });
}

int QV_CustomRequest(unsigned int code, void* buffer, int* length)
{
    // The request is recorded and answered with 1, with no adapter needed; the buffer is not read.
    SIM_CALL(int, F("0x%08X,", code) + (length ? std::to_string(*length) : std::string("NULL")));
    SIM_RESULT(int, 1);
}

int QV_SetSSID(const char* ssid)
{
    // The name is a C string of at most 32 bytes, so a zero byte ends it and a longer one is cut.
    size_t length = BoundedLength(ssid, 32);
    SIM_CALL(int, ssid ? QuoteText(reinterpret_cast<const uint8_t*>(ssid), length) : std::string("NULL"));
    WorldLock w;
    Adapter* a = Current(*w);
    // Tested before anything is written, so a refused call leaves the pending name as it was.
    if (!a || a->ZeroConfigOwns || !ssid)
        SIM_RESULT(int, 0);
    std::memset(a->Pending.Ssid, 0, 32);
    std::memcpy(a->Pending.Ssid, ssid, length);
    a->Pending.SsidLength = static_cast<uint8_t>(length);
    // This call puts the pending settings to use, so the other station setters have to come before
    // it. What follows depends on the driver mode.
    switch (a->DriverMode) {
    case Mode::Station:
        CommitAndAssociate(*w, *a, SimNowMs());
        break;
    case Mode::AccessPoint:
        // The key depends on the SSID as well as the pass phrase, so it can be derived only now,
        // and again for each new name. A raw key from QV_AP_SetPassphrase leaves the pass phrase
        // empty and is kept as it is.
        if (a->ApPassphrase[0]) {
            DerivePsk(a->ApPassphrase, std::strlen(a->ApPassphrase), a->Pending.Ssid, length, a->ApKey);
            a->ApKeySet = 1;
        }
        // With the radio off the settings are committed, but no access point is started.
        if (RadioOn(*a))
            StartAccessPoint(*w, *a, a->Pending.Ssid, static_cast<int>(length));
        else
            CommitPending(*a);
        break;
    case Mode::Mesh:
        CommitPending(*a);  // the AP side of a mesh access point
        break;
    }
    SIM_RESULT(int, 1);
}

int QV_Rescan(void)
{
    SIM_CALL(int, "");
    WorldLock w;
    Adapter* a = Current(*w);
    if (!a || !RadioOn(*a))
        SIM_RESULT(int, 0);
    // Marks the scan done at once and returns; QV_SiteSurveyEx is the call that waits for the scan
    // time.
    MarkScanned(*w);
    SIM_RESULT(int, 1);
}

// ---- 802.1X and CCX ----------------------------------------------------------------------

int QV_Set802_1xStatus(int on)
{
    return SetPending(__func__, F("%d", on), 0, [&](StationConfig& c) { c.Dot1x = on; });
}

int QV_GetLoginInfo(char* user, char* password, char* domain)
{
    SIM_CALL(int, "");
    SIM_OUTPUTS;
    outputs_.Bind("user", user);
    outputs_.Bind("password", password);
    outputs_.Bind("domain", domain);
    WorldLock w;
    // While logged off, each given buffer becomes an empty string and the result is 0. Each buffer
    // must hold 100 bytes.
    bool off = w->LoggedOff;
    const char* texts[3] = {w->LogonUserName, w->LogonPassword, w->LogonDomain};
    char* outs[3] = {user, password, domain};
    for (int i = 0; i < 3; ++i)
        if (outs[i])
            PutText(outs[i], 100, reinterpret_cast<const uint8_t*>(texts[i]), off ? 0 : std::strlen(texts[i]));
    SIM_RESULT(int, !off);
}

int QV_Set_8021x_conf(const char* text, int code)
{
    // Indexed by the code, so the order must agree with the switch below: 1 certificate, 2
    // identity, 3 password, 4 user name, 5 login. The range test at the call keeps other codes
    // from indexing it.
    static const uint32_t sent[] = {0, kSentCert, kSentIdentity, kSentPassword, kSentUserName, kSentLogin};
    return SetPending(__func__, Q(text, 255) + F(",%d", code), code >= 1 && code <= 5 ? sent[code] : 0,
                      [&](StationConfig& c) {
        if (!text)
            return false;
        // At most 255 characters are read; PutText then cuts them to the size of the target field.
        size_t n = BoundedLength(text, 255);
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text);
        switch (code) {
        case 5: PutText(c.Login, sizeof c.Login, bytes, n); break;
        case 2: PutText(c.Identity, sizeof c.Identity, bytes, n); break;
        case 3: PutText(c.Password, sizeof c.Password, bytes, n); break;
        case 1: PutText(c.CertLocator, sizeof c.CertLocator, bytes, n); break;
        case 4: PutText(c.UserName, sizeof c.UserName, bytes, n); break;
        default: return false;
        }
        return true;
    });
}

int QV_Set_8021x_tunnle(int method, int a, int b)
{
    return SetPending(__func__, F("%d,%d,%d", method, a, b), kSentTunnel, [&](StationConfig& c) {
        c.TunnelMethod = method;
        c.TunnelA = a;
        c.TunnelB = b;
    });
}

int QV_SetPacFileIndex(int index)
{
    return SetPending(__func__, F("%d", index), 0, [&](StationConfig& c) { c.PacIndex = index; });
}

int QV_credServerVerify(QvServerVerifyBlock block)
{
    // The block arrives by value and is stored whole, though the record shows just its two texts.
    return SetPending(__func__, Q(block.CaUrl, 100) + "," + Q(block.ServerNames, 100),
                      kSentVerify, [&](StationConfig& c) { c.Verify = block; });
}

int QV_ConfigCCX(int mode)
{
    return SetPending(__func__, F("%d", mode), 0, [&](StationConfig& c) { c.CcxMode = mode; });
}

int QV_CCX_ENABLE_RM(int on)
{
    return SetPending(__func__, F("%d", on), 0, [&](StationConfig& c) { c.CcxRm = on; });
}

namespace {
// Asks this process's callbacks the questions a test fires, on this thread of the library,
// never while holding the world lock.
DWORD WINAPI CcxAsker(LPVOID)
{
    // Runs for the life of the process. Each round pauses, peeks at the question marks and goes on
    // to the lock only when a question is open.
    SimWatchPace pace;
    for (;;) {
        pace.Pause();
        const SimWorldMarks marks = SimPeekWorld();
        // Tells the pacing object whether this round found an open question.
        pace.Saw(marks.CcxAsked != marks.CcxTaken);
        if (marks.CcxAsked == marks.CcxTaken)
            continue;
        QvCcxCallback slot = nullptr;
        uint32_t sequence = 0;
        int index = 0;
        bool nullText = false;
        std::string text;
        {
            // This scope ends before the callback runs. Holding the lock across it would block a
            // callback that calls back into the library or waits for another thread that does.
            WorldLock w;
            CcxQuestion& q = w->Ccx;
            // Checked again under the lock, because the question may have been taken since the
            // peek. One whose slot has no callback here stays untaken. The mask keeps the slot
            // within 0-3.
            if (q.Sequence == q.Taken || !g_ccx[q.Slot & 3])
                continue;
            // Marking it taken under the same lock keeps other askers from putting the same
            // question again.
            q.Taken = sequence = q.Sequence;
            index = q.Slot & 3;
            slot = g_ccx[index];
            nullText = q.NullText != 0;
            // The text is copied out because the world's buffer may change once the lock is
            // released. The bounded length covers a text without a terminator.
            text.assign(q.Text, strnlen(q.Text, sizeof q.Text));
        }
        SimBeginCall("CcxCallback", F("%d,", index) + (nullText ? "NULL" : Q(text.c_str(), kCcxTextSize)));
        const QVBOOL answer = slot(nullText ? nullptr : text.c_str());
        WorldLock w;
        // If a newer question arrived while the callback ran, this answer is dropped rather than
        // credited to it. The low byte alone is kept, so an answer of 256 would count as 0.
        if (w->Ccx.Sequence == sequence) {
            w->Ccx.Answer = answer & 0xFF;
            w->Ccx.Answered = sequence;
        }
    }
}
}  // namespace

int QV_CCX_InitCallback(const QvCcxCallback* table)
{
    SIM_CALL(int, table ? "table" : "NULL");
    {
        // The four entries change under one lock, so the asking thread cannot meet a half-replaced
        // table. A null table removes the callbacks.
        WorldLock w;
        for (int i = 0; i < 4; ++i)
            g_ccx[i] = table ? table[i] : nullptr;
    }
    // A local static is initialised once, so the first call starts the thread and later calls
    // merely swap the table. Closing the handle does not stop the thread; nothing here waits for
    // it.
    static const bool asking = [] {
        HANDLE thread = StartRunningThread(CcxAsker, nullptr);
        if (thread)
            ::CloseHandle(thread);
        return thread != nullptr;
    }();
    (void)asking;
    SIM_RESULT(int, table != nullptr);
}

int QV_GetPort_Auth_State(void)
{
    // Without a link the state reads 0, whatever the link record still holds.
    return AskAdapter<int>(__func__, 0, [](const Adapter& a) { return Linked(a) ? a.Link.AuthState : 0; });
}

// ---- site survey -------------------------------------------------------------------------

int QV_SiteSurveyEx(SiteSurveyEntry* entries, int mode)
{
    SIM_CALL(int, F("%d", mode));
    SIM_OUTPUTS;
    outputs_.Bind("entries", entries);
    int scanMs;
    {
        // The lock is held just long enough to check the adapter and read the scan time. Keeping
        // it through the sleep would stall every other call that needs the world.
        WorldLock w;
        Adapter* a = Current(*w);
        if (!a || !RadioOn(*a))
            SIM_RESULT(int, 0);
        scanMs = w->ScanMs;
    }
    SimSleepWorldMs(scanMs);  // the scan, without the lock
    WorldLock w;
    // Looked up afresh: the pointer from before the sleep may no longer stand for a usable
    // adapter.
    Adapter* a = Current(*w);
    if (!a)
        SIM_RESULT(int, 0);  // pulled during the scan
    MarkScanned(*w);
    int count = 0;
    // A null array still costs the full scan and marks it done, but the count is then 0. Otherwise
    // the array must have room for kSurveyCapacity entries.
    if (entries)
        count = std::min(BuildSurvey(*w, *a, entries, kSurveyCapacity), kSurveyCapacity);
    SIM_RESULT(int, count);
}

// ---- WPS ---------------------------------------------------------------------------------

int QV_GEN_PIN(char* pin)
{
    SIM_CALL(int, "");
    SIM_OUTPUTS;
    outputs_.Bind("pin", pin);
    WorldLock w;
    // Eight digits and the terminator; the caller's buffer needs the same nine bytes. No adapter
    // is required.
    char text[9];
    GeneratePin(*w, text);
    if (pin)
        std::memcpy(pin, text, 9);
    SIM_RESULT(int, 1);
}

int QV_Debug_Methodflag(int flag)
{
    // The flag chooses what QV_WPS starts, so it has to be set before that call.
    return SetAdapter(__func__, F("%d", flag), kAdapterSetting, [&](Adapter& a) { a.WpsFlag = flag; });
}

int QV_WPS(const char* pin)
{
    SIM_CALL(int, Q(pin, 8));
    WorldLock w;
    Adapter* a = Current(*w);
    if (!a)
        SIM_RESULT(int, 0);
    // Nine zeroed bytes keep a PIN of up to eight characters terminated; a null PIN becomes an
    // empty text.
    char text[9] = {};
    if (pin)
        std::memcpy(text, pin, BoundedLength(pin, 8));
    int flag = a->WpsFlag;
    // Flag 1 starts method 1 with the PIN, and flag 2 without a stored target starts method 2
    // without one. The rest become 100 plus the flag: flag 2 with a target gives 102, flag 9 gives
    // 109. Methods from 100 up are left out of the overlap check.
    if (flag == 1)
        StartWps(*w, *a, 1, false, text, SimNowMs());
    else if (flag == 2 && !a->P2pTargetSet)
        StartWps(*w, *a, 2, true, nullptr, SimNowMs());
    else
        StartWps(*w, *a, 100 + flag, flag == 2 || flag == 9, text, SimNowMs());
    SIM_RESULT(int, 1);
}

QVBOOL QV_GetPIN_WS2(char* buffer)
{
    SIM_CALL(QVBOOL, "");
    SIM_OUTPUTS;
    outputs_.Bind("buffer", buffer);
    WorldLock w;
    Adapter* a = Current(*w);
    if (!a || !RadioOn(*a))
        SIM_RESULT(QVBOOL, 0);
    // Starts the run that QV_WPS starts for flag 2 without a target, whatever the flag holds, and
    // requires the radio to be on.
    StartWps(*w, *a, 2, true, nullptr, SimNowMs());
    SIM_RESULT(QVBOOL, 1);
}

QVBOOL QV_WSC_Connect(WpsCredential* credential, unsigned int* status, char* name)
{
    SIM_CALL(QVBOOL, "");
    SIM_OUTPUTS;
    outputs_.Bind("credential", credential);
    outputs_.Bind("status", status);
    outputs_.Bind("name", name);
    WorldLock w;
    Adapter* a = Current(*w);
    WpsCredential cred{};
    uint32_t progress = 0;
    char ap[33] = {};
    // Meant to be called repeatedly: each call asks for the state at the present time. Results go
    // to locals first, so each output pointer may be null.
    bool done = a && PollWps(*w, *a, SimNowMs(), &cred, &progress, ap);
    // The credential is written on completion alone, whereas status and name are written on every
    // call. The name buffer must hold 33 bytes.
    if (done && credential)
        *credential = cred;
    if (status)
        *status = progress;
    if (name)
        std::memcpy(name, ap, 33);
    SIM_RESULT(QVBOOL, done);
}

QVBOOL QV_Check_Session_Overlap(void)
{
    SIM_CALL(QVBOOL, "");
    WorldLock w;
    Adapter* a = Current(*w);
    // Overlap needs an active, unfinished push-button run with a method below 100, and at least
    // two push-button networks in its window. A PIN run does not report one.
    bool overlap = a && a->Wps.Active && a->Wps.Pbc && !a->Wps.Done && a->Wps.Method < 100 &&
                   PbcNetworksInWindow(*w, *a, SimNowMs()) >= 2;
    SIM_RESULT(QVBOOL, overlap);
}

int QV_WS2_stop(void)
{
    return SetAdapter(__func__, "", kAdapterSetting, [](Adapter& a) {
        a.Wps.Active = 0;
        a.Wps.Done = 0;
    });
}

QVBOOL QV_Get_HW_PBCStatus(void)
{
    // Reading leaves the latch set. QV_Set_HW_PBCStatus, which takes no value, is the call that
    // clears it.
    return AskAdapter<QVBOOL>(__func__, 0, [](const Adapter& a) { return a.ButtonLatch != 0; });
}

int QV_Set_HW_PBCStatus(void)
{
    return SetAdapter(__func__, "", kAdapterSetting, [](Adapter& a) { a.ButtonLatch = 0; });
}

// ---- access point, mesh, addresses and zero configuration --------------------------------

QVBOOL QV_AP_GetIsAPMode(void)
{
    return AskAdapter<QVBOOL>(__func__, 0, [](const Adapter& a) { return a.DriverMode == Mode::AccessPoint; });
}

int QV_AP_SwitchToAPMode(void)
{
    SIM_CALL(int, "");
    WorldLock w;
    Adapter* a = Current(*w);
    if (!a)
        SIM_RESULT(int, 0);
    // The link is dropped while the old mode still stands; the mode changes afterwards.
    DropLink(*w, *a);
    a->DriverMode = Mode::AccessPoint;
    // The access point beacons nothing before its first QV_SetSSID.
    std::memset(a->Committed.Ssid, 0, sizeof a->Committed.Ssid);
    a->Committed.SsidLength = 0;
    SIM_RESULT(int, 1);
}

int QV_AP_SwitchToStationMode(void)
{
    SIM_CALL(int, "");
    WorldLock w;
    Adapter* a = Current(*w);
    if (!a)
        SIM_RESULT(int, 0);
    DropLink(*w, *a);
    a->DriverMode = Mode::Station;
    SIM_RESULT(int, 1);
}

int QV_AP_SetPassphrase(const void* key, int length)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(key);
    // The length selects the form: 64 means a raw key, of which 32 bytes are read, and 1-63 means
    // text. Another length, or a null key, is refused without reading.
    bool raw = key && length == 64;
    bool text = key && length >= 1 && length <= 63;
    std::string args = (raw ? HexBytes(bytes, 32) : text ? QuoteText(bytes, length) : std::string("-")) + F(",%d", length);
    return SetAdapter(__func__, args, kAdapterSetting, [&](Adapter& a) {
        if (!raw && !text)
            return false;
        // Cleared for a raw key too. A leftover pass phrase would make the next QV_SetSSID derive
        // a key over the raw one.
        std::memset(a.ApPassphrase, 0, sizeof a.ApPassphrase);
        if (raw) {
            std::memcpy(a.ApKey, bytes, 32);
            a.ApKeySet = 1;
        } else {
            std::memcpy(a.ApPassphrase, bytes, length);
            // No key is ready yet: a text pass phrase becomes one in QV_SetSSID, where the network
            // name is known.
            a.ApKeySet = 0;
        }
        return true;
    });
}

int QV_SetIsHidden_SSID(int hidden)
{
    return SetAdapter(__func__, F("%d", hidden), kAdapterSetting, [&](Adapter& a) { a.Hidden = hidden != 0; });
}

int QV_Set_Filter_Type(int type)
{
    return SetAdapter(__func__, F("%d", type), kAdapterSetting, [&](Adapter& a) { a.FilterType = type; });
}

int QV_SetFILTER_STA_ADDRESS(const unsigned char* list, int count)
{
    // A refused count or missing list keeps the previous filter list whole. The locked list below
    // is stored separately under the same rule.
    return SetAdapter(__func__, StationList(list, count) + F(",%d", count), kAdapterSetting,
                      [&](Adapter& a) { return StoreAddresses(a.FilterList, a.FilterCount, list, count); });
}

int QV_SetLOCKED_STA_ADDRESS(const unsigned char* list, int count)
{
    return SetAdapter(__func__, StationList(list, count) + F(",%d", count), kAdapterSetting,
                      [&](Adapter& a) { return StoreAddresses(a.LockedList, a.LockedCount, list, count); });
}

int QV_SetDATA_RATE_STA(const unsigned char* list, int count)
{
    // Entries are 8 bytes here, not 6. The call is recorded and succeeds without an adapter.
    SIM_CALL(int, List(list, count, 8) + F(",%d", count));
    SIM_RESULT(int, 1);
}

QVBOOL QV_GetIsWDS_MODE(void)
{
    return AskAdapter<QVBOOL>(__func__, 0, [](const Adapter& a) { return a.Wds != 0; });
}

int QV_SetIsWDS_MODE(int on)
{
    return SetAdapter(__func__, F("%d", on), kAdapterSetting, [&](Adapter& a) { a.Wds = on != 0; });
}

int QV_GetMeshMode(void)
{
    // The role is raised to at least 1 in mesh mode, so that 0 unambiguously means another mode.
    return AskAdapter<int>(__func__, 0, [](const Adapter& a) { return a.DriverMode == Mode::Mesh ? std::max(1, a.MeshRole) : 0; });
}

int QV_SetMeshMode(int mode)
{
    SIM_CALL(int, F("%d", mode));
    WorldLock w;
    Adapter* a = Current(*w);
    // This call can only leave mesh mode; a value other than 0 is refused. With 0 outside mesh
    // mode nothing changes and the result is still 1.
    if (!a || mode != 0)
        SIM_RESULT(int, 0);
    if (a->DriverMode == Mode::Mesh) {
        DropLink(*w, *a);
        a->DriverMode = Mode::Station;
    }
    SIM_RESULT(int, 1);
}

int QV_SetMeshID(const char* meshId)
{
    size_t length = BoundedLength(meshId, 32);
    SIM_CALL(int, Q(meshId, 32));
    WorldLock w;
    Adapter* a = Current(*w);
    if (!a || !meshId)
        SIM_RESULT(int, 0);
    std::memset(a->MeshId, 0, sizeof a->MeshId);
    std::memcpy(a->MeshId, meshId, length);
    // In another mode, or with the radio off, the ID is just stored.
    if (a->DriverMode == Mode::Mesh && RadioOn(*a))
        StartOrJoinMesh(*w, *a, reinterpret_cast<const uint8_t*>(a->MeshId), static_cast<int>(length), SimNowMs());
    SIM_RESULT(int, 1);
}

int QV_GetMeshID(char* meshId)
{
    SIM_CALL(int, "");
    SIM_OUTPUTS;
    outputs_.Bind("meshId", meshId);
    WorldLock w;
    Adapter* a = Current(*w);
    if (meshId)
        PutText(meshId, 33, reinterpret_cast<const uint8_t*>(a ? a->MeshId : ""), a ? std::strlen(a->MeshId) : 0);
    SIM_RESULT(int, a != nullptr);
}

int QV_SetNicTcpipAddr(const char* adapter, int dhcp, const char* ip, const char* mask, const char* gateway,
                       const char* dns)
{
    SIM_CALL(int, Q(adapter, 100) + F(",%d,", dhcp) + Q(ip, 100) + "," + Q(mask, 100) + "," + Q(gateway, 100) + "," +
                      Q(dns, 100));
    WorldLock w;
    Adapter* a = nullptr;
    // The adapter is found by name, not through Current, so the call works before QV_Initialize
    // and for an unplugged slot. With equal names the last slot wins.
    for (Adapter& candidate : w->Adapters)
        if (candidate.Used && adapter && std::strncmp(candidate.Name, adapter, sizeof candidate.Name) == 0)
            a = &candidate;
    if (!a)
        SIM_RESULT(int, 0);
    if (dhcp) {
        a->Source = IpSource::Dhcp;
        // A fixed address still due is cancelled and the old lease dropped before a new one is
        // scheduled.
        a->FixedDueAt = 0;
        a->LeaseIp[0] = '\0';
        // A due time of 0 means none is scheduled. The extra 1 keeps the time ahead of now even
        // for a zero delay: at 5000 ms it becomes 5001.
        a->LeaseDueAt = Linked(*a) && a->Link.MediaConnected ? SimNowMs() + ScaledMs(*w, w->DhcpMs) + 1 : 0;
        SIM_RESULT(int, 1);
    }
    // The gateway is optional: null and empty both mean none. All addresses are checked before the
    // adapter changes, so a malformed one leaves the settings alone.
    bool noGateway = !gateway || !*gateway;
    if (!IsDottedQuad(ip) || !IsDottedQuad(mask) || (!noGateway && !IsDottedQuad(gateway)))
        SIM_RESULT(int, 0);
    SetFixedAddress(*w, *a, ip, mask, noGateway ? "" : gateway, SimNowMs());
    SIM_RESULT(int, 1);
}

int QV_ReNewIPAddress(void)
{
    SIM_CALL(int, "");
    WorldLock w;
    Adapter* a = Current(*w);
    // An adapter with a fixed address has no lease to renew.
    if (!a || a->Source != IpSource::Dhcp)
        SIM_RESULT(int, 0);
    a->LeaseIp[0] = '\0';
    // As when switching to DHCP, but a link with mismatched WEP keys gets no lease time either.
    a->LeaseDueAt = Linked(*a) && a->Link.MediaConnected && !a->Link.WepMismatch
                        ? SimNowMs() + ScaledMs(*w, w->DhcpMs) + 1
                        : 0;
    SIM_RESULT(int, 1);
}

QVBOOL QV_ZeroConfigService(void)
{
    SIM_CALL(QVBOOL, "");
    WorldLock w;
    // Tells whether the service exists in this world, for which no adapter is needed.
    // QV_IsXPConfig tells whether it owns the initialised adapter.
    SIM_RESULT(QVBOOL, w->ZeroConfigService != 0);
}

int QV_IsXPConfig(void)
{
    return AskAdapter<int>(__func__, 0, [](const Adapter& a) { return a.ZeroConfigOwns ? 1 : 0; });
}

int QV_EnableZeroConfig(int on)
{
    SIM_CALL(int, F("%d", on));
    WorldLock w;
    Adapter* a = Current(*w);
    // Handing the adapter to the service requires the service; taking it back does not.
    if (!a || (on && !w->ZeroConfigService))
        SIM_RESULT(int, 0);
    // The link drops only when ownership changes hands, so repeating the call does not cut a link.
    // From then on the link setters answer 0 until ownership is returned.
    if (on && !a->ZeroConfigOwns)
        DropLink(*w, *a);  // the service takes the adapter over
    a->ZeroConfigOwns = on != 0;
    SIM_RESULT(int, 1);
}

// ---- Wi-Fi Direct link -------------------------------------------------------------------

int QV_Set_WiFiDirectLink_WPS_Config_Method(int method)
{
    return SetAdapter(__func__, F("%d", method), kAdapterSetting, [&](Adapter& a) { a.P2pConfigMethod = method; });
}

int QV_WiFiDirectLink_Set(int on, const char* pin)
{
    return SetAdapter(__func__, F("%d,", on) + Q(pin, 8), kAdapterSetting, [&](Adapter& a) {
        // Cleared first, so a shorter PIN leaves no old digits behind and a null PIN erases the
        // stored one.
        std::memset(a.P2pPin, 0, sizeof a.P2pPin);
        if (pin)
            std::memcpy(a.P2pPin, pin, BoundedLength(pin, 8));
    });
}

int QV_WS2_init(const char* profileName, const unsigned char* goInterfaceAddress)
{
    return SetAdapter(__func__, Q(profileName, 64) + "," + HexBytes(goInterfaceAddress, 6), kAdapterSetting,
                      [&](Adapter& a) {
                          if (!goInterfaceAddress)
                              return false;
                          std::memcpy(a.P2pTarget, goInterfaceAddress, 6);
                          // Once a target is set, QV_WPS with flag 2 starts method 102 instead of
                          // 2.
                          a.P2pTargetSet = 1;
                          return true;
                      });
}

int QV_WPS_Registrar_APConfig(WpsCredential credential)
{
    std::string args = QuoteText(credential.Ssid, BoundedLength(reinterpret_cast<const char*>(credential.Ssid), 32)) +
                       F(",%u,%u,", credential.AuthenticationType, credential.EncryptionType) +
                       Q(credential.NetworkKey, 64);
    // The credential is a by-value copy and is kept whole, so the caller's own record may go after
    // the call.
    return SetAdapter(__func__, args, kAdapterSetting, [&](Adapter& a) { a.RegistrarCredential = credential; });
}

int QV_WiFiDirectLink_WPS_Client_Result_Notify(int success)
{
    return SetAdapter(__func__, F("%d", success), kAdapterSetting, [&](Adapter& a) { a.P2pResult = success; });
}

// ---- certificates ------------------------------------------------------------------------

QvUserCertNode* QV_GetUserCertList(void)
{
    SIM_CALL(QvUserCertNode*, "");
    WorldLock w;
    // The head points into the library's static nodes, so the caller must not free it. A later
    // rebuild may change what the nodes contain.
    BuildCertLists(*w);
    SIM_RESULT(QvUserCertNode*, g_userCertCount ? &g_userCerts[0].Node : nullptr);
}

int QV_CertUrlWin32String(const QvUserCertNode* node, char* text, int size)
{
    // Resolved before the record is written, so an unknown node appears as "-" without being read.
    const UserCert* cert = FindUserCert(node);
    SIM_CALL(int, (cert ? Q(cert->Node.IssuedTo) : std::string(node ? "-" : "NULL")) + F(",%d", size));
    SIM_OUTPUTS;
    // A negative size is bound as 0; converted directly it would become an enormous length.
    outputs_.Bind("text", text, size > 0 ? static_cast<size_t>(size) : 0);
    if (!cert || !text || size <= 0)
        SIM_RESULT(int, 0);
    // A locator longer than the buffer is cut to size - 1 characters, and the result is still 1.
    PutText(text, size, reinterpret_cast<const uint8_t*>(cert->Locator), std::strlen(cert->Locator));
    SIM_RESULT(int, 1);
}

QvCaNode* QV_Get_Cert_CA_List(void)
{
    SIM_CALL(QvCaNode*, "");
    WorldLock w;
    BuildCertLists(*w);
    SIM_RESULT(QvCaNode*, g_caCertCount ? &g_caCerts[0].Node : nullptr);
}

int QV_Get_Cert_CA_URL(const QvCaNode* node, char* url, int* length)
{
    const CaCert* cert = FindCaCert(node);
    SIM_CALL(int, (cert ? Q(cert->Node.Name) : std::string(node ? "-" : "NULL")) + "," +
                      (length ? std::to_string(*length) : std::string("NULL")));
    SIM_OUTPUTS;
    // The length is in-out: on entry the buffer size including the terminator, on success the
    // characters written without it. It is read for this Bind before being overwritten below.
    outputs_.Bind("url", url, length && *length > 0 ? static_cast<size_t>(*length) : 0);
    outputs_.Bind("length", length);
    if (!cert || !url || !length || *length <= 0)
        SIM_RESULT(int, 0);
    // A 20-character URL with a length of 10 gives n = 9: nine characters and the terminator are
    // written and 9 is returned in length. The check above keeps the subtraction from going below
    // zero.
    size_t n = std::min(std::strlen(cert->Url), static_cast<size_t>(*length - 1));
    PutText(url, n + 1, reinterpret_cast<const uint8_t*>(cert->Url), n);
    *length = static_cast<int>(n);
    SIM_RESULT(int, 1);
}

int QV_UIDlgView_Cert(const QvCaNode* node)
{
    const CaCert* cert = FindCaCert(node);
    SIM_CALL(int, cert ? Q(cert->Node.Name) : std::string(node ? "-" : "NULL"));
    // Confirms that the node is a known one; no dialog is opened.
    SIM_RESULT(int, cert != nullptr);
}

// ---- WEP keys from a pass phrase ---------------------------------------------------------

int QV_Passphrase64(const char* text, unsigned char* keys)
{
    size_t n = BoundedLength(text, 99);
    SIM_CALL(int, Q(text, 99));
    SIM_OUTPUTS;
    outputs_.Bind("keys", keys);
    if (!keys)
        SIM_RESULT(int, 0);
    // Folds the text into four bytes, character i going to byte i mod 4. For "abcde" the fifth
    // lands on the first: 0x61 xor 0x65 = 0x04, so the seed is 0x64636204.
    uint32_t seed = 0;
    for (size_t i = 0; i < n; ++i)
        seed ^= static_cast<uint32_t>(static_cast<uint8_t>(text[i])) << ((i & 3) * 8);
    // Four 5-byte keys start 16 bytes apart, so the buffer needs at least 53 bytes and the gaps
    // are not written. The seed runs on from key to key, which makes the order of the loops part
    // of the result.
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 5; ++j) {
            // The product relies on unsigned 32-bit wrap-around; bits 16-23 of each new seed give
            // the key byte.
            seed = seed * 0x343FD + 0x269EC3;
            keys[k * 16 + j] = static_cast<unsigned char>(seed >> 16);
        }
    SIM_RESULT(int, 1);
}

int QV_Passphrase128(const char* text, unsigned char* key)
{
    size_t n = BoundedLength(text, 99);
    SIM_CALL(int, Q(text, 99));
    SIM_OUTPUTS;
    outputs_.Bind("key", key);
    if (!key)
        SIM_RESULT(int, 0);
    // The text is repeated to fill 64 bytes: "abc" fits 21 times and one more 'a' follows. An
    // empty text leaves zeros, and testing n first avoids a remainder by zero.
    uint8_t repeated[64] = {};
    for (size_t i = 0; n && i < 64; ++i)
        repeated[i] = static_cast<uint8_t>(text[i % n]);
    uint8_t digest[20];
    Sha1(repeated, 64, digest);
    // The key is the first 13 of the 20 digest bytes.
    std::memcpy(key, digest, 13);
    SIM_RESULT(int, 1);
}
