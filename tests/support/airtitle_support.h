// Helpers for the titles program's tests: a printer that keeps what it was
// sent and can refuse bytes (not ready) a given number of times, titles files
// built from their lines, and record 1 of CENTURY.LGG read back.
#pragma once

#include <array>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "centlog.h"
#include "platform/keys.h"
#include "platform/printer.h"
#include "support/scripted_machine.h"

namespace air::test {

// What a CapturePrinter received and how it is to fail.
struct PrinterLog {
    std::string bytes;          // every byte the device took
    int writes = 0;             // Write calls so far
    int failFromWrite = 0;      // the first Write call (from 1) that fails; 0 never
    int failures = 0;           // how many calls fail from there on
    std::size_t takeFirst = 0;  // bytes the first failing call still takes
    int failErrno = EAGAIN;     // device timeout (24)
};

class CapturePrinter : public PrinterDevice {
public:
    explicit CapturePrinter(std::shared_ptr<PrinterLog> log) : log_(std::move(log)) {}
    int Open() override { return 0; }
    int Write(std::string_view bytes, std::size_t& taken) override;
    void Close() override {}

private:
    std::shared_ptr<PrinterLog> log_;
};

// A machine whose printer is a CapturePrinter.
struct CaptureMachine {
    std::shared_ptr<PrinterLog> printed = std::make_shared<PrinterLog>();
    ScriptedMachine m{std::make_unique<CapturePrinter>(printed)};
};

// The default titles of the shipped file, columns 7 to 30.
std::vector<std::string> DefaultTitles();
// A titles file: name, identification line, then the given title lines.
std::string TitleFile(const std::string& name, const std::string& id, const std::vector<std::string>& titles);

// Record 1 of CENTURY.LGG in the folder as values 7 to 31 (all zero when
// the record is not there).
ColumnTotals ReadRecord1(const TempDir& dir);

// Keys for a script: n times the same extended key.
void Repeat(ScriptedConsole& console, std::uint8_t scanCode, int n);

}  // namespace air::test
