// Parsing the command line and running one command of the table. getopt_long
// sees the options of every command at once, so an option is recognised (and
// abbreviated) wherever it stands; whether the chosen command takes it is
// checked afterwards against the command's row. Every failure becomes one
// line on standard error.
#include "airledger/cli/command_line.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>
#include <fstream>

#include "airledger/log/ledger_folder.h"
#include "command_options.h"
#include "project_version.h"

namespace air::ledger {

namespace {

constexpr int FirstLongOnly = 1000;  // option codes of the long-only options

// clang-format off
const OptionSpec CommonOptionRows[] = {
    {"dir", "DIR", "the log-book folder (default: the current directory)"},
    {"output", "FILE", "write to FILE instead of standard output", 'o'},
    {"help", nullptr, "this help; 'airledger COMMAND --help' for one command", 'h'},
    {"version", nullptr, "the program's name and version"},
};
// clang-format on

// The options of every command and of the table's rows, each name once.
std::vector<const OptionSpec*> AllOptions() {
    std::vector<const OptionSpec*> all;
    auto add = [&all](const OptionSpec& o) {
        if (std::none_of(all.begin(), all.end(),
                         [&o](const OptionSpec* a) { return std::strcmp(a->name, o.name) == 0; }))
            all.push_back(&o);
    };
    for (const OptionSpec& o : CommonOptions()) add(o);
    for (const Command& c : LedgerCommands())
        for (const OptionSpec& o : c.options) add(o);
    return all;
}

const Command* FindCommand(const std::string& name) {
    for (const Command& c : LedgerCommands())
        if (name == c.name) return &c;
    return nullptr;
}

// "  -o, --output FILE    text", the text from the 24th column on.
std::string OptionLine(const OptionSpec& o) {
    std::string left = "  ";
    if (o.shortName) left += std::string("-") + o.shortName + ", ";
    left += std::string("--") + o.name;
    if (o.value) left += std::string(" ") + o.value;
    left += left.size() < 23 ? std::string(23 - left.size(), ' ') : "\n" + std::string(23, ' ');
    return left + o.help + "\n";
}

std::string CommandLine(const std::string& name, const std::string& text) {
    std::string left = "  " + name;
    left += left.size() < 23 ? std::string(23 - left.size(), ' ') : "\n" + std::string(23, ' ');
    return left + text + "\n";
}

}  // namespace

std::span<const OptionSpec> CommonOptions() { return CommonOptionRows; }

Invocation ParseLedgerArguments(const std::vector<std::string>& args) {
    const std::vector<const OptionSpec*> all = AllOptions();
    std::vector<CommandOption> options;
    for (std::size_t i = 0; i < all.size(); ++i)
        options.push_back({all[i]->name, all[i]->value != nullptr, all[i]->shortName,
                           all[i]->shortName ? all[i]->shortName : FirstLongOnly + static_cast<int>(i)});
    Invocation inv;
    try {
        ParseCommandOptions(
            args, options,
            [&](int code, const std::string& value) {
                const auto it = std::find_if(options.begin(), options.end(),
                                             [code](const CommandOption& o) { return o.code == code; });
                if (it->name == "help") inv.help = true;
                else if (it->name == "version") inv.version = true;
                else inv.options[it->name] = value;
            },
            [&inv](const std::string& word) {
                if (inv.command.empty()) inv.command = word;
                else inv.operands.push_back(word);
            });
    } catch (const OptionError& e) {
        // The error points to the help of the command when it is known by then.
        UsageError usage(e.what());
        if (FindCommand(inv.command)) usage.command = inv.command;
        throw usage;
    }
    return inv;
}

std::string OverallHelp() {
    std::string text =
        "Usage: airledger [--dir DIR] COMMAND [OPTIONS]\n"
        "\n"
        "The log-book folder of airbook and airtitle outside the grid: printouts as\n"
        "PDF, the entries as a table, the totals of every year, and recency of\n"
        "experience.\n"
        "\n"
        "Commands:\n";
    for (const Command& c : LedgerCommands()) text += CommandLine(c.name, c.summary);
    text += "\nOptions of every command:\n";
    for (const OptionSpec& o : CommonOptions()) text += OptionLine(o);
    text +=
        "\n"
        "Exit status: 0 done, 1 failed, 2 wrong usage.\n"
        "The manual: man airledger.\n";
    return text;
}

std::string CommandHelp(const Command& command) {
    std::string text = std::string("Usage: airledger ") + command.name + " " + command.usage + "\n\n" +
                       command.description + "\nOptions:\n";
    for (const OptionSpec& o : command.options) text += OptionLine(o);
    for (const OptionSpec& o : CommonOptions()) text += OptionLine(o);
    return text;
}

Date SystemToday() { return SystemNow().day; }

Moment SystemNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return {{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday}, local.tm_hour, local.tm_min, local.tm_sec};
}

std::string FolderOption(const Invocation& inv) { return inv.Option("dir", "."); }

int ParseWhole(const std::string& name, const std::string& text, int low, int high) {
    int n = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), n);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || n < low || n > high)
        throw UsageError("--" + name + " must be a whole number from " + std::to_string(low) + " to " +
                         std::to_string(high) + ", not \"" + text + "\"");
    return n;
}

double ParsePositive(const std::string& name, const std::string& text) {
    double x = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), x);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !(x > 0) || x > 1e9)
        throw UsageError("--" + name + " must be a number above 0, not \"" + text + "\"");
    return x;
}

void WriteOutput(const Invocation& inv, LedgerIo& io, const std::string& bytes) {
    const std::string path = inv.Option("output");
    if (auto why = RefusedOutput(FolderOption(inv), path); why && !path.empty() && path != "-") throw UsageError(*why);
    if (path.empty() || path == "-") {
        io.out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        io.out.flush();
        if (!io.out) throw LedgerError("cannot write to standard output");
        return;
    }
    // Written whole: a full disk leaves an old output as it was, and no cut
    // off or empty file in its place.
    if (const storage::Error e = storage::WriteFileAt(path, bytes))
        throw LedgerError("cannot write " + path + ": " + storage::Reason(e));
}

int RunLedger(const std::vector<std::string>& args, LedgerIo& io) {
    std::string command;
    try {
        const Invocation inv = ParseLedgerArguments(args);
        command = inv.command;
        if (inv.version) {
            io.out << "airledger (AirLedger) " << ProjectVersion << "\n";
            return ExitOk;
        }
        if (command.empty()) {
            if (inv.help) {
                io.out << OverallHelp();
                return ExitOk;
            }
            throw UsageError("no command given");
        }
        const Command* row = FindCommand(command);
        if (!row) {
            command.clear();
            throw UsageError("unknown command \"" + inv.command + "\"");
        }
        if (inv.help) {
            io.out << CommandHelp(*row);
            return ExitOk;
        }
        for (const auto& given : inv.options) {
            const std::string& name = given.first;
            const bool common = std::any_of(CommonOptions().begin(), CommonOptions().end(),
                                            [&](const OptionSpec& o) { return name == o.name; });
            const bool own = std::any_of(row->options.begin(), row->options.end(),
                                         [&](const OptionSpec& o) { return name == o.name; });
            if (!common && !own) throw UsageError("the " + command + " command has no option --" + name);
        }
        // An empty name would quietly mean standard output.
        if (inv.Has("output") && inv.Option("output").empty())
            throw UsageError("-o needs a file name (- for standard output)");
        if (!row->takesOperands && !inv.operands.empty())
            throw UsageError("the " + command + " command takes no operand \"" + inv.operands.front() + "\"");
        return row->run(inv, io);
    } catch (const UsageError& e) {
        if (command.empty()) command = e.command;
        io.err << "airledger: " << e.what() << "\n"
               << "Try 'airledger " << (command.empty() ? "" : command + " ") << "--help'.\n";
        return ExitUsage;
    } catch (const std::exception& e) {
        io.err << "airledger: " << e.what() << "\n";
        return ExitFailed;
    }
}

}  // namespace air::ledger
