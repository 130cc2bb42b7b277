// A whole machine for end-to-end tests: a fresh temporary data folder, the
// scripted console, a fixed date, a program finder that knows only what the
// test says, and the printer writing to LPT1 in the folder (or to a device
// the test supplies).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/machine.h"
#include "scripted/scripted_console.h"

namespace air::test {

class FakeSystem : public SystemServices {
public:
    std::string today = "07-22-1988";
    std::map<std::string, std::string> programs;  // name -> path
    std::string Today() override { return today; }
    std::optional<std::string> FindProgram(const std::string& name) override {
        auto it = programs.find(name);
        if (it == programs.end()) return std::nullopt;
        return it->second;
    }
};

// A temporary folder removed with everything in it at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    void Write(const std::string& name, const std::string& bytes) const;
    std::optional<std::string> Read(const std::string& name) const;
    bool Exists(const std::string& name) const;
    // Names in the folder, sorted (to check no temporary file is left),
    // without the folder's lock file.
    std::vector<std::string> List() const;

private:
    std::string path_;
};

// How a scripted run ended.
struct RunResult {
    bool ended = false;  // ProgramEnd was thrown
    int status = -1;
    std::string startProgram;         // program that would be started in our place
    bool scriptRanOut = false;        // the program waited for a key the script lacked
    std::optional<int> terminatedBy;  // TerminationRequest escaped the program
};

class ScriptedMachine {
public:
    explicit ScriptedMachine(std::unique_ptr<PrinterDevice> device = nullptr);
    // A machine working in another machine's folder (a second window).
    explicit ScriptedMachine(const std::string& folder);

    TempDir dir;
    ScriptedConsole console;
    ErrorPath errors;
    DataDir data;
    FakeSystem system;
    Printer printer;
    Machine machine;

    // Installs the first titles file the system ships with.
    void InstallDefaultTitles();
    // Runs a program to its end on this machine.
    RunResult Run(const std::function<void(Machine&)>& program);
    // The bytes the printer received (LPT1 in the folder).
    std::string Printed() const { return dir.Read("LPT1").value_or(""); }
};

}  // namespace air::test
