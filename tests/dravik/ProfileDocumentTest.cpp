// The profile document the library writes and the key read back from one: portable, also run
// natively under the sanitizers.
#include "dravik/ProfileDocument.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using dravik::BuildProfileDocument;
using dravik::ReadKeyMaterial;

// A WPA passphrase has 8 to 63 characters, so 63 and 64 are the two sides of the switch: 63
// characters give passPhrase, 64 give networkKey.
TEST(ProfileDocument, KeyTypeFollowsTheKeyLength)
{
    const struct
    {
        std::u16string Key;
        const char16_t* KeyType;
    } cases[] = {{u"12345678", u"<keyType>passPhrase</keyType>\t"},
                 {std::u16string(63, u'k'), u"<keyType>passPhrase</keyType>\t"},
                 {std::u16string(64, u'a'), u"<keyType>networkKey</keyType>\t"}};
    for (const auto& c : cases) {
        std::u16string d = BuildProfileDocument(u"Net", c.Key);
        EXPECT_NE(d.find(c.KeyType), std::u16string::npos);
        EXPECT_EQ(d.find(u"<?xml version=\"1.0\"?><WLANProfile xmlns="), 0u);
        EXPECT_NE(d.find(u"<useOneX>false</useOneX>\t</authEncryption>"), std::u16string::npos);
        EXPECT_NE(d.find(u"<protected>false</protected>\t<keyMaterial>" + c.Key + u"</keyMaterial>"), std::u16string::npos);
    }
}

// Five characters must be escaped, or an SSID or key with an ampersand or angle bracket would
// break the document. Reading the key back undoes the escapes, so the round trip gives the
// original text.
TEST(ProfileDocument, TextIsWrittenAsCharacterData)
{
    std::u16string d = BuildProfileDocument(u"a&b<c>\"d'", u"k&<>\"'12345");
    EXPECT_NE(d.find(u"<name>a&amp;b&lt;c&gt;&quot;d&apos;</name><SSIDConfig>"), std::u16string::npos);
    EXPECT_NE(d.find(u"<keyMaterial>k&amp;&lt;&gt;&quot;&apos;12345</keyMaterial>"), std::u16string::npos);
    std::u16string key;
    ASSERT_TRUE(ReadKeyMaterial(d, key));
    EXPECT_EQ(key, u"k&<>\"'12345");
}

// Decimal 65 gives A and hexadecimal 42 gives B, and the second element is ignored. The refusals
// are an element without its end tag, none at all, a bare ampersand, an entity XML does not
// predefine, and a reference without digits.
TEST(ProfileDocument, KeyMaterialIsReadFromTheFirstElement)
{
    std::u16string key;
    EXPECT_TRUE(ReadKeyMaterial(u"<a><keyMaterial>&#65;&#x42;c</keyMaterial><keyMaterial>x</keyMaterial></a>", key));
    EXPECT_EQ(key, u"ABc");
    EXPECT_FALSE(ReadKeyMaterial(u"<a><keyMaterial>open</a>", key));
    EXPECT_FALSE(ReadKeyMaterial(u"<a></a>", key));
    EXPECT_FALSE(ReadKeyMaterial(u"<keyMaterial>a&b</keyMaterial>", key));
    EXPECT_FALSE(ReadKeyMaterial(u"<keyMaterial>&nbsp;</keyMaterial>", key));
    EXPECT_FALSE(ReadKeyMaterial(u"<keyMaterial>&#;</keyMaterial>", key));
}

}  // namespace
