// Dravik beside Wine's own wlanapi.dll, which lacks most of the hosted network: the library
// still loads, and a function that is missing answers ERROR_PROC_NOT_FOUND. The test runs
// itself again from a folder without the stand-ins of the Native Wi-Fi service.
#include "dravik/Frame.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

constexpr char kChildVariable[] = "DRAVIK_BESIDE_WINE";

// Keeps the trailing backslash so that file names can be appended directly. With no backslash in
// the path, npos + 1 wraps to 0 and the result is empty.
std::string ProgramFolder()
{
    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    return folder.substr(0, folder.rfind('\\') + 1);
}

TEST(BesideWine, TheLibraryLoadsAndAMissingFunctionAnswers127)
{
    if (::GetEnvironmentVariableA(kChildVariable, nullptr, 0)) {
        // The child: Wine's wlanapi.dll, not the stand-in.
        char path[MAX_PATH] = {};
        ::GetModuleFileNameA(::GetModuleHandleA("wlanapi.dll"), path, MAX_PATH);
        ASSERT_EQ(std::string(path).find(ProgramFolder()), std::string::npos) << path;
        CHostedNetwork hosted(CWlanClient::kDeferred);
        hosted.Open();
        EXPECT_EQ(hosted.ForceStart(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
        EXPECT_EQ(hosted.LastResult, static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
        hosted.Close();
        HMODULE dll = ::LoadLibraryA("Dravik.dll");
        ASSERT_NE(dll, nullptr);
        EXPECT_NE(::GetProcAddress(dll, "DravikInitializeLib"), nullptr);
        ::FreeLibrary(dll);
        return;
    }
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    // The process id keeps parallel runs out of each other's folder.
    std::string folder = std::string(temp) + "dravik-beside-wine-" + std::to_string(::GetCurrentProcessId()) + "\\";
    ::CreateDirectoryA(folder.c_str(), nullptr);
    const char* files[] = {"dravik_core_tests.exe", "Dravik.dll", "Calvora.dll", "SimWorld.dll"};
    for (const char* f : files)
        ASSERT_TRUE(::CopyFileA((ProgramFolder() + f).c_str(), (folder + f).c_str(), FALSE)) << f;
    std::string command = "\"" + folder + "dravik_core_tests.exe\" --gtest_filter=BesideWine.*";
    // Its output goes to a file: nothing it starts may hold the test's own output open.
    std::string log = folder + "child.log";
    // The TRUE makes the log handle inheritable; without it the child could not write to the log.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE output = ::CreateFileA(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(output, INVALID_HANDLE_VALUE);
    STARTUPINFOA startup{sizeof startup};
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = startup.hStdError = output;
    PROCESS_INFORMATION child{};
    ::SetEnvironmentVariableA(kChildVariable, "1");
    // A null environment means the child gets a copy of the parent's, so the variable is set just
    // before and removed right after. The command line is passed as a writable buffer, as
    // CreateProcess may change it.
    BOOL started = ::CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(),
                                    &startup, &child);
    ::SetEnvironmentVariableA(kChildVariable, nullptr);
    ::CloseHandle(output);
    // Checked only after the variable and the log handle are cleaned up, so a failed start leaves
    // neither behind.
    ASSERT_TRUE(started);
    EXPECT_EQ(::WaitForSingleObject(child.hProcess, 60000), WAIT_OBJECT_0);
    // A start value other than 0 keeps a failed query from passing as success.
    DWORD code = 99;
    ::GetExitCodeProcess(child.hProcess, &code);
    ::CloseHandle(child.hThread);
    ::CloseHandle(child.hProcess);
    // Holds the first 4096 bytes of the log for the failure message; if nothing can be read, the
    // text is cut to empty.
    std::string text(4096, '\0');
    HANDLE in = ::CreateFileA(log.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD read = 0;
    ::ReadFile(in, text.data(), static_cast<DWORD>(text.size()), &read, nullptr);
    ::CloseHandle(in);
    text.resize(read);
    EXPECT_EQ(code, 0u) << "the run beside Wine's wlanapi.dll failed:\n" << text;
    ::DeleteFileA(log.c_str());
    // The files go first, because a folder can be removed only when it is empty.
    for (const char* f : files)
        ::DeleteFileA((folder + f).c_str());
    ::RemoveDirectoryA(folder.c_str());
}

}  // namespace
