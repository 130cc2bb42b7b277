// The pieces a logbook page's content stream is written with: numbers in
// the forms the PDF's content has always had (a plain figure with at most
// six decimals, six significant digits past the zeros of a small one, or
// three decimals for a path's points) and the wrapping of the text strings
// and paths at 72 columns.
#pragma once

#include <string>

namespace air::ledger {

// d with six decimals, trailing zeros and point dropped ("26", "6.8",
// "-1.4"); a number below 0.1 keeps six digits after its leading zeros.
void AppendNumber(std::string& out, double d);
// d with three decimals, trailing zeros and point dropped ("817.891").
void AppendPathNumber(std::string& out, double d);

// Writes into a content stream, breaking lines at 72 columns between
// words and never inside a string: a text string or a path goes through
// one of these from the start of its line.
class WrappedWriter {
public:
    explicit WrappedWriter(std::string& out) : out_(out) {}
    void Write(const char* data, std::size_t length);
    void Write(const std::string& s) { Write(s.data(), s.size()); }
    void Write(char c) { Write(&c, 1); }

private:
    enum class State { Delimiter, Word, String, HexString };
    std::string& out_;
    int column_ = 0;
    State state_ = State::Delimiter;
    bool escape_ = false;
    int escapeDigits_ = 0;
};

}  // namespace air::ledger
