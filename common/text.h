// Small text helpers shared by the programs: fixed-width fields cut and
// filled with blanks the way the log-book's printouts and screens lay them
// out. Texts are byte strings (CP437) unless a name says UTF-8; the UTF-8
// helpers count characters, not bytes, for output meant for a terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace air {

// n blanks.
std::string Blanks(std::size_t n);

// The first n bytes of a text (all of it when shorter).
std::string First(std::string_view text, std::size_t n);

// The last n bytes of a text (all of it when shorter): the right-justified
// field of a number that was given leading blanks first.
std::string Last(std::string_view text, std::size_t n);

// Exactly width bytes: the text cut to width, or filled with blanks after it.
std::string Padded(std::string_view text, std::size_t width);

// The text without its leading and trailing blanks.
std::string Trimmed(std::string_view text);

// The text with its ASCII letters in upper (lower) case and every other
// byte as it is, whatever the locale.
std::string Upper(std::string_view text);
std::string Lower(std::string_view text);

// One or more decimal digits and nothing else.
bool IsDigits(std::string_view text);

// The characters of a UTF-8 text.
std::size_t CharacterCount(std::string_view utf8);

// A UTF-8 text filled with blanks after it (AlignedLeft) or before it
// (AlignedRight) to width characters; a longer text is left whole.
std::string AlignedLeft(std::string_view utf8, std::size_t width);
std::string AlignedRight(std::string_view utf8, std::size_t width);

}  // namespace air
