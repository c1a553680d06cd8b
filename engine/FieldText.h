// Texts of the fixed-size text fields of records, which may lack their terminator.
// Portable: no Windows header.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

inline std::string FieldText(const char* field, size_t size)
{
    return std::string(field, strnlen(field, size));
}

template <size_t N>
std::string FieldText(const char (&field)[N])
{
    return FieldText(field, N);
}

// Zeroes the field and copies at most size - 1 characters into it.
inline void CopyToField(char* field, size_t size, const std::string& text)
{
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}
