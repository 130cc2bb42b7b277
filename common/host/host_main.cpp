// The one place where a program run meets the host process.
#include "host/host_main.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <sstream>
#include <string>

#include "command_options.h"
#include "platform/terminal/terminal_console.h"
#include "platform/terminal/terminal_signals.h"
#include "project_version.h"

#ifndef AIR_RELATIVE_DATADIR
#define AIR_RELATIVE_DATADIR "../share"
#endif

namespace air {

namespace {

constexpr int HelpCode = 'h';
constexpr int VersionCode = 1000;
constexpr int DirCode = 1001;

// A word as the shell reads it back unchanged: a path with blanks, quotes
// or $ in it must not turn the suggested command into another one.
std::string ShellWord(const std::string& word) {
    const bool plain = !word.empty() && word.find_first_not_of(
                                            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                            "0123456789_/.,:+=@%-") == std::string::npos;
    if (plain) return word;
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string AbsoluteFolder(const std::string& folder) {
    if (!folder.empty() && folder[0] == '/') return folder;
    char buf[PATH_MAX];
    if (!::getcwd(buf, sizeof buf)) return folder;
    return folder == "." ? std::string(buf) : std::string(buf) + "/" + folder;
}

}  // namespace

HostArguments AnswerArguments(const HostProgram& program, const std::vector<std::string>& args,
                              const std::optional<std::string>& environmentFolder, std::ostream& out,
                              std::ostream& err) {
    bool help = false, version = false;
    std::optional<std::string> dirOption;
    HostArguments answer;
    try {
        ParseCommandOptions(
            args, {{"dir", true, 0, DirCode}, {"help", false, 'h', HelpCode}, {"version", false, 0, VersionCode}},
            [&](int code, const std::string& value) {
                if (code == DirCode) dirOption = value;
                else (code == HelpCode ? help : version) = true;
            },
            [](const std::string& word) {
                throw OptionError("unexpected argument '" + word + "': the folder is given with --dir DIR");
            });
        if (dirOption && dirOption->empty()) throw OptionError("--dir needs a folder name");
    } catch (const OptionError& e) {
        err << program.name << ": " << e.what() << "\n" << TryHelpLine(program.name);
        answer.exitStatus = 2;
        return answer;
    }
    if (help) {
        out << HelpText(program);
        if (const auto titles = InstalledTitlesFile()) out << "A first titles file to copy: " << *titles << "\n";
        out << "The manual: man " << program.name << ".\n";
        answer.exitStatus = 0;
        return answer;
    }
    if (version) {
        out << VersionText(program.name);
        answer.exitStatus = 0;
        return answer;
    }
    // An empty AIRLEDGER_DIR counts as unset, as the shell's empty variables do.
    if (dirOption) answer.folder = *dirOption;
    else if (environmentFolder && !environmentFolder->empty()) answer.folder = *environmentFolder;
    struct stat st {};
    if (::stat(answer.folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        err << program.name << ": no log-book folder " << answer.folder
            << (dirOption ? "" : std::string(" (from ") + FolderVariable + ")") << "\n";
        answer.exitStatus = 1;
    }
    return answer;
}

std::optional<std::string> InstalledTitlesFile() {
    char exe[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return std::nullopt;
    std::string path(exe, static_cast<std::size_t>(n));
    path = path.substr(0, path.find_last_of('/') + 1) + AIR_RELATIVE_DATADIR + "/airledger/LOGTITLE.LGG";
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved)) return std::nullopt;
    struct stat st {};
    if (::stat(resolved, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return std::string(resolved);
}

std::optional<std::string> TitlesFileHint(const std::string& program, const std::string& folder,
                                          const std::optional<std::string>& installedTitles) {
    storage::Folder dir(folder);
    const std::string where = AbsoluteFolder(folder);
    const std::string start = installedTitles
                                  ? "cp " + ShellWord(*installedTitles) + " " + ShellWord(where + "/")
                                  : "copy a first LOGTITLE.LGG into it (./run in the source tree puts one there)";
    storage::Reader reader;
    bool missing = false;
    const storage::Error e = dir.OpenRead(storage::TitlesName, reader, missing);
    if (missing || e.code == ENOENT)
        return program + ": no titles file LOGTITLE.LGG in " + storage::VisibleText(where) +
               "; to start a log-book there: " + start;
    if (!e) return std::nullopt;
    const std::string why = e.why.empty() ? storage::Reason(e) : "it is " + e.why;
    std::string line =
        program + ": cannot read the titles file LOGTITLE.LGG in " + storage::VisibleText(where) + ": " + why;
    if (installedTitles) line += "; the first titles file is " + *installedTitles;
    return line;
}

std::string HelpText(const HostProgram& program) {
    std::string text = std::string("Usage: ") + program.name + " [--dir DIR] [--help] [--version]\n\n";
    text += program.about;
    text += "\nOptions:\n";
    text += std::string("  --dir DIR              the log-book folder (default: $") + FolderVariable + ", else\n";
    text +=
        "                         the current directory)\n"
        "  -h, --help             this help\n"
        "  --version              the version and the licence\n"
        "\n";
    return text + program.keys + "\n";
}

std::string TryHelpLine(const std::string& program) { return "Try '" + program + " --help'.\n"; }

int RunOnHost(int argc, char** argv, const HostProgram& program) {
    // --help, --version and the folder are answered through string
    // streams: a start without arguments and without AIRLEDGER_DIR then sets
    // up no standard stream at all, a part of the start worth leaving out.
    const char* environmentFolder = std::getenv(FolderVariable);
    std::string folder = ".";
    if (argc > 1 || environmentFolder) {
        std::ostringstream out, err;
        const HostArguments arguments =
            AnswerArguments(program, std::vector<std::string>(argv + 1, argv + argc),
                            environmentFolder ? std::optional<std::string>(environmentFolder) : std::nullopt, out, err);
        if (arguments.exitStatus) {
            const std::string said = err.str(), answer = out.str();
            std::fwrite(said.data(), 1, said.size(), stderr);
            const bool written =
                std::fwrite(answer.data(), 1, answer.size(), stdout) == answer.size() && std::fflush(stdout) == 0;
            return written ? *arguments.exitStatus : 1;
        }
        folder = arguments.folder;
    }

    // A printer FIFO whose reader goes away must give an error, not kill us.
    std::signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<TerminalConsole> console;
    try {
        console = TerminalConsole::Open();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", program.name, e.what());
        return 2;
    }

    ErrorPath errors;
    DataDir dir(folder, errors);
    Printer printer(errors, MakeLptDevice(dir));
    // Between two tries of a printer that is not ready: about half a second,
    // with the keyboard still read. Once a hang-up or a request to end came
    // every wait of the console returns at once, so the wait ends the run
    // instead (what was typed is saved on the way out): a program whose
    // terminal is gone never spins in a retry.
    const auto pause = [&console] {
        console->Idle(9);
        if (const int sig = terminal_signals::TerminationSignal()) throw TerminationRequest{sig};
    };
    printer.SetRetryPause(pause);
    HostSystem system;
    Machine machine{*console, errors, dir, printer, system};
    ShowScreenBeforeWork(machine);

    int status = 0;
    std::string next;
    std::string crash;
    try {
        program.run(machine);
    } catch (const ProgramEnd& end) {
        status = end.status;
        next = end.startProgram;
    } catch (const TerminationRequest& t) {
        status = 128 + t.signal;
    } catch (const std::exception& e) {
        crash = e.what();
        status = 70;
    }
    console->Close();
    console.reset();
    if (!crash.empty()) std::fprintf(stderr, "%s: internal error: %s\n", program.name, crash.c_str());
    // What the DOS screen could only number: the file, the folder and the
    // reason, where the restored terminal keeps it. A titles file that is
    // missing or unreadable gets the hint of how to start instead.
    std::optional<std::string> hint;
    if (status != 0 && status < 128) hint = TitlesFileHint(program.name, folder, InstalledTitlesFile());
    if (status != 0 && !errors.Report().empty() && !hint)
        std::fprintf(stderr, "%s: %s\n", program.name, errors.Report().c_str());
    if (hint) std::fprintf(stderr, "%s\n", hint->c_str());
    for (const std::string& notice : dir.Store().Notices())
        std::fprintf(stderr, "%s: warning: %s\n", program.name, notice.c_str());
    if (!next.empty()) {
        const int err = ExecProgram(next);
        std::fprintf(stderr, "%s: could not start %s: %s\n", program.name, next.c_str(), std::strerror(err));
    }
    return status;
}

}  // namespace air
