// Registry settings with the per-install key and its fallback, INI texts, CopyTextBuffer.
#include "engine/Globals.h"
#include "engine/Settings.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

namespace {
// Each test gets its own install name and a clean "Software\Tandrel".
class SettingsTest : public testing::Test {
protected:
    // Deleting first makes the start independent of earlier runs. Neither key exists afterwards,
    // so a test creates exactly those whose presence or absence it is about.
    void SetUp() override
    {
        ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, kTandrelKey);
        g_InstallName = "SettingsTest" + std::to_string(::GetCurrentProcessId());
    }
    void TearDown() override { ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, kTandrelKey); }

    static void CreateKey(const std::string& path)
    {
        HKEY key;
        ASSERT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                    nullptr), ERROR_SUCCESS);
        ::RegCloseKey(key);
    }
    // The size is given separately from the data, so a test decides itself whether a text is
    // stored with its terminator.
    static void SetRaw(const std::string& path, const char* name, DWORD type, const void* data, DWORD size)
    {
        CreateKey(path);
        HKEY key;
        ASSERT_EQ(::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
        ASSERT_EQ(::RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
        ::RegCloseKey(key);
    }
    // Asks through the base key, which lets ReadSetting try the per-install key first. The size
    // passed on leaves out the guard byte, and the std::string ends with a zero of its own, so a
    // result without terminator shows as a wrong text instead of a read past the end.
    static std::string Read(const char* name, DWORD size = 100)
    {
        std::string buffer(size + 1, '\x7F');  // one guard byte after the buffer
        ReadSetting(name, buffer.data(), kTandrelKey, size);
        EXPECT_EQ(buffer[size], '\x7F') << "wrote past the buffer";
        return std::string(buffer.c_str());
    }
    // A missing key and a missing value give different texts, so a test can tell whether a write
    // created a key. The data comes back with its stored terminator.
    static std::string RawValue(const std::string& path, const char* name, DWORD* type = nullptr)
    {
        HKEY key;
        if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return "<no key>";
        char data[512];
        DWORD size = sizeof data, t = 0;
        LONG rc = ::RegQueryValueExA(key, name, nullptr, &t, reinterpret_cast<BYTE*>(data), &size);
        ::RegCloseKey(key);
        if (rc != ERROR_SUCCESS)
            return "<no value>";
        if (type)
            *type = t;
        return std::string(data, size);
    }
};
}  // namespace

TEST_F(SettingsTest, PerInstallValueWinsOverTheBaseKey)
{
    // Four letters and the terminator, hence 5.
    SetRaw(kTandrelKey, "TandrelTitle", REG_SZ, "base", 5);
    EXPECT_EQ(Read("TandrelTitle"), "base");
    SetRaw(PerInstallKeyPath(), "TandrelTitle", REG_SZ, "mine", 5);
    EXPECT_EQ(Read("TandrelTitle"), "mine");
}

TEST_F(SettingsTest, MissingEverywhereReadsEmpty)
{
    CreateKey(PerInstallKeyPath());
    EXPECT_EQ(Read("Nothing"), "");
}

TEST_F(SettingsTest, OtherBaseKeysAreReadDirectly)
{
    char arch[20] = {};
    // For a base key other than kTandrelKey the path is used as it is, with no per-install key
    // involved.
    ReadSetting("PROCESSOR_ARCHITECTURE", arch, "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment",
                sizeof arch);
    EXPECT_STRNE(arch, "");
}

TEST_F(SettingsTest, WriteGoesToThePerInstallKeyWithItsTerminator)
{
    CreateKey(PerInstallKeyPath());
    WriteSetting("DoLinkProfile", "1");
    DWORD type = 0;
    // The length is given because a plain literal would end at the zero, and the stored terminator
    // would go unchecked.
    EXPECT_EQ(RawValue(PerInstallKeyPath(), "DoLinkProfile", &type), std::string("1\0", 2));
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(RawValue(kTandrelKey, "DoLinkProfile"), "<no value>");
}

TEST_F(SettingsTest, WriteFallsBackToTheBaseKeyWhenThePerInstallKeyIsMissing)
{
    // The per-install key is left out on purpose. The write goes to the base key and must not
    // create the missing one.
    CreateKey(kTandrelKey);
    WriteSetting("ReStart", "4");
    EXPECT_EQ(RawValue(kTandrelKey, "ReStart"), std::string("4\0", 2));
    EXPECT_EQ(RawValue(PerInstallKeyPath(), "ReStart"), "<no key>");
    EXPECT_EQ(Read("ReStart"), "4");
}

TEST_F(SettingsTest, ReadNeverReturnsUnterminatedText)
{
    const std::string path = PerInstallKeyPath();
    // Exactly fills a 5-byte buffer with no terminator: no room, so empty.
    SetRaw(path, "Full", REG_SZ, "ABCDE", 5);
    // All 5 bytes are taken by letters. A cut text could be mistaken for a real setting, so the
    // result is empty and not "ABCD".
    EXPECT_EQ(Read("Full", 5), "");
    // The same text stored with its terminator fits a 6-byte buffer.
    SetRaw(path, "Fits", REG_SZ, "ABCDE", 6);
    EXPECT_EQ(Read("Fits", 6), "ABCDE");
    // Stored without terminator but shorter than the buffer: terminated on reading.
    SetRaw(path, "Short", REG_SZ, "AB", 2);
    EXPECT_EQ(Read("Short", 10), "AB");
    // Too long for the buffer.
    SetRaw(path, "Long", REG_SZ, "ABCDEFGHIJ", 11);
    EXPECT_EQ(Read("Long", 5), "");
    // Not a text.
    const DWORD number = 0x31313131;
    // The bytes spell "1111", so reading without checking the type would return a believable text.
    SetRaw(path, "Number", REG_DWORD, &number, sizeof number);
    EXPECT_EQ(Read("Number", 10), "");
    SetRaw(path, "Binary", REG_BINARY, "1\0", 2);
    EXPECT_EQ(Read("Binary", 10), "");
}

TEST_F(SettingsTest, ARefusedPerInstallValueFallsBackToTheBaseKey)
{
    SetRaw(kTandrelKey, "TandrelTitle", REG_SZ, "base", 5);
    const DWORD number = 7;
    // The per-install value exists but has the wrong type, which counts like a missing one: the
    // search goes on to the base key.
    SetRaw(PerInstallKeyPath(), "TandrelTitle", REG_DWORD, &number, sizeof number);
    EXPECT_EQ(Read("TandrelTitle"), "base");
}

TEST(SettingFlags, OnlyOneIsOn)
{
    EXPECT_TRUE(IsSettingOn("1"));
    // A leading zero does not matter, so the text is not simply compared with "1".
    EXPECT_TRUE(IsSettingOn("01"));
    EXPECT_FALSE(IsSettingOn("0"));
    EXPECT_FALSE(IsSettingOn("2"));
    EXPECT_FALSE(IsSettingOn(""));
    EXPECT_FALSE(IsSettingOn("yes"));
}

TEST(IniText, DefaultWhenMissingAndTheCallersBufferForm)
{
    char dir[MAX_PATH];
    ::GetTempPathA(sizeof dir, dir);
    std::string file = std::string(dir) + "tandrel-initest-" + std::to_string(::GetCurrentProcessId()) + ".ini";
    ::WritePrivateProfileStringA("MessageBox", "Msg3_Title", "Profile", file.c_str());

    EXPECT_STREQ(ReadIniString(file.c_str(), "MessageBox", "Msg3_Title", "Default"), "Profile");
    // The short form returns the shared g_IniText, so the next call of that form overwrites an
    // earlier result. Copy the text if it must last.
    EXPECT_EQ(ReadIniString(file.c_str(), "MessageBox", "Msg3_Title", "Default"), g_IniText);
    EXPECT_STREQ(ReadIniString(file.c_str(), "MessageBox", "Missing", "Default"), "Default");
    EXPECT_STREQ(ReadIniString("Z:\\no\\such\\file.ini", "A", "B", "Fallback"), "Fallback");

    char mine[8];
    ReadIniString(file.c_str(), "MessageBox", "Msg3_Title", "", mine, sizeof mine);
    EXPECT_STREQ(mine, "Profile");
    // Room for three letters and the terminator: the text is cut, unlike a registry setting, which
    // reads as empty when it does not fit.
    char tiny[4];
    ReadIniString(file.c_str(), "MessageBox", "Msg3_Title", "", tiny, sizeof tiny);
    EXPECT_STREQ(tiny, "Pro");
    // "Fallback" is the result of the last call in the short form, so it is still there if the two
    // later calls kept to their own buffers.
    EXPECT_STREQ(g_IniText, "Fallback") << "the buffer form must not touch the shared text";
    ::DeleteFileA(file.c_str());
}

TEST(CopyTextBuffer, ZeroesAll255BytesAndCopies)
{
    char dest[256];
    // Filled with a non-zero byte, so the zeroed range and the untouched byte after it can both be
    // seen.
    std::memset(dest, 'x', sizeof dest);
    CopyTextBuffer("Tandrel", dest);
    EXPECT_STREQ(dest, "Tandrel");
    // Starts behind the 7 letters and their terminator at index 7. The zeroing ends at index 254,
    // and byte 255 belongs to the caller.
    for (int i = 8; i < 255; ++i)
        ASSERT_EQ(dest[i], '\0') << i;
    EXPECT_EQ(dest[255], 'x');
    std::string longText(300, 'a');
    CopyTextBuffer(longText.c_str(), dest);
    // Of 300 letters 254 are copied, since the last of the 255 bytes stays zero as the terminator.
    EXPECT_EQ(std::strlen(dest), 254u);
}
