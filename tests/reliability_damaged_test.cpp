// Damaged and hostile data files, one row each with its defined outcome:
// year files of every wrong length and of garbage, header and MBF fields
// out of their ranges, titles files cut short or holding control bytes,
// a century file that is a folder or cannot be read or written, a data
// folder that is read-only, and a printer that is a folder. Where file
// permissions matter the run is made as an ordinary user, since the tests
// may run as root, for whom no permission is ever refused.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "airbook/airbook.h"
#include "airtitle/airtitle.h"
#include "column_layout.h"
#include "cp437.h"
#include "support/airledger_fixtures.h"
#include "support/airtitle_support.h"
#include "support/reliability_support.h"
#include "support/scripted_machine.h"
#include "support/year_fixture.h"
#include "year_log.h"

namespace air::test {
namespace {

// The path the scripted system gives for LOAFER. RunRows registers it before each run and
// LeftNormally expects it back in startProgram, so both have to use this one constant.
constexpr const char* kLoafer = "/opt/menu/LOAFER";
// The year file that the typed answer 1988 opens. Rows that type a year with no file in the
// folder, such as 1901 or 1989, meet the new-year questions instead.
constexpr const char* kYear = "LOG1988.LGG";

// What a row found wrong, so the same checks can run under another user.
struct Findings {
    // Failures gather here as text instead of going through gtest macros. A check can add several
    // lines and carry on; RunRows compares the whole with an empty string, so one failure shows
    // everything found wrong with a row.
    std::ostringstream text;
    void Expect(bool ok, const std::string& what) {
        if (!ok) text << what << "\n";
    }
    // Compares the whole strings but reports at most the first 120 bytes of each, since a file
    // here can be megabytes long. PrintToString escapes control bytes, and the sizes tell a cut
    // file from a whole one when the first 120 bytes agree.
    void Same(const std::string& got, const std::string& want, const std::string& what) {
        if (got != want)
            text << what << ": got " << testing::PrintToString(got.substr(0, 120)) << " (" << got.size()
                 << " bytes), want " << testing::PrintToString(want.substr(0, 120)) << " (" << want.size()
                 << " bytes)\n";
    }
};

std::string Header(int lastDayLine) { return SampleHeader("07/22", lastDayLine); }

FixtureLine Flight() { return SampleFlight(); }

// Header, `flights` copies of Flight(), placeholders up to `records`.
std::string Year(int lastDayLine = 1, int records = 301, int flights = 1) {
    // Record 1 is the header, so record n + 1 holds log line n. With the defaults the file is the
    // header, one flight and 299 placeholders: 301 records of 86 bytes, 25,886 bytes in all.
    std::string file = Header(lastDayLine);
    for (int n = 1; n < records; ++n) file += n <= flights ? RecordBytes(Flight()) : RecordBytes(PlaceholderFixture(n));
    return file;
}

std::string Titles(const std::string& name = "Jo Pilot") { return TitleFile(name, "CFI12345", DefaultTitles()); }

std::string Garbage(std::size_t size, unsigned seed) {
    // mt19937 gives the same sequence for the same seed on every standard library, so a check can
    // call Garbage again with the row's arguments and get the bytes the row wrote. The low eight
    // bits of each number make one byte.
    std::mt19937 rng(seed);
    std::string s(size, '\0');
    for (char& c : s) c = static_cast<char>(rng() & 0xFF);
    return s;
}

// Records count from 1 and offsets from 0: record 2, offset 52 starts at byte 86 + 52 = 138. A
// file that ends inside the field gives a shorter string, but a start beyond the end of the file
// makes substr throw.
std::string Field(const std::string& file, int record, int offset, int length) {
    return file.substr(static_cast<std::size_t>((record - 1) * 86 + offset), static_cast<std::size_t>(length));
}

// Every line of the file as the grid shows it.
std::vector<std::string> Lines(const std::string& file) { return ParseYearFile(file).lines; }

// A well-formed year: 301 records that parse back to 300 lines of 157.
bool WellFormed(const std::string& file) {
    // 301 x 86 bytes. The size is tested first, so that a file of the wrong length is turned down
    // before the parser's view of it counts.
    if (file.size() != 25886) return false;
    const YearFileContent y = ParseYearFile(file);
    if (y.isNew || y.completed) return false;
    for (int n = 1; n <= 300; ++n)
        if (y.lines[static_cast<std::size_t>(n)].size() != 157) return false;
    return true;
}

enum class Program { LogBook, Titles };
// Who runs the program: anyone (root, when the tests run as root), or an
// ordinary user, for whom file permissions are enforced.
enum class User { Any, Pilot };

// One scenario, which RunRows plays in a fixed order: files fills the folder, a snapshot is taken,
// keys queues all the typing, the program runs to its end, and check compares the result with the
// snapshot. The typing is queued before the start, so a row has to foresee the questions the
// program will ask. The two texts are bare pointers and must outlive the row.
struct Row {
    const char* damage;
    const char* outcome;  // the defined outcome, in words
    Program program;
    User user;
    std::function<void(TempDir&)> files;
    std::function<void(ScriptedConsole&)> keys;
    std::function<void(const ScriptedMachine&, const RunResult&, const Folder& before, Findings&)> check;
};

std::string Row1(const ScriptedMachine& m) { return m.console.Screen().RowBytes(1); }

// The log-book prints its message from column 0 of row 1, the titles program from column 39 with a
// request for a key, hence the extra key that titles rows type. For error 75 the log-book's text
// is "DOS ERROR # 75 ", 15 characters; just that many are compared, so the rest of the row does
// not matter.
void DosError(const ScriptedMachine& m, const RunResult& r, bool titles, int number, Findings& f) {
    f.Expect(r.ended && r.status == 1, "ends with status 1");
    const std::string message = titles ? " DOS ERROR # " + std::to_string(number) + " Press <Any Key>."
                                       : "DOS ERROR # " + std::to_string(number) + " ";
    f.Same(Row1(m).substr(titles ? 39 : 0, message.size()), message, "message");
}

// Nothing written: every file as it was (the log-book's start creates a
// missing CENTURY.LGG empty).
void Unchanged(const ScriptedMachine& m, const Folder& before, Findings& f) {
    // A copy, as an entry may be erased from it. The exception is narrow: CENTURY.LGG must have
    // been absent before and be empty now. One that was there already, or that received a single
    // byte, still counts as a change.
    Folder now = Snapshot(m.dir);
    if (!before.count("CENTURY.LGG") && now.count("CENTURY.LGG") && now["CENTURY.LGG"].empty())
        now.erase("CENTURY.LGG");
    // Names and contents are compared together, so a file left behind, removed or altered fails
    // here.
    f.Expect(now == before, "the folder is as it was");
}

void LeftNormally(const RunResult& r, Findings& f) {
    // Status 0 alone is not enough: the log-book must also name the program to start next. Rows
    // for the titles program check the end and the status themselves.
    f.Expect(r.ended && r.status == 0 && r.startProgram == kLoafer, "leaves normally through the menu program");
}

// The run under an ordinary user's identity when the tests run as root.
class AsPilot {
public:
    // Switches the effective identity for one scope. active_ stays false when no switch is asked
    // for or the process is not root; an ordinary user's test run then goes ahead under its own
    // identity and the destructor restores nothing.
    explicit AsPilot(bool active) : active_(active && ::geteuid() == 0) {
        if (!active_) return;
        // The group goes first, while the process is still root; after seteuid it would have no
        // right to change it. Just the effective ids change, so the destructor can come back to
        // root. A failure aborts, because the row would otherwise run with the wrong rights and
        // prove nothing.
        if (::setegid(65534) != 0 || ::seteuid(65534) != 0) std::abort();
    }
    ~AsPilot() {
        if (!active_) return;
        // The reverse order: the user id comes back first and with it the right to set the group.
        // A destructor cannot report a failure, and the tests after it would run as the wrong
        // user, so it aborts.
        if (::seteuid(0) != 0 || ::setegid(0) != 0) std::abort();
    }
    // A copy would switch the identity back a second time, and the first time while the other
    // object's scope still relies on it.
    AsPilot(const AsPilot&) = delete;
    AsPilot& operator=(const AsPilot&) = delete;

private:
    bool active_;
};

void RunRows(const std::vector<Row>& rows) {
    int tried = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.damage) + ": " + row.outcome);
        ++tried;
        ScriptedMachine m;
        m.system.programs["LOAFER"] = kLoafer;
        // The pilot needs write access to the folder itself to create files in it. This comes
        // before files, so that a row can take the right away again, as the read-only folder rows
        // do with mode 0555.
        if (row.user == User::Pilot) ::chmod(m.dir.Path().c_str(), 0777);
        row.files(m.dir);
        // Taken after files has done its damage and before the program starts, so it is the
        // damaged state that Unchanged compares with.
        const Folder before = Snapshot(m.dir);
        row.keys(m.console);
        RunResult r;
        {
            // The block limits the switched identity to the run. Its end brings root back before
            // check reads files that the pilot may not read, such as one of mode 0.
            AsPilot pilot(row.user == User::Pilot);
            r = m.Run(row.program == Program::Titles ? RunAirtitle : RunAirbook);
        }
        Findings f;
        row.check(m, r, before, f);
        EXPECT_EQ(f.text.str(), "");
    }
    std::printf("[figures] damaged files tried: %d\n", tried);
}

void Chmod(const TempDir& d, const char* name, mode_t mode) { ::chmod(d.File(name).c_str(), mode); }

// --- The year file -----------------------------------------------------

// clang-format off
const std::vector<Row> kYearRows = {
    {"an empty year file", "a new year: the owner is asked, Esc writes the whole year", Program::LogBook, User::Any,
     [](TempDir& d) {
         d.Write("LOGTITLE.LGG", Titles());
         // An empty file is shorter than the 172 bytes that hold a header and one line, so it
         // counts as a year not yet begun and the owner is asked for.
         d.Write(kYear, "");
     },
     [](ScriptedConsole& k) { k.Type("1988\r").Snapshot("owner").Type("Jo Pilot\rCFI1234567890\ry\r").Press(ch::Esc); },
     [](const ScriptedMachine& m, const RunResult& r, const Folder&, Findings& f) {
         LeftNormally(r, f);
         f.Same(m.console.ShotNamed("owner").text.substr(0, 11), "YOUR NAME: ", "owner asked");
         const std::string year = m.dir.Read(kYear).value_or("");
         f.Expect(WellFormed(year), "a whole year written");
         // The second answer, CFI1234567890, is stored in two header fields: its first eight
         // characters in one and the remaining 67890, moved to the right, in the other. The name
         // is moved to the right of a field of 19.
         f.Same(year.substr(0, 86), HeaderBytes("#   1", "   67890", "CFI12345", "           Jo Pilot", 1), "record 1");
     }},
    {"a year file of 171 bytes", "shorter than two records: a new year, record 1 written anew", Program::LogBook, User::Any,
     [](TempDir& d) {
         d.Write("LOGTITLE.LGG", Titles());
         d.Write(kYear, Year().substr(0, 171));
     },
     [](ScriptedConsole& k) { k.Type("1988\r").Snapshot("owner").Type("Jo Pilot\rCFI1234567890\ry\r").Press(ch::Esc); },
     [](const ScriptedMachine& m, const RunResult& r, const Folder&, Findings& f) {
         LeftNormally(r, f);
         f.Same(m.console.ShotNamed("owner").text.substr(0, 11), "YOUR NAME: ", "owner asked");
         const std::string year = m.dir.Read(kYear).value_or("");
         f.Expect(WellFormed(year), "a whole year written");
         f.Same(Field(year, 2, 0, 5), "  / 1", "line 1 a placeholder");
     }},
    {"a year file of 172 bytes", "header and line 1 load, lines 2 to 300 are placeholders, Esc completes the file",
     Program::LogBook, User::Any,
     [](TempDir& d) {
         d.Write("LOGTITLE.LGG", Titles());
         d.Write(kYear, Year().substr(0, 172));
     },
     [](ScriptedConsole& k) { k.Type("1988\r").Press(ch::Esc); },
     [](const ScriptedMachine& m, const RunResult& r, const Folder&, Findings& f) {
         LeftNormally(r, f);
         const std::string year = m.dir.Read(kYear).value_or("");
         f.Expect(WellFormed(year), "a whole year written");
         f.Same(year, Year(), "the year as if it had been whole");
     }},
    {"a year file 43 bytes past its 301 records", "the 301 records load; nothing is written without a change",
     Program::LogBook, User::Any,
     [](TempDir& d) {
         d.Write("LOGTITLE.LGG", Titles());
         // 43 bytes are half a record, so the surplus is not even a whole record. It must neither
         // stop the load nor count as a change that causes a save.
         d.Write(kYear, Year() + std::string(43, 'x'));
     },
     [](ScriptedConsole& k) { k.Type("1988\r").Snapshot("grid").Press(ch::Esc); },
     [](const ScriptedMachine& m, const RunResult& r, const Folder& before, Findings& f) {
         LeftNormally(r, f);
         Unchanged(m, before, f);
         f.Expect(m.console.ShotNamed("grid").text.find("07/20│KSFO") != std::string::npos, "line 1 shown");
     }},
    {"a year file of 400 records", "records past 301 are never read; a save writes the 301 records only", Program::LogBook, User::Any,
     [](TempDir& d) {
         d.Write("LOGTITLE.LGG", Titles());
         std::string file = Year();
         for (int n = 301; n < 400; ++n) file += RecordBytes(Flight());
         d.Write(kYear, file);
     },
     [](ScriptedConsole& k) { k.Type("1988\r").Type("0").Press(ch::Esc); },
     [](const ScriptedMachine& m, const RunResult& r, const Folder&, Findings& f) {
         LeftNormally(r, f);
         std::string want = Year();
         want[86] = '0';                  // the date typed over on line 1
         want.replace(0, 5, "07/20");     // LastDayDate: that line's date
         f.Same(m.dir.Read(kYear).value_or(""), want, "the year saved");
     }},
    {"a year file of 10 MB of garbage", "301 records load as lines of 157 characters with their separators; "
                                        "unchanged it is left alone, changed it is saved as a whole year",
     Program::LogBook, User::Any,
     [](TempDir& d) {
         d.Write("LOGTITLE.LGG", Titles());
         // 10u << 20 is 10,485,760 bytes, far more than the 25,886 of a year. The header is
         // garbage too, LastDayLine included, so even the choice of the first page starts from a
         // stray number.
         d.Write(kYear, Garbage(10u << 20, 7));
     },
     [](ScriptedConsole& k) { k.Type("1988\r").Press(ch::Esc); },
     [](const ScriptedMachine& m, const RunResult& r, const Folder& before, Findings& f) {
         LeftNormally(r, f);
         // Values that a cell cannot hold are shown as something else once loaded. That must not
         // count as a change, or just looking at a damaged file would overwrite it.
         Unchanged(m, before, f);
     }},
    {"a year file of 10 MB of garbage, then typing", "the changed year is saved as 301 records that read back the same",
     Program::LogBook, User::Any,
     [](TempDir& d) {
         d.Write("LOGTITLE.LGG", Titles());
         d.Write(kYear, Garbage(10u << 20, 7));
     },
     [](ScriptedConsole& k) { k.Type("1988\r").Type("1").Press(ch::Esc); },
     [](const ScriptedMachine& m, const RunResult& r, const Folder&, Findings& f) {
         LeftNormally(r, f);
         const std::string saved = m.dir.Read(kYear).value_or("");
         f.Expect(WellFormed(saved), "a whole year written");
         // The first page starts at LastDayLine kept inside 1 to 288; the
         // "1" went over the first character of that line. Every other
         // character reads back as loaded: what a cell shows of a value it
         // cannot hold is saved as the value shown.
         const std::string garbage = Garbage(10u << 20, 7);
         // Header bytes 72 and 73, low byte first, as a signed 16-bit number. The casts to
         // unsigned char keep a byte of 0x80 or more from spreading its sign over the high byte;
         // the step through int16_t makes values from 0x8000 up negative, so 0xFFFB reads as -5.
         const int stored = static_cast<std::int16_t>(static_cast<std::uint16_t>(
             static_cast<unsigned char>(garbage[72]) | (static_cast<unsigned char>(garbage[73]) << 8)));
         const int typedLine = std::clamp(stored, 1, 288);
         // The expected lines come from the parsed text and not from the raw bytes, because a
         // value the cell cannot hold is saved as shown and its bytes would differ.
         std::vector<std::string> want = Lines(garbage);
         want[static_cast<std::size_t>(typedLine)][0] = '1';
         const std::vector<std::string> now = Lines(saved);
         for (int n = 1; n <= 300; ++n) f.Same(now[static_cast<std::size_t>(n)], want[static_cast<std::size_t>(n)], "line " + std::to_string(n));
         // The line typed on becomes the new LastDayLine, low byte first. 288, for instance, is
         // 0x0120 and would be stored as 20 01 in hex.
         f.Same(saved.substr(72, 2), std::string(1, static_cast<char>(typedLine & 0xFF)) + static_cast<char>(typedLine >> 8), "LastDayLine");
     }},
};
// clang-format on

// LastDayLine out of range: the first page stays inside the log.
std::vector<Row> LastDayRows() {
    std::vector<Row> rows;
    // Values on both sides of the range 1 to 288. 301 is one past the last log line, and 32767 is
    // the largest number a signed 16-bit field holds.
    const struct {
        int stored;
        int top;
        const char* name;
    } cases[] = {{-5, 1, "LastDayLine -5"},
                 {0, 1, "LastDayLine 0"},
                 {301, 288, "LastDayLine 301"},
                 {32767, 288, "LastDayLine 32767"}};
    for (const auto& c : cases) {
        // The lambdas take copies of stored and top, since they run after this function has
        // returned and its cases are gone.
        rows.push_back({c.name, "the first page starts at line 1 or 288", Program::LogBook, User::Any,
                        [stored = c.stored](TempDir& d) {
                            d.Write("LOGTITLE.LGG", Titles());
                            d.Write(kYear, Year(stored));
                        },
                        [](ScriptedConsole& k) { k.Type("1988\r").Snapshot("grid").Press(ch::Esc); },
                        [top = c.top](const ScriptedMachine& m, const RunResult& r, const Folder& before, Findings& f) {
                            LeftNormally(r, f);
                            Unchanged(m, before, f);
                            const std::string text = m.console.ShotNamed("grid").text;
                            const std::string row2 = text.substr(text.find('\n') + 1);
                            // Row 2 shows the top line of the page behind a border character. For
                            // top 1 that is the sample flight; for top 288 it is a placeholder,
                            // whose date spells its line number, 288 as " 2/88". rfind with
                            // position 0 tests whether the row starts with the text.
                            f.Expect(row2.rfind(top == 1 ? "█07/20│" : "█ 2/88│", 0) == 0,
                                     "row 2 shows line " + std::to_string(top));
                        }});
    }
    return rows;
}

// MBF singles at the ends of their range in the cost columns of line 1:
// the largest negative and positive magnitudes, the smallest magnitude,
// and an exponent byte 0 under a fraction that is not.
std::string ExtremeCostYear() {
    // A single has its fraction first, low byte leading, the sign in the top bit of the third byte
    // and the exponent last. Exponent byte 0xFF stands for 2^127, so the two largest lie just
    // below 1.7E38 in size; 0x01 with an empty fraction is 0.5 x 2^-127, about 2.9E-39.
    FixtureLine a = Flight();
    a.costs[0] = std::string("\xff\xff\xff\xff", 4);
    a.costs[1] = std::string("\xff\xff\x7f\xff", 4);
    // The length is passed because the bytes start with 0; without it the string would be empty.
    a.costs[2] = std::string("\x00\x00\x00\x01", 4);
    FixtureLine b = Flight();
    b.costs[0] = std::string("\x12\x34\x56\x00", 4);
    std::string file = Header(1) + RecordBytes(a) + RecordBytes(b);
    for (int n = 3; n <= 300; ++n) file += RecordBytes(PlaceholderFixture(n));
    return file;
}

// Line 1 holds counts of -10, 100 and 245 and costs of 100000, 0.00001 and
// 0.00012 (MBF singles written out by hand).
std::string UnshowableYear() {
    FixtureLine a = Flight();
    // A count is stored in one byte as its value plus 10: 0 is -10, 110 is 100 and 255 is 245. A
    // cell of two characters reaches from -9 to 99, so none of the three fits.
    a.counts[0] = 0;
    a.counts[1] = 110;
    a.counts[2] = 255;
    a.costs[0] = std::string("\x00\x50\x43\x91", 4);  // 100000 = 0x186A0 = .C35 x 2^17
    a.costs[1] = std::string("\xac\xc5\x27\x70", 4);  // 1e-5
    // Exponent byte 0x73 stands for 2^-13. The fraction with its implied leading 1 is 0xFBA882 /
    // 2^24 = 0.98304, and 0.98304 / 8192 is 0.00012.
    a.costs[2] = std::string("\x82\xa8\x7b\x73", 4);  // 1.2e-4
    std::string file = Header(1) + RecordBytes(a);
    for (int n = 2; n <= 300; ++n) file += RecordBytes(PlaceholderFixture(n));
    return file;
}

// clang-format off
const std::vector<Row> kFieldRows = {
    {"MBF cost fields at the ends of their range",
     "huge and tiny costs show in a five-character exponent form (-2E38 and 2E+38, which a save stores as the "
     "largest MBF magnitudes again; 3E-39, the nearest to the smallest), exponent byte 0 as 0; F3 sums them without "
     "overflow",
     Program::LogBook, User::Any,
     [](TempDir& d) {
         d.Write("LOGTITLE.LGG", Titles());
         d.Write(kYear, ExtremeCostYear());
     },
     [](ScriptedConsole& k) {
         k.Type("1988\r").Snapshot("grid");
         // F3 over every line, no filter, no marks: the sums box.
         k.Extended(scan::F3).Type("01/01\r12/31\r\r\r\r").Snapshot("sums");
         k.Type("0").Press(ch::Esc);
     },
     [](const ScriptedMachine& m, const RunResult& r, const Folder&, Findings& f) {
         LeftNormally(r, f);
         const std::vector<std::string> loaded = Lines(ExtremeCostYear());
         f.Same(ColumnText(loaded[1], 28), "-2E38", "largest negative MBF");
         f.Same(ColumnText(loaded[1], 29), "2E+38", "largest positive MBF");
         f.Same(ColumnText(loaded[1], 30), "3E-39", "smallest MBF");
         f.Same(ColumnText(loaded[2], 28), "    0", "exponent byte 0");
         f.Expect(m.console.ShotNamed("grid").text.find("07/20│KSFO") != std::string::npos, "the year shown");
         const std::string sums = m.console.ShotNamed("sums").text;
         f.Expect(sums.find("FUEL=") != std::string::npos, "sums box shown");
         const std::string saved = m.dir.Read(kYear).value_or("");
         f.Expect(WellFormed(saved), "a whole year written");
         // "-2E38" and "2E38" are beyond the MBF range: the largest
         // magnitudes are stored, as they were.
         f.Same(Field(saved, 2, 74, 8), Field(ExtremeCostYear(), 2, 74, 8), "largest costs kept");
         // Zero is stored as four zero bytes. The fraction 12 34 56 that stood under exponent byte
         // 0 does not come back.
         f.Same(Field(saved, 3, 74, 4), std::string(4, '\0'), "zero cost");
         const std::vector<std::string> back = Lines(saved);
         for (int n = 2; n <= 300; ++n) f.Same(back[static_cast<std::size_t>(n)], loaded[static_cast<std::size_t>(n)], "line " + std::to_string(n));
         f.Same(back[1].substr(5), loaded[1].substr(5), "line 1 after its date");
     }},
    {"stored values a cell cannot show", "counts beyond -9..99 show as the nearest count the cell holds, costs "
                                         "too long for five characters as the nearest five-character text; a "
                                         "save stores what is shown, which loads as the same text again",
     Program::LogBook, User::Any,
     [](TempDir& d) {
         d.Write("LOGTITLE.LGG", Titles());
         d.Write(kYear, UnshowableYear());
     },
     [](ScriptedConsole& k) { k.Type("1988\r").Type("0").Press(ch::Esc); },
     [](const ScriptedMachine& m, const RunResult& r, const Folder&, Findings& f) {
         LeftNormally(r, f);
         const std::vector<std::string> loaded = Lines(UnshowableYear());
         const char* const counts[] = {"-9", "99", "99"};
         // 100000 has six digits and becomes 1E5. For 0.00012 the form 1.2E-4 would take six
         // characters, so the cell shows 12E-5, which fits in five without losing a digit.
         const char* const costs[] = {"  1E5", " 1E-5", "12E-5"};
         for (int c = 0; c < 3; ++c) {
             f.Same(ColumnText(loaded[1], 7 + c), counts[c], "count column " + std::to_string(7 + c));
             f.Same(ColumnText(loaded[1], 28 + c), costs[c], "cost column " + std::to_string(28 + c));
         }
         const std::string saved = m.dir.Read(kYear).value_or("");
         // Counts stored as shown; the costs keep their values.
         f.Same(Field(saved, 2, 52, 3), "\x01\x6d\x6d", "counts saved");
         // Unlike the counts, the costs keep their bytes: 1E5, 1E-5 and 12E-5 are shorter
         // spellings of the same numbers and turn back into the same singles.
         f.Same(Field(saved, 2, 74, 12), Field(UnshowableYear(), 2, 74, 12), "costs saved");
         const std::vector<std::string> back = Lines(saved);
         f.Same(back[1].substr(5), loaded[1].substr(5), "line 1 reads back as shown");
     }},
    {"whole negative total times (-1.0 and -9.0 hours)",
     "shown with the cell's fixed point, so typing can never put a digit where the point stands, and saved back as "
     "they were",
     Program::LogBook, User::Any,
     [](TempDir& d) {
         d.Write("LOGTITLE.LGG", Titles());
         std::string year = Year(1, 301, 2);
         // Record 2 starts at byte 86, and its total time lies at offset 72 as a signed 16-bit
         // count of tenths of an hour, low byte first. -10 is 0xFFF6, stored as F6 FF; -90 is
         // 0xFFA6, stored as A6 FF.
         year.replace(86 + 72, 2, std::string("\xf6\xff", 2));      // -10 tenths
         year.replace(2 * 86 + 72, 2, std::string("\xa6\xff", 2));  // -90 tenths
         d.Write(kYear, year);
     },
     [](ScriptedConsole& k) { k.Type("1988\r").Type("0").Press(ch::Esc); },
     [](const ScriptedMachine& m, const RunResult& r, const Folder& before, Findings& f) {
         LeftNormally(r, f);
         const std::vector<std::string> loaded = Lines(before.at(kYear));
         // The text fills its cell of four with the point in third place. A shorter form such as
         // -1 would leave the place of the point open to a typed digit.
         f.Same(ColumnText(loaded[1], 27), "-1.0", "-1.0 hours");
         f.Same(ColumnText(loaded[2], 27), "-9.0", "-9.0 hours");
         const std::string saved = m.dir.Read(kYear).value_or("");
         f.Same(Field(saved, 2, 72, 2) + Field(saved, 3, 72, 2), std::string("\xf6\xff\xa6\xff", 4), "saved back");
     }},
    {"cursor-moving bytes (28 to 31) in the text columns of a line",
     "the grid shows each byte as its glyph in its own cell, so the separators stay where they are and typing "
     "after them lands in the right column",
     Program::LogBook, User::Any,
     [](TempDir& d) {
         d.Write("LOGTITLE.LGG", Titles());
         std::string year = Year();
         // Offsets 5 to 12 of record 2 are the eight characters of the from column, right after
         // the five of the date.
         year.replace(86 + 5, 8, "\x1c\x1d\x1e\x1f\x1d\x1d\x1d\x1d");  // from
         d.Write(kYear, year);
     },
     [](ScriptedConsole& k) { k.Type("1988\r").Snapshot("grid").Press(ch::Tab).Press(ch::Tab).Type("KOAK").Press(ch::Esc); },
     [](const ScriptedMachine& m, const RunResult& r, const Folder& before, Findings& f) {
         LeftNormally(r, f);
         const std::string loaded = Lines(before.at(kYear))[1];
         const std::string saved = m.dir.Read(kYear).value_or("");
         const std::string text = m.console.ShotNamed("grid").text;
         const std::size_t row2 = text.find('\n') + 1;
         // A screen row is 80 cells: a border, the first 78 characters of the line and a border
         // again. The expected bytes pass through Cp437ToUtf8 because a named screen is kept as
         // UTF-8 text.
         f.Same(text.substr(row2, text.find('\n', row2) - row2), Cp437ToUtf8("\xDB" + loaded.substr(0, 78) + "\xDB"), "row 2");
         f.Same(Field(saved, 2, 5, 8), "\x1c\x1d\x1e\x1f\x1d\x1d\x1d\x1d", "from kept");
         f.Same(Field(saved, 2, 13, 8), "KOAK    ", "to typed");
         // In the 157-character line a separator follows each field: the date is at 0 to 4, from
         // at 6 to 13, to at 15 to 22. Positions 5 to 22 are left out because both columns were
         // checked above; from the separator at 23 on the line must be as loaded.
         f.Same(Lines(saved)[1].substr(0, 5) + Lines(saved)[1].substr(23), loaded.substr(0, 5) + loaded.substr(23), "the rest of line 1");
     }},
};
// clang-format on

// Record 1 of CENTURY.LGG with every field at the largest MBF magnitude.
std::string LargestRecord1() {
    // Columns 7 to 27 are 21 singles and columns 28 to 31 four doubles: 21 x 4 + 4 x 8 = 116
    // bytes, one record. In both sizes the exponent is the last byte and the sign the top bit of
    // the byte before it, so 7F there keeps the number positive.
    std::string rec;
    for (int c = 7; c <= 27; ++c) rec += std::string("\xff\xff\x7f\xff", 4);
    for (int c = 28; c <= 31; ++c) rec += std::string("\xff\xff\xff\xff\xff\xff\x7f\xff", 8);
    return rec;
}

// clang-format off
const std::vector<Row> kCenturyFieldRows = {
    {"CENTURY.LGG record 1 at the largest MBF magnitudes (log-book)",
     "the earlier years add into the lifetime totals without overflow; the totals page prints all 25 lines",
     Program::LogBook, User::Any,
     [](TempDir& d) {
         d.Write("LOGTITLE.LGG", Titles());
         d.Write("CENTURY.LGG", LargestRecord1());
     },
     [](ScriptedConsole& k) {
         k.Type("1901\rJo Pilot\rCFI1234567890\ry\r");
         k.Extended(scan::F2).Type("\r\r\r\rZ\r").Press(ch::Esc);
     },
     [](const ScriptedMachine& m, const RunResult& r, const Folder& before, Findings& f) {
         LeftNormally(r, f);
         const std::string paper = m.Printed();
         const std::size_t totals = paper.find("TOTALS 1901");
         f.Expect(totals != std::string::npos, "the totals page printed");
         std::size_t lines = 0;
         // Counts the totals lines by their " = ", one for each of columns 7 to 31. If the page
         // was not printed, totals is npos, the first find gives npos as well and the count stays
         // 0, so the check below fails without reading out of range.
         for (std::size_t at = paper.find(" = ", totals); at != std::string::npos; at = paper.find(" = ", at + 1)) ++lines;
         f.Expect(lines == 25, "25 totals lines");
         const std::string century = m.dir.Read("CENTURY.LGG").value_or("");
         f.Same(century.substr(0, 116), before.at("CENTURY.LGG"), "record 1 kept");
         // Record 1 holds the earlier years and a year's own record follows by its number. 1901 is
         // record 2, so the file ends at 2 x 116 = 232 bytes; by the same count 1988 is record 89.
         f.Expect(century.size() == 232, "the year's record written");
     }},
    {"CENTURY.LGG record 1 at the largest MBF magnitudes (titles program)",
     "the value fields show the last characters of the huge totals; End saves what they show", Program::Titles, User::Any,
     [](TempDir& d) {
         d.Write("LOGTITLE.LGG", Titles());
         d.Write("CENTURY.LGG", LargestRecord1());
     },
     [](ScriptedConsole& k) { k.Extended(scan::End); },
     [](const ScriptedMachine& m, const RunResult& r, const Folder&, Findings& f) {
         f.Expect(r.ended && r.status == 0, "ends normally");
         // Just the size is checked, not the bytes: each field saves the characters it shows, and
         // these huge totals do not fit in one.
         f.Expect(m.dir.Read("CENTURY.LGG").value_or("").size() == 116, "record 1 written");
         f.Expect(m.Printed().size() > 0 && m.Printed().back() == '\x8c', "the page printed");
     }},
};
// clang-format on

// --- The titles file ---------------------------------------------------

std::string ShortTitles() {
    const std::string full = Titles();
    return full.substr(0, full.rfind("RENTAL"));  // 25 lines
}

// Titles and a name full of control bytes: cursor moves (28 to 31), ESC
// sequences, bell, backspace, tab, carriage return, byte 0.
std::vector<std::string> HostileTitles() {
    // None of these titles holds a line feed or 0x1A. Either would change which lines the program
    // reads from the file, and the rows would no longer test how the bytes are shown.
    std::vector<std::string> t = DefaultTitles();
    t[0] = "\x1b[2J";
    t[1] = "\x1c\x1d\x1e\x1f\x1d\x1d";
    // Built with a length because byte 0 stands inside it; a plain literal would end there and
    // lose the Z.
    t[2] = std::string("\a\b\t\x7f\x00Z", 6);
    t[3] = "\x1b]0;x";
    t[21] = "\x1d\x1d\x1d\x1d\x1d\x1d";  // the first dollar column
    return t;
}
const std::string kHostileName = "\x1b[31mJo\x1d\x1d\x1d\x07";

std::string HostileTitleFile() { return TitleFile(kHostileName, "\x1b[0m\x1c\x1c", HostileTitles()); }

// Record 1 with 7 landings and 1200 dollars of fuel.
std::string Record1() {
    // 116 zero bytes mean 0 in every field. 7 is 0.875 x 2^3, which gives exponent byte 0x83 and,
    // with the leading 1 of the fraction implied, 0x60 before it. 1200 is 0.5859375 x 2^11, hence
    // 0x8B and 0x16 at the end of the first double, which starts at byte 84.
    std::string rec(116, '\0');
    rec[2] = '\x60';
    rec[3] = '\x83';                             // 7
    rec[84 + 6] = '\x16', rec[84 + 7] = '\x8b';  // 1200 (double)
    // The fourth double, column 31, starts at 84 + 3 x 8 = 108 and holds 1200 too. The titles row
    // that uses this record expects it back byte for byte after End.
    rec[108 + 6] = '\x16', rec[108 + 7] = '\x8b';
    return rec;
}

// clang-format off
const std::vector<Row> kTitleRows = {
    {"a titles file of 25 lines (log-book)", "DOS ERROR # 62 at start-up, nothing written", Program::LogBook, User::Any,
     [](TempDir& d) { d.Write("LOGTITLE.LGG", ShortTitles()); }, [](ScriptedConsole& k) { k.Type("1988\r"); },
     [](const ScriptedMachine& m, const RunResult& r, const Folder& before, Findings& f) {
         DosError(m, r, false, 62, f);
         Unchanged(m, before, f);
     }},
    {"a titles file of 25 lines (titles program)", "DOS ERROR # 62 and a key, nothing written", Program::Titles, User::Any,
     [](TempDir& d) { d.Write("LOGTITLE.LGG", ShortTitles()); }, [](ScriptedConsole& k) { k.Type(" "); },
     [](const ScriptedMachine& m, const RunResult& r, const Folder& before, Findings& f) {
         DosError(m, r, true, 62, f);
         Unchanged(m, before, f);
     }},
    {"a titles file ending in 0x1A", "read as its 26 lines; End rewrites them without the end byte", Program::Titles, User::Any,
     [](TempDir& d) { d.Write("LOGTITLE.LGG", Titles() + "\x1a" + "garbage after the end\r\n"); },
     [](ScriptedConsole& k) { k.Extended(scan::End); },
     [](const ScriptedMachine& m, const RunResult& r, const Folder&, Findings& f) {
         f.Expect(r.ended && r.status == 0, "ends normally");
         // A title is written in a field of six characters, shorter ones padded with spaces and
         // longer ones cut. That is why the file is not compared with Titles() itself.
         std::vector<std::string> fitted;
         for (const auto& t : DefaultTitles()) fitted.push_back((t + "      ").substr(0, 6));
         f.Same(m.dir.Read("LOGTITLE.LGG").value_or(""), TitleFile("Jo Pilot", "CFI12345", fitted), "titles file");
     }},
    {"a titles file with 0x1A after line 10", "the file ends there: DOS ERROR # 62", Program::Titles, User::Any,
     [](TempDir& d) {
         std::string t = Titles();
         std::size_t at = 0;
         for (int i = 0; i < 10; ++i) at = t.find('\n', at) + 1;
         t.insert(at, "\x1a");
         d.Write("LOGTITLE.LGG", t);
     },
     [](ScriptedConsole& k) { k.Type(" "); },
     [](const ScriptedMachine& m, const RunResult& r, const Folder& before, Findings& f) {
         DosError(m, r, true, 62, f);
         Unchanged(m, before, f);
     }},
    {"control bytes and ESC sequences in titles and name (titles program)",
     "every byte shows as its glyph in its own cell, the rows keep their layout, End writes the same titles and "
     "the same totals back",
     Program::Titles, User::Any,
     [](TempDir& d) {
         d.Write("LOGTITLE.LGG", HostileTitleFile());
         d.Write("CENTURY.LGG", Record1());
     },
     [](ScriptedConsole& k) { k.Extended(scan::End); },
     [](const ScriptedMachine& m, const RunResult& r, const Folder& before, Findings& f) {
         f.Expect(r.ended && r.status == 0, "ends normally");
         // End saves and leaves without drawing: the screen it ends on is the
         // one the pilot saw.
         const TextScreen& s = m.console.Screen();
         const auto titles = HostileTitles();
         // Columns 5 to 10 hold the title and column 11 the separator 0xB3. Finding the separator
         // in its place on all 24 rows shows that no title byte moved the cursor.
         for (int row = 1; row <= 24; ++row) {
             const std::string title = (titles[static_cast<std::size_t>(row - 1)] + "      ").substr(0, 6);
             f.Same(s.RowBytes(row).substr(5, 7), title + "\xB3", "title row " + std::to_string(row));
         }
         f.Same(s.RowBytes(1).substr(12, 7), "      7", "landings");
         f.Same(s.RowBytes(22).substr(12, 7), "   1200", "fuel");
         f.Same(s.RowBytes(7).substr(22, 9 + kHostileName.size()), "\xBA *Name: " + kHostileName, "name in the notes");
         std::vector<std::string> fitted;
         for (const auto& t : titles) fitted.push_back((t + "      ").substr(0, 6));
         f.Same(m.dir.Read("LOGTITLE.LGG").value_or(""), TitleFile(kHostileName, "\x1b[0m\x1c\x1c", fitted), "titles file");
         f.Same(m.dir.Read("CENTURY.LGG").value_or(""), before.at("CENTURY.LGG"), "record 1");
         // No cell can ever reach the terminal as a control code.
         for (int b = 0; b < 256; ++b) {
             const char32_t g = Cp437Glyph(static_cast<std::uint8_t>(b));
             // Rules out the three ranges a terminal may act on: 00 to 1F, 7F, and 80 to 9F, the
             // second set of control codes.
             f.Expect(g >= 0x20 && g != 0x7F && !(g >= 0x80 && g < 0xA0), "glyph of byte " + std::to_string(b));
         }
     }},
    {"control bytes and ESC sequences in titles (log-book)",
     "the heading shows each title byte as its glyph in its column; the grid keeps its layout", Program::LogBook, User::Any,
     [](TempDir& d) {
         d.Write("LOGTITLE.LGG", HostileTitleFile());
         d.Write(kYear, Year());
     },
     [](ScriptedConsole& k) { k.Type("1988\r").Snapshot("grid").Press(ch::Esc); },
     [](const ScriptedMachine& m, const RunResult& r, const Folder& before, Findings& f) {
         LeftNormally(r, f);
         Unchanged(m, before, f);
         const std::string line1 = Lines(Year())[1];
         ColumnTitles titles{};
         const auto hostile = HostileTitles();
         // The heading is indexed by column number, so the first title goes to index 7 and the
         // last of the 24 to index 30.
         for (int c = 7; c <= 30; ++c) titles[static_cast<std::size_t>(c)] = (hostile[static_cast<std::size_t>(c - 7)] + "      ").substr(0, 6);
         const std::string heading = MakeHeadingLine(titles);
         const auto& shot = m.console.ShotNamed("grid");
         (void)shot;
         // Column 0 of a screen row is the border, so the text is compared from column 1 on, 78
         // characters of it.
         f.Same(m.console.Screen().RowBytes(1).substr(1, 78), heading.substr(0, 78), "heading row");
         f.Same(m.console.Screen().RowBytes(2).substr(1, 78), line1.substr(0, 78), "line 1");
     }},
};
// clang-format on

// --- The century file, the data folder, the printer ----------------------

void CenturyFolder(TempDir& d) { ::mkdir(d.File("CENTURY.LGG").c_str(), 0777); }

// clang-format off
const std::vector<Row> kPlaceRows = {
    {"CENTURY.LGG a folder (log-book)", "DOS ERROR # 75 at start-up, nothing written", Program::LogBook, User::Any,
     [](TempDir& d) {
         d.Write("LOGTITLE.LGG", Titles());
         d.Write(kYear, Year());
         CenturyFolder(d);
     },
     [](ScriptedConsole& k) { k.Type("1988\r").Press(ch::Esc); },
     [](const ScriptedMachine& m, const RunResult& r, const Folder& before, Findings& f) {
         DosError(m, r, false, 75, f);
         Unchanged(m, before, f);
     }},
    {"CENTURY.LGG a folder (titles program)", "DOS ERROR # 75 and a key, nothing written", Program::Titles, User::Any,
     [](TempDir& d) {
         d.Write("LOGTITLE.LGG", Titles());
         CenturyFolder(d);
     },
     [](ScriptedConsole& k) { k.Type(" "); },
     [](const ScriptedMachine& m, const RunResult& r, const Folder& before, Findings& f) {
         DosError(m, r, true, 75, f);
         Unchanged(m, before, f);
     }},
    {"LOGTITLE.LGG a folder", "DOS ERROR # 75 at start-up", Program::LogBook, User::Any,
     [](TempDir& d) { ::mkdir(d.File("LOGTITLE.LGG").c_str(), 0777); },
     [](ScriptedConsole& k) { k.Type("1988\r"); },
     [](const ScriptedMachine& m, const RunResult& r, const Folder& before, Findings& f) {
         DosError(m, r, false, 75, f);
         Unchanged(m, before, f);
     }},
    {"CENTURY.LGG unreadable (log-book)", "DOS ERROR # 70 at start-up, nothing written", Program::LogBook, User::Pilot,
     [](TempDir& d) {
         d.Write("LOGTITLE.LGG", Titles());
         d.Write(kYear, Year());
         d.Write("CENTURY.LGG", Record1());
         // Root can read a file whatever its mode, so the row has to run as the pilot to be
         // refused at all.
         Chmod(d, "CENTURY.LGG", 0);
     },
     [](ScriptedConsole& k) { k.Type("1988\r").Press(ch::Esc); },
     [](const ScriptedMachine& m, const RunResult& r, const Folder& before, Findings& f) {
         DosError(m, r, false, 70, f);
         Unchanged(m, before, f);
     }},
    {"CENTURY.LGG unreadable (titles program)", "DOS ERROR # 70 and a key, nothing written", Program::Titles, User::Pilot,
     [](TempDir& d) {
         d.Write("LOGTITLE.LGG", Titles());
         d.Write("CENTURY.LGG", Record1());
         Chmod(d, "CENTURY.LGG", 0);
     },
     [](ScriptedConsole& k) { k.Type(" "); },
     [](const ScriptedMachine& m, const RunResult& r, const Folder& before, Findings& f) {
         DosError(m, r, true, 70, f);
         Unchanged(m, before, f);
     }},
    {"a read-only year file (log-book)", "DOS ERROR # 70 when the year is opened, before anything is typed; "
                                         "nothing written",
     Program::LogBook, User::Pilot,
     [](TempDir& d) {
         d.Write("LOGTITLE.LGG", Titles());
         d.Write(kYear, Year());
         d.Write("CENTURY.LGG", Record1());
         // Mode 0444 still lets the pilot read the year. The error therefore has to come from a
         // test for writing made when the file is opened, before anything is typed that could not
         // be saved.
         Chmod(d, kYear, 0444);
     },
     [](ScriptedConsole& k) { k.Type("1988\r").Type("0").Press(ch::Esc); },
     [](const ScriptedMachine& m, const RunResult& r, const Folder& before, Findings& f) {
         DosError(m, r, false, 70, f);
         Unchanged(m, before, f);
         struct stat st {};
         // The mode is checked as well, so a run that made the file writable on its way to the
         // error would fail here.
         f.Expect(::stat(m.dir.File(kYear).c_str(), &st) == 0 && (st.st_mode & 0777) == 0444, "mode kept");
     }},
    {"CENTURY.LGG read-only (log-book)", "DOS ERROR # 70 at start-up, before anything is typed; nothing written",
     Program::LogBook, User::Pilot,
     [](TempDir& d) {
         d.Write("LOGTITLE.LGG", Titles());
         d.Write(kYear, Year());
         d.Write("CENTURY.LGG", Record1());
         Chmod(d, "CENTURY.LGG", 0444);
     },
     [](ScriptedConsole& k) { k.Type("1988\r").Type("0").Press(ch::Esc); },
     [](const ScriptedMachine& m, const RunResult& r, const Folder& before, Findings& f) {
         DosError(m, r, false, 70, f);
         Unchanged(m, before, f);
     }},
    {"CENTURY.LGG read-only (titles program)", "DOS ERROR # 70 and a key before anything is typed; nothing written",
     Program::Titles, User::Pilot,
     [](TempDir& d) {
         d.Write("LOGTITLE.LGG", Titles());
         d.Write("CENTURY.LGG", Record1());
         Chmod(d, "CENTURY.LGG", 0444);
     },
     [](ScriptedConsole& k) { k.Type(" "); },
     [](const ScriptedMachine& m, const RunResult& r, const Folder& before, Findings& f) {
         DosError(m, r, true, 70, f);
         Unchanged(m, before, f);
     }},
    {"LOGTITLE.LGG read-only (titles program)", "DOS ERROR # 70 and a key before anything is typed; nothing written",
     Program::Titles, User::Pilot,
     [](TempDir& d) {
         d.Write("LOGTITLE.LGG", Titles());
         Chmod(d, "LOGTITLE.LGG", 0444);
     },
     [](ScriptedConsole& k) { k.Type(" "); },
     [](const ScriptedMachine& m, const RunResult& r, const Folder& before, Findings& f) {
         DosError(m, r, true, 70, f);
         Unchanged(m, before, f);
     }},
    {"LOGTITLE.LGG read-only (log-book)", "the log-book only reads it: loads and saves the year as ever", Program::LogBook, User::Pilot,
     [](TempDir& d) {
         d.Write("LOGTITLE.LGG", Titles());
         d.Write(kYear, Year());
         Chmod(d, kYear, 0666);  // the pilot's own
         Chmod(d, "LOGTITLE.LGG", 0444);
     },
     [](ScriptedConsole& k) { k.Type("1988\r").Type("0").Press(ch::Esc); },
     [](const ScriptedMachine& m, const RunResult& r, const Folder&, Findings& f) {
         LeftNormally(r, f);
         const std::string year = m.dir.Read(kYear).value_or("");
         f.Expect(WellFormed(year) && year[86] == '0', "the changed year saved");
     }},
    {"a read-only data folder, an existing year", "DOS ERROR # 70 when the year is opened (its save could not "
                                                  "be made), every file as it was",
     Program::LogBook, User::Pilot,
     [](TempDir& d) {
         d.Write("LOGTITLE.LGG", Titles());
         d.Write(kYear, Year());
         // The files are written before the folder loses its write permission: at mode 0555 a
         // tester who is not root could no longer create them.
         d.Write("CENTURY.LGG", Record1());
         ::chmod(d.Path().c_str(), 0555);
     },
     [](ScriptedConsole& k) { k.Type("1988\r").Type("0").Press(ch::Esc); },
     [](const ScriptedMachine& m, const RunResult& r, const Folder& before, Findings& f) {
         DosError(m, r, false, 70, f);
         Unchanged(m, before, f);
     }},
    {"a read-only data folder, a new year", "DOS ERROR # 70 at once, nothing created", Program::LogBook, User::Pilot,
     [](TempDir& d) {
         d.Write("LOGTITLE.LGG", Titles());
         ::chmod(d.Path().c_str(), 0555);
     },
     [](ScriptedConsole& k) { k.Type("1988\r"); },
     [](const ScriptedMachine& m, const RunResult& r, const Folder& before, Findings& f) {
         DosError(m, r, false, 70, f);
         Unchanged(m, before, f);
     }},
    {"LPT1 a folder (log-book)", "F2 fails with DOS ERROR # 75 after the changed year and the spool files are saved",
     Program::LogBook, User::Any,
     [](TempDir& d) {
         d.Write("LOGTITLE.LGG", Titles());
         d.Write(kYear, Year());
         ::mkdir(d.File("LPT1").c_str(), 0777);
     },
     [](ScriptedConsole& k) { k.Type("1988\r").Type("0").Extended(scan::F2).Type("\r\r\r\r\r").Press(ch::Esc); },
     [](const ScriptedMachine& m, const RunResult& r, const Folder&, Findings& f) {
         // The error has to come last. The files checked below must already be on disk when the
         // printer cannot be opened.
         DosError(m, r, false, 75, f);
         const std::string year = m.dir.Read(kYear).value_or("");
         f.Expect(WellFormed(year) && year[86] == '0', "the changed year saved");
         // 1988 is record 89, so the file must reach 89 x 116 = 10,324 bytes, although the folder
         // had no CENTURY.LGG to begin with.
         f.Expect(m.dir.Read("CENTURY.LGG").value_or("").size() == 89 * 116, "the year's record written");
         f.Expect(m.dir.Read("HOURS").value_or("").size() == 136, "HOURS spooled");
         f.Expect(m.dir.Read("COST").value_or("").size() == 77, "COST spooled");
     }},
    {"LPT1 a folder (titles program)", "End saves both files, then DOS ERROR # 75 and a key", Program::Titles, User::Any,
     [](TempDir& d) {
         d.Write("LOGTITLE.LGG", Titles());
         ::mkdir(d.File("LPT1").c_str(), 0777);
     },
     [](ScriptedConsole& k) { k.Type("NEWT").Extended(scan::End).Type(" "); },
     [](const ScriptedMachine& m, const RunResult& r, const Folder&, Findings& f) {
         DosError(m, r, true, 75, f);
         // The typed title padded to six characters, with line ends on both sides, so it must be a
         // title line of its own and not part of another.
         f.Expect(m.dir.Read("LOGTITLE.LGG").value_or("").find("\r\nNEWT  \r\n") != std::string::npos, "titles saved");
         f.Expect(m.dir.Read("CENTURY.LGG").value_or("").size() == 116, "record 1 saved");
     }},
};
// clang-format on

// --- Special files, links, huge files in place of the data files ----------

enum class Special { Fifo, DevZero, Socket };

void MakeSpecial(const TempDir& d, const std::string& name, Special kind) {
    const std::string path = d.File(name);
    switch (kind) {
    // Opening a FIFO for reading normally waits until someone opens it for writing, and nobody
    // does so here.
    case Special::Fifo: ::mkfifo(path.c_str(), 0666); break;
    // Making a device node would need root; through a link the name leads to the same endless file
    // for any user.
    case Special::DevZero: ::symlink("/dev/zero", path.c_str()); break;
    case Special::Socket: {
        // bind creates the socket's name in the folder, and the name outlives the close, so what
        // remains is a socket file with nobody listening behind it.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::close(fd);
        break;
    }
    }
}

// A FIFO (which blocked the open for ever), /dev/zero (read without end) or
// a socket (answered "not ready" for ever) in place of each data file: the
// program that opens it ends with DOS error 75 at once, nothing written.
std::vector<Row> SpecialFileRows() {
    static const struct {
        const char* file;
        Program program;
    } places[] = {{kYear, Program::LogBook},
                  {"CENTURY.LGG", Program::LogBook},
                  {"CENTURY.LGG", Program::Titles},
                  {"LOGTITLE.LGG", Program::LogBook},
                  {"LOGTITLE.LGG", Program::Titles}};
    static const struct {
        Special kind;
        const char* what;
    } kinds[] = {{Special::Fifo, "a FIFO"}, {Special::DevZero, "a link to /dev/zero"}, {Special::Socket, "a socket"}};
    // Row keeps a bare pointer to its damage text, so the strings built here are static: a local
    // vector would be destroyed before RunRows reads them.
    static std::vector<std::string> names;
    std::vector<Row> rows;
    for (const auto& place : places) {
        for (const auto& kind : kinds) {
            names.push_back(std::string(kind.what) + " as " + place.file +
                            (place.program == Program::Titles ? " (titles program)" : " (log-book)"));
            rows.push_back({names.back().c_str(), "DOS ERROR # 75 at once, nothing written", place.program, User::Any,
                            [place, kind](TempDir& d) {
                                // The file under test is not written here, because mkfifo, symlink
                                // and bind fail on a name already in use. The other files are
                                // whole, so that the program gets as far as opening the damaged
                                // one.
                                if (std::string(place.file) != "LOGTITLE.LGG") d.Write("LOGTITLE.LGG", Titles());
                                if (place.program == Program::LogBook && std::string(place.file) != kYear)
                                    d.Write(kYear, Year());
                                MakeSpecial(d, place.file, kind.kind);
                            },
                            [program = place.program](ScriptedConsole& k) {
                                if (program == Program::LogBook) {
                                    // A full session with a change and a save. If the program went
                                    // on past the special file, it would reach the save and
                                    // Unchanged would notice.
                                    k.Type("1988\r").Type("0").Press(ch::Esc);
                                } else {
                                    k.Type(" ");
                                }
                            },
                            [program = place.program](const ScriptedMachine& m, const RunResult& r,
                                                      const Folder& before, Findings& f) {
                                DosError(m, r, program == Program::Titles, 75, f);
                                Unchanged(m, before, f);
                            }});
        }
    }
    return rows;
}

bool IsLink(const std::string& path) {
    // lstat looks at the link itself. stat would follow it and report on the target, or fail when
    // the link dangles.
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// clang-format off
const std::vector<Row> kLinkRows = {
    {"a dangling link as CENTURY.LGG (log-book)", "DOS ERROR # 75 at start-up; nothing is created where it points",
     Program::LogBook, User::Any,
     [](TempDir& d) {
         d.Write("LOGTITLE.LGG", Titles());
         d.Write(kYear, Year());
         ::symlink((d.Path() + "/elsewhere/CENTURY.LGG").c_str(), d.File("CENTURY.LGG").c_str());
     },
     [](ScriptedConsole& k) { k.Type("1988\r").Type("0").Press(ch::Esc); },
     [](const ScriptedMachine& m, const RunResult& r, const Folder& before, Findings& f) {
         DosError(m, r, false, 75, f);
         Unchanged(m, before, f);
         // The folder the link points into does not exist, so its mere appearance would mean that
         // the program had made the path for it.
         f.Expect(!m.dir.Exists("elsewhere"), "nothing created through the link");
         f.Expect(IsLink(m.dir.File("CENTURY.LGG")), "the link kept");
     }},
    {"a dangling link as CENTURY.LGG (titles program)", "DOS ERROR # 75 and a key; nothing created", Program::Titles,
     User::Any,
     [](TempDir& d) {
         d.Write("LOGTITLE.LGG", Titles());
         ::symlink((d.Path() + "/elsewhere/CENTURY.LGG").c_str(), d.File("CENTURY.LGG").c_str());
     },
     [](ScriptedConsole& k) { k.Type(" "); },
     [](const ScriptedMachine& m, const RunResult& r, const Folder& before, Findings& f) {
         DosError(m, r, true, 75, f);
         Unchanged(m, before, f);
         f.Expect(!m.dir.Exists("elsewhere"), "nothing created through the link");
     }},
    {"a dangling link as LOG1988.LGG", "DOS ERROR # 75 when the year is opened, before any new-year question; "
                                       "nothing created",
     Program::LogBook, User::Any,
     [](TempDir& d) {
         d.Write("LOGTITLE.LGG", Titles());
         ::symlink((d.Path() + "/elsewhere/LOG1988.LGG").c_str(), d.File(kYear).c_str());
     },
     [](ScriptedConsole& k) { k.Type("1988\r").Type("Jo\rCFI\ry\r").Press(ch::Esc); },
     [](const ScriptedMachine& m, const RunResult& r, const Folder& before, Findings& f) {
         DosError(m, r, false, 75, f);
         Unchanged(m, before, f);
         // The answers to the new-year questions are queued, so a program that asked first would
         // run on through them. The screen it ended on must show neither question.
         const std::string screen = m.console.Screen().DumpText();
         f.Expect(screen.find("YOUR NAME") == std::string::npos && screen.find("Is the above correct") == std::string::npos,
                  "no new-year question before the error");
         f.Expect(!m.dir.Exists("elsewhere"), "nothing created through the link");
     }},
    {"LOG1988.LGG a link to a year in another folder", "the year is saved into the file linked to, in its own "
                                                       "folder; the link stays, no temporary file anywhere",
     Program::LogBook, User::Any,
     [](TempDir& d) {
         d.Write("LOGTITLE.LGG", Titles());
         ::mkdir(d.File("elsewhere").c_str(), 0777);
         // Here the target exists and holds a whole year, so the link is followed. The link made
         // below names it relative to the folder the link lies in.
         d.Write("elsewhere/LOG1988.LGG", Year());
         ::symlink("elsewhere/LOG1988.LGG", d.File(kYear).c_str());
     },
     [](ScriptedConsole& k) { k.Type("1988\r").Type("0").Press(ch::Esc); },
     [](const ScriptedMachine& m, const RunResult& r, const Folder&, Findings& f) {
         LeftNormally(r, f);
         // A save that renamed a new file onto this name would replace the link with a plain file
         // and leave the old year in the other folder.
         f.Expect(IsLink(m.dir.File(kYear)), "the link kept");
         const std::string year = m.dir.Read("elsewhere/LOG1988.LGG").value_or("");
         f.Expect(WellFormed(year) && year[86] == '0', "the year saved through the link");
         std::size_t names = 0;
         for (const auto& e : std::filesystem::directory_iterator(m.dir.File("elsewhere"))) names += e.exists() ? 1 : 1;
         f.Expect(names == 1, "nothing else in the other folder");
     }},
    {"LOGTITLE.LGG with a second hard link", "End writes the titles in place: both names show them", Program::Titles,
     User::Any,
     [](TempDir& d) {
         d.Write("LOGTITLE.LGG", Titles());
         ::mkdir(d.File("elsewhere").c_str(), 0777);
         ::link(d.File("LOGTITLE.LGG").c_str(), d.File("elsewhere/LOGTITLE.LGG").c_str());
     },
     [](ScriptedConsole& k) { k.Type("NEWT").Extended(scan::End); },
     [](const ScriptedMachine& m, const RunResult& r, const Folder&, Findings& f) {
         f.Expect(r.ended && r.status == 0, "ends normally");
         const std::string here = m.dir.Read("LOGTITLE.LGG").value_or("");
         f.Expect(here.find("\r\nNEWT  \r\n") != std::string::npos, "titles saved");
         f.Same(m.dir.Read("elsewhere/LOGTITLE.LGG").value_or(""), here, "the other name");
         struct stat st {};
         // Both names must still lead to one file. A save by renaming would give LOGTITLE.LGG a
         // new file with a link count of 1 and leave the old titles under the other name.
         f.Expect(::stat(m.dir.File("LOGTITLE.LGG").c_str(), &st) == 0 && st.st_nlink == 2, "still one file");
     }},
    {"a sparse CENTURY.LGG of 1 GB", "only its 200 records are read; a save writes them back, 23,200 bytes",
     Program::LogBook, User::Any,
     [](TempDir& d) {
         d.Write("LOGTITLE.LGG", Titles());
         d.Write(kYear, Year());
         // Record 1 is written first; truncate then lengthens the file to 2^30 bytes. The added
         // part reads as zeros and takes up next to no disk space.
         d.Write("CENTURY.LGG", Record1());
         ::truncate(d.File("CENTURY.LGG").c_str(), 1L << 30);
     },
     [](ScriptedConsole& k) { k.Type("1988\r").Type("0").Press(ch::Esc); },
     [](const ScriptedMachine& m, const RunResult& r, const Folder&, Findings& f) {
         LeftNormally(r, f);
         struct stat st {};
         // 200 records x 116 bytes. The exact size shows that the file was cut down from 1 GB and
         // not just written over at its start.
         f.Expect(::stat(m.dir.File("CENTURY.LGG").c_str(), &st) == 0 && st.st_size == 23200, "200 records written");
         f.Same(m.dir.Read("CENTURY.LGG").value_or("").substr(0, 116), Record1(), "record 1 kept");
     }},
};
// clang-format on

TEST(DamagedFiles, YearFiles) { RunRows(kYearRows); }
TEST(DamagedFiles, LastDayLineOutOfRange) { RunRows(LastDayRows()); }
TEST(DamagedFiles, FieldsAtTheEndsOfTheirRange) {
    RunRows(kFieldRows);
    RunRows(kCenturyFieldRows);
}
TEST(DamagedFiles, TitlesFiles) { RunRows(kTitleRows); }
TEST(DamagedFiles, CenturyFileDataFolderAndPrinter) { RunRows(kPlaceRows); }
TEST(DamagedFiles, SpecialFilesInPlaceOfDataFiles) { RunRows(SpecialFileRows()); }
TEST(DamagedFiles, LinksAndHugeFiles) { RunRows(kLinkRows); }

// airledger -o onto one of the log-book's own files: refused with status 2
// and a message, the file as it was; by its DOS name in any case, by a
// path through a link, and by another hard link of the same file.
TEST(LedgerOutput, ALogBookFileIsNeverTheOutput) {
    // HOURS, cost and LOG1990.LGG are not put into the folder below, so they have to be refused by
    // name alone. hard.csv has an ordinary name and is caught because it is the same file as
    // LOG1988.LGG.
    struct Case {
        const char* command;
        std::string output;  // relative to the folder
    } cases[] = {{"export", "LOG1988.LGG"},        {"export", "log1988.lgg"},  {"totals", "CENTURY.LGG"},
                 {"totals", "Logtitle.lgg"},       {"export", "LPT1"},         {"totals", "elsewhere/link.csv"},
                 {"export", "hard.csv"},           {"export", "LOGROLES.TXT"}, {"export", "LPT1.converted"},
                 {"totals", "lpt1.CONVERTED"},     {"export", "HOURS"},        {"totals", "cost"},
                 {"export", ".airledger.lock"},    {"export", "LOG1990.LGG"},  {"export", "elsewhere/dangling.csv"},
                 {"export", "elsewhere/roles.csv"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " -o " + c.output);
        // A fresh folder for each case, so an output that was written after all cannot disturb the
        // cases after it.
        TempDir d;
        d.Write("LOGTITLE.LGG", LedgerTitlesFile());
        d.Write(kYear, LedgerYearFile({SampleFlight()}));
        d.Write("CENTURY.LGG", Record1());
        d.Write("LPT1", "printout");
        ::mkdir(d.File("elsewhere").c_str(), 0777);
        ::symlink("../CENTURY.LGG", d.File("elsewhere/link.csv").c_str());
        // A link to a year that is not there yet, and one to the roles file.
        ::symlink("../LOG1990.LGG", d.File("elsewhere/dangling.csv").c_str());
        ::symlink(d.File("LOGROLES.TXT").c_str(), d.File("elsewhere/roles.csv").c_str());
        d.Write("LOGROLES.TXT", "# the roles as inferred\n");
        d.Write("LPT1.converted", "length 8\n");
        ::link(d.File(kYear).c_str(), d.File("hard.csv").c_str());
        const Folder before = Snapshot(d);
        const LedgerOutcome r = RunLedgerOn(d, {c.command, "-o", d.File(c.output)});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("log-book's"), std::string::npos) << r.err;
        // Equality also shows that writing through dangling.csv did not bring LOG1990.LGG into
        // being.
        EXPECT_EQ(Snapshot(d), before);
    }
    // Any other file is written as asked.
    TempDir d;
    d.Write("LOGTITLE.LGG", LedgerTitlesFile());
    d.Write(kYear, LedgerYearFile({SampleFlight()}));
    // The counterpart of the refusals: the name resembles a year file, but .csv makes it an
    // ordinary output. Without this, a program that turned down every output would pass.
    EXPECT_EQ(RunLedgerOn(d, {"export", "-o", d.File("LOG1988.csv")}).status, 0);
    EXPECT_TRUE(d.Exists("LOG1988.csv"));
}

// airledger reads a year or century file that is huge (sparse, 1 GB) only
// as far as the format goes, and names a file it cannot read.
TEST(LedgerOutput, HugeAndSpecialFilesAreReadOnlyAsFarAsTheFormatGoes) {
    TempDir d;
    d.Write("LOGTITLE.LGG", LedgerTitlesFile());
    d.Write(kYear, LedgerYearFile({SampleFlight()}));
    ::truncate(d.File(kYear).c_str(), 1L << 30);
    d.Write("CENTURY.LGG", Record1());
    ::truncate(d.File("CENTURY.LGG").c_str(), 1L << 30);
    const LedgerOutcome exported = RunLedgerOn(d, {"export", "1988"});
    EXPECT_EQ(exported.status, 0) << exported.err;
    // KSFO comes from the sample flight, so the records at the front of the huge file were really
    // read.
    EXPECT_NE(exported.out.find("KSFO"), std::string::npos);
    EXPECT_EQ(RunLedgerOn(d, {"totals"}).status, 0);
    ::unlink(d.File("CENTURY.LGG").c_str());
    ::mkfifo(d.File("CENTURY.LGG").c_str(), 0666);
    // The old file was unlinked first because mkfifo fails on a name in use. A plain blocking open
    // would hang here for want of a writer, so the test also depends on the program looking at the
    // kind of file.
    const LedgerOutcome fifo = RunLedgerOn(d, {"totals"});
    EXPECT_EQ(fifo.status, 1);
    EXPECT_NE(fifo.err.find("CENTURY.LGG"), std::string::npos) << fifo.err;
    // A link to nothing is no file either: not read as a missing file with
    // zero totals carried forward.
    ::unlink(d.File("CENTURY.LGG").c_str());
    ::symlink(d.File("gone/CENTURY.LGG").c_str(), d.File("CENTURY.LGG").c_str());
    const LedgerOutcome dangling = RunLedgerOn(d, {"totals"});
    EXPECT_EQ(dangling.status, 1);
    EXPECT_NE(dangling.err.find("CENTURY.LGG"), std::string::npos) << dangling.err;
    EXPECT_NE(dangling.err.find("not a file"), std::string::npos) << dangling.err;
}

// --- A folder shared with another user --------------------------------------

// The other user of a shared folder (the tests run as root).
constexpr uid_t kOther = 65534;

void LinkOwnedBy(const std::string& target, const std::string& link, uid_t owner) {
    ::symlink(target.c_str(), link.c_str());
    // lchown gives away the link itself, where chown would follow it to the target. The result is
    // stored because the compiler may warn about one that is ignored.
    [[maybe_unused]] const int r = ::lchown(link.c_str(), owner, owner);
}

struct Owner {
    uid_t uid = 0;
    gid_t gid = 0;
    mode_t mode = 0;
    bool operator==(const Owner&) const = default;
};

Owner OwnerOf(const std::string& path) {
    struct stat st {};
    // A file that is not there comes back as uid 0, gid 0 and mode 0. OwnedByThePilot and the
    // checks for mode 0640 then fail, as they should for a lost file.
    if (::lstat(path.c_str(), &st) != 0) return {};
    return {st.st_uid, st.st_gid, st.st_mode & 07777};
}

// A file outside the log-book that a link points at: it must never change.
constexpr const char* kVictim = "elsewhere/victim";
constexpr const char* kVictimBytes = "a file of someone else's\n";

void Victim(TempDir& d) {
    ::mkdir(d.File("elsewhere").c_str(), 0777);
    // The chmod to 0666 below takes the umask out of play, so the file's own mode lets either user
    // write it. If it stays as it was, that is because the link was refused and not for lack of
    // permission.
    d.Write(kVictim, kVictimBytes);
    ::chmod(d.File(kVictim).c_str(), 0666);
}

void VictimUntouched(const ScriptedMachine& m, Findings& f) {
    // The text <gone> stands for a file that cannot be read, so a deleted file fails with a
    // message that tells it from an emptied one.
    f.Same(m.dir.Read(kVictim).value_or("<gone>"), kVictimBytes, "the file the link points at");
    std::size_t names = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(m.dir.File("elsewhere"))) ++names;
    f.Expect(names == 1, "nothing else made beside it");
}

// Each data file as a link that another user put into the folder: the
// program never follows it (75 when it opens the file, before any work),
// whether the link is the pilot's and root runs the program, or root's and
// the pilot runs it.
std::vector<Row> ForeignLinkRows() {
    static const struct {
        const char* file;
        Program program;
        const char* keys;  // before Esc (log-book) or the key after the message (titles)
    } places[] = {{"CENTURY.LGG", Program::LogBook, "1988\r0"},
                  {kYear, Program::LogBook, "1988\rJo\rCFI\ry\r0"},
                  {"LOGTITLE.LGG", Program::LogBook, "1988\r0"},
                  {"CENTURY.LGG", Program::Titles, " "},
                  {"LOGTITLE.LGG", Program::Titles, " "}};
    static std::vector<std::string> names;
    std::vector<Row> rows;
    // User::Any makes the link kOther's and runs as root; User::Pilot makes it root's and runs as
    // kOther. The five places tried both ways give ten rows, and in each the link belongs to
    // someone other than the user running the program.
    for (const User user : {User::Any, User::Pilot}) {
        for (const auto& place : places) {
            names.push_back(std::string(place.file) + " a link of " +
                            (user == User::Any ? "the pilot's, root" : "root's, the pilot") + " running " +
                            (place.program == Program::Titles ? "the titles program" : "the log-book"));
            rows.push_back({names.back().c_str(), "DOS ERROR # 75 at its open; the file linked to untouched",
                            place.program, user,
                            [place, user](TempDir& d) {
                                // The name under test must stay free for the link, so that file is
                                // not written; the others are whole, to bring the program as far
                                // as its open.
                                if (std::string(place.file) != "LOGTITLE.LGG") d.Write("LOGTITLE.LGG", Titles());
                                if (place.program == Program::LogBook && std::string(place.file) != kYear)
                                    d.Write(kYear, Year());
                                Victim(d);
                                LinkOwnedBy(d.File(kVictim), d.File(place.file), user == User::Any ? kOther : 0);
                                // The pilot's own files are the pilot's to write.
                                if (user == User::Pilot)
                                    for (const char* name : {"LOGTITLE.LGG", kYear})
                                        if (std::string(name) != place.file) [[maybe_unused]]
                                            const int r = ::lchown(d.File(name).c_str(), kOther, kOther);
                            },
                            [place](ScriptedConsole& k) {
                                k.Type(place.keys);
                                if (place.program == Program::LogBook) k.Press(ch::Esc);
                            },
                            [place](const ScriptedMachine& m, const RunResult& r, const Folder& before, Findings& f) {
                                DosError(m, r, place.program == Program::Titles, 75, f);
                                Unchanged(m, before, f);
                                VictimUntouched(m, f);
                                // Before any question about a new year.
                                f.Expect(m.console.Screen().DumpText().find("YOUR NAME") == std::string::npos,
                                         "no new-year question");
                            }});
        }
    }
    return rows;
}

// The pilot's folder and files (owner and group kOther, mode 0640) and root
// running the programs in it: every file keeps its owner, group and mode, a
// new one takes the folder's, and the pilot carries on afterwards.
void PilotsFolder(TempDir& d) {
    d.Write("LOGTITLE.LGG", Titles());
    d.Write(kYear, Year());
    d.Write("CENTURY.LGG", Record1());
    // Mode 0640 shuts out everyone but the pilot, the pilot's group and root. A file that root's
    // run left in root's hands would therefore be closed to the pilot afterwards.
    for (const char* name : {"LOGTITLE.LGG", kYear, "CENTURY.LGG"}) {
        [[maybe_unused]] const int r = ::chown(d.File(name).c_str(), kOther, kOther);
        ::chmod(d.File(name).c_str(), 0640);
    }
    // The folder changes hands too: a new file is expected to take its owner, and the pilot's
    // later run has to create files in it.
    [[maybe_unused]] const int r = ::chown(d.Path().c_str(), kOther, kOther);
}

void OwnedByThePilot(const ScriptedMachine& m, std::initializer_list<const char*> names, Findings& f) {
    for (const char* name : names) {
        const Owner o = OwnerOf(m.dir.File(name));
        f.Expect(o.uid == kOther && o.gid == kOther, std::string(name) + " the pilot's, uid " + std::to_string(o.uid));
    }
}

// clang-format off
const std::vector<Row> kRootInPilotsFolderRows = {
    {"root saves a year in the pilot's folder", "the year and CENTURY.LGG stay the pilot's, mode 0640; so does the "
                                                "lock file; the pilot saves the year afterwards",
     Program::LogBook, User::Any, PilotsFolder,
     [](ScriptedConsole& k) { k.Type("1988\r").Type("0").Press(ch::Esc); },
     [](const ScriptedMachine& m, const RunResult& r, const Folder&, Findings& f) {
         LeftNormally(r, f);
         // at throws when the file has fewer than 87 bytes, which fails the test, where operator[]
         // could read past the end.
         f.Expect(m.dir.Read(kYear).value_or("").at(86) == '0', "the year saved");
         OwnedByThePilot(m, {kYear, "CENTURY.LGG", "LOGTITLE.LGG", ".airledger.lock"}, f);
         for (const char* name : {kYear, "CENTURY.LGG"})
             f.Expect(OwnerOf(m.dir.File(name)).mode == 0640, std::string(name) + " mode 0640");
         // The pilot's own run after root's: no error 70 from files root took.
         ScriptedMachine next(m.dir.Path());
         next.system.programs["LOAFER"] = kLoafer;
         next.console.Type("1988\r").Type("1").Press(ch::Esc);
         RunResult again;
         {
             // RunRows has come back to root by now and this row's own user is Any, so the switch
             // is asked for here. It ends with the block, before the files are read again.
             AsPilot pilot(true);
             again = next.Run(RunAirbook);
         }
         LeftNormally(again, f);
         // Root's run typed 0 and this one types 1 in the same place, so byte 86 tells whose save
         // is in the file.
         f.Expect(m.dir.Read(kYear).value_or("").at(86) == '1', "the pilot's save after root's");
     }},
    {"root starts a new year in the pilot's folder", "the new year file is the pilot's (the folder's owner)",
     Program::LogBook, User::Any, PilotsFolder,
     [](ScriptedConsole& k) { k.Type("1989\r").Type("Jo\rCFI\ry\r").Type("0").Press(ch::Esc); },
     [](const ScriptedMachine& m, const RunResult& r, const Folder&, Findings& f) {
         LeftNormally(r, f);
         // LOG1989.LGG did not exist before the run, so there was no earlier owner to keep. It has
         // to take the folder's, which PilotsFolder set to kOther.
         OwnedByThePilot(m, {"LOG1989.LGG", "CENTURY.LGG"}, f);
     }},
    {"root saves the titles in the pilot's folder", "LOGTITLE.LGG and CENTURY.LGG stay the pilot's, mode 0640",
     Program::Titles, User::Any, PilotsFolder,
     [](ScriptedConsole& k) { k.Type("NEWT").Extended(scan::End); },
     [](const ScriptedMachine& m, const RunResult& r, const Folder&, Findings& f) {
         f.Expect(r.ended && r.status == 0, "ends normally");
         OwnedByThePilot(m, {"LOGTITLE.LGG", "CENTURY.LGG"}, f);
         f.Expect(OwnerOf(m.dir.File("LOGTITLE.LGG")).mode == 0640, "LOGTITLE.LGG mode 0640");
     }},
};
// clang-format on

// The rows of read-only files again with root running the programs: the
// protection is the file's, whoever runs them.
std::vector<Row> ReadOnlyRowsAsRoot() {
    // The rows are chosen by the words of their damage text: it must contain "read-only" and not
    // "folder". Rewording a row in kPlaceRows can therefore add it to this list or drop it.
    std::vector<Row> rows;
    for (const Row& row : kPlaceRows)
        if (std::string(row.damage).find("read-only") != std::string::npos &&
            std::string(row.damage).find("folder") == std::string::npos) {
            rows.push_back(row);
            // Any means no switch of identity, so with the tests run as root the programs run as
            // root. The expected outcomes are those of the copied rows.
            rows.back().user = User::Any;
        }
    return rows;
}

void SkipUnlessRoot() {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to another user (the tests run as root)";
}

TEST(SharedFolder, LinksOfAnotherUserAreNeverFollowed) {
    SkipUnlessRoot();
    RunRows(ForeignLinkRows());
}
TEST(SharedFolder, RootKeepsThePilotsFilesThePilots) {
    SkipUnlessRoot();
    RunRows(kRootInPilotsFolderRows);
}
TEST(SharedFolder, ReadOnlyFilesAreRefusedToRootToo) {
    const std::vector<Row> rows = ReadOnlyRowsAsRoot();
    // Five rows match at present. Without a lower bound, a reworded table could leave the list
    // empty and the test would pass without running anything.
    ASSERT_GE(rows.size(), 3u);
    RunRows(rows);
}

// airledger -o is written whole: on a disk that fills up (here a file-size
// limit of 100 bytes on the process, which fails the writes as a full disk
// does, without the right to mount one) an old output stays as it was and
// a new name is not left behind as a cut-off or empty file.
TEST(LedgerOutput, AnOutputIsWrittenWholeOrNotAtAll) {
    TempDir d;
    d.Write("LOGTITLE.LGG", LedgerTitlesFile());
    // The export has to come out longer than the 100-byte limit set below, or the write would
    // succeed and the case would not arise.
    d.Write(kYear, LedgerYearFile({SampleFlight(), SampleFlight()}));
    d.Write("old.csv", "the report of last week\n");
    const Folder before = Snapshot(d);
    for (const char* output : {"old.csv", "new.csv"}) {
        SCOPED_TRACE(output);
        // The limit is put on a child process and ends with it. An ordinary process cannot raise a
        // lowered hard limit again, so set here it would also hit the tests that follow.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Writing past the limit raises SIGXFSZ, which kills the process by default. When it
            // is ignored, the write fails with an error instead, as on a full disk.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit small{100, 100};
            ::setrlimit(RLIMIT_FSIZE, &small);
            // The child answers through its exit code, 0 for the expected failure, because a gtest
            // failure recorded in it would not reach the parent. It leaves by _exit, which skips
            // destructors and exit handlers, so the clean-up of the folder stays with the parent.
            const LedgerOutcome r = RunLedgerOn(d, {"export", "-o", d.File(output)});
            ::_exit(r.status == 1 && r.err.find("cannot write " + d.File(output)) != std::string::npos ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // WIFEXITED separates a child that ended by itself from one killed by a signal, which has
        // no exit code to read.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status 1 and a message naming the file";
        // One comparison covers both passes: old.csv keeps its old text, new.csv does not exist,
        // and no temporary file is left in the folder.
        EXPECT_EQ(Snapshot(d), before);
    }
    // Without the limit both are written.
    EXPECT_EQ(RunLedgerOn(d, {"export", "-o", d.File("old.csv")}).status, 0);
    EXPECT_NE(d.Read("old.csv").value_or("").find("KSFO"), std::string::npos);
}

}  // namespace
}  // namespace air::test
