// Message maps: a static table per window class from a message, command or notification to
// a member function, chained to the base class's table. A handler that leaves a message (or
// some of its cases) to the usual processing calls Default() or its base class's handler.
//
// Reflection: the WM_CTLCOLOR*, WM_DRAWITEM, WM_MEASUREITEM messages and the WM_COMMAND and
// WM_NOTIFY notifications that a control sends its parent are offered to the control's own
// map (the *_REFLECT entries). Notifications go to the control first; colour and drawing
// messages go to the parent's handler, whose base (or the lack of a handler) hands them to
// the control.
#pragma once

#include <windows.h>

class CWnd;

using MessageThunk = LRESULT (*)(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam);

struct MessageMapEntry {
    UINT message;
    UINT code;     // WM_COMMAND notification code or WM_NOTIFY code
    UINT idFirst;  // control or command id range (WM_COMMAND, WM_NOTIFY)
    UINT idLast;
    MessageThunk thunk;
};

struct MessageMap {
    const MessageMap* (*base)();
    const MessageMapEntry* entries;  // ends with an entry whose thunk is null
};

// One entry stands for all seven WM_CTLCOLOR* messages (the value of the old WM_CTLCOLOR).
constexpr UINT kMsgCtlColor = 0x0019;
// A message reflected to the control it concerns is looked up as this base plus the message.
constexpr UINT kReflectBase = 0xBC00;

#define DECLARE_MESSAGE_MAP()                                   \
public:                                                         \
    static const MessageMap* GetThisMessageMap();               \
    const MessageMap* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                  \
    const MessageMap* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const MessageMap* theClass::GetThisMessageMap() {           \
        using ThisClass = theClass;                             \
        using TheBaseClass = baseClass;                         \
        static const MessageMapEntry entries[] = {

#define END_MESSAGE_MAP()                                       \
            {0, 0, 0, 0, nullptr}};                             \
        static const MessageMap map = {&TheBaseClass::GetThisMessageMap, entries}; \
        return &map;                                            \
    }

#define AFX_THUNK(body) [](CWnd* w, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT { \
        ThisClass* self = static_cast<ThisClass*>(w); (void)self; (void)msg; (void)wp; (void)lp; body }

#define AFX_MSG(msg, body) {(UINT)(msg), 0, 0, 0, AFX_THUNK(body)},

// ---- Messages, commands and notifications -------------------------------------------

// A window message handled by LRESULT f(WPARAM, LPARAM).
#define ON_MESSAGE(msg, fn) AFX_MSG(msg, return self->fn(wp, lp);)

// A menu command or button click handled by void f(); a range by void f(UINT id).
#define ON_COMMAND(id, fn)                                      \
    {WM_COMMAND, 0, (UINT)(id), (UINT)(id), AFX_THUNK(self->fn(); return 0;)},
#define ON_COMMAND_RANGE(first, last, fn)                       \
    {WM_COMMAND, 0, (UINT)(first), (UINT)(last), AFX_THUNK(self->fn(LOWORD(wp)); return 0;)},

// A control notification (EN_CHANGE, CBN_SELCHANGE, ...) handled by void f(); a range of
// controls by void f(UINT id).
#define ON_CONTROL(code, id, fn)                                \
    {WM_COMMAND, (UINT)(code), (UINT)(id), (UINT)(id), AFX_THUNK(self->fn(); return 0;)},
#define ON_CONTROL_RANGE(code, first, last, fn)                 \
    {WM_COMMAND, (UINT)(code), (UINT)(first), (UINT)(last), AFX_THUNK(self->fn(LOWORD(wp)); return 0;)},

#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_BN_DOUBLECLICKED(id, fn) ON_CONTROL(BN_DOUBLECLICKED, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)
#define ON_EN_KILLFOCUS(id, fn) ON_CONTROL(EN_KILLFOCUS, id, fn)
#define ON_EN_SETFOCUS(id, fn) ON_CONTROL(EN_SETFOCUS, id, fn)
#define ON_CBN_SELCHANGE(id, fn) ON_CONTROL(CBN_SELCHANGE, id, fn)
#define ON_CBN_DROPDOWN(id, fn) ON_CONTROL(CBN_DROPDOWN, id, fn)

// A WM_NOTIFY code from one control handled by void f(NMHDR*, LRESULT*); from a range of
// controls by void f(UINT id, NMHDR*, LRESULT*).
#define ON_NOTIFY(code, id, fn)                                 \
    {WM_NOTIFY, (UINT)(code), (UINT)(id), (UINT)(id), AFX_THUNK(LRESULT result = 0; \
        self->fn(reinterpret_cast<NMHDR*>(lp), &result); return result;)},
#define ON_NOTIFY_RANGE(code, first, last, fn)                  \
    {WM_NOTIFY, (UINT)(code), (UINT)(first), (UINT)(last), AFX_THUNK(LRESULT result = 0; \
        NMHDR* hdr = reinterpret_cast<NMHDR*>(lp);              \
        self->fn(static_cast<UINT>(hdr->idFrom), hdr, &result); return result;)},

// ---- Window messages with their arguments unpacked -----------------------------------

#define ON_WM_CREATE() AFX_MSG(WM_CREATE, return self->OnCreate(reinterpret_cast<LPCREATESTRUCTA>(lp));)
#define ON_WM_DESTROY() AFX_MSG(WM_DESTROY, self->OnDestroy(); return 0;)
#define ON_WM_NCDESTROY() AFX_MSG(WM_NCDESTROY, self->OnNcDestroy(); return 0;)
#define ON_WM_CLOSE() AFX_MSG(WM_CLOSE, self->OnClose(); return 0;)
#define ON_WM_PAINT() AFX_MSG(WM_PAINT, self->OnPaint(); return 0;)
#define ON_WM_ERASEBKGND() AFX_MSG(WM_ERASEBKGND, CDC dc(reinterpret_cast<HDC>(wp)); \
        return self->OnEraseBkgnd(&dc);)
#define ON_WM_SIZE() AFX_MSG(WM_SIZE, self->OnSize(static_cast<UINT>(wp), LOWORD(lp), HIWORD(lp)); return 0;)
#define ON_WM_SHOWWINDOW() AFX_MSG(WM_SHOWWINDOW, self->OnShowWindow(static_cast<BOOL>(wp), static_cast<UINT>(lp)); \
        return 0;)
#define ON_WM_TIMER() AFX_MSG(WM_TIMER, self->OnTimer(static_cast<UINT_PTR>(wp)); return 0;)
#define ON_WM_SYSCOMMAND() AFX_MSG(WM_SYSCOMMAND, self->OnSysCommand(static_cast<UINT>(wp), lp); return 0;)
#define ON_WM_QUERYDRAGICON() AFX_MSG(WM_QUERYDRAGICON, return reinterpret_cast<LRESULT>(self->OnQueryDragIcon());)
#define ON_WM_POWERBROADCAST() AFX_MSG(WM_POWERBROADCAST, return self->OnPowerBroadcast(static_cast<UINT>(wp), lp);)
#define ON_WM_DEVICECHANGE() AFX_MSG(WM_DEVICECHANGE, \
        return self->OnDeviceChange(static_cast<UINT>(wp), static_cast<DWORD_PTR>(lp));)
#define ON_WM_SETCURSOR() AFX_MSG(WM_SETCURSOR, \
        return self->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(wp)), LOWORD(lp), HIWORD(lp));)
#define ON_WM_SETFOCUS() AFX_MSG(WM_SETFOCUS, self->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wp))); return 0;)
#define ON_WM_KILLFOCUS() AFX_MSG(WM_KILLFOCUS, self->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wp))); \
        return 0;)
#define ON_WM_CONTEXTMENU() AFX_MSG(WM_CONTEXTMENU, \
        self->OnContextMenu(CWnd::FromHandle(reinterpret_cast<HWND>(wp)), CPoint(lp)); return 0;)

#define AFX_MOUSE(msg, fn) AFX_MSG(msg, self->fn(static_cast<UINT>(wp), CPoint(lp)); return 0;)
#define ON_WM_MOUSEMOVE() AFX_MOUSE(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() AFX_MOUSE(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_MOUSE(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() AFX_MOUSE(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_MOUSE(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_MOUSE(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_MOUSELEAVE() AFX_MSG(WM_MOUSELEAVE, self->OnMouseLeave(); return 0;)

#define AFX_KEY(msg, fn) AFX_MSG(msg, self->fn(static_cast<UINT>(wp), LOWORD(lp), HIWORD(lp)); return 0;)
#define ON_WM_CHAR() AFX_KEY(WM_CHAR, OnChar)
#define ON_WM_KEYDOWN() AFX_KEY(WM_KEYDOWN, OnKeyDown)

#define ON_WM_DRAWITEM() AFX_MSG(WM_DRAWITEM, \
        self->OnDrawItem(static_cast<int>(wp), reinterpret_cast<LPDRAWITEMSTRUCT>(lp)); return TRUE;)
#define ON_WM_MEASUREITEM() AFX_MSG(WM_MEASUREITEM, \
        self->OnMeasureItem(static_cast<int>(wp), reinterpret_cast<LPMEASUREITEMSTRUCT>(lp)); return TRUE;)

// HBRUSH OnCtlColor(CDC*, CWnd* control, UINT kind), kind CTLCOLOR_EDIT, _STATIC, ... for
// every WM_CTLCOLOR* message.
#define ON_WM_CTLCOLOR() AFX_MSG(kMsgCtlColor, CDC dc(reinterpret_cast<HDC>(wp)); \
        return reinterpret_cast<LRESULT>(self->OnCtlColor(&dc, CWnd::FromHandle(reinterpret_cast<HWND>(lp)), \
            msg - WM_CTLCOLORMSGBOX));)

// ---- Reflected to the control ---------------------------------------------------------

// HBRUSH CtlColor(CDC*, UINT kind) on the control; a null brush leaves the colours to the
// parent's default.
#define ON_WM_CTLCOLOR_REFLECT() AFX_MSG(kReflectBase + kMsgCtlColor, CDC dc(reinterpret_cast<HDC>(wp)); \
        return reinterpret_cast<LRESULT>(self->CtlColor(&dc, msg - WM_CTLCOLORMSGBOX));)
// void DrawItem(LPDRAWITEMSTRUCT) on the control.
#define ON_WM_DRAWITEM_REFLECT() AFX_MSG(kReflectBase + WM_DRAWITEM, \
        self->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lp)); return TRUE;)
// A notification the control sent its parent, handled by the control: void f(); the _EX
// form's BOOL f() returns FALSE to let the parent handle it as well.
#define ON_CONTROL_REFLECT(code, fn)                            \
    {kReflectBase + WM_COMMAND, (UINT)(code), 0, 0xFFFF, AFX_THUNK(self->fn(); return 1;)},
#define ON_CONTROL_REFLECT_EX(code, fn)                         \
    {kReflectBase + WM_COMMAND, (UINT)(code), 0, 0xFFFF, AFX_THUNK(return self->fn() ? 1 : 0;)},
// void f(NMHDR*, LRESULT*) on the control.
#define ON_NOTIFY_REFLECT(code, fn)                             \
    {kReflectBase + WM_NOTIFY, (UINT)(code), 0, 0xFFFFFFFF, AFX_THUNK(LRESULT result = 0; \
        self->fn(reinterpret_cast<NMHDR*>(lp), &result); return result;)},
