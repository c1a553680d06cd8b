// Windows: the window object over a window handle (created, subclassed or attached), its
// message dispatch through the message map with a road to the original window procedure,
// reflection to controls, the walk of PreTranslateMessage, and a posted road by which any
// thread hands a function to a window's thread.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "framework/Gdi.h"
#include "framework/Geometry.h"
#include "framework/MessageMap.h"
#include "framework/Wait.h"

class CWnd {
public:
    CWnd() = default;
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;
    operator HWND() const { return m_hWnd; }

    static const MessageMap* GetThisMessageMap();
    virtual const MessageMap* GetMessageMap() const;

    // ---- Making and ending windows ----
    // Creates a window of a registered class (AfxRegisterWndClass) or of a system class;
    // the object receives its messages from the first one on.
    virtual BOOL CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                          const RECT& rect, CWnd* parent, UINT id, LPVOID param = nullptr);
    virtual BOOL Create(const char* className, const char* windowName, DWORD style, const RECT& rect, CWnd* parent,
                        UINT id);
    // Lets a class change the creation parameters; FALSE stops the creation.
    virtual BOOL PreCreateWindow(CREATESTRUCTA& cs) { return TRUE; }
    // Takes an existing window's messages; the original procedure stays behind Default().
    BOOL SubclassWindow(HWND hwnd);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();
    // Called before the window procedure is replaced (at creation or subclassing).
    virtual void PreSubclassWindow() {}
    // Called after WM_NCDESTROY, when the object no longer has a window: a class whose
    // objects own themselves deletes itself here.
    virtual void PostNcDestroy() {}
    virtual BOOL DestroyWindow();

    // ---- Dispatch ----
    virtual LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp);
    // The message map and the reflection; true when the message was taken.
    virtual bool OnWndMsg(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result);
    // A message of this control's parent that concerns it (colours, drawing, notifications);
    // true when the control's map took it.
    virtual bool OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result);
    // The usual processing of the message being handled (the original window procedure).
    LRESULT Default();
    LRESULT DefWindowProc(UINT msg, WPARAM wp, LPARAM lp);
    // Before a message is translated and dispatched by the framework's loops and by the
    // dispatching waits: true swallows it. The framework asks the target window and then its
    // parents up to the top level.
    virtual BOOL PreTranslateMessage(MSG* msg) { return FALSE; }

    // Hands fn to the window's thread through its queue; false (and fn dropped) when the
    // window is gone. Pending functions of a window that is destroyed are dropped.
    static bool PostCall(HWND hwnd, std::function<void()> fn);
    bool PostCall(std::function<void()> fn) { return PostCall(m_hWnd, std::move(fn)); }

    // The window object of a handle: the framework's own, else a temporary one that lives
    // until the framework's outermost message loop has dispatched the current message (null
    // only for a null handle).
    static CWnd* FromHandle(HWND hwnd);
    static CWnd* FromHandlePermanent(HWND hwnd);

    // ---- Handler bases: the usual processing, for handlers that leave cases to it ----
    int OnCreate(LPCREATESTRUCTA) { return static_cast<int>(Default()); }
    void OnDestroy() { Default(); }
    void OnNcDestroy() { Default(); }
    void OnClose() { Default(); }
    void OnPaint() { Default(); }
    BOOL OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
    void OnSize(UINT, int, int) { Default(); }
    void OnShowWindow(BOOL, UINT) { Default(); }
    void OnTimer(UINT_PTR) { Default(); }
    void OnSysCommand(UINT, LPARAM) { Default(); }
    HCURSOR OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }
    UINT OnPowerBroadcast(UINT, LPARAM) { return static_cast<UINT>(Default()); }
    BOOL OnDeviceChange(UINT, DWORD_PTR) { return static_cast<BOOL>(Default()); }
    BOOL OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
    void OnSetFocus(CWnd*) { Default(); }
    void OnKillFocus(CWnd*) { Default(); }
    void OnContextMenu(CWnd*, CPoint) { Default(); }
    void OnMouseMove(UINT, CPoint) { Default(); }
    void OnLButtonDown(UINT, CPoint) { Default(); }
    void OnLButtonUp(UINT, CPoint) { Default(); }
    void OnLButtonDblClk(UINT, CPoint) { Default(); }
    void OnRButtonDown(UINT, CPoint) { Default(); }
    void OnRButtonUp(UINT, CPoint) { Default(); }
    void OnMouseLeave() { Default(); }
    void OnChar(UINT, UINT, UINT) { Default(); }
    void OnKeyDown(UINT, UINT, UINT) { Default(); }
    // The control's reflected colours when it has them, else the usual ones.
    HBRUSH OnCtlColor(CDC*, CWnd*, UINT);
    // The control's (or the owner-drawn menu's) drawing when it has one, else the usual.
    void OnDrawItem(int, LPDRAWITEMSTRUCT);
    void OnMeasureItem(int, LPMEASUREITEMSTRUCT);

    // ---- The window ----
    BOOL IsWindow() const { return m_hWnd && ::IsWindow(m_hWnd); }
    BOOL ShowWindow(int cmd) { return ::ShowWindow(m_hWnd, cmd); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
    BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    void SetWindowText(const char* text) { ::SetWindowTextA(m_hWnd, text); }
    void SetWindowText(const std::string& text) { ::SetWindowTextA(m_hWnd, text.c_str()); }
    std::string GetWindowText() const;
    int GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }
    DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongPtrA(m_hWnd, GWL_STYLE)); }
    DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLongPtrA(m_hWnd, GWL_EXSTYLE)); }
    // Removes and adds style bits; with flags, also SetWindowPos(flags | frame changed).
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0) { return ModifyStyleLong(GWL_STYLE, remove, add, flags); }
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0)
    {
        return ModifyStyleLong(GWL_EXSTYLE, remove, add, flags);
    }
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
    CWnd* GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
    std::string GetDlgItemText(int id) const;
    void SetDlgItemText(int id, const char* text) { ::SetDlgItemTextA(m_hWnd, id, text); }
    void SetDlgItemText(int id, const std::string& text) { ::SetDlgItemTextA(m_hWnd, id, text.c_str()); }
    UINT IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id); }
    void CheckDlgButton(int id, UINT check) { ::CheckDlgButton(m_hWnd, id, check); }

    void GetWindowRect(RECT* r) const { ::GetWindowRect(m_hWnd, r); }
    void GetClientRect(RECT* r) const { ::GetClientRect(m_hWnd, r); }
    void ScreenToClient(POINT* p) const { ::ScreenToClient(m_hWnd, p); }
    void ScreenToClient(RECT* r) const;
    void ClientToScreen(POINT* p) const { ::ClientToScreen(m_hWnd, p); }
    void ClientToScreen(RECT* r) const;
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE)
    {
        ::MoveWindow(m_hWnd, x, y, width, height, repaint);
    }
    void MoveWindow(const RECT& r, BOOL repaint = TRUE) { MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, repaint); }
    BOOL SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
    {
        return ::SetWindowPos(m_hWnd, insertAfter, x, y, cx, cy, flags);
    }

    void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
    void InvalidateRect(const RECT* r, BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, r, erase); }
    void UpdateWindow() { ::UpdateWindow(m_hWnd); }
    BOOL RedrawWindow(const RECT* r = nullptr, HRGN region = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE)
    {
        return ::RedrawWindow(m_hWnd, r, region, flags);
    }
    void SetFont(HFONT font, BOOL redraw = TRUE) { ::SendMessageA(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw); }
    HFONT GetFont() const { return reinterpret_cast<HFONT>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0)); }
    HICON SetIcon(HICON icon, BOOL big)
    {
        return reinterpret_cast<HICON>(::SendMessageA(m_hWnd, WM_SETICON, big ? ICON_BIG : ICON_SMALL,
                                                      reinterpret_cast<LPARAM>(icon)));
    }
    CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
    static CWnd* GetFocus() { return FromHandle(::GetFocus()); }
    BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
    CWnd* SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }

    BOOL PostMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0) { return ::PostMessageA(m_hWnd, msg, wp, lp); }
    LRESULT SendMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0) { return ::SendMessageA(m_hWnd, msg, wp, lp); }
    // Every window timer runs on the time scale, like every sleep and wait.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc = nullptr)
    {
        return ::SetTimer(m_hWnd, id, ScaledMs(elapse), proc);
    }
    BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
    int MessageBox(const char* text, const char* caption = nullptr, UINT type = MB_OK)
    {
        return ::MessageBoxA(m_hWnd, text, caption, type);
    }

protected:
    // The message being handled, for Default().
    struct CurrentMessage {
        UINT msg;
        WPARAM wp;
        LPARAM lp;
    };
    CurrentMessage m_current = {};
    WNDPROC m_pfnSuper = nullptr;  // the procedure behind ours

    // Offers a message of this window to the control it concerns.
    bool ReflectToChild(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result);
    // The framework's own answer to a colour or drawing message: the control's reflected
    // handler, or the drawing of an owner-drawn menu's item.
    bool ReflectOrDrawMenu(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result);

private:
    BOOL ModifyStyleLong(int index, DWORD remove, DWORD add, UINT flags);
    friend LRESULT CALLBACK AfxWndProc(HWND, UINT, WPARAM, LPARAM);
    friend LRESULT CALLBACK AfxCbtHook(int, WPARAM, LPARAM);
    friend void AfxDeleteTempMap();
    void Attach(HWND hwnd);
    void Detach();
    void AttachAndSubclass(HWND hwnd);
    bool m_bTemporary = false;
};

// The safe handle of a window object that may be null.
inline HWND GetSafeHwnd(const CWnd* wnd) { return wnd ? wnd->m_hWnd : nullptr; }

// The window procedure of every framework window.
LRESULT CALLBACK AfxWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
// Registers (once per set of values) a window class whose windows the framework can own,
// and returns its name.
const char* AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                                HICON icon = nullptr);
// Runs PreTranslateMessage from the message's window up to its top-level window.
bool AfxPreTranslateMessage(MSG* msg);
// Drops the temporary window objects of this thread (the loops call it when idle).
void AfxDeleteTempMap();
// Translates and dispatches one message unless a window swallows it first.
void AfxDispatch(MSG* msg);
// Draws or measures an item of an owner-drawn menu (BCMenu); false when it is not one.
bool AfxOwnerDrawMenuItem(UINT msg, LPARAM lp);

// While it lives, the next window created on this thread is the object's from its first
// message on (CreateEx and the dialogs use it).
class AfxCreationHook {
public:
    explicit AfxCreationHook(CWnd* wnd);
    ~AfxCreationHook();
    AfxCreationHook(const AfxCreationHook&) = delete;
    AfxCreationHook& operator=(const AfxCreationHook&) = delete;

private:
    CWnd* m_previous;
    HHOOK m_hook;
};

// A framework message loop (the application's run, a modal dialog): each turn takes one
// message and dispatches it through AfxDispatch; the outermost loop then drops the
// temporary window objects.
class CMessageLoop {
public:
    CMessageLoop();
    ~CMessageLoop();
    CMessageLoop(const CMessageLoop&) = delete;
    CMessageLoop& operator=(const CMessageLoop&) = delete;
    // Waits for a message and dispatches it; false on WM_QUIT, which a nested loop puts
    // back for the loop outside it.
    bool PumpMessage();
};
