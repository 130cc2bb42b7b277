// The key decoder against what terminals really send: one table of byte
// sequences and the PC keys they must become (xterm, vt100, rxvt, the Linux
// console, modifier expansions, UTF-8 text, Esc on its own and before other
// bytes), and the terminfo name mapping.
#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace air {
namespace {

Key X(std::uint8_t scan) { return Key::Extended(scan); }
Key C(std::uint8_t c) { return Key::Char(c); }

std::string Show(const std::vector<Key>& keys) {
    std::string s;
    for (const Key& k : keys) {
        if (!s.empty()) s += ' ';
        s += k.IsExtended() ? "0+" + std::to_string(k.scan) : std::to_string(k.ch);
    }
    return "[" + s + "]";
}

// Feeds the bytes one at a time; the decoder is then told the escape delay
// ran out, as the console does when nothing more arrives.
std::vector<Key> Decode(KeyDecoder& d, const std::string& bytes) {
    std::vector<Key> out;
    for (char b : bytes) {
        auto keys = d.Feed(static_cast<std::uint8_t>(b));
        out.insert(out.end(), keys.begin(), keys.end());
    }
    auto rest = d.Timeout();
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

struct Case {
    const char* what;
    std::string bytes;
    std::vector<Key> keys;
};

// clang-format off
const std::vector<Case> kCases = {
    // Cursor keys, normal and application mode.
    {"up", "\x1b[A", {X(72)}},
    {"down", "\x1b[B", {X(80)}},
    {"right", "\x1b[C", {X(77)}},
    {"left", "\x1b[D", {X(75)}},
    {"up ss3", "\x1bOA", {X(72)}},
    {"down ss3", "\x1bOB", {X(80)}},
    {"right ss3", "\x1bOC", {X(77)}},
    {"left ss3", "\x1bOD", {X(75)}},
    // Home and End in all their forms.
    {"home xterm", "\x1b[H", {X(71)}},
    {"home ss3", "\x1bOH", {X(71)}},
    {"home vt220", "\x1b[1~", {X(71)}},
    {"home rxvt", "\x1b[7~", {X(71)}},
    {"end xterm", "\x1b[F", {X(79)}},
    {"end ss3", "\x1bOF", {X(79)}},
    {"end vt220", "\x1b[4~", {X(79)}},
    {"end rxvt", "\x1b[8~", {X(79)}},
    {"ins", "\x1b[2~", {X(82)}},
    {"del", "\x1b[3~", {X(83)}},
    {"pgup", "\x1b[5~", {X(73)}},
    {"pgdn", "\x1b[6~", {X(81)}},
    // Function keys.
    {"f1 ss3", "\x1bOP", {X(59)}},
    {"f2 ss3", "\x1bOQ", {X(60)}},
    {"f3 ss3", "\x1bOR", {X(61)}},
    {"f4 ss3", "\x1bOS", {X(62)}},
    {"f1 vt220", "\x1b[11~", {X(59)}},
    {"f2 vt220", "\x1b[12~", {X(60)}},
    {"f3 vt220", "\x1b[13~", {X(61)}},
    {"f5", "\x1b[15~", {X(63)}},
    {"f6", "\x1b[17~", {X(64)}},
    {"f10", "\x1b[21~", {X(68)}},
    {"f11", "\x1b[23~", {X(133)}},
    {"f12", "\x1b[24~", {X(134)}},
    {"f1 linux", "\x1b[[A", {X(59)}},
    {"f3 linux", "\x1b[[C", {X(61)}},
    {"f5 linux", "\x1b[[E", {X(63)}},
    // Modifiers, xterm style: 2 Shift, 3 Alt, 5 Ctrl, and combinations.
    {"shift-left", "\x1b[1;2D", {X(75)}},
    {"alt-left", "\x1b[1;3D", {X(155)}},
    {"alt-shift-left", "\x1b[1;4D", {X(155)}},
    {"ctrl-left", "\x1b[1;5D", {X(115)}},
    {"ctrl-shift-left", "\x1b[1;6D", {X(115)}},
    {"ctrl-alt-left", "\x1b[1;7D", {X(155)}},
    {"ctrl-alt-shift-left", "\x1b[1;8D", {X(155)}},
    {"ctrl-right", "\x1b[1;5C", {X(116)}},
    {"ctrl-up", "\x1b[1;5A", {X(141)}},
    {"ctrl-down", "\x1b[1;5B", {X(145)}},
    {"ctrl-home", "\x1b[1;5H", {X(119)}},
    {"ctrl-end", "\x1b[1;5F", {X(117)}},
    {"ctrl-home tilde", "\x1b[1;5~", {X(119)}},
    {"ctrl-end tilde", "\x1b[4;5~", {X(117)}},
    {"ctrl-pgup", "\x1b[5;5~", {X(132)}},
    {"ctrl-pgdn", "\x1b[6;5~", {X(118)}},
    {"shift-ins", "\x1b[2;2~", {X(82)}},
    {"alt-f1", "\x1b[1;3P", {X(104)}},
    {"alt-f2", "\x1b[1;3Q", {X(105)}},
    {"shift-f1", "\x1b[1;2P", {X(84)}},
    {"ctrl-f1", "\x1b[1;5P", {X(94)}},
    {"alt-f5", "\x1b[15;3~", {X(108)}},
    {"alt-f10", "\x1b[21;3~", {X(113)}},
    {"ctrl-f12", "\x1b[24;5~", {X(138)}},
    {"shift-tab", "\x1b[Z", {X(15)}},
    // rxvt's own forms.
    {"rxvt ctrl-left", "\x1bOd", {X(115)}},
    {"rxvt ctrl-right", "\x1bOc", {X(116)}},
    {"rxvt ctrl-up", "\x1bOa", {X(141)}},
    {"rxvt shift-left", "\x1b[d", {X(75)}},
    {"rxvt ctrl-home", "\x1b[7^", {X(119)}},
    {"rxvt ctrl-end", "\x1b[8^", {X(117)}},
    {"rxvt shift-home", "\x1b[7$", {X(71)}},
    {"rxvt ctrl-shift-home", "\x1b[7@", {X(119)}},
    {"rxvt ctrl-f1", "\x1b[11^", {X(94)}},
    {"rxvt alt-f1 (meta prefix)", "\x1b\x1b[11~", {X(104)}},
    {"rxvt alt-left (meta prefix)", "\x1b\x1b[D", {X(155)}},
    // Application keypad.
    {"keypad enter", "\x1bOM", {C(13)}},
    {"keypad digits", "\x1bOp\x1bOy", {C('0'), C('9')}},
    {"keypad point and minus", "\x1bOn\x1bOm", {C('.'), C('-')}},
    // Single bytes.
    {"enter", "\r", {C(13)}},
    {"line feed is enter", "\n", {C(13)}},
    {"tab", "\t", {C(9)}},
    {"backspace ^H", "\x08", {C(8)}},
    {"backspace DEL", "\x7f", {C(8)}},
    {"ctrl-c stays a byte", "\x03", {C(3)}},
    {"other control bytes", "\x01\x0b\x1a\x1c\x1f", {C(1), C(11), C(26), C(28), C(31)}},
    {"nul dropped", std::string("a\0b", 3), {C('a'), C('b')}},
    {"printable", "Az ~,.", {C('A'), C('z'), C(' '), C('~'), C(','), C('.')}},
    // UTF-8 typed text becomes CP437.
    {"e acute", "\xc3\xa9", {C(130)}},
    {"medium shade (3 bytes)", "\xe2\x96\x92", {C(177)}},
    {"box corner (3 bytes)", "\xe2\x95\x94", {C(201)}},
    {"pound and sharp s", "\xc2\xa3\xc3\x9f", {C(156), C(225)}},
    {"unmapped dropped", "a\xe2\x82\xac" "b", {C('a'), C('b')}},
    {"4-byte unmapped dropped", "\xf0\x9f\x98\x80x", {C('x')}},
    {"broken utf-8 dropped", "\xc3" "a\xa9" "b", {C('a'), C('b')}},
    {"overlong dropped", "\xc1\xa9\xe0\x83\xa9z", {C('z')}},
    // Esc alone, and Esc before bytes that start no sequence.
    {"lone esc", "\x1b", {C(27)}},
    {"two escs", "\x1b\x1b", {C(27), C(27)}},
    {"esc then letter is alt", "\x1bx", {X(45)}},
    {"esc then digit is alt", "\x1b" "1", {X(120)}},
    {"esc then comma is alt", "\x1b,", {X(51)}},
    {"esc then unmapped char", "\x1b!", {}},
    {"esc then enter", "\x1b\r", {C(27), C(13)}},
    {"esc then backspace", "\x1b\x7f", {C(27), C(8)}},
    {"esc then utf-8", "\x1b\xc3\xa9", {C(27), C(130)}},
    {"esc esc letter", "\x1b\x1bq", {C(27), X(16)}},
    {"esc [ alone is alt-[", "\x1b[", {X(26)}},
    {"esc O alone is alt-O", "\x1bO", {X(24)}},
    {"sequence then esc", "\x1b[D\x1b", {X(75), C(27)}},
    // Unknown sequences vanish whole instead of typing "[1;2Y".
    {"unknown csi", "\x1b[1;2Ya", {C('a')}},
    {"unknown csi with many parameters", "\x1b[200~x", {C('x')}},
    {"unknown ss3", "\x1bOzb", {C('b')}},
    {"unknown linux-style", "\x1b[[Zc", {C('c')}},
    {"incomplete at timeout", "\x1b[1;5", {}},
    {"broken by control byte", "\x1b[1\r", {C(13)}},
    // The terminal's answer to the cursor style request is not typed.
    {"cursor style answer", "\x1bP1$r4 q\x1b\\", {}},
    {"cursor style not known", "\x1bP0$r\x1b\\a", {C('a')}},
    {"answer between keys", "a\x1bP1$r2 q\x1b\\\x1b[D", {C('a'), X(75)}},
    {"esc P then a letter is alt-P", "\x1bPx", {X(25), C('x')}},
    {"esc P alone is alt-P", "\x1bP", {X(25)}},
    // Keys in a row, as a paste or fast typing brings them.
    {"mixed run", "a\x1b[A\x1b[1;5D\xc3\xa9\r", {C('a'), X(72), X(115), C(130), C(13)}},
};
// clang-format on

TEST(KeyDecoder, DecodesTerminalSequences) {
    for (const Case& c : kCases) {
        KeyDecoder d;
        EXPECT_EQ(Show(Decode(d, c.bytes)), Show(c.keys)) << c.what;
        EXPECT_FALSE(d.Pending()) << c.what;
    }
}

TEST(KeyDecoder, HoldsEscUntilTheDelayRunsOut) {
    KeyDecoder d;
    EXPECT_TRUE(d.Feed(0x1b).empty());
    EXPECT_TRUE(d.Pending());
    EXPECT_TRUE(d.Feed('[').empty());
    EXPECT_TRUE(d.Pending());
    EXPECT_EQ(Show(d.Feed('D')), Show({X(75)}));
    EXPECT_FALSE(d.Pending());
    // A complete key is delivered with its last byte, not at the timeout.
    EXPECT_TRUE(d.Timeout().empty());

    // Reset forgets a half sequence and a half character.
    d.Feed(0x1b);
    d.Feed('[');
    d.Reset();
    EXPECT_FALSE(d.Pending());
    EXPECT_EQ(Show(d.Feed('D')), Show({C('D')}));
    d.Feed(0xc3);
    d.Reset();
    EXPECT_TRUE(d.Feed(0xa9).empty());
}

TEST(KeyDecoder, TakesTheCursorStyleFromTheTerminalsAnswer) {
    struct Answer {
        const char* bytes;
        std::optional<int> style;
    };
    const Answer answers[] = {
        {"\x1bP1$r4 q\x1b\\", 4},
        {"\x1bP1$r0 q\x1b\\", 0},
        {"\x1bP0$r\x1b\\", std::nullopt},
        {"\x1bP1$r9 q\x1b\\", std::nullopt},  // no such style
        {"\x1bP1$r\"p\x1b\\", std::nullopt},  // the answer to another request
    };
    for (const Answer& a : answers) {
        KeyDecoder d;
        EXPECT_TRUE(Decode(d, a.bytes).empty()) << a.bytes + 1;
        EXPECT_EQ(d.TakeCursorStyle(), a.style) << a.bytes + 1;
        EXPECT_EQ(d.TakeCursorStyle(), std::nullopt) << "taken once: " << a.bytes + 1;
    }
}

TEST(KeyDecoder, TableIsUnambiguous) {
    KeyDecoder d;
    const auto& table = d.Table();
    for (auto it = table.begin(); it != table.end(); ++it) {
        const std::string& s = it->first;
        ASSERT_GE(s.size(), 3u) << s.substr(1);
        EXPECT_EQ(s[0], '\x1b');
        auto next = std::next(it);
        if (next != table.end()) {
            EXPECT_NE(next->first.compare(0, s.size(), s), 0) << "a sequence is the start of another: " << s.substr(1);
        }
    }
}

TEST(KeyDecoder, TerminfoSequencesFillGapsOnly) {
    KeyDecoder d;
    // Already known, a prefix of known ones, or extending a known one.
    EXPECT_FALSE(d.AddSequence("\x1b[D", X(77)));
    EXPECT_FALSE(d.AddSequence("\x1b[1", X(77)));
    EXPECT_FALSE(d.AddSequence("\x1b[Dx", X(77)));
    // Not an escape sequence at all.
    EXPECT_FALSE(d.AddSequence("\x7f", C(8)));
    // New: a terminal with its own Ctrl-Left.
    EXPECT_TRUE(d.AddSequence("\x1b[5D", X(115)));
    EXPECT_EQ(Show(Decode(d, "\x1b[5D\x1b[D")), Show({X(115), X(75)}));
}

TEST(KeyDecoder, CapabilityNames) {
    struct Named {
        const char* name;
        Key key;
    };
    // clang-format off
    const std::vector<Named> names = {
        {"kcub1", X(75)},  {"kcuf1", X(77)},  {"kcuu1", X(72)},  {"kcud1", X(80)},
        {"khome", X(71)},  {"kend", X(79)},   {"kpp", X(73)},    {"knp", X(81)},
        {"kich1", X(82)},  {"kdch1", X(83)},  {"kcbt", X(15)},   {"kf1", X(59)},
        {"kf10", X(68)},   {"kf12", X(134)},  {"kf13", X(84)},   {"kf25", X(94)},
        {"kf49", X(104)},  {"kf58", X(113)},  {"kLFT", X(75)},   {"kLFT5", X(115)},
        {"kRIT5", X(116)}, {"kHOM5", X(119)}, {"kEND5", X(117)}, {"kUP5", X(141)},
        {"kLFT3", X(155)}, {"kNXT5", X(118)}, {"kent", C(13)},   {"kbs", C(8)},
    };
    // clang-format on
    for (const Named& n : names) {
        auto k = KeyFromCapabilityName(n.name);
        ASSERT_TRUE(k.has_value()) << n.name;
        EXPECT_EQ(Show({*k}), Show({n.key})) << n.name;
    }
    EXPECT_FALSE(KeyFromCapabilityName("kmous").has_value());
}

}  // namespace
}  // namespace air
