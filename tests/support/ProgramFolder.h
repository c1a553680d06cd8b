// End-to-end test support: a program folder of its own per test (Tandrel.exe with its
// files and libraries), a clean per-install registry key, and the copies it starts.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

class ProgramFolder {
public:
    // Makes <temp>\tandrel-e2e-<pid>-<n>\<installName>\ from the test program's folder and
    // starts with a clean per-install key. A second installation of the same name (a
    // tag given) shares the key of the first and leaves it as it is.
    explicit ProgramFolder(const std::string& installName, const std::string& secondInstallTag = "");
    ~ProgramFolder();
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    const std::string& Dir() const { return dir_; }          // with a trailing backslash
    std::string Exe() const { return dir_ + "Tandrel.exe"; }
    const std::string& InstallName() const { return installName_; }
    std::string KeyPath() const;                              // HKLM per-install key

    void WriteFile(const std::string& name, const std::string& text) const;
    void SetSetting(const char* name, const char* value) const;       // REG_SZ in the per-install key
    std::string Setting(const char* name) const;                      // "<none>" when missing

    // Starts Tandrel.exe with the arguments; the handle is closed by the destructor.
    HANDLE Start(const std::string& args = "");
    // Starts it and waits for its window of that title: the window, or null (then *process
    // may still hold the started copy).
    HWND StartWithWindow(const std::string& title, HANDLE* process, DWORD timeoutMs = 30000);

private:
    void DropShippedTitle() const;
    std::string root_, dir_, installName_;
    bool ownsKey_;
    std::vector<HANDLE> processes_;
};

// The first top-level window of the process (any process when pid is 0) that match takes.
HWND FindWindowOf(DWORD pid, const std::function<bool(HWND)>& match);
// The first visible-or-not top-level window with the title that the process owns (any
// process when pid is 0), waiting up to timeoutMs.
HWND WaitForWindow(const std::string& title, DWORD pid, DWORD timeoutMs = 15000);
// True when the process ended within the time.
bool WaitForExit(HANDLE process, DWORD timeoutMs = 15000);
// Number of top-level windows the process owns.
int CountWindowsOf(DWORD pid);
