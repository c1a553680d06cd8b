// WPS in the library, the part that start and shut-down use: the PIN check, a new PIN, the
// position of a port's adapter in the driver-access library's list, and the binding of that
// library's WPS engine to the adapter.
#pragma once

#include "dravik/Frame.h"

// The port whose adapter WpsBindAdapter bound last.
extern GUID gWpsBoundPort;

// Eight digits whose last is the WPS checksum digit.
bool WpsCheckPin(const char* pin);
// A PIN from the driver-access library (at most eight characters and a NUL reach pin).
void P2PGeneratePin(char pin[9]);
// "New PIN": the fixed test PIN in test mode, else a generated one.
void P2PNewPin(char pin[9]);
bool P2PCalvoraGetAdapterIndex(DWORD* index, const GUID& port);
bool WpsBindAdapter(const char pin[9], const GUID& port);
