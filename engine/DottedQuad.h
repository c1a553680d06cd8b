// IPv4 addresses as texts: four decimal numbers 0-255 joined by dots. Portable.
#pragma once

#include <array>
#include <optional>
#include <string>

using Quad = std::array<int, 4>;

// The four numbers, or none when the text holds anything else (blanks, signs, a fifth part).
std::optional<Quad> ParseQuad(const std::string& text);
std::string FormatQuad(const Quad& q);
