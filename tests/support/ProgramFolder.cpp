// End-to-end test support: program folders, registry keys and started copies.
#include "tests/support/ProgramFolder.h"

#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {
// Together with the process id it makes each folder's name unique, also when one test holds
// several.
std::atomic<int> g_folderCounter{0};

std::string TestBinDir()
{
    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, path, sizeof path);
    char* slash = std::strrchr(path, '\\');
    // Keeps the trailing backslash, so callers can append a file name directly.
    return std::string(path, slash + 1);
}

bool EndsWith(const std::string& s, const char* tail)
{
    size_t n = std::strlen(tail);
    return s.size() >= n && ::_stricmp(s.c_str() + s.size() - n, tail) == 0;
}

// The name must end in a backslash, as the pattern and the child names are appended to it.
// Contents go first, because RemoveDirectoryA takes only an empty folder.
void DeleteTree(const std::string& dir)
{
    WIN32_FIND_DATAA data;
    HANDLE find = ::FindFirstFileA((dir + "*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::string name = data.cFileName;
            // Following these two entries would recurse without end or climb out of the tree.
            if (name == "." || name == "..")
                continue;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                DeleteTree(dir + name + "\\");
            else
                ::DeleteFileA((dir + name).c_str());
        } while (::FindNextFileA(find, &data));
        ::FindClose(find);
    }
    ::RemoveDirectoryA(dir.c_str());
}

// Carries a search through the LPARAM of EnumWindows. FindMatch fills in found and CountOwned
// fills in count, which does not read match.
struct WindowQuery {
    const std::function<bool(HWND)>* match;
    DWORD pid;
    HWND found;
    int count;
};

BOOL CALLBACK FindMatch(HWND hwnd, LPARAM lp)
{
    auto* q = reinterpret_cast<WindowQuery*>(lp);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(hwnd, &owner);
    // A pid of 0 accepts windows of any process.
    if (q->pid && owner != q->pid)
        return TRUE;
    if ((*q->match)(hwnd)) {
        q->found = hwnd;
        // FALSE stops the enumeration, so the first match is the one kept.
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK CountOwned(HWND hwnd, LPARAM lp)
{
    auto* q = reinterpret_cast<WindowQuery*>(lp);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(hwnd, &owner);
    char cls[64] = {};
    ::GetClassNameA(hwnd, cls, sizeof cls);
    // Wine gives every GUI process hidden helper windows; only dialogs count.
    if (owner == q->pid && std::strcmp(cls, "#32770") == 0)
        ++q->count;
    return TRUE;
}
}  // namespace

// A non-empty tag makes a second installation of the same name: it has a folder of its own but the
// same registry key, which it neither clears nor deletes. In process 1234 the first folder for
// "Foo" is "tandrel-e2e-1234-1\Foo\" under the temp path.
ProgramFolder::ProgramFolder(const std::string& installName, const std::string& secondInstallTag)
    : installName_(installName), ownsKey_(secondInstallTag.empty())
{
    char temp[MAX_PATH] = {};
    ::GetTempPathA(sizeof temp, temp);
    root_ = std::string(temp) + "tandrel-e2e-" + std::to_string(::GetCurrentProcessId()) + "-" +
            std::to_string(++g_folderCounter) + (ownsKey_ ? "" : "-" + secondInstallTag) + "\\";
    dir_ = root_ + installName + "\\";
    ::CreateDirectoryA(root_.c_str(), nullptr);
    ::CreateDirectoryA(dir_.c_str(), nullptr);

    std::string bin = TestBinDir();
    WIN32_FIND_DATAA data;
    HANDLE find = ::FindFirstFileA((bin + "*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::string name = data.cFileName;
            // Only these two programs are copied, so the test programs in the same folder stay
            // out.
            bool program = ::_stricmp(name.c_str(), "Tandrel.exe") == 0 || ::_stricmp(name.c_str(), "REVUVOR.exe") == 0;
            bool file = EndsWith(name, ".dll") || EndsWith(name, ".ini") || EndsWith(name, ".jpg") ||
                        EndsWith(name, ".png") || EndsWith(name, ".bmp") || name == "text.file";
            if (program || file)
                ::CopyFileA((bin + name).c_str(), (dir_ + name).c_str(), FALSE);
        } while (::FindNextFileA(find, &data));
        ::FindClose(find);
    }
    // Must follow the copying, since it rewrites the folder's own text.file.
    DropShippedTitle();
    if (ownsKey_)
        ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, KeyPath().c_str());
}

// Copies that a test starts take their window title from the test (the registry setting or
// a settings file of its own), never the shipped one that every folder would share.
void ProgramFolder::DropShippedTitle() const
{
    std::ifstream in(dir_ + "text.file", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // WriteFile opens the same file without sharing, which would fail while this stream still held
    // it.
    in.close();
    std::string kept;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        // A line keeps its newline, and a last line without one ends at the text's end, so the
        // kept lines are copied byte for byte.
        end = end == std::string::npos ? text.size() : end + 1;
        // 13 is the length of "TandrelTitle=", so the whole key with its equals sign has to match
        // at the line's start.
        if (text.compare(at, 13, "TandrelTitle=") != 0)
            kept.append(text, at, end - at);
        at = end;
    }
    WriteFile("text.file", kept);
}

ProgramFolder::~ProgramFolder()
{
    for (HANDLE process : processes_) {
        // Copies still running are ended and waited for before the folder goes, because Windows
        // does not delete the file of a running program. TerminateProcess returns before the
        // process is gone, hence the second wait.
        if (::WaitForSingleObject(process, 0) == WAIT_TIMEOUT) {
            ::TerminateProcess(process, 1);
            ::WaitForSingleObject(process, 5000);
        }
        ::CloseHandle(process);
    }
    if (ownsKey_)
        ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, KeyPath().c_str());
    DeleteTree(dir_);
    ::RemoveDirectoryA(root_.c_str());
}

std::string ProgramFolder::KeyPath() const
{
    std::string upper = installName_;
    for (char& c : upper)
        c = static_cast<char>(::toupper(static_cast<unsigned char>(c)));
    return "Software\\Tandrel\\" + upper;
}

void ProgramFolder::WriteFile(const std::string& name, const std::string& text) const
{
    // CREATE_ALWAYS replaces an existing file, so the text becomes its whole content.
    HANDLE file = ::CreateFileA((dir_ + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    ::CloseHandle(file);
}

void ProgramFolder::SetSetting(const char* name, const char* value) const
{
    HKEY key;
    if (::RegCreateKeyExA(HKEY_LOCAL_MACHINE, KeyPath().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                          nullptr) != ERROR_SUCCESS)
        return;
    ::RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                     static_cast<DWORD>(std::strlen(value) + 1));
    ::RegCloseKey(key);
}

std::string ProgramFolder::Setting(const char* name) const
{
    HKEY key;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, KeyPath().c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "<none>";
    char value[512] = {};
    // One byte is held back, so a value stored without its terminator still ends in the zero that
    // the buffer began with.
    DWORD size = sizeof value - 1;
    LONG rc = ::RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
    ::RegCloseKey(key);
    return rc == ERROR_SUCCESS ? std::string(value) : "<none>";
}

// Gives the new process's handle, or null on failure. The folder keeps the handle and closes it in
// its destructor, so callers must not. The world's name holds only the process id, so copies from
// several folders of one test meet in the same world.
HANDLE ProgramFolder::Start(const std::string& args)
{
    // The copies a test starts share a simulated world of their own.
    ::SetEnvironmentVariableA("TANDREL_SIM_WORLD", ("E2E-" + std::to_string(::GetCurrentProcessId())).c_str());
    std::string commandLine = "\"" + Exe() + "\"" + (args.empty() ? "" : " " + args);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    // CreateProcessA may write to the command line, hence data() on a string of our own. The copy
    // runs with its folder as current directory.
    if (!::CreateProcessA(Exe().c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, dir_.c_str(),
                          &startup, &info))
        return nullptr;
    ::CloseHandle(info.hThread);
    processes_.push_back(info.hProcess);
    return info.hProcess;
}

// On a null result, *process tells the cases apart: null when the start failed, a handle when the
// window did not come in time.
HWND ProgramFolder::StartWithWindow(const std::string& title, HANDLE* process, DWORD timeoutMs)
{
    *process = Start();
    return *process ? WaitForWindow(title, ::GetProcessId(*process), timeoutMs) : nullptr;
}

HWND FindWindowOf(DWORD pid, const std::function<bool(HWND)>& match)
{
    WindowQuery q = {&match, pid, nullptr, 0};
    ::EnumWindows(FindMatch, reinterpret_cast<LPARAM>(&q));
    return q.found;
}

HWND WaitForWindow(const std::string& title, DWORD pid, DWORD timeoutMs)
{
    const std::function<bool(HWND)> titled = [&](HWND hwnd) {
        char text[256] = {};
        ::GetWindowTextA(hwnd, text, sizeof text);
        return title == text;
    };
    // Looks before checking the time, so a timeout of 0 still gives one look. With 50 it looks at
    // 0, 20, 40 and 60 ms.
    for (DWORD waited = 0;; waited += 20) {
        HWND found = FindWindowOf(pid, titled);
        if (found || waited >= timeoutMs)
            return found;
        ::Sleep(20);
    }
}

bool WaitForExit(HANDLE process, DWORD timeoutMs)
{
    // A wait that fails gives false, just as one that times out.
    return ::WaitForSingleObject(process, timeoutMs) == WAIT_OBJECT_0;
}

int CountWindowsOf(DWORD pid)
{
    // CountOwned compares the pid directly, so 0 does not mean any process here as it does in
    // FindWindowOf.
    WindowQuery q = {nullptr, pid, nullptr, 0};
    ::EnumWindows(CountOwned, reinterpret_cast<LPARAM>(&q));
    return q.count;
}
