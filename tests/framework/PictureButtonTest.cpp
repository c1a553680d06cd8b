// The picture button and the owner-drawn menu, by screenshots and by their messages, and
// the GDI objects of a form that repaints its picture buttons many times.
#include "framework/Afx.h"
#include "tests/framework/FrameworkResources.h"
#include "tests/support/WindowTest.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// The frame colour of both pictures and the transparent key. The form behind the button is green,
// so a frame pixel that shows through reads as kGreen, and a kMagenta pixel in a screenshot means
// the key was drawn.
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kGreen = RGB(0, 160, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr int kPictureWidth = 60, kPictureHeight = 24;

// A form painted green that gives its picture button the painted background.
class ButtonForm : public CDialog {
    DECLARE_MESSAGE_MAP()
public:
    ButtonForm() : CDialog(IDD_FW_FORM) {}
    CButtonST button;
    // Separate counts tell a plain click on the button from a command chosen in its menu.
    int clicks = 0, firstCommands = 0;

    // Attaches the button member to the dialog's control, which the fixture relies on when it uses
    // the button right after Create.
    void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, IDC_FW_PICTURE, button); }
    // The fill comes before SetBk, so the surface handed to the button already holds the green it
    // has to show through its frame. TRUE tells Windows that the background is done, so nothing is
    // painted over it.
    BOOL OnEraseBkgnd(CDC* dc)
    {
        CRect r;
        GetClientRect(&r);
        dc->FillSolidRect(r, kGreen);
        button.SetBk(dc);
        return TRUE;
    }
    void OnPicture() { ++clicks; }
    void OnFirst() { ++firstCommands; }

    // The button's rectangle in the form's client area.
    CRect ButtonRect()
    {
        CRect r;
        button.GetWindowRect(&r);
        // GetWindowRect gives screen coordinates, while the tests read pixels relative to the
        // form's client area.
        ScreenToClient(&r);
        return r;
    }
};

BEGIN_MESSAGE_MAP(ButtonForm, CDialog)
    ON_WM_ERASEBKGND()
    ON_BN_CLICKED(IDC_FW_PICTURE, OnPicture)
    ON_COMMAND(ID_FW_FIRST, OnFirst)
END_MESSAGE_MAP()

class PictureButton : public testing::Test {
protected:
    void SetUp() override
    {
        normal_ = MakeFramedBitmap(kPictureWidth, kPictureHeight, kBlue, kMagenta);
        hover_ = MakeFramedBitmap(kPictureWidth, kPictureHeight, kRed, kMagenta);
        ASSERT_TRUE(form_.Create(IDD_FW_FORM));
        ASSERT_TRUE(form_.button.SetBitmaps(normal_, kMagenta, hover_));
        // Needs the pictures set first, because the size comes from them: 60 by 24 here.
        form_.button.SizeToPicture();
        // With no caption, the centre pixel belongs to the picture alone. Tests about text set
        // their own caption.
        form_.button.SetWindowText("");
        // Shows the form without activating it, so the focus stays where it was.
        form_.ShowWindow(SW_SHOWNA);
    }
    // The fixture made both bitmaps and deletes them itself. This also runs when SetUp stops at a
    // failed assertion, and a handle that is still null does no harm then.
    void TearDown() override
    {
        ::DeleteObject(normal_);
        ::DeleteObject(hover_);
    }
    // The centre pixel of the button.
    COLORREF Centre(const Screenshot& shot)
    {
        CRect r = form_.ButtonRect();
        // For a 60 by 24 button this is 30 right and 12 down from its corner, well inside the
        // frame, so it reads the fill colour that tells the two pictures apart.
        return shot.At(r.left + r.Width() / 2, r.top + r.Height() / 2);
    }

    ButtonForm form_;
    HBITMAP normal_ = nullptr, hover_ = nullptr;
};
}  // namespace

TEST_F(PictureButton, ShowsItsPictureOverTheParentsBackgroundAndTakesItsSize)
{
    CRect r = form_.ButtonRect();
    EXPECT_EQ(r.Width(), kPictureWidth);
    EXPECT_EQ(r.Height(), kPictureHeight);
    Screenshot shot = CaptureWindow(form_.m_hWnd);
    shot.Save("framework_picture_button_normal");
    EXPECT_EQ(Centre(shot), kBlue);
    EXPECT_EQ(shot.At(r.left, r.top), kGreen) << "the transparent frame shows the parent";
    // Covers the whole button, so a single leftover key pixel on any side of the frame fails, not
    // just one in the corner.
    EXPECT_EQ(shot.Count(r, kMagenta), 0);
}

TEST_F(PictureButton, ThePointerOverItShowsTheSecondPicture)
{
    // The message is sent by hand, so the test doesn't depend on where the real pointer is. The
    // point is in the button's own client area, inside its 60 by 24 pixels.
    form_.button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_TRUE(form_.button.IsHover());
    Screenshot over = CaptureWindow(form_.m_hWnd);
    over.Save("framework_picture_button_hover");
    EXPECT_EQ(Centre(over), kRed);

    form_.button.SendMessage(WM_MOUSELEAVE);
    EXPECT_FALSE(form_.button.IsHover());
    EXPECT_EQ(Centre(CaptureWindow(form_.m_hWnd)), kBlue);
}

// A pointer that jumps from one picture button to another leaves the first even when its
// leave never comes.
TEST_F(PictureButton, TheNextButtonUnderThePointerTakesTheHoverFromTheLast)
{
    // A local, so it is destroyed before TearDown deletes the bitmaps it shares with the form's
    // button.
    CButtonST other;
    CRect r = form_.ButtonRect();
    // 24 + 4 = 28 pixels lower, so the two buttons don't overlap and the first one's centre stays
    // uncovered.
    r.OffsetRect(0, r.Height() + 4);
    ASSERT_TRUE(other.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, r, &form_, IDC_FW_PICTURE + 100));
    ASSERT_TRUE(other.SetBitmaps(normal_, kMagenta, hover_));

    form_.button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    ASSERT_TRUE(form_.button.IsHover());
    other.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_TRUE(other.IsHover());
    EXPECT_FALSE(form_.button.IsHover());
    // No WM_MOUSELEAVE was sent to the first button, so its normal picture shows that it was also
    // repainted when it lost the hover, not merely marked.
    EXPECT_EQ(Centre(CaptureWindow(form_.m_hWnd)), kBlue);
    other.SendMessage(WM_MOUSELEAVE);
}

TEST_F(PictureButton, PressedContentMovesByItsOffset)
{
    // Nothing across and two pixels down.
    form_.button.SetPressedOffset(0, 2);
    CRect r = form_.ButtonRect();
    int x = r.left + r.Width() / 2;
    Screenshot up = CaptureWindow(form_.m_hWnd);
    // Row 0 is the frame and row 1 the first row of fill. Pressed, both move down by two: the
    // frame is then in row 2 and the fill starts in row 3, which leaves row 1 to the parent's
    // green.
    EXPECT_EQ(up.At(x, r.top + 1), kBlue);

    // Sets the pressed look alone, with no click and so no message to the parent's click handler.
    form_.button.SendMessage(BM_SETSTATE, TRUE);
    Screenshot down = CaptureWindow(form_.m_hWnd);
    down.Save("framework_picture_button_pressed");
    EXPECT_EQ(down.At(x, r.top + 1), kGreen) << "the frame row moved down to row 2";
    EXPECT_EQ(down.At(x, r.top + 3), kBlue);
    form_.button.SendMessage(BM_SETSTATE, FALSE);
}

TEST_F(PictureButton, CaptionIsDrawnOverThePictureInTheColourOfTheState)
{
    form_.button.SetTextColors(kWhite, kYellow);
    form_.button.SetWindowText("WWW");
    CRect r = form_.ButtonRect();
    Screenshot normal = CaptureWindow(form_.m_hWnd);
    normal.Save("framework_picture_button_caption");
    // Neither the pictures nor the form contain white or yellow, so pixels of these colours can
    // come only from the caption. The zero counts check that the text was not drawn in both
    // colours.
    EXPECT_GT(normal.Count(r, kWhite), 10);
    EXPECT_EQ(normal.Count(r, kYellow), 0);

    form_.button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    Screenshot over = CaptureWindow(form_.m_hWnd);
    EXPECT_GT(over.Count(r, kYellow), 10);
    EXPECT_EQ(over.Count(r, kWhite), 0);
}

TEST_F(PictureButton, StaysOwnerDrawnAsTheDefaultButtonAndClicksReachTheParent)
{
    // Dialogs send this style when a button becomes the default one. Taken literally it would
    // replace the owner-draw type, and the button would lose its pictures.
    form_.button.SendMessage(BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    EXPECT_EQ(form_.button.GetStyle() & BS_TYPEMASK, static_cast<DWORD>(BS_OWNERDRAW));
    form_.button.SendMessage(BM_CLICK);
    EXPECT_EQ(form_.clicks, 1);
}

TEST_F(PictureButton, LoadsItsTwoStatesFromPngFiles)
{
    std::string dir = TestProgramDir();
    std::string normalFile = dir + "picture_button_normal.png", hoverFile = dir + "picture_button_hover.png";
    // This fill differs from the kBlue picture that SetUp installed, so the centre pixel proves
    // that the file's picture has replaced it.
    HBITMAP green = MakeFramedBitmap(kPictureWidth, kPictureHeight, RGB(0, 0, 128), kMagenta);
    ASSERT_TRUE(SavePng(green, normalFile));
    ASSERT_TRUE(SavePng(hover_, hoverFile));
    ::DeleteObject(green);
    ASSERT_TRUE(form_.button.LoadBitmaps(normalFile.c_str(), hoverFile.c_str(), kMagenta));
    // A failed load has to leave the loaded pair in place: the two centre checks below still
    // expect the pictures from the files.
    EXPECT_FALSE(form_.button.LoadBitmaps((dir + "missing.png").c_str(), nullptr, kMagenta));

    EXPECT_EQ(Centre(CaptureWindow(form_.m_hWnd)), RGB(0, 0, 128));
    form_.button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(Centre(CaptureWindow(form_.m_hWnd)), kRed);
    ::DeleteFileA(normalFile.c_str());
    ::DeleteFileA(hoverFile.c_str());
}

TEST_F(PictureButton, ManyRepaintsKeepTheGdiObjectsOfTheProcess)
{
    form_.button.SetWindowText("Go");
    // One round goes through both states and then redraws the form and its children at once.
    // RDW_ERASE brings in OnEraseBkgnd, so the button is given its background again in every
    // round.
    auto repaint = [&] {
        form_.button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
        form_.button.SendMessage(WM_MOUSELEAVE);
        form_.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    };
    // The first round stays outside the count, so objects created once and then kept are not taken
    // for a leak. A single object lost per round would add 200.
    repaint();
    int before = CountGdiObjects();
    for (int i = 0; i < 200; ++i)
        repaint();
    EXPECT_EQ(CountGdiObjects(), before);
}

namespace {
// Ends the pop-up menu by choosing its first item, once it shows.
HWND g_seenMenu = nullptr;
// A timer procedure gets no pointer of the caller's, so the menu it saw goes into a global. It
// runs from the menu's own message loop while the click is still being handled.
void CALLBACK ChooseFirstItem(HWND, UINT, UINT_PTR id, DWORD)
{
    // The system's window class for pop-up menus.
    HWND menu = ::FindWindowA("#32768", nullptr);
    // Returning here keeps the timer alive, so the next tick looks again.
    if (!menu || !::IsWindowVisible(menu))
        return;
    g_seenMenu = menu;
    ::KillTimer(nullptr, id);
    ::PostMessageA(menu, WM_KEYDOWN, VK_DOWN, 0);
    ::PostMessageA(menu, WM_KEYDOWN, VK_RETURN, 0);
}
}  // namespace

TEST_F(PictureButton, WithAMenuAClickShowsItAndItsCommandGoesToTheOwner)
{
    ASSERT_TRUE(form_.button.SetMenu(IDR_FW_MENU, &form_));
    g_seenMenu = nullptr;
    // Without a window the id passed in is ignored, and the returned one is needed to stop the
    // timer.
    UINT_PTR timer = ::SetTimer(nullptr, 0, 20, ChooseFirstItem);
    form_.button.SendMessage(BM_CLICK);  // returns when the menu has ended
    ::KillTimer(nullptr, timer);
    // A chosen menu command is posted to its owner, so it can still be waiting when the click
    // returns.
    Settle();
    EXPECT_NE(g_seenMenu, nullptr);
    EXPECT_EQ(form_.firstCommands, 1);
    EXPECT_EQ(form_.clicks, 0) << "the menu took the click";
}

namespace {
class OwnerDrawnMenu : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(menu_.LoadMenu(IDR_FW_MENU));
        popup_ = menu_.GetSubMenu(0);
        ASSERT_NE(popup_, nullptr);
    }
    // The item's data, as the owner-draw messages carry it.
    ULONG_PTR Data(UINT id)
    {
        // Zeroed first, so a failed query gives 0 as the item's data. Windows rejects the call
        // unless cbSize is set.
        MENUITEMINFOA info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_DATA | MIIM_FTYPE;
        ::GetMenuItemInfoA(*popup_, id, FALSE, &info);
        return info.dwItemData;
    }
    // Looks up by position as well as by command id, which is how the separator is reached.
    UINT Type(UINT item, BOOL byPosition)
    {
        MENUITEMINFOA info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE;
        ::GetMenuItemInfoA(*popup_, item, byPosition, &info);
        return info.fType;
    }
    // Draws the item into a bitmap through the owner window's message and returns it.
    Screenshot Draw(CWnd& owner, UINT id, UINT state)
    {
        // Builds by hand the message Windows sends for a menu item: hwndItem carries the menu
        // handle instead of a window, and a wParam of 0 marks the sender as a menu. The owner's
        // answer is kept in drawAnswer_ for the test to check.
        return DrawIntoBitmap(120, 20, [&](HDC dc) {
            DRAWITEMSTRUCT item = {};
            item.CtlType = ODT_MENU;
            item.itemID = id;
            item.itemState = state;
            item.hwndItem = reinterpret_cast<HWND>(popup_->m_hMenu);
            item.hDC = dc;
            item.rcItem = {0, 0, 120, 20};
            item.itemData = Data(id);
            drawAnswer_ = owner.SendMessage(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&item));
        });
    }

    BCMenu menu_;
    CMenu* popup_ = nullptr;
    LRESULT drawAnswer_ = 0;
};

struct MenuStateCase {
    const char* name;
    UINT state;
    // Looked up with GetSysColor when the test runs, so the cases hold under any colour scheme.
    int background;  // system colour indexes
    int text;
};

class MenuItemLook : public OwnerDrawnMenu, public testing::WithParamInterface<MenuStateCase> {};
}  // namespace

TEST_F(OwnerDrawnMenu, LoadedItemsAreOwnerDrawnAndKeepTheirTexts)
{
    EXPECT_TRUE(Type(ID_FW_FIRST, FALSE) & MFT_OWNERDRAW);
    EXPECT_TRUE(Type(1, TRUE) & MFT_SEPARATOR);
    EXPECT_EQ(popup_->GetMenuString(ID_FW_FIRST, MF_BYCOMMAND), "&First\tCtrl+F");

    EXPECT_TRUE(popup_->ModifyMenu(ID_FW_SECOND, MF_BYCOMMAND | MF_STRING, ID_FW_SECOND, "Changed"));
    EXPECT_EQ(popup_->GetMenuString(ID_FW_SECOND, MF_BYCOMMAND), "Changed");
    // MF_STRING alone would make it an ordinary text item, so the change has to put the owner-draw
    // type back.
    EXPECT_TRUE(Type(ID_FW_SECOND, FALSE) & MFT_OWNERDRAW);
    EXPECT_TRUE(popup_->AppendMenu(MF_STRING, 40003, "Third"));
    EXPECT_EQ(popup_->GetMenuString(40003, MF_BYCOMMAND), "Third");
}

TEST_F(OwnerDrawnMenu, ALongerTextMeasuresWider)
{
    // Width and height start at 0, so whatever the test compares was filled in by MeasureItem.
    MEASUREITEMSTRUCT shortItem = {ODT_MENU, 0, ID_FW_SECOND, 0, 0, Data(ID_FW_SECOND)};
    menu_.MeasureItem(&shortItem);
    popup_->ModifyMenu(ID_FW_SECOND, MF_BYCOMMAND | MF_STRING, ID_FW_SECOND, "A much longer text than before");
    // The item's data is read again, because changing the item may have changed it.
    MEASUREITEMSTRUCT longItem = {ODT_MENU, 0, ID_FW_SECOND, 0, 0, Data(ID_FW_SECOND)};
    menu_.MeasureItem(&longItem);
    EXPECT_GT(longItem.itemWidth, shortItem.itemWidth);
    EXPECT_GT(shortItem.itemHeight, 0u);
}

TEST_P(MenuItemLook, IsDrawnThroughTheOwnerWindowInTheColoursOfItsState)
{
    const MenuStateCase& c = GetParam();
    // Adds nothing to CWnd, so the item has to be drawn by the framework's own handling of
    // WM_DRAWITEM. The window is never shown.
    class Owner : public CWnd {
    } owner;
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    Screenshot shot = Draw(owner, ID_FW_FIRST, c.state);
    EXPECT_TRUE(drawAnswer_);
    COLORREF background = ::GetSysColor(c.background), text = ::GetSysColor(c.text);
    EXPECT_EQ(shot.At(2, 2), background);
    EXPECT_GT(shot.Count(CRect(0, 0, 120, 20), text), 5) << "the label is drawn";
}

INSTANTIATE_TEST_SUITE_P(States, MenuItemLook,
                         testing::Values(MenuStateCase{"Normal", 0, COLOR_MENU, COLOR_MENUTEXT},
                                         MenuStateCase{"Selected", ODS_SELECTED, COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT},
                                         MenuStateCase{"Greyed", ODS_GRAYED, COLOR_MENU, COLOR_GRAYTEXT}),
                         [](const testing::TestParamInfo<MenuStateCase>& info) { return info.param.name; });
