// Bindings of Vimbury.dll, the chip maker's Internet Connection Sharing library: six
// functions imported by ordinal (no names) and two by name, cdecl, through libVimbury.a
// made from Vimbury.def.
#pragma once

#include "engine/VendorRecords.h"

#if defined(_WIN32) && !defined(_WIN64)
#define VIMBURYAPI __cdecl
#else
#define VIMBURYAPI
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Ordinal 1: the computer's connections except the adapter's own, at most 10 entries.
QVBOOL VIMBURYAPI VimburyOrd1(const char* adapter, IcsConnectionEntry* entries, int* count, int uiType);
// Ordinal 2: sharing of publicSide toward adapterSide on (1) or off (0).
QVBOOL VIMBURYAPI VimburyOrd2(int enable, const char* adapterSide, const char* publicSide);
// Ordinal 3: the current sharing; one byte to *sharing, 50 and 128 bytes of names.
QVBOOL VIMBURYAPI VimburyOrd3(unsigned char* sharing, char* adapterSide, char* publicSide);
// Ordinal 4: the name of the public connection shared now ("" without sharing).
int VIMBURYAPI VimburyOrd4(char* name, int size);
// Ordinal 5: records the shared public connection's name.
int VIMBURYAPI VimburyOrd5(const char* name);
// Ordinal 7: ends all sharing.
int VIMBURYAPI VimburyOrd7(void);
// True when sharing can be configured now.
QVBOOL VIMBURYAPI CheckICS(void);
// The fastest connected connection's name (128 bytes); info (32 bytes) is zeroed.
QVBOOL VIMBURYAPI Get_Hi_Speed_Adapter(void* info, char* name);

#ifdef __cplusplus
}
#endif
