// The Windows version code and name that the rest of the program tests (g_OsCode).
// Portable: the classification takes the version record's numbers, not the record.
#pragma once

#include <cstdint>

struct OsVersionNumbers {
    uint32_t platformId;  // 1 Windows 95 family, 2 NT family, 3 CE
    uint32_t major;
    uint32_t minor;
    uint32_t build;       // only the low 16 bits count
};

struct OsVersionClass {
    int code;             // 0 unknown, 1-7 Windows 95 family, 101-110 NT family, 201 CE
    const char* name;
};

// Code and name for a version; 64-bit matters from Windows 2003 on.
OsVersionClass ClassifyOsVersion(const OsVersionNumbers& v, bool is64Bit);

// Codes 104 to 110 carry the version record's service-pack text.
inline bool OsCodeHasServicePack(int code) { return code >= 104 && code <= 110; }
