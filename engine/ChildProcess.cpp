// Starting the programs Tandrel hands work to.
#include "engine/ChildProcess.h"

#include "engine/WorkerExit.h"

#include <windows.h>

namespace {
// Returns a reference, so SetChildProgramRedirect writes the same string that StartHiddenProgram
// reads.
std::string& Redirect()
{
    static std::string& redirect = Lasting<std::string>();
    return redirect;
}
}  // namespace

bool StartHiddenProgram(const std::string& program, const std::string& arguments, const std::string& folder)
{
    // A quote inside the path would end the quoted first argument early and turn the rest into
    // arguments.
    if (program.empty() || program.find('"') != std::string::npos)
        return false;
    std::string commandLine = "\"" + program + "\"";
    if (!arguments.empty())
        commandLine += " " + arguments;
    // Only the image changes under a redirect; the command line still names the requested program,
    // so a test can see what was asked for.
    const std::string& runs = Redirect().empty() ? program : Redirect();
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process = {};
    if (!::CreateProcessA(runs.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                          folder.empty() ? nullptr : folder.c_str(), &startup, &process))
        return false;
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return true;
}

std::string SystemProgramPath(const char* name)
{
    char folder[MAX_PATH] = {};
    UINT length = ::GetSystemDirectoryA(folder, sizeof folder);
    // When the buffer is too small the call returns the size it needs, so a length at or above the
    // buffer's means no usable path.
    if (length == 0 || length >= sizeof folder)
        return {};
    return std::string(folder) + "\\" + name;
}

void SetChildProgramRedirect(const std::string& program)
{
    Redirect() = program;
}
