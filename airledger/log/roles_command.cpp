// The roles command: what each column means, and a starting roles file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "airledger/cli/command_line.h"
#include "airledger/cli/runs.h"
#include "airledger/log/ledger_folder.h"
#include "airledger/log/roles.h"
#include "airledger/log/roles_file.h"

namespace air::ledger {

int RunRoles(const Invocation& inv, LedgerIo& io) {
    LedgerFolder folder(FolderOption(inv), &io.err);
    const TitleSet titles = folder.Titles();
    const LogRoles roles = LoadRoles(folder, titles);
    if (inv.Has("write")) {
        const std::string path = folder.Dir().PathFor(RolesFileName);
        if (folder.Dir().Exists(RolesFileName))
            throw LedgerError(path + " already exists; it is kept as it is (airledger roles shows what it says)");
        // A new name, never over a file another program just made.
        const std::string bytes = StartingRolesFile(roles, titles);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) throw LedgerError("cannot write " + path + ": " + std::strerror(errno));
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                const int err = errno;
                ::close(fd);
                ::unlink(path.c_str());
                throw LedgerError("cannot write " + path + ": " + std::strerror(err));
            }
            done += static_cast<std::size_t>(n);
        }
        if (::fsync(fd) != 0 || ::close(fd) != 0) {
            const int err = errno;
            ::unlink(path.c_str());
            throw LedgerError("cannot write " + path + ": " + std::strerror(err));
        }
        io.out << "Wrote " << path << ": the roles now in force, to be edited.\n";
        return ExitOk;
    }
    int year = 0;
    if (inv.Has("year")) {
        year = ParseYear(inv.Option("year"));
    } else {
        const std::vector<int> years = folder.Years();
        year = years.empty() ? io.today().year : years.back();
    }
    WriteOutput(inv, io, RolesReport(roles, titles, year));
    return ExitOk;
}

}  // namespace air::ledger
