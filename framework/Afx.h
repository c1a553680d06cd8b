// The small application framework that Tandrel's windows are built on: the application
// object, windows and dialogs from resource templates with message maps, events and
// worker threads. Only what the program calls is here.
#pragma once

#include <windows.h>
#include <string>

#include "framework/Wait.h"

class CWnd;
class CWinApp;

// ---- Message maps -------------------------------------------------------------------

// One entry: which message (and for WM_COMMAND / WM_NOTIFY which id range and code) and
// the thunk that calls the member function on the window object.
using MessageThunk = LRESULT (*)(CWnd* wnd, WPARAM wParam, LPARAM lParam);

struct MessageMapEntry {
    UINT message;
    UINT code;      // WM_COMMAND notification code or WM_NOTIFY code
    UINT idFirst;   // control or command id range (WM_COMMAND, WM_NOTIFY)
    UINT idLast;
    MessageThunk thunk;
};

struct MessageMap {
    const MessageMap* (*base)();
    const MessageMapEntry* entries;  // ends with an entry whose thunk is null
};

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

// A window message handled by LRESULT f(WPARAM, LPARAM).
#define ON_MESSAGE(msg, fn)                                     \
    {msg, 0, 0, 0, [](CWnd* w, WPARAM wp, LPARAM lp) -> LRESULT { \
        return static_cast<ThisClass*>(w)->fn(wp, lp); }},

// A menu command or button click handled by void f().
#define ON_COMMAND(id, fn)                                      \
    {WM_COMMAND, 0, (UINT)(id), (UINT)(id), [](CWnd* w, WPARAM, LPARAM) -> LRESULT { \
        static_cast<ThisClass*>(w)->fn(); return 0; }},

#define ON_BN_CLICKED(id, fn) ON_COMMAND(id, fn)

// A control notification (EN_CHANGE, CBN_SELCHANGE, ...) handled by void f().
#define ON_CONTROL(code, id, fn)                                \
    {WM_COMMAND, (UINT)(code), (UINT)(id), (UINT)(id), [](CWnd* w, WPARAM, LPARAM) -> LRESULT { \
        static_cast<ThisClass*>(w)->fn(); return 0; }},

// A WM_NOTIFY code from one control handled by void f(NMHDR*, LRESULT*).
#define ON_NOTIFY(code, id, fn)                                 \
    {WM_NOTIFY, (UINT)(code), (UINT)(id), (UINT)(id), [](CWnd* w, WPARAM, LPARAM lp) -> LRESULT { \
        LRESULT result = 0;                                     \
        static_cast<ThisClass*>(w)->fn(reinterpret_cast<NMHDR*>(lp), &result); return result; }},

#define ON_WM_TIMER()                                           \
    {WM_TIMER, 0, 0, 0, [](CWnd* w, WPARAM wp, LPARAM) -> LRESULT { \
        static_cast<ThisClass*>(w)->OnTimer((UINT_PTR)wp); return 0; }},

#define ON_WM_DESTROY()                                         \
    {WM_DESTROY, 0, 0, 0, [](CWnd* w, WPARAM, LPARAM) -> LRESULT { \
        static_cast<ThisClass*>(w)->OnDestroy(); return 0; }},

#define ON_WM_CLOSE()                                           \
    {WM_CLOSE, 0, 0, 0, [](CWnd* w, WPARAM, LPARAM) -> LRESULT { \
        static_cast<ThisClass*>(w)->OnClose(); return 0; }},

// ---- Windows ------------------------------------------------------------------------

class CWnd {
public:
    CWnd() = default;
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;
    HWND GetSafeHwnd() const { return this ? m_hWnd : nullptr; }
    operator HWND() const { return m_hWnd; }

    static const MessageMap* GetThisMessageMap();
    virtual const MessageMap* GetMessageMap() const;

    BOOL ShowWindow(int cmd) { return ::ShowWindow(m_hWnd, cmd); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    void SetWindowText(const char* text) { ::SetWindowTextA(m_hWnd, text); }
    std::string GetWindowText() const;
    BOOL PostMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0) { return ::PostMessageA(m_hWnd, msg, wp, lp); }
    LRESULT SendMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0) { return ::SendMessageA(m_hWnd, msg, wp, lp); }
    // The period is on the time scale, like every sleep and wait.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse) { return ::SetTimer(m_hWnd, id, ScaledMs(elapse), nullptr); }
    BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
    HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
    BOOL DestroyWindow();

    // Looks the map chain up; true when an entry took the message.
    bool DispatchMessageMap(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);

    static CWnd* FromHandle(HWND hwnd);
};

class CDialog : public CWnd {
    DECLARE_MESSAGE_MAP()
public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr)
        : m_templateId(templateId), m_pParent(parent) {}

    INT_PTR DoModal();
    BOOL Create(UINT templateId, CWnd* parent);  // modeless child
    void EndDialog(INT_PTR result);

    virtual BOOL OnInitDialog() { return TRUE; }
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }

protected:
    UINT m_templateId;
    CWnd* m_pParent;

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    void OnOKCommand() { OnOK(); }
    void OnCancelCommand() { OnCancel(); }
};

// ---- Events -------------------------------------------------------------------------

// A kernel event that owns its handle; unnamed and unsignalled unless told otherwise.
class CEvent {
public:
    explicit CEvent(BOOL initiallyOwn = FALSE, BOOL manualReset = FALSE, const char* name = nullptr)
        : m_hObject(::CreateEventA(nullptr, manualReset, initiallyOwn, name)) {}
    ~CEvent() { if (m_hObject) ::CloseHandle(m_hObject); }
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    BOOL SetEvent() { return ::SetEvent(m_hObject); }
    BOOL ResetEvent() { return ::ResetEvent(m_hObject); }
    BOOL PulseEvent() { return ::PulseEvent(m_hObject); }
    bool IsSet() const { return ::WaitForSingleObject(m_hObject, 0) == WAIT_OBJECT_0; }
    operator HANDLE() const { return m_hObject; }

    HANDLE m_hObject;
};

// A critical section that owns itself, made in place (one must never be copied).
class CCriticalSection {
public:
    CCriticalSection() { ::InitializeCriticalSection(&m_sect); }
    ~CCriticalSection() { ::DeleteCriticalSection(&m_sect); }
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;
    void Lock() { ::EnterCriticalSection(&m_sect); }
    void Unlock() { ::LeaveCriticalSection(&m_sect); }

private:
    CRITICAL_SECTION m_sect;
};

// Holds a critical section for the life of the object.
class CSingleLock {
public:
    explicit CSingleLock(CCriticalSection& section) : m_section(section) { m_section.Lock(); }
    ~CSingleLock() { m_section.Unlock(); }
    CSingleLock(const CSingleLock&) = delete;
    CSingleLock& operator=(const CSingleLock&) = delete;

private:
    CCriticalSection& m_section;
};

// ---- Application --------------------------------------------------------------------

class CWinApp {
public:
    CWinApp();
    virtual ~CWinApp();

    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance() { return m_exitCode; }
    virtual int Run();
    // Run by the process entry point: InitInstance, then the message loop or the exit.
    int RunApplication();

    HINSTANCE m_hInstance = nullptr;
    const char* m_lpCmdLine = "";
    int m_nCmdShow = SW_SHOWNORMAL;
    CWnd* m_pMainWnd = nullptr;
    HINSTANCE m_hLangResourceDLL = nullptr;  // optional resource library

protected:
    int m_exitCode = 0;
};

CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();
