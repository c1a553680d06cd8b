// The driver rules of the simulated world: association, links, surveys, addresses, WPS and
// the call record. Every function expects the caller to hold the world lock.
#include "sim/World.h"

#include "sim/Outputs.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace sim {

namespace {

// Truncating copy that leaves a terminated string whenever size is above 0. A null text gives "",
// a text longer than size - 1 is cut, and with size 0 out is not touched.
void CopyText(char* out, size_t size, const char* text)
{
    if (size == 0)
        return;
    size_t n = text ? std::min(std::strlen(text), size - 1) : 0;
    std::memcpy(out, text ? text : "", n);
    out[n] = '\0';
}

// Walks both strings together and stops at the end of the shorter one. The casts keep bytes above
// 0x7F in the range that tolower accepts.
bool EqualsNoCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    // At least one string has ended here, so this is true only when both have: "ab" against "abc"
    // compares 0 with 'c' and fails.
    return *a == *b;
}

// The slot comes from pointer subtraction, so the reference must point into w.Adapters itself; a
// copy of an adapter would give a meaningless index.
int AdapterIndex(const World& w, const Adapter& a)
{
    return static_cast<int>(&a - w.Adapters);
}

// WSC authentication type of a shared-key WEP network.
constexpr uint32_t kWscAuthShared = 4;

// With several bits given, all of them must have been sent.
bool Sent(const StationConfig& c, uint32_t bits)
{
    return (c.Sent & bits) == bits;
}

// An 802.1X text item as sent for this link, "" when it was not.
const char* SentText(const StationConfig& c, uint32_t bit, const char* text)
{
    return Sent(c, bit) ? text : "";
}

// The EAP method that the committed configuration asks for, or -1.
int RequestedEapMethod(const StationConfig& c)
{
    // The codes are split into ranges: 1 to 4 become methods 0 to 3, 5 to 9 TTLS, 10 to 14 PEAP,
    // and 15 upwards FAST. This source wins over the tunnel method below.
    if (Sent(c, kSentMh) && c.MhKind >= 6 && c.MhKind <= 10 && c.MhCode > 0) {
        if (c.MhCode <= 4)
            return c.MhCode - 1;
        if (c.MhCode < 10)
            return kEapTtls;
        if (c.MhCode < 15)
            return kEapPeap;
        return kEapFast;
    }
    // Methods 4 to 6 pass through unchanged and 7 or more means PEAP. A value below 4 counts as no
    // request.
    if (Sent(c, kSentTunnel) && c.TunnelMethod >= 4)
        return c.TunnelMethod >= 7 ? kEapPeap : c.TunnelMethod;
    return -1;
}

// True when the server knows the user with exactly that password.
bool KnownUser(const Network& n, const char* name, const char* password)
{
    // A name that was not sent arrives as "", which must not match a user slot without a name.
    if (!name[0])
        return false;
    for (const EapUser& u : n.Users)
        if (u.Name[0] && std::strcmp(u.Name, name) == 0 && std::strcmp(u.Password, password) == 0)
            return true;
    return false;
}

// The 802.1X port state the network's server gives the configuration (0 accepted).
int ServerVerdict(const Network& n, const StationConfig& c)
{
    // The checks run from the outside in: server silent, method not offered, credentials wrong,
    // server identity wrong. The first failure decides the code. ResolveAssociation stores the
    // result, and AdvanceWorld publishes it once the authentication time has passed.
    if (n.NoAnswer)
        return 204;
    int method = RequestedEapMethod(c);
    // The negative test has to come first, because shifting by -1 is undefined.
    if (method < 0 || !(n.EapMethods & (1u << method)))
        return 100;
    // One code serves the credential failures and the server checks below. The network's own
    // AuthFailCode, when not 0, replaces the method's default of 304, 301 or 500.
    int wrong = n.AuthFailCode ? n.AuthFailCode : method == kEapLeap ? 304 : method == kEapFast ? 301 : 500;
    // Each method's own credential fields, as sent for this link.
    const char* identity = SentText(c, kSentIdentity, c.Identity);
    const char* password = SentText(c, kSentPassword, c.Password);
    bool credentials = false;
    switch (method) {
    case kEapTls:
        // The network must name a certificate; otherwise an unsent locator, read as "", would
        // equal an empty one and be accepted.
        credentials = n.CertLocator[0] && std::strcmp(n.CertLocator, SentText(c, kSentCert, c.CertLocator)) == 0;
        break;
    case kEapTtls:
    case kEapPeap:
    case kEapFast:
        // Tunnelled: the inner user, or the outer identity.
        credentials = KnownUser(n, SentText(c, kSentUserName, c.UserName), password) || KnownUser(n, identity, password);
        break;
    default:  // MD5, GTC (its token in the password item), LEAP
        credentials = KnownUser(n, identity, password);
        break;
    }
    if (!credentials)
        return wrong;
    // Without verification settings sent for this link the station does not check the server, so
    // good credentials are enough.
    if (!Sent(c, kSentVerify))
        return 0;
    // The comparison is bounded by the client's field, so a URL that fills it without a terminator
    // is not read past its end.
    if (c.Verify.CaUrl[0] && std::strncmp(c.Verify.CaUrl, n.ServerCa, sizeof c.Verify.CaUrl) != 0)
        return wrong;
    if (c.Verify.ServerNames[0]) {
        // The list is copied because the loop below writes terminators into it. The copy adds its
        // own terminator in case the field's 100 bytes are full.
        char names[101];
        std::memcpy(names, c.Verify.ServerNames, 100);
        names[100] = '\0';
        bool found = false;
        // Cuts the list at each semicolon and compares the pieces: "a;b" gives "a", then "b", then
        // a null p ends the loop. Empty pieces are skipped, and blanks around a name are not
        // trimmed.
        for (char* p = names; p && !found;) {
            char* next = std::strchr(p, ';');
            if (next)
                *next++ = '\0';
            found = *p && EqualsNoCase(p, n.ServerName);
            p = next;
        }
        if (!found)
            return wrong;
    }
    return 0;
}

// What a configuration asks for, in the same terms as a Network's Kind, Families and Ciphers, so
// that the two can be compared by mask. Family is 0 for open, WEP and WPA-None.
struct Kind
{
    Security Sec;
    uint8_t Family;  // kFamily*
    uint8_t Cipher;  // kCipherBit*; 0 = not a WPA kind
};

// The security the configuration asks for, from the authentication mode (or the MH info
// for CCKM kinds, which send no authentication mode).
Kind RequestedKind(const StationConfig& c)
{
    int auth = c.AuthMode;
    // CCKM kinds send no authentication mode and no encryption status: the MH info of this
    // link tells the family and the cipher.
    if ((auth < 0 || (Sent(c, kSentMh) && !Sent(c, kSentAuth))) && c.MhKind >= 6 && c.MhKind <= 9) {
        // Kinds 6 and 7 are WPA, 8 and 9 WPA2, and the even one of each pair is TKIP. Kind 9
        // therefore gives WPA2 with AES.
        uint8_t family = c.MhKind <= 7 ? kFamilyWpa : kFamilyWpa2;
        uint8_t cipher = (c.MhKind % 2 == 0) ? kCipherBitTkip : kCipherBitAes;
        return {Security::Dot1x, family, cipher};
    }
    // A status left from an earlier link does not count.
    int status = Sent(c, kSentEnc) ? c.EncStatus : -1;
    // 0 means that the status names no WPA cipher, and the mode's own default applies. Mode 7
    // alone asks for WPA2-PSK with TKIP; mode 7 with a sent status of 6 asks for AES.
    uint8_t fromStatus = status == 4 ? kCipherBitTkip : status == 6 ? kCipherBitAes : 0;
    switch (auth) {
    case 3: return {Security::Psk, kFamilyWpa, fromStatus ? fromStatus : kCipherBitTkip};
    case 6: return {Security::Psk, kFamilyWpa, fromStatus ? fromStatus : kCipherBitAes};
    case 4: return {Security::Psk, kFamilyWpa2, fromStatus ? fromStatus : kCipherBitAes};
    case 7: return {Security::Psk, kFamilyWpa2, fromStatus ? fromStatus : kCipherBitTkip};
    case 5: return {Security::WpaNone, 0, fromStatus ? fromStatus : kCipherBitTkip};
    case 8: return {Security::Dot1x, kFamilyWpa, fromStatus ? fromStatus : kCipherBitTkip};
    case 9: return {Security::Dot1x, kFamilyWpa, fromStatus ? fromStatus : kCipherBitAes};
    case 10: return {Security::Dot1x, kFamilyWpa2, fromStatus ? fromStatus : kCipherBitTkip};
    case 11: return {Security::Dot1x, kFamilyWpa2, fromStatus ? fromStatus : kCipherBitAes};
    case 12: return {Security::Dot1x, kFamilyWep8021X, 0};
    default: break;
    }
    // Modes outside the table, among them 0 to 2 and negative ones, do not decide between WEP and
    // open; the privacy flag does.
    if (c.Privacy)
        return {Security::Wep, 0, 0};
    return {Security::Open, 0, 0};
}

// Checks the station's PSK against the network's. KeyKind 0 means no key was given, 1 a pass
// phrase, and other values a ready 32-byte key in Pmk.
bool StationKeyMatches(const StationConfig& c, const Network& n)
{
    uint8_t key[32];
    if (c.KeyKind == 0)
        return n.AcceptNoKey != 0;
    if (c.KeyKind == 1) {
        size_t length = std::strlen(c.Passphrase);
        // WPA pass phrases have 8 to 63 characters. Others are refused before the costly
        // derivation.
        if (length < 8 || length > 63)
            return false;
        DerivePsk(c.Passphrase, length, c.Ssid, c.SsidLength, key);
    } else {
        std::memcpy(key, c.Pmk, 32);
    }
    // PskSet is tested first, so the key bytes of a network that has no key set are not compared.
    return n.PskSet && std::memcmp(key, n.Psk, 32) == 0;
}

// The authentication mode code of the link (CCKM kinds sent none: their 802.1X code).
int AuthModeOf(const StationConfig& c, const Kind& k)
{
    if (k.Sec != Security::Dot1x || Sent(c, kSentAuth) || k.Family == kFamilyWep8021X)
        return c.AuthMode;
    // Rebuilds the code that RequestedKind's table would map to the same kind: WPA with TKIP is 8,
    // WPA with AES 9, WPA2 with TKIP 10 and WPA2 with AES 11.
    return (k.Family == kFamilyWpa ? 8 : 10) + (k.Cipher == kCipherBitAes ? 1 : 0);
}

// The inverse of the status handling in RequestedKind: 4 stands for TKIP and 6 for AES, while both
// static and 802.1X WEP give 0. WPA-None takes the cipher path as well.
int EncStatusOf(const Kind& k)
{
    switch (k.Sec) {
    case Security::Open: return 1;
    case Security::Wep: return 0;
    default: break;
    }
    if (k.Family == kFamilyWep8021X)
        return 0;
    return k.Cipher == kCipherBitAes ? 6 : 4;
}

// Null for an adapter with no link, and also for one running its own IBSS, access point or mesh,
// whose NetworkIndex stays -1.
const Network* LinkNetwork(const World& w, const Adapter& a)
{
    int i = a.Link.NetworkIndex;
    return i >= 0 && i < kMaxNetworks ? &w.Networks[i] : nullptr;
}

// Only plans the lease; AdvanceWorld calls SetLease when it falls due. An adapter with a fixed
// address is skipped.
void ScheduleLease(World& w, Adapter& a, uint64_t now)
{
    // The extra millisecond keeps the time above 0, which means "nothing planned", and puts the
    // lease after the present moment even when delays are scaled to 0.
    if (a.Source == IpSource::Dhcp)
        a.LeaseDueAt = now + ScaledMs(w, w.DhcpMs) + 1;
}

// The link takes the network's state, type, SSID, BSSID, signal and channel.
void JoinNetwork(Association& l, const Network& n, int index)
{
    // Only the fields that come from the network are written. Callers set the medium, encryption
    // and authentication fields themselves, before or after their own checks.
    l.NetworkIndex = index;
    l.State = n.Type == 0 ? kLinkAdHoc : kLinkInfrastructure;
    l.Type = n.Type;
    std::memcpy(l.Ssid, n.Ssid, n.SsidLength);
    l.SsidLength = n.SsidLength;
    std::memcpy(l.Bssid, n.Bssid, 6);
    l.Signal = n.Signal;
    l.Channel = n.Channel;
}

// Ends the checking state: picks the best network for the committed configuration, or starts an
// own IBSS, or leaves no link. It does not reset AuthState or lease fields, so it relies on the
// DropLink that CommitAndAssociate made earlier.
void ResolveAssociation(World& w, Adapter& a, uint64_t now)
{
    const StationConfig& c = a.Committed;
    Association& l = a.Link;
    // Set before any test, so that each early return below leaves the adapter unlinked and no
    // longer checking.
    l.State = kLinkNone;
    l.NetworkIndex = -1;
    if (!RadioOn(a) || a.ZeroConfigOwns || !a.Plugged || a.Disabled || w.Asleep)
        return;
    int best = -1;
    bool bestMismatch = false;
    bool ssidSeen = false;
    for (int i = 0; i < kMaxNetworks; ++i) {
        const Network& n = w.Networks[i];
        // A network has to have been marked by a scan before it can be joined, even when it is in
        // range. Type 2 networks are left to StartOrJoinMesh.
        if (!n.Used || !n.InRange || !n.Seen || n.SsidLength != c.SsidLength ||
            std::memcmp(n.Ssid, c.Ssid, c.SsidLength) != 0 || n.Type == 2)
            continue;
        if ((n.Type == 1) != (c.Infrastructure != 0))
            continue;
        // Set before the BSSID and key checks on purpose: an ad hoc network that has the SSID but
        // does not fit still stops the station from starting a second IBSS of that name.
        ssidSeen = true;
        if (c.BssidSet && std::memcmp(n.Bssid, c.Bssid, 6) != 0)
            continue;
        bool mismatch = false;
        if (!ConfigMatches(c, n, &mismatch) || n.Refuse)
            continue;
        // The strongest signal wins and a tie keeps the lower slot: signals 40, 70, 70 select the
        // second. A WEP mismatch does not lower a network's rank, so its flag has to travel with
        // the choice.
        if (best < 0 || n.Signal > w.Networks[best].Signal) {
            best = i;
            bestMismatch = mismatch;
        }
    }
    Kind k = RequestedKind(c);
    if (best < 0) {
        // Open, WEP and WPA-None stations start an IBSS of their own when no ad hoc network
        // has the SSID; the other kinds have no ad hoc form.
        bool adHocKind = k.Sec == Security::Open || k.Sec == Security::Wep || k.Sec == Security::WpaNone;
        if (!c.Infrastructure && adHocKind && !ssidSeen && c.SsidLength) {
            // A new IBSS of our own: no peer yet.
            l.State = kLinkAdHoc;
            l.Type = 0;
            std::memcpy(l.Ssid, c.Ssid, c.SsidLength);
            l.SsidLength = c.SsidLength;
            std::memcpy(l.Bssid, a.Mac, 6);
            // Sets the locally administered bit and clears the group bit, as an IBSS address
            // needs: a first byte of 0x01 or 0x00 becomes 0x02.
            l.Bssid[0] = static_cast<uint8_t>((l.Bssid[0] | 0x02) & 0xFE);
            l.MediaConnected = 0;
            l.Signal = 0;
            // An unset channel, or 99, falls back to channel 1.
            l.Channel = c.Channel > 0 && c.Channel != 99 ? c.Channel : 1;
            l.EncStatus = EncStatusOf(k);
            l.AuthMode = AuthModeOf(c, k);
        }
        return;
    }
    const Network& n = w.Networks[best];
    JoinNetwork(l, n, best);
    // Kept on the link so that AdvanceWorld does not later raise the medium or plan a lease over a
    // key that does not fit.
    l.WepMismatch = bestMismatch;
    l.EncStatus = EncStatusOf(k);
    l.AuthMode = AuthModeOf(c, k);
    if (n.Kind == Security::Dot1x) {
        // WPA kinds connect the medium only after the authentication; dynamic WEP at once.
        l.MediaConnected = k.Family == kFamilyWep8021X;
        // State 1 with a due time means the authentication is running. The verdict is worked out
        // now from the present users and settings, so changing them during the wait does not
        // affect this link.
        l.AuthState = 1;
        l.AuthResult = ServerVerdict(n, c);
        // One millisecond is added because AdvanceWorld reads a due time of 0 as no authentication
        // pending.
        l.AuthDueAt = now + ScaledMs(w, w.AuthMs) + 1;
        return;
    }
    l.MediaConnected = n.Type == 0 ? (n.AdHocPeers > 0) : 1;
    // With a wrong WEP key the station is associated but passes no traffic, so DHCP could not
    // succeed.
    if (l.MediaConnected && !bestMismatch)
        ScheduleLease(w, a, now);
}

// A linear congruential generator: the same PinCounter gives the same sequence. The low byte is
// dropped because the low bits of such a generator repeat after very few steps.
uint32_t NextRandom(World& w)
{
    w.PinCounter = w.PinCounter * 1103515245u + 12345u;
    return w.PinCounter >> 8;
}

// Describes the network as the WPS credential its access point would hand out. Clearing the
// structure first leaves unused keys empty and the copied SSID followed by zeros where it is
// shorter than the field.
void CredentialOf(const Network& n, WpsCredential& cred)
{
    std::memset(&cred, 0, sizeof cred);
    std::memcpy(cred.Ssid, n.Ssid, n.SsidLength);
    switch (n.Kind) {
    case Security::Wep:
        cred.AuthenticationType = n.WepShared ? kWscAuthShared : kWscAuthOpen;
        cred.EncryptionType = kWscEncWep;
        for (int i = 0; i < 4; ++i)
            std::memcpy(cred.WepKeys[i], n.WepKeys[i], n.WepKeyLength[i]);
        cred.NetworkKeyIndex = n.WepIndex;
        // The size reported is that of the active key only, so WepIndex must be 0 to 3.
        cred.WepKeySize = n.WepKeyLength[n.WepIndex];
        break;
    case Security::Psk:
    case Security::WpaNone:
        // Where a network offers both generations or both ciphers, the credential names the
        // stronger one: WPA2 over WPA, AES over TKIP.
        cred.AuthenticationType = (n.Families & kFamilyWpa2) ? kWscAuthWpa2Psk : kWscAuthWpaPsk;
        cred.EncryptionType = (n.Ciphers & kCipherBitAes) ? kWscEncAes : kWscEncTkip;
        // A network known only by its raw key hands it out as 64 hex digits, the form WPA uses to
        // tell a 32-byte key from a pass phrase of at most 63 characters.
        if (n.Passphrase[0])
            CopyText(cred.NetworkKey, sizeof cred.NetworkKey, n.Passphrase);
        else
            CopyText(cred.NetworkKey, sizeof cred.NetworkKey, HexBytes(n.Psk, 32).c_str());
        break;
    default:
        cred.AuthenticationType = kWscAuthOpen;
        cred.EncryptionType = kWscEncNone;
        break;
    }
}

}  // namespace

// ---- world -----------------------------------------------------------------------------

void ClearWorld(World& w, uint64_t now)
{
    // Everything not assigned below starts as 0: no adapters, networks, faults or recorded calls.
    // This works only while World stays plain data without constructors or pointers it owns.
    std::memset(&w, 0, sizeof w);
    w.Magic = kWorldMagic;
    w.Size = sizeof w;
    w.CreatedAt = now;
    w.TimeScale = 1.0;
    w.AssociationMs = 300;
    w.DhcpMs = 500;
    w.ScanMs = 400;
    w.AuthMs = 300;
    w.WpsStepMs = 100;
    w.FixedIpMs = 0;
    w.PbcWindowMs = kPbcWindowMs;
    // The low bit is forced on so that the generator's seed is not 0.
    w.PinCounter = static_cast<uint32_t>(now) | 1;
    ClearWlanWorld(w.Wlan);
    w.Epoch = now;  // SimWorld.dll stamps one unique among the computer's worlds
}

bool ValidTimeScale(double scale)
{
    return scale >= 0 && scale <= 1000;  // false for NaN too
}

// Turns simulated milliseconds into real ones, rounded to nearest: 300 at scale 0.5 gives 150, and
// 3 gives 2. Non-positive times, a scale of 0 and an invalid scale give 0, meaning no wait.
uint64_t ScaledMs(const World& w, int64_t worldMs)
{
    constexpr double kMaxMs = 2147483647.0;
    if (worldMs <= 0 || !ValidTimeScale(w.TimeScale) || w.TimeScale == 0)
        return 0;
    double ms = static_cast<double>(worldMs) * w.TimeScale + 0.5;
    // The cap is applied while the value is still a double, since converting one that is too large
    // for the integer type would be undefined.
    return static_cast<uint64_t>(ms < kMaxMs ? ms : kMaxMs);
}

// End time of a window in real time, 0 when no window is asked for. Scale 0 removes waits, but a
// window of no length could not be used, so there it stays open for good.
uint64_t WindowEnd(const World& w, uint64_t now, int64_t worldMs)
{
    if (worldMs <= 0)
        return 0;
    if (w.TimeScale == 0)
        return UINT64_MAX;
    // A very small scale can round the length to 0; one millisecond at least keeps the window from
    // being closed at its start.
    return now + std::max<uint64_t>(ScaledMs(w, worldMs), 1);
}

// There is a software and a hardware switch, and either one alone turns the radio off.
bool RadioOn(const Adapter& a)
{
    return a.Radio && a.HardwareRadio;
}

int PluggedAdapterCount(const World& w)
{
    int count = 0;
    for (const Adapter& a : w.Adapters)
        count += a.Used && a.Plugged;
    return count;
}

// Turns a position in the list of plugged adapters into a slot: with slots 0 and 2 plugged, index
// 1 gives 2. Positions shift when an adapter is unplugged, so a slot is the steadier thing to
// keep.
int AdapterAtListIndex(const World& w, int index)
{
    if (index < 0)
        return -1;
    for (int i = 0; i < kMaxAdapters; ++i) {
        const Adapter& a = w.Adapters[i];
        // The decrement sits last so that it runs for plugged adapters only.
        if (a.Used && a.Plugged && index-- == 0)
            return i;
    }
    return -1;
}

// Brings the world up to now; nothing timed happens until this is called. For each adapter the
// order is association, authentication, loss of the network, lease, fixed address, so a link that
// has just been lost takes its planned lease with it. Unplugged adapters stand still, their due
// times included.
void AdvanceWorld(World& w, uint64_t now)
{
    for (Adapter& a : w.Adapters) {
        if (!a.Used || !a.Plugged)
            continue;
        Association& l = a.Link;
        // While zero configuration owns the adapter, its chosen network is joined again whenever
        // there is no link. Keys are not checked and no authentication is run.
        if (a.ZeroConfigOwns && a.ZeroConfigNetwork >= 0 && a.ZeroConfigNetwork < kMaxNetworks &&
            l.State == kLinkNone && RadioOn(a)) {
            const Network& n = w.Networks[a.ZeroConfigNetwork];
            if (n.Used && n.InRange) {
                JoinNetwork(l, n, a.ZeroConfigNetwork);
                l.EncStatus = n.Kind == Security::Open ? 1 : n.Kind == Security::Wep ? 0 : (n.Ciphers & kCipherBitAes) ? 6 : 4;
                l.MediaConnected = 1;
                ScheduleLease(w, a, now);
            }
        }
        if (a.DriverMode == Mode::Station && l.State == kLinkChecking && now >= l.DueAt)
            ResolveAssociation(w, a, now);
        if (l.AuthState == 1 && l.AuthDueAt && now >= l.AuthDueAt) {
            // Cleared so that the outcome is applied once, even if the result is itself 1.
            l.AuthDueAt = 0;
            // A refusal leaves the association standing and shows its code in AuthState; only 0
            // opens the medium and plans the lease.
            l.AuthState = l.AuthResult;
            if (l.AuthResult == 0) {
                l.MediaConnected = 1;
                ScheduleLease(w, a, now);
            }
        }
        // An index of -1 marks an IBSS or mesh of the adapter's own, which has no network that
        // could leave or change its signal.
        if (a.DriverMode != Mode::AccessPoint && (l.State == kLinkInfrastructure || l.State == kLinkAdHoc) &&
            l.NetworkIndex >= 0) {
            const Network& n = w.Networks[l.NetworkIndex];
            if (!n.Used || !n.InRange || n.Drop || !RadioOn(a))
                DropLink(w, a);
            else {
                l.Signal = n.Signal;
                if (n.Type == 0 && !l.WepMismatch) {
                    bool media = n.AdHocPeers > 0;
                    // Only the change from no peer to some peer plans a lease; without the second
                    // test each call would push the due time further back.
                    if (media && !l.MediaConnected)
                        ScheduleLease(w, a, now);
                    l.MediaConnected = media;
                }
            }
        }
        if (a.LeaseDueAt && now >= a.LeaseDueAt) {
            a.LeaseDueAt = 0;
            SetLease(w, a, now);
        }
        // The staged address takes effect here in one go, and it is here that the source changes.
        // Until then CurrentAddress still reports the old lease or address.
        if (a.FixedDueAt && now >= a.FixedDueAt) {
            a.FixedDueAt = 0;
            a.Source = IpSource::Fixed;
            std::memcpy(a.FixedIp, a.NextFixedIp, 16);
            std::memcpy(a.FixedMask, a.NextFixedMask, 16);
            std::memcpy(a.FixedGateway, a.NextFixedGateway, 16);
        }
    }
    // Runs after the loop because clients are judged by the access points' links, which the loop
    // may just have changed.
    UpdateApClients(w);
}

// ---- station -----------------------------------------------------------------------------

bool ConfigMatches(const StationConfig& c, const Network& n, bool* wepMismatch)
{
    *wepMismatch = false;
    // Shared by stations judging a network and by ApClientMatches, which passes the access point's
    // own configuration and the network its client looks for. For 802.1X it tells only whether the
    // offer fits; ServerVerdict judges the credentials.
    Kind k = RequestedKind(c);
    if (k.Sec != n.Kind)
        return false;
    int auth = c.AuthMode;
    switch (n.Kind) {
    case Security::Open:
        // Open system (0 or none sent) and the either-way mode 2 fit; mode 1 insists on shared
        // key, which an open network does not do.
        return auth <= 0 || auth == 2;
    case Security::Wep: {
        // A status sent for this link has to be the WEP one, 0. An older status is ignored.
        if (Sent(c, kSentEnc) && c.EncStatus != 0)
            return false;
        // Authentication 0 (or none sent) asks for open system, 1 for shared key, 2 takes either.
        bool shared = n.WepShared != 0;
        // Mode 0 against a shared-key network and mode 1 against an open-system one both fail;
        // mode 2 skips the test.
        if (auth != 2 && shared != (auth == 1))
            return false;
        int index = c.DefaultKey;
        // The key has to match in the same slot on both sides, since WEP frames carry the slot
        // number. The range is tested first because DefaultKey is used as an index.
        bool keyOk = index >= 0 && index < 4 && c.WepKeyLength[index] != 0 &&
                     c.WepKeyLength[index] == n.WepKeyLength[index] &&
                     std::memcmp(c.WepKeys[index], n.WepKeys[index], c.WepKeyLength[index]) == 0;
        if (keyOk)
            return true;
        // Shared-key authentication proves the key, so a wrong one is refused. Open system lets
        // the station in anyway, and the mismatch is reported for the caller to handle.
        if (shared)
            return false;
        *wepMismatch = true;
        return true;
    }
    case Security::Psk:
        return (n.Families & k.Family) && (n.Ciphers & k.Cipher) && StationKeyMatches(c, n);
    case Security::WpaNone:
        // WPA-None exists only in ad hoc networks and has no handshake: the 32-byte group key
        // itself is compared.
        return n.Type == 0 && (n.Ciphers & k.Cipher) && c.GroupKeyLength == 32 &&
               n.PskSet && std::memcmp(c.GroupKey, n.Psk, 32) == 0;
    case Security::Dot1x:
        // 802.1X off means no 802.1X.
        if (!c.Dot1x)
            return false;
        // Dynamic WEP has no WPA cipher bit, so the cipher test used for the other families would
        // reject it.
        if (k.Family == kFamilyWep8021X)
            return (n.Families & kFamilyWep8021X) != 0;
        return (n.Families & k.Family) && (n.Ciphers & k.Cipher);
    }
    return false;
}

// Returns the link to its idle values and removes the lease with it. Calling it without a link
// does no harm. A fixed address and the configurations are left as they are.
void DropLink(World& w, Adapter& a)
{
    (void)w;
    Association& l = a.Link;
    l.State = kLinkNone;
    l.Type = 1;
    l.NetworkIndex = -1;
    std::memset(l.Ssid, 0, sizeof l.Ssid);
    l.SsidLength = 0;
    std::memset(l.Bssid, 0, 6);
    l.MediaConnected = 0;
    l.WepMismatch = 0;
    l.Signal = 0;
    l.EncStatus = 1;
    l.AuthState = 0;
    l.AuthDueAt = 0;
    l.DueAt = 0;
    a.LeaseIp[0] = a.LeaseMask[0] = a.LeaseGateway[0] = '\0';
    // A lease planned for the old link must not come due on the next one.
    a.LeaseDueAt = 0;
}

// What was sent for one link counts only for that link.
void ForgetSentForLink(StationConfig& c)
{
    // Only the marks go; the values stay in the configuration. Readers therefore have to ask Sent
    // before they trust a field that counts per link.
    c.Sent = 0;
}

// Besides ending the link, this lifts the BSSID restriction from both configurations, so the next
// association may choose among all access points with the SSID.
void Disassociate(World& w, Adapter& a)
{
    DropLink(w, a);
    a.Pending.BssidSet = 0;
    a.Committed.BssidSet = 0;
    ForgetSentForLink(a.Pending);
}

// The copy comes first so that Committed keeps the marks of what was sent for this link, while
// Pending starts collecting for the next.
void CommitPending(Adapter& a)
{
    a.Committed = a.Pending;
    ForgetSentForLink(a.Pending);
}

// Starts an association without finishing it: ResolveAssociation does that from AdvanceWorld once
// DueAt is reached. The old link is dropped at once, so there is no link while checking.
void CommitAndAssociate(World& w, Adapter& a, uint64_t now)
{
    DropLink(w, a);
    CommitPending(a);
    a.Link.State = kLinkChecking;
    // No extra millisecond is needed here, since the checking state marks the wait. With no delay,
    // an AdvanceWorld call with the same now resolves it.
    a.Link.DueAt = now + ScaledMs(w, w.AssociationMs);
}

// Sets up a link that the adapter itself provides, for access point mode and for a new mesh. It is
// up immediately, with NetworkIndex left at -1. The length has to fit the link's Ssid field, as it
// is not checked here.
void StartAccessPoint(World& w, Adapter& a, const uint8_t* ssid, int length)
{
    // Has to precede the writes below, because it clears the same link fields.
    DropLink(w, a);
    CommitPending(a);
    Association& l = a.Link;
    l.State = kLinkInfrastructure;
    l.Type = a.DriverMode == Mode::Mesh ? 2 : 1;
    std::memcpy(l.Ssid, ssid, length);
    l.SsidLength = static_cast<uint8_t>(length);
    std::memcpy(l.Bssid, a.Mac, 6);
    l.MediaConnected = 1;
    l.Signal = 100;
    // Channel 6 serves when the choice is automatic or no usable channel is configured.
    l.Channel = a.AutoChannel || a.Committed.Channel <= 0 || a.Committed.Channel == 99 ? 6 : a.Committed.Channel;
    Kind k = RequestedKind(a.Committed);
    l.EncStatus = EncStatusOf(k);
    l.AuthMode = AuthModeOf(a.Committed, k);
}

// ---- clients of the own access point ----------------------------------------------------

namespace {
// An empty list contains nobody, so a filter switched on with no entries shuts out every client.
bool InStationList(const uint8_t (*list)[6], int count, const uint8_t mac[6])
{
    for (int i = 0; i < count; ++i)
        if (std::memcmp(list[i], mac, 6) == 0)
            return true;
    return false;
}
}  // namespace

// Decides from the present state alone whether a simulated client is connected. The client's Tries
// describes the network it looks for and is compared with what the adapter really offers.
bool ApClientMatches(const World& w, const ApClient& c)
{
    if (!c.Used || c.Adapter < 0 || c.Adapter >= kMaxAdapters || w.Asleep)
        return false;
    const Adapter& a = w.Adapters[c.Adapter];
    const Association& l = a.Link;
    const Network& n = c.Tries;
    if (!a.Used || !a.Plugged || a.Disabled || !RadioOn(a) || a.DriverMode != Mode::AccessPoint ||
        l.State != kLinkInfrastructure || l.SsidLength == 0 || l.SsidLength != n.SsidLength ||
        std::memcmp(l.Ssid, n.Ssid, n.SsidLength) != 0)
        return false;
    // Both filter types are allow lists, kept in separate arrays; other values let any address
    // through.
    if ((a.FilterType == 1 && !InStationList(a.LockedList, a.LockedCount, c.Mac)) ||
        (a.FilterType == 2 && !InStationList(a.FilterList, a.FilterCount, c.Mac)))
        return false;
    if (n.Kind == Security::Psk) {
        Kind k = RequestedKind(a.Committed);
        // The access point's key is read from ApKey, already derived, and not from the station key
        // fields that ConfigMatches would use.
        return k.Sec == Security::Psk && (n.Families & k.Family) && (n.Ciphers & k.Cipher) && a.ApKeySet &&
               n.PskSet && std::memcmp(a.ApKey, n.Psk, 32) == 0;
    }
    // Open and WEP as a station judges them; a WEP key that differs passes no traffic.
    bool wepMismatch = false;
    // Clients looking for 802.1X or WPA-None do not connect.
    return (n.Kind == Security::Open || n.Kind == Security::Wep) && ConfigMatches(a.Committed, n, &wepMismatch) &&
           !wepMismatch;
}

// Joined is worked out anew each time, so a client leaves as soon as a condition fails and comes
// back when it holds again.
void UpdateApClients(World& w)
{
    for (ApClient& c : w.ApClients)
        c.Joined = ApClientMatches(w, c);
}

// The null test protects ParseMac, which scans the text directly. The result is a slot, or -1 for
// a malformed or unknown address.
int FindApClient(const World& w, const char* mac)
{
    uint8_t address[6];
    if (!mac || !ParseMac(mac, address))
        return -1;
    for (int i = 0; i < kMaxApClients; ++i)
        if (w.ApClients[i].Used && std::memcmp(w.ApClients[i].Mac, address, 6) == 0)
            return i;
    return -1;
}

// Joins a scanned mesh with this ID, or starts one when none is found. The ID takes the place of
// the SSID in the link. The length must fit the link's Ssid field.
void StartOrJoinMesh(World& w, Adapter& a, const uint8_t* id, int length, uint64_t now)
{
    int found = -1;
    for (int i = 0; i < kMaxNetworks && found < 0; ++i) {
        const Network& n = w.Networks[i];
        // The lengths are compared first, so memcmp stays within the stored ID and a mere prefix
        // does not match.
        if (n.Used && n.InRange && n.Seen && n.Type == 2 && std::strlen(n.MeshId) == static_cast<size_t>(length) &&
            std::memcmp(n.MeshId, id, length) == 0)
            found = i;
    }
    if (found < 0 || w.Asleep) {
        StartAccessPoint(w, a, id, length);  // a mesh of our own
        return;
    }
    DropLink(w, a);
    CommitPending(a);
    // The mesh's key is the one QV_AP_SetPassphrase gave, a pass phrase derived with the ID.
    const Network& n = w.Networks[found];
    // The ID is the salt of the derivation, so the key has to be derived again for each mesh.
    // Without a pass phrase the key already in ApKey is used.
    if (a.ApPassphrase[0]) {
        DerivePsk(a.ApPassphrase, std::strlen(a.ApPassphrase), id, length, a.ApKey);
        a.ApKeySet = 1;
    }
    Kind k = RequestedKind(a.Committed);
    bool matches = k.Sec == n.Kind &&
                   (n.Kind == Security::Open ||
                    (n.Kind == Security::Psk && (n.Ciphers & k.Cipher) && a.ApKeySet && n.PskSet &&
                     std::memcmp(a.ApKey, n.Psk, 32) == 0));
    // A refusal does not fall back to an own mesh: the adapter stays without a link, with its
    // pending settings already committed.
    if (!matches || n.Refuse)
        return;  // the mesh does not take us: no link
    Association& l = a.Link;
    JoinNetwork(l, n, found);
    l.State = kLinkInfrastructure;
    // JoinNetwork has copied the network's SSID; the mesh ID asked for replaces it.
    std::memcpy(l.Ssid, id, length);
    l.SsidLength = static_cast<uint8_t>(length);
    l.MediaConnected = 1;
    l.EncStatus = EncStatusOf(k);
    l.AuthMode = AuthModeOf(a.Committed, k);
    ScheduleLease(w, a, now);
}

// Seen is the condition for joining in ResolveAssociation and StartOrJoinMesh. It lasts until
// NetworkLeft clears it.
void MarkScanned(World& w)
{
    for (Network& n : w.Networks)
        if (n.Used && n.InRange)
            n.Seen = 1;
}

// Returns the number of networks in range even when it exceeds capacity, so a caller can tell that
// the buffer was too small. Only the first capacity entries are written.
int BuildSurvey(const World& w, const Adapter& a, SiteSurveyEntry* out, int capacity)
{
    if (!RadioOn(a) || w.Asleep)
        return 0;
    int count = 0;
    for (const Network& n : w.Networks) {
        if (!n.Used || !n.InRange)
            continue;
        if (count < capacity) {
            SiteSurveyEntry& e = out[count];
            std::memset(&e, 0, sizeof e);
            e.NetworkType = n.Type;
            // A hidden network keeps its entry and only its SSID stays blank; the BSSID still
            // identifies it.
            if (n.Type == 2 && n.MeshId[0])
                std::memcpy(e.Ssid, n.MeshId, std::strlen(n.MeshId));  // a mesh shows its ID
            else if (!n.Hidden)
                std::memcpy(e.Ssid, n.Ssid, n.SsidLength);
            std::memcpy(e.Bssid, n.Bssid, 6);
            e.Signal = n.Signal;
            e.Channel = n.Channel;
            e.Privacy = n.SurveyPrivacySet ? n.SurveyPrivacy : n.Kind != Security::Open;
            e.WirelessMode = n.WirelessMode;
            uint32_t pairwise = 0;
            if (n.Ciphers & kCipherBitTkip)
                pairwise |= kSurveyCipherTkip;
            if (n.Ciphers & kCipherBitAes)
                pairwise |= kSurveyCipherAes;
            switch (n.Kind) {
            case Security::Open:
                break;
            case Security::Wep:
                // A 13-byte key is WEP-104; other lengths are reported as WEP-40.
                e.PairwiseCipher = e.GroupCipher = n.WepKeyLength[n.WepIndex] == 13 ? kSurveyCipherWep104 : kSurveyCipherWep40;
                break;
            case Security::Psk:
            case Security::Dot1x:
            case Security::WpaNone:
                // Applies only when dynamic WEP is the sole family. A network that also offers WPA
                // or WPA2 is described by those instead.
                if (n.Kind == Security::Dot1x && n.Families == kFamilyWep8021X) {
                    e.PairwiseCipher = e.GroupCipher = kSurveyCipherWep104;
                    break;
                }
                e.SecurityInfo = 0x2;
                e.PairwiseCipher = pairwise;
                // Broadcasts have to be readable by all stations, so a network with both ciphers
                // uses TKIP for the group while its pairwise set lists both.
                e.GroupCipher = (n.Ciphers & kCipherBitTkip) ? kSurveyCipherTkip : kSurveyCipherAes;
                if (n.Kind != Security::WpaNone) {
                    bool psk = n.Kind == Security::Psk;
                    if (n.Families & kFamilyWpa) {
                        e.KeyManagement |= psk ? kSurveyKeyMgmtWpaPsk : kSurveyKeyMgmtWpa8021X;
                        // Combinations are the families crossed with the ciphers: WPA and WPA2
                        // with TKIP and AES set all four bits.
                        e.OfferedCombos |= ((n.Ciphers & kCipherBitTkip) ? kSurveyComboWpaTkip : 0) |
                                           ((n.Ciphers & kCipherBitAes) ? kSurveyComboWpaAes : 0);
                    }
                    if (n.Families & kFamilyWpa2) {
                        e.KeyManagement |= psk ? kSurveyKeyMgmtWpa2Psk : kSurveyKeyMgmtWpa28021X;
                        e.OfferedCombos |= ((n.Ciphers & kCipherBitTkip) ? kSurveyComboWpa2Tkip : 0) |
                                           ((n.Ciphers & kCipherBitAes) ? kSurveyComboWpa2Aes : 0);
                    }
                }
                break;
            }
        }
        // Stands outside the capacity test so that entries which did not fit are still counted.
        ++count;
    }
    return count;
}

// ---- addresses ---------------------------------------------------------------------------

void SetLease(World& w, Adapter& a, uint64_t now)
{
    (void)now;
    const Network* n = LinkNetwork(w, a);
    // No network, no DHCP prefix or no medium means no answer, and an older lease is emptied too.
    if (!n || !n->DhcpPrefix[0] || !a.Link.MediaConnected) {
        a.LeaseIp[0] = a.LeaseMask[0] = a.LeaseGateway[0] = '\0';
        return;
    }
    char text[40];
    // The last number is 100 plus the adapter's slot, so slot 2 gets 102 and adapters on one
    // network do not collide. The gateway defaults to host 1 of the same prefix.
    std::snprintf(text, sizeof text, "%s.%d", n->DhcpPrefix, 100 + AdapterIndex(w, a));
    CopyText(a.LeaseIp, sizeof a.LeaseIp, text);
    std::snprintf(text, sizeof text, "%s.1", n->DhcpPrefix);
    CopyText(a.LeaseGateway, sizeof a.LeaseGateway, n->Gateway[0] ? n->Gateway : text);
    CopyText(a.LeaseMask, sizeof a.LeaseMask, n->Mask[0] ? n->Mask : "255.255.255.0");
}

// Stages the address and lets AdvanceWorld apply it when FixedIpMs has passed. That call also
// moves everything else in the world up to now.
void SetFixedAddress(World& w, Adapter& a, const char* ip, const char* mask, const char* gateway, uint64_t now)
{
    CopyText(a.NextFixedIp, sizeof a.NextFixedIp, ip);
    CopyText(a.NextFixedMask, sizeof a.NextFixedMask, mask);
    CopyText(a.NextFixedGateway, sizeof a.NextFixedGateway, gateway);
    a.FixedDueAt = now + ScaledMs(w, w.FixedIpMs);
    AdvanceWorld(w, now);  // at once without a delay
}

void CurrentAddress(const Adapter& a, char ip[16], char mask[16], char gateway[16])
{
    // The order is fixed address, then lease, then none. With none the gateway is empty, while
    // address and mask read as zeros.
    if (a.Source == IpSource::Fixed) {
        CopyText(ip, 16, a.FixedIp);
        CopyText(mask, 16, a.FixedMask);
        CopyText(gateway, 16, a.FixedGateway);
    } else if (a.LeaseIp[0]) {
        CopyText(ip, 16, a.LeaseIp);
        CopyText(mask, 16, a.LeaseMask);
        CopyText(gateway, 16, a.LeaseGateway);
    } else {
        CopyText(ip, 16, "0.0.0.0");
        CopyText(mask, 16, "0.0.0.0");
        CopyText(gateway, 16, "");
    }
}

// Strict check for four decimal numbers of 0 to 255 with single dots. Null, blanks and trailing
// text fail.
bool IsDottedQuad(const char* text)
{
    if (!text)
        return false;
    int parts = 0;
    const char* p = text;
    while (parts < 4) {
        int digits = 0, value = 0;
        const char* start = p;
        // Reads up to four digits so that a fourth is noticed and refused below, while value stays
        // at 9999 or less and cannot overflow.
        while (std::isdigit(static_cast<unsigned char>(*p)) && digits < 4) {
            value = value * 10 + (*p++ - '0');
            ++digits;
        }
        // A lone "0" passes but "01" does not, since some parsers read a leading zero as octal.
        if (digits == 0 || digits > 3 || value > 255 || (digits > 1 && *start == '0'))
            return false;
        ++parts;
        // At the end of a short text such as "1.2" this sees the terminator and returns, so
        // nothing after it is read.
        if (parts < 4 && *p++ != '.')
            return false;
    }
    return *p == '\0';
}

// ---- air and adapters --------------------------------------------------------------------

int FindNetwork(const World& w, const uint8_t bssid[6])
{
    // Networks that are out of range are found as well.
    for (int i = 0; i < kMaxNetworks; ++i)
        if (w.Networks[i].Used && std::memcmp(w.Networks[i].Bssid, bssid, 6) == 0)
            return i;
    return -1;
}

// The slot stays in use, so the network can come back, but it then needs a new scan to be joined.
// Links on it drop now and not at the next AdvanceWorld.
void NetworkLeft(World& w, int index)
{
    if (index < 0 || index >= kMaxNetworks)
        return;
    w.Networks[index].InRange = 0;
    w.Networks[index].Seen = 0;
    for (Adapter& a : w.Adapters)
        if (a.Used && a.Link.NetworkIndex == index)
            DropLink(w, a);
}

namespace {

constexpr uint32_t kDeviceArrival = 0x8000;
constexpr uint32_t kDeviceRemoval = 0x8004;

void RaiseNotice(World& w, uint8_t kind, uint32_t event, bool deliver, const char* name)
{
    // The events form a ring in which the newest overwrites the oldest. The number is raised
    // before it is stored, so the first event is 1 and a cleared slot, with 0, is recognisable as
    // empty.
    DeviceEvent& e = w.DeviceEvents[w.DeviceEventSequence % kMaxDeviceEvents];
    std::memset(&e, 0, sizeof e);
    e.Sequence = ++w.DeviceEventSequence;
    e.Kind = kind;
    e.Event = event;
    e.Deliver = deliver;
    CopyText(e.Name, sizeof e.Name, name);
}

// The device the library drives is gone: its link and WPS run end, and the library has to
// initialise it again.
void LoseDevice(World& w, Adapter& a)
{
    DropLink(w, a);
    a.Wps.Active = 0;
    // A counter rather than a flag, so that a removal and a return between two looks at it still
    // show.
    ++a.PlugGeneration;
}

// Checks the range before the slot is touched, so callers may pass an index straight through.
Adapter* UsedAdapter(World& w, int adapter)
{
    return adapter >= 0 && adapter < kMaxAdapters && w.Adapters[adapter].Used ? &w.Adapters[adapter] : nullptr;
}

}  // namespace

// Asking for the state the adapter already has does nothing and raises no notice. On removal the
// link is gone before the notice appears.
void PlugAdapter(World& w, int adapter, bool plugged, bool deliver)
{
    Adapter* a = UsedAdapter(w, adapter);
    if (!a || (a->Plugged != 0) == plugged)
        return;
    a->Plugged = plugged;
    if (!plugged)
        LoseDevice(w, *a);
    RaiseNotice(w, kNoticeDevice, plugged ? kDeviceArrival : kDeviceRemoval, deliver, a->Name);
}

void DisableAdapter(World& w, int adapter, bool disabled, bool deliver)
{
    Adapter* a = UsedAdapter(w, adapter);
    if (!a || (a->Disabled != 0) == disabled)
        return;
    a->Disabled = disabled;
    if (disabled)
        LoseDevice(w, *a);
    // An unplugged adapter changes its setting silently, as there is no device whose arrival or
    // removal could be announced.
    if (a->Plugged)
        RaiseNotice(w, kNoticeDevice, disabled ? kDeviceRemoval : kDeviceArrival, deliver, a->Name);
}

// Ends links and WPS runs but leaves PlugGeneration alone: sleep alone does not make the devices
// new. False when already asleep.
bool Suspend(World& w, bool deliver)
{
    if (w.Asleep)
        return false;
    w.Asleep = 1;
    for (Adapter& a : w.Adapters)
        if (a.Used) {
            DropLink(w, a);
            a.Wps.Active = 0;
        }
    RaiseNotice(w, kNoticePower, kPowerSuspend, deliver, "");
    return true;
}

// Waking does not restore links. With reenumerate the adapters count as plugged in anew, so their
// generation rises; disabled ones get that too, but no arrival notice.
bool Resume(World& w, bool reenumerate, bool deliver)
{
    if (!w.Asleep)
        return false;
    w.Asleep = 0;
    RaiseNotice(w, kNoticePower, kPowerResumeAutomatic, deliver, "");
    RaiseNotice(w, kNoticePower, kPowerResumeSuspend, deliver, "");
    if (reenumerate)
        for (Adapter& a : w.Adapters)
            if (a.Used && a.Plugged) {
                ++a.PlugGeneration;
                if (!a.Disabled)
                    RaiseNotice(w, kNoticeDevice, kDeviceArrival, deliver, a.Name);
            }
    return true;
}

// A suspend that was asked for and refused: both notices are raised, while links and the sleep
// state do not change.
bool VetoSuspend(World& w, bool deliver)
{
    if (w.Asleep)
        return false;
    RaiseNotice(w, kNoticePower, kPowerQuerySuspend, deliver, "");
    RaiseNotice(w, kNoticePower, kPowerQuerySuspendFailed, deliver, "");
    return true;
}

// Changes one of the two switches. Switching off drops the link at once; switching on does not
// bring it back.
void SetRadio(World& w, Adapter& a, bool software, bool on)
{
    (software ? a.Radio : a.HardwareRadio) = on;
    if (!RadioOn(a))
        DropLink(w, a);
}

// ---- WPS ---------------------------------------------------------------------------------

bool PinChecksumValid(const char* pin)
{
    // Digits are weighted 3, 1, 3, 1 and so on, and the sum must end in 0: 12345670 gives
    // 3+2+9+4+15+6+21+0 = 60. A short string fails at its terminator, before anything beyond it is
    // read.
    int sum = 0;
    for (int i = 0; i < 8; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(pin[i])))
            return false;
        sum += (pin[i] - '0') * (i % 2 == 0 ? 3 : 1);
    }
    return sum % 10 == 0;
}

// Takes the first item of a comma-separated script into out; false when it is empty.
bool TakeScriptItem(char* script, char* out, size_t size)
{
    // Cuts the item out of the script in place: "a,b" yields "a" and leaves "b". An empty item
    // before a comma still counts as taken. Size must be at least 1.
    if (!script[0])
        return false;
    char* comma = std::strchr(script, ',');
    size_t n = comma ? static_cast<size_t>(comma - script) : std::strlen(script);
    // An item that is too long is cut in out, but it is removed from the script whole.
    size_t copy = std::min(n, size - 1);
    std::memcpy(out, script, copy);
    out[copy] = '\0';
    // Source and target overlap, which memmove allows and memcpy does not. The extra byte is the
    // terminator.
    if (comma)
        std::memmove(script, comma + 1, std::strlen(comma + 1) + 1);
    else
        script[0] = '\0';
    return true;
}

// Gives 1 with an address in ip, -1 for a scripted "none" and 0 when the script is used up; ip is
// written only for 1.
int NextScriptedIp(Adapter& a, char ip[16])
{
    char item[32];
    if (!TakeScriptItem(a.IpScript, item, sizeof item))
        return 0;
    if (std::strcmp(item, "none") == 0)
        return -1;
    CopyText(ip, 16, item);
    return 1;
}

void GeneratePin(World& w, char pin[9])
{
    char scripted[9];
    // A scripted PIN goes first and is used as it stands, without a checksum test; the buffer
    // limits it to eight characters.
    if (TakeScriptItem(w.PinScript, scripted, sizeof scripted)) {
        std::memset(pin, 0, 9);
        std::memcpy(pin, scripted, std::strlen(scripted));
        // Kept for PollWps, where a network with WpsPinIsLast expects the PIN generated last.
        std::memcpy(w.LastPin, pin, 9);
        return;
    }
    uint32_t value = NextRandom(w) % 10000000u;
    int sum = 0;
    // Filled from the right, so that small values get leading zeros and the PIN keeps its length.
    for (int i = 6; i >= 0; --i) {
        pin[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    for (int i = 0; i < 7; ++i)
        sum += (pin[i] - '0') * (i % 2 == 0 ? 3 : 1);
    // The digit that lifts the weighted sum to a multiple of 10: 1234568 sums to 63 and gets 7.
    // The outer remainder turns 10 into 0 when the sum already fits.
    pin[7] = static_cast<char>('0' + (10 - sum % 10) % 10);
    pin[8] = '\0';
    std::memcpy(w.LastPin, pin, 9);
}

// Replaces any earlier run together with its credential. PollWps then derives progress from
// StartedAt. A pin, when given, must have eight readable bytes.
void StartWps(World& w, Adapter& a, int method, bool pbc, const char* pin, uint64_t now)
{
    (void)w;
    WpsRun& r = a.Wps;
    std::memset(&r, 0, sizeof r);
    r.Active = 1;
    r.Method = method;
    r.Pbc = pbc;
    if (pin)
        std::memcpy(r.Pin, pin, 8);
    r.StartedAt = now;
    r.NetworkIndex = -1;
}

int PbcNetworksInWindow(const World& w, const Adapter& a, uint64_t now)
{
    (void)a;
    // Counts access points whose button window is still open; PollWps goes on only when there is
    // exactly one.
    int count = 0;
    for (const Network& n : w.Networks)
        count += n.Used && n.InRange && n.Wps && n.PbcUntil > now;
    return count;
}

// Works out the run's progress from the time elapsed since StartWps. It returns true only when a
// credential is delivered; otherwise status tells the stage and name the access point in hand, if
// any.
bool PollWps(World& w, Adapter& a, uint64_t now, WpsCredential* cred, uint32_t* status, char name[33])
{
    WpsRun& r = a.Wps;
    *status = 0;
    std::memset(name, 0, 33);
    if (!r.Active)
        return false;
    // A finished run answers each further poll with the stored credential until it is stopped or
    // restarted.
    if (r.Done) {
        *cred = r.Credential;
        *status = 13;
        return true;
    }
    if (r.Method >= 100)
        return false;  // a Wi-Fi Direct run: its peers answer it
    uint64_t step = ScaledMs(w, w.WpsStepMs);
    // Whole steps since the start: 350 ms at 100 ms a step is 3. With no step time, 1000 lies
    // beyond the last stage, so the run finishes on its first poll. An earlier now than StartedAt
    // would wrap around.
    uint64_t steps = step ? (now - r.StartedAt) / step : 1000;
    if (steps == 0 || !RadioOn(a))
        return false;
    // The access point in hand and whether it will pair.
    int target = -1;
    bool pairs = false;
    if (r.Pbc) {
        // Two open windows at once are a push-button overlap: the right access point cannot be
        // told, so none is chosen and the survey status remains.
        if (PbcNetworksInWindow(w, a, now) == 1)
            for (int i = 0; i < kMaxNetworks && target < 0; ++i) {
                const Network& n = w.Networks[i];
                if (n.Used && n.InRange && n.Wps && n.PbcUntil > now)
                    target = i;
            }
        pairs = target >= 0;
    } else {
        for (int i = 0; i < kMaxNetworks; ++i) {
            const Network& n = w.Networks[i];
            if (!n.Used || !n.InRange || !n.Wps)
                continue;
            const char* expected = n.WpsPinIsLast ? w.LastPin : n.WpsPin;
            bool right = expected[0] && std::strncmp(expected, r.Pin, 8) == 0;
            // The first WPS network is held as a fallback for a wrong PIN, but one whose PIN is
            // right replaces it wherever it stands in the table.
            if (right || target < 0) {
                target = i;
                pairs = right;
            }
            if (right)
                break;
        }
    }
    if (target < 0) {
        *status = 1;
        return false;
    }
    const Network& n = w.Networks[target];
    // The SSID carries no terminator; the cleared 33-byte buffer provides one for up to 32
    // characters.
    std::memcpy(name, n.Ssid, n.SsidLength);
    if (pairs) {
        // Steps 1 to 13 are themselves the status. At 100 ms a step, a poll after 500 ms reports 5
        // and one after 1400 ms delivers the credential.
        if (steps < 14) {
            *status = steps == 1 ? 1 : static_cast<uint32_t>(steps);
            if (steps == 1)
                std::memset(name, 0, 33);
            return false;
        }
        r.Done = 1;
        r.NetworkIndex = target;
        // Stored in the run, so later polls return the same credential even if the network's
        // settings change.
        CredentialOf(n, r.Credential);
        *cred = r.Credential;
        *status = 13;
        return true;
    }
    // A wrong PIN: the exchange stops after M4 and the run goes back to the survey.
    static const uint32_t cycle[] = {1, 2, 3, 4, 5, 6, 100};
    *status = cycle[(steps - 1) % 7];
    // Steps 1 to 6 report their own number, step 7 reports 100 and step 8 is back at 1. The survey
    // stage has no access point in hand, so it shows no name.
    if (*status == 1)
        std::memset(name, 0, 33);
    return false;
}

// ---- call record and faults --------------------------------------------------------------

void RecordCall(World& w, const char* text, uint32_t thread, uint32_t process, uint64_t now)
{
    // A ring of the latest kMaxCalls entries. Here the number is stored before it is raised, so
    // the first call is 0, unlike the device events.
    CallEntry& e = w.Calls[w.CallSequence % kMaxCalls];
    e.Sequence = w.CallSequence;
    e.TimeMs = now;
    e.ThreadId = thread;
    e.ProcessId = process;
    CopyText(e.Text, sizeof e.Text, text);
    ++w.CallSequence;
}

namespace {

// Finds scripts that are used up as well; FindFault adds the test for steps that remain.
Fault* NamedFault(World& w, const char* function)
{
    for (Fault& f : w.Faults)
        if (f.Function[0] && std::strncmp(f.Function, function, sizeof f.Function) == 0)
            return &f;
    return nullptr;
}

// Room for n more bytes of step texts: the texts of live steps are packed to the front.
bool MakeFaultTextRoom(World& w, size_t n)
{
    // New texts are only appended, so the texts of finished steps stay as gaps until this limit
    // forces a packing.
    if (w.FaultTextUsed + n <= sizeof w.FaultText)
        return true;
    std::string packed;
    // Starting at Current leaves out the steps already used, whose texts are thereby given up.
    for (Fault& f : w.Faults)
        for (int i = f.Current; i < f.StepCount; ++i) {
            FaultStep& step = f.Steps[i];
            // The texts are gathered in a separate string because their order in the pool need not
            // follow the fault slots; moving them in place could overwrite one not yet read.
            std::string text(w.FaultText + step.OutputsAt, step.OutputsLength);
            step.OutputsAt = static_cast<uint32_t>(packed.size());
            packed += text;
        }
    std::memcpy(w.FaultText, packed.data(), packed.size());
    w.FaultTextUsed = static_cast<uint32_t>(packed.size());
    // If it still does not fit, the pool is packed and consistent all the same, and the live steps
    // keep their texts.
    return w.FaultTextUsed + n <= sizeof w.FaultText;
}

}  // namespace

Fault* FindFault(World& w, const char* function)
{
    Fault* f = NamedFault(w, function);
    return f && f->Current < f->StepCount ? f : nullptr;
}

// The name and the Released count are kept on purpose, because a blocked call may still depend on
// them.
void ClearFault(Fault& f)
{
    f.StepCount = 0;
    f.Current = 0;
}

std::string AddFaultStep(World& w, const char* function, bool append, int mode, int count, int value,
                         const std::string& outputs)
{
    // Returns "" on success, otherwise the reason. The length must be below the field size, not
    // equal to it, since strcpy later writes the terminator too.
    if (!function || !*function || std::strlen(function) >= sizeof(Fault::Function))
        return "bad function name";
    if (mode < kFaultNone || mode > kFaultBlock)
        return "bad fault mode";
    std::string error = CheckOutputs(function, outputs);
    if (!error.empty())
        return error;
    // Slots are tried in this order: the function's own, an unnamed one, then one whose steps are
    // used up. Up to here an error leaves the world unchanged.
    Fault* f = NamedFault(w, function);
    // A spent script keeps its name while a blocked call may still wait on it: take unnamed first.
    for (int i = 0; !f && i < kMaxFaults; ++i)
        if (!w.Faults[i].Function[0])
            f = &w.Faults[i];
    for (int i = 0; !f && i < kMaxFaults; ++i)
        if (w.Faults[i].Current >= w.Faults[i].StepCount)
            f = &w.Faults[i];
    if (!f)
        return "no room for another fault";
    if (std::strncmp(f->Function, function, sizeof f->Function) != 0) {
        // Carried over when the slot changes its function: TakeFaultStep hands this count to
        // calls, and restarting it at 0 would upset one that still compares against it.
        uint32_t released = f->Released;
        std::memset(f, 0, sizeof *f);
        std::strcpy(f->Function, function);
        f->Released = released;
    }
    // A used-up script is restarted even when appending; otherwise its finished steps would go on
    // filling the array.
    if (!append || f->Current >= f->StepCount)
        ClearFault(*f);
    if (f->StepCount == kMaxFaultSteps)
        return "no room for another step";
    // Has to come before the step is added and FaultTextUsed is read: packing moves the end of the
    // pool and would treat a half-filled step as live.
    if (!MakeFaultTextRoom(w, outputs.size()))
        return "no room for the outputs text";
    FaultStep& step = f->Steps[f->StepCount++];
    step.Mode = mode;
    // -1 means without limit, since TakeFaultStep counts down positive values only.
    step.Count = count <= 0 ? -1 : count;
    step.Value = value;
    step.OutputsAt = w.FaultTextUsed;
    step.OutputsLength = static_cast<uint32_t>(outputs.size());
    std::memcpy(w.FaultText + w.FaultTextUsed, outputs.data(), outputs.size());
    w.FaultTextUsed += step.OutputsLength;
    return "";
}

// Gives the action for one call and uses up one application of the step. Without a live script the
// default action is returned.
FaultAction TakeFaultStep(World& w, const char* function)
{
    FaultAction action;
    Fault* f = FindFault(w, function);
    if (!f)
        return action;
    FaultStep& step = f->Steps[f->Current];
    action.Mode = step.Mode;
    action.Value = step.Value;
    action.Released = f->Released;
    // The text is copied out, so a later packing of the pool cannot change it under the caller.
    action.Outputs.assign(w.FaultText + step.OutputsAt, step.OutputsLength);
    // A count of 2 falls to 1 on the first call and to 0 on the second, which moves the script on.
    // An unlimited step stays until the script is replaced or cleared.
    if (step.Count > 0 && --step.Count == 0)
        ++f->Current;  // this call is the last one the step applies to
    return action;
}

// ---- texts -------------------------------------------------------------------------------

std::string TrimText(const std::string& text)
{
    // For text of nothing but white space b reaches e, and the result is empty.
    size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1])))
        --e;
    return text.substr(b, e - b);
}

std::string QuoteText(const uint8_t* bytes, size_t length)
{
    std::string out = "\"";
    char hex[8];
    for (size_t i = 0; i < length; ++i) {
        uint8_t b = bytes[i];
        // Quotes and backslashes are escaped along with unprintable bytes, so the end of the text
        // stays unambiguous: a line feed appears as \x0A.
        if (b >= 0x20 && b < 0x7F && b != '"' && b != '\\') {
            out += static_cast<char>(b);
        } else {
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        }
    }
    return out + "\"";
}

std::string QuoteCString(const char* text, size_t maxLength)
{
    // Unquoted, so that a null pointer differs from the text "NULL".
    if (!text)
        return "NULL";
    size_t n = 0;
    // The limit is tested before the byte is read, so a field filled without a terminator is
    // handled.
    while (n < maxLength && text[n])
        ++n;
    return QuoteText(reinterpret_cast<const uint8_t*>(text), n);
}

std::string HexBytes(const uint8_t* bytes, size_t length)
{
    if (!bytes)
        return "NULL";
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

std::string MacText(const uint8_t mac[6])
{
    char text[18];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    return text;
}

// Takes six hex numbers of one or two digits, separated by colons or by hyphens throughout. On
// failure mac is left unchanged.
bool ParseMac(const char* text, uint8_t mac[6])
{
    unsigned v[6];
    // Catches trailing text: any character after the sixth number makes a seventh conversion, and
    // the count is no longer 6.
    char tail;
    if (std::sscanf(text, "%2x:%2x:%2x:%2x:%2x:%2x%c", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &tail) != 6 &&
        std::sscanf(text, "%2x-%2x-%2x-%2x-%2x-%2x%c", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &tail) != 6)
        return false;
    for (int i = 0; i < 6; ++i)
        mac[i] = static_cast<uint8_t>(v[i]);
    return true;
}

// ---- SHA-1 and PBKDF2 --------------------------------------------------------------------

namespace {

// A running hash. Used is the fill of Block and stays below 64 between calls; Bytes counts the
// whole input for the length field at the end.
struct Sha1State
{
    uint32_t H[5];
    uint8_t Block[64];
    size_t Used;
    uint64_t Bytes;
};

// n must be 1 to 31, as a shift by 32 would be undefined.
uint32_t Rotl(uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

// Mixes one full block into H. The words are read big-endian whatever the machine's byte order;
// resetting Used is left to the caller.
void Sha1Block(Sha1State& s)
{
    uint32_t m[80];
    for (int i = 0; i < 16; ++i)
        m[i] = uint32_t(s.Block[4 * i]) << 24 | uint32_t(s.Block[4 * i + 1]) << 16 | uint32_t(s.Block[4 * i + 2]) << 8 |
               s.Block[4 * i + 3];
    for (int i = 16; i < 80; ++i)
        m[i] = Rotl(m[i - 3] ^ m[i - 8] ^ m[i - 14] ^ m[i - 16], 1);
    uint32_t a = s.H[0], b = s.H[1], c = s.H[2], d = s.H[3], e = s.H[4];
    for (int i = 0; i < 80; ++i) {
        uint32_t f, k;
        if (i < 20)
            f = (b & c) | (~b & d), k = 0x5A827999;
        else if (i < 40)
            f = b ^ c ^ d, k = 0x6ED9EBA1;
        else if (i < 60)
            f = (b & c) | (b & d) | (c & d), k = 0x8F1BBCDC;
        else
            f = b ^ c ^ d, k = 0xCA62C1D6;
        uint32_t t = Rotl(a, 5) + f + e + k + m[i];
        e = d, d = c, c = Rotl(b, 30), b = a, a = t;
    }
    s.H[0] += a, s.H[1] += b, s.H[2] += c, s.H[3] += d, s.H[4] += e;
}

void Sha1Start(Sha1State& s)
{
    s = {{0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0}, {}, 0, 0};
}

void Sha1Add(Sha1State& s, const uint8_t* data, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        s.Block[s.Used++] = data[i];
        if (s.Used == 64) {
            Sha1Block(s);
            s.Used = 0;
        }
    }
    s.Bytes += length;
}

void Sha1End(Sha1State& s, uint8_t out[20])
{
    // Taken before the padding, because Sha1Add counts padding bytes as well.
    uint64_t bits = s.Bytes * 8;
    uint8_t pad = 0x80;
    Sha1Add(s, &pad, 1);
    uint8_t zero = 0;
    // Leaves exactly 8 bytes for the length: 3 bytes of data plus the marker need 52 zeros. With
    // 60 bytes the zeros run over into a second block, which the loop handles as Sha1Add wraps
    // Used.
    while (s.Used != 56)
        Sha1Add(s, &zero, 1);
    uint8_t length[8];
    for (int i = 0; i < 8; ++i)
        length[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
    // These 8 bytes fill the block and so trigger the last mixing; only after that is H the
    // digest.
    Sha1Add(s, length, 8);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j)
            out[4 * i + j] = static_cast<uint8_t>(s.H[i] >> (24 - 8 * j));
}

// HMAC-SHA1 with the key's inner and outer states prepared once.
struct Hmac
{
    Sha1State Inner, Outer;
    Hmac(const uint8_t* key, size_t length)
    {
        uint8_t k[64] = {}, pad[64];
        // HMAC keys longer than a block are replaced by their digest; shorter ones are filled up
        // with zeros.
        if (length > 64) {
            Sha1State s;
            Sha1Start(s);
            Sha1Add(s, key, length);
            Sha1End(s, k);
        } else {
            std::memcpy(k, key, length);
        }
        for (int i = 0; i < 64; ++i)
            pad[i] = k[i] ^ 0x36;
        Sha1Start(Inner);
        Sha1Add(Inner, pad, 64);
        for (int i = 0; i < 64; ++i)
            pad[i] = k[i] ^ 0x5C;
        Sha1Start(Outer);
        Sha1Add(Outer, pad, 64);
    }
    void Mac(const uint8_t* data, size_t length, uint8_t out[20]) const
    {
        // Working on copies keeps the prepared states reusable and saves hashing both pads for
        // each message, which counts in DerivePsk's 8192 calls.
        Sha1State s = Inner;
        Sha1Add(s, data, length);
        uint8_t inner[20];
        Sha1End(s, inner);
        s = Outer;
        Sha1Add(s, inner, 20);
        // out is written only after data has been read, so both may be the same buffer, as in
        // DerivePsk.
        Sha1End(s, out);
    }
};

}  // namespace

void Sha1(const uint8_t* data, size_t length, uint8_t out[20])
{
    Sha1State s;
    Sha1Start(s);
    Sha1Add(s, data, length);
    Sha1End(s, out);
}

// PBKDF2 with HMAC-SHA1 and 4096 rounds, as WPA derives its key from pass phrase and SSID. The
// pass phrase length is not checked here.
void DerivePsk(const char* passphrase, size_t length, const uint8_t* ssid, size_t ssidLength, uint8_t out[32])
{
    Hmac h(reinterpret_cast<const uint8_t*>(passphrase), length);
    // Keeps the SSID and the four-byte block number within the 36 bytes of salt.
    ssidLength = std::min<size_t>(ssidLength, 32);
    // One block yields 20 bytes, so two are needed for 32: the first is used whole and the second
    // gives 12.
    for (uint32_t block = 1; block <= 2; ++block) {
        uint8_t salt[36], u[20], t[20];
        std::memcpy(salt, ssid, ssidLength);
        // The block number follows the SSID as a big-endian 32-bit value.
        salt[ssidLength] = 0, salt[ssidLength + 1] = 0, salt[ssidLength + 2] = 0;
        salt[ssidLength + 3] = static_cast<uint8_t>(block);
        h.Mac(salt, ssidLength + 4, u);
        std::memcpy(t, u, 20);
        // Starts at 1 because the HMAC of the salt was already the first round. Each round hashes
        // the one before, and t collects the exclusive or of them all.
        for (int i = 1; i < 4096; ++i) {
            h.Mac(u, 20, u);
            for (int j = 0; j < 20; ++j)
                t[j] ^= u[j];
        }
        std::memcpy(out + (block - 1) * 20, t, block == 1 ? 20 : 12);
    }
}

}  // namespace sim
