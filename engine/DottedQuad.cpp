// IPv4 addresses as texts.
#include "engine/DottedQuad.h"

#include <cctype>
#include <cstdio>

std::optional<Quad> ParseQuad(const std::string& text)
{
    Quad q{};
    size_t at = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (at >= text.size() || text[at] != '.')
                return std::nullopt;
            ++at;
        }
        size_t digits = 0;
        int value = 0;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && digits < 3) {
            value = value * 10 + (text[at] - '0');
            ++at;
            ++digits;
        }
        if (digits == 0 || value > 255)
            return std::nullopt;
        q[part] = value;
    }
    if (at != text.size())
        return std::nullopt;
    return q;
}

std::string FormatQuad(const Quad& q)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", q[0], q[1], q[2], q[3]);
    return text;
}
