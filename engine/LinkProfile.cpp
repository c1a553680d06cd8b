// Applying a profile through the driver-access library. The order and the arguments of the
// calls are the contract with the driver; no setter result is tested.
#include "engine/LinkProfile.h"

#include "engine/Calvora.h"
#include "engine/Globals.h"
#include "engine/HexText.h"
#include "engine/Log.h"
#include "engine/ProfileStore.h"
#include "engine/Settings.h"
#include "framework/Wait.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Sends a stored profile to the adapter as a fixed sequence of driver-library calls, ending with
// the SSID or mesh id that lets the adapter join. LinkProfile disassociates, sends filters, radio
// settings and one security branch, then calls SetSsidOrMeshId; Windows codes below 103 take the
// shorter LinkProfileLegacy. Between steps both ask the caller's superseded callback and return at
// once when it says true, leaving the adapter partly configured. Station and filter lists come
// from the registry. This flag records whether the last profile that got as far as its SSID used
// 802.1X, and a security branch that fails clears it.
std::atomic<bool> g_Linked8021X{false};

void ReapplyPowerSave()
{
    // Writes back the value just read, so the setting itself does not change; the driver merely
    // receives it again.
    QV_SetPowerSaveMode(QV_GetPowerSaveMode());
}

void ReapplyRates()
{
    int a = 0, b = 0, c = 0, d = 0, e = 0;
    QV_GetRates(&a, &b, &c, &d, &e);
    QV_SetRates(a != 0, b, c, d, e);
}

namespace {
constexpr int kOsWindows2000 = 103;
constexpr int kMaxNumberedValues = 255;
constexpr int kOidBufferLength = 1000;   // the length QV_SetOID is given with the key record
constexpr int kRawApKeyLength = 64;      // QV_AP_SetPassphrase: 64 means 32 raw key bytes

// Windows XP or later, or Windows 2000: the library takes the security summary and the
// station key.
bool MhCondition()
{
    return g_OsAtLeastXP || g_OsCode == kOsWindows2000;
}

// Software\Tandrel\<install>\<adapter id>, the id being the last four characters of the
// driver path (the whole text when shorter).
std::string AdapterKeyPath()
{
    // The bounded length keeps the read inside the array even without a terminator. With "abcdef"
    // the length is 6, the start is 2 and the id is "cdef".
    size_t length = strnlen(g_DriverPath, sizeof g_DriverPath);
    return PerInstallKeyPath() + "\\" + std::string(g_DriverPath + (length > 4 ? length - 4 : 0), g_DriverPath + length);
}

// One station-list entry of exactly `size` bytes into out (left as it is unless Read); an
// entry of another type or size is skipped with a log line.
StationEntry ReadStationEntry(const std::string& path, const char* name, unsigned char* out, DWORD size)
{
    HKEY key;
    // Any failure to open the key counts as Missing, not Skipped, and so ends a numbered list at
    // once.
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return StationEntry::Missing;
    unsigned char data[8] = {};
    // The length passed in is the wanted size, so a longer value makes the query fail and is
    // skipped rather than cut. The local buffer holds 8 bytes, which is the largest size a caller
    // may ask for.
    DWORD type = 0, length = size;
    LONG rc = ::RegQueryValueExA(key, name, nullptr, &type, data, &length);
    ::RegCloseKey(key);
    if (rc == ERROR_FILE_NOT_FOUND)
        return StationEntry::Missing;
    if (rc != ERROR_SUCCESS || type != REG_BINARY || length != size) {
        WriteLogText("Station list value skipped", name);
        return StationEntry::Skipped;
    }
    // Copied only after type and size have passed, so the caller's buffer never holds part of an
    // entry.
    std::memcpy(out, data, size);
    return StationEntry::Read;
}

// The values 1, 2, ... read by `read` up to the first missing one, at most 255 (the count is
// 8-bit), entrySize bytes each one after another; skipped entries are left out.
std::vector<unsigned char> ReadNumberedList(StationEntry (*read)(int, unsigned char*), size_t entrySize)
{
    std::vector<unsigned char> list;
    unsigned char entry[8];
    for (int n = 1; n <= kMaxNumberedValues; ++n) {
        StationEntry got = read(n, entry);
        // A gap ends the list while a malformed value does not: with values 1, 2 and 4 present, 4
        // is never reached, but a bad value 2 still lets 3 be read.
        if (got == StationEntry::Missing)
            break;
        if (got == StationEntry::Read)
            list.insert(list.end(), entry, entry + entrySize);
    }
    return list;
}

// The MP_FILTER list: counted, then read into a zeroed buffer of 6 bytes per counted value
// and one more.
struct FilterList
{
    int Counted = 0;
    int Read = 0;
    std::vector<unsigned char> Bytes;
};

FilterList ReadFilterList()
{
    FilterList list;
    // A null buffer makes the call count without copying or logging. The registry can change
    // before the second read, which is why Counted and Read are kept apart.
    list.Counted = ReadMpFilterList(nullptr, 0);
    if (list.Counted > 0) {
        list.Bytes.assign(static_cast<size_t>(6 * list.Counted + 1), 0);
        // The capacity is the first count, so entries added in between cannot run past the buffer;
        // entries removed in between leave zero bytes at its end.
        list.Read = ReadMpFilterList(list.Bytes.data(), list.Counted);
    }
    return list;
}

void ApplyAccessPointFilters()
{
    char type[6] = {};
    ReadSetting("LOCKED_STA_Type", type, AdapterKeyPath().c_str(), sizeof type);
    QV_Set_Filter_Type(std::atoi(type));

    FilterList filters = ReadFilterList();
    if (filters.Counted > 0)
        QV_SetFILTER_STA_ADDRESS(filters.Bytes.data(), filters.Read);

    std::vector<unsigned char> locked = ReadNumberedList(ReadLockedStaAddress, 6);
    // The library wants a number of addresses, not bytes: 18 bytes are 3 entries of 6. Skipped
    // values were never appended, so the division leaves no remainder.
    if (!locked.empty())
        QV_SetLOCKED_STA_ADDRESS(locked.data(), static_cast<int>(locked.size() / 6));

    char hidden[10] = {};
    ReadSetting("Hidden_SSID", hidden, kTandrelKey, sizeof hidden);
    QV_SetIsHidden_SSID(IsSettingOn(hidden) ? 1 : 0);

    std::vector<unsigned char> rates = ReadNumberedList(ReadDataRateSta, 8);
    if (!rates.empty())
        QV_SetDATA_RATE_STA(rates.data(), static_cast<int>(rates.size() / 8));
}

void ApplyMeshFilter()
{
    FilterList filters = ReadFilterList();
    if (filters.Counted > 0) {
        QV_Set_Filter_Type(2);
        QV_SetFILTER_STA_ADDRESS(filters.Bytes.data(), filters.Counted);
    } else {
        // An empty list has to send type 0 explicitly, or the filter type from an earlier link
        // would stay in force.
        QV_Set_Filter_Type(0);
    }
}

void ReapplyRadioSettings()
{
    ReapplyPowerSave();
    ReapplyRates();
    QV_SetPreambleMode(QV_GetPreambleMode());
}

bool AnyByteSet(const uint8_t* bytes, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        if (bytes[i])
            return true;
    return false;
}

// A record made from a survey keeps 0xFFFF; nothing above 3 indexes the four keys.
int WepKeyIndex(const ProfileRecord& r)
{
    // The fallback to key 0 keeps the later uses of this index inside the four-element key arrays.
    return r.DefaultKeyId <= 3 ? r.DefaultKeyId : 0;
}

// The length a key slot is sent with: one beyond the 16-byte slot is sent as no key.
int SentWepKeyLength(const ProfileRecord& r, int i)
{
    int length = r.WepKeyLength[i];
    return length <= 16 ? length : 0;
}

void SetWepKey(const ProfileRecord& r, int i)
{
    QV_SetWEPKey(i, SentWepKeyLength(r, i), r.WepKey[i]);
}

// The four keys, the default key once more, and the default index around them.
void ApplyWepKeys(const ProfileRecord& r)
{
    int k = WepKeyIndex(r);
    QV_SetDefaultKeyID(k);
    // Empty slots are sent too, with length 0, so each slot of the adapter is addressed and not
    // just those the profile fills.
    for (int i = 0; i < 4; ++i)
        SetWepKey(r, i);
    SetWepKey(r, k);
    QV_SetDefaultKeyID(k);
    WriteLogValue("QV_SetDefaultKeyID nDefaultKeyID", k);
}

int WepPrivacyBits(const ProfileRecord& r)
{
    // Judged by the length really sent for the default key: 5 or 10 gives 64, 13 gives 128, and a
    // stored 20 is sent as 0 and therefore gives 64.
    return SentWepKeyLength(r, WepKeyIndex(r)) > 10 ? 128 : 64;
}

// The WPA-None group key as NDIS_802_11_KEY at the start of a zeroed buffer as long as the
// length the library is given.
void SetAdHocGroupKey(const ProfileRecord& r)
{
    // The library is told 1000 bytes, so that many must exist behind the pointer although the key
    // record fills only the start.
    std::vector<unsigned char> buffer(kOidBufferLength, 0);
    Ndis80211Key key = {};
    key.Length = 71;
    key.KeyIndex = 0;
    key.KeyLength = 32;
    // All FF is the broadcast address, which NDIS uses for a group key that is not tied to one
    // peer.
    std::memset(key.Bssid, 0xFF, sizeof key.Bssid);
    std::memcpy(key.Key, r.Psk, sizeof key.Key);
    std::memcpy(buffer.data(), &key, sizeof key);
    QV_SetOID(kOidAddKey, buffer.data(), kOidBufferLength);
    // The key exists twice by now, in the record and in the buffer, so both copies are wiped.
    WipeBytes(&key, sizeof key);
    WipeBytes(buffer.data(), buffer.size());
}

bool PassphraseLengthValid(const ProfileRecord& r)
{
    // 8 to 63 is the length of a WPA passphrase; 64 stands for a key already given as hexadecimal
    // digits, which the callers treat separately.
    return r.PassphraseLength >= 8 && r.PassphraseLength <= 64;
}

// ---- security branches of LinkProfile ----

void ApplyOpen(const ProfileRecord& r)
{
    QV_SetPrivacy(0, 64);
    // An access point or mesh node passes on the profile's own authentication mode; a station
    // without encryption gets 0 whatever the record says.
    bool apOrMesh = QV_AP_GetIsAPMode() || g_MeshMode;
    QV_SetAuthenticaionMode(apOrMesh ? static_cast<int>(r.AuthMode()) : 0);
    if (MhCondition())
        QV_SetMHSecurityInfo(r.Infrastructure(), 0, 0);
}

void ApplyWep(const ProfileRecord& r)
{
    QV_SetPrivacy(1, WepPrivacyBits(r));
    QV_SetAuthenticaionMode(r.AuthMode());
    ApplyWepKeys(r);
    // Asked after the keys have been sent, so the answer reflects them; the security summary takes
    // this value plus one.
    int alg = QV_GetDefaultEncryptionAlgorithm();
    if (MhCondition()) {
        // Shared-key authentication is reported for infrastructure networks only; an ad-hoc
        // profile gives 0 even when its mode is shared.
        int kind = r.Infrastructure() && r.AuthMode() == kAuthShared ? 1 : 0;
        QV_SetMHSecurityInfo(r.Infrastructure(), kind, alg + 1);
    }
}

// False when the key cannot be passed (a passphrase length outside 8-64).
bool ApplyPskInfrastructure(const ProfileRecord& r)
{
    struct Row { int auth, enc, kind, code; };
    bool wpa2 = r.AuthMode() == kAuthWpa2;
    // Encryption status 4 goes with TKIP and 6 with AES. WPA with TKIP takes {3, 4, 3, 2} and WPA2
    // with AES {4, 6, 4, 3}; the other two rows are the crossed pairs. Under WPA anything but TKIP
    // lands in the status 6 row, under WPA2 anything but AES in the status 4 row.
    Row row = !wpa2 ? (r.Cipher() == kFlagCipherTkip ? Row{3, 4, 3, 2} : Row{6, 6, 5, 4})
                    : (r.Cipher() == kFlagCipherAes ? Row{4, 6, 4, 3} : Row{7, 4, 5, 5});
    // Mode and cipher go out before the passphrase length is tested, so a false return leaves them
    // set. The caller then withholds the SSID, and no link is made with them.
    QV_SetAuthenticaionMode(row.auth);
    QV_SetEncryptionStatus(row.enc);
    if (MhCondition())
        QV_SetMHSecurityInfo(r.Infrastructure(), row.kind, row.code);

    bool station = !QV_AP_GetIsAPMode() && !g_MeshMode;
    if (station && !MhCondition())
        return true;  // this library version takes no station key
    if (!PassphraseLengthValid(r)) {
        WriteLogValue("LinkProfile PassphraseLength not usable", r.PassphraseLength);
        return false;
    }
    if (station) {
        int length = r.PassphraseLength;
        // Up to 63 characters go as a passphrase, from which the key has yet to be derived; at 64
        // the record's ready 32-byte key is sent instead.
        if (length <= 63)
            QV_ADD_PSK_CONX(r.Passphrase, &length);
        else
            QV_ADD_PMK_CONX(r.Psk, 32);
    } else if (r.PassphraseLength == 64) {
        unsigned char key[kRawApKeyLength] = {};
        // The 64 digits become 32 bytes at the start of the buffer and the rest stays zero. The
        // buffer is 64 long because that is the length passed on.
        HexToBytes(32, 64, key, r.Passphrase, false);
        QV_AP_SetPassphrase(key, kRawApKeyLength);
        WipeBytes(key, sizeof key);
    } else {
        QV_AP_SetPassphrase(r.Passphrase, r.PassphraseLength);
    }
    return true;
}

void ApplyWpaNone(const ProfileRecord& r)
{
    // With a cipher that is neither TKIP nor AES, no encryption status and no summary are sent,
    // yet the group key below still is.
    QV_SetAuthenticaionMode(5);
    if (r.Cipher() == kFlagCipherTkip) {
        QV_SetEncryptionStatus(4);
        if (MhCondition())
            QV_SetMHSecurityInfo(0, 5, 2);
    } else if (r.Cipher() == kFlagCipherAes) {
        QV_SetEncryptionStatus(6);
        if (MhCondition())
            QV_SetMHSecurityInfo(0, 5, 3);
    }
    SetAdHocGroupKey(r);
}

// Copies at most `field` bytes of a record text (it may lack its zero) into out[size].
void CopyText(char* out, size_t size, const char* text, size_t field)
{
    // Needs a size of at least 1, since size - 1 would wrap at 0. A full 32-character SSID without
    // a terminator fits a 33-byte buffer whole and gets its zero at index 32.
    size_t n = strnlen(text, field);
    if (n > size - 1)
        n = size - 1;
    std::memcpy(out, text, n);
    out[n] = '\0';
}

// The credential texts of one 802.1X link; they hold a password and are wiped at the end.
struct Credentials
{
    char Login[150];
    char Password[100];
    char UserName[100];
    char Certificate[256];
    // Runs on each way out of Apply8021X, the early return included. Wiping the object as raw
    // bytes works because it holds nothing but character arrays.
    ~Credentials() { WipeBytes(this, sizeof *this); }
};

// Fills the texts from the record's credential source; false when the login text
// "domain\user" would not fit.
bool BuildCredentials(const ProfileRecord& r, Credentials& c)
{
    // Clears the texts first, so one that no source fills reads as empty. That happens for a
    // credential source other than 0 and 1, where only the certificate is taken from the record.
    WipeBytes(&c, sizeof c);
    char user[100] = {}, domain[100] = {};
    if (r.CredentialSource == 0) {
        CopyText(user, sizeof user, r.Identity, sizeof r.Identity);
        CopyText(c.Password, sizeof c.Password, r.Password, sizeof r.Password);
        CopyText(c.UserName, sizeof c.UserName, r.UserName, sizeof r.UserName);
        CopyText(domain, sizeof domain, r.Domain, sizeof r.Domain);
    } else if (r.CredentialSource == 1) {
        LogonCredentials logon;
        GetLogonCredentials(&logon);
        CopyText(user, sizeof user, logon.User, sizeof logon.User);
        CopyText(c.Password, sizeof c.Password, logon.Password, sizeof logon.Password);
        CopyText(c.UserName, sizeof c.UserName, logon.User, sizeof logon.User);
        CopyText(domain, sizeof domain, logon.Domain, sizeof logon.Domain);
        // The texts were copied out above, so the logon password need not stay in this second
        // place.
        WipeLogonCredentials(&logon);
    }
    CopyText(c.Certificate, sizeof c.Certificate, r.UserCertificate, sizeof r.UserCertificate);

    bool withDomain = false;
    if (domain[0]) {
        char computer[128] = {};
        DWORD size = sizeof computer;
        ::GetComputerNameA(computer, &size);
        withDomain = std::strcmp(computer, domain) != 0;
    }
    bool fits = true;
    if (withDomain) {
        int n = std::snprintf(c.Login, sizeof c.Login, "%s\\%s", domain, user);
        // Domain and user may have 99 characters each, 199 with the backslash, but the login text
        // holds 149. snprintf returns the full length, so a cut text shows as n of 150 or more.
        fits = n >= 0 && static_cast<size_t>(n) < sizeof c.Login;
    } else {
        CopyText(c.Login, sizeof c.Login, user, sizeof user);
    }
    // Wiped before the result is returned, so this also happens when the login text did not fit.
    WipeBytes(user, sizeof user);
    WipeBytes(domain, sizeof domain);
    return fits;
}

// The method's calls, its QV_ConfigCCX last; returns the method's code for the security
// summary.
int ApplyEapMethod(const ProfileRecord& r, const Credentials& c, bool cckm)
{
    unsigned method = r.EapMethod();
    // 3 for the CCKM kinds, otherwise 0. Two cases below override it: LEAP sets 2 even with CCKM,
    // and EAP-FAST on a WEP link sets 3.
    int ccx = cckm ? 3 : 0;
    int code = 0;
    switch (method) {
    case kEapMd5:
        QV_Set_8021x_conf(c.Login, 2);
        QV_Set_8021x_conf(c.Password, 3);
        code = 1;
        break;
    case kEapGtc:
        QV_Set_8021x_conf(c.Login, 2);
        code = 2;
        break;
    case kEapTls:
        QV_Set_8021x_conf(c.Login, 2);
        QV_Set_8021x_conf(c.Certificate, 1);
        code = 3;
        break;
    case kEapLeap:
        QV_Set_8021x_conf(c.Login, 2);
        QV_Set_8021x_conf(c.Password, 3);
        ccx = 2;
        code = 4;
        break;
    case kEapFast:
        if (r.EapFastFlag == 1)
            QV_Set_8021x_conf(c.Certificate, 1);
        QV_Set_8021x_conf(c.Login, 2);
        QV_Set_8021x_conf(c.Password, 3);
        QV_Set_8021x_conf(c.UserName, 4);
        QV_Set_8021x_tunnle(6, r.PromptKind(), r.FastInner());
        // -1 tells the library that no PAC is chosen; the stored index is not used then.
        QV_SetPacFileIndex(r.PacIndexUnset == 1 ? -1 : r.PacIndex);
        if (r.Kind8021X() == kKind8021XWep)
            ccx = 3;
        // An inner method of 2 gives 17, and 21 when the prompt kind is 1 or 2, so prompted and
        // unprompted variants get different codes.
        code = r.FastInner() + 15 + (r.PromptKind() == 1 || r.PromptKind() == 2 ? 4 : 0);
        break;
    default:  // EAP-TTLS, EAP-PEAP and the codes 7-15
        QV_Set_8021x_conf(c.Login, 2);
        QV_Set_8021x_conf(c.Password, 3);
        QV_Set_8021x_conf(c.Certificate, 1);
        QV_Set_8021x_conf(c.UserName, 4);
        // Both inner methods are passed whichever outer method is active; the code below uses the
        // TTLS one for EAP-TTLS and the PEAP one for everything else. TTLS inner 1 gives 6, PEAP
        // inner 1 gives 11.
        QV_Set_8021x_tunnle(method, r.TtlsInner(), r.PeapInner());
        code = method == kEapTtls ? r.TtlsInner() + 5 : r.PeapInner() + 10;
        break;
    }
    QV_ConfigCCX(ccx);
    return code;
}

// False when the login text does not fit: then nothing more is sent.
bool Apply8021X(const ProfileRecord& r)
{
    Credentials c;
    if (!BuildCredentials(r, c)) {
        WriteLog("LinkProfile 802.1X login text too long, profile not applied");
        return false;
    }
    // Sent for each kind, also for those whose case below does nothing, and ahead of the method's
    // own calls.
    QV_Set_8021x_conf(c.Login, 5);

    bool tkip = r.Cipher() == kFlagCipherTkip;
    int infra = r.Infrastructure();
    switch (r.Kind8021X()) {
    case kKind8021XWpa: {
        // The order in the WPA, WPA2 and WEP cases is authentication mode, method calls, then
        // encryption status. The summary comes last because it needs the code that ApplyEapMethod
        // returns.
        QV_SetAuthenticaionMode(tkip ? 8 : 9);
        int code = ApplyEapMethod(r, c, false);
        QV_SetEncryptionStatus(tkip ? 4 : 6);
        if (MhCondition())
            QV_SetMHSecurityInfo(infra, tkip ? 6 : 7, code);
        break;
    }
    case kKind8021XWpa2: {
        QV_SetAuthenticaionMode(tkip ? 10 : 11);
        int code = ApplyEapMethod(r, c, false);
        QV_SetEncryptionStatus(tkip ? 4 : 6);
        if (MhCondition())
            QV_SetMHSecurityInfo(infra, tkip ? 8 : 9, code);
        break;
    }
    case kKind8021XWep: {
        QV_SetAuthenticaionMode(12);
        int code = ApplyEapMethod(r, c, false);
        QV_SetEncryptionStatus(0);
        if (MhCondition())
            QV_SetMHSecurityInfo(infra, 10, code);
        break;
    }
    case kKind8021XWpaCckm: {
        // The CCKM kinds send neither authentication mode nor encryption status; the cipher shows
        // in the summary alone.
        int code = ApplyEapMethod(r, c, true);
        if (MhCondition())
            QV_SetMHSecurityInfo(infra, tkip ? 6 : 7, code);
        break;
    }
    case kKind8021XWpa2Cckm: {
        int code = ApplyEapMethod(r, c, true);
        if (MhCondition())
            QV_SetMHSecurityInfo(infra, tkip ? 8 : 9, code);
        break;
    }
    default:  // kinds 5-7: nothing but the server verification
        break;
    }
    QvServerVerifyBlock block;
    // Ties the structure to the size of the stored block. If one of them changed alone, the copy
    // below would misread the record, so the build stops instead.
    static_assert(sizeof block == kServerVerifyBlockSize);
    std::memcpy(&block, r.ServerVerifyBlock(), sizeof block);
    QV_credServerVerify(block);
    return true;
}

// The record of that name in a list of one; null when it is not there.
ProfileRecord* FindInListOfOne(ProfileRecord* list, const char* name)
{
    if (!list || !name)
        return nullptr;
    // The count of 1 means that just the record at list is compared; a caller with a longer list
    // has to pass the address of the wanted entry.
    int index = FindProfile(list, 1, name);
    return index < 0 ? nullptr : &list[index];
}
}  // namespace

void LinkProfile(ProfileRecord* list, const char* name, const LinkSuperseded& superseded)
{
    WriteLogText("LinkProfile ProfileName", name ? name : "");
    // Windows zero configuration manages the link in this state, so nothing at all is sent, not
    // even the disassociation.
    if (g_WzcActive && g_OsAtLeastXP)
        return;
    if (g_OsCode < kOsWindows2000) {
        LinkProfileLegacy(list, name, superseded);
        return;
    }
    ProfileRecord* found = FindInListOfOne(list, name);
    if (!found)
        return;
    // Not const, because the 802.1X flag may be cleared below; the caller sees that change in its
    // own record.
    ProfileRecord& r = *found;
    // The callback may be empty, which means the run is never cut short. Hence the test before the
    // call.
    auto stop = [&superseded] { return superseded && superseded(); };

    if (stop())
        return;
    // From here the adapter is off the network until the SSID goes out at the end, so each early
    // return below leaves it without a link.
    QV_Disassociate();
    if (stop())
        return;
    if (g_SwMode == 2 || g_SwMode == 3)
        ApplyAccessPointFilters();
    if (stop())
        return;
    if (g_MeshMode)
        ApplyMeshFilter();
    if (stop())
        return;
    QV_CCX_ENABLE_RM(r.CcxRadioMeasurement != 0);
    if (stop())
        return;

    if (r.Use8021X() && !QV_AP_GetIsAPMode()) {
        QV_Set802_1xStatus(1);
    } else {
        // In access-point mode the flag is cleared in the record, which also steers the branch
        // choice below: a WPA profile marked for 802.1X is then applied with its passphrase.
        r.SetUse8021X(0);
        QV_Set802_1xStatus(0);
    }
    if (stop())
        return;
    // Drops the station key of the previous link, since several of the branches below add no key
    // that would replace it.
    if (!QV_AP_GetIsAPMode() && !g_MeshMode)
        QV_REMOVE_PSK_CONX();
    if (stop())
        return;

    QV_SetNetworkType(r.Infrastructure());
    if (stop())
        return;
    bool ap = QV_AP_GetIsAPMode();
    // The automatic channel is an access-point matter: a station with it gets no channel call at
    // all. A fixed channel on an access point must first switch the automatic choice off.
    if (r.Channel == kChannelAuto) {
        if (ap)
            QV_SetAUTOChannel(1);
    } else {
        if (ap)
            QV_SetAUTOChannel(0);
        QV_SetChannel(r.Channel);
    }
    if (stop())
        return;
    // An all-zero address means that the profile names no particular access point, so none is set.
    if (AnyByteSet(r.Bssid, sizeof r.Bssid))
        QV_SetBSSID(r.Bssid);
    if (stop())
        return;
    ReapplyRadioSettings();
    // Resets the mode for each profile; only ApplyEapMethod sets another value later, so links
    // without 802.1X keep 0.
    QV_ConfigCCX(0);
    if (stop())
        return;

    // The order of the tests matters. No privacy wins over everything, WPA and WPA2 without 802.1X
    // come next, then any 802.1X profile whatever its mode, and what remains is WEP. The comma
    // expression supplies true because ApplyWpaNone returns nothing.
    bool applied = true;
    if (!r.Privacy())
        ApplyOpen(r);
    else if ((r.AuthMode() == kAuthWpa || r.AuthMode() == kAuthWpa2) && !r.Use8021X())
        applied = r.Infrastructure() ? ApplyPskInfrastructure(r) : (ApplyWpaNone(r), true);
    else if (r.Use8021X())
        applied = Apply8021X(r);
    else
        ApplyWep(r);
    if (!applied) {
        g_Linked8021X = false;
        return;  // no SSID: the adapter stays disassociated
    }
    if (stop())
        return;

    // The SSID comes last because setting it starts the association, which must find the security
    // settings in place. If the wait inside is cut short, the flag keeps its earlier value.
    if (SetSsidOrMeshId(r.Ssid, r.MeshId, superseded))
        g_Linked8021X = r.Use8021X() != 0;
}

void LinkProfileLegacy(ProfileRecord* list, const char* name, const LinkSuperseded& superseded)
{
    ProfileRecord* found = FindInListOfOne(list, name);
    if (!found)
        return;
    const ProfileRecord& r = *found;
    char ssid[33] = {};
    // The record's SSID may fill its 32 bytes without a terminator; this copy is what the
    // comparison and the final call can use as text.
    CopyText(ssid, sizeof ssid, r.Ssid, 32);
    auto stop = [&superseded] { return superseded && superseded(); };

    if (stop())
        return;
    QV_Set802_1xStatus(r.Use8021X());
    // Starts at 3, so a status call that writes nothing is not taken for the linked states 1 and
    // 2.
    int state = 3, type = 0;
    char linkSsid[50] = {};
    unsigned char linkBssid[6] = {};
    QV_GetStatusLinkInfo(&state, &type, linkSsid, linkBssid);
    // Unlike LinkProfile, this path disassociates only when the adapter already has the same SSID.
    if ((state == 1 || state == 2) && std::strcmp(linkSsid, ssid) == 0)
        QV_Disassociate();
    if (stop())
        return;
    if (!QV_AP_GetIsAPMode()) {
        unsigned char buffer[572] = {};
        int length = sizeof buffer;
        QV_CustomRequest(0x250FAD77, buffer, &length);
    }
    if (stop())
        return;
    QV_SetNetworkType(r.Infrastructure());
    QV_SetChannel(r.Channel);
    if (AnyByteSet(r.Bssid, sizeof r.Bssid))
        QV_SetBSSID(r.Bssid);
    ReapplyRadioSettings();
    // Turned off first as the common base; the WEP branch alone turns privacy on again.
    QV_SetPrivacy(0, 64);
    if (stop())
        return;

    bool tkip = r.Cipher() == kFlagCipherTkip;
    if (!r.Privacy()) {
        QV_SetAuthenticaionMode(QV_AP_GetIsAPMode() ? 2 : 0);
    } else if (r.AuthMode() == kAuthOpen || r.AuthMode() == kAuthShared) {
        QV_SetPrivacy(1, WepPrivacyBits(r));
        int mode = 0;
        if (QV_AP_GetIsAPMode())
            mode = r.AuthMode();
        else if (r.Infrastructure() && r.AuthMode() == kAuthShared)
            mode = 1;
        QV_SetAuthenticaionMode(mode);
        ApplyWepKeys(r);
    } else if (r.Infrastructure()) {
        bool wpa2 = r.AuthMode() == kAuthWpa2;
        QV_SetAuthenticaionMode(wpa2 ? 4 : 3);
        // An unknown cipher counts as AES under WPA2 but as TKIP under WPA. LinkProfile resolves
        // the same case the other way round, so the two choices cannot be merged without changing
        // behaviour.
        bool aes = wpa2 ? !tkip : r.Cipher() == kFlagCipherAes;
        QV_SetEncryptionStatus(aes ? 6 : 4);
    } else {
        QV_SetAuthenticaionMode(5);
        QV_SetEncryptionStatus(tkip ? 4 : 6);
        SetAdHocGroupKey(r);
    }
    if (stop())
        return;
    QV_SetSSID(ssid);
}

void GetLogonCredentials(LogonCredentials* out)
{
    std::memset(out, 0, sizeof *out);
    QV_GetLoginInfo(out->User, out->Password, out->Domain);
    // The library fills the three arrays without being told their sizes. Forcing a zero into each
    // last byte ensures that later reads as text end inside the array.
    out->User[sizeof out->User - 1] = '\0';
    out->Password[sizeof out->Password - 1] = '\0';
    out->Domain[sizeof out->Domain - 1] = '\0';
}

void WipeLogonCredentials(LogonCredentials* credentials)
{
    WipeBytes(credentials, sizeof *credentials);
}

bool SetSsidOrMeshId(const char* ssid, const char* meshId, const LinkSuperseded& superseded)
{
    auto stop = [&superseded] { return superseded && superseded(); };
    // A site survey would compete with the association, so this waits in up to 50 steps of a
    // nominal 100 ms, about 5 seconds. After that it goes on even if the survey still runs.
    for (int i = 0; i < 50 && bDOSiteSurveyThread && !stop(); ++i)
        ScaledSleep(100);
    // Asked again because the loop also ends when the request is superseded, and then no name may
    // be sent.
    if (stop())
        return false;
    if (g_MeshMode) {
        // Role 2 is the mesh access point, which serves ordinary stations too and so needs an SSID
        // besides the mesh id.
        if (g_MeshRole == 2)
            QV_SetSSID(ssid);
        QV_SetMeshID(meshId);
    } else {
        QV_SetSSID(ssid);
    }
    return true;
}

StationEntry ReadLockedStaAddress(int n, unsigned char out[6])
{
    char name[40];
    std::snprintf(name, sizeof name, "LOCKED_STA_ADDRESS%d", n);
    // Read from the per-install key, not from the adapter's own key that holds the MP_FILTER list.
    // For n = 3 the name is "LOCKED_STA_ADDRESS3".
    return ReadStationEntry(PerInstallKeyPath(), name, out, 6);
}

StationEntry ReadDataRateSta(int n, unsigned char out[8])
{
    char name[40];
    std::snprintf(name, sizeof name, "SET_DATA_RATE_STA%d", n);
    return ReadStationEntry(PerInstallKeyPath(), name, out, 8);
}

int ReadMpFilterList(unsigned char* out, int capacity)
{
    HKEY key;
    std::string path = AdapterKeyPath() + "\\MP_FILTER";
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 0;
    int count = 0;
    for (DWORD index = 0;; ++index) {
        // The limit applies only when copying; with a null buffer the loop runs until the
        // enumeration ends, and capacity is ignored.
        if (out && count >= capacity)
            break;
        char name[50];
        // Both lengths are set anew in each round, because the call overwrites them with the sizes
        // of the value it found.
        DWORD nameLength = sizeof name;
        unsigned char data[6] = {};
        DWORD type = 0, dataLength = sizeof data;
        if (::RegEnumValueA(key, index, name, &nameLength, nullptr, &type, data, &dataLength) != ERROR_SUCCESS)
            break;
        if (type != REG_BINARY || dataLength != sizeof data) {
            if (out)  // logged once, on the read that sends the list
                WriteLogText("Station list value skipped", name);
            continue;
        }
        // Placed by count, not by index, so skipped values leave no hole: if the second of three
        // is malformed, the third goes to offset 6.
        if (out)
            std::memcpy(out + 6 * count, data, 6);
        ++count;
    }
    ::RegCloseKey(key);
    return count;
}

bool HasDoubleByteText(const char* text)
{
    // Compared as unsigned bytes; where char is signed, a lead byte such as A1 would be negative
    // and fail the range test.
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t characters = _mbstrlen(text);
    size_t length = std::strlen(text);
    // Both bounds are needed: _mbstrlen returns the largest size_t for text that is invalid in the
    // current locale, and then length keeps the pair inside the text. Text of fewer than two
    // characters gives false.
    for (size_t i = 0; i + 1 < characters && i + 1 < length; ++i) {
        unsigned char lead = bytes[i], trail = bytes[i + 1];
        // The ranges are close to those of Big5 character pairs. Bytes A4 40 count as a pair;
        // plain ASCII never does, as its bytes lie below A1.
        if (lead >= 0xA1 && lead <= 0xF9 && ((trail >= 0x40 && trail <= 0x7F) || (trail >= 0xA1 && trail <= 0xFE)))
            return true;
    }
    return false;
}
