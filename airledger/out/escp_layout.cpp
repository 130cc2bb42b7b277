// The printer emulation (LayoutPass): a carriage position, a row on the form and three
// print modes, moved byte by byte through the stream.
#include "airledger/out/escp_layout.h"

#include "cp437.h"
#include "printer_codes.h"

namespace air::ledger {

namespace {

using namespace lpt;

// The tab stops ESC @ leaves: every 8 columns of 10 per inch, whatever
// pitch is printed later.
constexpr int TabStopUnits = 8 * 12;

// A byte taken as a control code: plain, or with bit 7 set.
bool IsControl(unsigned char b) { return b < 0x20 || (b >= 0x80 && b <= 0x9F); }

class LayoutPass {
public:
    explicit LayoutPass(PrintLayout& out) : out_(out) {}

    void Feed(std::string_view bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            if (b == Del) {
                Skip(i, 1);
            } else if (!IsControl(b)) {
                Print(static_cast<char>(b));
            } else {
                const unsigned char code = b & 0x1F;
                if (code == Esc) {
                    if (i + 1 >= bytes.size()) {
                        Skip(i, 1);
                        break;
                    }
                    Command(i, static_cast<unsigned char>(bytes[i + 1]));
                    ++i;
                } else {
                    Control(i, code);
                }
            }
        }
        // The sheet in the printer counts only when something is on it.
        out_.pages = page_ - (pageHasText_ ? 0 : 1);
    }

private:
    void Control(std::size_t at, unsigned char code) {
        switch (code) {
        case Cr: x_ = 0; break;
        case Lf: NextRow(); break;
        // With no vertical tabs set, VT feeds one line as LF does.
        case Vt: NextRow(); break;
        case Ht: {
            // A stop at or past the right end of the carriage is none.
            const int stop = (x_ / TabStopUnits + 1) * TabStopUnits;
            if (stop < LineUnits) x_ = stop;
            break;
        }
        case Bs:
            // One character of the pitch in force back; never past the left end.
            if (x_ >= CharacterPitch(style_)) x_ -= CharacterPitch(style_);
            break;
        case Ff:
            ++page_;
            pageHasText_ = false;
            row_ = 1;
            x_ = 0;
            style_.doubleWidth = false;
            break;
        case So: style_.doubleWidth = true; break;
        case Dc4: style_.doubleWidth = false; break;
        case Si: style_.condensed = true; break;
        case Dc2: style_.condensed = false; break;
        default: Skip(at, 1); break;
        }
    }

    void Command(std::size_t at, unsigned char command) {
        switch (command) {
        case ResetCommand: style_ = PrintStyle{}; break;
        case ItalicOnCommand: style_.italic = true; break;
        case ItalicOffCommand: style_.italic = false; break;
        default: Skip(at, 2); break;
        }
    }

    void NextRow() {
        x_ = 0;
        style_.doubleWidth = false;
        ++row_;
    }

    void Print(char c) {
        const int pitch = CharacterPitch(style_);
        if (x_ + pitch > LineUnits) {
            ++out_.wrappedLines;
            const PrintStyle keep = style_;
            NextRow();
            style_ = keep;
        }
        // Past the end of the form the printer goes on on the next sheet; a
        // form feed there only ends the sheet already full.
        while (row_ > FormRows) {
            ++page_;
            pageHasText_ = false;
            row_ -= FormRows;
        }
        auto& runs = out_.runs;
        if (runs.empty() || runs.back().page != page_ || runs.back().row != row_ || !(runs.back().style == style_) ||
            runs.back().x + runs.back().Width() != x_) {
            runs.push_back(TextRun{page_, row_, x_, style_, {}});
        }
        runs.back().text.push_back(c);
        x_ += pitch;
        pageHasText_ = true;
    }

    void Skip(std::size_t at, std::size_t count) {
        if (out_.skippedBytes == 0) out_.firstSkippedAt = at;
        out_.skippedBytes += count;
    }

    PrintLayout& out_;
    PrintStyle style_;
    int page_ = 1;
    int row_ = 1;
    int x_ = 0;
    bool pageHasText_ = false;
};

}  // namespace

int CharacterPitch(const PrintStyle& style) {
    const int pitch = style.condensed ? 7 : 12;
    return style.doubleWidth ? 2 * pitch : pitch;
}

PrintLayout LayOutStream(std::string_view bytes) {
    PrintLayout layout;
    LayoutPass(layout).Feed(bytes);
    return layout;
}

std::string DumpLayout(const PrintLayout& layout) {
    std::string out;
    for (const TextRun& r : layout.runs) {
        out += "p" + std::to_string(r.page) + " r" + std::to_string(r.row) + " x" + std::to_string(r.x) + " w" +
               std::to_string(r.Width());
        if (r.style.condensed) out += " condensed";
        if (r.style.doubleWidth) out += " double";
        if (r.style.italic) out += " italic";
        out += " |" + Cp437ToUtf8(r.text) + "|\n";
    }
    return out;
}

}  // namespace air::ledger
