// The LPT1 device and the printer's output routine: a file that grows, a
// FIFO that has no reader yet, loses its reader or stops reading, and a
// device that takes only part of the bytes before failing. Whatever happens,
// the bytes that come out are the bytes sent, once each.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/lp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <vector>

#include "platform/printer.h"
#include "support/scripted_machine.h"

namespace air {
namespace {

using namespace std::chrono_literals;

// A printer on LPT1 of a fresh folder. Every failure is recorded; the
// handler retries 24 and 25 (after running `onFailure`), and ends on any
// other number, as the programs' handlers do.
struct Bench {
    test::TempDir tmp;
    ErrorPath errors;
    DataDir dir{tmp.Path(), errors};
    Printer printer{errors, MakeLptDevice(dir, 50ms)};
    std::vector<int> failures;
    int pauses = 0;
    std::function<void(int)> onFailure = [](int) {};

    Bench() {
        errors.Install([this](int n) {
            failures.push_back(n);
            if (n != dos::DeviceTimeout && n != dos::DeviceFault) throw ProgramEnd{1, {}};
            onFailure(n);
        });
        printer.SetRetryPause([this] { ++pauses; });
    }
    std::string Fifo() {
        const std::string path = tmp.File("LPT1");
        EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
        return path;
    }
};

// Everything a reader can take now, without waiting.
std::string Drain(int fd) {
    std::string out;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) return out;
        out.append(buf, static_cast<std::size_t>(n));
    }
}

// A printer FIFO whose reader goes away must not end the test process,
// whatever the process does with SIGPIPE.
struct DefaultPipeSignal {
    void (*old)(int) = std::signal(SIGPIPE, SIG_DFL);
    ~DefaultPipeSignal() { std::signal(SIGPIPE, old); }
};

TEST(Printer, AFileIsCreatedAndAppendedTo) {
    Bench b;
    b.printer.Open();
    b.printer.Line("first");
    b.printer.Close();
    b.printer.Send("second");
    b.printer.Close();
    EXPECT_EQ(b.tmp.Read("LPT1"), "first\r\nsecond");
    b.tmp.Write("LPT1", "old page\r\n");
    b.printer.Line("more");
    b.printer.Close();
    EXPECT_EQ(b.tmp.Read("LPT1"), "old page\r\nmore\r\n");
    EXPECT_TRUE(b.failures.empty());
}

TEST(Printer, TheOutputRoutineBreaksLinesAtTheWidth) {
    struct Case {
        int width;
        std::vector<std::string> sends;
        std::string printed;
    };
    // clang-format off
    const Case cases[] = {
        {80, {std::string(80, 'a'), "\r\n"}, std::string(80, 'a') + "\r\n"},
        {80, {std::string(81, 'a')}, std::string(80, 'a') + "\r\na"},
        {10, {"12345", "67890", "x"}, "1234567890\r\nx"},
        {10, {"12345\r\n", "1234567890\r\n"}, "12345\r\n1234567890\r\n"},
        {160, {std::string(135, 'h'), "\r\n"}, std::string(135, 'h') + "\r\n"},
        {255, {std::string(300, 'n')}, std::string(300, 'n')},
    };
    // clang-format on
    for (const Case& c : cases) {
        Bench b;
        b.printer.SetWidth(c.width);
        for (const auto& s : c.sends) b.printer.Send(s);
        b.printer.Close();
        EXPECT_EQ(b.tmp.Read("LPT1"), c.printed) << "width " << c.width;
    }
}

TEST(Printer, ACharacterDeviceIsWrittenStraightThrough) {
    Bench b;
    ASSERT_EQ(::symlink("/dev/null", b.tmp.File("LPT1").c_str()), 0);
    b.printer.Line("to the device");
    b.printer.Close();
    struct stat st {};
    ASSERT_EQ(::lstat(b.tmp.File("LPT1").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_TRUE(b.failures.empty());
}

// The printer held by another program (airbook printing in a second
// terminal, airledger converting LPT1): busy (24), tried again until it is
// free, and then the bytes follow what the other one wrote, never inside
// it. A listing holds the printer while it is open; a print job from its
// beginning to its end, across the closings of its listings.
TEST(Printer, APrinterAnotherProgramHoldsIsBusyUntilItIsFree) {
    Bench b;
    b.tmp.Write("LPT1", "other job\r\n");
    storage::Folder other(b.tmp.Path());
    std::string holder;
    ASSERT_EQ(other.HoldSlot(storage::slot::Printer, storage::Wait::No, &holder, "airbook, process 1").code, 0);
    b.onFailure = [&](int) {
        if (b.failures.size() == 2) other.ReleaseSlot(storage::slot::Printer);
    };
    b.printer.Line("page one");
    EXPECT_EQ(b.failures, (std::vector<int>{24, 24}));
    EXPECT_EQ(b.pauses, 2);
    auto othersMayTakeIt = [&] {
        const bool free =
            other.HoldSlot(storage::slot::Printer, storage::Wait::No, &holder, "airbook, process 1").code == 0;
        if (free) other.ReleaseSlot(storage::slot::Printer);
        return free;
    };
    EXPECT_FALSE(othersMayTakeIt());  // held while open
    b.printer.Close();
    EXPECT_TRUE(othersMayTakeIt());
    EXPECT_EQ(b.tmp.Read("LPT1"), "other job\r\npage one\r\n");

    b.printer.BeginJob();
    EXPECT_FALSE(othersMayTakeIt());  // before the first listing
    b.printer.Line("hours");
    b.printer.Close();
    EXPECT_FALSE(othersMayTakeIt());  // between two listings
    b.printer.Line("cost");
    b.printer.Close();
    b.printer.EndJob();
    EXPECT_TRUE(othersMayTakeIt());
    EXPECT_EQ(b.failures.size(), 2u);
}

TEST(Printer, AFolderNamedLpt1IsAnErrorThatEndsTheProgram) {
    Bench b;
    ASSERT_EQ(::mkdir(b.tmp.File("LPT1").c_str(), 0700), 0);
    EXPECT_THROW(b.printer.Line("x"), ProgramEnd);
    EXPECT_EQ(b.failures, std::vector<int>{dos::PathFileAccess});
}

// No reader yet: the device is not ready (24) until one attaches.
TEST(Printer, AFifoWithoutAReaderIsRetriedUntilOneAttaches) {
    DefaultPipeSignal pipeSignal;
    Bench b;
    const std::string path = b.Fifo();
    int reader = -1;
    b.onFailure = [&](int) {
        if (b.failures.size() == 3) reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    };
    b.printer.Line("page one");
    b.printer.Close();
    ASSERT_GE(reader, 0);
    EXPECT_EQ(Drain(reader), "page one\r\n");
    ::close(reader);
    EXPECT_EQ(b.failures, (std::vector<int>{24, 24, 24}));
    EXPECT_EQ(b.pauses, 3);
}

// The reader goes away with bytes still in the pipe: the next write is a
// device fault (25), and the next reader gets the bytes left in the pipe and
// then the rest, nothing lost and nothing doubled.
TEST(Printer, AReaderThatGoesAwayLosesNothing) {
    DefaultPipeSignal pipeSignal;
    Bench b;
    const std::string path = b.Fifo();
    int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    b.printer.Line("unread line");
    ::close(reader);
    reader = -1;
    b.onFailure = [&](int) {
        if (b.failures.size() == 2) reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    };
    b.printer.Line("after the fault");
    ASSERT_GE(reader, 0);
    b.printer.Line("and on");
    b.printer.Close();
    EXPECT_EQ(Drain(reader), "unread line\r\nafter the fault\r\nand on\r\n");
    ::close(reader);
    EXPECT_EQ(b.failures, (std::vector<int>{25, 25}));
}

// A reader that stops reading: once the pipe is full and stays full the
// device is busy (24); each try goes on from the first byte not taken.
TEST(Printer, AFullPipeIsBusyAndGoesOnWhereItStopped) {
    DefaultPipeSignal pipeSignal;
    Bench b;
    const std::string path = b.Fifo();
    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::string received;
    b.onFailure = [&](int) { received += Drain(reader); };
    b.printer.SetWidth(255);
    b.printer.Open();
    const int pipeSize = ::fcntl(reader, F_GETPIPE_SZ);
    ASSERT_GT(pipeSize, 0);
    std::string sent;
    for (int i = 0; static_cast<int>(sent.size()) < 3 * pipeSize; ++i) sent += "line " + std::to_string(i) + "\r\n";
    b.printer.Send(sent);
    b.printer.Close();
    received += Drain(reader);
    ::close(reader);
    EXPECT_EQ(received, sent);
    ASSERT_GE(b.failures.size(), 2u);
    for (int n : b.failures) EXPECT_EQ(n, dos::DeviceTimeout);
    EXPECT_EQ(b.pauses, static_cast<int>(b.failures.size()));
}

// A device that takes part of a write and then fails, a given number of
// times: the printer must deliver exactly the rest.
class FlakyDevice : public PrinterDevice {
public:
    FlakyDevice(std::string& out, int failErrno, int failures, std::size_t takeBeforeFailing)
        : out_(out), errno_(failErrno), failures_(failures), take_(takeBeforeFailing) {}
    int Open() override { return 0; }
    int Write(std::string_view bytes, std::size_t& taken) override {
        taken = 0;
        if (failures_ > 0 && out_.size() + bytes.size() > 100) {
            --failures_;
            taken = std::min(take_, bytes.size());
            out_.append(bytes.substr(0, taken));
            return errno_;
        }
        out_.append(bytes);
        taken = bytes.size();
        return 0;
    }
    void Close() override {}

private:
    std::string& out_;
    int errno_;
    int failures_;
    std::size_t take_;
};

TEST(Printer, APartlyTakenWriteGoesOnFromTheFirstByteNotTaken) {
    struct Case {
        int err;
        std::size_t take;
        std::vector<int> failures;
    };
    // clang-format off
    const Case cases[] = {
        {EAGAIN, 0, {24, 24}},
        {EAGAIN, 7, {24, 24}},
        {EPIPE, 3, {25, 25}},
    };
    // clang-format on
    std::string text;
    for (int i = 0; i < 20; ++i) text += "line " + std::to_string(i);
    for (const Case& c : cases) {
        test::TempDir tmp;
        ErrorPath errors;
        std::string out;
        Printer printer(errors, std::make_unique<FlakyDevice>(out, c.err, 2, c.take));
        std::vector<int> failures;
        int pauses = 0;
        errors.Install([&](int n) { failures.push_back(n); });
        printer.SetRetryPause([&] { ++pauses; });
        printer.SetWidth(40);
        printer.Line(text);
        printer.Line("end");
        std::string want;
        for (std::size_t i = 0; i < text.size(); i += 40) want += (i ? "\r\n" : "") + text.substr(i, 40);
        EXPECT_EQ(out, want + "\r\nend\r\n") << "take " << c.take;
        EXPECT_EQ(failures, c.failures);
        EXPECT_EQ(pauses, 2);
    }
}

TEST(Printer, PrinterStatusLinesNameTheFailure) {
    struct Case {
        int status;
        int err;
        int want;
    };
    // clang-format off
    const Case cases[] = {
        {LP_PSELECD | LP_PERRORP | LP_POUTPA, EIO, ENOSPC},  // paper out
        {LP_PERRORP, EIO, ENODEV},                           // off line
        {LP_PSELECD, EIO, ENODEV},                           // printer error
        {LP_PSELECD | LP_PERRORP, EIO, EIO},                 // nothing to tell
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(LptStatusErrno(c.status, c.err), c.want) << "status " << c.status;
}

}  // namespace
}  // namespace air
