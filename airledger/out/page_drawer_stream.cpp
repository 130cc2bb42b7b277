// Number forms and line wrapping of the logbook pages' content streams.
#include "airledger/out/page_drawer_stream.h"

#include <charconv>
#include <cmath>

namespace air::ledger {

namespace {

// Compared by value, so the answer does not hang on the C locale; the range from tab to carriage
// return takes in newline, vertical tab and form feed.
bool IsSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Drops the trailing zeros of a fixed-point figure, and its point when
// nothing is left after it.
void AppendTrimmed(std::string& out, const char* begin, const char* end) {
    const char* point = begin;
    while (point < end && *point != '.') ++point;
    // Zeros are dropped only after a point, so 100 stays 100, while 12.500000 becomes 12.5 and
    // 3.000000 becomes 3.
    if (point < end) {
        while (end > point + 1 && end[-1] == '0') --end;
        if (end == point + 1) end = point;
    }
    out.append(begin, end);
}

}  // namespace

// Writes up to six decimals, or for magnitudes below 0.1 about six significant digits, so that
// small scales and offsets keep their precision. std::to_chars gives a '.' in any locale, as PDF
// needs.
void AppendNumber(std::string& out, double d) {
    if (d == 0.0) d = 0.0;  // no sign on a negative zero
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed, 6);
    if (std::fabs(d) < 0.1) {
        // Six significant digits after the zeros that follow the point,
        // found from the figure with 18 decimals.
        r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed, 18);
        const char* p = buf;
        if (*p == '-' || *p == '+') ++p;
        while (IsDigit(static_cast<unsigned char>(*p))) ++p;
        if (*p == '.') ++p;
        int zeros = 0;
        while (p < r.ptr && *p++ == '0') ++zeros;
        // For 0.00123456789 two zeros are counted, so eight decimals are written: 0.00123457. From
        // twelve zeros on the 18 decimals stand; zero itself comes this way and is trimmed to 0.
        if (zeros + 6 < 18) r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed, zeros + 6);
    }
    AppendTrimmed(out, buf, r.ptr);
}

// Path coordinates get three decimals at most: 12.3456 is written 12.346, and 12.5 stays 12.5.
void AppendPathNumber(std::string& out, double d) {
    if (d == 0.0) d = 0.0;
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed, 3);
    AppendTrimmed(out, buf, r.ptr);
}

// State, column and escape progress live in the writer, so a token may be spread over several
// calls, as FlushGlyphs does with a string's parenthesis and its codes.
void WrappedWriter::Write(const char* data, std::size_t length) {
    constexpr int MaxColumn = 72;
    while (length > 0) {
        std::size_t count = 0;
        switch (state_) {
        case State::Word:
            while (count < length) {
                const auto c = static_cast<unsigned char>(data[count]);
                // The delimiter is left unread for the next pass. That pass may follow one that
                // took no bytes, but the changed state keeps the loop moving.
                if (IsSpace(c) || c == '<' || c == '(') {
                    state_ = State::Delimiter;
                    break;
                }
                ++count;
                ++column_;
            }
            out_.append(data, count);
            break;
        case State::HexString: {
            bool newline = false;
            while (count < length) {
                const char c = data[count++];
                ++column_;
                if (c == '>') {
                    state_ = State::Delimiter;
                    break;
                }
                if (column_ > MaxColumn) {
                    newline = true;
                    break;
                }
            }
            out_.append(data, count);
            // A break is harmless here, since PDF ignores white space inside a hex string.
            if (newline) {
                out_ += '\n';
                column_ = 0;
            }
            break;
        }
        case State::String:
            // A PDF string is never broken: only its end and its
            // escapes are looked for.
            while (count < length) {
                const auto c = static_cast<unsigned char>(data[count++]);
                ++column_;
                if (!escape_) {
                    if (c == ')') {
                        state_ = State::Delimiter;
                        break;
                    }
                    // The byte after a backslash must not end the string, as in \). An octal
                    // escape such as \200 lasts until its third digit.
                    if (c == '\\') {
                        escape_ = true;
                        escapeDigits_ = 0;
                    }
                } else if (!IsDigit(c) || ++escapeDigits_ == 3) {
                    escape_ = false;
                }
            }
            out_.append(data, count);
            break;
        case State::Delimiter: {
            const auto c = static_cast<unsigned char>(data[0]);
            count = 1;
            ++column_;
            if (c == '\n' || column_ >= MaxColumn) {
                out_ += '\n';
                column_ = 0;
            } else if (c == '<') {
                state_ = State::HexString;
            } else if (c == '(') {
                state_ = State::String;
            } else if (!IsSpace(c)) {
                state_ = State::Word;
            }
            // A newline in the input was already written as the break above, so copying it too
            // would leave an empty line.
            if (c != '\n') out_ += static_cast<char>(c);
            break;
        }
        }
        data += count;
        length -= count;
    }
}

}  // namespace air::ledger
