// The key table and the byte-at-a-time matcher. Every key is described once
// by its four PC codes (plain, Shift, Ctrl, Alt); the terminal forms are
// templates over the xterm modifier number (1 + Shift 1 + Alt 2 + Ctrl 4), so
// "ESC [ 1 ; 5 D" and rxvt's "ESC O d" both come out as the PC's Ctrl-Left.
// Sequences that are not in the table are swallowed whole, never typed into
// the program as loose characters.
#include "platform/terminal/key_decoder.h"

#include <array>
#include <cwchar>
#include <utility>

#include "cp437.h"

namespace air {

namespace {

constexpr char kEsc = '\x1b';

// A key's scan codes as the PC keyboard gave them plain and with Shift, Ctrl
// and Alt. Shifted cursor keys were the plain keys on the PC.
struct PcKey {
    std::uint8_t plain, shift, ctrl, alt;
};

constexpr PcKey kUp{72, 72, 141, 152};
constexpr PcKey kDown{80, 80, 145, 160};
constexpr PcKey kRight{77, 77, 116, 157};
constexpr PcKey kLeft{75, 75, 115, 155};
constexpr PcKey kHome{71, 71, 119, 151};
constexpr PcKey kEnd{79, 79, 117, 159};
constexpr PcKey kPgUp{73, 73, 132, 153};
constexpr PcKey kPgDn{81, 81, 118, 161};
constexpr PcKey kIns{82, 82, 146, 162};
constexpr PcKey kDel{83, 83, 147, 163};

constexpr PcKey FunctionKey(int n) {  // F1 to F12
    if (n <= 10) {
        const int i = n - 1;
        return PcKey{static_cast<std::uint8_t>(59 + i), static_cast<std::uint8_t>(84 + i),
                     static_cast<std::uint8_t>(94 + i), static_cast<std::uint8_t>(104 + i)};
    }
    const int i = n - 11;
    return PcKey{static_cast<std::uint8_t>(133 + i), static_cast<std::uint8_t>(135 + i),
                 static_cast<std::uint8_t>(137 + i), static_cast<std::uint8_t>(139 + i)};
}

// The PC code for an xterm modifier number 1-8. The PC keyboard had one code
// per key and state; with several modifiers held Alt wins, then Ctrl.
Key Modified(const PcKey& k, int modifier) {
    const int bits = modifier - 1;
    if (bits & 2) return Key::Extended(k.alt);
    if (bits & 4) return Key::Extended(k.ctrl);
    if (bits & 1) return Key::Extended(k.shift);
    return Key::Extended(k.plain);
}

constexpr std::array<PcKey, 10> kNavigationKeys = {kUp, kDown, kRight, kLeft, kHome, kEnd, kPgUp, kPgDn, kIns, kDel};

// The Alt form of an extended key, for the "Esc before the sequence" way
// (rxvt) of sending Alt with a key.
Key WithAlt(Key key) {
    if (!key.IsExtended()) return key;
    for (const PcKey& k : kNavigationKeys)
        if (key.scan == k.plain || key.scan == k.ctrl) return Key::Extended(k.alt);
    for (int n = 1; n <= 12; ++n) {
        const PcKey k = FunctionKey(n);
        if (key.scan == k.plain || key.scan == k.shift || key.scan == k.ctrl) return Key::Extended(k.alt);
    }
    return key;
}

// "ESC [ n ~" keys of xterm, rxvt, screen, tmux and the Linux console.
struct TildeKey {
    int number;
    PcKey key;
};
// clang-format off
const std::array<TildeKey, 20> kTildeKeys = {{
    {1, kHome},  {2, kIns},  {3, kDel},  {4, kEnd},
    {5, kPgUp},  {6, kPgDn}, {7, kHome}, {8, kEnd},
    {11, FunctionKey(1)},  {12, FunctionKey(2)},  {13, FunctionKey(3)},
    {14, FunctionKey(4)},  {15, FunctionKey(5)},  {17, FunctionKey(6)},
    {18, FunctionKey(7)},  {19, FunctionKey(8)},  {20, FunctionKey(9)},
    {21, FunctionKey(10)}, {23, FunctionKey(11)}, {24, FunctionKey(12)},
}};
// clang-format on

// Keys whose xterm form ends in a letter: "ESC [ A", "ESC O A", "ESC [ 1 ; 5 A".
struct LetterKey {
    char final;
    PcKey key;
    bool csiPlain;  // also sent unmodified as "ESC [ x"
};
// clang-format off
const std::array<LetterKey, 10> kLetterKeys = {{
    {'A', kUp, true},    {'B', kDown, true},  {'C', kRight, true}, {'D', kLeft, true},
    {'H', kHome, true},  {'F', kEnd, true},
    {'P', FunctionKey(1), false}, {'Q', FunctionKey(2), false},
    {'R', FunctionKey(3), false}, {'S', FunctionKey(4), false},
}};
// clang-format on

// Alt with a character key (sent as Esc and the character) on the PC.
std::optional<std::uint8_t> AltScanFor(std::uint8_t c) {
    static constexpr std::string_view kRows[] = {"qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
    static constexpr std::uint8_t kFirst[] = {16, 30, 43};
    if (c >= 'A' && c <= 'Z') c = static_cast<std::uint8_t>(c - 'A' + 'a');
    for (std::size_t r = 0; r < 3; ++r) {
        const auto pos = kRows[r].find(static_cast<char>(c));
        if (pos != std::string_view::npos) return static_cast<std::uint8_t>(kFirst[r] + pos);
    }
    if (c >= '1' && c <= '9') return static_cast<std::uint8_t>(120 + (c - '1'));
    if (c == '0') return 129;
    if (c == '-') return 130;
    if (c == '=') return 131;
    return std::nullopt;
}

}  // namespace

KeyDecoder::KeyDecoder() {
    auto add = [this](std::string s, Key k) { table_.emplace(std::move(s), k); };
    const std::string csi = "\x1b[";
    const std::string ss3 = "\x1bO";

    for (const LetterKey& lk : kLetterKeys) {
        add(ss3 + lk.final, Key::Extended(lk.key.plain));
        if (lk.csiPlain) add(csi + lk.final, Key::Extended(lk.key.plain));
        for (int m = 2; m <= 8; ++m) add(csi + "1;" + std::to_string(m) + lk.final, Modified(lk.key, m));
    }
    for (const TildeKey& tk : kTildeKeys) {
        const std::string n = csi + std::to_string(tk.number);
        add(n + "~", Key::Extended(tk.key.plain));
        for (int m = 2; m <= 8; ++m) add(n + ";" + std::to_string(m) + "~", Modified(tk.key, m));
        // rxvt: "^" Ctrl, "$" Shift, "@" Ctrl-Shift.
        add(n + "^", Key::Extended(tk.key.ctrl));
        add(n + "$", Key::Extended(tk.key.shift));
        add(n + "@", Key::Extended(tk.key.ctrl));
    }
    // rxvt's shifted ("ESC [ a") and Ctrl ("ESC O a") cursor keys.
    const std::array<std::pair<char, PcKey>, 4> rxvtArrows = {{{'a', kUp}, {'b', kDown}, {'c', kRight}, {'d', kLeft}}};
    for (const auto& [c, k] : rxvtArrows) {
        add(csi + c, Key::Extended(k.shift));
        add(ss3 + c, Key::Extended(k.ctrl));
    }
    add(csi + "Z", Key::Extended(scan::ShiftTab));
    // The Linux console's F1 to F5.
    for (int i = 0; i < 5; ++i) add(csi + "[" + static_cast<char>('A' + i), Key::Extended(FunctionKey(i + 1).plain));
    // The numeric keypad in application mode sends its characters as SS3.
    add(ss3 + "M", Key::Char(ch::Enter));
    for (char d = '0'; d <= '9'; ++d)
        add(ss3 + static_cast<char>('p' + (d - '0')), Key::Char(static_cast<std::uint8_t>(d)));
    const std::array<std::pair<char, char>, 7> keypad = {
        {{'j', '*'}, {'k', '+'}, {'l', ','}, {'m', '-'}, {'n', '.'}, {'o', '/'}, {'X', '='}}};
    for (const auto& [c, out] : keypad) add(ss3 + c, Key::Char(static_cast<std::uint8_t>(out)));
}

bool KeyDecoder::AddSequence(std::string_view bytes, Key key) {
    if (bytes.size() < 2 || bytes[0] != kEsc || bytes[1] == kEsc) return false;
    std::string s(bytes);
    auto it = table_.lower_bound(s);
    // A known sequence that equals or extends this one...
    if (it != table_.end() && it->first.compare(0, s.size(), s) == 0) return false;
    // ...or a known sequence that this one extends.
    for (std::size_t len = 2; len < s.size(); ++len)
        if (table_.count(s.substr(0, len))) return false;
    table_.emplace(std::move(s), key);
    return true;
}

KeyDecoder::Match KeyDecoder::Lookup(std::string_view s, Key& key) const {
    auto it = table_.lower_bound(std::string(s));
    if (it == table_.end()) return Match::None;
    if (it->first == s) {
        key = it->second;
        return Match::Exact;  // no entry extends another, so this is final
    }
    if (it->first.compare(0, s.size(), s) == 0) return Match::Prefix;
    return Match::None;
}

void KeyDecoder::Reset() {
    seq_.clear();
    utf8Left_ = 0;
    utf8Code_ = 0;
    mbState_ = std::mbstate_t{};
}

std::optional<int> KeyDecoder::TakeCursorStyle() { return std::exchange(cursorStyle_, std::nullopt); }

// Bytes taken afresh, as if they had just arrived.
void KeyDecoder::Refeed(std::string bytes, std::vector<Key>& out) {
    for (const char c : bytes) {
        if (!seq_.empty()) {
            seq_.push_back(c);
            Step(out);
        } else {
            FeedPlain(static_cast<std::uint8_t>(c), out);
        }
    }
}

// The terminal's answer to the cursor style request: "ESC P 1 $ r N SP q
// ESC \" (a valid request; "ESC P 0 $ r ESC \" says it is not known). It is
// held until its end and then read; "ESC P" followed by anything else was
// Alt-P and what came after it. Returns whether seq_ was such an answer.
bool KeyDecoder::StepReply(std::vector<Key>& out) {
    if (seq_.size() < 2 || seq_[1] != 'P') return false;
    constexpr std::size_t kLongest = 32;  // nothing asked for is longer
    if (seq_.size() == 2) return true;
    if (seq_[2] != '0' && seq_[2] != '1') {
        std::string rest = seq_.substr(2);
        seq_.clear();
        EmitAltChar('P', out);
        Refeed(std::move(rest), out);
        return true;
    }
    const std::string_view s(seq_);
    if (s.size() > kLongest) {
        seq_.clear();  // not an answer this program asked for
        return true;
    }
    if (s.size() < 4 || s.substr(s.size() - 2) != "\x1b\\") return true;
    constexpr std::string_view kHead = "\x1bP1$r", kTail = " q\x1b\\";
    if (s.size() == kHead.size() + 1 + kTail.size() && s.substr(0, kHead.size()) == kHead &&
        s.substr(kHead.size() + 1) == kTail && s[kHead.size()] >= '0' && s[kHead.size()] <= '6')
        cursorStyle_ = s[kHead.size()] - '0';
    seq_.clear();
    return true;
}

std::vector<Key> KeyDecoder::Feed(std::uint8_t byte) {
    std::vector<Key> out;
    if (!seq_.empty()) {
        seq_.push_back(static_cast<char>(byte));
        Step(out);
    } else {
        FeedPlain(byte, out);
    }
    return out;
}

std::vector<Key> KeyDecoder::Timeout() {
    std::vector<Key> out;
    if (seq_.size() >= 2 && seq_[1] == kEsc) {
        out.push_back(Key::Char(ch::Esc));
        seq_.erase(0, 1);
    }
    if (seq_.size() == 1) {
        out.push_back(Key::Char(ch::Esc));
    } else if (seq_.size() == 2) {
        EmitAltChar(static_cast<std::uint8_t>(seq_[1]), out);  // Alt-[ or Alt-O
    }
    // Anything longer is the start of a sequence whose end never came.
    seq_.clear();
    return out;
}

void KeyDecoder::EmitAltChar(std::uint8_t c, std::vector<Key>& out) {
    if (auto s = AltScanFor(c)) out.push_back(Key::Extended(*s));
}

// seq_ holds Esc and at least one more byte; its last byte just arrived.
void KeyDecoder::Step(std::vector<Key>& out) {
    if (StepReply(out)) return;
    const bool meta = seq_.size() >= 2 && seq_[1] == kEsc;
    const std::string_view s = meta ? std::string_view(seq_).substr(1) : std::string_view(seq_);
    if (s.size() == 1) return;  // "Esc Esc": the second may lead a sequence
    const auto b = static_cast<std::uint8_t>(seq_.back());

    Key key;
    switch (Lookup(s, key)) {
    case Match::Exact:
        out.push_back(meta ? WithAlt(key) : key);
        seq_.clear();
        return;
    case Match::Prefix: return;
    case Match::None: break;
    }

    if (s.size() == 2) {
        if (meta) {
            // "Esc Esc x": a lone Esc, then Esc x.
            out.push_back(Key::Char(ch::Esc));
            seq_.erase(0, 1);
            Step(out);
            return;
        }
        seq_.clear();
        if (b >= 0x20 && b < 0x7f) {
            EmitAltChar(b, out);  // Esc and a character: Alt with it
        } else {
            out.push_back(Key::Char(ch::Esc));  // Esc, then a control key
            FeedPlain(b, out);
        }
        return;
    }

    // An unknown sequence: only "ESC [" and "ESC O" have longer entries.
    const bool csi = s[1] == '[';
    if (csi && b >= 0x20 && b <= 0x3f) return;  // parameters: wait for the final byte
    seq_.clear();
    if (b >= 0x20 && b <= 0x7e) return;  // its final byte: the key is dropped
    FeedPlain(b, out);                   // broken off by a control byte: take it afresh
}

void KeyDecoder::FeedPlain(std::uint8_t byte, std::vector<Key>& out) {
    if (!utf8_ && !std::mbsinit(&mbState_)) {
        FeedLocale(byte, out);  // the rest of a character of several bytes
        return;
    }
    if (utf8Left_ > 0) {
        if (byte >= 0x80 && byte <= 0xbf) {
            FeedUtf8(byte, out);
            return;
        }
        utf8Left_ = 0;  // a broken character is dropped
    }
    if (byte == static_cast<std::uint8_t>(kEsc)) {
        seq_.assign(1, kEsc);
        return;
    }
    if (byte == 0) return;  // Ctrl-Space: no PC character
    if (byte == 10 || byte == 13) {
        out.push_back(Key::Char(ch::Enter));
        return;
    }
    if (byte == 8 || byte == 127) {
        out.push_back(Key::Char(ch::Backspace));
        return;
    }
    if (byte < 0x80) {
        out.push_back(Key::Char(byte));
        return;
    }
    if (!utf8_) {
        FeedLocale(byte, out);
        return;
    }
    if (byte >= 0xc2 && byte <= 0xdf) {
        utf8Left_ = 1;
        utf8Min_ = 0x80;
        utf8Code_ = byte & 0x1fu;
    } else if (byte >= 0xe0 && byte <= 0xef) {
        utf8Left_ = 2;
        utf8Min_ = 0x800;
        utf8Code_ = byte & 0x0fu;
    } else if (byte >= 0xf0 && byte <= 0xf4) {
        utf8Left_ = 3;
        utf8Min_ = 0x10000;
        utf8Code_ = byte & 0x07u;
    }
    // Other bytes cannot start a UTF-8 character and are dropped.
}

void KeyDecoder::FeedUtf8(std::uint8_t byte, std::vector<Key>& out) {
    utf8Code_ = (utf8Code_ << 6) | (byte & 0x3fu);
    if (--utf8Left_ > 0) return;
    const char32_t cp = utf8Code_;
    // Overlong forms and surrogates are not characters.
    if (cp < utf8Min_ || (cp >= 0xd800 && cp <= 0xdfff) || cp > 0x10ffff) return;
    if (auto b = Cp437FromUnicode(cp)) out.push_back(Key::Char(*b));
}

// A byte of a character in the locale's own character set.
void KeyDecoder::FeedLocale(std::uint8_t byte, std::vector<Key>& out) {
    wchar_t wc = 0;
    const char c = static_cast<char>(byte);
    const std::size_t n = std::mbrtowc(&wc, &c, 1, &mbState_);
    if (n == static_cast<std::size_t>(-2)) return;  // more bytes to come
    if (n == static_cast<std::size_t>(-1)) {
        mbState_ = std::mbstate_t{};  // not a character of this set: dropped
        return;
    }
    if (auto b = Cp437FromUnicode(static_cast<char32_t>(wc))) out.push_back(Key::Char(*b));
}

namespace {

const std::map<std::string, Key, std::less<>>& CapabilityTable() {
    static const auto* table = [] {
        auto* t = new std::map<std::string, Key, std::less<>>();
        auto add = [t](std::string name, Key k) { t->emplace(std::move(name), k); };
        // clang-format off
        const std::array<std::pair<const char*, PcKey>, 10> plain = {{
            {"kcuu1", kUp}, {"kcud1", kDown}, {"kcuf1", kRight}, {"kcub1", kLeft},
            {"khome", kHome}, {"kend", kEnd}, {"kpp", kPgUp}, {"knp", kPgDn},
            {"kich1", kIns}, {"kdch1", kDel},
        }};
        // clang-format on
        for (const auto& [name, k] : plain) add(name, Key::Extended(k.plain));
        // Shift-Up and Shift-Down of standard terminfo (scroll keys).
        add("kri", Key::Extended(kUp.shift));
        add("kind", Key::Extended(kDown.shift));
        // Shifted keys (standard terminfo names such as kLFT, and ncurses'
        // kUP/kDN), then ncurses' extended names: base name and modifier.
        // clang-format off
        const std::array<std::pair<const char*, PcKey>, 10> extended = {{
            {"kUP", kUp}, {"kDN", kDown}, {"kRIT", kRight}, {"kLFT", kLeft},
            {"kHOM", kHome}, {"kEND", kEnd}, {"kPRV", kPgUp}, {"kNXT", kPgDn},
            {"kIC", kIns}, {"kDC", kDel},
        }};
        // clang-format on
        for (const auto& [name, k] : extended) {
            add(name, Key::Extended(k.shift));
            for (int m = 3; m <= 8; ++m) add(name + std::to_string(m), Modified(k, m));
        }
        // Function keys: F13-F24 are Shift, F25-F36 Ctrl, F37-F48 Ctrl-Shift,
        // F49-F60 Alt, F61-F63 Alt-Shift with F1 onwards.
        for (int n = 1; n <= 63; ++n) {
            const int base = (n - 1) % 12 + 1;
            const int group = (n - 1) / 12;
            const PcKey k = FunctionKey(base);
            const std::uint8_t codes[] = {k.plain, k.shift, k.ctrl, k.ctrl, k.alt, k.alt};
            add("kf" + std::to_string(n), Key::Extended(codes[group]));
        }
        add("kcbt", Key::Extended(scan::ShiftTab));
        add("kent", Key::Char(ch::Enter));
        add("kbs", Key::Char(ch::Backspace));
        // The keypad's corners and centre as cursor keys.
        add("ka1", Key::Extended(kHome.plain));
        add("ka3", Key::Extended(kPgUp.plain));
        add("kc1", Key::Extended(kEnd.plain));
        add("kc3", Key::Extended(kPgDn.plain));
        return t;
    }();
    return *table;
}

}  // namespace

std::optional<Key> KeyFromCapabilityName(std::string_view name) {
    const auto& t = CapabilityTable();
    auto it = t.find(name);
    if (it == t.end()) return std::nullopt;
    return it->second;
}

const std::vector<std::string>& KeyCapabilityNames() {
    static const auto* names = [] {
        auto* v = new std::vector<std::string>();
        for (const auto& [name, key] : CapabilityTable()) v->push_back(name);
        return v;
    }();
    return *names;
}

}  // namespace air
