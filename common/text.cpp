/*
 * Cuts, pads, trims and case-converts text, returning new strings and leaving the input as it was.
 * Widths are bytes, except in the two aligning functions, which measure through CharacterCount so
 * that multi-byte UTF-8 characters still line up.
 */
#include "text.h"

#include <algorithm>

namespace air {

std::string Blanks(std::size_t n) { return std::string(n, ' '); }

std::string First(std::string_view text, std::size_t n) { return std::string(text.substr(0, n)); }

std::string Last(std::string_view text, std::size_t n) {
    // The size test must come first: for 3 bytes and n = 5 the unsigned difference would wrap, and
    // substr would throw.
    return std::string(text.size() <= n ? text : text.substr(text.size() - n));
}

std::string Padded(std::string_view text, std::size_t width) {
    std::string t(text.substr(0, width));
    t.resize(width, ' ');
    return t;
}

std::string Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    // A text of blanks only ends here, since substr would throw on npos. Only the space character
    // counts as a blank; tabs stay.
    if (first == std::string_view::npos) return std::string();
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::size_t CharacterCount(std::string_view utf8) {
    // Every character has exactly one byte that is not a continuation byte.
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string AlignedLeft(std::string_view utf8, std::size_t width) {
    const std::size_t length = CharacterCount(utf8);
    // The comparison guards the unsigned subtraction: a text longer than width would otherwise ask
    // for a huge number of blanks.
    return std::string(utf8) + (length < width ? Blanks(width - length) : std::string());
}

std::string AlignedRight(std::string_view utf8, std::size_t width) {
    const std::size_t length = CharacterCount(utf8);
    return (length < width ? Blanks(width - length) : std::string()) + std::string(utf8);
}

std::string Upper(std::string_view text) {
    std::string u(text);
    for (char& c : u)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return u;
}

std::string Lower(std::string_view text) {
    std::string l(text);
    for (char& c : l)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return l;
}

bool IsDigits(std::string_view text) {
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return !text.empty();
}

}  // namespace air
