// The profile that a WPS credential gives, and the status lines of a run.
#include "pages/WpsRules.h"

#include "engine/HexText.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

namespace {

// Upper-case hex of the bytes.
std::string Hex(const uint8_t* bytes, size_t size)
{
    // Room for 64 bytes as 128 digits and a terminator; the largest caller passes 32 bytes.
    // BytesToHex takes the number of digits first and the number of bytes last.
    char text[129] = {};
    BytesToHex(static_cast<int>(size * 2), bytes, text, static_cast<int>(size));
    return text;
}

// BytesToHex writes capitals while the expected keys in the table are in lower case, so they are
// raised before comparing.
std::string Upper(std::string text)
{
    // The cast matters: toupper is undefined for a negative char.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Starts from zeros and copies the texts without their terminators. A 32-byte name or a
// 64-character key thus fills its range as an access point may send it. Callers must keep to those
// lengths, as nothing is checked here.
WpsCredential Credential(const char* ssid, uint32_t auth, uint32_t enc, const char* key = "")
{
    WpsCredential c = {};
    std::memcpy(c.Ssid, ssid, std::strlen(ssid));
    c.AuthenticationType = auth;
    c.EncryptionType = enc;
    std::memcpy(c.NetworkKey, key, std::strlen(key));
    return c;
}

WpsCredential Wep(uint32_t auth, int32_t size, uint16_t index)
{
    WpsCredential c = Credential("WepNet", auth, kWscEncWep);
    // Each key starts at its own value: key 0 with 0x10, key 3 with 0x40. A profile that swapped
    // or repeated keys would fail. All 26 bytes are filled, whatever the size says, so bytes
    // beyond a 5-byte key are not zero.
    for (int i = 0; i < 4; ++i) {
        for (int b = 0; b < 26; ++b)
            c.WepKeys[i][b] = static_cast<uint8_t>(0x10 * (i + 1) + b);
    }
    // Taken as given, because some cases pass sizes that must be refused.
    c.WepKeySize = size;
    c.NetworkKeyIndex = index;
    return c;
}

// The longest text that is still a passphrase; one more character and the key is read as hex
// digits.
const char kKey63[] = "AAAAAAAAAAAAAAAAAAAAbbbbbbbbbbbbbbbbbbbb0123456789xyz!@#$%^&*()";
// Lower-case digits in the first half and capitals in the second, so both must be read. The
// expected key is these same bytes, without any derivation.
const char kHex64[] = "00112233445566778899aabbccddeeffFFEEDDCCBBAA99887766554433221100";

// One credential and the profile it must give. When a fault is expected, the test stops after the
// names, so the numbers behind the fault are not compared in those rows.
struct ProfileCase {
    const char* name;
    WpsCredential credential;
    WpsProfileFault fault;
    unsigned privacy, auth, cipher;
    // Key management is 0x04 for WPA and 0x40 for WPA2. The cipher mask is 0x04 for TKIP and 0x10
    // for AES, and is expected for both the group and the pairwise cipher.
    int32_t keyManagement, cipherMask;
    // The length is expected for all four WEP keys, not just the one that keyId selects.
    uint16_t keyId, wepLength;
    int32_t passphraseLength;
    const char* psk;  // hex of the 32 bytes; "" for a zero key
};

std::string Zero32()
{
    return std::string(64, '0');
}

ProfileCase WithoutNul()
{
    WpsCredential c = Credential("HomeNet", kWscAuthWpa2Psk, kWscEncAes);
    std::memset(c.NetworkKey, 'k', sizeof c.NetworkKey);  // 65 characters, no terminator
    // At most 64 characters are read, and a key of 64 must be hex. 'k' is no hex digit, so the key
    // is refused.
    return {"KeyWithoutNul", c, WpsProfileFault::WpaKey, 1, 0, 0, 0, 0, 0, 0, 64, ""};
}

ProfileCase HexWithoutNul()
{
    WpsCredential c = Credential("HomeNet", kWscAuthWpa2Psk, kWscEncAes);
    std::memcpy(c.NetworkKey, kHex64, 64);
    // The 65th character is a hex digit as well, so reading it would give 65 digits. The expected
    // result shows that it is left out.
    c.NetworkKey[64] = 'a';
    return {"HexKeyWithoutNul", c, WpsProfileFault::None, 1, kAuthWpa2, kFlagCipherAes, 0x40, 0x10, 0, 0, 64,
            "00112233445566778899aabbccddeeffffeeddccbbaa99887766554433221100"};
}

// Rows worth knowing: WEP indexes 4 and 1000 lie outside the four keys and fall back to 0. WEP
// sizes other than 5 and 13 are refused, including 10 and 26, which count hex digits. MixedTypes
// offers both WPA types (0x22 is 0x02 and 0x20) and both ciphers (0x0C is 0x04 and 0x08), and WPA2
// with AES is taken. The "IEEE" rows share one PSK, as it depends on passphrase and name alone.
const ProfileCase kProfileCases[] = {
    {"Open", Credential("Cafe", kWscAuthOpen, kWscEncNone), WpsProfileFault::None, 0, 0, 0, 0, 0, 0, 0, 0, ""},
    {"WepOpen5Index0", Wep(kWscAuthOpen, 5, 0), WpsProfileFault::None, 1, kAuthOpen, kFlagCipherWep, 0, 0, 0, 5, 0, ""},
    {"WepShared13Index3", Wep(4, 13, 3), WpsProfileFault::None, 1, kAuthShared, kFlagCipherWep, 0, 0, 3, 13, 0, ""},
    {"WepIndex4", Wep(kWscAuthOpen, 5, 4), WpsProfileFault::None, 1, kAuthOpen, kFlagCipherWep, 0, 0, 0, 5, 0, ""},
    {"WepIndex1000", Wep(kWscAuthOpen, 13, 1000), WpsProfileFault::None, 1, kAuthOpen, kFlagCipherWep, 0, 0, 0, 13, 0,
     ""},
    {"WepSize10", Wep(kWscAuthOpen, 10, 0), WpsProfileFault::WepKeySize, 1, kAuthOpen, kFlagCipherWep, 0, 0, 0, 0, 0, ""},
    {"WepSize26", Wep(kWscAuthOpen, 26, 0), WpsProfileFault::WepKeySize, 1, kAuthOpen, kFlagCipherWep, 0, 0, 0, 0, 0, ""},
    {"WepSize17", Wep(kWscAuthOpen, 17, 0), WpsProfileFault::WepKeySize, 1, kAuthOpen, kFlagCipherWep, 0, 0, 0, 0, 0, ""},
    {"WpaTkip", Credential("IEEE", kWscAuthWpaPsk, kWscEncTkip, "password"), WpsProfileFault::None, 1, kAuthWpa,
     kFlagCipherTkip, 0x04, 0x04, 0, 0, 8, "f42c6fc52df0ebef9ebb4b90b38a5f902e83fe1b135a70e23aed762e9710a12e"},
    {"WpaAes", Credential("IEEE", kWscAuthWpaPsk, kWscEncAes, "password"), WpsProfileFault::None, 1, kAuthWpa,
     kFlagCipherAes, 0x04, 0x10, 0, 0, 8, "f42c6fc52df0ebef9ebb4b90b38a5f902e83fe1b135a70e23aed762e9710a12e"},
    {"Wpa2Tkip", Credential("IEEE", kWscAuthWpa2Psk, kWscEncTkip, "password"), WpsProfileFault::None, 1, kAuthWpa2,
     kFlagCipherTkip, 0x40, 0x04, 0, 0, 8, "f42c6fc52df0ebef9ebb4b90b38a5f902e83fe1b135a70e23aed762e9710a12e"},
    {"Wpa2Aes", Credential("IEEE", kWscAuthWpa2Psk, kWscEncAes, "password"), WpsProfileFault::None, 1, kAuthWpa2,
     kFlagCipherAes, 0x40, 0x10, 0, 0, 8, "f42c6fc52df0ebef9ebb4b90b38a5f902e83fe1b135a70e23aed762e9710a12e"},
    {"MixedTypes", Credential("IEEE", 0x22, 0x0C, "password"), WpsProfileFault::None, 1, kAuthWpa2, kFlagCipherAes,
     0x40, 0x10, 0, 0, 8, "f42c6fc52df0ebef9ebb4b90b38a5f902e83fe1b135a70e23aed762e9710a12e"},
    {"Key63Characters", Credential("HomeNet", kWscAuthWpa2Psk, kWscEncAes, kKey63), WpsProfileFault::None, 1,
     kAuthWpa2, kFlagCipherAes, 0x40, 0x10, 0, 0, 63,
     "39f7a9c46bc10240ac9f8a4a50bba73c0e3a5b9654f07ea3d4f2d984c12bfa35"},
    {"Key64HexDigits", Credential("HomeNet", kWscAuthWpaPsk, kWscEncTkip, kHex64), WpsProfileFault::None, 1, kAuthWpa,
     kFlagCipherTkip, 0x04, 0x04, 0, 0, 64, "00112233445566778899aabbccddeeffffeeddccbbaa99887766554433221100"},
    {"Ssid32Bytes", Credential("SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS", kWscAuthWpa2Psk, kWscEncAes, "correct horse"),
     WpsProfileFault::None, 1, kAuthWpa2, kFlagCipherAes, 0x40, 0x10, 0, 0, 13,
     "9b10f493594ea42ffc9d085bb36c558e7025b1311033d51078b6bd40390de9f6"},
    {"Key7Characters", Credential("HomeNet", kWscAuthWpa2Psk, kWscEncAes, "1234567"), WpsProfileFault::WpaKey, 1, 0, 0,
     0, 0, 0, 0, 7, ""},
    {"Key64NotHex", Credential("HomeNet", kWscAuthWpa2Psk, kWscEncAes,
                               "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz"),
     WpsProfileFault::WpaKey, 1, 0, 0, 0, 0, 0, 0, 64, ""},
    WithoutNul(),
    HexWithoutNul(),
    {"EmptySsid", Credential("", kWscAuthOpen, kWscEncNone), WpsProfileFault::EmptySsid, 0, 0, 0, 0, 0, 0, 0, 0, ""},
};

class WpsProfileTest : public testing::TestWithParam<ProfileCase> {};

TEST_P(WpsProfileTest, CredentialGivesTheProfile)
{
    const ProfileCase& c = GetParam();
    ProfileRecord p;
    // Filled with a pattern and not zeros, so a field that MakeWpsProfile forgets to write shows
    // up as 0xAB.
    std::memset(&p, 0xAB, sizeof p);
    ASSERT_EQ(MakeWpsProfile(c.credential, p), c.fault);
    // A 32-byte name may have no terminator, so the search stops at 32.
    const size_t ssidLength = strnlen(reinterpret_cast<const char*>(c.credential.Ssid), 32);
    // Checked before the early return: the names are filled in even when the credential is
    // refused.
    EXPECT_EQ(std::string(p.ProfileName), std::string(reinterpret_cast<const char*>(c.credential.Ssid), ssidLength));
    EXPECT_EQ(std::string(p.Ssid), std::string(p.ProfileName));
    if (c.fault != WpsProfileFault::None)
        return;  // the record is not used
    EXPECT_EQ(p.Infrastructure(), 1u);
    EXPECT_EQ(p.Channel, 0);
    EXPECT_EQ(p.Privacy(), c.privacy);
    EXPECT_EQ(p.AuthMode(), c.auth);
    EXPECT_EQ(p.Cipher(), c.cipher);
    EXPECT_EQ(p.Use8021X(), 0u);
    EXPECT_EQ(p.KeyManagement, c.keyManagement);
    EXPECT_EQ(p.GroupCipher, c.cipherMask);
    EXPECT_EQ(p.PairwiseCipher, c.cipherMask);
    EXPECT_EQ(p.DefaultKeyId, c.keyId);
    EXPECT_EQ(p.PassphraseLength, c.passphraseLength);
    // The value is 2 with a passphrase and 0 for open and WEP networks.
    EXPECT_EQ(p.SecurityInfo, c.passphraseLength ? 2 : 0);
    // Built with a length, since a full key has no terminator. A key of 64 hex digits is kept as
    // text here, besides its bytes in Psk.
    EXPECT_EQ(std::string(p.Passphrase), std::string(c.credential.NetworkKey, c.passphraseLength));
    EXPECT_EQ(Hex(p.Psk, 32), *c.psk ? Upper(c.psk) : Zero32());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p.WepKeyLength[i], c.wepLength) << i;
        // All 16 bytes are compared, even for a 5-byte key: the profile takes the credential's
        // bytes beyond the length as they are. Without WEP they must be zero.
        const std::string expected = c.wepLength ? Hex(c.credential.WepKeys[i], 16) : std::string(32, '0');
        EXPECT_EQ(Hex(p.WepKey[i], 16), expected) << i;
    }
    // Nothing else is set: the 802.1X and certificate parts stay zero.
    const ProfileRecord zero = {};
    // Compares from Identity to the end of the record. A field added after Identity is covered
    // without a change here; one added before it needs its own check.
    EXPECT_EQ(std::memcmp(p.Identity, zero.Identity, sizeof p - offsetof(ProfileRecord, Identity)), 0);
}

// The name becomes part of the test's name, so each row needs a different one made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Credentials, WpsProfileTest, testing::ValuesIn(kProfileCases),
                         [](const testing::TestParamInfo<ProfileCase>& info) { return std::string(info.param.name); });

// ---- status lines ----

const WpsStatusTexts kTexts = {"Initial WPS ...", "AP Sitesurvey ...", "Selected AP ...",
                               "Message Timeout!Restart AP Sitesurvey...", "WPS Protocol Communication ..."};

// Holds both lines for one code, because the PIN line can carry the access point's name while the
// push-button line does not.
struct StatusCase {
    const char* name;
    unsigned status;
    std::string apName;
    std::string pin;
    std::string pbc;
};

// The longest name, all of it characters that get doubled. It stands before the table because
// objects of one source file are initialized in order, and the table copies it.
const std::string k32Amp(32, '&');

// 7 stands for the codes without a text of their own; 9, used further down, gives the protocol
// line too. The name follows the text for code 2 and precedes it for the protocol.
const StatusCase kStatusCases[] = {
    {"Initial", 0, "A&B", "Initial WPS ...", "Initial WPS ..."},
    {"Survey", 1, "A&B", "AP Sitesurvey ...", "AP Sitesurvey ..."},
    {"Selected", 2, "A&B", "Selected AP ...[A&&B]", "Selected AP ..."},
    {"Timeout", 100, "A&B", "Message Timeout!Restart AP Sitesurvey...", "Message Timeout!Restart AP Sitesurvey..."},
    {"Protocol", 7, "A&B", "[A&&B] WPS Protocol Communication ...", "WPS Protocol Communication ..."},
    // 32 '&' double to 64: the bracketed part is cut at 49 characters, never inside a pair.
    {"SelectedAmpersands", 2, k32Amp, "Selected AP ...[" + std::string(48, '&'), "Selected AP ..."},
    {"ProtocolAmpersands", 7, k32Amp, "[" + std::string(48, '&') + "WPS Protocol Communication ...",
     "WPS Protocol Communication ..."},
};

class WpsStatusTest : public testing::TestWithParam<StatusCase> {};

TEST_P(WpsStatusTest, LinesForTheCode)
{
    const StatusCase& c = GetParam();
    // Room for 32 characters and a terminator; a longer apName in the table would overrun it.
    char name[33] = {};
    std::memcpy(name, c.apName.data(), c.apName.size());
    EXPECT_EQ(PinStatusLine(name, c.status, kTexts), c.pin);
    EXPECT_EQ(PbcStatusLine(c.status, kTexts), c.pbc);
}

INSTANTIATE_TEST_SUITE_P(Codes, WpsStatusTest, testing::ValuesIn(kStatusCases),
                         [](const testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.name); });

TEST(WpsStatusLine, NameIsReadWithinItsBuffer)
{
    // One byte more than the 33 of a name buffer, holding a terminator, so a read that goes too
    // far still ends inside the array. The expected line has 32 letters although 33 are there.
    char name[34];
    std::memset(name, 'N', sizeof name);  // no terminator within the 33 bytes
    name[33] = '\0';
    EXPECT_EQ(PinStatusLine(name, 2, kTexts), "Selected AP ...[" + std::string(32, 'N') + "]");
}

TEST(WpsStatusLine, LongTextsAreCut)
{
    WpsStatusTexts texts = kTexts;
    texts.initial = std::string(400, 'x');
    texts.protocol = std::string(400, 'y');
    // The whole push-button line is limited to 254 characters.
    EXPECT_EQ(PbcStatusLine(0, texts).size(), 254u);
    // The name and the text are limited separately: the 400 characters of text shrink to 49, and
    // the short name in brackets stays whole.
    EXPECT_EQ(PinStatusLine("AP", 9, texts), "[AP] " + std::string(49, 'y'));
    EXPECT_EQ(PinCodeLine(std::string(200, 'L'), "12345670").size(), 99u);
    // A blank is put between label and PIN, so a label that ends in one gives two. The page's
    // label has lost its own, which is why the page test expects one.
    EXPECT_EQ(PinCodeLine("PIN Code : ", "12345670"), "PIN Code :  12345670");
}

}  // namespace
