// What the fuzz targets share: a check that stops the run with a message
// (libFuzzer then keeps the input that broke it), and the key mapping that
// turns input bytes into keys for the programs on the scripted console.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/keys.h"
#include "scripted/scripted_console.h"

#define FUZZ_CHECK(condition)                                                                  \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (0)

#define FUZZ_FAIL(message)                                                \
    do {                                                                  \
        std::fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, message); \
        std::abort();                                                     \
    } while (0)

namespace air::fuzz {

// Every extended key either program knows, and a few it does not.
// clang-format off
inline constexpr std::uint8_t kScanCodes[] = {
    scan::ShiftTab, scan::F1,   scan::F2,    scan::F3,     scan::F4,       scan::F10,       scan::Home,
    scan::Up,       scan::PgUp, scan::Left,  scan::Right,  scan::End,      scan::Down,      scan::PgDn,
    scan::Ins,      scan::Del,  scan::AltF1, scan::CtrlLeft, scan::CtrlRight, scan::CtrlEnd, scan::CtrlPgDn,
    scan::CtrlHome, scan::CtrlPgUp};
// clang-format on

// Bytes 0-127 are those characters (Enter, Esc, Backspace, Tab and the
// cursor characters among them); 128-253 pick an extended key; 254 takes
// the next byte as a character (the CP437 upper half); 255 is an extended
// key whose scan code is the next byte. At most `maxKeys` keys are queued;
// returns how many.
inline int QueueKeys(ScriptedConsole& console, std::string_view bytes, int maxKeys) {
    int keys = 0;
    for (std::size_t i = 0; i < bytes.size() && keys < maxKeys; ++i, ++keys) {
        const auto b = static_cast<std::uint8_t>(bytes[i]);
        if (b < 128) {
            console.Press(b);
        } else if (b < 254) {
            console.Extended(kScanCodes[(b - 128) % (sizeof kScanCodes)]);
        } else if (i + 1 < bytes.size()) {
            const auto next = static_cast<std::uint8_t>(bytes[++i]);
            if (b == 254) {
                console.Press(next);
            } else {
                console.Extended(next);
            }
        }
    }
    return keys;
}

// Keys driven over the whole run, reported when the fuzzer ends.
inline long long& KeysDriven() {
    static long long keys = [] {
        std::atexit([] { std::fprintf(stderr, "keys driven: %lld\n", KeysDriven()); });
        return 0LL;
    }();
    return keys;
}

}  // namespace air::fuzz
