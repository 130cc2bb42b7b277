// Tone pacing: tones that follow closely are laid end to end, so time lost
// between them does not lengthen the sequence; a tone after a pause starts
// afresh.
#include "platform/terminal/tone_pacer.h"

#include <gtest/gtest.h>

namespace air {
namespace {

using std::chrono::microseconds;

TEST(TonePacer, ASequenceKeepsItsLengthWhateverIsLostBetweenItsTones) {
    const TonePacer::Clock::time_point t0{};
    const auto tone = TonePacer::Ticks(0.1);
    struct Step {
        microseconds askedAfterPreviousEnd;  // negative: asked before it ended
        bool follows;                        // continues the previous time line
    };
    // clang-format off
    const Step steps[] = {
        {microseconds(0), true},      // asked right at the end
        {microseconds(900), true},    // a row drawn, the process woke late
        {microseconds(4999), true},   // still within the gap
        {microseconds(-200), true},   // asked early (never before its start)
        {microseconds(5001), false},  // after a pause: a new time line
        {microseconds(0), true},
    };
    // clang-format on
    TonePacer pacer(std::chrono::milliseconds(5));
    auto end = pacer.Next(t0, tone);
    EXPECT_EQ(end, t0 + tone);
    for (const Step& s : steps) {
        const auto now = end + s.askedAfterPreviousEnd;
        const auto next = pacer.Next(now, tone);
        EXPECT_EQ(next, (s.follows ? end : now) + tone) << s.askedAfterPreviousEnd.count();
        end = next;
    }
    // Eight tenths of a tick of the 18.2 Hz clock: 43.956 ms.
    using Ms = std::chrono::duration<double, std::milli>;
    EXPECT_NEAR(Ms(TonePacer::Ticks(0.8)).count(), 43.956, 0.001);
}

}  // namespace
}  // namespace air
