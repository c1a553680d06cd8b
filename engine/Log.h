// The log file "Tandrel.LOG" in the program folder, on when the settings file asks for it.
#pragma once

#include <string>

// Switches logging on with "<program folder>Tandrel.LOG"; 1 on, 0 when the file cannot
// be opened. A file over 51200 bytes is emptied first.
int OpenLogFile();
int OpenLogFileAt(const std::string& path);

int WriteLog(const char* message);                                        // "<<<*** m ***>>>"
int WriteLogText(const char* label, const char* text);                    // "label = text"
int WriteLogValue(const char* label, long value);                         // "label = value"
int WriteLogPair(const char* label, const char* second, long value);      // "label -> second= value"

constexpr unsigned long kLogTrimSize = 51200;
