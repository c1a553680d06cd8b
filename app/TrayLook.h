// The notification icon's look: which icon and which tip the adapter's state calls for.
// Portable: no Windows header, so the same code builds natively.
#pragma once

#include <string>

// Icon resources the tray chooses from.
constexpr int kIconSignal1 = 137;     // quality 1-19
constexpr int kIconSignal2 = 139;     // 20-39
constexpr int kIconSignal3 = 141;     // 40-59
constexpr int kIconSignal4 = 142;     // 60-79
constexpr int kIconSignal5 = 143;     // 80-99, and any other quality while linked
constexpr int kIconNoLink = 144;      // not linked, or a WEP key mismatch
constexpr int kIconNoAdapter = 147;   // no adapter, or one that cannot be used
constexpr int kIconMesh = 151;
constexpr int kIconAccessPoint = 164;

// The tip texts as read from String.ini, each already holding "[Product]" (WrapTrayText).
struct TrayTexts {
    std::string connected = "[Product] is connected to [SSID]";
    std::string disconnected = "[Product] is Disconnected [SSID]";
    std::string notFound = "no [Product]";
    std::string disabled = "[Product] is Disable";
    std::string apMode = "[Product] is AP Mode";
    std::string meshMode = "[Product] is Mesh Mode";
};

enum class TrayText { Connected, Disconnected, NotFound, Disabled, ApMode, MeshMode };

// A text without "[Product]" gets it where its kind puts it: "[Product] text [SSID]" for the
// two link texts, "text [Product]" for the not-found text, "[Product] text" for the others.
std::string WrapTrayText(const std::string& text, TrayText kind);

// What the icon update has seen of the adapter.
struct TrayState {
    bool driverInitialized = false;
    bool unplugged = false;
    bool adapterCounted = false;  // an adapter was counted before (bDisableAdapterSHOW)
    int adapterCount = 0;         // the count made for this update when one was counted
    int swMode = 1;               // 1 station, 2 and 3 access point, 4 mesh
    bool linked = false;
    bool wepKeyMismatch = false;
    int quality = 0;              // signal quality 0-100, -1 without link
    std::string ssid;
    std::string modelName;
};

struct TrayLook {
    int icon;
    std::string tip;  // at most kTrayTipChars characters
};

constexpr size_t kTrayTipChars = 127;
constexpr size_t kProductChars = 49;

// The icon by signal quality while linked.
int SignalIcon(int quality);
// Every run of n '&' becomes a run of 2n + 1; "ANY" (the parking SSID) becomes empty.
std::string TraySsid(const std::string& ssid);
// "[Product]" and "[SSID]" of the text replaced in one pass (what they are replaced by is
// never looked at again), cut to limit characters.
std::string ComposeTip(const std::string& text, const std::string& product, const std::string& ssid,
                       size_t limit = kTrayTipChars);
TrayLook ChooseTrayLook(const TrayState& state, const TrayTexts& texts);
