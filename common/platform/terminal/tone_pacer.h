// When a tone ends. Tones that follow one another closely are laid end to
// end on one time line: each ends a whole duration after the end of the one
// before, not after the moment it was asked for, so the time spent drawing
// or waking up between them is taken out of the next tone instead of being
// added to the sequence (the alert sweep lasts its eight tenths of a tick,
// a frame opens at one row per tick). A tone asked for after a pause starts
// a new time line.
#pragma once

#include <chrono>

namespace air {

class TonePacer {
public:
    using Clock = std::chrono::steady_clock;

    // A tone asked for no later than `gap` after the end of the one before
    // continues its time line.
    explicit TonePacer(Clock::duration gap = std::chrono::milliseconds(5)) : gap_(gap) {}

    // The moment a tone of `length` asked for at `now` is to end.
    Clock::time_point Next(Clock::time_point now, Clock::duration length) {
        const bool follows = started_ && now <= end_ + gap_;
        end_ = (follows ? end_ : now) + length;
        started_ = true;
        return end_;
    }

    // Ticks of the PC's 18.2 Hz clock as a duration.
    static Clock::duration Ticks(double ticks) {
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(ticks / 18.2));
    }

private:
    Clock::duration gap_;
    Clock::time_point end_{};
    bool started_ = false;
};

}  // namespace air
