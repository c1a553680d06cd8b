// The names of the codes the library hands to its caller: result codes, service discovery
// statuses and Wi-Fi P2P statuses. Portable: constant tables of 128-byte text slots.
#pragma once

#include <cstdint>

namespace dravik {

constexpr int kCodeNameSize = 128;

// The name of a code, or null when the code has none.
const char* ErrorCodeName(uint32_t code);
const char* SDErrorCodeName(uint32_t code);
const char* StatusCodeName(uint32_t code);

}  // namespace dravik
