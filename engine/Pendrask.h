// Bindings of Pendrask.dll, the chip maker's adapter enumeration and device-change library:
// cdecl, undecorated names, imported at load through libPendrask.a made from Pendrask.def.
#pragma once

#include "engine/VendorRecords.h"

#if defined(_WIN32) && !defined(_WIN64)
#define PENDRASKAPI __cdecl
#else
#define PENDRASKAPI
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Number of adapters present (plugged in, enabled or not); called with (0, 0).
int PENDRASKAPI ShowDevice4410(int a, int b);
// The n-th adapter (1-based) as a library-owned PendraskDeviceInfo; zeroed outside 1..count.
void* PENDRASKAPI GetDeviceInfo(int n);
// Evaluates a WM_DEVICECHANGE: *selected := 1 when it concerns nicGuid, then *unplugged
// := 1 for a removal, 0 for an arrival. One byte written to each flag.
QVBOOL PENDRASKAPI EnumDevicesChange(const char* nicGuid, unsigned int event, unsigned long data,
                                     unsigned char* selected, unsigned char* unplugged);

#ifdef __cplusplus
}
#endif
