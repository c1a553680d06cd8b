// Dialogs from resource templates: modal ones run the framework's own message loop (so that
// PreTranslateMessage sees every message before dialog navigation), modeless ones are the
// pages and frames; and the binding of dialog controls to members (DoDataExchange).
#pragma once

#include <string>

#include "framework/Wnd.h"

class CDataExchange;

class CDialog : public CWnd {
    DECLARE_MESSAGE_MAP()
public:
    explicit CDialog(UINT templateId = 0, CWnd* parent = nullptr) : m_templateId(templateId), m_pParent(parent) {}

    // Creates the dialog from its template in the resource module, disables the parent,
    // shows the dialog when the queue first runs dry (unless it is visible by then) and
    // dispatches until EndDialog or until the window is destroyed; returns the result of
    // EndDialog, or -1 when the dialog could not be created or was destroyed without one.
    virtual INT_PTR DoModal();
    // Creates the dialog modeless (a page or a frame); FALSE when it could not be created.
    virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
    // Ends a modal dialog with the result; a modeless one is only hidden.
    void EndDialog(INT_PTR result);
    bool IsModal() const { return m_bModal; }
    UINT GetTemplateId() const { return m_templateId; }

    // The framework's OnInitDialog binds the controls (UpdateData(FALSE)).
    virtual BOOL OnInitDialog();
    // Modal: take the data (UpdateData) and end with IDOK; modeless: hide.
    virtual void OnOK();
    // Modal: end with IDCANCEL; modeless: hide.
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange* dx) {}
    // Runs DoDataExchange to the controls (FALSE) or from them (TRUE); FALSE when a
    // control refused its value (the focus is then on it).
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    // Dialog navigation (Tab, Enter, Esc) for the keyboard messages of this dialog.
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    // After the map: F1 becomes the help command, and a command that no window took goes
    // to the application.
    bool OnWndMsg(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;

protected:
    UINT m_templateId;
    CWnd* m_pParent;

private:
    static INT_PTR CALLBACK DialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
    HWND CreateFromTemplate(HWND parent);
    void OnOKCommand() { OnOK(); }
    void OnCancelCommand() { OnCancel(); }
    bool m_bModal = false;
    bool m_bEndModal = false;
    INT_PTR m_nModalResult = -1;
};

// One run of DoDataExchange: to the controls or from them.
class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}
    // The control's window (null, and the run failed, when the dialog lacks it).
    HWND PrepareCtrl(int id);
    // Marks the run failed at the control prepared last.
    void Fail();

    CWnd* m_pDlgWnd;
    BOOL m_bSaveAndValidate;
    bool m_bFailed = false;
    HWND m_hWndLastControl = nullptr;
};

// Binds a control object to the dialog's control (subclassing it, once).
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDX_Text(CDataExchange* dx, int id, std::string& value);
// A decimal number; text that is not one fails the run and keeps the value.
void DDX_Text(CDataExchange* dx, int id, int& value);
// A check box: 0, 1, or 2 for indeterminate.
void DDX_Check(CDataExchange* dx, int id, int& value);
// The selected index of a combo box or list box (-1: none).
void DDX_CBIndex(CDataExchange* dx, int id, int& index);
// Text longer than maxChars fails the run.
void DDV_MaxChars(CDataExchange* dx, const std::string& value, int maxChars);
