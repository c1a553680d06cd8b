// Registry settings and INI texts.
#include "engine/Settings.h"

#include "engine/DottedQuad.h"
#include "engine/Globals.h"

#include <cstdlib>
#include <cstring>

// Reads and writes text settings in the registry and reads INI strings. A registry read goes from
// ReadSetting through ReadFromKey to QueryText, which accepts only complete texts, and falls back
// from the per-install key to the base key; a write takes the same two steps. This buffer backs
// the short form of ReadIniString, so each such call overwrites the text returned by the one
// before.
char g_IniText[512];

std::string PerInstallKeyPath()
{
    return std::string(kTandrelKey) + "\\" + g_InstallName;
}

namespace {
// Queries a text value into buffer; false (buffer empty) unless it is a text that fits
// with its terminator.
bool QueryText(HKEY key, const char* name, char* buffer, DWORD size)
{
    DWORD type = 0, length = size;
    LONG rc = ::RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &length);
    bool text = type == REG_SZ || type == REG_EXPAND_SZ;
    // Registry texts may be stored without a terminator. With size 4, "abc" plus its zero fits,
    // while four letters without a zero are refused.
    if (rc != ERROR_SUCCESS || !text || length > size || (length == size && buffer[size - 1] != '\0')) {
        buffer[0] = '\0';
        return false;
    }
    // Shorter data leaves room, so a terminator is added in case the value was stored without one.
    if (length < size)
        buffer[length] = '\0';
    return true;
}

bool ReadFromKey(const char* path, const char* name, char* buffer, DWORD size)
{
    HKEY key;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    bool ok = QueryText(key, name, buffer, size);
    ::RegCloseKey(key);
    return ok;
}

bool WriteToKey(const char* path, const char* name, const char* text)
{
    HKEY key;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return false;
    LONG rc = ::RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                               static_cast<DWORD>(std::strlen(text) + 1));
    ::RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}
}  // namespace

void ReadSetting(const char* name, char* buffer, const char* baseKey, DWORD size)
{
    if (!buffer || size == 0)
        return;
    buffer[0] = '\0';
    // An empty text in the per-install key counts as found and hides the base key; a value of the
    // wrong type or too long does not.
    if (std::strcmp(baseKey, kTandrelKey) == 0 && ReadFromKey(PerInstallKeyPath().c_str(), name, buffer, size))
        return;
    ReadFromKey(baseKey, name, buffer, size);
}

void WriteSetting(const char* name, const char* text)
{
    // The base key is tried after any failure here, a failed set as well as a key that doesn't
    // open.
    if (!WriteToKey(PerInstallKeyPath().c_str(), name, text))
        WriteToKey(kTandrelKey, name, text);
}

bool IsSettingOn(const char* text)
{
    // atoi skips leading blanks and stops at the first non-digit, so " 1" and "1x" are on, while
    // "", "01x2" read as 0 or 1 by their leading number alone.
    return std::atoi(text) == 1;
}

const char* ReadIniString(const char* file, const char* section, const char* key, const char* defaultText,
                          char* buffer, DWORD size)
{
    std::memset(buffer, 0, size);
    ::GetPrivateProfileStringA(section, key, defaultText, buffer, size, file);
    // Needs a size of at least 1; with 0 the index would wrap around.
    buffer[size - 1] = '\0';
    return buffer;
}

const char* ReadIniString(const char* file, const char* section, const char* key, const char* defaultText)
{
    return ReadIniString(file, section, key, defaultText, g_IniText, sizeof g_IniText);
}

char* CopyTextBuffer(const char* source, char* destination)
{
    // The destination must hold 255 bytes however short the source is; the last one stays zero as
    // the terminator.
    std::memset(destination, 0, 255);
    std::strncpy(destination, source, 254);
    return destination;
}

std::string ReadDhcpServerIp()
{
    char text[100] = {};
    ReadSetting("DHCPServIP", text, kTandrelKey, sizeof text);
    std::optional<Quad> address = ParseQuad(text);
    return address ? FormatQuad(*address) : "192.168.159.1";
}
