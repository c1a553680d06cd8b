// Bindings of Ostrel.dll, the chip maker's IP information library: cdecl, undecorated,
// imported at load through libOstrel.a made from Ostrel.def.
#pragma once

#include "engine/VendorRecords.h"

#if defined(_WIN32) && !defined(_WIN64)
#define OSTRELAPI __cdecl
#else
#define OSTRELAPI
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Fills a zeroed 904-byte OstrelIpRecord for the adapter with that MAC (6 bytes); false
// and the record untouched when no adapter has it.
QVBOOL OSTRELAPI GetIpInformation(const unsigned char* mac, void* record);

#ifdef __cplusplus
}
#endif
