// The association rule: every security kind with the right key, a wrong key and the wrong
// network type, applied through the Calvora setters, and the status queries agreeing.
#include "tests/sim/SimFixture.h"

#include "sim/World.h"

#include <windows.h>

#include <cctype>
#include <ostream>
#include <cstring>

namespace {

// The fifth octet of every BSSID here is 01 and the last is never zero; the test recognises a
// joined network by that, so a new network must keep to it. In the user list "carol:" is a user
// with an empty password, which the GTC row depends on.
const char kAirScenario[] = R"INI(
[Adapter1]
Mac=00:0C:43:30:52:70
[Network1]
Ssid=Open1
Bssid=00:00:00:00:01:01
Signal=81
Security=open
[Network2]
Ssid=Wep64
Bssid=00:00:00:00:01:02
Signal=62
Security=wep
Auth=open
Key=1234567890
[Network3]
Ssid=Wep128
Bssid=00:00:00:00:01:03
Security=wep
Auth=shared
Key=0102030405060708090A0B0C0D
[Network4]
Ssid=WpaTkip
Bssid=00:00:00:00:01:04
Security=wpa-psk
Cipher=tkip
Passphrase=tkip-passphrase
[Network5]
Ssid=WpaAes
Bssid=00:00:00:00:01:05
Security=wpa-psk
Cipher=aes
Passphrase=aes-passphrase
[Network6]
Ssid=Wpa2Tkip
Bssid=00:00:00:00:01:06
Security=wpa2-psk
Cipher=tkip
Passphrase=wpa2-tkip-pass
[Network7]
Ssid=Wpa2Aes
Bssid=00:00:00:00:01:07
Security=wpa2-psk
Cipher=aes
Passphrase=wpa2-aes-pass
[Network8]
Ssid=AdHocNone
Bssid=02:00:00:00:01:08
Type=adhoc
Security=wpa-none
Cipher=tkip
Passphrase=adhoc-pass
[Network9]
Ssid=Corp
Bssid=00:00:00:00:01:09
Security=wpa2-8021x
Cipher=aes
Eap=md5,gtc,tls,leap,ttls,peap,fast
Users=alice:secret,carol:
CertLocator=cert://alice
[Network10]
Ssid=CorpTkip
Bssid=00:00:00:00:01:0A
Security=wpa-8021x
Cipher=tkip
Eap=md5
Users=alice:secret
[Network11]
Ssid=DynWep
Bssid=00:00:00:00:01:0B
Security=wep-8021x
Eap=md5
Users=alice:secret
[Network12]
Ssid=LonelyAdHoc
Bssid=02:00:00:00:01:0C
Type=adhoc
Security=wpa-none
Cipher=tkip
Passphrase=lonely-pass
AdHocPeers=0
[Network13]
Ssid=CorpSilent
Bssid=00:00:00:00:01:0D
Security=wpa2-8021x
Cipher=aes
Eap=md5
Users=alice:secret
NoAnswer=1
[Network14]
Ssid=CorpCode
Bssid=00:00:00:00:01:0E
Security=wpa2-8021x
Cipher=aes
Eap=md5
Users=alice:secret
AuthFailCode=777
)INI";

// P() fills these members by position, so their order must match its return list. A null text or a
// negative number mostly means that Apply skips the call, which leaves the setting of an earlier
// link in place.
struct Profile
{
    const char* Ssid;
    // 1 for infrastructure, 0 for ad hoc. The same value is later compared with the network type
    // that the link status reports.
    int Infrastructure;
    int Privacy;
    int Auth;
    int Enc;                 // -1: not sent
    // Hex digits, two to a byte. Their number also chooses the key size given to QV_SetPrivacy.
    const char* WepKeyHex;   // key 0, the default
    const char* Passphrase;  // PSK: pass phrase (or PMK / WPA-None key derived from it)
    int KeyForm;             // 0 pass phrase, 1 PMK, 2 WPA-None group key by OID
    int MhKind;              // -1: not sent
    int MhCode;
    // Null skips all the 802.1X items, including password and certificate.
    const char* Identity;
    const char* Password;
    const char* Cert;
    int Dot1x = -1;          // QV_Set802_1xStatus; -1: on for the 802.1X kinds
};

struct Expect
{
    int State;       // 1, 2 or 3; 2 with NewIbss: an IBSS of our own
    bool Media;
    // Compared in states 1 and 2 unless NewIbss is set; in state 3 the value is a filler.
    int Enc;         // security info while linked
    bool Mismatch;
    // 0 when nothing failed, otherwise the failure code, such as 500. The value 1 cannot be
    // expected here, because the test waits until the port state is no longer 1.
    int Auth;        // port state
    bool NewIbss;
};

struct Row
{
    const char* Name;
    Profile P;
    Expect E;
    // The pointer is kept, not the profile, so it must point to something that outlives the table,
    // such as the constants at namespace scope.
    const Profile* Before = nullptr;  // a link applied first, whose settings it must not inherit
};

// Turns pairs of digits into bytes: "1234567890" gives 12 34 56 78 90, five bytes. Null gives an
// empty vector, an odd last digit is dropped, and a pair that does not start with a hex digit
// makes std::stoi throw.
std::vector<uint8_t> Hex(const char* text)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; text && text[i] && text[i + 1]; i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(std::string(text + i, 2), nullptr, 16)));
    return out;
}

// Sends one profile through the setters in a fixed order: disassociate, type, privacy, modes,
// keys, 802.1X items and finally the SSID. Settings that the profile leaves out are not reset
// here, and the rows with an earlier link depend on that.
void Apply(const Profile& p)
{
    QV_Disassociate();
    QV_SetNetworkType(p.Infrastructure);
    std::vector<uint8_t> wep = Hex(p.WepKeyHex);
    // WEP sizes count the 24-bit initialisation vector: 13 key bytes are 104 bits and make 128, 5
    // bytes are 40 bits and make 64. Profiles without a WEP key pass 64 too.
    QV_SetPrivacy(p.Privacy, wep.size() == 13 ? 128 : 64);
    if (p.Auth >= 0)
        QV_SetAuthenticaionMode(p.Auth);
    // Most WEP rows leave this out, so the status of an earlier WPA2 link is still set when they
    // associate.
    if (p.Enc >= 0)
        QV_SetEncryptionStatus(p.Enc);
    if (!wep.empty()) {
        QV_SetDefaultKeyID(0);
        QV_SetWEPKey(0, static_cast<int>(wep.size()), wep.data());
    }
    if (p.Passphrase) {
        uint8_t psk[32];
        // The SSID is the salt of the derivation, so the result fits this network name alone. It
        // is needed for the PMK and WPA-None forms; the pass phrase form sends the text itself.
        sim::DerivePsk(p.Passphrase, std::strlen(p.Passphrase), reinterpret_cast<const uint8_t*>(p.Ssid),
                       std::strlen(p.Ssid), psk);
        if (p.KeyForm == 0) {
            int length = static_cast<int>(std::strlen(p.Passphrase));
            QV_ADD_PSK_CONX(p.Passphrase, &length);
        } else if (p.KeyForm == 1) {
            QV_ADD_PMK_CONX(psk, 32);
        } else {
            Ndis80211Key key{};
            key.Length = 71;
            key.KeyLength = 32;
            // The broadcast address marks the key as a group key, which is what WPA-None uses in
            // place of a pairwise one.
            std::memset(key.Bssid, 0xFF, 6);
            std::memcpy(key.Key, psk, 32);
            QV_SetOID(kOidAddKey, &key, 1000);
        }
    }
    if (p.MhKind >= 0)
        QV_SetMHSecurityInfo(p.Infrastructure, p.MhKind, p.MhCode);
    // An explicit Dot1x wins. Otherwise either sign of 802.1X is enough: mode 11 turns it on, and
    // so does MH kind 9 in a row whose mode is -1, while WPA2-PSK with mode 4 and no MH kind
    // leaves it off. The result is sent in both cases, so nothing is inherited from the link
    // before.
    bool dot1x = p.Dot1x >= 0 ? p.Dot1x != 0 : p.Auth >= 8 || p.MhKind >= 6;
    QV_Set802_1xStatus(dot1x ? 1 : 0);
    if (p.Identity) {
        // The items of the method, as the link engine sends them (the MH code tells it).
        QV_Set_8021x_conf(p.Identity, 5);
        QV_Set_8021x_conf(p.Identity, 2);
        // A null password sends nothing, unlike an empty one. The GTC row after alice's PEAP link
        // uses this to show that her earlier password is not reused.
        if (p.Password)
            QV_Set_8021x_conf(p.Password, 3);
        if (p.Cert)
            QV_Set_8021x_conf(p.Cert, 1);
        if (p.MhCode >= 5) {
            QV_Set_8021x_conf(p.Identity, 4);
            // The ranges pick the tunnel by method code: 6 (TTLS) gives 4, 11 (PEAP) gives 5 and
            // 16 (FAST) gives 6. Codes below 5, such as MD5 or LEAP, do not get here.
            QV_Set_8021x_tunnle(p.MhCode >= 15 ? 6 : p.MhCode >= 10 ? 5 : 4, 0, 0);
        }
    }
    // The association is made with what is set at this moment, so every other setting has to come
    // before it.
    QV_SetSSID(p.Ssid);
}

// Profiles: P(ssid, infra, privacy, auth, enc, wep, pass, form, mhKind, mhCode, id, pw, cert).
constexpr Profile P(const char* ssid, int infra, int privacy, int auth, int enc, const char* wep = nullptr,
                    const char* pass = nullptr, int form = 0, int mhKind = -1, int mhCode = 0,
                    const char* id = nullptr, const char* pw = nullptr, const char* cert = nullptr)
{
    // Dot1x is left out of the list and so keeps its default of -1, which lets Apply decide from
    // the mode and the MH kind.
    return {ssid, infra, privacy, auth, enc, wep, pass, form, mhKind, mhCode, id, pw, cert};
}
constexpr Expect kLinked{1, true, 1, false, 0, false};
// State 3 stands for no link: the test then also expects an empty SSID, no signal and no lease.
constexpr Expect kNone{3, false, 1, false, 0, false};
// An ad hoc request that joins no network opens its own cell: state 2 but no medium, since there
// is no peer. The encryption value is not compared for it.
constexpr Expect kOwnIbss{2, false, 1, false, 0, true};
constexpr Expect Linked(int enc)
{
    return {1, true, enc, false, 0, false};
}
// 802.1X WPA2/AES (MH kind 9) with a method code and credentials.
constexpr Profile Eap(int code, const char* pw, const char* cert = nullptr, int infra = 1)
{
    // The user is fixed to alice on the network Corp, so rows about another user or server spell
    // out P() instead.
    return P("Corp", infra, 1, 11, 6, nullptr, nullptr, 0, 9, code, "alice", pw, cert);
}
// A failed authentication keeps the association, so the state stays 1, but the medium is down and
// the port state holds the code. The encryption value is one above the linked one: 7 for AES,
// where a link gives 6, and 5 for TKIP, where it gives 4.
constexpr Expect EapFailed(int code, int enc = 7)
{
    return {1, false, enc, false, code, false};
}
// Works on a copy, so the row gets a profile that is right in everything except the switched-off
// 802.1X.
constexpr Profile Dot1xOff(Profile p)
{
    p.Dot1x = 0;
    return p;
}
// Open authentication does not test the key, so a wrong one still associates and connects the
// medium, and shows up as a mismatch. With shared key authentication the same mistake prevents the
// association, which is why those rows expect kNone.
constexpr Expect kWepMismatch{1, true, 0, true, 0, false};
constexpr const char kWep128[] = "0102030405060708090A0B0C0D";
// This and the two profiles below serve as earlier links. Each has settings that the following
// profile could wrongly inherit: a cipher, a password or a certificate.
constexpr Profile kWpa2Link = P("Wpa2Aes", 1, 1, 4, 6, nullptr, "wpa2-aes-pass");
constexpr Profile kPeapAlice = Eap(11, "secret");
constexpr Profile kTlsAlice = Eap(3, "", "cert://alice");

// Many rows repeat a working profile with one thing changed, so a failure points to that one
// condition. When adding a row, keep its name different from the others in letters or digits,
// because the test name is made from it.
const Row kRows[] = {
    {"open", P("Open1", 1, 0, 0, -1), kLinked},
    {"open as ad hoc", P("Open1", 0, 0, 0, -1), kOwnIbss},
    {"WEP64 open auth", P("Wep64", 1, 1, 0, 0, "1234567890"), Linked(0)},
    {"WEP64 wrong key", P("Wep64", 1, 1, 0, 0, "1234567899"), kWepMismatch},
    // The link engine sends no encryption status for WEP.
    {"WEP64 after a WPA2 link", P("Wep64", 1, 1, 0, -1, "1234567890"), Linked(0), &kWpa2Link},
    {"WEP64 wrong key after a WPA2 link", P("Wep64", 1, 1, 0, -1, "1234567899"), kWepMismatch, &kWpa2Link},
    {"WEP128 shared after a WPA2 link", P("Wep128", 1, 1, 1, -1, kWep128), Linked(0), &kWpa2Link},
    {"WEP64 with a TKIP status", P("Wep64", 1, 1, 0, 4, "1234567890"), kNone},
    {"WEP64 asked with shared key", P("Wep64", 1, 1, 1, -1, "1234567890"), kNone},
    {"WEP64 open or shared", P("Wep64", 1, 1, 2, -1, "1234567890"), Linked(0)},
    {"WEP64 open or shared wrong key", P("Wep64", 1, 1, 2, -1, "1234567899"), kWepMismatch},
    {"WEP128 open or shared", P("Wep128", 1, 1, 2, -1, kWep128), Linked(0)},
    {"WEP128 open or shared wrong key", P("Wep128", 1, 1, 2, -1, "0102030405060708090A0B0C0E"), kNone},
    {"WEP64 as ad hoc", P("Wep64", 0, 1, 0, 0, "1234567890"), kOwnIbss},
    {"WEP64 without privacy", P("Wep64", 1, 0, 0, -1), kNone},
    {"WEP128 shared", P("Wep128", 1, 1, 1, 0, "0102030405060708090A0B0C0D"), Linked(0)},
    {"WEP128 shared wrong key", P("Wep128", 1, 1, 1, 0, "0102030405060708090A0B0C0E"), kNone},
    {"WEP128 with open auth", P("Wep128", 1, 1, 0, 0, "0102030405060708090A0B0C0D"), kNone},
    {"WPA-PSK TKIP", P("WpaTkip", 1, 1, 3, 4, nullptr, "tkip-passphrase"), Linked(4)},
    {"WPA-PSK TKIP by PMK", P("WpaTkip", 1, 1, 3, 4, nullptr, "tkip-passphrase", 1), Linked(4)},
    {"WPA-PSK TKIP wrong key", P("WpaTkip", 1, 1, 3, 4, nullptr, "tkip-passphrasE"), kNone},
    {"WPA-PSK TKIP as ad hoc", P("WpaTkip", 0, 1, 3, 4, nullptr, "tkip-passphrase"), kNone},
    {"WPA-PSK TKIP without key", P("WpaTkip", 1, 1, 3, 4), kNone},
    {"WPA-PSK AES", P("WpaAes", 1, 1, 6, 6, nullptr, "aes-passphrase"), Linked(6)},
    {"WPA-PSK AES asked as TKIP", P("WpaAes", 1, 1, 3, 4, nullptr, "aes-passphrase"), kNone},
    {"WPA-PSK AES wrong key", P("WpaAes", 1, 1, 6, 6, nullptr, "not-the-passphrase"), kNone},
    {"WPA2-PSK TKIP", P("Wpa2Tkip", 1, 1, 7, 4, nullptr, "wpa2-tkip-pass"), Linked(4)},
    {"WPA2-PSK TKIP wrong key", P("Wpa2Tkip", 1, 1, 7, 4, nullptr, "wpa2-tkip-pas"), kNone},
    {"WPA2-PSK AES", P("Wpa2Aes", 1, 1, 4, 6, nullptr, "wpa2-aes-pass"), Linked(6)},
    {"WPA2-PSK AES by PMK", P("Wpa2Aes", 1, 1, 4, 6, nullptr, "wpa2-aes-pass", 1), Linked(6)},
    {"WPA2-PSK AES wrong key", P("Wpa2Aes", 1, 1, 4, 6, nullptr, "wpa2-aes-pasz"), kNone},
    {"WPA2-PSK AES asked as WPA", P("Wpa2Aes", 1, 1, 6, 6, nullptr, "wpa2-aes-pass"), kNone},
    {"WPA2-PSK AES as ad hoc", P("Wpa2Aes", 0, 1, 4, 6, nullptr, "wpa2-aes-pass"), kNone},
    {"WPA2-PSK AES after a WPA2 link", P("Wpa2Aes", 1, 1, 4, 6, nullptr, "wpa2-aes-pass"), Linked(6), &kWpa2Link},
    {"WPA-None", P("AdHocNone", 0, 1, 5, 4, nullptr, "adhoc-pass", 2), {2, true, 4, false, 0, false}},
    {"WPA-None wrong key", P("AdHocNone", 0, 1, 5, 4, nullptr, "adhoc-pasS", 2), kNone},
    {"WPA-None as infrastructure", P("AdHocNone", 1, 1, 5, 4, nullptr, "adhoc-pass", 2), kNone},
    {"WPA-None without a peer", P("LonelyAdHoc", 0, 1, 5, 4, nullptr, "lonely-pass", 2), {2, false, 5, false, 0, false}},
    {"WPA-None of our own", P("NoSuchAdHoc", 0, 1, 5, 4, nullptr, "adhoc-pass", 2), kOwnIbss},
    {"802.1X MD5", Eap(1, "secret"), Linked(6)},
    {"802.1X MD5 wrong password", Eap(1, "wrong"), EapFailed(500)},
    // GTC sends no password: the server holds a user without one (a token).
    {"802.1X GTC", P("Corp", 1, 1, 11, 6, nullptr, nullptr, 0, 9, 2, "carol", nullptr), Linked(6)},
    {"802.1X GTC with its token", Eap(2, "secret"), Linked(6)},
    {"802.1X GTC wrong token", Eap(2, "wrong"), EapFailed(500)},
    {"802.1X GTC without alice's password", Eap(2, nullptr), EapFailed(500)},
    {"802.1X GTC without alice's password after her PEAP link", Eap(2, nullptr), EapFailed(500), &kPeapAlice},
    {"802.1X MD5 as mallory after alice's PEAP link",
     P("Corp", 1, 1, 11, 6, nullptr, nullptr, 0, 9, 1, "mallory", "secret"), EapFailed(500), &kPeapAlice},
    {"802.1X MD5 with 802.1X off", Dot1xOff(Eap(1, "secret")), kNone},
    {"802.1X TLS without a certificate after alice's TLS link", Eap(3, ""), EapFailed(500), &kTlsAlice},
    {"802.1X TLS", Eap(3, "", "cert://alice"), Linked(6)},
    {"802.1X TLS wrong certificate", Eap(3, "", "cert://mallory"), EapFailed(500)},
    {"802.1X LEAP", Eap(4, "secret"), Linked(6)},
    {"802.1X LEAP wrong password", Eap(4, "wrong"), EapFailed(304)},
    {"802.1X TTLS", Eap(6, "secret"), Linked(6)},
    {"802.1X TTLS wrong password", Eap(6, "wrong"), EapFailed(500)},
    {"802.1X PEAP", Eap(11, "secret"), Linked(6)},
    {"802.1X PEAP wrong password", Eap(11, "wrong"), EapFailed(500)},
    {"802.1X FAST", Eap(16, "secret"), Linked(6)},
    {"802.1X FAST wrong password", Eap(16, "wrong"), EapFailed(301)},
    {"802.1X as ad hoc", Eap(1, "secret", nullptr, 0), kNone},
    {"802.1X server without an answer", P("CorpSilent", 1, 1, 11, 6, nullptr, nullptr, 0, 9, 1, "alice", "secret"),
     EapFailed(204)},
    {"802.1X server with its own failure code", P("CorpCode", 1, 1, 11, 6, nullptr, nullptr, 0, 9, 1, "alice", "wrong"),
     EapFailed(777)},
    {"802.1X server with its own failure code and the right password",
     P("CorpCode", 1, 1, 11, 6, nullptr, nullptr, 0, 9, 1, "alice", "secret"), Linked(6)},
    {"802.1X WPA TKIP", P("CorpTkip", 1, 1, 8, 4, nullptr, nullptr, 0, 6, 1, "alice", "secret"), Linked(4)},
    {"802.1X WPA TKIP wrong password", P("CorpTkip", 1, 1, 8, 4, nullptr, nullptr, 0, 6, 1, "alice", "wrong"),
     EapFailed(500, 5)},
    {"802.1X CCKM TKIP by MH info after an AES link",
     P("CorpTkip", 1, 1, -1, -1, nullptr, nullptr, 0, 6, 1, "alice", "secret"), Linked(4)},
    // Dynamic WEP connects the medium at association, before the authentication's result.
    {"802.1X dynamic WEP", P("DynWep", 1, 1, 12, 0, nullptr, nullptr, 0, 10, 1, "alice", "secret"), Linked(0)},
    {"802.1X dynamic WEP wrong password", P("DynWep", 1, 1, 12, 0, nullptr, nullptr, 0, 10, 1, "alice", "wrong"),
     {1, true, 0, false, 500, false}},
    {"ANY is a literal name", P("ANY", 1, 0, 0, -1), kNone},
    {"802.1X CCKM by MH info after a PSK link", P("Corp", 1, 1, -1, -1, nullptr, nullptr, 0, 9, 4, "alice", "secret"),
     Linked(6)},
    {"802.1X as WPA", P("Corp", 1, 1, 9, 6, nullptr, nullptr, 0, 7, 1, "alice", "secret"), kNone},
};

// Test names and failure messages show the row's name.
void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.Name;
}

class AssociationTest : public SimTest, public ::testing::WithParamInterface<Row>
{
protected:
    const char* Scenario() const override { return kAirScenario; }
};

TEST_P(AssociationTest, LinksOnlyWhenTypeSecurityAndKeyMatch)
{
    const Row& row = GetParam();
    if (row.Before) {
        Apply(*row.Before);
        // The port state is 1 while an authentication is running. The next profile would otherwise
        // cut the earlier link short.
        ASSERT_TRUE(WaitFor([] { return QV_GetPort_Auth_State() != 1; }));
        // If the earlier link had not come up, there would be nothing to inherit and the row would
        // pass without testing anything.
        ASSERT_EQ(QV_GetStatusMediaStatus(), 1) << "the earlier link";
    } else if (row.P.Auth < 0) {
        Apply(kWpa2Link);  // settings left from an earlier link must not decide
    }
    Apply(row.P);
    int state = -1, type = -1;
    // Room for the longest SSID, 32 bytes, and its terminator.
    char ssid[33];
    unsigned char bssid[6];
    // Associations resolve at once (no delays); 802.1X results after the authentication.
    ASSERT_TRUE(WaitFor([&] { return QV_GetPort_Auth_State() != 1; }));
    QV_GetStatusLinkInfo(&state, &type, ssid, bssid);
    EXPECT_EQ(state, row.E.State);
    // State 2 covers both an ad hoc network that was joined and a cell of our own. Only the
    // expectation tells them apart, and only the first has a BSSID from the scenario.
    bool onNetwork = state == 1 || (state == 2 && !row.E.NewIbss);
    if (onNetwork) {
        EXPECT_STREQ(ssid, row.P.Ssid);
        EXPECT_EQ(type, row.P.Infrastructure ? 1 : 0);
        EXPECT_EQ(bssid[4], 1);  // the network's BSSID
        EXPECT_NE(bssid[5], 0);
    } else if (!row.E.NewIbss) {
        // Without a link the name and address must be cleared. A cell of our own is left out of
        // both branches, so its name and BSSID are not checked.
        EXPECT_STREQ(ssid, "");
        EXPECT_EQ(bssid[5], 0);
    }
    EXPECT_EQ(QV_GetStatusMediaStatus(), row.E.Media ? 1 : 0);
    EXPECT_EQ(QV_GetStatusWEPKeyMisMatch(), row.E.Mismatch ? 1 : 0);
    EXPECT_EQ(QV_GetPort_Auth_State(), row.E.Auth);
    // Both start values differ from what an unlinked adapter reports, 0 and -1, so an output that
    // was not written fails the check.
    int strength = -1, link = -2;
    QV_GetStatusSignalInfo(&strength, &link);
    if (state == 1 || state == 2) {
        int encryption = -1, second = -1;
        QV_GetStatusSecurityInfo(&encryption, &second);
        if (!row.E.NewIbss) {
            EXPECT_EQ(encryption, row.E.Enc);
        }
        EXPECT_GE(link, 0);
    } else {
        EXPECT_EQ(strength, 0);
        EXPECT_EQ(link, -1);
    }
    // A lease only over a medium that carries traffic.
    bool leased = onNetwork && row.E.Media && !row.E.Mismatch && row.E.Auth == 0;
    // A connected medium is not enough. After a wrong password on dynamic WEP the medium is up but
    // the port state is 500, and after a WEP mismatch the key is wrong, so neither may get an
    // address.
    if (leased) {
        EXPECT_TRUE(WaitFor([] { return State(0, "ip") != "0.0.0.0"; }));
    } else {
        ::Sleep(5);
        // Waiting cannot prove that something does not happen, so the address is read once after a
        // short pause in which a wrong lease could have appeared.
        EXPECT_EQ(State(0, "ip"), "0.0.0.0");
    }
    // What was applied is what the driver committed.
    EXPECT_EQ(State(0, "committed.ssid"), row.P.Ssid);
}

INSTANTIATE_TEST_SUITE_P(EverySecurityKind, AssociationTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             // Test names may hold letters, digits and underscores, so other
                             // characters become underscores: "WPA-PSK TKIP by PMK" turns into
                             // "WPA_PSK_TKIP_by_PMK". The cast is needed because std::isalnum is
                             // undefined for negative char values.
                             std::string name;
                             for (const char* p = info.param.Name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

}  // namespace
