// Dialogs: creation from the resource module, the modal loop, OK and Cancel, and the data
// exchange with the controls.
#include "framework/Dialog.h"

#include "framework/Afx.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

// Creates dialog windows from templates, runs the modal ones in a nested message loop, and moves
// values between controls and variables. DoModal and Create both go through CreateFromTemplate;
// DoModal then pumps messages until EndDialog raises m_bEndModal or the window is gone. OK and
// Cancel arrive through the message map and end in the virtual OnOK and OnCancel. UpdateData hands
// one CDataExchange to DoDataExchange, and the DDX and DDV functions share its direction, failure
// flag and last prepared control, so a DDV check belongs directly after the DDX call of its
// control.
BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOKCommand)
    ON_COMMAND(IDCANCEL, OnCancelCommand)
END_MESSAGE_MAP()

HWND CDialog::CreateFromTemplate(HWND parent)
{
    HINSTANCE module = AfxGetResourceHandle();
    if (!::FindResourceA(module, MAKEINTRESOURCEA(m_templateId), reinterpret_cast<LPCSTR>(RT_DIALOG)))
        module = AfxGetInstanceHandle();  // a resource library without this template
    AfxCreationHook hook(this);
    HWND hwnd = ::CreateDialogParamA(module, MAKEINTRESOURCEA(m_templateId), parent, &CDialog::DialogProc,
                                     reinterpret_cast<LPARAM>(this));
    // A window counts only if it has become this object's m_hWnd by the time the call returns;
    // otherwise the caller sees a failure.
    return hwnd && hwnd == m_hWnd ? hwnd : nullptr;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    if (m_hWnd)
        return FALSE;
    m_templateId = templateId;
    m_pParent = parent;
    m_bModal = false;
    return CreateFromTemplate(GetSafeHwnd(parent)) != nullptr;
}

INT_PTR CDialog::DoModal()
{
    if (m_hWnd)
        return -1;
    HWND parent = GetSafeHwnd(m_pParent);
    // Set before creation, because OnInitDialog runs inside it and may already call EndDialog; the
    // loop is then skipped and that result returned.
    m_bModal = true;
    m_bEndModal = false;
    m_nModalResult = -1;
    HWND hwnd = CreateFromTemplate(parent);
    if (!hwnd) {
        m_bModal = false;
        return -1;
    }
    // Remembers whether this call does the disabling: a parent that was disabled before, perhaps
    // by an outer dialog, must stay so afterwards.
    bool parentDisabled = parent && ::IsWindowEnabled(parent);
    if (parentDisabled)
        ::EnableWindow(parent, FALSE);
    {
        CMessageLoop loop;
        bool shown = false;
        while (!m_bEndModal && ::IsWindow(hwnd)) {
            MSG msg;
            // PM_NOREMOVE leaves a waiting message in the queue for PumpMessage.
            if (!shown && !::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
                shown = true;
                if (!::IsWindowVisible(hwnd))
                    ::ShowWindow(hwnd, SW_SHOWNORMAL);
                // Tests the loop condition again, since handlers run by ShowWindow may have ended
                // the dialog.
                continue;
            }
            if (!loop.PumpMessage())
                break;
        }
    }
    if (parentDisabled)
        ::EnableWindow(parent, TRUE);  // before the dialog goes, so that the parent is activated
    if (::IsWindow(hwnd))
        ::DestroyWindow(hwnd);
    m_bModal = false;
    return m_nModalResult;
}

void CDialog::EndDialog(INT_PTR result)
{
    m_nModalResult = result;
    if (m_bModal) {
        // Only raises the flag; DoModal destroys the window after its loop, so the handler calling
        // this still has a live window.
        m_bEndModal = true;
        ::PostMessageA(m_hWnd, WM_NULL, 0, 0);  // wakes the loop
    } else if (m_hWnd) {
        ::ShowWindow(m_hWnd, SW_HIDE);
    }
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    if (!m_bModal) {
        ShowWindow(SW_HIDE);
        return;
    }
    // A refused value keeps the dialog open, with the focus where UpdateData put it.
    if (UpdateData(TRUE))
        EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    if (m_bModal)
        EndDialog(IDCANCEL);
    else
        ShowWindow(SW_HIDE);
}

BOOL CDialog::UpdateData(BOOL saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    // Only a failed save moves the focus. A missing control leaves the handle null, so there is
    // nothing to select.
    if (dx.m_bFailed && saveAndValidate && dx.m_hWndLastControl) {
        ::SetFocus(dx.m_hWndLastControl);
        ::SendMessageA(dx.m_hWndLastControl, EM_SETSEL, 0, -1);
    }
    return !dx.m_bFailed;
}

BOOL CDialog::PreTranslateMessage(MSG* msg)
{
    // IsDialogMessage dispatches what it takes, so a TRUE from here means the message must not be
    // dispatched again.
    if (m_hWnd && msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST)
        return ::IsDialogMessageA(m_hWnd, msg);
    return FALSE;
}

LRESULT CDialog::WindowProc(UINT msg, WPARAM wp, LPARAM lp)
{
    // Answered here so that OnInitDialog's result becomes the reply: nonzero lets the system set
    // the default focus.
    if (msg == WM_INITDIALOG)
        return OnInitDialog();
    return CWnd::WindowProc(msg, wp, lp);
}

bool CDialog::OnWndMsg(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result)
{
    if (CWnd::OnWndMsg(msg, wp, lp, result))
        return true;
    if (msg == WM_HELP) {
        SendMessage(WM_COMMAND, ID_HELP);
        *result = TRUE;
        return true;
    }
    // A control's own WM_COMMAND carries its window in lp, so only menu and accelerator commands,
    // or ones sent like them, are passed on.
    if (msg == WM_COMMAND && lp == 0 && AfxGetApp() && AfxGetApp()->OnCmdMsg(LOWORD(wp))) {
        *result = 0;
        return true;
    }
    return false;
}

// ---- Data exchange ------------------------------------------------------------------

HWND CDataExchange::PrepareCtrl(int id)
{
    m_hWndLastControl = ::GetDlgItem(GetSafeHwnd(m_pDlgWnd), id);
    if (!m_hWndLastControl)
        m_bFailed = true;
    return m_hWndLastControl;
}

void CDataExchange::Fail()
{
    m_bFailed = true;
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control)
{
    if (control.m_hWnd)
        return;  // bound on an earlier run
    HWND hwnd = dx->PrepareCtrl(id);
    if (hwnd && !control.SubclassWindow(hwnd))
        dx->Fail();
}

void DDX_Text(CDataExchange* dx, int id, std::string& value)
{
    HWND hwnd = dx->PrepareCtrl(id);
    if (!hwnd)
        return;
    if (dx->m_bSaveAndValidate) {
        CWnd* control = CWnd::FromHandle(hwnd);
        value = control->GetWindowText();
    } else {
        ::SetWindowTextA(hwnd, value.c_str());
    }
}

void DDX_Text(CDataExchange* dx, int id, int& value)
{
    HWND hwnd = dx->PrepareCtrl(id);
    if (!hwnd)
        return;
    if (!dx->m_bSaveAndValidate) {
        ::SetWindowTextA(hwnd, std::to_string(value).c_str());
        return;
    }
    std::string text = CWnd::FromHandle(hwnd)->GetWindowText();
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would look
    // like a new one.
    errno = 0;
    long number = std::strtol(begin, &end, 10);
    while (end && (*end == ' ' || *end == '\t'))
        ++end;
    // 3000000000 is refused either way: by ERANGE where long has 32 bits, by the comparison where
    // it is wider.
    if (end == begin || *end != '\0' || errno == ERANGE || number < INT_MIN || number > INT_MAX) {
        dx->Fail();
        return;
    }
    value = static_cast<int>(number);
}

void DDX_Check(CDataExchange* dx, int id, int& value)
{
    HWND hwnd = dx->PrepareCtrl(id);
    if (!hwnd)
        return;
    if (dx->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessageA(hwnd, BM_GETCHECK, 0, 0));
    else
        ::SendMessageA(hwnd, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index)
{
    HWND hwnd = dx->PrepareCtrl(id);
    if (!hwnd)
        return;
    if (dx->m_bSaveAndValidate)
        index = static_cast<int>(::SendMessageA(hwnd, CB_GETCURSEL, 0, 0));
    else
        ::SendMessageA(hwnd, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDV_MaxChars(CDataExchange* dx, const std::string& value, int maxChars)
{
    // Counts bytes, so a double-byte character uses up two of maxChars.
    if (dx->m_bSaveAndValidate && static_cast<int>(value.size()) > maxChars)
        dx->Fail();
}
