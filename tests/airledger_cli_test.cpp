// The command line of airledger: help, usage errors (status 2), failures
// (status 1) with one message naming the file and the reason, warnings for
// a stream with bytes the printer would not understand, and -o FILE.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "airledger/cli/command_line.h"
#include "airledger/cli/runs.h"
#include "support/airledger_fixtures.h"
#include "support/scripted_machine.h"

namespace air::ledger {
namespace {

struct Outcome {
    int status = -1;
    std::string out, err;
};

Outcome Ledger(std::vector<std::string> args, bool terminal = false) {
    std::ostringstream out, err;
    LedgerIo io{out, err, [] { return Date{1989, 1, 10}; }, terminal};
    Outcome r;
    r.status = RunLedger(args, io);
    r.out = out.str();
    r.err = err.str();
    return r;
}

TEST(LedgerCommandLine, HelpUsageAndFailures) {
    test::TempDir dir;  // titles and one year, nothing printed yet
    dir.Write("LOGTITLE.LGG", test::LedgerTitlesFile());
    dir.Write("LOG1988.LGG", test::ThreeFlightYear());
    dir.Write("LPT1", "");
    test::TempDir bare;  // no titles file
    const std::string d = dir.Path();
    // clang-format off
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;  // the start of standard output
        std::string err;  // the whole of standard error
    } const cases[] = {
        {{"--help"}, ExitOk, "Usage: airledger [--dir DIR] COMMAND [OPTIONS]\n", ""},
        {{"-h"}, ExitOk, "Usage: airledger [--dir DIR] COMMAND", ""},
        {{"pdf", "--help"}, ExitOk, "Usage: airledger pdf [STREAM]", ""},
        {{"--help", "export"}, ExitOk, "Usage: airledger export [YEAR...]", ""},
        {{"totals", "-h"}, ExitOk, "Usage: airledger totals", ""},
        {{"currency", "--help"}, ExitOk, "Usage: airledger currency --column", ""},
        {{"plot"}, ExitUsage, "", "airledger: unknown command \"plot\"\nTry 'airledger --help'.\n"},
        {{"--format", "json", "export"}, ExitUsage, "",
         "airledger: --format is an option of a command: put it after the command, as in 'airledger export --format json'\n"
         "Try 'airledger --help'.\n"},
        {{"export", "--format", "xml"}, ExitUsage, "", "airledger: --format must be csv, json, myflightbook or foreflight\nTry 'airledger export --help'.\n"},
        {{"export", "88"}, ExitUsage, "",
         "airledger: a year is four digits from 1901 to 2099, not \"88\"\nTry 'airledger export --help'.\n"},
        {{"totals", "1988"}, ExitUsage, "",
         "airledger: the totals command takes no operand \"1988\"\nTry 'airledger totals --help'.\n"},
        {{"totals", "--paper", "a4"}, ExitUsage, "",
         "airledger: unrecognized option '--paper'\nTry 'airledger totals --help'.\n"},
        {{"help"}, ExitOk, "Usage: airledger [--dir DIR] COMMAND [OPTIONS]\n", ""},
        {{"help", "totals"}, ExitOk, "Usage: airledger totals ", ""},
        {{"help", "help"}, ExitOk, "Usage: airledger help [COMMAND]", ""},
        {{"help", "fly"}, ExitUsage, "", "airledger: unknown command \"fly\"\nTry 'airledger --help'.\n"},
        {{"help", "totals", "status"}, ExitUsage, "", "airledger: help takes one command\nTry 'airledger help --help'.\n"},
        {{"fly", "--bogus"}, ExitUsage, "", "airledger: unknown command \"fly\"\nTry 'airledger --help'.\n"},
        {{"prints", "-o", "x.pdf"}, ExitUsage, "", "airledger: unrecognized option '-o'\nTry 'airledger prints --help'.\n"},
        {{"currency", "--dir", d}, ExitUsage, "",
         "airledger: currency needs --column TITLE|NUMBER\nTry 'airledger currency --help'.\n"},
        {{"currency", "--column", "LDG", "--days", "0"}, ExitUsage, "",
         "airledger: --days must be a whole number from 1 to 3660, not \"0\"\nTry 'airledger currency --help'.\n"},
        {{"currency", "--column", "LDG", "--on", "1989-02-29"}, ExitUsage, "",
         "airledger: --on must be a date yyyy-mm-dd from 1901 to 2099, not \"1989-02-29\"\n"
         "Try 'airledger currency --help'.\n"},
        {{"currency", "--column", "LDG", "--count", "-1"}, ExitUsage, "",
         "airledger: --count must be a number above 0, not \"-1\"\nTry 'airledger currency --help'.\n"},
        {{"pdf", "--dir", d}, ExitUsage, "",
         "airledger: a PDF is not for the terminal: give -o FILE.pdf\nTry 'airledger pdf --help'.\n"},
        {{"totals", "--dir", d + "/nowhere"}, ExitFailed, "", "airledger: no log-book folder " + d + "/nowhere\n"},
        {{"totals", "--dir", bare.Path()}, ExitFailed, "",
         "airledger: cannot read LOGTITLE.LGG in " + bare.Path() + ": file not found (DOS error 53)\n"},
        {{"export", "1987", "--dir", d}, ExitFailed, "", "airledger: no LOG1987.LGG in " + d + "\n"},
        {{"pdf", "--dir", d, "-o", d + "/out.pdf"}, ExitFailed, "", "airledger: " + d + "/LPT1 holds nothing to print\n"},
        {{"pdf", d + "/missing", "-o", d + "/out.pdf"}, ExitFailed, "",
         "airledger: cannot read " + d + "/missing: No such file or directory\n"},
        {{"pdf", d, "-o", d + "/out.pdf"}, ExitFailed, "",
         "airledger: " + d + " is not a file (a printer device or a pipe?)\n"},
        // Options after the command word, and --name=value.
        {{"export", "--format=json", "--dir=" + d, "1988"}, ExitOk, "[\n  {\"Year\": 1988, \"Line\": 1, \"Date\": \"1988-07-20\"", ""},
        // An empty output name is no name, not standard output.
        {{"export", "--dir", d, "-o", ""}, ExitUsage, "",
         "airledger: -o needs a file name (- for standard output)\nTry 'airledger export --help'.\n"},
        {{"export", "--dir", d, "--output="}, ExitUsage, "",
         "airledger: -o needs a file name (- for standard output)\nTry 'airledger export --help'.\n"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const Outcome r = Ledger(c.args, c.args.size() > 0 && c.args[0] == "pdf");
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out.substr(0, c.out.size()), c.out);
        EXPECT_EQ(r.err, c.err);
    }
    // No command: the short list of commands and the Try line, status 2.
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"--dir", d}}) {
        const Outcome r = Ledger(args);
        EXPECT_EQ(r.status, ExitUsage);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("airledger: no command given\nCommands: prints print pdf export ", 0), 0u)
            << r.err;
        EXPECT_NE(r.err.find(" help\nTry 'airledger --help'.\n"), std::string::npos) << r.err;
    }
}

// The GNU conventions of getopt_long: --name=value and --name value, unique
// abbreviations, "--" ending the options, and the usage errors of each. The
// options before the command word are the program's own (--dir, --help,
// --version); after it, the command's own and those every command takes:
// an abbreviation is unique, and a message names an option, among those of
// the command at hand only.
TEST(LedgerCommandLine, OptionParsing) {
    // clang-format off
    struct Case {
        std::vector<std::string> args;
        std::string parsed;  // command, operands and options as Describe gives them, or the usage error
    } const cases[] = {
        {{"export", "--format=json", "1988"}, "export [1988] format=json"},
        {{"export", "--format", "json", "1988"}, "export [1988] format=json"},
        {{"--dir", "/tmp/x", "export", "1988", "1989", "-o", "out.csv"}, "export [1988 1989] dir=/tmp/x output=out.csv"},
        {{"--d", "/tmp/x", "totals"}, "totals [] dir=/tmp/x"},
        {{"status", "--t", "hhmm", "--f=json"}, "status [] format=json time=hhmm"},
        {{"backup", "--c", "b.tar"}, "backup [] check=b.tar"},
        {{"--dir", "a", "totals", "--dir", "b"}, "totals [] dir=b"},
        {{"help", "--", "totals"}, "help [totals] "},
        {{"--", "export", "--format", "json"}, "export [--format json] "},
        {{"fly", "--bogus"}, "fly [] "},
        {{"--dir", "--", "totals"}, "totals [] dir=--"},
        {{"export", "-oout.csv", "--output=two.csv"}, "export [] output=two.csv"},
        {{"export", "--fo", "json", "--di=d"}, "export [] dir=d format=json"},
        {{"currency", "--col", "LDG", "--cou=2"}, "currency [] column=LDG count=2"},
        {{"pdf", "--", "--paper", "-"}, "pdf [--paper -] "},
        {{"pdf", "-", "--paper", "a4"}, "pdf [-] paper=a4"},
        {{"export", ""}, "export [] "},
        {{"--vers"}, "version"},
        {{"totals", "-h"}, "help totals [] "},
        {{"--bogus", "export"}, "unrecognized option '--bogus'"},
        {{"export", "--bogus=1"}, "unrecognized option '--bogus' (export)"},
        {{"export", "-x"}, "unrecognized option '-x' (export)"},
        {{"currency", "--co", "3"}, "option '--co' is ambiguous; possibilities: '--column' '--count' (currency)"},
        // A neighbour command's option is no option here, in full or abbreviated.
        {{"totals", "--ch"}, "unrecognized option '--ch' (totals)"},
        {{"totals", "--paper=a4"}, "unrecognized option '--paper' (totals)"},
        {{"status", "--to", "x"}, "unrecognized option '--to' (status)"},
        {{"prints", "--output=x.pdf"}, "unrecognized option '--output' (prints)"},
        // A command's option before the command word: where it goes, with the
        // words given after the command named (else the first that takes it).
        {{"--format", "json", "export"}, "--format is an option of a command: put it after the command, as in 'airledger export --format json'"},
        {{"-o", "x", "export"}, "-o is an option of a command: put it after the command, as in 'airledger export -o x'"},
        {{"--dir", "d", "--fo=csv", "1988", "totals"}, "--format is an option of a command: put it after the command, as in 'airledger totals --format csv'"},
        {{"--dry-run", "import", "f.csv"}, "--dry-run is an option of a command: put it after the command, as in 'airledger import --dry-run'"},
        {{"--format", "json", "backup"}, "--format is an option of a command: put it after the command, as in 'airledger export --format json'"},
        {{"--format", "$(x)", "export"}, "--format is an option of a command: put it after the command, as in 'airledger export --format FORMAT'"},
        {{"--o", "x", "export"}, "unrecognized option '--o'"},
        {{"--bogus", "--format", "json", "export"}, "unrecognized option '--bogus'"},
        {{"totals", "--format"}, "option '--format' requires an argument (totals)"},
        {{"export", "-o"}, "option '-o' requires an argument (export)"},
        {{"--help=yes"}, "option '--help' doesn't allow an argument"},
    };
    // clang-format on
    auto describe = [](const Invocation& inv) {
        std::string text = inv.version ? "version" : inv.help ? "help " : "";
        if (inv.version) return text;
        text += inv.command + " [";
        for (std::size_t i = 0; i < inv.operands.size(); ++i) text += (i ? " " : "") + inv.operands[i];
        text += "]";
        for (const auto& [name, value] : inv.options) text += " " + name + "=" + value;
        return inv.options.empty() ? text + " " : text;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        try {
            EXPECT_EQ(describe(ParseLedgerArguments(c.args)), c.parsed);
        } catch (const UsageError& e) {
            EXPECT_EQ(std::string(e.what()) + (e.command.empty() ? "" : " (" + e.command + ")"), c.parsed);
        }
    }
    // Through the whole run: the error, the help it points to, status 2.
    const Outcome r = Ledger({"totals", "--bogus"});
    EXPECT_EQ(r.status, ExitUsage);
    EXPECT_EQ(r.err, "airledger: unrecognized option '--bogus'\nTry 'airledger totals --help'.\n");
    const Outcome v = Ledger({"--version"});
    EXPECT_EQ(v.status, ExitOk);
    EXPECT_EQ(v.out.substr(0, 22), "airledger (AirLedger) ");
}

// Rows that other commands are added to: every command has a name of its
// own and a run function; within a row no option repeats a name or a short
// name, nor one of the options every command takes (getopt_long would take
// the first); an option that two commands share takes a value in both or in
// neither (the completion reads the help texts as one table); a usage that
// shows -o FILE has -o among its options.
TEST(LedgerCommandLine, CommandTableIsConsistent) {
    std::map<std::string, bool> takesValue;
    for (const OptionSpec& o : CommonOptions()) takesValue[o.name] = o.value != nullptr;
    std::set<std::string> names;
    for (const Command& c : LedgerCommands()) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(names.insert(c.name).second);
        EXPECT_NE(c.run, nullptr);
        const std::string help = CommandHelp(c);
        EXPECT_EQ(help.rfind(std::string("Usage: airledger ") + c.name + " ", 0), 0u);
        const bool showsOutput = std::string(c.usage).find("-o FILE") != std::string::npos;
        const bool takesOutput = std::any_of(c.options.begin(), c.options.end(),
                                             [](const OptionSpec& o) { return std::string(o.name) == "output"; });
        EXPECT_TRUE(takesOutput || !showsOutput);
        std::set<std::string> own;
        std::set<char> shortNames;
        for (const OptionSpec& o : CommonOptions()) {
            own.insert(o.name);
            if (o.shortName) shortNames.insert(o.shortName);
        }
        for (const OptionSpec& o : c.options) {
            EXPECT_TRUE(own.insert(o.name).second) << o.name;
            if (o.shortName) {
                EXPECT_TRUE(shortNames.insert(o.shortName).second) << o.shortName;
            }
            const auto [it, fresh] = takesValue.emplace(o.name, o.value != nullptr);
            EXPECT_EQ(it->second, o.value != nullptr) << o.name;
            EXPECT_NE(help.find(std::string("--") + o.name), std::string::npos) << o.name;
        }
    }
}

TEST(LedgerCommandLine, PdfWarnsOfSkippedBytesAndWritesTheFile) {
    test::TempDir dir;
    dir.Write("print.bin", std::string("\x9b\x40HELLO\x1b"
                                       "E\x07\r\n\x8c",
                                       13));
    const Outcome r = Ledger({"pdf", dir.File("print.bin"), "-o", dir.File("print.pdf")});
    EXPECT_EQ(r.status, ExitOk);
    EXPECT_EQ(r.err, "airledger: warning: skipped 3 bytes the printer does not understand (the first at offset 7)\n");
    const std::string pdf = dir.Read("print.pdf").value_or("");
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    EXPECT_EQ(r.out, "");
}

TEST(LedgerCommandLine, OutputGoesToTheFileGivenWithDashO) {
    test::TempDir dir;
    dir.Write("LOGTITLE.LGG", test::LedgerTitlesFile());
    dir.Write("LOG1988.LGG", test::ThreeFlightYear());
    const Outcome toFile = Ledger({"--dir", dir.Path(), "export", "-o", dir.File("1988.csv")});
    const Outcome toOut = Ledger({"--dir", dir.Path(), "export"});
    EXPECT_EQ(toFile.status, ExitOk);
    EXPECT_EQ(toFile.out, "");
    EXPECT_EQ(dir.Read("1988.csv").value_or(""), toOut.out);
    EXPECT_NE(toOut.out.find("\r\n1988,2,1988-07-22,KSFO,KLAX,,PA28-18,N123A,2,"), std::string::npos) << toOut.out;
}

// A year named twice is one year: its lines are exported, checked and drawn once.
TEST(LedgerCommandLine, AYearNamedTwiceIsOneYear) {
    test::TempDir dir;
    dir.Write("LOGTITLE.LGG", test::LedgerTitlesFile());
    dir.Write("LOG1988.LGG", test::ThreeFlightYear());
    for (const char* format : {"csv", "json", "myflightbook"}) {
        SCOPED_TRACE(format);
        const Outcome once = Ledger({"--dir", dir.Path(), "export", "--format", format, "1988"});
        const Outcome twice = Ledger({"--dir", dir.Path(), "export", "--format", format, "1988", "1988"});
        EXPECT_EQ(once.status, ExitOk);
        EXPECT_EQ(twice.out, once.out);
    }
    const Invocation inv = ParseLedgerArguments({"check", "1989", "1988", "1989"});
    EXPECT_EQ(YearOperands(inv), (std::vector<int>{1989, 1988}));
}

}  // namespace
}  // namespace air::ledger
