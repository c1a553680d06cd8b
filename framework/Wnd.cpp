// Window objects: attaching and subclassing, the one window procedure, the message-map
// dispatch with reflection, creation through a creation hook, temporary objects for foreign
// handles, the posted calls and the PreTranslateMessage walk.
#include "framework/Wnd.h"

#include "framework/Afx.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>
#include <vector>

LRESULT CALLBACK AfxCbtHook(int code, WPARAM wp, LPARAM lp);

namespace {
// Window property that ties a handle to its permanent object. Attach sets it, Detach removes it
// and FromHandlePermanent reads it, so a window without it counts as foreign.
const char kWndProp[] = "CWndObject";

thread_local CWnd* t_pWndInit = nullptr;  // the object whose window is being created

// Temporary objects for handles the framework does not own, per thread.
struct TempMap {
    // Owns the objects that FromHandle made, but not their windows: m_bTemporary makes the CWnd
    // destructor leave the window alone.
    std::unordered_map<HWND, CWnd*> map;
    ~TempMap() { AfxDeleteTempMap(); }
};
thread_local TempMap t_temps;
// Number of CMessageLoop objects alive on this thread. At 1 the running loop is the outermost,
// which alone may drop the temporary objects; a deeper one passes WM_QUIT outward.
thread_local int t_loopDepth = 0;

// Functions posted to windows, each with the window it was posted to.
using Call = std::function<void()>;
// Held only around work on the map. Posted functions run and are destroyed outside it, because
// they may post again and a std::mutex cannot be locked twice by one thread.
std::mutex g_callsLock;
std::unordered_map<Call*, HWND>& PendingCalls()
{
    static auto& calls = *new std::unordered_map<Call*, HWND>;  // outlives posting threads
    return calls;
}

UINT CallMessage()
{
    // Every process that registers this string gets the same number, so the message alone does not
    // prove that its lParam is a Call; RunCall looks the pointer up before using it.
    static const UINT message = ::RegisterWindowMessageA("TandrelWindowCall");
    return message;
}

void RunCall(HWND hwnd, LPARAM lp)
{
    auto* call = reinterpret_cast<Call*>(lp);
    {
        std::lock_guard<std::mutex> lock(g_callsLock);
        auto it = PendingCalls().find(call);
        if (it == PendingCalls().end() || it->second != hwnd)
            return;  // not one of ours, or already dropped
        // Taking the entry out of the map moves ownership here, so a window destroyed by the
        // function itself cannot make DropCalls delete the running call.
        PendingCalls().erase(it);
    }
    // Frees the function after it has run, also when it throws.
    std::unique_ptr<Call> owned(call);
    (*owned)();
}

void DropCalls(HWND hwnd)
{
    // Calls are collected under the lock and deleted after it, since destroying what a function
    // captured can run arbitrary code, PostCall included.
    std::vector<Call*> dropped;
    {
        std::lock_guard<std::mutex> lock(g_callsLock);
        for (auto it = PendingCalls().begin(); it != PendingCalls().end();) {
            if (it->second == hwnd) {
                dropped.push_back(it->first);
                it = PendingCalls().erase(it);
            } else {
                ++it;
            }
        }
    }
    for (Call* call : dropped)
        delete call;
}

bool IsCtlColor(UINT msg) { return msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC; }

// Does the entry take the message (base 0) or the message reflected to a control (base
// kReflectBase)? A colour message is taken by its own entry or by the one for all seven.
bool Matches(const MessageMapEntry& e, UINT base, UINT msg, WPARAM wp, LPARAM lp)
{
    // A reflected WM_CTLCOLORSTATIC, for example, matches an entry for kReflectBase +
    // WM_CTLCOLORSTATIC or one for kReflectBase + kMsgCtlColor.
    if (e.message != base + msg && !(IsCtlColor(msg) && e.message == base + kMsgCtlColor))
        return false;
    if (msg == WM_COMMAND) {
        UINT id = LOWORD(wp);
        // An accelerator arrives with lParam 0 and 1 in the high word; forcing the code to 0 lets
        // one menu entry take both the menu item and its shortcut.
        UINT code = lp ? HIWORD(wp) : 0;  // menus and accelerators are commands
        return id >= e.idFirst && id <= e.idLast && code == e.code;
    }
    if (msg == WM_NOTIFY) {
        const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lp);
        return hdr && hdr->idFrom >= e.idFirst && hdr->idFrom <= e.idLast && hdr->code == e.code;
    }
    // Any other message matches on its number alone; the id range and code of the entry are not
    // looked at.
    return true;
}

const MessageMapEntry* FindEntry(const MessageMap* map, UINT base, UINT msg, WPARAM wp, LPARAM lp)
{
    // Goes from the most derived class to its bases and returns the first match, so a derived
    // entry hides a base entry for the same message. A null thunk ends each table.
    for (; map; map = map->base ? map->base() : nullptr) {
        for (const MessageMapEntry* e = map->entries; e->thunk; ++e) {
            if (Matches(*e, base, msg, wp, lp))
                return e;
        }
    }
    return nullptr;
}
}  // namespace

LRESULT CALLBACK AfxCbtHook(int code, WPARAM wp, LPARAM lp)
{
    // The system calls this hook inside CreateWindowEx, before the new window gets WM_NCCREATE;
    // wParam is the new handle. Subclassing here is what lets the object see the creation
    // messages.
    if (code == HCBT_CREATEWND && t_pWndInit) {
        CWnd* wnd = t_pWndInit;
        t_pWndInit = nullptr;  // windows made during its creation are not this object's
        wnd->AttachAndSubclass(reinterpret_cast<HWND>(wp));
    }
    return ::CallNextHookEx(nullptr, code, wp, lp);
}

// Remembers the object of an enclosing creation, so that creations can nest. The hook covers the
// current thread only, which is why the pending object is thread-local.
AfxCreationHook::AfxCreationHook(CWnd* wnd) : m_previous(t_pWndInit)
{
    t_pWndInit = wnd;
    m_hook = ::SetWindowsHookExA(WH_CBT, AfxCbtHook, nullptr, ::GetCurrentThreadId());
}

AfxCreationHook::~AfxCreationHook()
{
    if (m_hook)
        ::UnhookWindowsHookEx(m_hook);
    // Also clears this object's claim when creation failed before the hook could take it;
    // otherwise the next window made under a hook would be attached to the wrong object.
    t_pWndInit = m_previous;
}

LRESULT CALLBACK AfxWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
    // Reached once the property is gone but this procedure is still called, for instance through
    // another subclass that saved its address.
    if (!wnd)
        return ::DefWindowProcA(hwnd, msg, wp, lp);
    // Handlers can send messages that re-enter this procedure for the same window. Restoring the
    // outer message afterwards keeps a later Default() in the outer handler on its own arguments.
    CWnd::CurrentMessage saved = wnd->m_current;
    wnd->m_current = {msg, wp, lp};
    LRESULT result = wnd->WindowProc(msg, wp, lp);
    // The last message a window receives. The handlers have run by now, so the object lets go of
    // the handle and pending calls are dropped; after PostNcDestroy nothing may touch wnd, hence
    // the restore before it.
    if (msg == WM_NCDESTROY) {
        wnd->UnsubclassWindow();
        DropCalls(hwnd);
        wnd->m_current = saved;
        wnd->PostNcDestroy();  // may delete the object
        return result;
    }
    wnd->m_current = saved;
    return result;
}

// ---- CWnd ---------------------------------------------------------------------------

CWnd::~CWnd()
{
    if (m_bTemporary || !m_hWnd)
        return;
    // Unsubclassing comes first so that the messages sent by DestroyWindow go to the original
    // procedure and not to an object whose derived part is already destroyed. Handlers for
    // WM_DESTROY therefore do not run on this path.
    HWND hwnd = UnsubclassWindow();
    if (::IsWindow(hwnd))
        ::DestroyWindow(hwnd);
}

const MessageMap* CWnd::GetThisMessageMap()
{
    // The end of every chain that reaches CWnd: no base and only the terminating entry, so
    // FindEntry finds nothing here and stops.
    static const MessageMapEntry entries[] = {{0, 0, 0, 0, nullptr}};
    static const MessageMap map = {nullptr, entries};
    return &map;
}

const MessageMap* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

void CWnd::Attach(HWND hwnd)
{
    m_hWnd = hwnd;
    ::SetPropA(hwnd, kWndProp, this);
}

void CWnd::Detach()
{
    if (m_hWnd)
        ::RemovePropA(m_hWnd, kWndProp);
    m_hWnd = nullptr;
}

void CWnd::AttachAndSubclass(HWND hwnd)
{
    // The property must be set before the procedure is replaced, because AfxWndProc finds the
    // object through it. PreSubclassWindow thus has a valid m_hWnd while messages still go to the
    // old procedure.
    Attach(hwnd);
    PreSubclassWindow();
    m_pfnSuper = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
}

BOOL CWnd::SubclassWindow(HWND hwnd)
{
    // One object has at most one window and one window at most one permanent object; a second
    // pairing on either side is refused.
    if (m_hWnd || !hwnd || !::IsWindow(hwnd) || FromHandlePermanent(hwnd))
        return FALSE;
    AttachAndSubclass(hwnd);
    return m_pfnSuper != nullptr;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    return SubclassWindow(::GetDlgItem(GetSafeHwnd(parent), static_cast<int>(id)));
}

HWND CWnd::UnsubclassWindow()
{
    HWND hwnd = m_hWnd;
    if (!hwnd)
        return nullptr;
    WNDPROC current = reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(hwnd, GWLP_WNDPROC));
    // Puts the old procedure back only while ours is the topmost. If someone subclassed the window
    // later, writing here would cut their procedure out of the chain.
    if (m_pfnSuper && current == &AfxWndProc)
        ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    Detach();
    return hwnd;
}

BOOL CWnd::CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, LPVOID param)
{
    if (m_hWnd)
        return FALSE;
    // The arguments are gathered here so that PreCreateWindow can change them; from then on only
    // cs counts. The rectangle becomes position and size: left 10 and right 110 give x 10 and cx
    // 100.
    CREATESTRUCTA cs = {};
    cs.dwExStyle = exStyle;
    cs.lpszClass = className;
    cs.lpszName = windowName;
    cs.style = static_cast<LONG>(style);
    cs.x = rect.left;
    cs.y = rect.top;
    cs.cx = rect.right - rect.left;
    cs.cy = rect.bottom - rect.top;
    cs.hwndParent = GetSafeHwnd(parent);
    if (style & WS_CHILD)
        cs.hMenu = reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id));  // a top-level window's is a menu
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = param;
    if (!PreCreateWindow(cs))
        return FALSE;
    HWND hwnd;
    {
        // The scope keeps the hook installed for this one call, so later windows of the thread are
        // not examined.
        AfxCreationHook hook(this);
        hwnd = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y,
                                 cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    }
    // Success needs both a window and its attachment to this object. If creation is abandoned
    // midway, WM_NCDESTROY has already detached the object and m_hWnd is null again.
    return hwnd != nullptr && m_hWnd == hwnd;
}

BOOL CWnd::Create(const char* className, const char* windowName, DWORD style, const RECT& rect, CWnd* parent,
                  UINT id)
{
    return CreateEx(0, className, windowName, style, rect, parent, id);
}

BOOL CWnd::DestroyWindow()
{
    return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE;
}

LRESULT CWnd::WindowProc(UINT msg, WPARAM wp, LPARAM lp)
{
    LRESULT result = 0;
    if (!OnWndMsg(msg, wp, lp, &result))
        result = DefWindowProc(msg, wp, lp);
    return result;
}

bool CWnd::OnWndMsg(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result)
{
    // Order matters below: posted calls, then the control's own handler for commands and
    // notifications, then this window's map. Colour and drawing messages go the other way round,
    // reaching the control only when this map has no entry.
    if (msg == CallMessage()) {
        RunCall(m_hWnd, lp);
        *result = 0;
        return true;
    }
    // A control's notifications go to the control first.
    if (((msg == WM_COMMAND && lp) || msg == WM_NOTIFY) && ReflectToChild(msg, wp, lp, result))
        return true;

    if (const MessageMapEntry* e = FindEntry(GetMessageMap(), 0, msg, wp, lp)) {
        *result = e->thunk(this, msg, wp, lp);
        return true;
    }
    // Without a handler: the control's own colours and drawing, or the menu's drawing.
    if (IsCtlColor(msg) || msg == WM_DRAWITEM || msg == WM_MEASUREITEM || msg == WM_COMPAREITEM ||
        msg == WM_DELETEITEM)
        return ReflectOrDrawMenu(msg, wp, lp, result);
    return false;
}

bool CWnd::ReflectOrDrawMenu(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result)
{
    if (ReflectToChild(msg, wp, lp, result))
        return true;
    // Only these two messages can concern a menu item; a false answer leaves the message to the
    // default procedure.
    if ((msg == WM_DRAWITEM || msg == WM_MEASUREITEM) && AfxOwnerDrawMenuItem(msg, lp)) {
        *result = TRUE;
        return true;
    }
    return false;
}

bool CWnd::ReflectToChild(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result)
{
    HWND child = nullptr;
    if (IsCtlColor(msg) || msg == WM_COMMAND) {
        // Both kinds of message carry the control's handle in lParam. For a menu or accelerator
        // command it is null, so no control is found.
        child = reinterpret_cast<HWND>(lp);
    } else if (msg == WM_NOTIFY) {
        child = reinterpret_cast<const NMHDR*>(lp)->hwndFrom;
    } else if (msg == WM_DRAWITEM) {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
        // For a menu, hwndItem holds a menu handle, which must not be looked up as a window.
        child = item->CtlType == ODT_MENU ? nullptr : item->hwndItem;
    } else if (msg == WM_MEASUREITEM) {
        const auto* item = reinterpret_cast<const MEASUREITEMSTRUCT*>(lp);
        // WM_MEASUREITEM carries no window handle, so the control is found by its id among this
        // window's children.
        child = item->CtlType == ODT_MENU ? nullptr : ::GetDlgItem(m_hWnd, static_cast<int>(item->CtlID));
    } else if (msg == WM_COMPAREITEM) {
        child = reinterpret_cast<const COMPAREITEMSTRUCT*>(lp)->hwndItem;
    } else if (msg == WM_DELETEITEM) {
        child = reinterpret_cast<const DELETEITEMSTRUCT*>(lp)->hwndItem;
    }
    // Only permanent objects are asked; a temporary one is a plain CWnd and has no handlers of its
    // own.
    CWnd* control = FromHandlePermanent(child);
    if (!control || control == this)
        return false;
    return control->OnChildNotify(msg, wp, lp, result);
}

bool CWnd::OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result)
{
    // The base is added only for the search; the handler still receives the original message
    // number and arguments.
    const MessageMapEntry* e = FindEntry(GetMessageMap(), kReflectBase, msg, wp, lp);
    if (!e)
        return false;
    LRESULT answer = e->thunk(this, msg, wp, lp);
    if (msg == WM_COMMAND) {
        *result = 0;
        return answer != 0;  // 0: the parent handles it as well
    }
    if (IsCtlColor(msg) && answer == 0)
        return false;  // no brush: the parent's colours
    *result = answer;
    return true;
}

LRESULT CWnd::DefWindowProc(UINT msg, WPARAM wp, LPARAM lp)
{
    // CallWindowProc is required because the stored value may be a system handle and not a
    // callable address, as when ANSI and Unicode procedures mix.
    if (m_pfnSuper)
        return ::CallWindowProcA(m_pfnSuper, m_hWnd, msg, wp, lp);
    return ::DefWindowProcA(m_hWnd, msg, wp, lp);
}

LRESULT CWnd::Default()
{
    // Passes on the arguments as they arrived, so changes a handler made to its own parameters
    // have no effect here.
    return DefWindowProc(m_current.msg, m_current.wp, m_current.lp);
}

HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT)
{
    LRESULT result = 0;
    // A parent with its own colour handler was found in the map before any reflection, so the
    // control gets its chance here, when that handler calls the base. The message check covers
    // calls made while another message is handled.
    if (IsCtlColor(m_current.msg) && ReflectOrDrawMenu(m_current.msg, m_current.wp, m_current.lp, &result))
        return reinterpret_cast<HBRUSH>(result);
    return reinterpret_cast<HBRUSH>(Default());
}

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT)
{
    LRESULT result = 0;
    // As in OnCtlColor, the control or menu is offered the drawing here because the parent's own
    // handler came first.
    if (m_current.msg != WM_DRAWITEM || !ReflectOrDrawMenu(WM_DRAWITEM, m_current.wp, m_current.lp, &result))
        Default();
}

void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT)
{
    LRESULT result = 0;
    if (m_current.msg != WM_MEASUREITEM || !ReflectOrDrawMenu(WM_MEASUREITEM, m_current.wp, m_current.lp, &result))
        Default();
}

bool CWnd::PostCall(HWND hwnd, std::function<void()> fn)
{
    // A null handle must be refused: PostMessage would put the message in the calling thread's
    // queue, where no window object would run it.
    if (!hwnd || !fn)
        return false;
    auto* call = new Call(std::move(fn));
    {
        std::lock_guard<std::mutex> lock(g_callsLock);
        // Registered before posting, since the window's thread may take the message before
        // PostMessage returns, and RunCall ignores a pointer that is not in the map.
        PendingCalls()[call] = hwnd;
    }
    if (::PostMessageA(hwnd, CallMessage(), 0, reinterpret_cast<LPARAM>(call)))
        return true;
    {
        std::lock_guard<std::mutex> lock(g_callsLock);
        PendingCalls().erase(call);
    }
    delete call;
    return false;
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd)
{
    return hwnd ? static_cast<CWnd*>(::GetPropA(hwnd, kWndProp)) : nullptr;
}

CWnd* CWnd::FromHandle(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    if (CWnd* wnd = FromHandlePermanent(hwnd))
        return wnd;
    // A reference into the map, so repeated calls for one handle give the same object until the
    // map is cleared. Callers must not keep the pointer beyond the current message.
    CWnd*& temp = t_temps.map[hwnd];
    if (!temp) {
        temp = new CWnd;
        // Set directly and not through Attach: without the property the window stays foreign and
        // its messages do not pass through this object.
        temp->m_hWnd = hwnd;
        temp->m_bTemporary = true;
    }
    return temp;
}

void AfxDeleteTempMap()
{
    for (auto& entry : t_temps.map) {
        entry.second->m_hWnd = nullptr;
        delete entry.second;
    }
    t_temps.map.clear();
}

std::string CWnd::GetWindowText() const
{
    int length = ::GetWindowTextLengthA(m_hWnd);
    if (length <= 0)
        return {};
    // The extra byte takes the terminating null. The reported length can exceed the real text, so
    // the string is cut to what was copied: length 5 gives a buffer of 6 and at most 5 characters.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    int copied = ::GetWindowTextA(m_hWnd, text.data(), length + 1);
    text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
    return text;
}

std::string CWnd::GetDlgItemText(int id) const
{
    CWnd* item = GetDlgItem(id);
    return item ? item->GetWindowText() : std::string();
}

BOOL CWnd::ModifyStyleLong(int index, DWORD remove, DWORD add, UINT flags)
{
    DWORD style = static_cast<DWORD>(::GetWindowLongPtrA(m_hWnd, index));
    // Removal comes first, so a bit named in both masks ends up set. Style 5 with remove 4 and add
    // 2 becomes 1, then 3.
    DWORD changed = (style & ~remove) | add;
    if (changed == style)
        return FALSE;
    ::SetWindowLongPtrA(m_hWnd, index, static_cast<LONG_PTR>(changed));
    // Windows caches frame data, so a changed border or caption style shows only after
    // SetWindowPos with SWP_FRAMECHANGED.
    if (flags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       flags | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return TRUE;
}

void CWnd::ScreenToClient(RECT* r) const
{
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(r), 2);
}

void CWnd::ClientToScreen(RECT* r) const
{
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(r), 2);
}

// ---- Classes, loops ---------------------------------------------------------------------

const char* AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon)
{
    static std::mutex lock;
    // Never freed, and set nodes do not move, so the returned name pointers stay valid for the
    // rest of the process.
    static auto& names = *new std::set<std::string>;
    HINSTANCE instance = AfxGetInstanceHandle();
    char name[96];
    // The name spells out every value that defines the class, so equal values find the same class
    // and different ones cannot collide.
    std::snprintf(name, sizeof name, "TandrelWnd:%p:%x:%p:%p:%p", static_cast<void*>(instance), classStyle,
                  static_cast<void*>(cursor), static_cast<void*>(background), static_cast<void*>(icon));
    std::lock_guard<std::mutex> guard(lock);
    auto found = names.find(name);
    if (found != names.end())
        return found->c_str();
    WNDCLASSA wc = {};
    wc.style = classStyle;
    wc.lpfnWndProc = ::DefWindowProcA;  // the framework subclasses each window at creation
    wc.hInstance = instance;
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.hIcon = icon;
    wc.lpszClassName = name;
    // A class that already exists under this name has the same values, so it counts as success.
    if (!::RegisterClassA(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return nullptr;
    return names.insert(name).first->c_str();
}

bool AfxPreTranslateMessage(MSG* msg)
{
    for (HWND hwnd = msg->hwnd; hwnd;) {
        CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
        if (wnd && wnd->PreTranslateMessage(msg))
            return true;
        // Stops at the first window that is not a child. For a popup GetParent returns the owner,
        // so going on would offer a dialog's messages to the window that owns it.
        if (!(::GetWindowLongPtrA(hwnd, GWL_STYLE) & WS_CHILD))
            break;
        hwnd = ::GetParent(hwnd);
    }
    return false;
}

namespace {
// The dispatching waits of a windows program walk PreTranslateMessage as its loops do.
[[maybe_unused]] const bool g_waitsPreTranslate = (SetMessageFilter(&AfxPreTranslateMessage), true);
}  // namespace

void AfxDispatch(MSG* msg)
{
    if (AfxPreTranslateMessage(msg))
        return;
    ::TranslateMessage(msg);
    ::DispatchMessageA(msg);
}

CMessageLoop::CMessageLoop() { ++t_loopDepth; }
CMessageLoop::~CMessageLoop() { --t_loopDepth; }

bool CMessageLoop::PumpMessage()
{
    MSG msg;
    BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
    // GetMessage gives 0 for WM_QUIT and -1 on failure; both end the loop, but only a quit is
    // passed on. A modal loop at depth 2 posts it again with the same code, and the loop at depth
    // 1 then ends too.
    if (got <= 0) {
        if (got == 0 && t_loopDepth > 1)
            ::PostQuitMessage(static_cast<int>(msg.wParam));  // for the outer loop
        return false;
    }
    AfxDispatch(&msg);
    // In a nested loop an outer handler is still on the stack and may hold pointers from
    // FromHandle, so the temporary objects must survive until control is back in the outermost
    // loop.
    if (t_loopDepth == 1)
        AfxDeleteTempMap();
    return true;
}
