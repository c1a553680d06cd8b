// WPA passphrase-to-PSK derivation: SHA-1, HMAC-SHA1 and PBKDF2 (4096 iterations),
// allocation-free and self-contained.
#pragma once

#include <cstddef>
#include <cstdint>

// SHA-1 result codes.
enum : int
{
    kSha1Success = 0,
    kSha1Null = 1,        // null context or data; also a message longer than 2^64 - 1 bits
    kSha1StateError = 3,  // data added after the digest was produced
};

constexpr size_t kSha1DigestSize = 20;
constexpr size_t kWpaPskOutputSize = 40;  // T1 then T2; the key is the first 32 bytes
constexpr size_t kWpaPskKeySize = 32;
constexpr size_t kMaxPassphraseLength = 63;
constexpr size_t kMaxSsidLength = 32;

struct Sha1Context
{
    uint32_t IntermediateHash[5];
    uint32_t LengthLow;   // message length in bits, low word
    uint32_t LengthHigh;  // message length in bits, high word
    uint16_t MessageBlockIndex;
    uint8_t MessageBlock[64];
    uint32_t Computed;
    uint32_t Corrupted;
};

// Starts a context; 1 for a null context, else 0.
int Sha1Reset(Sha1Context* context);
int Sha1Input(Sha1Context* context, const uint8_t* data, size_t length);
int Sha1Result(Sha1Context* context, uint8_t digest[kSha1DigestSize]);
void Sha1ProcessBlock(Sha1Context* context);
void Sha1PadMessage(Sha1Context* context);

void HmacSha1(const uint8_t* key, size_t keyLength, const uint8_t* text, size_t textLength,
              uint8_t digest[kSha1DigestSize]);

// One PBKDF2-HMAC-SHA1 block F(passphrase, ssid, 4096, index). Returns false and
// writes nothing for an SSID longer than 32 bytes.
bool Pbkdf2Block(uint32_t index, const char* passphrase, size_t passphraseLength,
                 const uint8_t* ssid, size_t ssidLength, uint8_t output[kSha1DigestSize]);

// Writes T1 and T2 (40 bytes) and returns 1; returns 0 and leaves output untouched when
// the passphrase is longer than 63 bytes or the SSID longer than 32.
int DeriveWpaPsk(uint8_t output[kWpaPskOutputSize], const char* passphrase, size_t passphraseLength,
                 const uint8_t* ssid, size_t ssidLength);

// Fills a profile's 32-byte Psk field; false (psk untouched) when the lengths are refused.
bool DeriveProfilePsk(uint8_t psk[kWpaPskKeySize], const char* passphrase, size_t passphraseLength,
                      const uint8_t* ssid, size_t ssidLength);

// Compression engine behind the key loop. Auto takes the CPU's SHA instructions when
// present; Hardware falls back to Portable on a CPU without them.
enum class Sha1Engine
{
    Auto,
    Portable,
    Hardware,
};

bool Sha1HardwareAvailable();
int DeriveWpaPskWith(Sha1Engine engine, uint8_t output[kWpaPskOutputSize], const char* passphrase,
                     size_t passphraseLength, const uint8_t* ssid, size_t ssidLength);
