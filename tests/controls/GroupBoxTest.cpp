// The self-drawn group box: its caption rectangle by box style and alignment, and a
// screenshot of each style checked at a few pixels.
#include "controls/XPGroupBox.h"
#include "tests/controls/TestPage.h"
#include "tests/support/WindowTest.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// Paints the group box on the striped page and checks both where its caption lies and which
// colours end up at chosen pixels. Border, caption, box and picture each have a colour of their
// own, so a single pixel tells which part was drawn there. The tests set style and alignment
// first, then take a screenshot to force a paint, and read CaptionRect only after it. Expected
// places are worked out from the text extent measured in the box's own font, so they do not depend
// on which font the page uses.
constexpr COLORREF kBorder = RGB(255, 127, 0);
constexpr COLORREF kCaptionBack = RGB(10, 120, 10);
constexpr COLORREF kBoxBack = RGB(10, 10, 120);
constexpr COLORREF kPicture = RGB(200, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr int kPictureSize = 8;

class GroupPage : public TestPage {
public:
    CXPGroupBox group;
    void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, IDC_CT_GROUP, group); }
};

class GroupBox : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(page_.Open());
        // The setters return the box, so they chain; styles and alignments are left to the
        // individual tests.
        page_.group.SetBorderColor(kBorder).SetBackgroundColors(kCaptionBack, kBoxBack).SetTextColor(RGB(0, 0, 0));
    }
    // The box's client rectangle shrunk by one, in the page's client area.
    CRect Inner()
    {
        CRect r = page_.RectOf(IDC_CT_GROUP);
        r.DeflateRect(1);
        return r;
    }
    // The caption in page coordinates, after a paint.
    CRect Caption(Screenshot* shot = nullptr)
    {
        Screenshot taken = CaptureWindow(page_.m_hWnd);
        if (shot)
            *shot = taken;
        // CaptionRect counts from the box's own corner. Adding the box's position in the page
        // makes it usable with the page's screenshot.
        CRect c = page_.group.CaptionRect();
        CRect box = page_.RectOf(IDC_CT_GROUP);
        c.OffsetRect(box.left, box.top);
        return c;
    }
    // The extent of " Caption " in the box's font.
    CSize CaptionExtent()
    {
        CClientDC dc(&page_.group);
        // A fresh device context holds the system font, so the box's font is selected for
        // measuring and the old one put back before the context is released.
        HGDIOBJ old = dc.SelectObject(page_.group.GetFont());
        CSize size = dc.GetTextExtent(" Caption ");
        dc.SelectObject(old);
        return size;
    }

    GroupPage page_;
};

struct CaptionCase {
    const char* name;
    int style, alignment;
};

class CaptionPlace : public GroupBox, public testing::WithParamInterface<CaptionCase> {};
}  // namespace

// Computes the place independently of the control. With an inner area from 1 to 201 and a caption
// 50 wide, a centred caption starts at 1 + (200 - 50) / 2 = 76, and a right-aligned one in the
// frame style at 201 - 10 - 50 = 141.
TEST_P(CaptionPlace, FollowsTheStyleAndTheAlignment)
{
    const CaptionCase& c = GetParam();
    page_.group.SetBoxStyle(c.style).SetAlignment(c.alignment);
    CSize extent = CaptionExtent();
    CRect client;
    page_.group.GetClientRect(&client);
    client.DeflateRect(1);
    // Called only for the paint it forces; the rectangle it returns is in page coordinates and is
    // not wanted here.
    Caption();
    CRect r = page_.group.CaptionRect();  // in the box's client area

    // Styles other than 0 and 2 count as a header, which the table checks with style 5. In the
    // same way, alignments other than 1 and 2 mean left.
    bool header = c.style != 0 && c.style != 2;
    int margin = header ? 2 : 10;
    int left = client.left + margin;
    if (c.alignment == 1)
        left = client.left + (client.Width() - extent.cx) / 2;
    else if (c.alignment == 2)
        left = client.right - margin - extent.cx;
    int top = header ? client.top + 2 : client.top;
    EXPECT_EQ(r, CRect(left, top, left + extent.cx, top + extent.cy));
}

INSTANTIATE_TEST_SUITE_P(
    Places, CaptionPlace,
    testing::Values(CaptionCase{"FrameLeft", 0, 0}, CaptionCase{"FrameCentre", 0, 1}, CaptionCase{"FrameRight", 0, 2},
                    CaptionCase{"HeaderLeft", 1, 0}, CaptionCase{"HeaderCentre", 1, 1},
                    CaptionCase{"HeaderRight", 1, 2}, CaptionCase{"PictureLeft", 2, 0},
                    CaptionCase{"PictureRight", 2, 2}, CaptionCase{"OtherStyleIsAHeader", 5, 0},
                    CaptionCase{"OtherAlignmentIsLeft", 0, 5}),
    [](const testing::TestParamInfo<CaptionCase>& info) { return info.param.name; });

TEST_F(GroupBox, TheFrameHasAGapExactlyUnderTheCentredCaption)
{
    page_.group.SetBoxStyle(0).SetAlignment(1);
    Screenshot shot;
    CRect c = Caption(&shot);
    shot.Save("controls_group_box_frame");
    CRect r = Inner();
    // In this style the caption starts at the inner top edge and the frame's upper line runs
    // through its middle, half a caption height lower.
    int line = r.top + c.Height() / 2;
    EXPECT_EQ(c.Width(), CaptionExtent().cx) << "one blank wider than the text on each side";
    EXPECT_EQ(shot.At(c.left - 1, line), kBorder);
    EXPECT_EQ(shot.At(c.left, line), kCaptionBack);
    // A rectangle's right edge is exclusive, so right - 1 is the caption's last column and right
    // the first one where the line continues.
    EXPECT_EQ(shot.At(c.right - 1, line), kCaptionBack);
    EXPECT_EQ(shot.At(c.right, line), kBorder);
    EXPECT_EQ(shot.At(r.left, (r.top + r.bottom) / 2), kBorder) << "the left side of the frame";
    EXPECT_EQ(shot.At(r.left + 5, (r.top + r.bottom) / 2), TestPage::Stripe(r.left + 5)) << "no fill";
}

TEST_F(GroupBox, TheHeaderStyleFillsTheHeaderAndTheBox)
{
    page_.group.SetBoxStyle(1);
    Screenshot shot;
    CRect c = Caption(&shot);
    shot.Save("controls_group_box_header");
    CRect r = Inner();
    // Near the right end the header is clear of the caption text, so this pixel shows the header's
    // fill and not just the text's background.
    EXPECT_EQ(shot.At(r.right - 8, r.top + 3), kCaptionBack);
    EXPECT_EQ(shot.At(r.left + 8, r.top + c.Height() + 12), kBoxBack);
    EXPECT_EQ(shot.At(r.left, r.top + c.Height() + 12), kBorder);
}

TEST_F(GroupBox, ThePictureStyleShowsThePictureUnderTheCaptionAndWhiteBeyondIt)
{
    HBITMAP picture = MakeFramedBitmap(kPictureSize, kPictureSize, kPicture, kPicture);
    // The picture is static and so shared by all group boxes. It is reset to null before the
    // bitmap is deleted, so that neither this box nor one in a later test draws with a dead
    // handle.
    CXPGroupBox::SetPicture(picture);
    page_.group.SetBoxStyle(2);
    Screenshot shot;
    CRect c = Caption(&shot);
    shot.Save("controls_group_box_picture");
    CXPGroupBox::SetPicture(nullptr);
    ::DeleteObject(picture);
    CRect r = Inner();
    EXPECT_EQ(shot.At(c.left + 1, c.top + 1), kPicture) << "the leading blank shows the picture";
    // The picture is 8 pixels wide and not repeated, so the end of the longer caption has to be
    // white.
    EXPECT_EQ(shot.At(c.right - 2, c.top), kWhite) << "beyond the picture";
    EXPECT_EQ(shot.At(c.left - 2, c.top + 1), TestPage::Stripe(c.left - 2)) << "only the caption is drawn";
    EXPECT_EQ(shot.At(r.left, (r.top + r.bottom) / 2), TestPage::Stripe(r.left)) << "no frame";
}

TEST(GroupBoxText, SetBeforeTheWindowExistsChangesNothing)
{
    GroupPage page;
    // There is no window to take the text yet, and it is not remembered: the caption later comes
    // from the dialog's own text.
    page.group.SetText("Early");
    ASSERT_TRUE(page.Open());
    CaptureWindow(page.m_hWnd);
    CClientDC dc(&page.group);
    HGDIOBJ old = dc.SelectObject(page.group.GetFont());
    // Both extents are measured up front in the same font, with the blank that the box adds on
    // either side of its text.
    CSize windowText = dc.GetTextExtent(" Caption ");
    CSize later = dc.GetTextExtent(" Later ");
    dc.SelectObject(old);
    EXPECT_EQ(page.group.CaptionRect().Width(), windowText.cx) << "the window text is the caption";

    page.group.SetText("Later");
    // The caption rectangle follows the new text only once the box has been painted again.
    CaptureWindow(page.m_hWnd);
    EXPECT_EQ(page.group.CaptionRect().Width(), later.cx);
}
