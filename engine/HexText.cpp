// Conversions between hexadecimal text, MAC text, dotted addresses and bytes.
#include "engine/HexText.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Converts between text and bytes in the caller's buffers and keeps no state. The hex and address
// conversions work from the end of their input, so short input stays right-aligned and surplus
// leading parts are dropped. HexToBytes takes its digits through HexDigitValue, and HexTextToBytes
// is its natural-order form. A stray character still yields a number and no error, so a caller
// that needs strict input has to check it first.
int HexDigitValue(char ch)
{
    int c = static_cast<unsigned char>(ch);
    if (c >= 'a' && c <= 'z')
        return c - 87;
    if (c >= 'A')
        return c - 55;
    return c - 48;
}

uint8_t* HexToBytes(int outLen, int textLen, uint8_t* out, const char* text, bool fromStart)
{
    if (outLen <= 0)
        return out;
    std::memset(out, 0, static_cast<size_t>(outLen));
    int filled = 0;
    // Takes pairs from the end; an odd first digit stands alone with a high half of 0. "ABC" into
    // 2 bytes gives 0A BC, or BC 0A with fromStart.
    for (int pos = textLen; pos > 0 && filled < outLen; pos -= 2) {
        int low = HexDigitValue(text[pos - 1]);
        int high = pos >= 2 ? HexDigitValue(text[pos - 2]) : 0;
        uint8_t value = static_cast<uint8_t>(high * 16 + low);
        int index = fromStart ? filled : outLen - 1 - filled;
        out[index] = value;
        ++filled;
    }
    return out;
}

uint8_t* HexTextToBytes(const char* text, int outLen, uint8_t* out, int textLen)
{
    return HexToBytes(outLen, textLen, out, text, false);
}

char* BytesToHex(int outLen, const uint8_t* bytes, char* out, int count)
{
    static const char kDigits[] = "0123456789ABCDEF";
    if (outLen < 0)
        return out;
    std::memset(out, '0', static_cast<size_t>(outLen));
    out[outLen] = '\0';
    int pos = outLen;
    // Surplus leading bytes are dropped and an odd outLen keeps a leading '0': bytes 01 2F into 3
    // characters give "02F".
    for (int i = count - 1; i >= 0 && pos >= 2; --i) {
        out[--pos] = kDigits[bytes[i] & 0x0F];
        out[--pos] = kDigits[bytes[i] >> 4];
    }
    return out;
}

void MacToText(const uint8_t mac[6], char out[18])
{
    std::snprintf(out, 18, "%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
}

void ParseDottedAddress(uint8_t out[4], const char* text)
{
    if (!text)
        return;
    size_t len = std::strlen(text);
    for (int index = 3; index >= 0 && len > 0; --index) {
        size_t dot = len;
        while (dot > 0 && text[dot - 1] != '.')
            --dot;
        // Decimal value of text[dot, len), as atoi would read it, kept to 8 bits.
        unsigned value = 0;
        for (size_t i = dot; i < len && text[i] >= '0' && text[i] <= '9'; ++i)
            value = value * 10 + static_cast<unsigned>(text[i] - '0');
        // The cast keeps the low 8 bits, so a part of 300 is stored as 44.
        out[index] = static_cast<uint8_t>(value);
        len = dot > 0 ? dot - 1 : 0;
    }
}

int FormatElapsedSeconds(uint64_t seconds, char* out, size_t size)
{
    unsigned long long hours = seconds / 3600;
    unsigned long long minutes = (seconds / 60) % 60;
    unsigned long long secs = seconds % 60;
    int n = std::snprintf(out, size, "%02llu:%02llu:%02llu", hours, minutes, secs);
    if (n < 0)
        return 0;
    // snprintf returns the length the full text would have, so a cut text is reported as the size
    // - 1 characters really stored.
    return static_cast<size_t>(n) < size ? n : static_cast<int>(size ? size - 1 : 0);
}
