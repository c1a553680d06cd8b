// The notification icon's look as a function of the adapter's state: the icon by mode,
// link and quality, and the tip from the texts, the model name and the SSID.
#include "app/TrayLook.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// Feeds tables of adapter states to ChooseTrayLook and translated texts to WrapTrayText, and
// compares the results exactly. The state of each row begins as Linked, a connected adapter, and
// With then changes the few fields that row is about. WrapTrayText turns a bare text into a
// pattern with [Product] and [SSID]; ChooseTrayLook fills such patterns from the state. The tests
// at the end join both steps to check the cut to the tip's length and that filled-in values are
// not read as patterns again.
struct LookCase {
    const char* name;
    TrayState state;
    int icon;
    std::string tip;
};

// Mode, key mismatch, unplugged and adapter count keep TrayState's own defaults, so the table
// relies on those defaults meaning a plain station link.
TrayState Linked(const char* ssid, int quality)
{
    TrayState s;
    s.driverInitialized = true;
    s.linked = true;
    s.ssid = ssid;
    s.quality = quality;
    s.modelName = "TQ318n";
    return s;
}

// Takes the state by value, so the change touches only this copy. The parameter is a plain
// function pointer, which a lambda converts to only if it captures nothing.
TrayState With(TrayState s, void (*change)(TrayState&))
{
    change(s);
    return s;
}

class TrayLooks : public testing::TestWithParam<LookCase> {};

// The default TrayTexts supply the English wording, so the expected tips in the table depend on
// those defaults as well as on the state.
TEST_P(TrayLooks, IconAndTip)
{
    const LookCase& c = GetParam();
    TrayLook look = ChooseTrayLook(c.state, TrayTexts());
    EXPECT_EQ(look.icon, c.icon);
    EXPECT_EQ(look.tip, c.tip);
    EXPECT_LE(look.tip.size(), kTrayTipChars);
}

// The trailing blank belongs to the text: the "ANY" row expects exactly this string with nothing
// after it.
const std::string kConnected = "TQ318n is connected to ";

// Ampersands in the SSID grow from n to 2n + 1: one becomes 3 and 32 become 65. The quality rows
// fit steps of 20: 19 gives signal 1, 20 gives 2, 50 gives 3, 60 gives 4, and 99 and 100 both give
// 5. Quality 0 and -1 also give 5, not the weakest icon. A key mismatch changes the icon but
// leaves the tip, while unplugged overrides a good link in both. A counted adapter reads as
// disabled only while the present count is above zero.
INSTANTIATE_TEST_SUITE_P(Table, TrayLooks, testing::Values(
    LookCase{"OneAmpersandBecomesThree", Linked("a&b", 50), kIconSignal3, kConnected + "a&&&b"},
    LookCase{"AnyShowsEmpty", Linked("ANY", 50), kIconSignal3, kConnected},
    LookCase{"ThirtyTwoAmpersandsBecomeSixtyFive", Linked(std::string(32, '&').c_str(), 50), kIconSignal3,
             kConnected + std::string(65, '&')},
    LookCase{"Quality0", Linked("Home", 0), kIconSignal5, kConnected + "Home"},
    LookCase{"Quality1", Linked("Home", 1), kIconSignal1, kConnected + "Home"},
    LookCase{"Quality19", Linked("Home", 19), kIconSignal1, kConnected + "Home"},
    LookCase{"Quality20", Linked("Home", 20), kIconSignal2, kConnected + "Home"},
    LookCase{"Quality60", Linked("Home", 60), kIconSignal4, kConnected + "Home"},
    LookCase{"Quality99", Linked("Home", 99), kIconSignal5, kConnected + "Home"},
    LookCase{"Quality100", Linked("Home", 100), kIconSignal5, kConnected + "Home"},
    LookCase{"QualityMinus1", Linked("Home", -1), kIconSignal5, kConnected + "Home"},
    LookCase{"WepKeyMismatch", With(Linked("Home", 80), [](TrayState& s) { s.wepKeyMismatch = true; }),
             kIconNoLink, kConnected + "Home"},
    LookCase{"NotLinked", With(Linked("", 0), [](TrayState& s) { s.linked = false; }), kIconNoLink,
             "TQ318n is Disconnected "},
    LookCase{"AccessPoint", With(Linked("MyAP", 0), [](TrayState& s) { s.swMode = 2; }), kIconAccessPoint,
             "TQ318n is AP Mode \nMyAP"},
    LookCase{"AccessPointOfType2", With(Linked("MyAP", 0), [](TrayState& s) { s.swMode = 3; }), kIconAccessPoint,
             "TQ318n is AP Mode \nMyAP"},
    LookCase{"Mesh", With(Linked("mesh1", 0), [](TrayState& s) { s.swMode = 4; }), kIconMesh,
             "TQ318n is Mesh Mode \nmesh1"},
    LookCase{"NoAdapter", With(Linked("", 0), [](TrayState& s) { s.driverInitialized = false; }), kIconNoAdapter,
             "no TQ318n"},
    LookCase{"AdapterCountedButNotUsable",
             With(Linked("", 0), [](TrayState& s) { s.driverInitialized = false, s.adapterCounted = true, s.adapterCount = 1; }),
             kIconNoAdapter, "TQ318n is Disable"},
    LookCase{"AdapterCountedBeforeNowNone",
             With(Linked("", 0), [](TrayState& s) { s.driverInitialized = false, s.adapterCounted = true; }),
             kIconNoAdapter, "no TQ318n"},
    LookCase{"Unplugged", With(Linked("Home", 80), [](TrayState& s) { s.unplugged = true; }), kIconNoAdapter,
             "no TQ318n"},
    LookCase{"ModelNameCutTo49", With(Linked("", 0), [](TrayState& s) { s.driverInitialized = false, s.modelName = std::string(80, 'M'); }),
             kIconNoAdapter, "no " + std::string(49, 'M')},
    LookCase{"TextsInTheSsidStayText", Linked("[Product]%s", 50), kIconSignal3, kConnected + "[Product]%s"}),
    [](const testing::TestParamInfo<LookCase>& info) { return std::string(info.param.name); });

struct WrapCase {
    const char* name;
    const char* text;
    TrayText kind;
    const char* wrapped;
};

class TrayTextWrap : public testing::TestWithParam<WrapCase> {};

// The kind alone decides where the placeholders go, unless the text already holds [Product]; then
// it comes back unchanged.
TEST_P(TrayTextWrap, PutsTheProductWhereTheKindWantsIt)
{
    EXPECT_EQ(WrapTrayText(GetParam().text, GetParam().kind), GetParam().wrapped);
}

// NotFound is the one kind that puts the product after the text. Only Connected and Disconnected
// gain [SSID]; in the mode texts the SSID is added later by ChooseTrayLook, on a second line.
INSTANTIATE_TEST_SUITE_P(Table, TrayTextWrap, testing::Values(
    WrapCase{"Connected", "verbunden mit", TrayText::Connected, "[Product] verbunden mit [SSID]"},
    WrapCase{"Disconnected", "getrennt", TrayText::Disconnected, "[Product] getrennt [SSID]"},
    WrapCase{"NotFound", "kein", TrayText::NotFound, "kein [Product]"},
    WrapCase{"Disabled", "aus", TrayText::Disabled, "[Product] aus"},
    WrapCase{"ApMode", "im AP-Modus", TrayText::ApMode, "[Product] im AP-Modus"},
    WrapCase{"MeshMode", "Mesh", TrayText::MeshMode, "[Product] Mesh"},
    WrapCase{"WithProductAsItIs", "[Product] ist da", TrayText::ApMode, "[Product] ist da"},
    WrapCase{"FormatCharactersStayText", "%s %n", TrayText::ApMode, "[Product] %s %n"}),
    [](const testing::TestParamInfo<WrapCase>& info) { return std::string(info.param.name); });
}  // namespace

// "TQ318n " takes 7 characters, which leaves 120 of the 511 x's and no room for the SSID.
TEST(TrayTip, TextsOfAnyLengthAreCutTo127Characters)
{
    TrayTexts texts;
    texts.connected = WrapTrayText(std::string(511, 'x'), TrayText::Connected);
    TrayLook look = ChooseTrayLook(Linked(std::string(32, '&').c_str(), 50), texts);
    EXPECT_EQ(look.tip, "TQ318n " + std::string(120, 'x'));

    // Each placeholder expands to 65 ampersands, 195 in all, so the cut must apply to the
    // filled-in text and not to the short pattern.
    texts.connected = "[SSID][SSID][SSID]";
    look = ChooseTrayLook(Linked(std::string(32, '&').c_str(), 50), texts);
    EXPECT_EQ(look.tip, std::string(127, '&'));
}

TEST(TrayTip, FormatTextsAndTheProductAreNeverRead)
{
    TrayTexts texts;
    texts.apMode = WrapTrayText("%s %n %x", TrayText::ApMode);
    TrayState s = Linked("net%n", 0);
    s.swMode = 2;
    // The model name holds a placeholder itself. Were the text searched again after the product
    // went in, the tip would begin with "TQnet%n".
    s.modelName = "TQ[SSID]";
    EXPECT_EQ(ChooseTrayLook(s, texts).tip, "TQ[SSID] %s %n %x \nnet%n");
}
