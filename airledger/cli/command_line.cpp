// Parsing the command line and running one command of the table. The options
// before the command word are the program's own (--dir, --help, --version);
// those after it are the command's row and the options every command takes,
// so an abbreviation or a message only ever names options of the command at
// hand. Every failure becomes one line on standard error, a usage error then
// the line pointing to the help.
#include "airledger/cli/command_line.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <optional>

#include "airledger/log/ledger_folder.h"
#include "command_options.h"
#include "project_version.h"

namespace air::ledger {

namespace {

constexpr int FirstLongOnly = 1000;  // option codes of the long-only options

// clang-format off
const OptionSpec CommonOptionRows[] = {
    {"dir", "DIR", "the log-book folder (default: $AIRLEDGER_DIR, else the\n"
                   "                       current directory)"},
    {"help", nullptr, "this help; 'airledger COMMAND --help' for one command", 'h'},
    {"version", nullptr, "the program's name, version and licence"},
};
// clang-format on

// The getopt table of a list of options, each with a code of its own.
std::vector<CommandOption> GetoptTable(const std::vector<const OptionSpec*>& specs) {
    std::vector<CommandOption> table;
    for (std::size_t i = 0; i < specs.size(); ++i)
        table.push_back({specs[i]->name, specs[i]->value != nullptr, specs[i]->shortName,
                         specs[i]->shortName ? specs[i]->shortName : FirstLongOnly + static_cast<int>(i)});
    return table;
}

// Records the option that getopt found under `code` of `table`.
void Record(Invocation& inv, const std::vector<CommandOption>& table, int code, const std::string& value) {
    const auto it = std::find_if(table.begin(), table.end(), [code](const CommandOption& o) { return o.code == code; });
    if (it->name == "help") inv.help = true;
    else if (it->name == "version") inv.version = true;
    else inv.options[it->name] = value;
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

// The option of some command that --given (a name, or an unique
// abbreviation of one) or -given names, if any.
const OptionSpec* CommandOptionOf(bool isLong, const std::string& given) {
    const OptionSpec* found = nullptr;
    bool ambiguous = false;
    for (const Command& c : LedgerCommands())
        for (const OptionSpec& o : c.options) {
            if (isLong ? o.name == given : o.shortName == given[0]) return &o;
            if (isLong && std::string(o.name).rfind(given, 0) == 0) {
                ambiguous = ambiguous || (found && std::string(found->name) != o.name);
                found = &o;
            }
        }
    return ambiguous ? nullptr : found;
}

// A word the shell gives back as it is: shown in an example, anything else
// is shown as the placeholder of its value.
bool PlainWord(const std::string& word) {
    return !word.empty() && word.find_first_not_of(
                                "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                "0123456789_/.,:+=@%-") == std::string::npos;
}

// A command's option given before the command word ("airledger --format
// json export"), which only the program's own options may stand before:
// the message that says where it goes, with the words given moved after the
// command (the one named, else the first that takes the option). Nothing
// when the first option the program does not take is no command's either.
std::optional<std::string> MisplacedOption(const std::vector<std::string>& args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (word == "--" || word.size() < 2 || word[0] != '-') return std::nullopt;
        const bool isLong = word[1] == '-';
        const std::string given = isLong ? word.substr(2, word.find('=') - 2) : word.substr(1, 1);
        const auto own = std::find_if(CommonOptionRows, std::end(CommonOptionRows), [&](const OptionSpec& o) {
            return isLong ? std::string(o.name).rfind(given, 0) == 0 : o.shortName == given[0];
        });
        if (own != std::end(CommonOptionRows)) {
            if (own->value && word.find('=') == std::string::npos && (isLong || word.size() == 2)) ++i;
            continue;
        }
        const OptionSpec* option = CommandOptionOf(isLong, given);
        if (!option) return std::nullopt;
        const std::string shown = isLong ? std::string("--") + option->name : word.substr(0, 2);
        std::size_t next = i + 1;
        std::string value;
        if (option->value) {
            if (isLong && word.find('=') != std::string::npos) value = word.substr(word.find('=') + 1);
            else if (!isLong && word.size() > 2) value = word.substr(2);
            else if (next < args.size()) value = args[next++];
            if (!PlainWord(value)) value = option->value;
        }
        auto takes = [&](const Command& c) {
            return std::any_of(c.options.begin(), c.options.end(),
                               [&](const OptionSpec& o) { return std::string(o.name) == option->name; });
        };
        const Command* command = nullptr;
        for (std::size_t k = next; k < args.size() && !command; ++k)
            if (const Command* c = FindCommand(args[k]); c && takes(*c)) command = c;
        for (const Command& c : LedgerCommands())
            if (!command && takes(c)) command = &c;
        return shown + " is an option of a command: put it after the command, as in 'airledger " + command->name + " " +
               shown + (value.empty() ? "" : " " + value) + "'";
    }
    return std::nullopt;
}

std::string CommandLine(const std::string& name, const std::string& text) {
    std::string left = "  " + name;
    left += left.size() < 23 ? std::string(23 - left.size(), ' ') : "\n" + std::string(23, ' ');
    return left + text + "\n";
}

}  // namespace

std::span<const OptionSpec> CommonOptions() { return CommonOptionRows; }

const OptionSpec OutputSpec = {"output", "FILE", "write to FILE instead of standard output", 'o'};

Invocation ParseLedgerArguments(const std::vector<std::string>& args) {
    Invocation inv;
    std::vector<const OptionSpec*> specs;
    for (const OptionSpec& o : CommonOptions()) specs.push_back(&o);
    const std::vector<CommandOption> top = GetoptTable(specs);
    LeadingOptions lead{};
    try {
        lead =
            ParseLeadingOptions(args, top, [&](int code, const std::string& value) { Record(inv, top, code, value); });
    } catch (const OptionError& e) {
        throw UsageError(MisplacedOption(args).value_or(e.what()));
    }
    if (lead.next == args.size()) return inv;
    inv.command = args[lead.next];
    const std::vector<std::string> rest(args.begin() + static_cast<std::ptrdiff_t>(lead.next) + 1, args.end());
    const Command* row = FindCommand(inv.command);
    // An unknown command is said as such, whatever options follow it.
    if (!row) return inv;
    if (lead.ended) {
        inv.operands = rest;
        return inv;
    }
    specs.clear();
    for (const OptionSpec& o : row->options) specs.push_back(&o);
    for (const OptionSpec& o : CommonOptions()) specs.push_back(&o);
    const std::vector<CommandOption> own = GetoptTable(specs);
    try {
        ParseCommandOptions(
            rest, own, [&](int code, const std::string& value) { Record(inv, own, code, value); },
            [&inv](const std::string& word) { inv.operands.push_back(word); });
    } catch (const OptionError& e) {
        UsageError usage(e.what());
        usage.command = inv.command;
        throw usage;
    }
    return inv;
}

std::string OverallHelp() {
    std::string text =
        "Usage: airledger [--dir DIR] COMMAND [OPTIONS]\n"
        "       airledger help [COMMAND]\n"
        "\n"
        "The log-book folder of airbook and airtitle outside the grid: printouts as\n"
        "PDF, the entries as a table, the totals of every year, and recency of\n"
        "experience.\n"
        "\n"
        "Commands:\n";
    for (const Command& c : LedgerCommands()) text += CommandLine(c.name, c.summary);
    text += "\nOptions of every command, also before the command word:\n";
    for (const OptionSpec& o : CommonOptions()) text += OptionLine(o);
    text +=
        "\n"
        "The options of a command follow its word ('airledger help COMMAND' lists\n"
        "them); unique abbreviations of long names (--fo for --format) and\n"
        "--name=value are taken, and -- ends the options.\n"
        "Exit status: 0 done, 1 failed, 2 wrong usage.\n"
        "The manual: man airledger.\n";
    return text;
}

std::string CommandList() {
    std::string text = "Commands:";
    std::size_t width = text.size();
    for (const Command& c : LedgerCommands()) {
        const std::string name = c.name;
        if (width + 1 + name.size() > 78) {
            text += "\n ";
            width = 1;
        }
        text += " " + name;
        width += 1 + name.size();
    }
    return text + "\n";
}

int RunHelp(const Invocation& inv, LedgerIo& io) {
    if (inv.operands.size() > 1) throw UsageError("help takes one command");
    if (inv.operands.empty()) {
        io.out << OverallHelp();
        return ExitOk;
    }
    const Command* row = FindCommand(inv.operands.front());
    if (!row) {
        UsageError unknown("unknown command \"" + inv.operands.front() + "\"");
        unknown.toOverallHelp = true;
        throw unknown;
    }
    io.out << CommandHelp(*row);
    return ExitOk;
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
        Invocation inv = ParseLedgerArguments(args);
        command = inv.command;
        // --dir names the folder; without it AIRLEDGER_DIR does (empty counts as unset).
        if (!inv.Has("dir") && io.environmentFolder && !io.environmentFolder->empty())
            inv.options["dir"] = *io.environmentFolder;
        if (inv.version) {
            io.out << VersionText("airledger");
            return ExitOk;
        }
        if (command.empty()) {
            if (inv.help) {
                io.out << OverallHelp();
                return ExitOk;
            }
            io.err << "airledger: no command given\n" << CommandList() << "Try 'airledger --help'.\n";
            return ExitUsage;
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
        // An empty name would quietly mean standard output.
        if (inv.Has("output") && inv.Option("output").empty())
            throw UsageError("-o needs a file name (- for standard output)");
        if (!row->takesOperands && !inv.operands.empty())
            throw UsageError("the " + command + " command takes no operand \"" + inv.operands.front() + "\"");
        return row->run(inv, io);
    } catch (const UsageError& e) {
        if (command.empty() || e.toOverallHelp) command = e.command;
        io.err << "airledger: " << e.what() << "\n"
               << "Try 'airledger " << (command.empty() ? "" : command + " ") << "--help'.\n";
        return ExitUsage;
    } catch (const std::exception& e) {
        io.err << "airledger: " << e.what() << "\n";
        return ExitFailed;
    }
}

}  // namespace air::ledger
