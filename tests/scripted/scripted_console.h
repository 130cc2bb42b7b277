// The console of the end-to-end tests: keys come from a script, tones are
// recorded instead of played, the screen can be dumped at marked points, and
// nothing ever sleeps. Keys are delivered the way a person types: one when
// the program waits for it, unless the script marks it as typed ahead (then
// it sits in the buffer, where a keyboard flush discards it) or as arriving
// after some polls (for keys pressed while the program works).
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace air {

// Thrown when the program waits for a key the script does not have.
struct ScriptExhausted {};

struct ToneEvent {
    double hz;
    double ticks;
    bool operator==(const ToneEvent&) const = default;
};

class ScriptedConsole : public Console {
public:
    // Keys the program reads when it waits.
    ScriptedConsole& Type(std::string_view text);  // plain characters
    ScriptedConsole& Press(Key key);
    ScriptedConsole& Press(std::uint8_t c) { return Press(Key::Char(c)); }
    ScriptedConsole& Extended(std::uint8_t scanCode) { return Press(Key::Extended(scanCode)); }
    // A key already in the buffer when the previous key has been read.
    ScriptedConsole& TypeAhead(Key key);
    // A key that arrives once the program has polled `polls` times in vain.
    ScriptedConsole& PressAfterPolls(Key key, int polls);
    // Records the screen when the program next waits for a key.
    ScriptedConsole& Snapshot(std::string label);
    // The terminal is closed (or SIGTERM arrives) when the program next
    // reads the keyboard.
    ScriptedConsole& HangUp(int signal = 1);

    std::optional<Key> PollKey() override;
    Key WaitKey() override;
    void FlushKeyboard() override;
    void Tone(double hz, double ticks) override;
    void Bell() override;
    void Idle(double ticks) override;
    // Does what a terminal backend does: takes the screen over when its
    // Version says it changed. A change the Version did not count would stay
    // unseen on a terminal; it is counted here.
    void Present() override;

    // The screen as last presented, and how often a wait found the model
    // changed behind the Version's back (always 0 in a sound program).
    const TextScreen& Shown() const { return shown_; }
    int UnseenChanges() const { return unseen_; }
    // From now on, keeps each presented screen (as DumpText) and "\a" for
    // each bell, in the order a terminal would have received them.
    void RecordFrames() { recordFrames_ = true; }
    const std::vector<std::string>& Frames() const { return frames_; }

    const std::vector<ToneEvent>& Tones() const { return tones_; }
    void ClearTones() { tones_.clear(); }
    int Bells() const { return bells_; }
    double IdleTicks() const { return idleTicks_; }
    // How many alert sweeps (the eight rising tones) were played.
    int CountSweeps() const;
    int CountTones(double hz) const;
    bool ScriptDone() const { return script_.empty() && buffer_.empty(); }
    int Flushed() const { return flushed_; }

    struct Shot {
        std::string label;
        std::string text;
        std::string colors;
        int cursorRow = 1;
        int cursorCol = 1;
    };
    const std::vector<Shot>& Shots() const { return shots_; }
    const Shot& ShotNamed(std::string_view label) const;

private:
    enum class Kind { Wait, Ahead, AfterPolls, Snapshot, HangUp };
    struct Item {
        Kind kind = Kind::Wait;
        Key key{};
        int polls = 0;
        std::string label;
        int signal = 0;
    };
    static Item MakeItem(Kind kind, Key key);
    void TakeMarkers();
    void AbsorbAhead();

    std::deque<Item> script_;
    std::deque<Key> buffer_;
    std::vector<ToneEvent> tones_;
    std::vector<Shot> shots_;
    int bells_ = 0;
    int flushed_ = 0;
    int pollsSeen_ = 0;
    double idleTicks_ = 0;
    TextScreen shown_;
    std::uint64_t shownVersion_ = 0;
    int unseen_ = 0;
    bool recordFrames_ = false;
    std::vector<std::string> frames_;
};

}  // namespace air
