// A key as the PC keyboard delivered it: one character, or an extended key
// (character 0 followed by a scan code). Both programs dispatch on these
// values, so every backend must produce exactly them.
#pragma once

#include <cstdint>

namespace air {

struct Key {
    std::uint8_t ch = 0;    // the character; 0 for an extended key
    std::uint8_t scan = 0;  // the scan code of an extended key

    static constexpr Key Char(std::uint8_t c) { return Key{c, 0}; }
    static constexpr Key Extended(std::uint8_t s) { return Key{0, s}; }
    constexpr bool IsExtended() const { return ch == 0; }
    bool operator==(const Key&) const = default;
};

namespace scan {
inline constexpr std::uint8_t ShiftTab = 15;
inline constexpr std::uint8_t F1 = 59;
inline constexpr std::uint8_t F2 = 60;
inline constexpr std::uint8_t F3 = 61;
inline constexpr std::uint8_t F4 = 62;
inline constexpr std::uint8_t F5 = 63;
inline constexpr std::uint8_t F6 = 64;
inline constexpr std::uint8_t F7 = 65;
inline constexpr std::uint8_t F8 = 66;
inline constexpr std::uint8_t F9 = 67;
inline constexpr std::uint8_t F10 = 68;
inline constexpr std::uint8_t Home = 71;
inline constexpr std::uint8_t Up = 72;
inline constexpr std::uint8_t PgUp = 73;
inline constexpr std::uint8_t Left = 75;
inline constexpr std::uint8_t Right = 77;
inline constexpr std::uint8_t End = 79;
inline constexpr std::uint8_t Down = 80;
inline constexpr std::uint8_t PgDn = 81;
inline constexpr std::uint8_t Ins = 82;
inline constexpr std::uint8_t Del = 83;
inline constexpr std::uint8_t AltF1 = 104;
inline constexpr std::uint8_t CtrlLeft = 115;
inline constexpr std::uint8_t CtrlRight = 116;
inline constexpr std::uint8_t CtrlEnd = 117;
inline constexpr std::uint8_t CtrlPgDn = 118;
inline constexpr std::uint8_t CtrlHome = 119;
inline constexpr std::uint8_t CtrlPgUp = 132;
}  // namespace scan

namespace ch {
inline constexpr std::uint8_t Backspace = 8;
inline constexpr std::uint8_t Tab = 9;
inline constexpr std::uint8_t Enter = 13;
inline constexpr std::uint8_t Esc = 27;
inline constexpr std::uint8_t Right = 28;
inline constexpr std::uint8_t Left = 29;
inline constexpr std::uint8_t Up = 30;
inline constexpr std::uint8_t Down = 31;
}  // namespace ch

}  // namespace air
