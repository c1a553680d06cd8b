// Tandrel's application object: start-up in order, the single-instance hand-over to a
// running copy, the start-up options and the skin pictures.
#include "app/TandrelApp.h"

#include "app/TandrelDlg.h"
#include "controls/XPGroupBox.h"
#include "engine/Calvora.h"
#include "engine/Globals.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Settings.h"
#include "framework/Image.h"
#include "resources/resource.h"

#include <commctrl.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

CTandrelApp theApp;

const AppCommandEntry* CTandrelApp::GetCommandMap() const
{
    static const AppCommandEntry commands[] = {
        {ID_HELP, [](CWinApp* app) { app->OnHelp(); }},
        {0, nullptr},
    };
    return commands;
}

namespace {
bool FileExists(const std::string& path)
{
    WIN32_FIND_DATAA data;
    HANDLE found = ::FindFirstFileA(path.c_str(), &data);
    if (found == INVALID_HANDLE_VALUE)
        return false;
    ::FindClose(found);
    return true;
}

std::string OwnPath()
{
    char path[512] = {};
    ::GetModuleFileNameA(nullptr, path, sizeof path - 1);
    return path;
}

std::string ToUpper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Copies a setup file of the program folder to the path a setting names, when that path
// has no file yet; never overwrites.
void CopySetupFile(const char* setting, const char* file)
{
    char target[512] = {};
    ReadSetting(setting, target, kTandrelKey, sizeof target);
    if (target[0] && !FileExists(target))
        ::CopyFileA((GetAppDir() + file).c_str(), target, TRUE);
}

// "ReStart" reads "4" for two seconds, for an outside watcher.
void PulseRestart()
{
    WriteSetting("ReStart", "4");
    ScaledSleep(2000);
    WriteSetting("ReStart", "0");
}

// The registered program of another installation, asked to quit: only a file named
// tandrel.exe that exists, started directly (no shell) with the single argument "/Q".
bool StartRegisteredProgramToQuit(const char* path)
{
    const char* name = std::strrchr(path, '\\');
    name = name ? name + 1 : path;
    // A quote inside the path would end the quoted program name early in the command line built
    // below, so such a path is refused.
    if (::_stricmp(name, "tandrel.exe") != 0 || !FileExists(path) || std::strchr(path, '"'))
        return false;
    std::string commandLine = std::string("\"") + path + "\" /Q";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_MINIMIZE;
    PROCESS_INFORMATION process = {};
    if (!::CreateProcessA(path, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &process))
        return false;
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return true;
}
}  // namespace

// hollowBrush is a stock object and rawBitmap only repeats bitmap's handle, so neither is deleted
// here.
SkinSet::~SkinSet()
{
    if (bitmap)
        ::DeleteObject(bitmap);
    if (whiteBrush)
        ::DeleteObject(whiteBrush);
}

void SkinSet::PaintBackground(CWnd* wnd, CDC* dc) const
{
    CRect r;
    wnd->GetClientRect(&r);
    // White first, so the area the picture does not cover, or the whole client area when none was
    // loaded, is still painted.
    dc->FillRect(r, whiteBrush);
    if (bitmap)
        dc->DrawBitmap(bitmap, 0, 0);
}

std::string InstanceMutexName(const char* title, const std::string& installName)
{
    // A title decides the name alone; otherwise the installation name does, upper-cased so that
    // letter case makes no second mutex. With no title, "Wlan" gives "Tandrel Instance WLAN".
    std::string name = title && title[0] ? std::string(title) : "Tandrel Instance " + ToUpper(installName);
    // Kernel object names take no backslash (but for the namespace prefixes).
    std::replace(name.begin(), name.end(), '\\', '_');
    if (name.size() > MAX_PATH - 1)
        name.resize(MAX_PATH - 1);
    return name;
}

int CountSiblingInstances()
{
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    DWORD parents[10];
    int recorded = 0, siblings = 0;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32First(snapshot, &entry); more && recorded < 10;
         more = ::Process32Next(snapshot, &entry)) {
        if (::_strnicmp(entry.szExeFile, "tandrel.exe", 11) != 0)
            continue;
        // Counts the earlier entries with the same parent before recording this one, so the result
        // is a number of pairs: two copies of one parent give 1, three give 0 + 1 + 2 = 3.
        siblings += static_cast<int>(std::count(parents, parents + recorded, entry.th32ParentProcessID));
        parents[recorded++] = entry.th32ParentProcessID;
    }
    CloseSnapshotHandle(snapshot);
    return siblings;
}

BOOL CTandrelApp::InitInstance()
{
    INITCOMMONCONTROLSEX controls = {8, 0xFF};
    ::InitCommonControlsEx(&controls);

    // Comes first because it also sets up what the later steps use: the installation name, the
    // settings path, the log file, UIType and the window title.
    if (!CheckSingleInstance())
        return FALSE;
    DetectOSVersion();
    StartGdiplus(&m_gdiplusToken);
    if (!ReadStartupOptions())
        return FALSE;

    StartSkinPictures();

    // Written only once this copy is going to run. A later copy compares it with its own path in
    // HandleRunningCopy to tell whether the running program belongs to another installation.
    WriteSetting("QvxWCfg", OwnPath().c_str());
    if (g_StartHidden)
        g_HideAtFirstTick = true;
    WriteLog("-----Open TandrelView------");

    CTandrelDlg dlg;
    // Switch workers reach the dialog through this pointer (MainDialog in Switching.cpp). The
    // dialog lives on this stack frame, so the pointer is cleared once DoModal returns.
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    // DoModal has already run the whole session, so no message loop is wanted after it.
    return FALSE;
}

int CTandrelApp::ExitInstance()
{
    // The loader thread writes to this object's skin sets, so it is waited for before GDI+ is
    // stopped and the object goes away.
    WaitForSkinPictures();
    StopGdiplus(m_gdiplusToken);
    m_gdiplusToken = 0;
    if (m_hLangResourceDLL) {
        ::FreeLibrary(m_hLangResourceDLL);
        m_hLangResourceDLL = nullptr;
    }
    return CWinApp::ExitInstance();
}

void CTandrelApp::StartSkinPictures()
{
    auto load = [](LPVOID param) -> UINT {
        auto* app = static_cast<CTandrelApp*>(param);
        app->LoadSkinPicture(app->m_Background, "background.jpg");
        app->LoadSkinPicture(app->m_Help, "help.jpg");
        app->LoadSkinPicture(app->m_Main, "main.jpg");
        return 0;
    };
    // Suspended, so m_bAutoDelete can be cleared before the thread has a chance to end. Otherwise
    // its object could delete itself and leave m_pSkinLoader dangling for WaitForSkinPictures.
    m_pSkinLoader = AfxBeginThread(load, this, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    if (!m_pSkinLoader) {  // no thread: load them here
        load(this);
        // m_pSkinLoader stays null on this path and WaitForSkinPictures returns at once, so the
        // picture is handed over here.
        CXPGroupBox::SetPicture(m_Main.bitmap);
        return;
    }
    m_pSkinLoader->m_bAutoDelete = false;
    m_pSkinLoader->ResumeThread();
}

void CTandrelApp::WaitForSkinPictures()
{
    if (!m_pSkinLoader)
        return;
    // Only after this wait is m_Main.bitmap final. With auto-delete off the thread object belongs
    // to this method, and the null pointer left behind makes a second call return at once.
    WaitDispatching(m_pSkinLoader->m_hThread, INFINITE);
    delete m_pSkinLoader;
    m_pSkinLoader = nullptr;
    CXPGroupBox::SetPicture(m_Main.bitmap);
}

void CTandrelApp::LoadSkinPicture(SkinSet& set, const char* file)
{
    // The brushes are made even when the picture is missing, so PaintBackground can still fill.
    // Load each set once: another load would overwrite handles that the destructor has to delete.
    set.whiteBrush = ::CreateSolidBrush(RGB(255, 255, 255));
    set.hollowBrush = static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
    CImage image;
    if (image.Load((GetAppDir() + file).c_str())) {
        set.bitmap = image.Detach();
        set.rawBitmap = set.bitmap;
    }
}

void CTandrelApp::InitUiPackage()
{
    std::string appDir = GetAppDir();
    std::string packageIni = appDir + "IsConfig.ini";
    std::string deviceId;
    if (::GetFileAttributesA(packageIni.c_str()) != INVALID_FILE_ATTRIBUTES) {
        char package[512], id[512];
        // Two steps: UIPackage in [Install] names a section, and that section's DeviceID is the
        // one taken. UIPackage=ABC reads DeviceID from [ABC].
        ReadIniString(packageIni.c_str(), "Install", "UIPackage", "", package, sizeof package);
        if (package[0]) {
            ReadIniString(packageIni.c_str(), package, "DeviceID", "", id, sizeof id);
            deviceId = id;
        }
    }

    // Needs g_InstallName, so CheckSingleInstance sets it before calling here. The key is named
    // after the installation folder, in upper case.
    std::string keyPath = std::string(kTandrelKey) + "\\" + ToUpper(g_InstallName);
    HKEY key;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
        ::RegCloseKey(key);
    } else {
        REGSAM rights = KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY;
        if (::RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, nullptr, 0, rights, nullptr, &key, nullptr) ==
            ERROR_SUCCESS)
            ::RegCloseKey(key);
    }

    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
        char stored[255] = {};
        DWORD size = sizeof stored;
        bool missing = ::RegQueryValueExA(key, "DeviceID", nullptr, nullptr, reinterpret_cast<BYTE*>(stored),
                                          &size) != ERROR_SUCCESS;
        ::RegCloseKey(key);
        if (missing && !deviceId.empty())
            WriteSetting("DeviceID", deviceId.c_str());
    }

    for (const char* subkey : {"ACMProfile", "Profile"}) {
        std::string path = keyPath + "\\" + subkey;
        if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
            ::RegCloseKey(key);
        } else if (::RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                     nullptr) == ERROR_SUCCESS) {
            ::RegCloseKey(key);
        }
    }
}

int CTandrelApp::CheckSingleInstance()
{
    std::string appDir = GetAppDir();
    if (!appDir.empty()) {
        std::string folder = appDir.substr(0, appDir.size() - 1);
        size_t slash = folder.rfind('\\');
        g_InstallName = slash == std::string::npos ? folder : folder.substr(slash + 1);
    }
    InitUiPackage();
    CopySetupFile("SETUP", "SETUP.EXE");
    CopySetupFile("ISSetup", "ISSetup.dll");

    g_SettingsFilePath = appDir + "text.file";
    char text[512];
    // Any text opens the log, even "0".
    ReadIniString(g_SettingsFilePath.c_str(), "WLan Utility", "Debug", "", text, sizeof text);
    if (text[0])
        OpenLogFile();
    ReadIniString(g_SettingsFilePath.c_str(), "WLan Utility", "UIType", "", text, sizeof text);
    if (text[0])
        UIType = std::atoi(text);

    int siblings = CountSiblingInstances();

    char title[255] = {};
    ReadSetting("TandrelTitle", title, kTandrelKey, sizeof title);
    HWND found = nullptr;
    if (title[0]) {
        CopyTextBuffer(title, g_WindowTitle);
        found = ::FindWindowA(nullptr, g_WindowTitle);
    }

    // One pair of siblings is tolerated. With two or more pairs, or with a window found, the mutex
    // is not tried.
    if (!found && siblings <= 1) {
        std::string mutexName = InstanceMutexName(g_WindowTitle, g_InstallName);
        HANDLE mutex = ::CreateMutexA(nullptr, TRUE, mutexName.c_str());
        // Must follow CreateMutexA directly, before another call changes the last error. An
        // existing mutex also yields a handle, which is why it is closed below.
        bool existed = mutex && ::GetLastError() == ERROR_ALREADY_EXISTS;
        if (mutex && !existed) {
            m_instanceMutex = mutex;  // owned for the life of the process
            return 1;
        }
        if (mutex)
            ::CloseHandle(mutex);
        // Without a title no window can be handed over to: this installation already runs.
        if (existed && !g_WindowTitle[0]) {
            WriteLog("-----Tandrel already running------");
            return 0;
        }
    }

    WriteLog("-----FindWindow TandrelTitle------");
    if (!found) {
        // There is no window to hand over to, so this copy starts after the pulse, also when the
        // mutex existed under a title.
        PulseRestart();
        return 1;
    }
    return HandleRunningCopy(found);
}

// A running copy was found: hand the command line over to it.
int CTandrelApp::HandleRunningCopy(HWND found)
{
    const char* cmdLine = m_lpCmdLine ? m_lpCmdLine : "";
    if (!cmdLine[0]) {
        ::ShowWindow(found, UIType == 1 ? SW_HIDE : SW_SHOW);
        ::SetForegroundWindow(found);
        char registered[512] = {};
        ReadSetting("QvxWCfg", registered, kTandrelKey, sizeof registered);
        if (!registered[0])
            return 0;
        std::string own = OwnPath();
        WriteLogText("QvxWCfg->", registered);
        WriteLogText("QvxWlan->", own.c_str());
        // The same path means the running copy is this installation, and it only gets the
        // configuration command below. A different one is asked to quit so that this copy can take
        // its place.
        if (::_stricmp(registered, own.c_str()) != 0) {
            WriteLog("QvxWlan /Q");
            if (StartRegisteredProgramToQuit(registered)) {
                WriteLog("QvxWlan");
                // Our window would carry the same title: wait until the running copy's
                // window is gone, or its "/Q" copy could find ours and end this one.
                ScaledSleep(500);
                // With the 500 ms before it, this waits up to 200 x 50 ms more, 10.5 seconds in
                // all on the time scale; after that this copy starts even if the window is still
                // there.
                for (int i = 0; i < 200 && ::IsWindow(found); ++i)
                    ScaledSleep(50);
                return 1;
            }
            // Not a program of ours: show the running copy as for the same installation.
        }
        WriteLog("-----CONFIG------");
        if (UIType != 1)
            ::PostMessageA(found, WM_COMMAND, ID_TRAY_CONFIG, 0);
        return 0;
    }

    // The text is not empty, so index 1 is at worst the terminating zero, which falls to the
    // default. The first character is not looked at, and the letters are case-sensitive.
    switch (cmdLine[1]) {
    case 'S':
        WriteLog("-----Tandrel /S------");
        // The link is made by the running copy: its OnTimer reads this setting while
        // g_NotifyCompanion is set, and writes it back to "0".
        WriteSetting("DoLinkProfile", "1");
        break;
    case 'H':
        WriteLog("-----Tandrel /H------");
        ::ShowWindow(found, SW_HIDE);
        break;
    case 'Q':
        WriteLog("-----Tandrel /Q------");
        if (HWND window = ::FindWindowA(nullptr, g_WindowTitle))
            ::PostMessageA(window, WM_MYCLOSE, 0, 0);
        else
            PulseRestart();
        break;
    default:
        break;
    }
    return 0;
}

bool CTandrelApp::ReadStartupOptions()
{
    DetectOSVersion();
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof info;
    // 5.1 is Windows XP, so 5.0 (Windows 2000) gives false. When the call fails the flag keeps its
    // earlier value.
    if (::GetVersionExA(&info))
        g_OsAtLeastXP = info.dwMajorVersion > 5 || (info.dwMajorVersion == 5 && info.dwMinorVersion > 0);
    if (g_OsCode < 103)
        g_UiConfigSection = "98UI Config";

    struct Switch {
        const char* name;
        bool* flag;
    };
    const Switch switches[] = {
        {"ERRORMESSAGE", &g_ShowErrorMessages},
        {"ShowAutoProvisionMessage", &g_ShowAutoProvisionMessage},
        {"ShowAidErrorMessage", &g_ShowAidErrorMessage},
        {"AutoProvisionWoPac", &g_AutoProvisionWoPac},
    };
    for (const Switch& s : switches) {
        char value[100] = {};
        ReadSetting(s.name, value, kTandrelKey, sizeof value);
        // An absent or empty setting leaves the flag as it was.
        if (value[0])
            *s.flag = IsSettingOn(value);
    }

    g_StartHidden = false;
    const char* cmdLine = m_lpCmdLine ? m_lpCmdLine : "";
    if (!cmdLine[0])
        return true;
    switch (cmdLine[1]) {
    case 'S':
        WriteLog("QvxWlan /S");
        g_LinkAtStart = true;
        break;
    case 'H':
        WriteLog("QvxWlan /H");
        g_StartHidden = true;
        break;
    case 'E':
        WriteLog("QvxWlan /E");
        g_StartHidden = true;
        break;
    case 'Q':
        WriteLog("QvxWlan /Q");
        return false;  // no running copy to ask: this one simply ends
    default:
        break;
    }

    // The L matched no case above, so this option is compared as a whole, in any letter case.
    if (::_stricmp(cmdLine, "/LogOff") == 0) {
        HKEY key;
        if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kTandrelKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
            ::RegDeleteValueA(key, "CCXData");
            ::RegCloseKey(key);
        }
        g_UserLoggedOff = true;
        if (QV_GetUserLogOff() != 1)
            QV_SetUserLogOff(1);
    }
    return true;
}
