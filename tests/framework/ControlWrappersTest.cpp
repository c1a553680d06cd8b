// The control wrappers over real controls: list views with image lists, progress bars,
// combo boxes and address fields, and GDI objects that own their handles.
#include "framework/Afx.h"
#include "tests/support/WindowTest.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// A bare visible popup that serves as parent for the controls. Each test declares it before them,
// so it is destroyed after them.
class Host : public CWnd {
public:
    Host() { CreateEx(0, AfxRegisterWndClass(0), "Host", WS_POPUP | WS_VISIBLE, CRect(30, 30, 430, 330), nullptr, 0); }
};
}  // namespace

TEST(ListCtrl, HoldsRowsWithImagesTextsStatesAndChecks)
{
    Host host;
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 380, 280), &host, 7));
    CImageList images;
    // Starts with no images and grows by three, so the count of 3 below comes from the three Add
    // calls alone.
    ASSERT_TRUE(images.Create(24, 24, ILC_COLOR24 | ILC_MASK, 0, 3));
    for (LPCSTR icon : {IDI_APPLICATION, IDI_WARNING, IDI_ERROR})
        EXPECT_GE(images.Add(::LoadIconA(nullptr, icon)), 0);
    EXPECT_EQ(images.GetImageCount(), 3);
    // Makes image 2, the error icon, overlay number 1. Overlay numbers start at one, and
    // INDEXTOOVERLAYMASK(1) below refers to this number, not to an image index.
    EXPECT_TRUE(images.SetOverlayImage(2, 1));
    list.SetImageList(&images, LVSIL_SMALL);
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
    EXPECT_EQ(list.GetExtendedStyle() & LVS_EX_FULLROWSELECT, static_cast<DWORD>(LVS_EX_FULLROWSELECT));

    EXPECT_EQ(list.InsertColumn(0, "Name", LVCFMT_LEFT, 130), 0);
    EXPECT_EQ(list.InsertColumn(1, "SSID", LVCFMT_LEFT, 180), 1);
    std::string longText(600, 'x');
    EXPECT_EQ(list.InsertItem(0, "first", 1), 0);
    EXPECT_EQ(list.InsertItem(1, "second", 0), 1);
    EXPECT_TRUE(list.SetItemText(1, 1, longText.c_str()));
    EXPECT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(list.GetItemText(0, 0), "first");
    EXPECT_EQ(list.GetItemText(1, 1), longText) << "a text longer than the first buffer";
    // Column 1 of this row was never given a text, and it reads as an empty string.
    EXPECT_EQ(list.GetItemText(0, 1), "");

    // The last argument names the bits that may change, the one before it their new values. With
    // the whole overlay mask in it, an overlay set earlier would be replaced and not mixed with
    // the new number.
    EXPECT_TRUE(list.SetItemState(1, LVIS_SELECTED | INDEXTOOVERLAYMASK(1), LVIS_SELECTED | LVIS_OVERLAYMASK));
    // A start of -1 means before the first row, so row 0 is searched too.
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 1);
    EXPECT_EQ(list.GetSelectedCount(), 1u);
    EXPECT_EQ(list.GetItemState(1, LVIS_OVERLAYMASK), static_cast<UINT>(INDEXTOOVERLAYMASK(1)));
    list.SetHotItem(0);
    EXPECT_EQ(list.GetHotItem(), 0);

    EXPECT_FALSE(list.GetCheck(0));
    EXPECT_TRUE(list.SetCheck(0));
    EXPECT_TRUE(list.GetCheck(0));
    list.SetCheck(0, FALSE);
    EXPECT_FALSE(list.GetCheck(0));

    EXPECT_TRUE(list.DeleteItem(0));
    // The rows below a deleted one move up, so the former row 1 is now row 0.
    EXPECT_EQ(list.GetItemText(0, 0), "second");
    EXPECT_TRUE(list.DeleteAllItems());
    EXPECT_EQ(list.GetItemCount(), 0);
    // The list lets go of the images here because `images` is declared after `list` and so is
    // destroyed before it.
    list.SetImageList(nullptr, LVSIL_SMALL);
}

TEST(OtherControls, ProgressComboAndAddressKeepWhatTheyAreGiven)
{
    Host host;
    CProgressCtrl bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 20), &host, 1));
    bar.SetRange(0, 100);
    int low = -1, high = -1;
    bar.GetRange(low, high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 100);
    bar.SetPos(40);
    bar.SetStep(5);
    bar.StepIt();
    bar.OffsetPos(-10);
    // 40 from SetPos, plus one step of 5, minus 10, gives 35.
    EXPECT_EQ(bar.GetPos(), 35);

    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(0, 30, 200, 130), &host, 2));
    combo.AddString("64 Bits");
    combo.AddString("128 Bits");
    combo.SetItemData(1, 128);
    EXPECT_EQ(combo.GetCount(), 2);
    EXPECT_EQ(combo.FindStringExact(-1, "128 Bits"), 1);
    // SelectString matches the beginning of an item, so "64" finds "64 Bits", while
    // FindStringExact above needs the whole text.
    EXPECT_EQ(combo.SelectString(-1, "64"), 0);
    EXPECT_EQ(combo.GetCurSel(), 0);
    EXPECT_EQ(combo.GetLBText(1), "128 Bits");
    // There is no item 5; the wrapper answers with an empty string.
    EXPECT_EQ(combo.GetLBText(5), "");
    EXPECT_EQ(combo.GetItemData(1), 128u);
    combo.ResetContent();
    EXPECT_EQ(combo.GetCount(), 0);

    HWND field = ::CreateWindowExA(0, WC_IPADDRESSA, "", WS_CHILD | WS_VISIBLE, 0, 140, 200, 22, host.m_hWnd,
                                   nullptr, nullptr, nullptr);
    CIPAddressCtrl address;
    ASSERT_TRUE(address.SubclassWindow(field));
    EXPECT_TRUE(address.IsBlank());
    address.SetAddress(192, 168, 159, 1);
    DWORD value = 0;
    EXPECT_EQ(address.GetAddress(value), 4);
    EXPECT_EQ(value, static_cast<DWORD>(MAKEIPADDRESS(192, 168, 159, 1)));
    address.ClearAddress();
    EXPECT_TRUE(address.IsBlank());
}

namespace {
// Makes the objects below once, so that what the system caches at a first use is counted.
void MakeAndDrop()
{
    CBrush brush(RGB(1, 2, 3));
    CPen pen(PS_SOLID, 1, RGB(4, 5, 6));
    CFont font;
    font.CreatePointFont(115, L"\u65B0\u7D30\u660E\u9AD4");
    LOGFONTW description = {};
    font.GetLogFont(&description);
}
}  // namespace

TEST(GdiObjects, OwnTheirHandlesUntilDetached)
{
    MakeAndDrop();
    // Taken after the warm-up, so that the differences below count only the objects this test
    // holds.
    int before = CountGdiObjects();
    {
        CBrush brush(RGB(1, 2, 3));
        CPen pen(PS_SOLID, 1, RGB(4, 5, 6));
        CFont font;
        // The size is in tenths of a point: 115 asks for 11.5 points.
        EXPECT_TRUE(font.CreatePointFont(115, L"\u65B0\u7D30\u660E\u9AD4"));
        LOGFONTW description = {};
        EXPECT_TRUE(font.GetLogFont(&description));
        EXPECT_EQ(std::wstring(description.lfFaceName), L"\u65B0\u7D30\u660E\u9AD4") << "the face on any code page";
        EXPECT_EQ(CountGdiObjects(), before + 3);
        // The count must stay at three above the start: a wrapper that kept its old brush when
        // given a new one would make it four.
        brush.CreateSolidBrush(RGB(7, 8, 9));  // the first brush goes
        EXPECT_EQ(CountGdiObjects(), before + 3);
    }
    EXPECT_EQ(CountGdiObjects(), before);

    HGDIOBJ kept;
    {
        CBrush brush(RGB(1, 2, 3));
        // Detach hands ownership to the caller. The destructor then deletes nothing, so the count
        // stays one higher until DeleteObject.
        kept = brush.Detach();
    }
    EXPECT_EQ(CountGdiObjects(), before + 1);
    ::DeleteObject(kept);
    EXPECT_EQ(CountGdiObjects(), before);
}
