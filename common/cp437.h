// Code page 437 as the PC showed it: every one of the 256 byte values is a
// glyph (control codes included: 16 is a right-pointing triangle, 179 a
// vertical bar). Data stays in CP437 bytes; Unicode is used only at the
// terminal, so no byte of a data file can ever reach the terminal raw.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace air {

// The Unicode glyph shown for a CP437 byte (0 shows as a blank).
char32_t Cp437Glyph(std::uint8_t byte);
// The CP437 byte for a typed Unicode character, if the code page has it.
std::optional<std::uint8_t> Cp437FromUnicode(char32_t cp);
// Whole texts, for dumps and for the terminal.
std::string Cp437ToUtf8(std::string_view bytes);
// The same into `out` (what it held is replaced; its room is kept).
void Cp437ToUtf8Into(std::string_view bytes, std::string& out);
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace air
