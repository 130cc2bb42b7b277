// What reaches the terminal, seen through the scripted console, which
// presents the screen the way the terminal backend does (only when the
// screen's Version says it changed): erasing in a line input is shown, and
// the texts written before slow work are presented before that work, with
// the sweep's bell after the screen it follows.
#include <gtest/gtest.h>

#include <algorithm>

#include "airbook/airbook.h"
#include "cp437.h"
#include "scripted/scripted_console.h"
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
    // clang-format off
    const Case cases[] = {
        {"backspace", {Key::Char('1'), Key::Char('9'), Key::Char(ch::Backspace)}, "1", "Q: 1▒▒▒"},
        {"left", {Key::Char('1'), Key::Char('9'), Key::Extended(scan::Left)}, "1", "Q: 1▒▒▒"},
        {"esc", {Key::Char('1'), Key::Char('9'), Key::Char(ch::Esc)}, "", "Q: ▒▒▒▒"},
        {"esc then more", {Key::Char('1'), Key::Char(ch::Esc), Key::Char('8')}, "8", "Q: 8▒▒▒"},
    };
    // clang-format on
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

// Looks at what the terminal shows at each operation on a file.
class ShownAtWork : public FileFaults {
public:
    explicit ShownAtWork(const ScriptedConsole& console) : console_(console) {}
    int Check(FileOp op, const std::string& path) override {
        seen.push_back({op, path.substr(path.rfind('/') + 1), console_.Shown().DumpText()});
        return 0;
    }
    struct Seen {
        FileOp op;
        std::string name;
        std::string screen;
    };
    std::vector<Seen> seen;

private:
    const ScriptedConsole& console_;
};

TEST(ScreenShown, OwnerAndLoadingAreShownWhileTheYearIsRead) {
    LoggedBook b;
    ShownAtWork work(b.m.console);
    b.m.data.SetFaults(&work);
    b.m.console.Type("1988\r").Press(ch::Esc);
    ASSERT_TRUE(b.m.Run(RunAirbook).ended);
    // The year file's reads: the header before the owner is known, then
    // the other 300 records in one read with the owner screen on the
    // terminal.
    int reads = 0;
    for (const auto& s : work.seen) {
        if (s.name != "LOG1988.LGG" || s.op != FileOp::Read) continue;
        ++reads;
        if (reads <= 1) continue;  // record 1 (the length is known at open)
        ASSERT_NE(s.screen.find("LOADING"), std::string::npos) << "read " << reads;
        ASSERT_NE(s.screen.find("This Pilot's Log-Book belongs to"), std::string::npos);
        ASSERT_NE(s.screen.find("Jo Pilot  CFI12345"), std::string::npos);
        ASSERT_NE(s.screen.find("Year of  1988"), std::string::npos);
    }
    EXPECT_EQ(reads, 1 + 1);
    // Start-up ends with the sweep of the sums box: its bell follows a
    // frame that shows the grid and the box.
    const auto& frames = b.m.console.Frames();
    const int grid = FrameWith(frames, "╚");
    ASSERT_GE(grid, 0);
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
