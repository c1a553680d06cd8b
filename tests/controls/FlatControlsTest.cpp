// The flat label, combo box and edit field on a page with a picture, and the skinned
// buttons' font.
#include "controls/ComboBoxFix.h"
#include "controls/ControlLook.h"
#include "controls/DLEdit.h"
#include "controls/HexEdit.h"
#include "controls/StaticFix.h"
#include "controls/XPGroupBox.h"
#include "tests/controls/TestPage.h"
#include "tests/support/WindowTest.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// Opens a real dialog page for each test and examines its controls in three ways: by their answers
// to the colour messages, by the pixels of screenshots, and by the fonts they carry. FlatPage ties
// its members to the dialog's controls while SetUp opens it, so the test bodies can use them at
// once. A screenshot also makes the page paint, which matters because the edit field takes its
// font only when it is erased. Handles and GDI object counts are compared across repaints to show
// that fonts and brushes are kept and not made anew.
constexpr COLORREF kWhite = RGB(255, 255, 255);

// A page with every control bound.
class FlatPage : public TestPage {
public:
    CStaticFix label;
    CDLEdit field, flat;
    CHexEdit hex;
    CComboBoxFix combo;
    CXPGroupBox group;
    CButtonST button;

    // Runs while the dialog is being created. A control left out here would have no window behind
    // its member, and calls on it in a test would reach nothing.
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Control(dx, IDC_CT_LABEL, label);
        DDX_Control(dx, IDC_CT_FIELD, field);
        DDX_Control(dx, IDC_CT_FLAT, flat);
        DDX_Control(dx, IDC_CT_HEX, hex);
        DDX_Control(dx, IDC_CT_COMBO, combo);
        DDX_Control(dx, IDC_CT_GROUP, group);
        DDX_Control(dx, IDC_CT_BUTTON, button);
    }
};

class FlatControls : public testing::Test {
protected:
    // A fatal failure in SetUp makes the framework skip the test body, so no test works on a page
    // without a window.
    void SetUp() override { ASSERT_TRUE(page_.Open()); }
    LOGFONTW FontOf(CWnd& control) { return FontDescription(control.GetFont()); }

    FlatPage page_;
};
}  // namespace

TEST_F(FlatControls, ANewLabelTextOverThePictureLeavesNoTraceOfTheOldOne)
{
    CRect r = page_.RectOf(IDC_CT_LABEL);
    // The reference picture: the label must show no text yet, since both later pictures are
    // compared with this one.
    Screenshot empty = CaptureWindow(page_.m_hWnd);
    page_.label.SetWindowText("WWWWWWWWWWWWWWWWWWWW");
    Screenshot wide = CaptureWindow(page_.m_hWnd);
    page_.label.SetWindowText("i");
    Screenshot narrow = CaptureWindow(page_.m_hWnd);
    narrow.Save("controls_label_new_text");

    // "before" counts pixels the long text changed, "after" those still different once "i" has
    // replaced it. Without the check on "before", a label that drew nothing at all would pass.
    int before = 0, after = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left + r.Width() / 4; x < r.right; ++x) {  // beyond the "i"
            EXPECT_EQ(empty.At(x, y), TestPage::Stripe(x)) << "the label is transparent";
            before += wide.At(x, y) != empty.At(x, y);
            after += narrow.At(x, y) != empty.At(x, y);
        }
    }
    EXPECT_GT(before, 20) << "the long text was drawn";
    EXPECT_EQ(after, 0) << "and left nothing behind";
}

TEST_F(FlatControls, ABoldLabelReturnsToItsFaceAndSize)
{
    LOGFONTW original = FontOf(page_.label);
    // Comparing addresses shows that SetBold returns the label itself, which is what makes chained
    // calls work on the same object.
    EXPECT_EQ(&page_.label.SetBold(true), &page_.label);
    LOGFONTW bold = FontOf(page_.label);
    EXPECT_EQ(bold.lfWeight, FW_BOLD);
    // Switching back must undo only the weight: a font built from defaults would also have the
    // normal weight but could differ in height or face.
    page_.label.SetBold(false);
    LOGFONTW plain = FontOf(page_.label);
    EXPECT_EQ(plain.lfWeight, FW_NORMAL);
    EXPECT_EQ(plain.lfHeight, original.lfHeight);
    EXPECT_EQ(std::wstring(plain.lfFaceName), std::wstring(original.lfFaceName));
}

TEST_F(FlatControls, TheComboDropDownIsWhiteWithGreyTextAndTheBoxTransparent)
{
    // The structure's size has to be filled in first, or GetComboBoxInfo refuses the call.
    COMBOBOXINFO info = {sizeof info};
    ASSERT_TRUE(::GetComboBoxInfo(page_.combo.m_hWnd, &info));
    // The drop-down list is a separate window that asks the combo box for its colours, so this
    // message goes to the combo; the box itself is asked about through the page.
    ColourAnswer list = AskColours(page_.combo.m_hWnd, WM_CTLCOLORLISTBOX, info.hwndList);
    // Stock brushes keep one handle for the life of the process, so comparing handles is enough,
    // and nobody has to delete them.
    EXPECT_EQ(list.brush, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(list.background, kWhite);
    EXPECT_EQ(list.text, kGreyText);

    ColourAnswer box = AskColours(page_.m_hWnd, WM_CTLCOLOREDIT, page_.combo.m_hWnd);
    EXPECT_EQ(box.brush, static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH)));
    EXPECT_EQ(box.text, kGreyText);
    EXPECT_EQ(box.mode, TRANSPARENT);

    for (const char* item : {"alpha", "beta", "gamma"})
        page_.combo.AddString(item);
    // Selecting the first item puts the highlighted row at the top, which keeps its colours out of
    // the lower half counted below.
    page_.combo.SetCurSel(0);
    page_.combo.ShowDropDown(TRUE);
    Screenshot dropped = CaptureWindow(info.hwndList);
    dropped.Save("controls_combo_drop_down");
    page_.combo.ShowDropDown(FALSE);
    ASSERT_GT(dropped.height, 20);
    CRect lower(0, dropped.height / 2, dropped.width, dropped.height);  // below the selected row
    EXPECT_GT(dropped.Count(lower, kWhite), lower.Width() * lower.Height() / 2);
    EXPECT_GT(dropped.Count(lower, kGreyText), 3) << "the other items' text is grey";
}

TEST_F(FlatControls, TheEditFieldIsWhiteInAThinGreyFrameWithPaleText)
{
    ColourAnswer answer = AskColours(page_.m_hWnd, WM_CTLCOLOREDIT, page_.field.m_hWnd);
    EXPECT_EQ(answer.text, RGB(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(answer.background, kWhite);
    LOGBRUSH brush = {};
    // This brush is not compared with a stock one, so its colour is read back from the object.
    ASSERT_TRUE(::GetObjectA(answer.brush, sizeof brush, &brush));
    EXPECT_EQ(brush.lbColor, kWhite);
    // Asking a second time must give the same handle; a new brush for each message would pile up
    // GDI objects.
    EXPECT_EQ(AskColours(page_.m_hWnd, WM_CTLCOLOREDIT, page_.field.m_hWnd).brush, answer.brush)
        << "one brush for the field's colour";

    page_.field.SetWindowText("text");
    Screenshot shot = CaptureWindow(page_.field.m_hWnd);
    shot.Save("controls_edit_field");
    EXPECT_EQ(shot.At(0, shot.height / 2), RGB(0xB0, 0xB0, 0xB0)) << "the frame";
    // The rightmost column belongs to the frame, so white one pixel further in limits the frame
    // there to one pixel. The short text does not reach this far.
    EXPECT_EQ(shot.At(shot.width - 2, shot.height / 2), kWhite);
    EXPECT_EQ(page_.field.PaintedRect(), CRect(0, 0, shot.width, shot.height));
}

TEST_F(FlatControls, TheEditFieldTakesThePagesFaceOnlyWhenItFits)
{
    CaptureWindow(page_.m_hWnd);  // both fields erased at least once
    EXPECT_EQ(std::wstring(FontOf(page_.field).lfFaceName), std::wstring(kPMingLiUFace));
    EXPECT_NE(std::wstring(FontOf(page_.flat).lfFaceName), std::wstring(kPMingLiUFace))
        << "a field lower than the font's cell keeps its font";
    HFONT font = page_.field.GetFont();
    // Each pass erases the field again, the moment at which the font is chosen, so a font made per
    // erase would show as a changed handle.
    for (int i = 0; i < 5; ++i)
        page_.field.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    EXPECT_EQ(page_.field.GetFont(), font) << "made once";
}

TEST_F(FlatControls, ManyRepaintsOfTheFieldAndThePageKeepTheGdiObjects)
{
    page_.label.SetWindowText("Label");
    // With this style the group box draws a header and fills, so the page repaints exercise its
    // brushes and fonts too.
    page_.group.SetBoxStyle(1);
    auto repaintField = [&] { page_.field.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW); };
    auto repaintPage = [&] {
        page_.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        AskColours(page_.m_hWnd, WM_CTLCOLOREDIT, page_.field.m_hWnd);
    };
    // Fonts and brushes made on first use must exist before the count is taken; otherwise their
    // one-time creation would look like a leak. After that the count has to match exactly, as one
    // object lost per repaint would add 200.
    repaintField();
    repaintPage();
    int before = CountGdiObjects();
    for (int i = 0; i < 200; ++i)
        repaintField();
    EXPECT_EQ(CountGdiObjects(), before) << "the field alone";
    for (int i = 0; i < 100; ++i)
        repaintPage();
    EXPECT_EQ(CountGdiObjects(), before) << "the whole page";
}

namespace {
// The size is in tenths of a point, so 105 stands for 10.5 points.
struct ButtonFontCase {
    const char* name;
    int size;
    int height;  // at 96 pixels per inch
};

// Adds only the parameter interface, because TestWithParam would bring in a second testing::Test
// base beside the one from FlatControls.
class ButtonFont : public FlatControls, public testing::WithParamInterface<ButtonFontCase> {};
}  // namespace

TEST_P(ButtonFont, IsHeavyWithACellHeightOfWholePoints)
{
    HDC screen = ::GetDC(nullptr);
    int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    // The expected heights hold at 96 pixels per inch only, so on another screen the test is
    // skipped and not failed.
    if (dpi != 96)
        GTEST_SKIP() << "the screen has " << dpi << " pixels per inch";
    const ButtonFontCase& c = GetParam();
    SetButtonFont(page_.button, c.size, kPMingLiUFace);
    LOGFONTW font = FontOf(page_.button);
    EXPECT_EQ(font.lfHeight, c.height);
    EXPECT_EQ(font.lfWeight, 900);
    EXPECT_EQ(font.lfCharSet, 1);
    EXPECT_EQ(font.lfOutPrecision, 2);
    EXPECT_EQ(font.lfClipPrecision, 1);
    EXPECT_EQ(font.lfQuality, DEFAULT_QUALITY);
    EXPECT_EQ(std::wstring(font.lfFaceName), std::wstring(kPMingLiUFace));
}

// Tenths are dropped before the conversion to pixels: 105 becomes 10 points, and 10 * 96 / 72 is
// 13.3, so 13; unrounded points would give 14. Likewise 135 becomes 13 points and 17 pixels, not
// 18. The positive height asks for a cell height, where a negative one would mean the character
// height.
INSTANTIATE_TEST_SUITE_P(Sizes, ButtonFont,
                         testing::Values(ButtonFontCase{"TenAndAHalf", 105, 13},
                                         ButtonFontCase{"ThirteenAndAHalf", 135, 17},
                                         ButtonFontCase{"Ten", 100, 13},
                                         ButtonFontCase{"Nine", 90, 12}),
                         [](const testing::TestParamInfo<ButtonFontCase>& info) { return info.param.name; });

TEST_F(FlatControls, AButtonFontFaceIsCutToItsThirtyOneCharacters)
{
    // A LOGFONT face has room for 32 characters including the terminator, so 31 of these 40
    // remain.
    std::wstring longFace(40, L'x');
    SetButtonFont(page_.button, 105, longFace.c_str());
    EXPECT_EQ(std::wstring(FontOf(page_.button).lfFaceName), std::wstring(31, L'x'));
    HFONT first = page_.button.GetFont();
    // The full 40-character name is passed again. The lookup has to find the existing font
    // although its stored face is shorter than the name asked for.
    SetButtonFont(page_.button, 105, longFace.c_str());
    EXPECT_EQ(page_.button.GetFont(), first) << "the same font serves again";
}
