// Test machine plumbing.
#include "support/scripted_machine.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace air::test {

// Gives a test a private folder on disk and a machine working in it, then turns the way a program
// stops into a value the test can check. TempDir makes the folder on construction and deletes it
// on destruction, and its methods take names relative to it. ScriptedMachine builds its data
// folder and printer on that path, or on another machine's folder, and Run calls the program under
// test with the result.
TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "airtest-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    // mkdtemp replaces the X's in place, so it needs a writable buffer ending in a null byte.
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    path_ = buf.data();
}

TempDir::~TempDir() {
    std::error_code ec;
    // Restore write permission in case a test made something read-only.
    for (auto& e : std::filesystem::recursive_directory_iterator(path_, ec))
        std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ec);
    // The loop above visits only what is inside the folder, so the folder itself needs its own
    // call before its entries can be removed.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

void TempDir::Write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::optional<std::string> TempDir::Read(const std::string& name) const {
    std::ifstream in(File(name), std::ios::binary);
    // A file that cannot be opened gives nullopt, while an empty one gives an empty string.
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool TempDir::Exists(const std::string& name) const {
    struct stat st {};
    return ::stat(File(name).c_str(), &st) == 0;
}

std::vector<std::string> TempDir::List() const {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(path_)) {
        // The folder's lock file is part of every log-book folder the
        // programs have worked in, not something a run leaves behind.
        if (e.path().filename() == storage::LockName) continue;
        names.push_back(e.path().filename().string());
    }
    // directory_iterator promises no order, so sorting makes lists comparable.
    std::sort(names.begin(), names.end());
    return names;
}

// Members are built in the order the header declares them: dir and errors before data, and data
// before the printer device made from it.
ScriptedMachine::ScriptedMachine(std::unique_ptr<PrinterDevice> device)
    : data(dir.Path(), errors),
      printer(errors, device ? std::move(device) : MakeLptDevice(data)), machine{console, errors, data, printer,
                                                                                 system} {
    ShowScreenBeforeWork(machine);
}

// This machine still creates its own dir, and Printed and InstallDefaultTitles use that one, not
// `folder`.
ScriptedMachine::ScriptedMachine(const std::string& folder)
    : data(folder, errors), printer(errors, MakeLptDevice(data)), machine{console, errors, data, printer, system} {}

void ScriptedMachine::InstallDefaultTitles() {
    std::ifstream in(std::string(AIR_SOURCE_DIR) + "/data/LOGTITLE.LGG", std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    dir.Write("LOGTITLE.LGG", ss.str());
}

// A program that simply returns leaves the defaults, with ended false and status -1. Exceptions of
// other types pass through to the test.
RunResult ScriptedMachine::Run(const std::function<void(Machine&)>& program) {
    RunResult r;
    try {
        program(machine);
    } catch (const ProgramEnd& end) {
        r.ended = true;
        r.status = end.status;
        r.startProgram = end.startProgram;
    } catch (const ScriptExhausted&) {
        r.scriptRanOut = true;
    } catch (const TerminationRequest& t) {
        r.terminatedBy = t.signal;
    }
    return r;
}

}  // namespace air::test
