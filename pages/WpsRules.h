// What the WPS page makes of the driver's answers: the profile built from a credential and
// the status lines of a run. Portable: no Windows header, so it builds natively.
#pragma once

#include "engine/ProfileRecord.h"
#include "engine/VendorRecords.h"

#include <string>

// Why a credential gives no profile that could link.
enum class WpsProfileFault {
    None,
    EmptySsid,    // no network name
    WepKeySize,   // a WEP key size other than 5 or 13 bytes
    WpaKey,       // a key that is neither 8-63 characters nor 64 hex digits
};

// Builds the profile of a credential (the record is zeroed first). The authentication and
// encryption types are read as masks, WPA2 before WPA and AES before TKIP; a key index
// outside 0-3 becomes 0. With a fault the record is not to be used.
WpsProfileFault MakeWpsProfile(const WpsCredential& credential, ProfileRecord& profile);

// The five status texts of a run, by status code: 0, 1, 2, 100 and any other.
struct WpsStatusTexts {
    std::string initial;
    std::string survey;
    std::string selected;
    std::string timeout;
    std::string protocol;
};

// The status line of a push-button run.
std::string PbcStatusLine(unsigned status, const WpsStatusTexts& texts);
// The status line of a PIN run with the access point in hand (a 33-byte name buffer, read
// within it); its '&' are doubled so that the line shows them.
std::string PinStatusLine(const char name[33], unsigned status, const WpsStatusTexts& texts);
// The PIN line: label, a blank and the PIN.
std::string PinCodeLine(const std::string& label, const char* pin);
