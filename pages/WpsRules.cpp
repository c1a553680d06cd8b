// The profile built from a WPS credential and the status lines of a run.
#include "pages/WpsRules.h"

#include "engine/HexText.h"
#include "pages/WpaPsk.h"

#include <cctype>
#include <cstring>

namespace {

// Line limits, terminators excluded: the status line, the bracketed name and the PIN line.
constexpr size_t kStatusLineMax = 254;
constexpr size_t kNamePartMax = 49;
constexpr size_t kPinLineMax = 99;

bool AllHex(const char* text, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        // The cast matters for bytes above 127: a plain char may be negative there, and isxdigit
        // is undefined for such values. An empty text passes.
        if (!std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

// Cuts the text to max characters without leaving half of a doubled '&'.
std::string Cut(std::string text, size_t max)
{
    if (text.size() <= max)
        return text;
    text.resize(max);
    // Counts the '&' that end the shortened text; an odd run means the cut split a pair, so one
    // more goes. With max 4, "abc&&" becomes "abc&" and then "abc", while "ab&&c" keeps its whole
    // pair.
    size_t run = 0;
    while (run < text.size() && text[text.size() - 1 - run] == '&')
        ++run;
    if (run % 2)
        text.pop_back();
    return text;
}

std::string DoubleAmpersands(const char* text, size_t length)
{
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        out += text[i];
        if (text[i] == '&')
            out += '&';
    }
    return out;
}

void SetWpaPart(ProfileRecord& p, unsigned auth, unsigned cipher, int32_t keyManagement)
{
    p.SetAuthMode(auth);
    p.SetUse8021X(0);
    p.KeyManagement = keyManagement;
    p.SetCipher(cipher);
    // A cipher flag other than AES gives the TKIP mask, and group and pairwise ciphers get the
    // same one.
    const int32_t mask = cipher == kFlagCipherAes ? kSurveyCipherAes : kSurveyCipherTkip;
    p.GroupCipher = mask;
    p.PairwiseCipher = mask;
}

}  // namespace

WpsProfileFault MakeWpsProfile(const WpsCredential& c, ProfileRecord& p)
{
    p = ProfileRecord{};
    // The name may fill its field without a terminator, so the scan is bounded by the field size.
    const size_t ssidLength = strnlen(reinterpret_cast<const char*>(c.Ssid), sizeof c.Ssid);
    std::memcpy(p.ProfileName, c.Ssid, ssidLength);
    std::memcpy(p.Ssid, c.Ssid, ssidLength);
    p.SetInfrastructure(1);
    p.Channel = 0;
    p.DefaultKeyId = 0;
    if (ssidLength == 0)
        return WpsProfileFault::EmptySsid;

    const uint32_t enc = c.EncryptionType;
    const uint32_t auth = c.AuthenticationType;
    const bool wpaCipher = enc & (kWscEncTkip | kWscEncAes);
    if (enc == kWscEncNone) {
        p.SetPrivacy(0);
        return WpsProfileFault::None;
    }
    p.SetPrivacy(1);

    // WEP is taken when neither TKIP nor AES is offered; a mask with WEP and AES goes on to the
    // WPA part.
    if (!wpaCipher && (enc & kWscEncWep)) {
        p.SetAuthMode(auth == kWscAuthOpen ? kAuthOpen : kAuthShared);
        p.SetCipher(kFlagCipherWep);
        p.DefaultKeyId = c.NetworkKeyIndex <= 3 ? c.NetworkKeyIndex : 0;
        if (c.WepKeySize != 5 && c.WepKeySize != 13)
            return WpsProfileFault::WepKeySize;
        // The credential carries one key size for its four keys, so each slot gets the same
        // length.
        for (int i = 0; i < 4; ++i) {
            std::memcpy(p.WepKey[i], c.WepKeys[i], sizeof p.WepKey[i]);
            p.WepKeyLength[i] = static_cast<uint16_t>(c.WepKeySize);
        }
        return WpsProfileFault::None;
    }

    // A pass phrase or a 64-digit key, within the field and at most 64 characters.
    const size_t keyLength = strnlen(c.NetworkKey, 64);
    std::memcpy(p.Passphrase, c.NetworkKey, keyLength);
    p.PassphraseLength = static_cast<int32_t>(keyLength);
    p.SecurityInfo = 2;
    // 64 characters pass when all are hex digits; 63 hex digits still count as a pass phrase.
    const bool hexKey = keyLength == 64 && AllHex(c.NetworkKey, 64);
    if (!hexKey && (keyLength < 8 || keyLength > 63))
        return WpsProfileFault::WpaKey;

    const bool wpa2 = auth & kWscAuthWpa2Psk;
    const bool wpa = auth & kWscAuthWpaPsk;
    // With both WPA bits set WPA2 wins, and TKIP with AES gives AES. When neither cipher bit is
    // set, WPA2 takes AES but WPA takes TKIP.
    if (wpa2)
        SetWpaPart(p, kAuthWpa2, (enc & kWscEncAes) || !(enc & kWscEncTkip) ? kFlagCipherAes : kFlagCipherTkip,
                   kSurveyKeyMgmtWpa2Psk);
    else if (wpa)
        SetWpaPart(p, kAuthWpa, (enc & kWscEncAes) ? kFlagCipherAes : kFlagCipherTkip, kSurveyKeyMgmtWpaPsk);

    // A TKIP or AES bit is enough to fill the PSK, even without a WPA authentication bit. Hex
    // digits are converted directly; a pass phrase is hashed with the SSID, so its PSK fits this
    // network name alone.
    if (wpa2 || wpa || wpaCipher) {
        if (hexKey)
            HexToBytes(32, 64, p.Psk, c.NetworkKey, false);
        else
            DeriveProfilePsk(p.Psk, c.NetworkKey, keyLength, c.Ssid, ssidLength);
    }
    return WpsProfileFault::None;
}

std::string PbcStatusLine(unsigned status, const WpsStatusTexts& t)
{
    switch (status) {
    case 0: return Cut(t.initial, kStatusLineMax);
    case 1: return Cut(t.survey, kStatusLineMax);
    case 2: return Cut(t.selected, kStatusLineMax);
    case 100: return Cut(t.timeout, kStatusLineMax);
    default: return Cut(t.protocol, kStatusLineMax);
    }
}

std::string PinStatusLine(const char name[33], unsigned status, const WpsStatusTexts& t)
{
    // Doubling comes before the cuts so that the limits count what is really stored. A name of 32
    // '&' grows to 64, and the 49-character name part then keeps "[" and 24 whole pairs.
    const std::string shown = DoubleAmpersands(name, strnlen(name, 32));
    switch (status) {
    case 0: return Cut(t.initial, kStatusLineMax);
    case 1: return Cut(t.survey, kStatusLineMax);
    case 100: return Cut(t.timeout, kStatusLineMax);
    case 2: return Cut(t.selected + Cut("[" + shown + "]", kNamePartMax), kStatusLineMax);
    default: return Cut(Cut("[" + shown + "] ", kNamePartMax) + Cut(t.protocol, kNamePartMax), kStatusLineMax);
    }
}

std::string PinCodeLine(const std::string& label, const char* pin)
{
    return Cut(label + " " + pin, kPinLineMax);
}
