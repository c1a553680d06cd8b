// The WLAN profile document the library writes (a WPA2-Personal AES profile named after its
// SSID) and the reading of its key back. Portable: UTF-16 text in std::u16string.
#pragma once

#include <string>
#include <string_view>

namespace dravik {

// The document for an SSID and a key (a pass phrase, or 64 hex digits), both inserted as XML
// character data.
std::u16string BuildProfileDocument(std::u16string_view ssid, std::u16string_view key);

// The text between the first <keyMaterial> and the first </keyMaterial> after it, with the
// XML entities resolved; false when the document has no such element or a bad entity in it.
bool ReadKeyMaterial(std::u16string_view document, std::u16string& key);

}  // namespace dravik
