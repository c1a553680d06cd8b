// Thin wrappers of the standard and common controls, bound to dialog controls by DDX_Control
// or created with Create; and image lists that own their handles.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "framework/Wnd.h"

// Gives each control a class over CWnd whose methods are mostly a single SendMessage to m_hWnd, so
// calls are synchronous, need an existing window and keep no copy of the control's state. Results
// are the control's own, with -1 as the usual failure of combo box and list view calls. CButton
// also takes a message back from its parent for owner drawing. CImageList stands apart: it is no
// window and owns its handle, which CListCtrl borrows by pointer.
class CButton : public CWnd {
public:
    BOOL Create(const char* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int GetCheck() const { return static_cast<int>(::SendMessageA(m_hWnd, BM_GETCHECK, 0, 0)); }
    void SetCheck(int check) { ::SendMessageA(m_hWnd, BM_SETCHECK, static_cast<WPARAM>(check), 0); }
    // A set of bits for check, pushed and focus state, so test it with a mask rather than for
    // equality.
    UINT GetState() const { return static_cast<UINT>(::SendMessageA(m_hWnd, BM_GETSTATE, 0, 0)); }
    // Changes the pressed look alone; no click is sent to the parent.
    void SetState(BOOL highlight) { ::SendMessageA(m_hWnd, BM_SETSTATE, highlight, 0); }
    // The low 16 bits hold the styles particular to buttons, the high 16 the general window
    // styles.
    UINT GetButtonStyle() const { return GetStyle() & 0xFFFF; }
    void SetButtonStyle(UINT style, BOOL redraw = TRUE)
    {
        ::SendMessageA(m_hWnd, BM_SETSTYLE, style, redraw);
    }
    // Owner-drawn buttons draw themselves here (the parent's WM_DRAWITEM, reflected).
    virtual void DrawItem(LPDRAWITEMSTRUCT item) {}
    bool OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;
};

class CStatic : public CWnd {
public:
    // The default id is the usual one for labels that are never looked up, so several may share
    // it.
    BOOL Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);
    HICON SetIcon(HICON icon)
    {
        // Returns the icon shown before, or null; the control does not free it, so this is the
        // caller's chance to do so.
        return reinterpret_cast<HICON>(::SendMessageA(m_hWnd, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0));
    }
    HBITMAP SetBitmap(HBITMAP bitmap)
    {
        return reinterpret_cast<HBITMAP>(
            ::SendMessageA(m_hWnd, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
    }
};

class CEdit : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Limits what the user can enter, not what the program sets; 0 means the largest limit the
    // control allows.
    void LimitText(int chars = 0) { ::SendMessageA(m_hWnd, EM_LIMITTEXT, static_cast<WPARAM>(chars), 0); }
    UINT GetLimitText() const { return static_cast<UINT>(::SendMessageA(m_hWnd, EM_GETLIMITTEXT, 0, 0)); }
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void GetSel(int& start, int& end) const;
    // Without a selection the text is inserted at the caret; the user can undo it only if canUndo
    // is set.
    void ReplaceSel(const char* text, BOOL canUndo = FALSE)
    {
        ::SendMessageA(m_hWnd, EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(text));
    }
    // The cast stops sign extension: 0x95 must arrive as 0x95, not 0xFFFFFF95. A zero character
    // shows the text plainly again.
    void SetPasswordChar(char c) { ::SendMessageA(m_hWnd, EM_SETPASSWORDCHAR, static_cast<unsigned char>(c), 0); }
    // Blocks the user's typing; the program can still change the text.
    BOOL SetReadOnly(BOOL readOnly = TRUE) { return static_cast<BOOL>(::SendMessageA(m_hWnd, EM_SETREADONLY, readOnly, 0)); }
    void Paste() { ::SendMessageA(m_hWnd, WM_PASTE, 0, 0); }
    void Clear() { ::SendMessageA(m_hWnd, WM_CLEAR, 0, 0); }
};

class CComboBox : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // In a sorted box the item may land anywhere, so use the returned index for later calls on it.
    int AddString(const char* text) { return Send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)); }
    int InsertString(int index, const char* text)
    {
        // Takes the place asked for even in a sorted box; -1 appends.
        return Send(CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    }
    // Later items move down by one, so delete several from the last to the first.
    int DeleteString(int index) { return Send(CB_DELETESTRING, static_cast<WPARAM>(index), 0); }
    void ResetContent() { Send(CB_RESETCONTENT, 0, 0); }
    int GetCount() const { return Send(CB_GETCOUNT, 0, 0); }
    int GetCurSel() const { return Send(CB_GETCURSEL, 0, 0); }
    // Index -1 clears the selection. The parent gets no CBN_SELCHANGE for a change made here, so
    // the caller must do what its handler would.
    int SetCurSel(int index) { return Send(CB_SETCURSEL, static_cast<WPARAM>(index), 0); }
    std::string GetLBText(int index) const;
    int FindStringExact(int startAfter, const char* text) const
    {
        // Compares whole texts, ignoring case, whereas FindString accepts a matching beginning.
        return Send(CB_FINDSTRINGEXACT, static_cast<WPARAM>(startAfter), reinterpret_cast<LPARAM>(text));
    }
    // The first item after startAfter (-1: from the first) whose text begins with text,
    // in any case, going round to the start; CB_ERR when none does.
    int FindString(int startAfter, const char* text) const
    {
        return Send(CB_FINDSTRING, static_cast<WPARAM>(startAfter), reinterpret_cast<LPARAM>(text));
    }
    // Searches like FindString and selects the match; when there is none the selection stays as it
    // was.
    int SelectString(int startAfter, const char* text)
    {
        return Send(CB_SELECTSTRING, static_cast<WPARAM>(startAfter), reinterpret_cast<LPARAM>(text));
    }
    DWORD_PTR GetItemData(int index) const { return static_cast<DWORD_PTR>(Send(CB_GETITEMDATA, static_cast<WPARAM>(index), 0)); }
    int SetItemData(int index, DWORD_PTR data)
    {
        return Send(CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data));
    }
    void ShowDropDown(BOOL show = TRUE) { Send(CB_SHOWDROPDOWN, show, 0); }
    BOOL GetDroppedState() const { return Send(CB_GETDROPPEDSTATE, 0, 0); }

private:
    int Send(UINT msg, WPARAM wp, LPARAM lp) const { return static_cast<int>(::SendMessageA(m_hWnd, msg, wp, lp)); }
};

// An image list that owns its handle.
class CImageList {
public:
    CImageList() = default;
    ~CImageList() { DeleteImageList(); }
    // Not copyable, since two objects with one handle would both destroy it.
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    // The list starts with room for initial images and gains room for grow more when it is full.
    bool Create(int cx, int cy, UINT flags, int initial, int grow);
    // Images of width cx side by side in a bitmap resource of the resource module, 24-bit
    // colour; pixels of the mask colour are transparent.
    bool Create(UINT bitmapId, int cx, int grow, COLORREF mask);
    // False when there was no list, so calling it twice does no harm.
    bool DeleteImageList();
    // The image list keeps its own copy, so the caller still owns the icon. Returns the new index,
    // or -1.
    int Add(HICON icon) { return ImageList_AddIcon(m_hImageList, icon); }
    // One bitmap may hold several images side by side; the result is the index of the first, or
    // -1.
    int Add(HBITMAP bitmap, COLORREF mask) { return ImageList_AddMasked(m_hImageList, bitmap, mask); }
    // Makes an image of this list available as overlay number 1 to 15, the number that
    // CListCtrl::SetItemOverlay takes.
    bool SetOverlayImage(int image, int overlay) { return ImageList_SetOverlayImage(m_hImageList, image, overlay) != FALSE; }
    int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
    // Lends the handle; it becomes invalid when this object is destroyed or created anew.
    operator HIMAGELIST() const { return m_hImageList; }

    HIMAGELIST m_hImageList = nullptr;
};

class CListCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    DWORD SetExtendedStyle(DWORD style)
    {
        // The zero mask replaces the whole set of extended styles: setting LVS_EX_GRIDLINES alone
        // drops LVS_EX_FULLROWSELECT. Combine with GetExtendedStyle to add one. Returns the former
        // set.
        return static_cast<DWORD>(::SendMessageA(m_hWnd, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(style)));
    }
    DWORD GetExtendedStyle() const { return static_cast<DWORD>(::SendMessageA(m_hWnd, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0)); }
    // Which: LVSIL_SMALL, LVSIL_NORMAL or LVSIL_STATE. The list does not own the images.
    HIMAGELIST SetImageList(CImageList* images, int which);
    int InsertColumn(int column, const char* heading, int format = LVCFMT_LEFT, int width = -1);
    // Besides pixels, width may be LVSCW_AUTOSIZE (-1) or LVSCW_AUTOSIZE_USEHEADER (-2).
    BOOL SetColumnWidth(int column, int width) { return Send(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), width); }
    int InsertItem(int item, const char* text, int image = -1);
    // Adds a row, so iSubItem must be 0; further columns are filled with SetItemText. A sorted
    // list may choose another place than iItem, so go by the returned index.
    int InsertItem(const LVITEMA& item) { return Send(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)); }
    BOOL SetItem(const LVITEMA& item) { return Send(LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item)); }
    // The caller sets mask and iItem beforehand, and a buffer with its size when it asks for text.
    BOOL GetItem(LVITEMA& item) const { return Send(LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)); }
    BOOL SetItemText(int item, int subItem, const char* text);
    std::string GetItemText(int item, int subItem) const;
    BOOL SetItemState(int item, UINT state, UINT mask);
    UINT GetItemState(int item, UINT mask) const
    {
        return static_cast<UINT>(Send(LVM_GETITEMSTATE, static_cast<WPARAM>(item), static_cast<LPARAM>(mask)));
    }
    // Rows below move up by one, so indexes held from before the call no longer fit.
    BOOL DeleteItem(int item) { return Send(LVM_DELETEITEM, static_cast<WPARAM>(item), 0); }
    BOOL DeleteAllItems() { return Send(LVM_DELETEALLITEMS, 0, 0); }
    int GetItemCount() const { return Send(LVM_GETITEMCOUNT, 0, 0); }
    // The next item after start (-1: from the first) with the flags (LVNI_SELECTED, ...).
    int GetNextItem(int start, int flags) const
    {
        // Feed each result back as start to walk through the matches until -1; start itself is not
        // examined.
        return Send(LVM_GETNEXTITEM, static_cast<WPARAM>(start), MAKELPARAM(flags, 0));
    }
    // The row where a range selection begins, which need not be selected; use GetFirstSelectedItem
    // for the selection.
    int GetSelectionMark() const { return Send(LVM_GETSELECTIONMARK, 0, 0); }
    int SetSelectionMark(int item) { return Send(LVM_SETSELECTIONMARK, 0, item); }
    UINT GetSelectedCount() const { return static_cast<UINT>(Send(LVM_GETSELECTEDCOUNT, 0, 0)); }
    int SetHotItem(int item) { return Send(LVM_SETHOTITEM, static_cast<WPARAM>(item), 0); }
    int GetHotItem() const { return Send(LVM_GETHOTITEM, 0, 0); }
    // With partialOk a row that is partly in view does not scroll.
    BOOL EnsureVisible(int item, BOOL partialOk) { return Send(LVM_ENSUREVISIBLE, static_cast<WPARAM>(item), partialOk); }
    // Check boxes (LVS_EX_CHECKBOXES): state image 2 is checked.
    BOOL SetCheck(int item, BOOL check = TRUE) { return SetItemState(item, INDEXTOSTATEIMAGEMASK(check ? 2 : 1), LVIS_STATEIMAGEMASK); }
    // The state image sits in bits 12 to 15: 0x2000 gives 2 - 1 = 1, checked; 0x1000 gives 0,
    // clear. With no check box the unsigned 0 - 1 wraps to a large value and also counts as
    // unchecked.
    BOOL GetCheck(int item) const { return ((GetItemState(item, LVIS_STATEIMAGEMASK) >> 12) - 1) == 1; }
    BOOL SetTextColor(COLORREF c) { return Send(LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(c)); }
    BOOL SetTextBkColor(COLORREF c) { return Send(LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(c)); }
    BOOL SetBkColor(COLORREF c) { return Send(LVM_SETBKCOLOR, 0, static_cast<LPARAM>(c)); }

    // ---- several selected rows, overlays, check boxes (LVN_ITEMCHANGED by ON_NOTIFY) ----
    // The first selected row, or -1.
    int GetFirstSelectedItem() const { return GetNextItem(-1, LVNI_SELECTED); }
    // Selects and focuses that row alone.
    void SelectOnly(int item);
    // Overlay image 1..15 of the small-image list on the row (0: none).
    BOOL SetItemOverlay(int item, int overlay)
    {
        // The number is stored in bits 8 to 11, so overlay 3 becomes 0x300; the mask leaves
        // selection and check box alone.
        return SetItemState(item, INDEXTOOVERLAYMASK(overlay), LVIS_OVERLAYMASK);
    }
    // Undoes that shift: 0x300 >> 8 is 3, and 0 means no overlay.
    int GetItemOverlay(int item) const { return static_cast<int>((GetItemState(item, LVIS_OVERLAYMASK) >> 8) & 0xF); }
    // The check-box state image of a change (0: none, 1 clear, 2 checked).
    static int CheckImage(UINT state) { return static_cast<int>((state & LVIS_STATEIMAGEMASK) >> 12); }
    // ---- Report views: row images, drawing held back ----
    int GetItemImage(int item) const;
    // Rows change without drawing until redraw is turned back on.
    void SetRedraw(BOOL redraw) { Send(WM_SETREDRAW, redraw, 0); }

private:
    int Send(UINT msg, WPARAM wp, LPARAM lp) const { return static_cast<int>(::SendMessageA(m_hWnd, msg, wp, lp)); }
};

class CProgressCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // The 32-bit message, since the older PBM_SETRANGE carries limits of 16 bits.
    void SetRange(int lower, int upper) { ::SendMessageA(m_hWnd, PBM_SETRANGE32, static_cast<WPARAM>(lower), upper); }
    void GetRange(int& lower, int& upper) const;
    // Returns the position before the change; a value outside the range is moved to the nearest
    // limit.
    int SetPos(int pos) { return static_cast<int>(::SendMessageA(m_hWnd, PBM_SETPOS, static_cast<WPARAM>(pos), 0)); }
    int GetPos() const { return static_cast<int>(::SendMessageA(m_hWnd, PBM_GETPOS, 0, 0)); }
    int OffsetPos(int delta) { return static_cast<int>(::SendMessageA(m_hWnd, PBM_DELTAPOS, static_cast<WPARAM>(delta), 0)); }
    int SetStep(int step) { return static_cast<int>(::SendMessageA(m_hWnd, PBM_SETSTEP, static_cast<WPARAM>(step), 0)); }
    // Advances by the SetStep amount and starts over when it passes the upper limit, unlike
    // SetPos, which stops there.
    int StepIt() { return static_cast<int>(::SendMessageA(m_hWnd, PBM_STEPIT, 0, 0)); }
};

class CIPAddressCtrl : public CWnd {
public:
    void SetAddress(DWORD address) { ::SendMessageA(m_hWnd, IPM_SETADDRESS, 0, static_cast<LPARAM>(address)); }
    void SetAddress(BYTE a, BYTE b, BYTE c, BYTE d) { SetAddress(MAKEIPADDRESS(a, b, c, d)); }
    // The number of fields that are filled in.
    int GetAddress(DWORD& address) const
    {
        // An empty field counts as 0 in the address, so a result below 4 is what tells an
        // incomplete entry from real zeros.
        return static_cast<int>(::SendMessageA(m_hWnd, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&address)));
    }
    void ClearAddress() { ::SendMessageA(m_hWnd, IPM_CLEARADDRESS, 0, 0); }
    BOOL IsBlank() const { return static_cast<BOOL>(::SendMessageA(m_hWnd, IPM_ISBLANK, 0, 0)); }
};
