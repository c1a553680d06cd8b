// The 19 fragments of the profile document, and the key read back from a stored one.
#include "dravik/ProfileDocument.h"

#include <cstdint>

namespace dravik {

namespace {

// Character data: the five characters with a predefined entity are written as that entity.
void AppendEscaped(std::u16string& out, std::u16string_view text)
{
    // Each input character is looked at once, so the ampersand of an entity just written is not
    // escaped again: a&b becomes a&amp;b.
    for (char16_t c : text) {
        switch (c) {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'"': out += u"&quot;"; break;
        case u'\'': out += u"&apos;"; break;
        default: out += c;
        }
    }
}

}  // namespace

std::u16string BuildProfileDocument(std::u16string_view ssid, std::u16string_view key)
{
    std::u16string d = u"<?xml version=\"1.0\"?>";
    d += u"<WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\">";
    d += u"<name>";
    // The SSID serves both as the profile's name and, below, as the network name. Both copies are
    // escaped, as markup characters in it would break the document.
    AppendEscaped(d, ssid);
    d += u"</name>";
    d += u"<SSIDConfig><SSID><name>";
    AppendEscaped(d, ssid);
    d += u"</name></SSID></SSIDConfig>";
    d += u"<connectionType>ESS</connectionType>";
    d += u"<connectionMode>manual</connectionMode>";
    d += u"<MSM><security>";
    d += u"<authEncryption>";
    d += u"<authentication>WPA2PSK</authentication>";
    d += u"<encryption>AES</encryption>";
    d += u"<useOneX>false</useOneX>\t";
    d += u"</authEncryption>";
    d += u"<sharedKey>";
    // The length alone decides: 64 characters are declared a raw network key, as a WPA2 passphrase
    // has at most 63. The characters themselves are not checked.
    d += key.size() == 64 ? u"<keyType>networkKey</keyType>\t" : u"<keyType>passPhrase</keyType>\t";
    d += u"<protected>false</protected>\t";
    d += u"<keyMaterial>";
    AppendEscaped(d, key);
    d += u"</keyMaterial>";
    d += u"</sharedKey>";
    d += u"</security></MSM>";
    d += u"</WLANProfile>";
    return d;
}

bool ReadKeyMaterial(std::u16string_view document, std::u16string& key)
{
    constexpr std::u16string_view open = u"<keyMaterial>", close = u"</keyMaterial>";
    size_t start = document.find(open);
    // A missing tag returns before key is touched, while a bad entity further down returns false
    // with key partly filled. The caller must use key only on true.
    if (start == std::u16string_view::npos)
        return false;
    start += open.size();
    size_t end = document.find(close, start);
    if (end == std::u16string_view::npos)
        return false;
    std::u16string_view text = document.substr(start, end - start);
    key.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'&') {
            key += text[i];
            continue;
        }
        size_t semi = text.find(u';', i);
        if (semi == std::u16string_view::npos)
            return false;
        std::u16string_view name = text.substr(i + 1, semi - i - 1);
        // Moves to the semicolon; the loop's increment then steps past it.
        i = semi;
        // The reverse of AppendEscaped, with numeric references accepted as well.
        if (name == u"amp") key += u'&';
        else if (name == u"lt") key += u'<';
        else if (name == u"gt") key += u'>';
        else if (name == u"quot") key += u'"';
        else if (name == u"apos") key += u'\'';
        else if (name.size() > 1 && name[0] == u'#') {
            // Only a lower-case x marks hexadecimal. For #x26 the digits give 2 * 16 + 6 = 38, the
            // ampersand, the same as #38.
            bool hex = name[1] == u'x';
            uint32_t value = 0;
            size_t k = hex ? 2 : 1;
            // Refuses a reference such as #x that has no digits.
            if (k == name.size())
                return false;
            for (; k < name.size(); ++k) {
                char16_t c = name[k];
                int d = c >= u'0' && c <= u'9' ? c - u'0'
                        : hex && (c | 0x20) >= u'a' && (c | 0x20) <= u'f' ? (c | 0x20) - u'a' + 10 : -1;
                // The limit is tested after every digit, so value cannot overflow 32 bits however
                // long the reference is. Anything above 0xFFFF is refused because the result is
                // appended as a single UTF-16 unit.
                if (d < 0 || (value = value * (hex ? 16 : 10) + d) > 0xFFFF)
                    return false;
            }
            key += static_cast<char16_t>(value);
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace dravik
