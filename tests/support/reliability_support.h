// Tools of the reliability tests: a file-fault plan that counts every file
// operation and can fail the n-th one, a printer that can fail its n-th
// call, and a snapshot of the data folder with the check that nothing of
// the pilot's data was lost: after a run that failed part-way, every file is
// byte for byte either what it held before or what a run without the
// failure leaves, and nothing else (no temporary file) is there.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_file.h"
#include "platform/printer.h"
#include "support/scripted_machine.h"

namespace air::test {

inline const char* OpName(FileOp op) {
    switch (op) {
    case FileOp::Open: return "open";
    case FileOp::Read: return "read";
    case FileOp::Write: return "write";
    case FileOp::Flush: return "flush";
    case FileOp::Rename: return "rename";
    case FileOp::Close: return "close";
    case FileOp::Allocate: return "allocate";
    case FileOp::SyncFolder: return "sync folder";
    case FileOp::Lock: return "lock";
    }
    return "?";
}

struct FileEvent {
    FileOp op;
    std::string name;  // the file's name in the data folder
};

// Counts every file operation; when `failAt` is n > 0, the n-th fails with
// `err` (once: what the program does afterwards runs normally).
class NthFileFault : public FileFaults {
public:
    NthFileFault(int failAt = 0, int err = 0) : failAt_(failAt), err_(err) {}
    int Check(FileOp op, const std::string& path) override {
        events_.push_back({op, std::filesystem::path(path).filename().string()});
        return static_cast<int>(events_.size()) == failAt_ ? err_ : 0;
    }
    const std::vector<FileEvent>& Events() const { return events_; }

private:
    int failAt_;
    int err_;
    std::vector<FileEvent> events_;
};

// Lets every file operation run and kills the process (SIGKILL: a window
// closed, the power gone) before the `at`-th one, counting from 1.
class KillAtFileOp : public FileFaults {
public:
    explicit KillAtFileOp(std::size_t at) : at_(at) {}
    int Check(FileOp, const std::string&) override {
        if (++seen_ == at_) ::raise(SIGKILL);
        return 0;
    }

private:
    std::size_t at_, seen_ = 0;
};

// What a FaultyPrinter took and how it is to fail.
struct PrinterTrace {
    std::string bytes;  // every byte the device took
    int calls = 0;      // Open and Write calls so far
    int failAt = 0;     // the call (from 1) that fails; 0 never
    int err = 0;
    bool takeHalf = false;  // the failing write still takes half its bytes
};

// A printer that keeps its bytes in memory. Out of paper (ENOSPC) is 27 and
// an I/O error 57, as on the parallel port; the rest as DOS numbers them.
class FaultyPrinter : public PrinterDevice {
public:
    explicit FaultyPrinter(std::shared_ptr<PrinterTrace> trace) : trace_(std::move(trace)) {}
    int Open() override { return ++trace_->calls == trace_->failAt ? trace_->err : 0; }
    int Write(std::string_view bytes, std::size_t& taken) override {
        taken = bytes.size();
        if (++trace_->calls == trace_->failAt) taken = trace_->takeHalf ? bytes.size() / 2 : 0;
        trace_->bytes.append(bytes.substr(0, taken));
        return taken == bytes.size() ? 0 : trace_->err;
    }
    void Close() override {}
    int DosError(int err) const override {
        if (err == ENOSPC) return dos::OutOfPaper;
        if (err == EIO) return dos::DeviceIo;
        return DosErrorFromErrno(err);
    }

private:
    std::shared_ptr<PrinterTrace> trace_;
};

// The data folder: file name -> content (a folder shows as "<folder>").
using Folder = std::map<std::string, std::string>;

inline Folder Snapshot(const TempDir& dir) {
    Folder f;
    for (const std::string& name : dir.List()) {
        if (std::filesystem::is_directory(dir.File(name))) {
            f[name] = "<folder>";
        } else if (!std::filesystem::is_regular_file(dir.File(name))) {
            f[name] = "<special>";  // a FIFO, a device, a socket: never read
        } else {
            f[name] = dir.Read(name).value_or("<unreadable>");
        }
    }
    return f;
}

// Every file in `now` holds the content it has in one of `states` (the
// folder before the run, at moments the run may stop at, after a run without
// a failure), a file absent now is absent in one of them, and there is no
// other name (a temporary file left behind).
inline testing::AssertionResult EachFileOneOf(const std::vector<const Folder*>& states, const Folder& now) {
    auto content = [](const Folder& f, const std::string& name) -> std::optional<std::string> {
        auto it = f.find(name);
        if (it == f.end()) return std::nullopt;
        return it->second;
    };
    std::vector<std::string> names;
    for (const Folder* f : states)
        for (const auto& [name, _] : *f) names.push_back(name);
    for (const auto& [name, _] : now) names.push_back(name);
    for (const std::string& name : names) {
        const auto is = content(now, name);
        bool known = false;
        bool match = false;
        std::string sizes;
        for (const Folder* f : states) {
            const auto was = content(*f, name);
            known = known || was.has_value();
            match = match || was == is;
            sizes += " " + (was ? std::to_string(was->size()) : std::string("absent"));
        }
        if (match) continue;
        if (!known) return testing::AssertionFailure() << name << " was left behind";
        if (!is) return testing::AssertionFailure() << name << " is gone";
        return testing::AssertionFailure() << name << " is mixed: " << is->size() << " bytes, none of" << sizes;
    }
    return testing::AssertionSuccess();
}

}  // namespace air::test
