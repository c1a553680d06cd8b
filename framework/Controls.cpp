// The control wrappers.
#include "framework/Controls.h"

#include "framework/Afx.h"

// Turns typed calls into window creation and control messages. The Create methods name the window
// class and leave the rest to CWnd::Create; the others pack their arguments into the structure the
// control expects and send it to m_hWnd, so the control must exist by then. Owner drawing runs the
// other way: the parent's WM_DRAWITEM comes back through OnChildNotify to the virtual DrawItem.
BOOL CButton::Create(const char* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("BUTTON", caption, style, rect, parent, id);
}

bool CButton::OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result)
{
    // The type is compared as a whole because button types share bits. Returning true marks the
    // message as handled, with TRUE as its answer; other messages go to the base class.
    if (msg == WM_DRAWITEM && (GetStyle() & BS_TYPEMASK) == BS_OWNERDRAW) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lp));
        *result = TRUE;
        return true;
    }
    return CWnd::OnChildNotify(msg, wp, lp, result);
}

BOOL CStatic::Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("STATIC", text, style, rect, parent, id);
}

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("EDIT", "", style, rect, parent, id);
}

void CEdit::SetSel(int start, int end, BOOL noScroll)
{
    ::SendMessageA(m_hWnd, EM_SETSEL, static_cast<WPARAM>(start), end);
    // EM_SETSEL does not scroll by itself. A selection of 0 to -1 takes the whole text.
    if (!noScroll)
        ::SendMessageA(m_hWnd, EM_SCROLLCARET, 0, 0);
}

void CEdit::GetSel(int& start, int& end) const
{
    // Read through pointers because the message's packed return value has just 16 bits for each
    // position.
    DWORD first = 0, last = 0;
    ::SendMessageA(m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&first), reinterpret_cast<LPARAM>(&last));
    start = static_cast<int>(first);
    end = static_cast<int>(last);
}

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("COMBOBOX", "", style, rect, parent, id);
}

std::string CComboBox::GetLBText(int index) const
{
    int length = Send(CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    // The length excludes the terminator, hence the extra byte: "abc" gives 3, a buffer of 4 and a
    // final size of 3. CB_ERR (-1) for a bad index and an empty item both give an empty string.
    if (length <= 0)
        return {};
    std::string text(static_cast<size_t>(length) + 1, '\0');
    int copied = Send(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
    return text;
}

bool CImageList::Create(int cx, int cy, UINT flags, int initial, int grow)
{
    // Frees the earlier list first, so calling Create again does not leak its handle.
    DeleteImageList();
    m_hImageList = ImageList_Create(cx, cy, flags, initial, grow);
    return m_hImageList != nullptr;
}

bool CImageList::Create(UINT bitmapId, int cx, int grow, COLORREF mask)
{
    HBITMAP bitmap = static_cast<HBITMAP>(
        ::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(bitmapId), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!bitmap)
        return false;
    BITMAP bm = {};
    ::GetObjectA(bitmap, sizeof bm, &bm);
    // The image count is the bitmap's width over cx: 64 pixels at 16 each make 4. The test on cx
    // avoids a division by zero, and Add runs only once the list exists.
    bool made = Create(cx, bm.bmHeight, ILC_COLOR24 | ILC_MASK, cx > 0 ? bm.bmWidth / cx : 0, grow) &&
                Add(bitmap, mask) >= 0;
    ::DeleteObject(bitmap);
    // A list whose pictures could not be added is dropped, so failure leaves no list rather than
    // an empty one.
    if (!made)
        DeleteImageList();
    return made;
}

bool CImageList::DeleteImageList()
{
    if (!m_hImageList)
        return false;
    bool deleted = ImageList_Destroy(m_hImageList) != FALSE;
    // Cleared so that the destructor does not destroy the handle twice.
    m_hImageList = nullptr;
    return deleted;
}

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(WC_LISTVIEWA, "", style, rect, parent, id);
}

HIMAGELIST CListCtrl::SetImageList(CImageList* images, int which)
{
    return reinterpret_cast<HIMAGELIST>(::SendMessageA(m_hWnd, LVM_SETIMAGELIST, static_cast<WPARAM>(which),
                                                       reinterpret_cast<LPARAM>(images ? images->m_hImageList : nullptr)));
}

int CListCtrl::InsertColumn(int column, const char* heading, int format, int width)
{
    LVCOLUMNA col = {};
    col.mask = LVCF_TEXT | LVCF_FMT;
    col.fmt = format;
    col.pszText = const_cast<char*>(heading);
    // A negative width leaves LVCF_WIDTH out and the control chooses; 0 is a real width.
    if (width >= 0) {
        col.mask |= LVCF_WIDTH;
        col.cx = width;
    }
    return Send(LVM_INSERTCOLUMNA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&col));
}

int CListCtrl::InsertItem(int item, const char* text, int image)
{
    LVITEMA row = {};
    row.mask = LVIF_TEXT;
    row.iItem = item;
    row.pszText = const_cast<char*>(text);
    // Without LVIF_IMAGE the control ignores iImage, so -1 means that no image is given.
    if (image >= 0) {
        row.mask |= LVIF_IMAGE;
        row.iImage = image;
    }
    return InsertItem(row);
}

BOOL CListCtrl::SetItemText(int item, int subItem, const char* text)
{
    LVITEMA row = {};
    row.iSubItem = subItem;
    row.pszText = const_cast<char*>(text);
    return Send(LVM_SETITEMTEXTA, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&row));
}

std::string CListCtrl::GetItemText(int item, int subItem) const
{
    std::string text(260, '\0');
    for (;;) {
        LVITEMA row = {};
        row.iSubItem = subItem;
        row.pszText = text.data();
        row.cchTextMax = static_cast<int>(text.size());
        int copied = Send(LVM_GETITEMTEXTA, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&row));
        // A full buffer may mean cut text, so 259 characters in the first 260 bytes cause another
        // try with 520. Doubling ends once the buffer has at least 0x10000 bytes, and the text is
        // then returned as far as it fits.
        if (copied < static_cast<int>(text.size()) - 1 || text.size() >= 0x10000) {
            text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
            return text;
        }
        text.resize(text.size() * 2);  // cut: ask again with more room
    }
}

BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask)
{
    // Only bits in mask change; item -1 applies the change to every row.
    LVITEMA row = {};
    row.state = state;
    row.stateMask = mask;
    return Send(LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&row));
}

void CListCtrl::SelectOnly(int item)
{
    // All rows are cleared before the new one is set, so no second selection remains; a negative
    // item leaves nothing selected. The parent gets LVN_ITEMCHANGED for these changes as for a
    // user's.
    SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    if (item >= 0) {
        SetItemState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        EnsureVisible(item, FALSE);
    }
}

BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(PROGRESS_CLASSA, "", style, rect, parent, id);
}

void CProgressCtrl::GetRange(int& lower, int& upper) const
{
    // The return value holds one limit; the structure brings both.
    PBRANGE range = {};
    ::SendMessageA(m_hWnd, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
    lower = range.iLow;
    upper = range.iHigh;
}

// ---- Report views: rows with an image and an overlay, the hot item ----

int CListCtrl::GetItemImage(int item) const
{
    LVITEMA row = {};
    row.mask = LVIF_IMAGE;
    row.iItem = item;
    return GetItem(row) ? row.iImage : -1;
}
