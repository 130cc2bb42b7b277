// The streamed output of a command. Bytes gather in a buffer of their own
// and go out when it is full or the command is done; the -o file is
// opened then, not before. So a command that fails before its first full
// buffer (a missing year, titles that cannot be read) leaves standard
// output empty and the -o file as it was, as when the whole output was
// made first.
#include "airledger/cli/output.h"

#include <cerrno>
#include <cstring>
#include <fstream>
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

}  // namespace

void StreamOutput(const Invocation& inv, LedgerIo& io, const std::function<void(std::ostream&)>& write) {
    const std::string path = inv.Option("output");
    const bool toStandardOutput = path.empty() || path == "-";
    if (auto why = RefusedOutput(FolderOption(inv), path); why && !toStandardOutput) throw UsageError(*why);
    std::unique_ptr<std::ofstream> file;
    int openError = 0;
    HeldOutput held([&]() -> std::ostream& {
        if (toStandardOutput) return io.out;
        if (!file) {
            file = std::make_unique<std::ofstream>(path, std::ios::binary | std::ios::trunc);
            if (!*file) openError = errno;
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
    if (openError != 0) throw LedgerError("cannot write " + path + ": " + std::strerror(openError));
    file->close();
    if (!written || !*file) throw LedgerError("cannot write " + path + ": " + std::strerror(errno));
}

}  // namespace air::ledger
