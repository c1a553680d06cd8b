// The small application framework that Tandrel's windows are built on: the application
// object, windows and dialogs with message maps, controls, menus, GDI objects, pictures,
// events and worker threads. Only what the program calls is here; this header brings all.
#pragma once

#include <windows.h>
#include <string>

#include "framework/ButtonST.h"
#include "framework/Controls.h"
#include "framework/Dialog.h"
#include "framework/Gdi.h"
#include "framework/Image.h"
#include "framework/Menu.h"
#include "framework/Sync.h"
#include "framework/Thread.h"
#include "framework/Wait.h"
#include "framework/Wnd.h"

// ---- Application --------------------------------------------------------------------

// The help command: F1 (WM_HELP) in any framework dialog sends it.
constexpr UINT ID_HELP = 0xE146;
// The context of a dialog's help topic: this base plus its template id.
constexpr DWORD HID_BASE_RESOURCE = 0x20000;

class CWinApp;
// The application's command map: commands that no window took, by id.
struct AppCommandEntry {
    UINT id;
    void (*handler)(CWinApp* app);
};

class CWinApp {
public:
    CWinApp();
    virtual ~CWinApp();

    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance() { return m_exitCode; }
    // The message loop of a program whose main window is not modal.
    virtual int Run();
    // Run by the process entry point: InitInstance, then the message loop or the exit.
    int RunApplication();

    // A command that no window took (a menu command or one sent without a control); true
    // when the application's command map has it.
    bool OnCmdMsg(UINT id);
    virtual const AppCommandEntry* GetCommandMap() const { return nullptr; }
    // Help on the main window's dialog, from the program's help file "<program>.hlp" when
    // there is one; without a help file nothing happens.
    void OnHelp();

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
// Where dialog templates are taken from: the resource library start-up chose, else the
// program itself.
HINSTANCE AfxGetResourceHandle();
