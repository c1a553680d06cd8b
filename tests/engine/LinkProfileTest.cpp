// Applying a profile: the whole call sequence the simulated adapter records for each kind of
// profile, the registry's station filters, the legacy path, and whether the adapter links.
#include "engine/Calvora.h"
#include "engine/Globals.h"
#include "engine/HexText.h"
#include "engine/LinkProfile.h"
#include "engine/Log.h"
#include "engine/ProfileStore.h"
#include "engine/Settings.h"
#include "framework/Wait.h"
#include "sim/SimControl.h"
#include "tests/support/SimAdapter.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {
using Calls = std::vector<std::string>;

// Two keys of 64 hex digits, 32 bytes each. The first belongs to HexNet and the second to
// GamesAdHoc, and the linking test swaps them to get a wrong key of valid form.
const char kHexKey[] = "00112233445566778899AABBCCDDEEFF00112233445566778899AABBCCDDEEFF";
const char kAdHocKey[] = "A0A1A2A3A4A5A6A7A8A9AAABACADAEAFB0B1B2B3B4B5B6B7B8B9BABBBCBDBEBF";

std::string Scenario(const char* mode, const char* extraWorld = "")
{
    // extraWorld goes between the world's own lines and the adapter section, so its lines still
    // belong to [World]. A key repeated there is meant to replace the earlier one, as the logon
    // tests do with LogonUser and LogonDomain.
    return std::string("[World]\nTimeScale=0\nLogonUser=alice\nLogonPassword=wonderland\nLogonDomain=HOME\n") +
           extraWorld +
           "\n[Adapter1]\nName={6B1F0C2A-5D3E-4A7B-9C21-0E8F4A6D3B10}\nMac=00:0C:43:30:52:70\nMode=" + mode +
           "\n[Network1]\nSsid=CafeOpen\nBssid=00:1A:2B:3C:00:01\nChannel=1\nSecurity=open\n"
           "[Network2]\nSsid=OldWep64\nBssid=00:1A:2B:3C:00:02\nChannel=3\nSecurity=wep\nAuth=open\nKey=1234567890\n"
           "[Network3]\nSsid=OldWep128\nBssid=00:1A:2B:3C:00:03\nChannel=11\nSecurity=wep\nAuth=shared\n"
           "Key=0102030405060708090A0B0C0D\n"
           "[Network4]\nSsid=HomeWpa\nBssid=00:1A:2B:3C:00:04\nChannel=6\nSecurity=wpa-psk\nCipher=tkip\n"
           "Passphrase=home-wpa-key\n"
           "[Network5]\nSsid=HomeNet\nBssid=00:1A:2B:3C:00:05\nChannel=6\nSecurity=wpa2-psk\nCipher=aes\n"
           "Passphrase=correct horse battery\n"
           "[Network6]\nSsid=HexNet\nBssid=00:1A:2B:3C:00:06\nChannel=6\nSecurity=wpa2-psk\nCipher=aes\nPsk=" +
           kHexKey +
           "\n[Network7]\nSsid=CorpNet\nBssid=00:1A:2B:3C:00:07\nChannel=36\nSecurity=wpa2-8021x\nCipher=aes\n"
           "Eap=peap\nUsers=alice:wonderland\nServerCa=ca://Root\nServerName=radius.example.com\n"
           "[Network8]\nSsid=GamesAdHoc\nBssid=02:1A:2B:3C:00:08\nChannel=11\nType=adhoc\nSecurity=wpa-none\n"
           "Cipher=tkip\nAdHocPeers=1\nPsk=" +
           kAdHocKey + "\n";
}

// ---- records ----
ProfileRecord Record(const char* ssid, bool infrastructure = true)
{
    // Zeroing matters: fields left at 0, such as Bssid and CcxRadioMeasurement, decide which calls
    // are made, and StationHead assumes both are 0. ProfileName equals the SSID here, and
    // LinkProfile sends nothing when the name it gets is another.
    ProfileRecord r = {};
    std::strcpy(r.ProfileName, ssid);
    std::strcpy(r.Ssid, ssid);
    r.SetInfrastructure(infrastructure);
    r.Channel = 6;
    return r;
}

ProfileRecord Wep(const char* ssid, unsigned auth, int keyIndex, const char* keyHex)
{
    ProfileRecord r = Record(ssid);
    r.SetPrivacy(1);
    r.SetAuthMode(auth);
    r.SetCipher(kFlagCipherWep);
    // An index above 3 stores the key in slot 0, but DefaultKeyId keeps the value as given. So
    // 0xFFFF yields a record with a usable key in slot 0 and a key id that matches no slot.
    int slot = keyIndex <= 3 ? keyIndex : 0;
    // Two digits make one byte: 10 digits give a 5-byte key, 26 give 13 bytes.
    int length = static_cast<int>(std::strlen(keyHex) / 2);
    HexToBytes(length, length * 2, r.WepKey[slot], keyHex, false);
    r.WepKeyLength[slot] = static_cast<uint16_t>(length);
    r.DefaultKeyId = static_cast<uint16_t>(keyIndex);
    return r;
}

ProfileRecord Psk(const char* ssid, unsigned auth, unsigned cipher, const char* passphrase, bool infrastructure = true)
{
    ProfileRecord r = Record(ssid, infrastructure);
    r.SetPrivacy(1);
    r.SetAuthMode(auth);
    r.SetCipher(cipher);
    std::strcpy(r.Passphrase, passphrase);
    r.PassphraseLength = static_cast<int32_t>(std::strlen(passphrase));
    // Exactly 64 characters are taken as hex digits, and the record then holds the key twice, as
    // text in Passphrase and as 32 bytes in Psk. Shorter texts leave Psk zeroed.
    if (r.PassphraseLength == 64)
        HexToBytes(32, 64, r.Psk, passphrase, false);
    return r;
}

ProfileRecord WpaNone(const char* ssid, unsigned cipher, const char* keyHex)
{
    // An ad hoc record under kAuthWpa. The passphrase just fills its field; the expected sequences
    // send the 32 bytes of Psk, so a run that used the text would fail the comparison.
    ProfileRecord r = Psk(ssid, kAuthWpa, cipher, "unused-passphrase", false);
    HexToBytes(32, 64, r.Psk, keyHex, false);
    return r;
}

ProfileRecord Dot1x(unsigned kind, unsigned cipher, unsigned method)
{
    // Fills identity, password, user name and certificate with different values whichever method
    // is asked for, so that a sequence shows which of them the method sends. inner-alice against
    // alice tells the inner user name from the outer identity.
    ProfileRecord r = Record("CorpNet");
    r.SetPrivacy(1);
    r.SetAuthMode(kind == kKind8021XWpa || kind == kKind8021XWpaCckm ? kAuthWpa : kAuthWpa2);
    r.SetUse8021X(1);
    r.SetKind8021X(kind);
    r.SetCipher(cipher);
    r.SetEapMethod(method);
    std::strcpy(r.Identity, "alice");
    std::strcpy(r.Password, "wonderland");
    std::strcpy(r.UserName, "inner-alice");
    std::strcpy(r.UserCertificate, "cert://alice");
    std::strcpy(r.CaUrl, "ca://Root");
    std::strcpy(r.ServerNames, "radius.example.com");
    return r;
}

ProfileRecord With(ProfileRecord r, const std::function<void(ProfileRecord&)>& change)
{
    change(r);
    return r;
}

// ---- expected sequences ----
Calls operator+(Calls a, const Calls& b)
{
    // a is taken by value, so shared lists such as kRadioRoundTrips are not changed by being the
    // left operand.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Three settings are each read and then written. The written values are those of a record whose
// radio fields are zero; a record that sets them needs another list.
const Calls kRadioRoundTrips = {"QV_GetPowerSaveMode()", "QV_SetPowerSaveMode(0)", "QV_GetRates()",
                                "QV_SetRates(1,0,0,0,0)", "QV_GetPreambleMode()", "QV_SetPreambleMode(0)"};

// Everything a station run sends before the security branch.
Calls StationHead(const ProfileRecord& r)
{
    // Holds for a station record with a zero BSSID and CcxRadioMeasurement 0; otherwise
    // QV_SetBSSID appears after the channel and the argument of QV_CCX_ENABLE_RM changes. An
    // 802.1X record asks for the AP mode once more before its status is set to 1.
    Calls calls = {"QV_Disassociate()", "QV_CCX_ENABLE_RM(0)"};
    calls = calls + (r.Use8021X() ? Calls{"QV_AP_GetIsAPMode()", "QV_Set802_1xStatus(1)"} : Calls{"QV_Set802_1xStatus(0)"});
    calls = calls + Calls{"QV_AP_GetIsAPMode()", "QV_REMOVE_PSK_CONX()",
                          "QV_SetNetworkType(" + std::to_string(r.Infrastructure()) + ")", "QV_AP_GetIsAPMode()"};
    // 99 stands for the automatic channel, for which a station run makes no channel call at all.
    if (r.Channel != 99)
        calls.push_back("QV_SetChannel(" + std::to_string(r.Channel) + ")");
    return calls + kRadioRoundTrips + Calls{"QV_ConfigCCX(0)"};
}

std::string SsidCall(const ProfileRecord& r)
{
    return std::string("QV_SetSSID(\"") + r.Ssid + "\")";
}

// One simulated world serves the whole suite, and Start() puts adapter, globals and registry back
// to a known state before each test and wherever a test begins another case. Tests adjust globals
// or registry values after Start(), since it would overwrite them.
class LinkProfileTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string world = "link_profile_tests_" + std::to_string(::GetCurrentProcessId());
        ::SetEnvironmentVariableA("TANDREL_SIM_WORLD", world.c_str());
        ASSERT_TRUE(Sim_OpenWorld(world.c_str()));
    }

    void SetUp() override { Start("station"); }
    void TearDown() override { ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, kTandrelKey); }

    // A failed assertion in here leaves this function but not the test that called it, as is usual
    // for void helpers in GoogleTest.
    void Start(const char* mode, const char* extraWorld = "")
    {
        ASSERT_TRUE(StartFirstAdapter(Scenario(mode, extraWorld)));
        SetTimeScale(0);
        // 109 selects the full sequence; the legacy tests change it to 102 or 0. Together with
        // g_OsAtLeastXP it also decides whether the QV_SetMHSecurityInfo summary is sent.
        g_OsCode = 109;
        g_OsAtLeastXP = true;
        g_SwMode = std::strcmp(mode, "ap") == 0 ? 2 : 1;
        g_MeshMode = std::strcmp(mode, "mesh") == 0;
        g_MeshRole = 0;
        g_WzcActive = false;
        bDOSiteSurveyThread = false;
        bProtocolDriverInitialized = true;
        g_InstallName = "LinkProfileTest";
        ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, kTandrelKey);
        CreateKey(PerInstallKeyPath());
        // Last, because starting the adapter may record calls that no expected list contains.
        Sim_ClearCalls();
    }

    static std::string AdapterKey()
    {
        // The adapter's key is named by the last four characters of g_DriverPath, so an adapter
        // must have been started: with an empty path n - 4 would wrap around.
        size_t n = std::strlen(g_DriverPath);
        return PerInstallKeyPath() + "\\" + std::string(g_DriverPath + n - 4);
    }
    static void CreateKey(const std::string& path)
    {
        HKEY key;
        ASSERT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                    nullptr), ERROR_SUCCESS);
        ::RegCloseKey(key);
    }
    static void SetValue(const std::string& path, const char* name, DWORD type, const void* data, DWORD size)
    {
        // RegCreateKeyEx opens a key that already exists, so repeated calls for one path keep the
        // values written before.
        CreateKey(path);
        HKEY key;
        ASSERT_EQ(::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
        ASSERT_EQ(::RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
        ::RegCloseKey(key);
    }
    static void SetMac(const std::string& path, const char* name, unsigned char last)
    {
        // The addresses differ in the last byte alone, which makes them easy to find in a sent
        // list: 0xA1 appears as 0011223344A1.
        const unsigned char mac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, last};
        SetValue(path, name, REG_BINARY, mac, sizeof mac);
    }
    static void SetText(const std::string& path, const char* name, const char* text)
    {
        SetValue(path, name, REG_SZ, text, static_cast<DWORD>(std::strlen(text) + 1));
    }

    static bool LogHas(const std::string& path, const std::string& text)
    {
        std::ifstream file(path, std::ios::binary);
        std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        return content.find(text) != std::string::npos;
    }
    static Calls Recorded()
    {
        Calls calls;
        char text[1024];
        int count = Sim_GetCallCount();
        for (int i = 0; i < count; ++i)
            if (Sim_GetCall(i, text, sizeof text, nullptr, nullptr, nullptr))
                calls.push_back(text);
        return calls;
    }
    static std::string State(const char* key)
    {
        char text[512] = {};
        EXPECT_TRUE(Sim_GetState(0, key, text, sizeof text)) << key;
        return text;
    }
    // Takes the record by value, so changes LinkProfile makes to it are lost. Tests that check
    // those changes call LinkProfile themselves.
    static Calls Link(ProfileRecord r)
    {
        Sim_ClearCalls();
        LinkProfile(&r, r.ProfileName);
        return Recorded();
    }
    // Waits until the association attempt has an outcome; true when linked to that SSID
    // with the medium connected.
    static bool Linked(const char* ssid)
    {
        // The first loop waits up to 2000 turns for the state to leave 0, the second up to 200
        // more for the medium to connect or for state 3, which ends the wait early. Both are
        // bounded, so a network that never links gives false instead of hanging.
        for (int i = 0; i < 2000 && State("link.state") == "0"; ++i)
            ::Sleep(1);
        for (int i = 0; i < 200 && State("link.media") != "1" && State("link.state") != "3"; ++i)
            ::Sleep(1);
        return State("link.ssid") == ssid && State("link.media") == "1";
    }
};

// ---- the station sequences, per security kind ----
struct SequenceCase {
    const char* title;
    ProfileRecord record;
    Calls security;  // between the head and the SSID
};

// Expected in every 802.1X row, whatever the method and even for an unknown kind, as the last call
// before the SSID. Its two texts are CaUrl and ServerNames from Dot1x().
const std::string kPeapTail = "QV_credServerVerify(\"ca://Root\",\"radius.example.com\")";

// Each row lists what follows StationHead and precedes the SSID. In the WEP rows all four slots go
// out in order, unused ones with length 0, then the default slot and the default key id are sent
// once more. The last figure of QV_SetMHSecurityInfo is then 1 for a 5-byte key, 2 for a 13-byte
// key and 0 where no usable key is sent; the first figure follows Infrastructure() in all rows.
std::vector<SequenceCase> StationCases()
{
    // Auth and cipher together select the mode: WPA gives 3 with TKIP and 6 with AES, WPA2 gives 7
    // and 4. Encryption status 4 means TKIP, 6 AES. In QV_Set_8021x_conf the second argument names
    // the field: 5 and 2 carry the login, 3 the password, 1 the certificate and 4 the inner user
    // name. The two CCKM rows set neither an authentication mode nor an encryption status;
    // QV_ConfigCCX gets 2 or 3 there.
    return {
        {"open", Record("CafeOpen"),
         {"QV_SetPrivacy(0,64)", "QV_AP_GetIsAPMode()", "QV_SetAuthenticaionMode(0)", "QV_SetMHSecurityInfo(1,0,0)"}},
        {"open ad hoc on automatic channel", With(Record("Lonely", false), [](ProfileRecord& r) { r.Channel = 99; }),
         {"QV_SetPrivacy(0,64)", "QV_AP_GetIsAPMode()", "QV_SetAuthenticaionMode(0)", "QV_SetMHSecurityInfo(0,0,0)"}},
        {"WEP 64 open, key 0", Wep("OldWep64", kAuthOpen, 0, "1234567890"),
         {"QV_SetPrivacy(1,64)", "QV_SetAuthenticaionMode(0)", "QV_SetDefaultKeyID(0)", "QV_SetWEPKey(0,5,1234567890)",
          "QV_SetWEPKey(1,0,)", "QV_SetWEPKey(2,0,)", "QV_SetWEPKey(3,0,)", "QV_SetWEPKey(0,5,1234567890)",
          "QV_SetDefaultKeyID(0)", "QV_GetDefaultEncryptionAlgorithm()", "QV_SetMHSecurityInfo(1,0,1)"}},
        {"WEP 128 shared, key 2", Wep("OldWep128", kAuthShared, 2, "0102030405060708090A0B0C0D"),
         {"QV_SetPrivacy(1,128)", "QV_SetAuthenticaionMode(1)", "QV_SetDefaultKeyID(2)", "QV_SetWEPKey(0,0,)",
          "QV_SetWEPKey(1,0,)", "QV_SetWEPKey(2,13,0102030405060708090A0B0C0D)", "QV_SetWEPKey(3,0,)",
          "QV_SetWEPKey(2,13,0102030405060708090A0B0C0D)", "QV_SetDefaultKeyID(2)",
          "QV_GetDefaultEncryptionAlgorithm()", "QV_SetMHSecurityInfo(1,1,2)"}},
        {"WEP 128 open, key 3 (the fourth)", Wep("OldWep128", kAuthOpen, 3, "0102030405060708090A0B0C0D"),
         {"QV_SetPrivacy(1,128)", "QV_SetAuthenticaionMode(0)", "QV_SetDefaultKeyID(3)", "QV_SetWEPKey(0,0,)",
          "QV_SetWEPKey(1,0,)", "QV_SetWEPKey(2,0,)", "QV_SetWEPKey(3,13,0102030405060708090A0B0C0D)",
          "QV_SetWEPKey(3,13,0102030405060708090A0B0C0D)", "QV_SetDefaultKeyID(3)",
          "QV_GetDefaultEncryptionAlgorithm()", "QV_SetMHSecurityInfo(1,0,2)"}},
        {"WEP default key longer than its slot goes as no key, 64-bit",
         With(Wep("OldWep128", kAuthOpen, 1, "0102030405060708090A0B0C0D"), [](ProfileRecord& r) { r.WepKeyLength[1] = 20; }),
         {"QV_SetPrivacy(1,64)", "QV_SetAuthenticaionMode(0)", "QV_SetDefaultKeyID(1)", "QV_SetWEPKey(0,0,)",
          "QV_SetWEPKey(1,0,)", "QV_SetWEPKey(2,0,)", "QV_SetWEPKey(3,0,)", "QV_SetWEPKey(1,0,)",
          "QV_SetDefaultKeyID(1)", "QV_GetDefaultEncryptionAlgorithm()", "QV_SetMHSecurityInfo(1,0,0)"}},
        {"WEP with the survey's 0xFFFF key id uses key 0", Wep("OldWep64", kAuthOpen, 0xFFFF, "1234567890"),
         {"QV_SetPrivacy(1,64)", "QV_SetAuthenticaionMode(0)", "QV_SetDefaultKeyID(0)", "QV_SetWEPKey(0,5,1234567890)",
          "QV_SetWEPKey(1,0,)", "QV_SetWEPKey(2,0,)", "QV_SetWEPKey(3,0,)", "QV_SetWEPKey(0,5,1234567890)",
          "QV_SetDefaultKeyID(0)", "QV_GetDefaultEncryptionAlgorithm()", "QV_SetMHSecurityInfo(1,0,1)"}},
        {"WPA TKIP", Psk("HomeWpa", kAuthWpa, kFlagCipherTkip, "home-wpa-key"),
         {"QV_SetAuthenticaionMode(3)", "QV_SetEncryptionStatus(4)", "QV_SetMHSecurityInfo(1,3,2)", "QV_AP_GetIsAPMode()",
          "QV_ADD_PSK_CONX(\"home-wpa-key\",12)"}},
        {"WPA AES", Psk("HomeWpa", kAuthWpa, kFlagCipherAes, "home-wpa-key"),
         {"QV_SetAuthenticaionMode(6)", "QV_SetEncryptionStatus(6)", "QV_SetMHSecurityInfo(1,5,4)", "QV_AP_GetIsAPMode()",
          "QV_ADD_PSK_CONX(\"home-wpa-key\",12)"}},
        {"WPA2 AES", Psk("HomeNet", kAuthWpa2, kFlagCipherAes, "correct horse battery"),
         {"QV_SetAuthenticaionMode(4)", "QV_SetEncryptionStatus(6)", "QV_SetMHSecurityInfo(1,4,3)", "QV_AP_GetIsAPMode()",
          "QV_ADD_PSK_CONX(\"correct horse battery\",21)"}},
        {"WPA2 TKIP", Psk("HomeNet", kAuthWpa2, kFlagCipherTkip, "correct horse battery"),
         {"QV_SetAuthenticaionMode(7)", "QV_SetEncryptionStatus(4)", "QV_SetMHSecurityInfo(1,5,5)", "QV_AP_GetIsAPMode()",
          "QV_ADD_PSK_CONX(\"correct horse battery\",21)"}},
        {"WPA2 with 64 hex digits goes as the key", Psk("HexNet", kAuthWpa2, kFlagCipherAes, kHexKey),
         {"QV_SetAuthenticaionMode(4)", "QV_SetEncryptionStatus(6)", "QV_SetMHSecurityInfo(1,4,3)", "QV_AP_GetIsAPMode()",
          std::string("QV_ADD_PMK_CONX(") + kHexKey + ",32)"}},
        {"WPA-None TKIP", WpaNone("GamesAdHoc", kFlagCipherTkip, kAdHocKey),
         {"QV_SetAuthenticaionMode(5)", "QV_SetEncryptionStatus(4)", "QV_SetMHSecurityInfo(0,5,2)",
          std::string("QV_SetOID(0x0D01011D,0,32,") + kAdHocKey + ",1000)"}},
        {"WPA-None AES", WpaNone("GamesAdHoc", kFlagCipherAes, kAdHocKey),
         {"QV_SetAuthenticaionMode(5)", "QV_SetEncryptionStatus(6)", "QV_SetMHSecurityInfo(0,5,3)",
          std::string("QV_SetOID(0x0D01011D,0,32,") + kAdHocKey + ",1000)"}},
        {"WPA-None without a cipher", WpaNone("GamesAdHoc", kFlagCipherNone, kAdHocKey),
         {"QV_SetAuthenticaionMode(5)", std::string("QV_SetOID(0x0D01011D,0,32,") + kAdHocKey + ",1000)"}},
        {"802.1X WPA2 PEAP", With(Dot1x(kKind8021XWpa2, kFlagCipherAes, kEapPeap), [](ProfileRecord& r) { r.SetPeapInner(2); }),
         {"QV_Set_8021x_conf(\"alice\",5)", "QV_SetAuthenticaionMode(11)", "QV_Set_8021x_conf(\"alice\",2)",
          "QV_Set_8021x_conf(\"wonderland\",3)", "QV_Set_8021x_conf(\"cert://alice\",1)",
          "QV_Set_8021x_conf(\"inner-alice\",4)", "QV_Set_8021x_tunnle(5,0,2)", "QV_ConfigCCX(0)",
          "QV_SetEncryptionStatus(6)", "QV_SetMHSecurityInfo(1,9,12)", kPeapTail}},
        {"802.1X WPA2 TTLS TKIP", With(Dot1x(kKind8021XWpa2, kFlagCipherTkip, kEapTtls), [](ProfileRecord& r) { r.SetTtlsInner(3); }),
         {"QV_Set_8021x_conf(\"alice\",5)", "QV_SetAuthenticaionMode(10)", "QV_Set_8021x_conf(\"alice\",2)",
          "QV_Set_8021x_conf(\"wonderland\",3)", "QV_Set_8021x_conf(\"cert://alice\",1)",
          "QV_Set_8021x_conf(\"inner-alice\",4)", "QV_Set_8021x_tunnle(4,3,0)", "QV_ConfigCCX(0)",
          "QV_SetEncryptionStatus(4)", "QV_SetMHSecurityInfo(1,8,8)", kPeapTail}},
        {"802.1X WPA MD5", Dot1x(kKind8021XWpa, kFlagCipherTkip, kEapMd5),
         {"QV_Set_8021x_conf(\"alice\",5)", "QV_SetAuthenticaionMode(8)", "QV_Set_8021x_conf(\"alice\",2)",
          "QV_Set_8021x_conf(\"wonderland\",3)", "QV_ConfigCCX(0)", "QV_SetEncryptionStatus(4)",
          "QV_SetMHSecurityInfo(1,6,1)", kPeapTail}},
        {"802.1X WEP GTC", Dot1x(kKind8021XWep, kFlagCipherWep, kEapGtc),
         {"QV_Set_8021x_conf(\"alice\",5)", "QV_SetAuthenticaionMode(12)", "QV_Set_8021x_conf(\"alice\",2)",
          "QV_ConfigCCX(0)", "QV_SetEncryptionStatus(0)", "QV_SetMHSecurityInfo(1,10,2)", kPeapTail}},
        {"802.1X WEP EAP-FAST with certificate, prompt 1, no PAC index",
         With(Dot1x(kKind8021XWep, kFlagCipherWep, kEapFast),
              [](ProfileRecord& r) { r.EapFastFlag = 1; r.SetPromptKind(1); r.SetFastInner(1); r.PacIndexUnset = 1; }),
         {"QV_Set_8021x_conf(\"alice\",5)", "QV_SetAuthenticaionMode(12)", "QV_Set_8021x_conf(\"cert://alice\",1)",
          "QV_Set_8021x_conf(\"alice\",2)", "QV_Set_8021x_conf(\"wonderland\",3)",
          "QV_Set_8021x_conf(\"inner-alice\",4)", "QV_Set_8021x_tunnle(6,1,1)", "QV_SetPacFileIndex(-1)",
          "QV_ConfigCCX(3)", "QV_SetEncryptionStatus(0)", "QV_SetMHSecurityInfo(1,10,20)", kPeapTail}},
        {"802.1X WPA EAP-FAST with PAC index 3",
         With(Dot1x(kKind8021XWpa, kFlagCipherAes, kEapFast), [](ProfileRecord& r) { r.SetFastInner(2); r.PacIndex = 3; }),
         {"QV_Set_8021x_conf(\"alice\",5)", "QV_SetAuthenticaionMode(9)", "QV_Set_8021x_conf(\"alice\",2)",
          "QV_Set_8021x_conf(\"wonderland\",3)", "QV_Set_8021x_conf(\"inner-alice\",4)", "QV_Set_8021x_tunnle(6,0,2)",
          "QV_SetPacFileIndex(3)", "QV_ConfigCCX(0)", "QV_SetEncryptionStatus(6)", "QV_SetMHSecurityInfo(1,7,17)",
          kPeapTail}},
        {"802.1X WPA CCKM LEAP", Dot1x(kKind8021XWpaCckm, kFlagCipherAes, kEapLeap),
         {"QV_Set_8021x_conf(\"alice\",5)", "QV_Set_8021x_conf(\"alice\",2)", "QV_Set_8021x_conf(\"wonderland\",3)",
          "QV_ConfigCCX(2)", "QV_SetMHSecurityInfo(1,7,4)", kPeapTail}},
        {"802.1X WPA2 CCKM TLS", Dot1x(kKind8021XWpa2Cckm, kFlagCipherTkip, kEapTls),
         {"QV_Set_8021x_conf(\"alice\",5)", "QV_Set_8021x_conf(\"alice\",2)", "QV_Set_8021x_conf(\"cert://alice\",1)",
          "QV_ConfigCCX(3)", "QV_SetMHSecurityInfo(1,8,3)", kPeapTail}},
        {"802.1X unknown kind sends only the server check", Dot1x(5, kFlagCipherAes, kEapPeap),
         {"QV_Set_8021x_conf(\"alice\",5)", kPeapTail}},
        {"802.1X with a credential source of neither kind", With(Dot1x(kKind8021XWpa2, kFlagCipherAes, kEapGtc),
                                                                 [](ProfileRecord& r) { r.CredentialSource = 7; }),
         {"QV_Set_8021x_conf(\"\",5)", "QV_SetAuthenticaionMode(11)", "QV_Set_8021x_conf(\"\",2)", "QV_ConfigCCX(0)",
          "QV_SetEncryptionStatus(6)", "QV_SetMHSecurityInfo(1,9,2)", kPeapTail}},
    };
}

TEST_F(LinkProfileTest, StationSequencePerSecurityKind)
{
    for (const SequenceCase& c : StationCases()) {
        SCOPED_TRACE(c.title);
        // The lists are compared whole, so an extra call, a missing one or a changed order fails
        // the row. All rows run on one adapter, which means a sequence must not depend on the
        // profile applied before it.
        Calls expected = StationHead(c.record) + c.security + Calls{SsidCall(c.record)};
        EXPECT_EQ(Link(c.record), expected);
    }
}

TEST_F(LinkProfileTest, OpenStationSpelledOut)
{
    // Written out without StationHead, so a mistake in that helper cannot hide here. It also
    // covers what the helper leaves out: a BSSID, sent right after the channel, and radio
    // measurement switched on.
    ProfileRecord r = Record("CafeOpen");
    r.Channel = 1;
    const unsigned char bssid[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x00, 0x01};
    std::memcpy(r.Bssid, bssid, 6);
    r.CcxRadioMeasurement = 1;
    Calls expected = {"QV_Disassociate()", "QV_CCX_ENABLE_RM(1)", "QV_Set802_1xStatus(0)", "QV_AP_GetIsAPMode()",
                      "QV_REMOVE_PSK_CONX()", "QV_SetNetworkType(1)", "QV_AP_GetIsAPMode()", "QV_SetChannel(1)",
                      "QV_SetBSSID(001A2B3C0001)"};
    expected = expected + kRadioRoundTrips +
               Calls{"QV_ConfigCCX(0)", "QV_SetPrivacy(0,64)", "QV_AP_GetIsAPMode()", "QV_SetAuthenticaionMode(0)",
                     "QV_SetMHSecurityInfo(1,0,0)", "QV_SetSSID(\"CafeOpen\")"};
    EXPECT_EQ(Link(r), expected);
    EXPECT_FALSE(g_Linked8021X);
}

TEST_F(LinkProfileTest, OpenTakesTheAuthModeOnlyAsAccessPointOrMesh)
{
    // In station mode an open profile is sent as mode 0 whatever its auth field says, while an
    // access point or mesh node sends the field. kAuthShared makes the two differ: 0 against 1.
    struct Case {
        const char* mode;
        const char* authCall;
    } cases[] = {{"station", "QV_SetAuthenticaionMode(0)"},
                 {"ap", "QV_SetAuthenticaionMode(1)"},
                 {"mesh", "QV_SetAuthenticaionMode(1)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Start(c.mode);
        ProfileRecord r = Record("CafeOpen");
        r.SetAuthMode(kAuthShared);  // left over from an earlier WEP setting
        Calls calls = Link(r);
        auto privacy = std::find(calls.begin(), calls.end(), "QV_SetPrivacy(0,64)");
        ASSERT_NE(privacy, calls.end());
        ASSERT_GE(calls.end() - privacy, 3);
        EXPECT_EQ(privacy[1], "QV_AP_GetIsAPMode()");
        EXPECT_EQ(privacy[2], c.authCall);
    }
}

TEST_F(LinkProfileTest, Linked8021XFollowsTheAppliedRecord)
{
    Link(Dot1x(kKind8021XWpa2, kFlagCipherAes, kEapPeap));
    EXPECT_TRUE(g_Linked8021X);
    Link(Record("CafeOpen"));
    EXPECT_FALSE(g_Linked8021X);

    Link(Dot1x(kKind8021XWpa2, kFlagCipherAes, kEapPeap));
    ProfileRecord refused = Psk("HomeNet", kAuthWpa2, kFlagCipherAes, "correct horse battery");
    // 300 is more than a passphrase may have, so the run ends before the SSID. The flag set by the
    // run above must still be gone afterwards.
    refused.PassphraseLength = 300;
    Link(refused);
    EXPECT_FALSE(g_Linked8021X) << "a refused profile leaves no 802.1X link behind";
}

// A run told at any of its checks that a newer request has taken over makes no further
// driver call; it never reaches its SSID or mesh ID.
TEST_F(LinkProfileTest, ASupersededRunStopsAtEachCheck)
{
    // The rows differ in mode, security kind and OS code so that the checks in different branches
    // are reached: filters and locked stations for the access point, the mesh ID for the mesh, the
    // short path for the legacy code.
    struct Case {
        const char* title;
        const char* mode;
        int meshRole;
        int osCode;
        ProfileRecord record;
        // A lower bound, so that the test cannot pass merely because a run asks too seldom whether
        // it was superseded.
        int minChecks;
    } cases[] = {
        {"open station", "station", 0, 109, With(Record("CafeOpen"), [](ProfileRecord& r) { r.Bssid[5] = 1; }), 12},
        {"WEP station", "station", 0, 109, Wep("OldWep64", kAuthOpen, 0, "1234567890"), 12},
        {"802.1X station", "station", 0, 109, Dot1x(kKind8021XWpa2, kFlagCipherAes, kEapPeap), 12},
        {"access point with filters", "ap", 0, 109, Psk("MyAccessPoint", kAuthWpa2, kFlagCipherAes, "ap-passphrase"),
         12},
        {"mesh access point", "mesh", 2, 109,
         With(Psk("MeshHome", kAuthWpa2, kFlagCipherAes, "mesh-passphrase"),
              [](ProfileRecord& r) { std::strcpy(r.MeshId, "mesh-id"); }),
         12},
        {"legacy", "station", 0, 102, Wep("OldWep64", kAuthOpen, 0, "1234567890"), 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Start(c.mode);
        g_MeshRole = c.meshRole;
        g_OsCode = c.osCode;
        if (std::strcmp(c.mode, "ap") == 0) {
            SetMac(AdapterKey() + "\\MP_FILTER", "first", 0xA1);
            SetMac(PerInstallKeyPath(), "LOCKED_STA_ADDRESS1", 1);
        }
        // k is the number of the check that first answers true. The loop raises it until a whole
        // run makes fewer than k checks: with 12 checks, k = 13 is not reached, the loop ends and
        // k - 1 is 12.
        int k = 1;
        for (;; ++k) {
            SCOPED_TRACE(k);
            ProfileRecord r = c.record;
            int checks = 0, callsAtStop = -1;
            Sim_ClearCalls();
            // The callback answers false k - 1 times and true from then on. The count of calls is
            // stored at the first true alone, so if the run went on and asked again, calls made in
            // between would still show as a difference.
            LinkProfile(&r, r.ProfileName, [&] {
                if (++checks < k)
                    return false;
                if (callsAtStop < 0)
                    callsAtStop = Sim_GetCallCount();
                return true;
            });
            if (callsAtStop < 0)
                break;  // the run passed every check: each one has been tried
            EXPECT_EQ(Sim_GetCallCount(), callsAtStop) << "a call after the run was superseded";
            EXPECT_EQ(Sim_FindCall("QV_SetSSID", 0), -1);
            EXPECT_EQ(Sim_FindCall("QV_SetMeshID", 0), -1);
        }
        EXPECT_GE(k - 1, c.minChecks) << "checks in a whole run";
    }
}

TEST_F(LinkProfileTest, WithoutTheMhConditionNoSummaryAndNoStationKey)
{
    // With these two values no QV_SetMHSecurityInfo is sent and the passphrase is not handed over
    // with QV_ADD_PSK_CONX, but the run is not treated as refused: it goes on to the SSID.
    g_OsAtLeastXP = false;
    g_OsCode = 201;
    ProfileRecord r = Psk("HomeNet", kAuthWpa2, kFlagCipherAes, "correct horse battery");
    Calls expected = StationHead(r) + Calls{"QV_SetAuthenticaionMode(4)", "QV_SetEncryptionStatus(6)",
                                            "QV_AP_GetIsAPMode()", SsidCall(r)};
    EXPECT_EQ(Link(r), expected);
}

// ---- what is refused ----
TEST_F(LinkProfileTest, UnusablePassphraseLengthIsNotApplied)
{
    // A passphrase may have 8 to 63 characters or be 64 hex digits, so 7 and 65 lie just outside.
    // The length field is changed without the text, and the run ends after asking for the AP mode,
    // with neither key nor SSID sent.
    for (int length : {0, 7, 65, 300}) {
        SCOPED_TRACE(length);
        ProfileRecord r = Psk("HomeNet", kAuthWpa2, kFlagCipherAes, "correct horse battery");
        r.PassphraseLength = length;
        Calls expected = StationHead(r) + Calls{"QV_SetAuthenticaionMode(4)", "QV_SetEncryptionStatus(6)",
                                                "QV_SetMHSecurityInfo(1,4,3)", "QV_AP_GetIsAPMode()"};
        EXPECT_EQ(Link(r), expected);
    }
}

TEST_F(LinkProfileTest, NothingIsSentForAMissingNameOrWhenZeroConfigurationIsInCharge)
{
    ProfileRecord r = Record("CafeOpen");
    Sim_ClearCalls();
    // The name passed must be that of the record; Other is not CafeOpen, so the run ends before
    // its first call.
    LinkProfile(&r, "Other");
    EXPECT_EQ(Recorded(), Calls{});
    g_WzcActive = true;
    EXPECT_EQ(Link(r), Calls{});
}

// ---- 802.1X credentials ----
class LogonLinkTest : public LinkProfileTest {
protected:
    void StartWithLogon(const std::string& user, const std::string& domain)
    {
        // Placed after the default logon lines of the scenario, these take their place; the
        // password stays wonderland.
        std::string world = "LogonUser=" + user + "\nLogonDomain=" + domain + "\n";
        Start("station", world.c_str());
    }
    static ProfileRecord LogonProfile()
    {
        ProfileRecord r = Dot1x(kKind8021XWpa2, kFlagCipherAes, kEapMd5);
        // 1 takes the credentials from the Windows logon instead of the record. MD5 sends just a
        // login and a password, which keeps the expected list short.
        r.CredentialSource = 1;
        return r;
    }
};

TEST_F(LogonLinkTest, LoginTextFromTheWindowsLogon)
{
    char computer[128] = {};
    DWORD size = sizeof computer;
    ASSERT_TRUE(::GetComputerNameA(computer, &size));
    // The login is domain, backslash, user. The domain is dropped when it is empty or is the name
    // of this computer, as for a local account.
    struct Case {
        std::string domain, login;
    } cases[] = {
        {"HOME", "HOME\\x5Calice"},  // the record text writes a backslash as \x5C
        {"", "alice"},
        {computer, "alice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.domain);
        StartWithLogon("alice", c.domain);
        ProfileRecord r = LogonProfile();
        // QV_GetLoginInfo() comes after the head and before the first credential; the login text
        // it gives goes out twice, under 5 and under 2.
        Calls expected = StationHead(r) +
                         Calls{"QV_GetLoginInfo()", "QV_Set_8021x_conf(\"" + c.login + "\",5)", "QV_SetAuthenticaionMode(11)",
                               "QV_Set_8021x_conf(\"" + c.login + "\",2)", "QV_Set_8021x_conf(\"wonderland\",3)", "QV_ConfigCCX(0)",
                               "QV_SetEncryptionStatus(6)", "QV_SetMHSecurityInfo(1,9,1)", kPeapTail, SsidCall(r)};
        EXPECT_EQ(Link(r), expected);
    }
}

TEST_F(LogonLinkTest, StoredCredentialsNeverAskForTheLogon)
{
    ProfileRecord r = Dot1x(kKind8021XWpa2, kFlagCipherAes, kEapMd5);
    std::strcpy(r.Domain, "CORP");
    Calls calls = Link(r);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "QV_GetLoginInfo()"), 0);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "QV_Set_8021x_conf(\"CORP\\x5Calice\",5)"), calls.end());
}

TEST_F(LogonLinkTest, LogonPasswordStaysOutOfTheRecord)
{
    ProfileRecord r = LogonProfile();
    ProfileRecord before = r;
    LinkProfile(&r, r.ProfileName);
    // Compares the whole record byte for byte, so nothing the run took from the logon may remain
    // in it. LinkProfile is called directly because Link() would work on a copy and hide a change.
    EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);
    const char zero[100] = {};
    EXPECT_EQ(std::memcmp(r.LogonPassword, zero, sizeof zero), 0);
}

TEST_F(LogonLinkTest, TooLongDomainAndUserAreNotApplied)
{
    // 80 + 1 + 80 makes 161 characters. The run stops after reading the logon: no shortened login
    // is sent, and no SSID.
    std::string user(80, 'u'), domain(80, 'D');
    StartWithLogon(user, domain);
    ProfileRecord r = LogonProfile();
    Calls expected = StationHead(r) + Calls{"QV_GetLoginInfo()"};
    EXPECT_EQ(Link(r), expected);

    // 74 + 1 + 74 = 149 characters still fit.
    StartWithLogon(std::string(74, 'u'), std::string(74, 'D'));
    Calls calls = Link(r);
    EXPECT_EQ(calls.back(), SsidCall(r));
    EXPECT_EQ(calls[StationHead(r).size() + 1],
              "QV_Set_8021x_conf(\"" + std::string(74, 'D') + "\\x5C" + std::string(74, 'u') + "\",5)");
}

// ---- access point and mesh ----
TEST_F(LinkProfileTest, AccessPointFiltersFromTheRegistry)
{
    Start("ap");
    std::string install = PerInstallKeyPath();
    // The filter type and the filter list belong to the adapter's key, while the locked stations,
    // the hidden-SSID flag and the data rates are read from the install key.
    SetText(AdapterKey(), "LOCKED_STA_Type", "1");
    SetMac(AdapterKey() + "\\MP_FILTER", "first", 0xA1);
    SetMac(AdapterKey() + "\\MP_FILTER", "second", 0xA2);
    for (int n : {1, 2, 3, 5, 6})  // the gap ends the list at 3
        SetMac(install, ("LOCKED_STA_ADDRESS" + std::to_string(n)).c_str(), static_cast<unsigned char>(n));
    SetText(install, "Hidden_SSID", "1");
    const unsigned char rate[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    SetValue(install, "SET_DATA_RATE_STA1", REG_BINARY, rate, sizeof rate);

    ProfileRecord r = Record("MyAccessPoint");
    // As an access point, 99 is sent as QV_SetAUTOChannel(1) and no channel number follows; a
    // station would make no channel call.
    r.Channel = 99;
    Calls expected = {"QV_Disassociate()", "QV_Set_Filter_Type(1)",
                      "QV_SetFILTER_STA_ADDRESS(0011223344A10011223344A2,2)",
                      "QV_SetLOCKED_STA_ADDRESS(001122334401001122334402001122334403,3)", "QV_SetIsHidden_SSID(1)",
                      "QV_SetDATA_RATE_STA(0102030405060708,1)", "QV_CCX_ENABLE_RM(0)", "QV_Set802_1xStatus(0)",
                      "QV_AP_GetIsAPMode()", "QV_SetNetworkType(1)", "QV_AP_GetIsAPMode()", "QV_SetAUTOChannel(1)"};
    expected = expected + kRadioRoundTrips +
               Calls{"QV_ConfigCCX(0)", "QV_SetPrivacy(0,64)", "QV_AP_GetIsAPMode()", "QV_SetAuthenticaionMode(0)",
                     "QV_SetMHSecurityInfo(1,0,0)", "QV_SetSSID(\"MyAccessPoint\")"};
    EXPECT_EQ(Link(r), expected);
}

TEST_F(LinkProfileTest, AccessPointWithoutRegistryValues)
{
    Start("ap");
    ProfileRecord r = Psk("MyAccessPoint", kAuthWpa2, kFlagCipherAes, "ap-passphrase");
    r.Channel = 11;
    // Without values the type and the hidden flag are still sent as 0, but none of the list calls
    // is made. A fixed channel first turns automatic choice off, then sets 11. There is also no
    // QV_REMOVE_PSK_CONX(), unlike in a station run.
    Calls expected = {"QV_Disassociate()", "QV_Set_Filter_Type(0)", "QV_SetIsHidden_SSID(0)", "QV_CCX_ENABLE_RM(0)",
                      "QV_Set802_1xStatus(0)", "QV_AP_GetIsAPMode()", "QV_SetNetworkType(1)", "QV_AP_GetIsAPMode()",
                      "QV_SetAUTOChannel(0)", "QV_SetChannel(11)"};
    expected = expected + kRadioRoundTrips +
               Calls{"QV_ConfigCCX(0)", "QV_SetAuthenticaionMode(4)", "QV_SetEncryptionStatus(6)",
                     "QV_SetMHSecurityInfo(1,4,3)", "QV_AP_GetIsAPMode()", "QV_AP_SetPassphrase(\"ap-passphrase\",13)",
                     "QV_SetSSID(\"MyAccessPoint\")"};
    EXPECT_EQ(Link(r), expected);
    EXPECT_EQ(State("mode"), "ap");
}

TEST_F(LinkProfileTest, AccessPointTakesA64DigitPassphraseAsRawKey)
{
    Start("ap");
    Calls calls = Link(Psk("MyAccessPoint", kAuthWpa2, kFlagCipherAes, kHexKey));
    // The call before the SSID. The key appears without quotes and with length 64, unlike a
    // passphrase, which is recorded in quotes.
    EXPECT_EQ(calls[calls.size() - 2], std::string("QV_AP_SetPassphrase(") + kHexKey + ",64)");
}

TEST_F(LinkProfileTest, AccessPointTreats8021XByItsAuthMode)
{
    Start("ap");
    // Access point mode does not use 802.1X: the run clears Use8021X in the caller's record, which
    // is why LinkProfile is called directly, and the kAuthWpa2 left in the record makes it a
    // passphrase network.
    ProfileRecord r = Dot1x(kKind8021XWpa2, kFlagCipherAes, kEapPeap);
    std::strcpy(r.Passphrase, "ap-passphrase");
    r.PassphraseLength = 13;
    LinkProfile(&r, r.ProfileName);
    EXPECT_EQ(r.Use8021X(), 0u);
    EXPECT_FALSE(g_Linked8021X);
    Calls calls = Recorded();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "QV_Set802_1xStatus(0)"), calls.end());
    EXPECT_EQ(calls[calls.size() - 2], "QV_AP_SetPassphrase(\"ap-passphrase\",13)");
}

TEST_F(LinkProfileTest, MeshFilterAndIds)
{
    // A node of role 2 sends its SSID and then the mesh ID, one of role 1 the mesh ID alone. In
    // these rows filter entries without a LOCKED_STA_Type value give type 2, and no entries give
    // type 0.
    struct Case {
        int role;
        bool filters;
        Calls head, tail;
    } cases[] = {
        {2, true, {"QV_Disassociate()", "QV_Set_Filter_Type(2)", "QV_SetFILTER_STA_ADDRESS(0011223344B1,1)"},
         {"QV_SetSSID(\"MeshHome\")", "QV_SetMeshID(\"mesh-id\")"}},
        {1, false, {"QV_Disassociate()", "QV_Set_Filter_Type(0)"}, {"QV_SetMeshID(\"mesh-id\")"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        Start("mesh");
        // After Start(), which sets the role to 0 and empties the registry.
        g_MeshRole = c.role;
        if (c.filters)
            SetMac(AdapterKey() + "\\MP_FILTER", "m1", 0xB1);
        ProfileRecord r = Psk("MeshHome", kAuthWpa2, kFlagCipherAes, "mesh-passphrase");
        std::strcpy(r.MeshId, "mesh-id");
        Calls expected = c.head + Calls{"QV_CCX_ENABLE_RM(0)", "QV_Set802_1xStatus(0)", "QV_AP_GetIsAPMode()",
                                        "QV_SetNetworkType(1)", "QV_AP_GetIsAPMode()", "QV_SetChannel(6)"};
        expected = expected + kRadioRoundTrips +
                   Calls{"QV_ConfigCCX(0)", "QV_SetAuthenticaionMode(4)", "QV_SetEncryptionStatus(6)",
                         "QV_SetMHSecurityInfo(1,4,3)", "QV_AP_GetIsAPMode()",
                         "QV_AP_SetPassphrase(\"mesh-passphrase\",15)"} +
                   c.tail;
        EXPECT_EQ(Link(r), expected);
    }
}

// Station lists send only REG_BINARY entries of exactly their size: any other entry is
// skipped with a log line, never sent with another entry's bytes, and the count sent is the
// count kept. A numbered list ends at its first missing number; the filter list at a value
// too long to read.
TEST_F(LinkProfileTest, StationListsSendOnlyEntriesOfTheirExactSize)
{
    struct Entry {
        std::string name;
        DWORD type;
        std::string data;
    };
    // Each entry repeats one byte value, so a byte taken from a neighbouring or skipped entry
    // would stand out in the sent text.
    const std::string a6 = "\xA1\xA1\xA1\xA1\xA1\xA1", b6 = "\xB2\xB2\xB2\xB2\xB2\xB2", c6 = "\xC3\xC3\xC3\xC3\xC3\xC3";
    const std::string a8 = a6 + "\xA1\xA1", b8 = b6 + "\xB2\xB2", c8 = c6 + "\xC3\xC3";
    // In the locked list entry 2 is too short, 3 has the wrong type and 4 is too long; 1 and 5 go
    // out with a count of 2, and 7 is not reached because 6 is missing. In the filter list the
    // 7-byte f5 ends the reading, so f6 is not sent, while an overlong entry of a numbered list is
    // just skipped.
    struct Case {
        const char* title;
        std::string key;
        std::vector<Entry> entries;
        std::string expected;
    } cases[] = {
        {"locked stations", "install",
         {{"LOCKED_STA_ADDRESS1", REG_BINARY, a6},
          {"LOCKED_STA_ADDRESS2", REG_BINARY, "\x01\x02"},
          {"LOCKED_STA_ADDRESS3", REG_SZ, std::string("ab\0", 3)},
          {"LOCKED_STA_ADDRESS4", REG_BINARY, b6 + "\x09\x09"},
          {"LOCKED_STA_ADDRESS5", REG_BINARY, b6},
          {"LOCKED_STA_ADDRESS7", REG_BINARY, c6}},
         "QV_SetLOCKED_STA_ADDRESS(A1A1A1A1A1A1B2B2B2B2B2B2,2)"},
        {"data rates", "install",
         {{"SET_DATA_RATE_STA1", REG_BINARY, a8},
          {"SET_DATA_RATE_STA2", REG_BINARY, a6},
          {"SET_DATA_RATE_STA3", REG_DWORD, "\x05\x00\x00\x00"},
          {"SET_DATA_RATE_STA4", REG_BINARY, b8 + "\x09"},
          {"SET_DATA_RATE_STA5", REG_BINARY, b8},
          {"SET_DATA_RATE_STA7", REG_BINARY, c8}},
         "QV_SetDATA_RATE_STA(A1A1A1A1A1A1A1A1B2B2B2B2B2B2B2B2,2)"},
        {"filter", "filter",
         {{"f1", REG_BINARY, a6},
          {"f2", REG_BINARY, "\x01\x02"},
          {"f3", REG_SZ, std::string("ab\0", 3)},
          {"f4", REG_BINARY, b6},
          {"f5", REG_BINARY, c6 + "\x09"},
          {"f6", REG_BINARY, c6}},
         "QV_SetFILTER_STA_ADDRESS(A1A1A1A1A1A1B2B2B2B2B2B2,2)"},
    };
    char temp[MAX_PATH];
    ::GetTempPathA(sizeof temp, temp);
    const std::string log = std::string(temp) + "StationLists" + std::to_string(::GetCurrentProcessId()) + ".LOG";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Start("ap");
        ::DeleteFileA(log.c_str());
        ASSERT_EQ(OpenLogFileAt(log), 1);
        std::string path = c.key == "filter" ? AdapterKey() + "\\MP_FILTER" : PerInstallKeyPath();
        for (const Entry& e : c.entries)
            SetValue(path, e.name.c_str(), e.type, e.data.data(), static_cast<DWORD>(e.data.size()));
        Calls calls = Link(Record("MyAccessPoint"));
        // Cuts the expected text after its opening bracket, so the call is found by name and a
        // wrong argument shows up in the comparison below instead of as a missing call.
        std::string prefix = c.expected.substr(0, c.expected.find('(') + 1);
        auto sent = std::find_if(calls.begin(), calls.end(), [&](const std::string& call) { return call.rfind(prefix, 0) == 0; });
        ASSERT_NE(sent, calls.end());
        EXPECT_EQ(*sent, c.expected);
        EXPECT_TRUE(LogHas(log, "Station list value skipped"));
        g_LogOn = false;
        ::DeleteFileA(log.c_str());
    }
}

TEST_F(LinkProfileTest, MpFilterListStopsAtItsCapacity)
{
    for (unsigned char i = 1; i <= 5; ++i)
        SetMac(AdapterKey() + "\\MP_FILTER", ("v" + std::to_string(i)).c_str(), i);
    // A null buffer with capacity 0 asks for the number of entries alone, which a caller can use
    // to size the buffer.
    EXPECT_EQ(ReadMpFilterList(nullptr, 0), 5);
    // Room for three addresses and one guard byte. Index 5 is the last byte of the first address,
    // 17 that of the third and 18 the guard.
    unsigned char list[3 * 6 + 1];
    std::memset(list, 0xEE, sizeof list);
    EXPECT_EQ(ReadMpFilterList(list, 3), 3);
    EXPECT_EQ(list[5], 1);
    EXPECT_EQ(list[17], 3);
    EXPECT_EQ(list[18], 0xEE) << "wrote past the capacity";
    ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, (AdapterKey() + "\\MP_FILTER").c_str());
    EXPECT_EQ(ReadMpFilterList(nullptr, 0), 0);
}

TEST_F(LinkProfileTest, MpFilterListEndsAtAValueThatDoesNotFit)
{
    SetMac(AdapterKey() + "\\MP_FILTER", "a", 1);
    // 8 bytes do not fit an address. The list ends there, so c is not counted although it is well
    // formed: the result is 1, not 2.
    const unsigned char longer[8] = {};
    SetValue(AdapterKey() + "\\MP_FILTER", "b", REG_BINARY, longer, sizeof longer);
    SetMac(AdapterKey() + "\\MP_FILTER", "c", 3);
    EXPECT_EQ(ReadMpFilterList(nullptr, 0), 1);
}

TEST_F(LinkProfileTest, DoubleByteText)
{
    // One valid pair anywhere in the text is enough; a single byte above 0x7F is not. Such bytes
    // are negative where char is signed, so a range check has to compare them as unsigned.
    EXPECT_FALSE(HasDoubleByteText(""));
    EXPECT_FALSE(HasDoubleByteText("HomeNet"));
    EXPECT_TRUE(HasDoubleByteText("AP\xA4\x40"));    // lead and low trail
    EXPECT_TRUE(HasDoubleByteText("\xB0\xA1x"));     // lead and high trail
    EXPECT_FALSE(HasDoubleByteText("x\xA4"));        // a lead byte at the end has no pair
    EXPECT_FALSE(HasDoubleByteText("\xFA\x40"));     // above the lead range
    EXPECT_FALSE(HasDoubleByteText("\xA4\x39"));     // below the trail ranges
}

// ---- Windows before Windows 2000 ----
TEST_F(LinkProfileTest, LegacySequences)
{
    // 102 selects the legacy sequence: it reads the link state near its start, and it sends
    // neither QV_ConfigCCX nor QV_SetMHSecurityInfo.
    g_OsCode = 102;
    const Calls head = {"QV_Set802_1xStatus(0)", "QV_GetStatusLinkInfo()", "QV_AP_GetIsAPMode()",
                        "QV_CustomRequest(0x250FAD77,572)", "QV_SetNetworkType(1)", "QV_SetChannel(6)"};
    // Privacy is switched off for every kind first; the WEP row then switches it on with its own
    // key size.
    const Calls afterRadio = {"QV_SetPrivacy(0,64)"};
    // The cipher does not change the mode here: WPA with AES stays 3 and WPA2 with TKIP stays 4,
    // where the full sequence gives 6 and 7. No key is sent for these two.
    struct Case {
        const char* title;
        ProfileRecord record;
        Calls security;
    } cases[] = {
        {"open", Record("CafeOpen"), {"QV_AP_GetIsAPMode()", "QV_SetAuthenticaionMode(0)"}},
        {"WEP shared", Wep("OldWep128", kAuthShared, 0, "0102030405060708090A0B0C0D"),
         {"QV_SetPrivacy(1,128)", "QV_AP_GetIsAPMode()", "QV_SetAuthenticaionMode(1)", "QV_SetDefaultKeyID(0)",
          "QV_SetWEPKey(0,13,0102030405060708090A0B0C0D)", "QV_SetWEPKey(1,0,)", "QV_SetWEPKey(2,0,)",
          "QV_SetWEPKey(3,0,)", "QV_SetWEPKey(0,13,0102030405060708090A0B0C0D)", "QV_SetDefaultKeyID(0)"}},
        {"WPA AES, no key", Psk("HomeWpa", kAuthWpa, kFlagCipherAes, "home-wpa-key"),
         {"QV_SetAuthenticaionMode(3)", "QV_SetEncryptionStatus(6)"}},
        {"WPA2 TKIP, no key", Psk("HomeNet", kAuthWpa2, kFlagCipherTkip, "correct horse battery"),
         {"QV_SetAuthenticaionMode(4)", "QV_SetEncryptionStatus(4)"}},
    };
    // Each row uses another SSID, because a run that finds the adapter on its own SSID adds
    // QV_Disassociate().
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(Link(c.record), head + kRadioRoundTrips + afterRadio + c.security + Calls{SsidCall(c.record)});
    }
    // Kept apart from the table since its network type is 0, while the shared head has 1. Unlike
    // the two WPA rows above, it does send its key, through an OID.
    ProfileRecord adhoc = WpaNone("GamesAdHoc", kFlagCipherTkip, kAdHocKey);
    Calls adhocHead = {"QV_Set802_1xStatus(0)", "QV_GetStatusLinkInfo()", "QV_AP_GetIsAPMode()",
                       "QV_CustomRequest(0x250FAD77,572)", "QV_SetNetworkType(0)", "QV_SetChannel(6)"};
    Calls adhocTail = {"QV_SetPrivacy(0,64)", "QV_SetAuthenticaionMode(5)", "QV_SetEncryptionStatus(4)",
                       std::string("QV_SetOID(0x0D01011D,0,32,") + kAdHocKey + ",1000)", SsidCall(adhoc)};
    EXPECT_EQ(Link(adhoc), adhocHead + kRadioRoundTrips + adhocTail);
}

TEST_F(LinkProfileTest, LegacyRulesByModeAndNetworkType)
{
    const char kWep128[] = "0102030405060708090A0B0C0D";
    const Calls wepKeys = {"QV_SetDefaultKeyID(0)", std::string("QV_SetWEPKey(0,13,") + kWep128 + ")",
                           "QV_SetWEPKey(1,0,)", "QV_SetWEPKey(2,0,)", "QV_SetWEPKey(3,0,)",
                           std::string("QV_SetWEPKey(0,13,") + kWep128 + ")", "QV_SetDefaultKeyID(0)"};
    // Shared authentication becomes 0 for an ad hoc station, but an access point sends its own
    // value even with the network type at ad hoc. An open access point sends 2 though its auth
    // field is 0.
    struct Case {
        const char* title;
        const char* mode;
        ProfileRecord record;
        Calls security;  // after QV_SetPrivacy(0,64), before the SSID
    } cases[] = {
        {"open on channel 99 still sets the channel", "station",
         With(Record("CafeOpen"), [](ProfileRecord& r) { r.Channel = 99; }),
         {"QV_AP_GetIsAPMode()", "QV_SetAuthenticaionMode(0)"}},
        {"WEP shared ad hoc goes as open", "station",
         With(Wep("OldWep128", kAuthShared, 0, kWep128), [](ProfileRecord& r) { r.SetInfrastructure(0); }),
         Calls{"QV_SetPrivacy(1,128)", "QV_AP_GetIsAPMode()", "QV_SetAuthenticaionMode(0)"} + wepKeys},
        {"WPA-None AES", "station", WpaNone("GamesAdHoc", kFlagCipherAes, kAdHocKey),
         {"QV_SetAuthenticaionMode(5)", "QV_SetEncryptionStatus(6)",
          std::string("QV_SetOID(0x0D01011D,0,32,") + kAdHocKey + ",1000)"}},
        {"access point open", "ap", Record("MyAccessPoint"),
         {"QV_AP_GetIsAPMode()", "QV_SetAuthenticaionMode(2)"}},
        {"access point WEP takes its AuthMode", "ap",
         With(Wep("MyAccessPoint", kAuthShared, 0, kWep128), [](ProfileRecord& r) { r.SetInfrastructure(0); }),
         Calls{"QV_SetPrivacy(1,128)", "QV_AP_GetIsAPMode()", "QV_SetAuthenticaionMode(1)"} + wepKeys},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Start(c.mode);
        g_OsCode = 102;
        const ProfileRecord& r = c.record;
        Calls expected = {"QV_Set802_1xStatus(0)", "QV_GetStatusLinkInfo()", "QV_AP_GetIsAPMode()"};
        // The custom request is left out for an access point. The channel, in contrast, is sent as
        // it stands, 99 included.
        if (std::strcmp(c.mode, "ap") != 0)
            expected.push_back("QV_CustomRequest(0x250FAD77,572)");
        expected = expected + Calls{"QV_SetNetworkType(" + std::to_string(r.Infrastructure()) + ")",
                                    "QV_SetChannel(" + std::to_string(r.Channel) + ")"};
        expected = expected + kRadioRoundTrips + Calls{"QV_SetPrivacy(0,64)"} + c.security + Calls{SsidCall(r)};
        EXPECT_EQ(Link(r), expected);
    }
}

TEST_F(LinkProfileTest, LegacyDisassociatesWhenAlreadyOnTheSsid)
{
    // The first run uses the full sequence and must really link, or the link state would show no
    // SSID to compare with. The second then finds CafeOpen in use and drops it before going on.
    ProfileRecord r = Record("CafeOpen");
    Link(r);
    ASSERT_TRUE(Linked("CafeOpen"));
    g_OsCode = 0;  // unrecognised version
    Calls calls = Link(r);
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[1], "QV_GetStatusLinkInfo()");
    EXPECT_EQ(calls[2], "QV_Disassociate()");
}

// ---- the adapter links exactly when the key is right ----
TEST_F(LinkProfileTest, LinksExactlyWhenTheKeyIsRight)
{
    ProfileRecord right8021X = Dot1x(kKind8021XWpa2, kFlagCipherAes, kEapPeap);
    // The wrong keys have the right form, so it is the simulated network that refuses them and not
    // a check of the record: home-wpa-kez differs in one letter, the WEP key in its first byte.
    struct Case {
        const char* title;
        ProfileRecord record;
        bool linked;
    } cases[] = {
        {"open", Record("CafeOpen"), true},
        {"WEP 64 right key", Wep("OldWep64", kAuthOpen, 0, "1234567890"), true},
        {"WEP 128 shared right key", Wep("OldWep128", kAuthShared, 0, "0102030405060708090A0B0C0D"), true},
        {"WEP 128 shared wrong key", Wep("OldWep128", kAuthShared, 0, "FF02030405060708090A0B0C0D"), false},
        {"WPA TKIP right passphrase", Psk("HomeWpa", kAuthWpa, kFlagCipherTkip, "home-wpa-key"), true},
        {"WPA TKIP wrong passphrase", Psk("HomeWpa", kAuthWpa, kFlagCipherTkip, "home-wpa-kez"), false},
        {"WPA2 AES right passphrase", Psk("HomeNet", kAuthWpa2, kFlagCipherAes, "correct horse battery"), true},
        {"WPA2 with the wrong cipher", Psk("HomeNet", kAuthWpa2, kFlagCipherTkip, "correct horse battery"), false},
        {"WPA2 64 hex digits right", Psk("HexNet", kAuthWpa2, kFlagCipherAes, kHexKey), true},
        {"WPA2 64 hex digits wrong", Psk("HexNet", kAuthWpa2, kFlagCipherAes, kAdHocKey), false},
        {"WPA-None right key", WpaNone("GamesAdHoc", kFlagCipherTkip, kAdHocKey), true},
        {"WPA-None wrong key", WpaNone("GamesAdHoc", kFlagCipherTkip, kHexKey), false},
        {"802.1X PEAP right password", right8021X, true},
        {"802.1X PEAP wrong password", With(right8021X, [](ProfileRecord& r) { std::strcpy(r.Password, "guess"); }),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // A fresh start per row, so a link left by the row before cannot count for this one.
        Start("station");
        Link(c.record);
        EXPECT_EQ(Linked(c.record.Ssid), c.linked);
    }
}
}  // namespace
