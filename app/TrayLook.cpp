// The notification icon's look.
#include "app/TrayLook.h"

namespace {
// ComposeTip takes the tags' lengths with sizeof less one for the terminator, so both must stay
// arrays; as pointers they would give the wrong length.
constexpr char kProduct[] = "[Product]";
constexpr char kSsid[] = "[SSID]";
}  // namespace

std::string WrapTrayText(const std::string& text, TrayText kind)
{
    if (text.find(kProduct) != std::string::npos)
        return text;
    switch (kind) {
    case TrayText::Connected:
    case TrayText::Disconnected:
        return std::string(kProduct) + " " + text + " " + kSsid;
    case TrayText::NotFound:
        return text + " " + kProduct;
    default:
        return std::string(kProduct) + " " + text;
    }
}

int SignalIcon(int quality)
{
    if (quality < 1 || quality > 99)
        return kIconSignal5;
    static const int byFifth[] = {kIconSignal1, kIconSignal2, kIconSignal3, kIconSignal4, kIconSignal5};
    // The guard above leaves 1 to 99, so the index runs from 0 to 4; a quality of 45 gives 2,
    // kIconSignal3.
    return byFifth[quality / 20];
}

std::string TraySsid(const std::string& ssid)
{
    if (ssid == "ANY")
        return "";
    std::string out;
    // A run adds one '&' beyond doubling, and another character parts two runs, so 2n + 1 is the
    // longest result: the three characters of "&a&" become seven.
    out.reserve(ssid.size() * 2 + 1);
    for (size_t i = 0; i < ssid.size();) {
        if (ssid[i] != '&') {
            out += ssid[i++];
            continue;
        }
        size_t run = 0;
        while (i < ssid.size() && ssid[i] == '&') {
            ++run;
            ++i;
        }
        out.append(2 * run + 1, '&');
    }
    return out;
}

std::string ComposeTip(const std::string& text, const std::string& product, const std::string& ssid, size_t limit)
{
    std::string out;
    for (size_t i = 0; i < text.size();) {
        // Replacements go to out while the scan stays in text, so an SSID that reads "[Product]"
        // is shown literally.
        if (text.compare(i, sizeof kProduct - 1, kProduct) == 0) {
            out += product;
            i += sizeof kProduct - 1;
        } else if (text.compare(i, sizeof kSsid - 1, kSsid) == 0) {
            out += ssid;
            i += sizeof kSsid - 1;
        } else {
            out += text[i++];
        }
        // One replacement can overshoot the limit, so the loop only stops here and the cut follows
        // below.
        if (out.size() >= limit)
            break;
    }
    if (out.size() > limit)
        out.resize(limit);
    return out;
}

TrayLook ChooseTrayLook(const TrayState& state, const TrayTexts& texts)
{
    int icon;
    const std::string* text;
    if (!state.driverInitialized || state.unplugged) {
        icon = kIconNoAdapter;
        // The count matters only when adapterCounted is set; otherwise the tip is the not-found
        // one.
        text = state.adapterCounted && state.adapterCount != 0 ? &texts.disabled : &texts.notFound;
    } else if (state.swMode == 2 || state.swMode == 3) {
        icon = kIconAccessPoint;
        text = nullptr;
    } else if (state.swMode == 4) {
        icon = kIconMesh;
        text = nullptr;
    } else if (state.linked) {
        // A key mismatch changes only the icon; the tip still says connected.
        icon = state.wepKeyMismatch ? kIconNoLink : SignalIcon(state.quality);
        text = &texts.connected;
    } else {
        icon = kIconNoLink;
        text = &texts.disconnected;
    }
    // The access-point and mesh tips carry the SSID on a line of their own.
    std::string chosen = text ? *text
                              : (icon == kIconAccessPoint ? texts.apMode : texts.meshMode) + " \n" + kSsid;
    // The cut keeps a long model name from crowding out the SSID: with the default connected text,
    // 49 + 17 characters leave 61 for it.
    std::string product = state.modelName.substr(0, kProductChars);
    return {icon, ComposeTip(chosen, product, TraySsid(state.ssid))};
}
