// What reaches the terminal, seen through the scripted console, which
// presents the screen the way the terminal backend does (only when the
// screen's Version says it changed): erasing in a line input is shown, and
// the texts written before slow work are presented before that work, with
// the sweep's bell after the screen it follows.
#include <gtest/gtest.h>

#include <algorithm>

#include "airbook/airbook.h"
#include "platform/cp437.h"
#include "platform/scripted/scripted_console.h"
#include "support/scripted_machine.h"
#include "support/year_fixture.h"

namespace air {
namespace {

// The first frame index holding `text`, or -1.
int FrameWith(const std::vector<std::string>& frames, const std::string& text, int from = 0) {
    for (int i = from; i < static_cast<int>(frames.size()); ++i)
        if (frames[static_cast<std::size_t>(i)].find(text) != std::string::npos) return i;
    return -1;
}

TEST(ScreenShown, ErasingInALineInputReachesTheTerminal) {
    struct Case {
        const char* name;
        std::vector<Key> keys;
        const char* answer;
        const char* field;  // the row as the terminal shows it at the end
    };
    const Case cases[] = {
        {"backspace", {Key::Char('1'), Key::Char('9'), Key::Char(ch::Backspace)}, "1", "Q: 1▒▒▒"},
        {"left", {Key::Char('1'), Key::Char('9'), Key::Extended(scan::Left)}, "1", "Q: 1▒▒▒"},
        {"esc", {Key::Char('1'), Key::Char('9'), Key::Char(ch::Esc)}, "", "Q: ▒▒▒▒"},
        {"esc then more", {Key::Char('1'), Key::Char(ch::Esc), Key::Char('8')}, "8", "Q: 8▒▒▒"},
    };
    for (const Case& c : cases) {
        ScriptedConsole con;
        con.Screen().Print(Cp437("Q: ▒▒▒▒\x1d\x1d\x1d\x1d"));
        for (const Key& k : c.keys) con.Press(k);
        con.Snapshot("before enter").Press(ch::Enter);
        EXPECT_EQ(LineInput(con, 4), c.answer) << c.name;
        EXPECT_EQ(con.UnseenChanges(), 0) << c.name;
        // The last presentation was at the wait for Enter.
        EXPECT_EQ(con.Shown().RowText(1).substr(0, std::string(c.field).size()), c.field) << c.name;
    }
}

struct LoggedBook {
    test::ScriptedMachine m;
    LoggedBook() {
        m.InstallDefaultTitles();
        m.system.programs["LOAFER"] = "/opt/menu/LOAFER";
        std::string year = test::SampleHeader("07/20", 1) + test::RecordBytes(test::SampleFlight());
        for (int n = 2; n <= 300; ++n) year += test::RecordBytes(test::PlaceholderFixture(n));
        m.dir.Write("LOG1988.LGG", year);
        m.console.RecordFrames();
    }
};

TEST(ScreenShown, OwnerAndLoadingAreShownBeforeTheCenturyFileIsRead) {
    LoggedBook b;
    // The owner screen is followed by the century file's read and then by
    // the grid, with no wait between: only the read shows it.
    b.m.console.Type("1988\r").Press(ch::Esc);
    ASSERT_TRUE(b.m.Run(RunAirbook).ended);
    const auto& frames = b.m.console.Frames();
    const int loading = FrameWith(frames, "LOADING");
    ASSERT_GE(loading, 0);
    EXPECT_NE(frames[static_cast<std::size_t>(loading)].find("This Pilot's Log-Book belongs to"), std::string::npos);
    EXPECT_NE(frames[static_cast<std::size_t>(loading)].find("Jo Pilot  CFI12345"), std::string::npos);
    EXPECT_NE(frames[static_cast<std::size_t>(loading)].find("Year of  1988"), std::string::npos);
    // Start-up ends with the sweep of the sums box: its bell follows a
    // frame that shows the grid and the box.
    const int grid = FrameWith(frames, "╚", loading);
    ASSERT_GT(grid, loading);
    ASSERT_LT(grid + 1, static_cast<int>(frames.size()));
    EXPECT_EQ(frames[static_cast<std::size_t>(grid + 1)], "\a");
    EXPECT_EQ(b.m.console.UnseenChanges(), 0);
}

TEST(ScreenShown, ClosingAndBalancingAreShownBeforeTheirFilesAreWritten) {
    LoggedBook b;
    b.m.console.Type("1988\r").Type("0").Press(ch::Esc);
    ASSERT_TRUE(b.m.Run(RunAirbook).ended);
    const auto& frames = b.m.console.Frames();
    const int closing = FrameWith(frames, " CLOSING ");
    ASSERT_GE(closing, 0);
    const int balancing = FrameWith(frames, " BALANCING ", closing);
    EXPECT_GT(balancing, closing);
    EXPECT_EQ(frames[static_cast<std::size_t>(closing)].find(" BALANCING "), std::string::npos);
}

}  // namespace
}  // namespace air
