// Turns what a terminal sends into PC keys. Terminals encode the same key in
// several ways (xterm's CSI and SS3 forms with a modifier number, rxvt's
// "^"/"$"/"@" suffixes, the Linux console's "ESC [ [ A"), so the decoder
// holds one table of byte sequences, built from templates and expanded over
// the xterm modifier numbers 2-8, and matches bytes against it as they
// arrive. It is pure: fed one byte at a time, it needs no terminal, and the
// caller decides when a held Esc has waited long enough to be a lone Esc.
//
// Typed characters are decoded as UTF-8, or, when the locale's character set
// is another, by the C library in the current locale (a Latin-1 terminal
// sends "é" as the one byte 0xE9). The terminal's answers that arrive among
// the keys (the cursor style it was asked for) are taken apart here and
// never become keys.
#pragma once

#include <cstdint>
#include <cwchar>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"

namespace air {

class KeyDecoder {
public:
    // The built-in table of xterm, vt100, rxvt, tmux/screen and Linux
    // console sequences.
    KeyDecoder();

    // Adds a sequence (one starting with Esc) unless it is already known or
    // would clash with a known one (be a prefix of one, or have one as its
    // prefix). Used for the terminal's own terminfo key strings, which come
    // last. Returns whether it was added.
    bool AddSequence(std::string_view bytes, Key key);

    // Feeds one byte from the terminal; returns the keys it completes (none
    // while a sequence or a UTF-8 character is still incomplete).
    std::vector<Key> Feed(std::uint8_t byte);

    // True while an Esc-led sequence is held waiting for more bytes; the
    // caller calls Timeout when no byte came within the escape delay.
    bool Pending() const { return !seq_.empty(); }
    // The rest of the sequence did not come: a held lone Esc is the Esc key,
    // "Esc x" is Alt-x; an incomplete longer sequence is dropped.
    std::vector<Key> Timeout();

    // Forgets anything held (used when type-ahead is discarded).
    void Reset();

    // Whether typed characters are UTF-8 (the default) or in the current
    // locale's character set.
    void SetUtf8(bool utf8) { utf8_ = utf8; }

    // The cursor style (DECSCUSR number, 0-6) the terminal answered, once.
    std::optional<int> TakeCursorStyle();
    // Whether an answer of the terminal has begun and not yet ended (kept
    // when type-ahead is discarded).
    bool HoldingReply() const { return seq_.size() > 2 && seq_[1] == 'P'; }

    // The table itself, for tests. The terminal backend reads the keyboard
    // itself and feeds every byte here; curses never decodes a key.
    const std::map<std::string, Key>& Table() const { return table_; }

private:
    enum class Match { None, Prefix, Exact };
    Match Lookup(std::string_view s, Key& key) const;
    void Step(std::vector<Key>& out);
    void FeedPlain(std::uint8_t byte, std::vector<Key>& out);
    void FeedUtf8(std::uint8_t byte, std::vector<Key>& out);
    void FeedLocale(std::uint8_t byte, std::vector<Key>& out);
    bool StepReply(std::vector<Key>& out);
    void Refeed(std::string bytes, std::vector<Key>& out);
    static void EmitAltChar(std::uint8_t c, std::vector<Key>& out);

    std::map<std::string, Key> table_;
    std::string seq_;        // held Esc-led bytes
    char32_t utf8Code_ = 0;  // UTF-8 character being assembled
    int utf8Left_ = 0;       // continuation bytes still expected
    char32_t utf8Min_ = 0;   // smallest code point of that length
    bool utf8_ = true;
    std::mbstate_t mbState_{};
    std::optional<int> cursorStyle_;
};

// The PC key for a terminfo key capability name: "kcub1" (left), "kLFT5"
// (Ctrl-Left), "kf49" (Alt-F1), "kcbt" (Shift-Tab) and so on.
std::optional<Key> KeyFromCapabilityName(std::string_view name);

// Every capability name KeyFromCapabilityName knows, so that a terminal's
// terminfo entry can be searched for them.
const std::vector<std::string>& KeyCapabilityNames();

}  // namespace air
