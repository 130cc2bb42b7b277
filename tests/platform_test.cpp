// The platform layer: PRINT-style screen writes, line input, case-blind DOS
// names and whole-file replacement that never leaves a half-written file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "column_layout.h"
#include "framer.h"
#include "platform/dos_file.h"
#include "platform/text_screen.h"
#include "scripted/scripted_console.h"
#include "support/scripted_machine.h"
#include "title_set.h"

namespace air {
namespace {

TEST(TextScreen, ColumnEightyLeavesTheCursorPendingSoOneLineEndMovesOneRow) {
    TextScreen s;
    s.Print(std::string(80, '='));
    EXPECT_EQ(s.Row(), 1);
    EXPECT_EQ(s.Col(), 80);
    // Had the cursor wrapped as soon as column 80 was written, this would move it on to row 3 and
    // leave row 2 blank.
    s.EndLine();
    s.Print("next");
    EXPECT_EQ(s.RowBytes(2).substr(0, 4), "next");
    EXPECT_EQ(s.RowBytes(3).substr(0, 4), "    ");
}

TEST(TextScreen, LastCellOfRowTwentyFiveIsWrittenWithoutScrolling) {
    TextScreen s;
    s.Locate(1, 1);
    s.Print("top");
    s.Locate(25, 1);
    s.Print(std::string(80, 'L'));
    EXPECT_EQ(s.RowBytes(1).substr(0, 3), "top");
    EXPECT_EQ(s.CharAt(25, 80), 'L');
    s.Print("!");  // only a further character scrolls
    // The scroll moves the full row up from 25 to 24 and leaves the new character alone at the
    // start of row 25.
    EXPECT_EQ(s.RowBytes(24), std::string(80, 'L'));
    EXPECT_EQ(s.CharAt(25, 1), '!');
}

TEST(TextScreen, CursorCodesMoveWithoutShowingAnything) {
    TextScreen s;
    s.Locate(5, 10);
    // After "ab" the cursor is in column 12; two moves left, one up, one right and one down bring
    // it to row 5, column 11. Passing over cells writes nothing, so row 4 stays blank.
    s.Print("ab\x1d\x1d\x1e\x1c\x1f");
    EXPECT_EQ(s.Row(), 5);
    EXPECT_EQ(s.Col(), 11);
    EXPECT_EQ(s.RowBytes(5).substr(9, 3), "ab ");
    EXPECT_EQ(s.RowBytes(4), std::string(80, ' '));
    s.Locate(1, 1);
    s.Print("\x1e\x1d");  // no wrap at the edges
    EXPECT_EQ(s.Row(), 1);
    EXPECT_EQ(s.Col(), 1);
}

TEST(TextScreen, DumpsShowGlyphsAndColourLayer) {
    TextScreen s;
    s.SetColor(ColorRole::Bar);
    s.Print(Cp437("╔═╗"));
    s.SetColor(ColorRole::Prompt);
    s.Print("x");
    // The text dump is UTF-8, three bytes for each line glyph, so four cells take ten bytes. The
    // colour dump has one letter a cell, with a dot for the cell not written.
    EXPECT_EQ(s.DumpText().substr(0, 10), "╔═╗x");
    EXPECT_EQ(s.DumpColors().substr(0, 5), "HHHP.");
}

TEST(TextScreen, EveryColourRoleHasALetterOfItsOwn) {
    const ColorRole roles[] = {ColorRole::Normal, ColorRole::Bar,   ColorRole::Prompt,    ColorRole::Status,
                               ColorRole::Hint,   ColorRole::Error, ColorRole::NotesFrame};
    TextScreen s;
    std::string written, letters;
    for (ColorRole role : roles) {
        s.SetColor(role);
        s.Print("x");
        EXPECT_EQ(letters.find(PairOf(role).code), std::string::npos) << "letter used twice: " << PairOf(role).code;
        letters += PairOf(role).code;
    }
    // A colour pair added to the table without its role in the list above fails here, so the check
    // of the letters stays complete.
    EXPECT_EQ(std::size(roles), std::size(ColorPairs));
    EXPECT_EQ(s.DumpColors().substr(0, letters.size()), letters);
    s.SetColor(14, 1);  // no role of the programs
    s.Print("x");
    EXPECT_EQ(s.DumpColors()[letters.size()], '?');
}

TEST(LineInput, EchoesOverTheFieldAndBackspaceRestoresIt) {
    ScriptedConsole c;
    // The four codes after the shades bring the cursor back to column 4, the first cell of the
    // field.
    c.Screen().Print(Cp437("Q: ▒▒▒▒\x1d\x1d\x1d\x1d"));
    // Backspace takes the 9 away and puts the shade back in column 5; the 8 and the second 9 then
    // fill columns 5 and 6. Only the shade in column 7 is left.
    c.Type("19").Press(ch::Backspace).Type("89").Press(ch::Enter);
    EXPECT_EQ(LineInput(c), "189");
    EXPECT_EQ(c.Screen().RowText(1).substr(0, 9), "Q: 189▒");
    EXPECT_EQ(c.Screen().Row(), 2);
    EXPECT_EQ(c.Screen().Col(), 1);
}

TEST(LineInput, StopsAtTheEndOfTheRow) {
    ScriptedConsole c;
    // Columns 77 to 80 take four characters; the e and the f each ring the bell and are dropped.
    c.Screen().Locate(3, 77);
    c.Type("abcdef").Press(ch::Enter);
    EXPECT_EQ(LineInput(c), "abcd");
    EXPECT_EQ(c.Bells(), 2);
}

TEST(Framer, SelectionDialogFrameOpensRowByRowWithFiveTones) {
    ScriptedConsole c;
    c.Screen().SetColor(ColorRole::Bar);
    // The width goes in as the whole frame, 61 columns, and comes back as the inside, 59, without
    // the two sides.
    int width = 61;
    Framer(c, 10, width, 5, 4, 2000);
    EXPECT_EQ(width, 59);
    std::string rule;
    for (int i = 0; i < 59; ++i) rule += "═";
    const std::string top = "╔" + rule + "╗";
    const std::string bottom = "╚" + rule + "╝";
    const std::string inside = "║" + std::string(59, ' ') + "║";
    std::string expected;
    // The frame starts in column 10, so each of its rows is 9 blanks, 61 columns of frame and 10
    // blanks. The top edge is on row 4, five rows follow, and the bottom edge is on row 10.
    for (int r = 1; r <= 25; ++r) {
        std::string row;
        if (r == 4) row = std::string(9, ' ') + top + std::string(10, ' ');
        else if (r >= 5 && r <= 9) row = std::string(9, ' ') + inside + std::string(10, ' ');
        else if (r == 10) row = std::string(9, ' ') + bottom + std::string(10, ' ');
        else row = std::string(80, ' ');
        expected += row + "\n";
    }
    EXPECT_EQ(c.Screen().DumpText(), expected);
    // A row of the dump is 80 letters and a line end, so 81 * 4 + 9 is row 5, column 10. The
    // blanks inside the frame have the bar's colour too.
    EXPECT_EQ(c.Screen().DumpColors().substr(81 * 4 + 9, 61), std::string(61, 'H'));
    // One tone for each of the five inside rows, none for the edges.
    EXPECT_EQ(c.Tones(), std::vector<ToneEvent>(5, ToneEvent{2000, 1}));
    EXPECT_EQ(c.Screen().Row(), 10);
    // The cursor is left just past the bottom right corner: 10 + 61 = 71.
    EXPECT_EQ(c.Screen().Col(), 71);
}

TEST(Framer, NoRowsDrawsOnlyTheTopEdgeAndNoTone) {
    ScriptedConsole c;
    // The smallest frame: two corners with nothing between them.
    int width = 2;
    Framer(c, 1, width, 0, 1, 1000);
    EXPECT_EQ(c.Screen().RowText(1).substr(0, 6), "╔╗");
    EXPECT_TRUE(c.Tones().empty());
    EXPECT_EQ(c.Screen().Row(), 2);
    EXPECT_EQ(c.Screen().Col(), 1);
}

// Fails the chosen operation on a file whose path ends with `name`.
class FailOnce : public FileFaults {
public:
    FailOnce(FileOp op, int err) : op_(op), err_(err) {}
    // The path is not looked at: the first check of the chosen operation, on any file, returns the
    // error, and every other check returns 0, which means no fault.
    int Check(FileOp op, const std::string&) override {
        if (op != op_ || used_) return 0;
        used_ = true;
        return err_;
    }

private:
    FileOp op_;
    int err_;
    // Set at the first failure, so a second try at the same operation would go through.
    bool used_ = false;
};

TEST(DataDir, FindsDosFilesWhateverTheirCaseAndWritesBackToThem) {
    test::TempDir dir;
    dir.Write("log1988.lgg", "old");
    ErrorPath errors;
    DataDir data(dir.Path(), errors);
    EXPECT_EQ(data.ReadWhole("LOG1988.LGG").value(), "old");
    // The name differs from the one on disk only in case, so the existing file must be written; a
    // second entry in the list would mean a new one had been made beside it.
    data.ReplaceWhole("LOG1988.LGG", "new");
    EXPECT_EQ(dir.List(), std::vector<std::string>{"log1988.lgg"});
    EXPECT_EQ(dir.Read("log1988.lgg").value(), "new");
}

TEST(DataDir, AFailedReplacementLeavesTheOldFileAndNoTemporaryFile) {
    // The fault strikes at each step of the replacement in turn, in a fresh folder. Whichever step
    // it is, the same must hold: one report, the old content, and no other file in the folder.
    for (FileOp op : {FileOp::Open, FileOp::Write, FileOp::Flush, FileOp::Close, FileOp::Rename}) {
        test::TempDir dir;
        dir.Write("CENTURY.LGG", "old content");
        ErrorPath errors;
        std::vector<int> reported;
        errors.Install([&](int n) {
            reported.push_back(n);
            // Leaves ReplaceWhole by an exception, so the temporary file has to be removed while
            // the stack unwinds.
            throw ProgramEnd{1, {}};
        });
        DataDir data(dir.Path(), errors);
        FailOnce fault(op, ENOSPC);
        data.SetFaults(&fault);
        EXPECT_THROW(data.ReplaceWhole("CENTURY.LGG", "new content"), ProgramEnd);
        // ENOSPC is reported as 61 at every step, and once only.
        EXPECT_EQ(reported, std::vector<int>{61});
        EXPECT_EQ(dir.Read("CENTURY.LGG").value(), "old content");
        EXPECT_EQ(dir.List(), std::vector<std::string>{"CENTURY.LGG"});
    }
}

// A data file is never tried again: a handler that returns (as it does for
// a printer that is not ready) still ends the run, and nothing was written.
TEST(DataDir, AFailedDataFileEndsEvenWhenTheHandlerReturns) {
    test::TempDir dir;
    dir.Write("HOURS", "old");
    ErrorPath errors;
    int failures = 0;
    // This handler only counts and returns, so the ProgramEnd expected below has to come from the
    // data layer itself.
    errors.Install([&](int) { ++failures; });
    DataDir data(dir.Path(), errors);
    // The fault strikes only once, so if the write were tried again it would succeed and nothing
    // would be thrown.
    FailOnce fault(FileOp::Write, EAGAIN);
    data.SetFaults(&fault);
    EXPECT_THROW(data.ReplaceWhole("HOURS", "text"), ProgramEnd);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(dir.Read("HOURS").value(), "old");
    EXPECT_EQ(dir.List(), std::vector<std::string>{"HOURS"});
    EXPECT_NE(errors.Report().find("cannot write HOURS in " + dir.Path()), std::string::npos) << errors.Report();
}

TEST(TitleSet, ReadsItemsAsTheFileHoldsThem) {
    test::TempDir dir;
    // The comma is part of the name: the whole line is one item.
    std::string file = "Jo Pilot, ATP\r\n  CFI 1234\r\n";
    const char* titles[] = {"  TT  ", "SEVENLT", "      ", "ab"};
    // The file's 24 title lines become titles 7 to 30, so line i is title i + 7 and the last one,
    // T23, is title 30.
    for (int i = 0; i < 24; ++i) file += std::string(i < 4 ? titles[i] : "T" + std::to_string(i)) + "\r\n";
    // The DOS end-of-file mark; it must not be taken for part of a title.
    file += "\x1a";
    dir.Write("LOGTITLE.LGG", file);
    ErrorPath errors;
    DataDir data(dir.Path(), errors);
    const TitleSet t = ReadTitleSet(data);
    EXPECT_EQ(t.pilotName, "Jo Pilot, ATP");
    EXPECT_EQ(t.pilotId, "CFI 1234");
    // Leading blanks are dropped and the rest is padded or cut to six characters, so "  TT  "
    // becomes "TT" and four blanks, and SEVENLT loses its last letter.
    EXPECT_EQ(t.Title(7), "TT    ");
    EXPECT_EQ(t.Title(8), "SEVENL");
    EXPECT_EQ(t.Title(9), "      ");
    EXPECT_EQ(t.Title(10), "ab    ");
    EXPECT_EQ(t.Title(30), "T23   ");
    // Written back: every title six characters, no leading blanks.
    WriteTitleSet(data, t);
    // The 41 bytes are the name's line (15), the identity's (10) and two titles of 8 each, line
    // ends included.
    EXPECT_EQ(dir.Read("LOGTITLE.LGG").value().substr(0, 41), "Jo Pilot, ATP\r\nCFI 1234\r\nTT    \r\nSEVENL\r\n");
}

TEST(TitleSet, MissingOrShortFilesFailWithTheirNumbers) {
    struct Case {
        int lines;
        int error;
    } cases[] = {{-1, 53}, {25, 62}, {0, 62}};
    for (const Case& c : cases) {
        test::TempDir dir;
        if (c.lines >= 0) {
            std::string file;
            for (int i = 0; i < c.lines; ++i) file += "x\r\n";
            dir.Write("LOGTITLE.LGG", file);
        }
        ErrorPath errors;
        int reported = 0;
        errors.Install([&](int n) {
            reported = n;
            throw ProgramEnd{1, {}};
        });
        DataDir data(dir.Path(), errors);
        EXPECT_THROW(ReadTitleSet(data), ProgramEnd);
        EXPECT_EQ(reported, c.error) << c.lines << " lines";
    }
}

// A file with a second hard link is written over where it is, so both
// names see the new content; shorter content leaves nothing of the old end.
TEST(Storage, AHardLinkedFileTakesShorterContentWhole) {
    test::TempDir dir;
    dir.Write("LOGTITLE.LGG", "the old, longer content of the titles\r\n");
    ::mkdir(dir.File("other").c_str(), 0777);
    // Two names for one file. Renaming a new file over the first name would leave the second with
    // the old content.
    ASSERT_EQ(::link(dir.File("LOGTITLE.LGG").c_str(), dir.File("other/TITLES").c_str()), 0);
    storage::Folder folder(dir.Path());
    // The result is true when there was an error, so ASSERT_FALSE here means the write succeeded.
    ASSERT_FALSE(folder.WriteWhole("LOGTITLE.LGG", "short\r\n"));
    EXPECT_EQ(dir.Read("LOGTITLE.LGG").value(), "short\r\n");
    EXPECT_EQ(dir.Read("other/TITLES").value(), "short\r\n");
}

// The room set aside for a save is real blocks on the disk, not a sparse
// file that a full disk could still refuse to fill.
TEST(Storage, TheRoomSetAsideIsAllocated) {
    test::TempDir dir;
    storage::Folder folder(dir.Path());
    constexpr std::size_t bytes = 25886;
    ASSERT_FALSE(folder.Reserve("LOG1988.LGG", bytes));
    std::vector<std::string> names;
    ASSERT_FALSE(folder.List(names));
    // The room is held by a single file under a temporary name; LOG1988.LGG itself does not exist
    // yet.
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(storage::IsTemporaryName(names[0]));
    struct stat st {};
    ASSERT_EQ(::stat(dir.File(names[0]).c_str(), &st), 0);
    // st_blocks counts units of 512 bytes whatever the block size of the file system. A sparse
    // file would have the right length but too few blocks.
    EXPECT_GE(static_cast<std::size_t>(st.st_blocks) * 512, bytes);
    // Room that was never used must be given back, or the temporary file would stay in the folder.
    folder.DropReservations();
    ASSERT_FALSE(folder.List(names));
    EXPECT_TRUE(names.empty());
}

// Each slot of the lock file is its own: a year held or let go leaves the
// next year, the century and the printer free for another program.
TEST(Storage, EachLockSlotCoversItselfOnly) {
    test::TempDir dir;
    // Two folders on one directory stand for two programs. Both live in this process, so a lock
    // that belonged to the process as a whole would not keep b out.
    storage::Folder a(dir.Path()), b(dir.Path());
    ASSERT_FALSE(a.HoldSlot(storage::slot::Year(1988), storage::Wait::No));
    // The years on both sides of 1988 catch a lock that covers a slot too many in either
    // direction.
    for (int slot : {storage::slot::Titles, storage::slot::Year(1987), storage::slot::Year(1989),
                     storage::slot::Century, storage::slot::Printer}) {
        SCOPED_TRACE(slot);
        EXPECT_FALSE(b.HoldSlot(slot, storage::Wait::No));
        b.ReleaseSlot(slot);
    }
    std::string holder;
    // With Wait::No a slot held elsewhere fails at once with EAGAIN instead of blocking the test.
    EXPECT_EQ(b.HoldSlot(storage::slot::Year(1988), storage::Wait::No, &holder).code, EAGAIN);
    a.ReleaseSlot(storage::slot::Year(1988));
    EXPECT_FALSE(b.HoldSlot(storage::slot::Year(1988), storage::Wait::No));
    // b still holds 1988 here; one folder can hold several slots together.
    EXPECT_FALSE(b.HoldSlot(storage::slot::Year(1989), storage::Wait::No));
}

// A file system without locks: every lock fails with ENOLCK. A save makes
// one temporary file and leaves none, and the folder says so once.
TEST(Storage, WithoutLocksASaveMakesOneTemporaryFileAndSaysSoOnce) {
    struct NoLocks : FileFaults {
        int allocations = 0;
        int Check(FileOp op, const std::string&) override {
            // The comparison adds 1 for each allocation checked; with one allocation for each
            // temporary file, this counts the files made.
            allocations += op == FileOp::Allocate;
            return op == FileOp::Lock ? ENOLCK : 0;
        }
    } faults;
    test::TempDir dir;
    storage::Folder folder(dir.Path());
    folder.SetFaults(&faults);
    // ENOLCK is not passed on as a failure: the program goes on without the lock.
    ASSERT_FALSE(folder.HoldSlot(storage::slot::Year(1988), storage::Wait::No));
    ASSERT_FALSE(folder.WriteWhole("CENTURY.LGG", "new"));
    ASSERT_FALSE(folder.WriteWhole("CENTURY.LGG", "newer"));
    // Two saves, two allocations: without locks a save must not make a further temporary file.
    EXPECT_EQ(faults.allocations, 2);
    EXPECT_EQ(dir.List(), std::vector<std::string>{"CENTURY.LGG"});
    EXPECT_EQ(dir.Read("CENTURY.LGG").value(), "newer");
    // A slot asked for and two saves have met the missing locks by now, yet there is one notice.
    ASSERT_EQ(folder.Notices().size(), 1u);
    EXPECT_NE(folder.Notices()[0].find("has no locks"), std::string::npos);
}

// Text from files shown on a terminal: control characters made visible,
// UTF-8 and CP437 glyphs already turned into UTF-8 kept.
TEST(Storage, TextFromFilesIsMadeVisible) {
    // A control character becomes a caret and the character whose code differs in bit 0x40: 0x1B
    // gives ^[, 0x07 gives ^G and 0x7F gives ^?. The control character U+009B, which some
    // terminals take as the start of a sequence, is shown byte by byte in hex, whether it comes as
    // UTF-8 or as a lone byte. The literals are split after \x9b so that the digits 31 are not
    // read into the escape.
    const struct {
        std::string in, out;
    } cases[] = {{"airbook, process 42", "airbook, process 42"},
                 {"\x1b]2;owned\x07", "^[]2;owned^G"},
                 {"tab\there\r\n", "tab^Ihere^M^J"},
                 {"del\x7f", "del^?"},
                 {"Jos\xc3\xa9 \xe2\x96\x92", "Jos\xc3\xa9 \xe2\x96\x92"},
                 {"c1 \xc2\x9b"
                  "31m",
                  "c1 \\xC2\\x9B31m"},
                 {"raw \x9b"
                  "31m",
                  "raw \\x9B31m"}};
    for (const auto& c : cases) EXPECT_EQ(storage::VisibleText(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace air
