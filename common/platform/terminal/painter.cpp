// Painting by difference. Two ideas keep the byte count low: the terminal's
// attributes are left as the last cell needed them (nothing is reset at the
// end of a frame), and blanks that show the same background count as alike
// whatever their foreground.
#define NCURSES_WIDECHAR 1
#include "platform/terminal/painter.h"

#include <curses.h>

#include <charconv>
#include <cstring>
#include <cwchar>
#include <optional>
#include <utility>

#include "cp437.h"

// Last: it defines a macro for every terminfo capability name.
#include <term.h>

namespace air {

namespace {

constexpr std::array<int, 8> kDosToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

bool Flag(const char* name) { return tigetflag(name) > 0; }

// The bytes tiparm gives for a string that only pushes its parameters and
// prints them in decimal (%p1, %p2, %d; %i adding one to both; %% a percent
// sign), the form of an ANSI terminal's cursor moves, worked out without
// its parsing and printf; nothing for any other string.
std::optional<std::string> PlainParam(const std::string& cap, int a, int b, bool second) {
    int param[2] = {a, b};
    int stack[4];
    int depth = 0;
    std::string out;
    for (std::size_t i = 0; i < cap.size(); ++i) {
        if (cap[i] != '%') {
            out += cap[i];
            continue;
        }
        if (++i == cap.size()) return std::nullopt;
        const char op = cap[i];
        if (op == '%') {
            out += '%';
        } else if (op == 'i') {
            ++param[0];
            ++param[1];
        } else if (op == 'p' && i + 1 < cap.size() && (cap[i + 1] == '1' || (cap[i + 1] == '2' && second))) {
            if (depth == 4) return std::nullopt;
            stack[depth++] = param[cap[++i] - '1'];
        } else if (op == 'd' && depth > 0) {
            char digits[16];
            const auto end = std::to_chars(digits, digits + sizeof digits, stack[--depth]).ptr;
            out.append(digits, end);
        } else {
            return std::nullopt;
        }
    }
    return out;
}

// Whether tiparm keeps something of the string between calls: its static
// variables, set with %P and read with %g, named A to Z.
bool KeepsVariables(const std::string& cap) {
    for (std::size_t i = 0; i + 2 < cap.size(); ++i)
        if (cap[i] == '%' && (cap[i + 1] == 'P' || cap[i + 1] == 'g') && cap[i + 2] >= 'A' && cap[i + 2] <= 'Z')
            return true;
    return false;
}

// Without UTF-8: the vt100 line-drawing letter for a CP437 byte, or 0.
char AcsLetter(std::uint8_t b) {
    switch (b) {
    // clang-format off
    case 176: case 177: case 178: return 'a';  // shades: checkerboard
    case 219: case 220: case 221: case 222: case 223: case 254: return '0';  // blocks
    case 179: case 186: return 'x';
    case 196: case 205: return 'q';
    case 218: case 201: case 213: case 214: return 'l';
    case 191: case 187: case 184: case 183: return 'k';
    case 192: case 200: case 212: case 211: return 'm';
    case 217: case 188: case 190: case 189: return 'j';
    case 195: case 204: case 198: case 199: return 't';
    case 180: case 185: case 181: case 182: return 'u';
    case 194: case 203: case 209: case 210: return 'w';
    case 193: case 202: case 207: case 208: return 'v';
    case 197: case 206: case 215: case 216: return 'n';
    // clang-format on
    case 4: return '`';
    case 7:
    case 249:
    case 250: return '~';
    case 248: return 'f';
    case 241: return 'g';
    case 243: return 'y';
    case 242: return 'z';
    case 227: return '{';
    case 24: return '-';
    case 25: return '.';
    case 26: return '+';
    case 27: return ',';
    default: return 0;
    }
}

// What stands in for a line-drawing letter the terminal does not have.
char AcsFallback(char letter) {
    switch (letter) {
    case 'q': return '-';
    case 'x': return '|';
    case 'a':
    case '0': return '#';
    case '~': return 'o';
    case 'f': return '\'';
    case 'g': return '#';
    case 'y': return '<';
    case 'z': return '>';
    case '{': return '*';
    case '-': return '^';
    case '.': return 'v';
    case ',': return '<';
    default: return '+';  // corners, tees, crossing, arrows right, diamond
    }
}

// An ASCII stand-in for the rest of the code page.
char AsciiStandIn(std::uint8_t b) {
    if (b >= 32 && b < 127) return static_cast<char>(b);
    static const char kHigh[] =  // 128-175
        "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--?\?!<>";
    static const char kGreek[] =  // 224-255
        "aBGpSsutFOOd8fen=+><()/~o..vn2# ";
    if (b >= 128 && b < 176) return kHigh[b - 128];
    if (b >= 224) return kGreek[b - 224];
    switch (b) {
    case 16: return '>';
    case 17: return '<';
    case 18: return '|';
    case 22: return '-';
    case 29: return '-';
    case 30: return '^';
    case 31: return 'v';
    case 127: return '^';
    case 0: return ' ';
    default: return '*';
    }
}

bool Blank(std::uint8_t ch) { return ch == ' ' || ch == 0 || ch == 255; }

constexpr std::uint8_t kFullBlock = 219;

}  // namespace

std::string TerminfoString(const char* name) {
    const char* s = tigetstr(name);
    if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
    std::string out;
    for (std::size_t i = 0; s[i] != '\0'; ++i) {
        if (s[i] == '$' && s[i + 1] == '<') {
            if (const char* end = std::strchr(s + i, '>')) {
                i = static_cast<std::size_t>(end - s);
                continue;
            }
        }
        out.push_back(s[i]);
    }
    return out;
}

TerminalCaps TerminalCaps::FromTerminfo(bool utf8) {
    TerminalCaps c;
    c.cup = TerminfoString("cup");
    c.hpa = TerminfoString("hpa");
    c.vpa = TerminfoString("vpa");
    c.cuf = TerminfoString("cuf");
    c.cuf1 = TerminfoString("cuf1");
    c.cub = TerminfoString("cub");
    c.cub1 = TerminfoString("cub1");
    c.cuu1 = TerminfoString("cuu1");
    c.cud1 = TerminfoString("cud1");
    c.cr = TerminfoString("cr");
    c.ind = TerminfoString("ind");
    c.ich = TerminfoString("ich");
    c.ich1 = TerminfoString("ich1");
    c.smir = TerminfoString("smir");
    c.rmir = TerminfoString("rmir");
    c.clear = TerminfoString("clear");
    c.sgr0 = TerminfoString("sgr0");
    c.bold = TerminfoString("bold");
    c.blink = TerminfoString("blink");
    c.rev = TerminfoString("rev");
    c.setaf = TerminfoString("setaf");
    c.setab = TerminfoString("setab");
    c.civis = TerminfoString("civis");
    c.cnorm = TerminfoString("cnorm");
    c.cvvis = TerminfoString("cvvis");
    c.ss = TerminfoString("Ss");
    c.se = TerminfoString("Se");
    c.smacs = TerminfoString("smacs");
    c.rmacs = TerminfoString("rmacs");
    c.acsc = TerminfoString("acsc");
    c.smam = TerminfoString("smam");
    c.rmam = TerminfoString("rmam");
    const int colors = tigetnum("colors");
    c.colors = (colors > 0 && !c.setaf.empty() && !c.setab.empty()) ? colors : 0;
    c.autoMargins = Flag("am");
    c.newlineGlitch = Flag("xenl");
    c.backColorErase = Flag("bce");
    c.utf8 = utf8;
    return c;
}

CursorLook LookOf(const TextScreen& s) {
    if (!s.CursorVisible()) return CursorLook::Hidden;
    const int first = s.CursorFirstScan();
    const int last = s.CursorLastScan();
    if (first >= 32) return CursorLook::Hidden;
    const bool tall = last < first || last - first + 1 >= 4;
    if (!tall) return CursorLook::Underline;
    return first <= 1 ? CursorLook::SteadyBlock : CursorLook::BlinkingBlock;
}

Painter::Painter(TerminalCaps caps) : caps_(std::move(caps)) {
    for (std::size_t i = 0; i + 1 < caps_.acsc.size(); i += 2) {
        const auto from = static_cast<unsigned char>(caps_.acsc[i]);
        if (from < acsMap_.size()) acsMap_[from] = caps_.acsc[i + 1];
    }
    const bool acs = !caps_.smacs.empty() && !caps_.rmacs.empty();
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        std::string& g = glyphs_[static_cast<std::size_t>(b)];
        if (caps_.utf8) {
            char32_t cp = Cp437Glyph(byte);
            // A glyph the locale takes for other than one cell would shift
            // the rest of the row.
            if (wcwidth(static_cast<wchar_t>(cp)) != 1) cp = U'?';
            AppendUtf8(g, cp);
            continue;
        }
        const char letter = AcsLetter(byte);
        if (letter != 0 && acs && acsMap_[static_cast<unsigned char>(letter)] != 0) {
            g = std::string(1, acsMap_[static_cast<unsigned char>(letter)]);
            glyphAcs_[static_cast<std::size_t>(b)] = true;
        } else if (byte == kFullBlock) {
            g = " ";
            glyphReverse_[static_cast<std::size_t>(b)] = true;
        } else {
            g = std::string(1, letter != 0 ? AcsFallback(letter) : AsciiStandIn(byte));
        }
    }
}

void Painter::SetSize(int rows, int cols) {
    rows_ = rows;
    cols_ = cols;
}

void Painter::Invalidate() {
    valid_ = false;
    curRow_ = curCol_ = -1;
    style_ = Style{};
    acsOn_ = -1;
    look_ = CursorLook::Unknown;
}

bool Painter::Alike(const Cell& a, const Cell& b) const {
    if (Blank(a.ch) && Blank(b.ch)) return a.bg == b.bg && (caps_.colors > 0 || (a.fg & 8) == (b.fg & 8));
    return a == b;
}

Painter::Style Painter::StyleFor(const Cell& cell) const {
    const int fg = cell.fg & 15;
    const int bg = cell.bg & 7;
    Style s;
    s.known = true;
    s.blink = (cell.fg & 16) != 0;
    if (caps_.colors >= 16) {
        s.fg = kDosToAnsi[static_cast<std::size_t>(fg & 7)] + (fg & 8);
        s.bg = kDosToAnsi[static_cast<std::size_t>(bg)];
    } else if (caps_.colors >= 8) {
        s.fg = kDosToAnsi[static_cast<std::size_t>(fg & 7)];
        s.bg = kDosToAnsi[static_cast<std::size_t>(bg)];
        s.bold = (fg & 8) != 0;
    } else {
        s.rev = bg != 0;
        s.bold = (fg & 8) != 0;
    }
    if (glyphReverse_[cell.ch]) s.rev = !s.rev;
    return s;
}

void Painter::SetStyle(std::string& out, const Style& want) {
    Style& have = style_;
    const bool dropAttribute =
        !have.known || (have.bold && !want.bold) || (have.blink && !want.blink) || (have.rev && !want.rev);
    if (dropAttribute) {
        out += caps_.sgr0;
        have = Style{};
        have.known = true;
        // sgr0 may also leave the line-drawing set (xterm's does, st's
        // does not): known only when it holds rmacs.
        acsOn_ = SgrLeavesAcs() ? 0 : -1;
    }
    if (want.bold && !have.bold) out += caps_.bold;
    if (want.blink && !have.blink) out += caps_.blink;
    if (want.rev && !have.rev) out += caps_.rev;
    if (caps_.colors > 0) {
        if (want.fg != have.fg) out += Param(caps_.setaf, want.fg);
        if (want.bg != have.bg) out += Param(caps_.setab, want.bg);
    }
    have = want;
}

bool Painter::SgrLeavesAcs() const { return !caps_.rmacs.empty() && caps_.sgr0.find(caps_.rmacs) != std::string::npos; }

void Painter::SetCharset(std::string& out, bool acs) {
    if (caps_.utf8) return;  // one character set: nothing to switch
    const int want = acs ? 1 : 0;
    if (acsOn_ == want) return;
    if (acs) {
        out += caps_.smacs;
    } else if (acsOn_ != 0 && !caps_.smacs.empty()) {
        out += caps_.rmacs;
    }
    acsOn_ = want;
}

// A frame moves the cursor and changes colours hundreds of times, and
// tiparm parses the string and prints its numbers every time: the plain
// strings of cursor moves are worked out here, the others (colours with
// their conditions) once for each set of numbers.
const std::string& Painter::Param(const std::string& cap, int a, int b) {
    static const std::string none;
    if (cap.empty()) return none;
    if (auto plain = PlainParam(cap, a, b, b != NoSecond)) {
        uncached_ = std::move(*plain);
        return uncached_;
    }
    const auto key = std::make_tuple(&cap, a, b);
    if (const auto it = params_.find(key); it != params_.end()) return it->second;
    std::string bytes = b == NoSecond ? tiparm(cap.c_str(), a) : tiparm(cap.c_str(), a, b);
    if (KeepsVariables(cap)) {
        uncached_ = std::move(bytes);
        return uncached_;
    }
    return params_.emplace(key, std::move(bytes)).first->second;
}

void Painter::MoveTo(std::string& out, int row, int col) {
    if (row == curRow_ && col == curCol_) return;
    std::string best = Param(caps_.cup, row, col);
    auto consider = [&best](std::string s) {
        if (!s.empty() && s.size() < best.size()) best = std::move(s);
    };
    const bool known = curRow_ >= 0 && curCol_ >= 0;
    if (known && row == curRow_) {
        const int d = col - curCol_;
        if (d == 1) consider(caps_.cuf1);
        if (d == -1) consider(caps_.cub1);
        if (col == 0) consider(caps_.cr);
        consider(Param(caps_.hpa, col));
        if (d > 1) consider(Param(caps_.cuf, d));
        if (d < -1) consider(Param(caps_.cub, -d));
    } else if (known && col == curCol_) {
        if (row == curRow_ - 1) consider(caps_.cuu1);
        // cud1 is often a line feed, which moves straight down here: the
        // terminal's output is not translated (no carriage return added).
        if (row == curRow_ + 1) consider(caps_.cud1);
        consider(Param(caps_.vpa, row));
    } else if (known && col == 0 && !caps_.vpa.empty()) {
        consider(caps_.cr + Param(caps_.vpa, row));
    }
    out += best;
    curRow_ = row;
    curCol_ = col;
}

void Painter::PutGlyph(std::string& out, const Cell& cell) {
    SetStyle(out, StyleFor(cell));
    SetCharset(out, glyphAcs_[cell.ch]);
    out += glyphs_[cell.ch];
}

void Painter::PutCell(std::string& out, int row, int col, const Cell& cell) {
    const bool lastCell = row == rows_ - 1 && col == cols_ - 1;
    const bool wouldScroll = lastCell && caps_.autoMargins && !caps_.newlineGlitch;
    if (wouldScroll && (caps_.rmam.empty() || caps_.smam.empty())) return;  // cannot be written safely
    MoveTo(out, row, col);
    if (wouldScroll) out += caps_.rmam;
    PutGlyph(out, cell);
    if (wouldScroll) out += caps_.smam;
    if (col + 1 >= cols_) {
        curRow_ = curCol_ = -1;  // at the margin: where it stands depends on the terminal
    } else {
        ++curCol_;
    }
}

// A terminal that scrolls when its last cell is written and cannot turn
// its margins off can still be given that cell: the last character goes
// into the column before, and the one that belongs there is inserted in
// front of it, pushing it into place.
bool Painter::CanInsertLast() const {
    return caps_.autoMargins && !caps_.newlineGlitch && (caps_.rmam.empty() || caps_.smam.empty()) && cols_ >= 2 &&
           (!caps_.ich1.empty() || !caps_.ich.empty() || (!caps_.smir.empty() && !caps_.rmir.empty()));
}

void Painter::PutLastByInsert(std::string& out, const TextScreen& screen, int row) {
    const int col = cols_ - 1;
    const Cell& last = screen.At(row + 1, col + 1);
    const Cell& before = screen.At(row + 1, col);
    MoveTo(out, row, col - 1);
    PutGlyph(out, last);
    curCol_ = col;
    MoveTo(out, row, col - 1);
    SetStyle(out, StyleFor(before));
    SetCharset(out, glyphAcs_[before.ch]);
    if (!caps_.ich1.empty()) {
        out += caps_.ich1 + glyphs_[before.ch];
    } else if (!caps_.ich.empty()) {
        out += Param(caps_.ich, 1) + glyphs_[before.ch];
    } else {
        out += caps_.smir + glyphs_[before.ch] + caps_.rmir;
    }
    // The insertion leaves the cursor on the last column with no wrap
    // pending.
    curCol_ = col;
    shown_[static_cast<std::size_t>(row * TextScreen::Cols + col - 1)] = before;
}

// A few unchanged cells between the cursor and the next changed one are
// written again when that is shorter than moving over them and needs no
// change of attributes (a word gap in a text, one cell of a separator).
void Painter::RewriteGap(std::string& out, const TextScreen& screen, int row, int col) {
    if (row != curRow_ || curCol_ < 0 || col <= curCol_ || col - curCol_ > 4) return;
    std::string gap;
    for (int c = curCol_; c < col; ++c) {
        const Cell& cell = screen.At(row + 1, c + 1);
        const Style s = StyleFor(cell);
        const bool sameLook = s.fg == style_.fg && s.bg == style_.bg && s.blink == style_.blink &&
                              s.bold == style_.bold && s.rev == style_.rev;
        if (!style_.known || !sameLook || glyphAcs_[cell.ch] != (acsOn_ == 1)) return;
        gap += glyphs_[cell.ch];
    }
    std::string move;
    const int r = curRow_, c0 = curCol_;
    MoveTo(move, row, col);
    curRow_ = r;
    curCol_ = c0;
    if (gap.size() > move.size()) return;
    out += gap;
    curCol_ = col;
}

std::string Painter::GlyphBytes(std::uint8_t ch) { return glyphs_[ch]; }

void Painter::SetCursor(std::string& out, const TextScreen& screen) {
    const CursorLook look = LookOf(screen);
    if (look != CursorLook::Hidden) MoveTo(out, screen.Row() - 1, std::min(screen.Col(), TextScreen::Cols) - 1);
    if (look == look_) return;
    const bool shapes = !caps_.ss.empty();
    const bool wasShown = look_ != CursorLook::Hidden && look_ != CursorLook::Unknown;
    auto block = [](CursorLook l) { return l == CursorLook::SteadyBlock || l == CursorLook::BlinkingBlock; };
    if (look == CursorLook::Hidden) {
        out += caps_.civis;
    } else if (shapes) {
        // cnorm shows the cursor on every type (some cvvis only change its
        // look); the shape follows.
        if (!wasShown) out += caps_.cnorm;
        out += Param(caps_.ss, static_cast<int>(look));
    } else if (!block(look)) {
        out += caps_.cnorm;  // shown, and back to the normal look
    } else if (!wasShown || !block(look_)) {
        // No shapes: a block is the "very visible" cursor.
        if (!wasShown) out += caps_.cnorm;
        out += caps_.cvvis;
    }
    look_ = look;
}

std::string Painter::CursorOnly(const TextScreen& screen) {
    if (!valid_) return Frame(screen);
    std::string out;
    SetCursor(out, screen);
    return out;
}

std::string Painter::Frame(const TextScreen& screen) {
    std::string out;
    if (!valid_) {
        // Clear in the model's blank colours where the terminal fills with
        // the colour set (bce); elsewhere every cell is drawn.
        const Cell blank{' ', 7, 0};
        if (caps_.backColorErase) {
            style_ = Style{};
            SetStyle(out, StyleFor(blank));
        } else {
            out += caps_.sgr0;
            style_ = Style{};
            style_.known = true;
            acsOn_ = SgrLeavesAcs() ? 0 : -1;
        }
        out += caps_.clear;
        curRow_ = curCol_ = 0;
        shown_.fill(caps_.backColorErase ? blank : Cell{0, 0xFF, 0xFF});
        valid_ = true;
    }
    for (int r = 0; r < TextScreen::Rows; ++r) {
        for (int c = 0; c < TextScreen::Cols; ++c) {
            const Cell& cell = screen.At(r + 1, c + 1);
            Cell& old = shown_[static_cast<std::size_t>(r * TextScreen::Cols + c)];
            if (Alike(cell, old)) continue;
            if (r == rows_ - 1 && c == cols_ - 1 && CanInsertLast()) {
                PutLastByInsert(out, screen, r);
                old = cell;
                continue;
            }
            RewriteGap(out, screen, r, c);
            PutCell(out, r, c, cell);
            old = cell;
        }
    }
    SetCursor(out, screen);
    return out;
}

}  // namespace air
