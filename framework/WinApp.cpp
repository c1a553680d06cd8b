// The application object and the process entry point.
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
HINSTANCE AfxGetInstanceHandle() { return g_theApp ? g_theApp->m_hInstance : ::GetModuleHandleA(nullptr); }

int CWinApp::Run()
{
    MSG msg;
    while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    return ExitInstance();
}

int CWinApp::RunApplication()
{
    if (!InitInstance())
        return ExitInstance();
    return Run();
}
