// Script playback for the test console.
#include "scripted/scripted_console.h"

#include <stdexcept>

namespace air {

// Fills in the kind and the key; polls, label and signal keep their defaults, so callers that need
// one of them set it before queuing the item.
ScriptedConsole::Item ScriptedConsole::MakeItem(Kind kind, Key key) {
    Item item;
    item.kind = kind;
    item.key = key;
    return item;
}

ScriptedConsole& ScriptedConsole::Type(std::string_view text) {
    for (char c : text) Press(Key::Char(static_cast<std::uint8_t>(c)));
    return *this;
}

ScriptedConsole& ScriptedConsole::Press(Key key) {
    script_.push_back(MakeItem(Kind::Wait, key));
    return *this;
}

ScriptedConsole& ScriptedConsole::TypeAhead(Key key) {
    script_.push_back(MakeItem(Kind::Ahead, key));
    return *this;
}

// With polls at 2, two calls of PollKey return nothing and the third returns the key. If the
// program waits instead, WaitKey hands the key over at once, whatever its count.
ScriptedConsole& ScriptedConsole::PressAfterPolls(Key key, int polls) {
    Item item = MakeItem(Kind::AfterPolls, key);
    item.polls = polls;
    script_.push_back(item);
    return *this;
}

ScriptedConsole& ScriptedConsole::Snapshot(std::string label) {
    Item item = MakeItem(Kind::Snapshot, {});
    item.label = std::move(label);
    script_.push_back(std::move(item));
    return *this;
}

ScriptedConsole& ScriptedConsole::HangUp(int signal) {
    Item item = MakeItem(Kind::HangUp, {});
    item.signal = signal;
    script_.push_back(std::move(item));
    return *this;
}

// Snapshots and hang-ups take effect at the moment the program reads the
// keyboard, before any key behind them.
void ScriptedConsole::TakeMarkers() {
    while (!script_.empty()) {
        Item& front = script_.front();
        if (front.kind == Kind::Snapshot) {
            shots_.push_back(Shot{front.label, screen_.DumpText(), screen_.DumpColors(), screen_.Row(), screen_.Col()});
            script_.pop_front();
        } else if (front.kind == Kind::HangUp) {
            const int sig = front.signal;
            // The item is removed before the throw, so a program that catches the request and
            // reads the keyboard again goes on with the rest of the script.
            script_.pop_front();
            throw TerminationRequest{sig};
        } else {
            return;
        }
    }
}

// Moves the unbroken run of typed-ahead keys at the front of the script into the buffer. It runs
// right after a scripted key is delivered, so those keys are there before the program can flush or
// read again.
void ScriptedConsole::AbsorbAhead() {
    while (!script_.empty() && script_.front().kind == Kind::Ahead) {
        buffer_.push_back(script_.front().key);
        script_.pop_front();
    }
}

void ScriptedConsole::Present() {
    if (screen_.Version() != shownVersion_) {
        shown_ = screen_;
        shownVersion_ = screen_.Version();
        if (recordFrames_) frames_.push_back(screen_.DumpText());
    } else if (!shown_.SameCells(screen_)) {
        // The stale copy stays in shown_, so the same uncounted change is counted again at each
        // presentation until the Version moves.
        ++unseen_;
    }
}

void ScriptedConsole::Bell() {
    // Presenting first puts the current screen ahead of the bell in the recorded frames.
    Present();
    ++bells_;
    if (recordFrames_) frames_.emplace_back("\a");
}

void ScriptedConsole::Idle(double ticks) {
    Present();
    idleTicks_ += ticks;
}

std::optional<Key> ScriptedConsole::PollKey() {
    Present();
    if (!buffer_.empty()) {
        Key k = buffer_.front();
        buffer_.pop_front();
        return k;
    }
    // A hang-up interrupts a poll, but a snapshot at the front stays queued until the program
    // waits.
    if (!script_.empty() && script_.front().kind == Kind::HangUp) TakeMarkers();
    if (!script_.empty() && script_.front().kind == Kind::AfterPolls) {
        if (pollsSeen_ >= script_.front().polls) {
            pollsSeen_ = 0;
            Key k = script_.front().key;
            script_.pop_front();
            AbsorbAhead();
            return k;
        }
        ++pollsSeen_;
    }
    return std::nullopt;
}

Key ScriptedConsole::WaitKey() {
    Present();
    if (!buffer_.empty()) {
        Key k = buffer_.front();
        buffer_.pop_front();
        return k;
    }
    TakeMarkers();
    if (script_.empty()) throw ScriptExhausted{};
    Key k = script_.front().key;
    script_.pop_front();
    // Polls made before this wait must not count towards a later key that arrives after polls.
    pollsSeen_ = 0;
    AbsorbAhead();
    return k;
}

void ScriptedConsole::FlushKeyboard() {
    // Counts the call even when the buffer is empty. Keys still in the script are kept, since they
    // have not been pressed yet.
    ++flushed_;
    buffer_.clear();
}

void ScriptedConsole::Tone(double hz, double ticks) {
    Present();
    tones_.push_back(ToneEvent{hz, ticks});
}

int ScriptedConsole::CountSweeps() const {
    static constexpr double kSweep[] = {101, 601, 1101, 1601, 2101, 2601, 3101, 3601};
    int count = 0;
    // Writing the bound as i + 8 avoids unsigned wrap-around when fewer than eight tones were
    // recorded.
    for (std::size_t i = 0; i + 8 <= tones_.size(); ++i) {
        bool match = true;
        for (std::size_t j = 0; j < 8 && match; ++j) match = tones_[i + j].hz == kSweep[j];
        if (match) {
            ++count;
            // Together with the loop's own step this skips the eight matched tones, so no tone
            // belongs to two sweeps.
            i += 7;
        }
    }
    return count;
}

int ScriptedConsole::CountTones(double hz) const {
    int count = 0;
    for (const auto& t : tones_)
        if (t.hz == hz) ++count;
    return count;
}

// Labels need not be unique; the first snapshot with the label wins. An unknown label throws,
// which also exposes a snapshot the run did not reach.
const ScriptedConsole::Shot& ScriptedConsole::ShotNamed(std::string_view label) const {
    for (const auto& s : shots_)
        if (s.label == label) return s;
    throw std::out_of_range("no snapshot named " + std::string(label));
}

}  // namespace air
