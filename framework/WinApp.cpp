// The application object and its message loop.
#include "framework/Afx.h"

#include <cstring>

namespace {
// Holds the CWinApp constructed last; WinMain reads it through AfxGetApp and returns 1 when it is
// null, so the object must exist before WinMain starts, as a global one does.
CWinApp* g_theApp = nullptr;
}

CWinApp::CWinApp() { g_theApp = this; }
CWinApp::~CWinApp()
{
    if (g_theApp == this)
        g_theApp = nullptr;
}

CWinApp* AfxGetApp() { return g_theApp; }
HINSTANCE AfxGetInstanceHandle() { return g_theApp && g_theApp->m_hInstance ? g_theApp->m_hInstance : ::GetModuleHandleA(nullptr); }

HINSTANCE AfxGetResourceHandle()
{
    return g_theApp && g_theApp->m_hLangResourceDLL ? g_theApp->m_hLangResourceDLL : AfxGetInstanceHandle();
}

int CWinApp::Run()
{
    CMessageLoop loop;
    while (loop.PumpMessage()) {
    }
    return ExitInstance();
}

bool CWinApp::OnCmdMsg(UINT id)
{
    // The table ends at the entry with a null handler, and the first entry with the id wins.
    for (const AppCommandEntry* e = GetCommandMap(); e && e->handler; ++e) {
        if (e->id == id) {
            e->handler(this);
            return true;
        }
    }
    return false;
}

void CWinApp::OnHelp()
{
    char path[MAX_PATH] = {};
    DWORD n = ::GetModuleFileNameA(m_hInstance, path, sizeof path);
    char* dot = std::strrchr(path, '.');
    // With n at most 255 the dot is at index 254 or lower, so the new extension and its null end
    // by index 258 of 260.
    if (n == 0 || n >= sizeof path - 4 || !dot)
        return;
    std::strcpy(dot, ".hlp");
    if (::GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES)
        return;
    CDialog* dialog = dynamic_cast<CDialog*>(m_pMainWnd);
    DWORD context = HID_BASE_RESOURCE + (dialog ? dialog->GetTemplateId() : 0);
    ::WinHelpA(GetSafeHwnd(m_pMainWnd), path, HELP_CONTEXT, context);
}

int CWinApp::RunApplication()
{
    if (!InitInstance())
        return ExitInstance();
    return Run();
}
