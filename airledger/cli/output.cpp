// The streamed output of a command. Bytes gather in a buffer of their own
// and go out when it is full or the command is done; the -o file is
// opened then, not before. So a command that fails before its first full
// buffer (a missing year, titles that cannot be read) leaves standard
// output empty. The -o file is written whole by the storage module: it
// changes only once the command has made all of it.
#include "airledger/cli/output.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <streambuf>
#include <vector>

#include "airledger/log/ledger_folder.h"

namespace air::ledger {

namespace {

constexpr std::size_t BufferSize = 1 << 16;

class HeldOutput : public std::streambuf {
public:
    explicit HeldOutput(std::function<std::ostream&()> target) : target_(std::move(target)), buffer_(BufferSize) {
        setp(buffer_.data(), buffer_.data() + buffer_.size());
    }
    // Sends what is held on; false when the target failed.
    bool Drain() {
        std::ostream& out = target_();
        out.write(pbase(), pptr() - pbase());
        setp(buffer_.data(), buffer_.data() + buffer_.size());
        return static_cast<bool>(out);
    }

protected:
    int_type overflow(int_type c) override {
        if (!Drain()) return traits_type::eof();
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        if (n > epptr() - pptr()) {
            if (!Drain()) return 0;
            if (n > epptr() - pptr()) {
                std::ostream& out = target_();
                out.write(s, n);
                return out ? n : 0;
            }
        }
        std::memcpy(pptr(), s, static_cast<std::size_t>(n));
        pbump(static_cast<int>(n));
        return n;
    }

private:
    std::function<std::ostream&()> target_;
    std::vector<char> buffer_;
};

// A stream onto an -o file of the storage module; the first failure is kept.
class OutputFileBuffer : public std::streambuf {
public:
    explicit OutputFileBuffer(const std::string& path) : file_(path) {}
    storage::OutputFile& File() { return file_; }
    const storage::Error& Failure() const { return failure_; }

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        const char ch = traits_type::to_char_type(c);
        return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        if (!failure_) failure_ = file_.Append(std::string_view(s, static_cast<std::size_t>(n)));
        return failure_ ? 0 : n;
    }

private:
    storage::OutputFile file_;
    storage::Error failure_;
};

}  // namespace

void StreamOutput(const Invocation& inv, LedgerIo& io, const std::function<void(std::ostream&)>& write) {
    const std::string path = inv.Option("output");
    const bool toStandardOutput = path.empty() || path == "-";
    if (auto why = RefusedOutput(FolderOption(inv), path); why && !toStandardOutput) throw UsageError(*why);
    std::unique_ptr<OutputFileBuffer> fileBuffer;
    std::unique_ptr<std::ostream> file;
    HeldOutput held([&]() -> std::ostream& {
        if (toStandardOutput) return io.out;
        if (!file) {
            fileBuffer = std::make_unique<OutputFileBuffer>(path);
            file = std::make_unique<std::ostream>(fileBuffer.get());
        }
        return *file;
    });
    std::ostream out(&held);
    write(out);
    const bool written = out.good() && held.Drain();
    if (toStandardOutput) {
        io.out.flush();
        if (!written || !io.out) throw LedgerError("cannot write to standard output");
        return;
    }
    if (!file) {  // nothing was written: the output is made empty
        fileBuffer = std::make_unique<OutputFileBuffer>(path);
    }
    storage::Error failure = fileBuffer->Failure();
    if (!failure && written) failure = fileBuffer->File().Commit();
    if (failure) throw LedgerError("cannot write " + path + ": " + storage::Reason(failure));
    if (!written) throw LedgerError("cannot write " + path);
}

}  // namespace air::ledger
