// Conversions between hexadecimal text, MAC text, dotted addresses and bytes, and the
// elapsed-time text. Portable: no Windows header, so the same code builds natively.
#pragma once

#include <cstddef>
#include <cstdint>

// Value of one hexadecimal digit as the program has always read it: 'a'..'z' from 10,
// 'A' and up from 10, anything below 'A' from '0'. No character is rejected.
int HexDigitValue(char c);

// Hex text to bytes, right-aligned (natural order) or, with fromStart, filled from the
// first byte in reversed pair order. The output is zeroed first; returns the output.
uint8_t* HexToBytes(int outLen, int textLen, uint8_t* out, const char* text, bool fromStart);
uint8_t* HexTextToBytes(const char* text, int outLen, uint8_t* out, int textLen);

// Bytes to upper-case hex, right-aligned in outLen characters padded with '0'; the
// terminator goes to out[outLen], so out holds outLen + 1 bytes. Returns the output.
char* BytesToHex(int outLen, const uint8_t* bytes, char* out, int count);

// "XX:XX:XX:XX:XX:XX" in an 18-byte buffer.
void MacToText(const uint8_t mac[6], char out[18]);

// "192.168.159.1" into 4 bytes, parts taken from the right; bytes that the text has no
// part for keep their value.
void ParseDottedAddress(uint8_t out[4], const char* text);

// "%02llu:%02llu:%02llu" hours (not limited), minutes, seconds; returns the length.
int FormatElapsedSeconds(uint64_t seconds, char* out, size_t size);
