// Window test support for the pages.
#include "tests/pages/PageTest.h"

#include "app/TandrelApp.h"
#include "engine/Globals.h"
#include "sim/SimControl.h"
#include "tests/support/SimAdapter.h"
#include "tests/support/WindowTest.h"

namespace {
// The timer callback receives no user pointer, so the list and its progress live at file level.
// Only one TimerSteps can be in use at a time: constructing another replaces the list and restarts
// the count.
std::vector<std::function<bool()>> g_steps;
size_t g_stepsDone = 0;
bool g_inStep = false;

void CALLBACK RunStep(HWND, UINT, UINT_PTR, DWORD)
{
    if (g_inStep || g_stepsDone >= g_steps.size())
        return;
    g_inStep = true;  // a step may run a modal loop, which dispatches this timer again
    // A step returning false leaves the index alone, so the next tick offers the same step again;
    // at most one step completes per tick.
    if (g_steps[g_stepsDone]())
        ++g_stepsDone;
    g_inStep = false;
}
}  // namespace

TimerSteps::TimerSteps(std::vector<std::function<bool()>> steps)
{
    g_steps = std::move(steps);
    g_stepsDone = 0;
    // With no window the timer belongs to the calling thread and the system picks its id. RunStep
    // fires only while that thread dispatches messages.
    m_timer = ::SetTimer(nullptr, 0, 15, RunStep);
}

TimerSteps::~TimerSteps()
{
    ::KillTimer(nullptr, m_timer);
    g_steps.clear();
}

size_t TimerSteps::Done() const
{
    return g_stepsDone;
}

BEGIN_MESSAGE_MAP(PageHost, CDialog)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL PageHost::OnEraseBkgnd(CDC* dc)
{
    CRect r;
    GetClientRect(&r);
    dc->FillSolidRect(r, kColour);
    return TRUE;
}

bool PageHost::Open()
{
    if (!Create(IDD_TEST_HOST)) {
        ADD_FAILURE() << "the host dialog was not created, error " << ::GetLastError();
        return false;
    }
    SetWindowPos(nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
    POINT corner = {2, 2};
    ClientToScreen(&corner);
    // The pixel is read from the screen, not from the window's own DC, so a match proves the
    // colour was really displayed. Each miss asks for another repaint.
    return WaitFor([&] {
        HDC screen = ::GetDC(nullptr);
        COLORREF shown = ::GetPixel(screen, corner.x, corner.y);
        ::ReleaseDC(nullptr, screen);
        if (shown == kColour)
            return true;
        RedrawWindow();
        return false;
    });
}

void PageHost::Place(CWnd& page)
{
    CRect frame;
    GetDlgItem(IDC_TEST_FRAME)->GetWindowRect(&frame);
    // GetWindowRect gives screen coordinates, while MoveWindow on a child page expects the host's
    // client coordinates.
    ScreenToClient(&frame);
    page.MoveWindow(frame, TRUE);
}

void PageTest::SetUpTestSuite()
{
    std::string world = "page_tests_" + std::to_string(::GetCurrentProcessId());
    ::SetEnvironmentVariableA("TANDREL_SIM_WORLD", world.c_str());
    ASSERT_TRUE(Sim_OpenWorld(world.c_str()));
    // The static outlives the suite, so further suites in the same process skip the load.
    static bool skins = false;
    if (!skins) {
        theApp.LoadSkinPicture(theApp.m_Background, "background.jpg");
        skins = true;
    }
}

void PageTest::SetUp()
{
    static int run = 0;
    char temp[MAX_PATH] = {};
    ::GetTempPathA(sizeof temp, temp);
    folder_ = std::string(temp) + "PageTest" + std::to_string(::GetCurrentProcessId()) + "_" + std::to_string(++run) + "\\";
    ::CreateDirectoryA(folder_.c_str(), nullptr);
    g_StringIniPath = folder_ + "String.ini";
    g_SettingsFilePath = folder_ + "text.file";
    g_UiConfigSection = "UI Config";
    g_SwMode = 1;
    g_MeshMode = false;
    g_EditorOrApBusy = false;
    ASSERT_TRUE(host_.Open());
}

void PageTest::TearDown()
{
    // RemoveDirectory succeeds only on an empty folder, so both files are deleted first.
    host_.DestroyWindow();
    ::DeleteFileA(g_StringIniPath.c_str());
    ::DeleteFileA(g_SettingsFilePath.c_str());
    ::RemoveDirectoryA(folder_.c_str());
    Sim_ClearFaults();
}

void PageTest::StartAdapter(const std::string& scenario)
{
    // A failed assertion returns from here only, leaving the flag below untouched; the calling
    // test carries on.
    ASSERT_TRUE(StartFirstAdapter(scenario));
    bProtocolDriverInitialized = true;
}

void PageTest::SetSwitch(const char* key, const char* value)
{
    ::WritePrivateProfileStringA(g_UiConfigSection.c_str(), key, value, g_SettingsFilePath.c_str());
}

void PageTest::SetText(const char* section, const char* key, const char* text)
{
    ::WritePrivateProfileStringA(section, key, text, g_StringIniPath.c_str());
}
