// The hexadecimal key field: what typing and every road of pasting put into it.
#include "controls/HexEdit.h"
#include "tests/controls/TestPage.h"
#include "tests/support/WindowTest.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// Sends typing and paste messages to a real edit control and reads its text back after each one.
// The typing table covers which characters are taken and how the limit of 26 digits behaves, for
// which this string is a full field. The paste test runs each of its cases through the paste
// message, Ctrl+V and Shift+Insert, since all three must filter alike. The last test checks that
// the right button opens no menu that would offer a further way to paste.
const std::string k26 = "0123456789ABCDEF0123456789";

class HexPage : public TestPage {
public:
    CHexEdit hex;
    void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, IDC_CT_HEX, hex); }
};

struct KeyCase {
    const char* name;
    std::string text;
    int selStart, selEnd;
    UINT key;
    std::string expected;
};

class HexKeys : public testing::TestWithParam<KeyCase> {
protected:
    void SetUp() override { ASSERT_TRUE(page_.Open()); }
    HexPage page_;
};
}  // namespace

TEST_P(HexKeys, TakeOnlyHexadecimalDigitsWhileThereIsRoom)
{
    const KeyCase& c = GetParam();
    page_.hex.SetWindowText(c.text);
    page_.hex.SetSel(c.selStart, c.selEnd);
    // SendMessage returns after the control has handled the character, so the text can be read at
    // once. VK_BACK has the same value as the backspace character, which is why it works in
    // WM_CHAR.
    page_.hex.SendMessage(WM_CHAR, c.key, 1);
    EXPECT_EQ(page_.hex.GetWindowText(), c.expected);
}

// The limit applies to the resulting text, not to the key: in a full field '1' at the end is
// refused, while 'f' over one selected digit keeps the length at 26 and is accepted.
INSTANTIATE_TEST_SUITE_P(
    Keys, HexKeys,
    testing::Values(KeyCase{"LetterG", "12", 2, 2, 'g', "12"},
                    KeyCase{"Blank", "12", 2, 2, ' ', "12"},
                    KeyCase{"Dash", "12", 2, 2, '-', "12"},
                    KeyCase{"LowerCaseStaysLower", "12", 2, 2, 'a', "12a"},
                    KeyCase{"UpperCase", "12", 2, 2, 'F', "12F"},
                    KeyCase{"Digit", "", 0, 0, '7', "7"},
                    KeyCase{"TwentySeventhDigit", k26, 26, 26, '1', k26},
                    KeyCase{"TwentySeventhOverASelection", k26, 0, 1, 'f', "f" + k26.substr(1)},
                    KeyCase{"BackspaceAtTheLimit", k26, 26, 26, VK_BACK, k26.substr(0, 25)},
                    KeyCase{"BackspaceAnywhere", "AB", 2, 2, VK_BACK, "A"}),
    [](const testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

namespace {
enum class Road { PasteMessage, CtrlV, ShiftInsert };

struct PasteCase {
    const char* what;
    std::string text;
    int selStart, selEnd;
    std::string clipboard;
    std::string expected;
};

void Paste(CHexEdit& hex, Road road)
{
    switch (road) {
    case Road::PasteMessage:
        hex.SendMessage(WM_PASTE);
        break;
    case Road::CtrlV:
        // Ctrl+V reaches an edit control as the control character 0x16, not as the letter V.
        hex.SendMessage(WM_CHAR, 0x16, 1);
        break;
    case Road::ShiftInsert: {
        BYTE keys[256];
        ::GetKeyboardState(keys);
        // A sent message does not change the key state, so Shift is marked as held by its high
        // bit. It is cleared again afterwards, or the following cases would run with Shift down.
        keys[VK_SHIFT] = 0x80;
        ::SetKeyboardState(keys);
        hex.SendMessage(WM_KEYDOWN, VK_INSERT, 0x01520001);
        keys[VK_SHIFT] = 0;
        ::SetKeyboardState(keys);
        break;
    }
    }
}
}  // namespace

// One test for all roads: they share the clipboard, which parallel test processes must
// not fight over.
TEST(HexPaste, EveryRoadKeepsOnlyWhatTypingWouldAccept)
{
    HexPage page;
    ASSERT_TRUE(page.Open());
    // Filtering comes before cutting: "xyz9AB" over two selected digits leaves room for two, and
    // "9AB" is cut to "9A". Cutting first would keep "xy" and insert nothing.
    const PasteCase cases[] = {
        {"digits among other characters", "", 0, 0, "12 zz-AB:cd\r\n", "12ABcd"},
        {"cut at the length", k26.substr(0, 24), 24, 24, "ABCDEF", k26.substr(0, 24) + "AB"},
        {"nothing at the limit", k26, 26, 26, "AB", k26},
        {"over a selection at the limit", k26, 0, 2, "xyz9AB", "9A" + k26.substr(2)},
        {"no digits at all", "12", 2, 2, "ghij", "12"},
    };
    for (Road road : {Road::PasteMessage, Road::CtrlV, Road::ShiftInsert}) {
        for (const PasteCase& c : cases) {
            page.hex.SetWindowText(c.text);
            page.hex.SetSel(c.selStart, c.selEnd);
            ASSERT_TRUE(SetClipboardText(c.clipboard));
            Paste(page.hex, road);
            EXPECT_EQ(page.hex.GetWindowText(), c.expected) << c.what << ", road " << static_cast<int>(road);
        }
    }
}

namespace {
bool g_menuShown = false;
// An open menu runs its own message loop inside SendMessage and would hang the test. That loop
// dispatches this timer callback, which notes the menu, found by the system's menu window class,
// and closes it.
void CALLBACK EndAnyMenu(HWND, UINT, UINT_PTR, DWORD)
{
    HWND menu = ::FindWindowA("#32768", nullptr);
    if (menu && ::IsWindowVisible(menu)) {
        g_menuShown = true;
        ::EndMenu();
    }
}
}  // namespace

TEST(HexField, KeepsTheRightButtonAndItsMenuToItself)
{
    HexPage page;
    ASSERT_TRUE(page.Open());
    // Without a window the system picks the timer's id, so the returned value is needed to stop
    // it.
    UINT_PTR timer = ::SetTimer(nullptr, 0, 20, EndAnyMenu);
    page.hex.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
    page.hex.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
    page.hex.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(page.hex.m_hWnd), MAKELPARAM(30, 30));
    ::KillTimer(nullptr, timer);
    EXPECT_FALSE(g_menuShown) << "no menu, whose paste would bypass the filter";
    EXPECT_EQ(page.hex.GetWindowText(), "");
}
