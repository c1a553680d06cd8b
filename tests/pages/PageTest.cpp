// Window test support for the pages.
#include "tests/pages/PageTest.h"

#include "app/TandrelApp.h"
#include "engine/Globals.h"
#include "sim/SimControl.h"
#include "tests/support/SimAdapter.h"
#include "tests/support/WindowTest.h"

#include <algorithm>

namespace {
std::vector<CaughtMessage> g_caught;
std::vector<HWND> g_answered;
HWND g_owner = nullptr;

std::string TextOf(HWND hwnd)
{
    char text[1024] = {};
    ::GetWindowTextA(hwnd, text, sizeof text);
    return text;
}

BOOL CALLBACK CollectStatic(HWND child, LPARAM out)
{
    char cls[32] = {};
    ::GetClassNameA(child, cls, sizeof cls);
    std::string text = TextOf(child);
    if (_stricmp(cls, "Static") == 0 && !text.empty())
        *reinterpret_cast<std::string*>(out) += text;
    return TRUE;
}

BOOL CALLBACK AnswerBox(HWND hwnd, LPARAM)
{
    char cls[32] = {};
    ::GetClassNameA(hwnd, cls, sizeof cls);
    if (std::string(cls) != "#32770" || ::GetWindow(hwnd, GW_OWNER) != g_owner || !::IsWindowVisible(hwnd) ||
        std::find(g_answered.begin(), g_answered.end(), hwnd) != g_answered.end())
        return TRUE;
    CaughtMessage message{TextOf(hwnd), ""};
    ::EnumChildWindows(hwnd, CollectStatic, reinterpret_cast<LPARAM>(&message.text));
    g_caught.push_back(message);
    g_answered.push_back(hwnd);
    ::PostMessageA(hwnd, WM_COMMAND, IDOK, 0);
    return TRUE;
}

void CALLBACK LookForBoxes(HWND, UINT, UINT_PTR, DWORD)
{
    ::EnumThreadWindows(::GetCurrentThreadId(), AnswerBox, 0);
}
}  // namespace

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
    if (!Create(IDD_TEST_HOST))
        return false;
    SetWindowPos(nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
    POINT corner = {2, 2};
    ClientToScreen(&corner);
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
    ScreenToClient(&frame);
    page.MoveWindow(frame, TRUE);
}

MessageBoxCatcher::MessageBoxCatcher(HWND owner)
{
    g_caught.clear();
    g_answered.clear();
    g_owner = owner;
    m_timer = ::SetTimer(nullptr, 0, 10, LookForBoxes);
}

MessageBoxCatcher::~MessageBoxCatcher()
{
    ::KillTimer(nullptr, m_timer);
    g_owner = nullptr;
}

const std::vector<CaughtMessage>& MessageBoxCatcher::Caught() const
{
    return g_caught;
}

void PageTest::SetUpTestSuite()
{
    std::string world = "page_tests_" + std::to_string(::GetCurrentProcessId());
    ::SetEnvironmentVariableA("TANDREL_SIM_WORLD", world.c_str());
    ASSERT_TRUE(Sim_OpenWorld(world.c_str()));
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
    host_.DestroyWindow();
    ::DeleteFileA(g_StringIniPath.c_str());
    ::DeleteFileA(g_SettingsFilePath.c_str());
    ::RemoveDirectoryA(folder_.c_str());
    Sim_ClearFaults();
}

void PageTest::StartAdapter(const std::string& scenario)
{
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
