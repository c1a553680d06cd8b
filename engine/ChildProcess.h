// Starting the programs Tandrel hands work to: by full path, never through the search path
// or a shell, hidden, without waiting.
#pragma once

#include <string>

// Runs the program with the command line "<program>" <arguments>, in the folder when one is
// given; false when it did not start.
bool StartHiddenProgram(const std::string& program, const std::string& arguments, const std::string& folder = {});
// The program of that name in the system folder.
std::string SystemProgramPath(const char* name);
// For tests: every later start runs this program in its place with the same command line
// ("" to end it).
void SetChildProgramRedirect(const std::string& program);
