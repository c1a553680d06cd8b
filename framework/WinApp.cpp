// The application object and its message loop.
#include "framework/Afx.h"

namespace {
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

int CWinApp::RunApplication()
{
    if (!InitInstance())
        return ExitInstance();
    return Run();
}
