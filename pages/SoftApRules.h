// The Soft AP page's rules that need no window: the DHCP server address and its lease
// range, which connections may be shared and which one is picked, the list images, the
// authentication list and its opening entry, and netsh's command lines. Portable.
#pragma once

#include "engine/DottedQuad.h"
#include "engine/ProfileRecord.h"
#include "engine/VendorRecords.h"
#include "pages/ProfileEditorRules.h"

#include <string>
#include <vector>

// A server address the shared network can use: a first number 1-223 other than 127 and a
// last number 1-253, so that the lease range holds at least one address besides it.
bool IsUsableServerAddress(const Quad& q);
struct LeaseRange {
    std::string first, last;
};
// The server's last number plus one (at most 254) to .254.
LeaseRange LeaseRangeFor(const Quad& server);

// Texts of a record's fixed-size field, which may lack its terminator.
std::string EntryName(const IcsConnectionEntry& e);
std::string EntryDevice(const IcsConnectionEntry& e);
bool IsConnected(const IcsConnectionEntry& e);
// Neither FireWire, nor characteristics 0 or 9, nor both bits 0x100000 and 0x200000.
bool IsUsableConnection(const IcsConnectionEntry& e);
// The usable entries of an enumeration in their order; the count is cut to 0..10.
std::vector<IcsConnectionEntry> UsableConnections(const IcsConnectionEntry* entries, int count);

enum ConnectionImage { kImageConnected = 0, kImageNotConnected = 1, kImageShared = 2, kImageChosen = 3 };
// An entry other than the one shared now: shared, else connected or not.
int OtherEntryImage(const IcsConnectionEntry& e);

struct Pick {
    int index = -1;            // -1: none qualifies
    bool disableOk = false;    // picked by a rule after the preferred connection
};
// The connection to share: the one named like the library's fastest (any case), else the
// first connected one that is shared, the first connected "3G Modem", the first connected
// one that is neither FireWire nor of both bits 0x100000 and 0x200000.
Pick PickConnection(const std::vector<IcsConnectionEntry>& entries, const std::string& fastestName);

// The page's authentication list: on Windows before 4, "Open System" and, unless the
// record is an infrastructure one outside mesh mode, "Shared Key"; in mesh mode or for an ad
// hoc record "Open System" and "WPA-None"; else the four PSK-era entries, WPA2 if allowed.
std::vector<AuthEntry> ApAuthenticationList(bool oldWindows, bool adHocContext, bool infrastructureOutsideMesh,
                                            bool wpa2Allowed);
// The entry a record opens with; a survey record (DefaultKeyId 0xFFFF) gets DefaultKeyId 0.
int ApAuthSelection(ProfileRecord& r, const std::vector<AuthEntry>& list, const TableTexts& texts,
                    const PrefixSearch& search, bool adHocContext, bool infrastructureOutsideMesh);

// A connection name that one quoted argument can carry whole: no '"', CR or LF.
bool IsQuotableConnectionName(const std::string& name);
// The two netsh argument lines that delete the old address from the connection: the
// address, then the address with every gateway.
std::vector<std::string> NetshDeleteAddressLines(const std::string& connectionName, const Quad& address);

// Bytes of an ASCII key text as upper-case hexadecimal, two digits per byte.
std::string AsciiKeyHex(const std::string& text);
