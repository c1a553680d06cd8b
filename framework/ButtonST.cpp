// The picture button.
#include "framework/ButtonST.h"

#include "framework/Afx.h"

namespace {
// Keeps private copies of the pictures and paints the button from them in DrawItem, which the
// parent's WM_DRAWITEM reaches through CButton. SetBk stores what lies under the button while the
// parent erases, and DrawBackground puts it back before picture and caption go on top. Mouse
// messages switch m_bHover and invalidate, so the next DrawItem picks the matching picture and
// colour. The pictures and the background are GDI bitmaps owned by the button and freed with it.
HBITMAP CopyPicture(HBITMAP bitmap)
{
    return bitmap ? static_cast<HBITMAP>(::CopyImage(bitmap, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)) : nullptr;
}

// A null or unreadable bitmap measures 0 by 0, which SizeToPicture takes as no picture and SetBk
// as a background to be made anew.
SIZE PictureSize(HBITMAP bitmap)
{
    BITMAP bm = {};
    if (!bitmap || !::GetObjectA(bitmap, sizeof bm, &bm))
        return {0, 0};
    return {bm.bmWidth, bm.bmHeight};
}

// Clears the caller's handle as well, so a second call on the same member does nothing.
void DeletePicture(HBITMAP& bitmap)
{
    if (bitmap)
        ::DeleteObject(bitmap);
    bitmap = nullptr;
}

// The thread's hovered picture button. The system tracks one window's leave at a time, and
// a pointer that jumps from one button to the next can leave the first without its leave.
thread_local HWND t_hovered = nullptr;
}  // namespace

// The click is reflected to the button first and the EX form lets OnClicked pass it on to the
// parent by returning FALSE.
BEGIN_MESSAGE_MAP(CButtonST, CButton)
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_ERASEBKGND()
    ON_MESSAGE(BM_SETSTYLE, OnSetStyle)
    ON_CONTROL_REFLECT_EX(BN_CLICKED, OnClicked)
END_MESSAGE_MAP()

CButtonST::CButtonST()
    : m_textNormal(::GetSysColor(COLOR_BTNTEXT)), m_textHover(::GetSysColor(COLOR_BTNTEXT))
{
}

CButtonST::~CButtonST()
{
    DeletePicture(m_hNormal);
    DeletePicture(m_hHover);
    DeletePicture(m_hBackground);
}

BOOL CButtonST::PreCreateWindow(CREATESTRUCTA& cs)
{
    // The button type is a number in the low four bits, not a set of flags, so the old one is
    // cleared first: BS_DEFPUSHBUTTON (1) becomes BS_OWNERDRAW (0xB).
    cs.style = (cs.style & ~BS_TYPEMASK) | BS_OWNERDRAW;
    return TRUE;
}

void CButtonST::PreSubclassWindow()
{
    // A button taken over from a dialog template was created without PreCreateWindow, so its type
    // is changed here.
    ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
}

LRESULT CButtonST::OnSetStyle(WPARAM wp, LPARAM lp)
{
    // The dialog manager marks the default button with a style: keep drawing ourselves.
    return DefWindowProc(BM_SETSTYLE, (wp & ~static_cast<WPARAM>(BS_TYPEMASK)) | BS_OWNERDRAW, lp);
}

bool CButtonST::SetBitmaps(HBITMAP normal, COLORREF transparent, HBITMAP hover)
{
    DeletePicture(m_hNormal);
    DeletePicture(m_hHover);
    m_hNormal = CopyPicture(normal);
    m_hHover = CopyPicture(hover);
    m_transparent = transparent;
    if (m_hWnd)
        Invalidate(FALSE);
    // The result covers the normal picture; without a hover copy DrawItem goes on using the normal
    // one.
    return m_hNormal != nullptr;
}

bool CButtonST::LoadBitmaps(const char* normalFile, const char* hoverFile, COLORREF transparent)
{
    // Both files are loaded before anything is replaced, so a failure leaves the present pictures
    // in place.
    CImage normal, hover;
    if (!normal.Load(normalFile))
        return false;
    if (hoverFile && !hover.Load(hoverFile))
        return false;
    return SetBitmaps(normal, transparent, hover);
}

void CButtonST::SetTextColors(COLORREF normal, COLORREF hover)
{
    m_textNormal = normal;
    m_textHover = hover;
    if (m_hWnd)
        Invalidate(FALSE);
}

void CButtonST::SetPressedOffset(int dx, int dy)
{
    m_pressedOffset = {dx, dy};
}

void CButtonST::SizeToPicture()
{
    SIZE size = PictureSize(m_hNormal);
    if (m_hWnd && size.cx > 0)
        SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CButtonST::SetBk(CDC* parentDC)
{
    if (!m_hWnd || !parentDC || !parentDC->m_hDC)
        return;
    CRect screen;
    GetWindowRect(&screen);
    // The parent's device context uses its client coordinates, so r is mapped to them; screen
    // stays unmapped for the region below.
    CRect r = screen;
    ::MapWindowPoints(nullptr, ::GetParent(m_hWnd), reinterpret_cast<POINT*>(&r), 2);
    HDC memory = ::CreateCompatibleDC(parentDC->m_hDC);
    // The bitmap is kept while the size is the same, because a partial repaint renews just a part
    // of it. A new one starts in the button face colour, for the areas not painted yet.
    if (!m_hBackground || PictureSize(m_hBackground).cx != r.Width() || PictureSize(m_hBackground).cy != r.Height()) {
        DeletePicture(m_hBackground);
        m_hBackground = ::CreateCompatibleBitmap(parentDC->m_hDC, r.Width(), r.Height());
        HGDIOBJ old = ::SelectObject(memory, m_hBackground);
        RECT all = {0, 0, r.Width(), r.Height()};
        ::FillRect(memory, &all, ::GetSysColorBrush(COLOR_BTNFACE));
        ::SelectObject(memory, old);
    }
    HGDIOBJ old = ::SelectObject(memory, m_hBackground);
    // Only what the parent has just painted: a partial repaint leaves older pixels (and the
    // button's own drawing) outside its region.
    HRGN painted = ::CreateRectRgn(0, 0, 0, 0);
    // SYSRGN comes in screen coordinates, so it is moved to the bitmap's origin: with the button
    // at (200, 150), a region starting at (210, 150) then starts at (10, 0). Without a region the
    // whole rectangle is copied.
    if (::GetRandomRgn(parentDC->m_hDC, painted, SYSRGN) == 1) {
        ::OffsetRgn(painted, -screen.left, -screen.top);
        ::SelectClipRgn(memory, painted);
    }
    ::DeleteObject(painted);
    ::BitBlt(memory, 0, 0, r.Width(), r.Height(), parentDC->m_hDC, r.left, r.top, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
}

bool CButtonST::SetMenu(UINT menuId, CWnd* owner)
{
    // Loaded into a local first, so a failed load keeps the earlier menu.
    auto menu = std::make_unique<BCMenu>();
    if (!menu->LoadMenu(menuId) || !menu->GetSubMenu(0))
        return false;
    m_pMenu = std::move(menu);
    m_hMenuOwner = GetSafeHwnd(owner);
    return true;
}

BOOL CButtonST::OnClicked()
{
    if (!m_pMenu)
        return FALSE;  // a plain click: the parent's handler
    CRect r;
    GetWindowRect(&r);
    m_pMenu->GetSubMenu(0)->TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, r.left, r.bottom,
                                           CWnd::FromHandle(m_hMenuOwner ? m_hMenuOwner : ::GetParent(m_hWnd)));
    return TRUE;
}

void CButtonST::OnMouseMove(UINT flags, CPoint point)
{
    // Runs on the first move after entering. TME_LEAVE is used up by one WM_MOUSELEAVE, so it is
    // requested again on each entry; m_bHover keeps further moves from repainting.
    if (!m_bHover) {
        // The former button must drop its hover state before t_hovered names this one; IsWindow
        // covers a button destroyed meanwhile.
        if (t_hovered && t_hovered != m_hWnd && ::IsWindow(t_hovered))
            ::SendMessageA(t_hovered, WM_MOUSELEAVE, 0, 0);
        t_hovered = m_hWnd;
        m_bHover = true;
        TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, m_hWnd, 0};
        ::TrackMouseEvent(&track);
        Invalidate(FALSE);
    }
    Default();
}

void CButtonST::OnMouseLeave()
{
    // A late leave must not clear the mark of another button that has since taken over.
    if (t_hovered == m_hWnd)
        t_hovered = nullptr;
    m_bHover = false;
    Invalidate(FALSE);
    Default();
}

void CButtonST::OnLButtonDblClk(UINT flags, CPoint point)
{
    // The second click of a double click is a click as well.
    DefWindowProc(WM_LBUTTONDOWN, flags, MAKELPARAM(point.x, point.y));
}

void CButtonST::DrawBackground(HDC dc, const RECT& r)
{
    if (m_hBackground) {
        HDC memory = ::CreateCompatibleDC(dc);
        HGDIOBJ old = ::SelectObject(memory, m_hBackground);
        ::BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, memory, 0, 0, SRCCOPY);
        ::SelectObject(memory, old);
        ::DeleteDC(memory);
        return;
    }
    // With no stored background the parent chooses the brush, as for a standard button.
    HWND parent = ::GetParent(m_hWnd);
    HBRUSH brush = reinterpret_cast<HBRUSH>(
        ::SendMessageA(parent, WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(m_hWnd)));
    ::FillRect(dc, &r, brush ? brush : ::GetSysColorBrush(COLOR_BTNFACE));
}

void CButtonST::DrawItem(LPDRAWITEMSTRUCT item)
{
    CRect r = item->rcItem;
    bool pressed = (item->itemState & ODS_SELECTED) != 0;
    bool disabled = (item->itemState & ODS_DISABLED) != 0;

    // Drawn off screen and copied at once, so that the caption never flickers.
    CDC memory;
    memory.CreateCompatibleDC(item->hDC);
    // Declared after memory and so destroyed before it, which is why the canvas is selected out
    // again at the end: a bitmap still selected into a device context cannot be deleted.
    CBitmap canvas;
    canvas.CreateCompatibleBitmap(item->hDC, r.Width(), r.Height());
    HGDIOBJ oldCanvas = memory.SelectObject(canvas);
    CRect local(0, 0, r.Width(), r.Height());
    DrawBackground(memory, local);

    // Picture and caption move together: with an offset of (1, 1) the picture is drawn at (1, 1)
    // and the caption's rectangle shifts by the same amount, while the background stays still.
    int dx = pressed ? m_pressedOffset.x : 0;
    int dy = pressed ? m_pressedOffset.y : 0;
    HBITMAP picture = m_bHover && m_hHover ? m_hHover : m_hNormal;
    if (picture) {
        SIZE size = PictureSize(picture);
        CDC source;
        source.CreateCompatibleDC(item->hDC);
        HGDIOBJ oldPicture = source.SelectObject(picture);
        memory.TransparentBlt(dx, dy, size.cx, size.cy, source, 0, 0, size.cx, size.cy, m_transparent);
        source.SelectObject(oldPicture);
    }

    std::string caption = GetWindowText();
    if (!caption.empty()) {
        HGDIOBJ oldFont = memory.SelectObject(GetFont() ? GetFont() : ::GetStockObject(DEFAULT_GUI_FONT));
        memory.SetBkMode(TRANSPARENT);
        // Disabled wins over hover, so a greyed button keeps its grey caption under the pointer.
        memory.SetTextColor(disabled ? ::GetSysColor(COLOR_GRAYTEXT) : m_bHover ? m_textHover : m_textNormal);
        CRect text = local;
        text.OffsetRect(dx, dy);
        memory.DrawText(caption, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        memory.SelectObject(oldFont);
    }

    ::BitBlt(item->hDC, r.left, r.top, r.Width(), r.Height(), memory, 0, 0, SRCCOPY);
    memory.SelectObject(oldCanvas);
}
