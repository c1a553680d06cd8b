// Windows and dialogs: the message-map dispatch and the dialog procedure.
#include "framework/Afx.h"

namespace {
const char kWndProp[] = "CWndObject";

// Messages whose dialog-procedure result is the value itself, not DWLP_MSGRESULT.
bool ReturnsValueDirectly(UINT msg)
{
    switch (msg) {
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN: case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: case WM_COMPAREITEM: case WM_VKEYTOITEM:
    case WM_CHARTOITEM: case WM_QUERYDRAGICON: case WM_INITDIALOG:
        return true;
    default:
        return false;
    }
}

bool Matches(const MessageMapEntry& e, UINT msg, WPARAM wp, LPARAM lp)
{
    if (e.message != msg)
        return false;
    if (msg == WM_COMMAND) {
        UINT id = LOWORD(wp), code = HIWORD(wp);
        return id >= e.idFirst && id <= e.idLast && code == e.code;
    }
    if (msg == WM_NOTIFY) {
        const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lp);
        return hdr && hdr->idFrom >= e.idFirst && hdr->idFrom <= e.idLast && hdr->code == e.code;
    }
    return true;
}
}  // namespace

CWnd::~CWnd()
{
    if (m_hWnd && ::IsWindow(m_hWnd)) {
        ::RemovePropA(m_hWnd, kWndProp);
        ::DestroyWindow(m_hWnd);
    }
}

const MessageMap* CWnd::GetThisMessageMap()
{
    static const MessageMapEntry entries[] = {{0, 0, 0, 0, nullptr}};
    static const MessageMap map = {nullptr, entries};
    return &map;
}

const MessageMap* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

std::string CWnd::GetWindowText() const
{
    char text[512] = {};
    ::GetWindowTextA(m_hWnd, text, sizeof text);
    return text;
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    HWND hwnd = m_hWnd;
    return ::DestroyWindow(hwnd);
}

CWnd* CWnd::FromHandle(HWND hwnd)
{
    return hwnd ? static_cast<CWnd*>(::GetPropA(hwnd, kWndProp)) : nullptr;
}

bool CWnd::DispatchMessageMap(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result)
{
    for (const MessageMap* map = GetMessageMap(); map; map = map->base ? map->base() : nullptr) {
        for (const MessageMapEntry* e = map->entries; e->thunk; ++e) {
            if (Matches(*e, msg, wp, lp)) {
                result = e->thunk(this, wp, lp);
                return true;
            }
        }
    }
    return false;
}

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOKCommand)
    ON_COMMAND(IDCANCEL, OnCancelCommand)
END_MESSAGE_MAP()

INT_PTR CDialog::DoModal()
{
    HWND parent = m_pParent ? m_pParent->m_hWnd : nullptr;
    return ::DialogBoxParamA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(m_templateId), parent,
                             DialogProc, reinterpret_cast<LPARAM>(this));
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    m_templateId = templateId;
    m_pParent = parent;
    HWND hwnd = ::CreateDialogParamA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(templateId),
                                     parent ? parent->m_hWnd : nullptr, DialogProc,
                                     reinterpret_cast<LPARAM>(this));
    return hwnd != nullptr;
}

void CDialog::EndDialog(INT_PTR result)
{
    ::EndDialog(m_hWnd, result);
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    CDialog* self;
    if (msg == WM_INITDIALOG) {
        self = reinterpret_cast<CDialog*>(lp);
        self->m_hWnd = hwnd;
        ::SetPropA(hwnd, kWndProp, self);
        LRESULT handled = 0;
        if (self->DispatchMessageMap(msg, wp, lp, handled))
            return handled;
        return self->OnInitDialog();
    }
    self = static_cast<CDialog*>(FromHandle(hwnd));
    if (!self)
        return FALSE;

    LRESULT result = 0;
    bool handled = self->DispatchMessageMap(msg, wp, lp, result);
    if (msg == WM_NCDESTROY) {
        ::RemovePropA(hwnd, kWndProp);
        self->m_hWnd = nullptr;
    }
    if (!handled)
        return FALSE;
    if (ReturnsValueDirectly(msg))
        return result;
    ::SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, result);
    return TRUE;
}
