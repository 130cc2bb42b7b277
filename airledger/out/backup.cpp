// Writing and reading the backup archives. The tar layout is the POSIX
// ustar one: a 512-byte header per member (name, octal mode, size and
// time, a checksum over the header), the bytes padded to 512, and two
// zero blocks at the end.
#include "airledger/out/backup.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>

#include "airledger/log/ledger_folder.h"
#include "airledger/log/roles.h"
#include "airledger/out/sha256.h"

namespace air::ledger {

namespace {

constexpr std::size_t Block = 512;
// No data file of a log-book comes near this; a file that does is not one.
constexpr std::int64_t MaxDataFileBytes = 16 << 20;

std::string Upper(std::string_view s) {
    std::string u(s);
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

bool IsDataFileName(const std::string& name) {
    const std::string u = Upper(name);
    if (u == "CENTURY.LGG" || u == "LOGTITLE.LGG" || u == RolesFileName) return true;
    if (u.size() != 11 || u.compare(0, 3, "LOG") != 0 || u.compare(7, 4, ".LGG") != 0) return false;
    int year = 0;
    for (std::size_t i = 3; i < 7; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(u[i]))) return false;
        year = year * 10 + (u[i] - '0');
    }
    return year >= FirstLogYear && year <= LastLogYear;
}

void PutOctal(char* field, std::size_t width, std::uint64_t value) {
    // width - 1 digits and a NUL, as tar writes them.
    for (std::size_t i = width - 1; i-- > 0;) {
        field[i] = static_cast<char>('0' + (value & 7));
        value >>= 3;
    }
    field[width - 1] = '\0';
}

std::uint64_t HeaderSum(const char* header) {
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < Block; ++i) sum += (i >= 148 && i < 156) ? ' ' : static_cast<unsigned char>(header[i]);
    return sum;
}

void AppendMember(std::string& out, const std::string& name, std::string_view bytes, std::int64_t mtime) {
    char header[Block] = {};
    std::memcpy(header, name.data(), std::min<std::size_t>(name.size(), 100));
    PutOctal(header + 100, 8, 0644);
    PutOctal(header + 108, 8, 0);
    PutOctal(header + 116, 8, 0);
    PutOctal(header + 124, 12, bytes.size());
    PutOctal(header + 136, 12, static_cast<std::uint64_t>(std::max<std::int64_t>(mtime, 0)));
    header[156] = '0';
    std::memcpy(header + 257, "ustar", 6);
    std::memcpy(header + 263, "00", 2);
    PutOctal(header + 148, 7, HeaderSum(header));
    header[155] = ' ';
    out.append(header, Block);
    out.append(bytes);
    out.append((Block - bytes.size() % Block) % Block, '\0');
}

bool ReadOctal(std::string_view field, std::uint64_t& value) {
    value = 0;
    std::size_t i = 0;
    while (i < field.size() && field[i] == ' ') ++i;
    bool any = false;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '7'; ++i) {
        value = value * 8 + static_cast<std::uint64_t>(field[i] - '0');
        any = true;
    }
    for (; i < field.size(); ++i)
        if (field[i] != '\0' && field[i] != ' ') return false;
    return any;
}

std::string Manifest(const std::vector<ArchiveMember>& members) {
    std::vector<const ArchiveMember*> sorted;
    for (const ArchiveMember& m : members) sorted.push_back(&m);
    std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->name < b->name; });
    std::string text;
    for (const ArchiveMember* m : sorted) text += Sha256Hex(m->bytes) + "  " + m->name + "\n";
    return text;
}

}  // namespace

std::string BuildArchive(const std::vector<ArchiveMember>& members) {
    std::string out;
    std::int64_t newest = 0;
    for (const ArchiveMember& m : members) newest = std::max(newest, m.mtime);
    AppendMember(out, ManifestName, Manifest(members), newest);
    for (const ArchiveMember& m : members) AppendMember(out, m.name, m.bytes, m.mtime);
    out.append(2 * Block, '\0');
    return out;
}

ArchiveCheck CheckArchive(std::string_view bytes) {
    ArchiveCheck check;
    std::map<std::string, std::string> digests;  // member -> its digest, in the archive
    std::string manifest;
    bool haveManifest = false;
    bool ended = false;
    std::size_t at = 0;
    while (at + Block <= bytes.size()) {
        const std::string_view header = bytes.substr(at, Block);
        if (header.find_first_not_of('\0') == std::string_view::npos) {
            ended = at + 2 * Block <= bytes.size() &&
                    bytes.substr(at + Block, Block).find_first_not_of('\0') == std::string_view::npos;
            break;
        }
        std::uint64_t sum = 0, size = 0;
        if (!ReadOctal(header.substr(148, 8), sum) || sum != HeaderSum(header.data())) {
            check.problems.push_back("the header at byte " + std::to_string(at) + " is damaged (its checksum fails)");
            return check;
        }
        if (header.substr(257, 5) != "ustar" || !ReadOctal(header.substr(124, 12), size)) {
            check.problems.push_back("the header at byte " + std::to_string(at) + " is not a ustar header");
            return check;
        }
        const std::string name(header.substr(0, std::min<std::size_t>(100, header.find('\0'))));
        const char type = header[156];
        at += Block;
        if (size > bytes.size() - at) {
            check.problems.push_back(name + " is cut short: the archive ends inside it");
            return check;
        }
        const std::string_view data = bytes.substr(at, static_cast<std::size_t>(size));
        at += static_cast<std::size_t>((size + Block - 1) / Block * Block);
        if (type != '0' && type != '\0') {
            check.problems.push_back(name + " is not a plain file in the archive");
            continue;
        }
        if (name == ManifestName) {
            manifest = std::string(data);
            haveManifest = true;
            continue;
        }
        if (digests.count(name)) check.problems.push_back(name + " is in the archive twice");
        digests[name] = Sha256Hex(data);
        check.files.push_back(name + " " + std::to_string(size) + " bytes");
    }
    if (!ended) check.problems.push_back("the archive is cut short: its end-of-archive blocks are missing");
    if (!haveManifest) {
        check.problems.push_back(std::string("the archive holds no ") + ManifestName);
        return check;
    }
    std::map<std::string, std::string> listed;
    std::size_t lineStart = 0;
    while (lineStart < manifest.size()) {
        std::size_t end = manifest.find('\n', lineStart);
        if (end == std::string::npos) end = manifest.size();
        const std::string line = manifest.substr(lineStart, end - lineStart);
        lineStart = end + 1;
        if (line.size() < 67 || line.compare(64, 2, "  ") != 0) {
            check.problems.push_back(std::string(ManifestName) + " has a line that is not \"DIGEST  NAME\": " + line);
            continue;
        }
        listed[line.substr(66)] = line.substr(0, 64);
    }
    for (const auto& [name, digest] : listed) {
        const auto it = digests.find(name);
        if (it == digests.end()) check.problems.push_back(name + " is listed in " + ManifestName + " but missing");
        else if (it->second != digest)
            check.problems.push_back(name + " does not match its digest: it has changed since the backup");
    }
    for (const auto& [name, digest] : digests)
        if (!listed.count(name)) check.problems.push_back(name + " is in the archive but not in " + ManifestName);
    return check;
}

std::vector<ArchiveMember> CollectDataFiles(LedgerFolder& folder, std::vector<std::string>& leftOut) {
    const std::string& dir = folder.Directory();
    DIR* d = ::opendir(dir.c_str());
    if (!d) throw LedgerError("cannot list the files of " + dir + ": " + std::strerror(errno));
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(d))
        if (IsDataFileName(e->d_name)) names.emplace_back(e->d_name);
    ::closedir(d);
    std::sort(names.begin(), names.end());
    std::vector<ArchiveMember> members;
    for (const std::string& name : names) {
        const std::string path = dir + "/" + name;
        // Never wait on a pipe that happens to bear a data file's name.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) {
            leftOut.push_back(name + " left out: " + std::strerror(errno));
            continue;
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            leftOut.push_back(name + " left out: not a regular file");
            continue;
        }
        if (st.st_size > MaxDataFileBytes) {
            ::close(fd);
            throw LedgerError(path + " holds " + std::to_string(st.st_size) +
                              " bytes, far more than any log-book file: no backup made");
        }
        ArchiveMember m{name, {}, static_cast<std::int64_t>(st.st_mtime)};
        char buf[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                const int err = errno;
                ::close(fd);
                throw LedgerError("cannot read " + path + ": " + std::strerror(err));
            }
            if (n == 0) break;
            m.bytes.append(buf, static_cast<std::size_t>(n));
            if (static_cast<std::int64_t>(m.bytes.size()) > MaxDataFileBytes) {
                ::close(fd);
                throw LedgerError(path + " grew past " + std::to_string(MaxDataFileBytes) + " bytes while being read");
            }
        }
        ::close(fd);
        members.push_back(std::move(m));
    }
    return members;
}

std::string ArchiveName(const Date& day, int hour, int minute, int second) {
    char text[40];
    std::snprintf(text, sizeof text, "airledger-%04d-%02d-%02d-%02d%02d%02d.tar", day.year, day.month, day.day, hour,
                  minute, second);
    return text;
}

bool IsOwnArchiveName(std::string_view name) {
    static constexpr std::string_view pattern = "airledger-####-##-##-######.tar";
    if (name.size() != pattern.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (pattern[i] == '#' ? !std::isdigit(static_cast<unsigned char>(name[i])) : name[i] != pattern[i])
            return false;
    }
    return true;
}

void WriteWhole(const std::string& folder, const std::string& name, std::string_view bytes) {
    std::string temp = folder + "/.airledger-backup.tmp-XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) throw LedgerError("cannot write in " + folder + ": " + std::strerror(errno));
    auto fail = [&](int err) {
        ::close(fd);
        ::unlink(temp.c_str());
        throw LedgerError("cannot write " + folder + "/" + name + ": " + std::strerror(err));
    };
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail(n < 0 ? errno : ENOSPC);
        done += static_cast<std::size_t>(n);
    }
    if (::fchmod(fd, 0644) != 0 || ::fsync(fd) != 0) fail(errno);
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        throw LedgerError("cannot write " + folder + "/" + name + ": " + std::strerror(err));
    }
    if (::rename(temp.c_str(), (folder + "/" + name).c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        throw LedgerError("cannot write " + folder + "/" + name + ": " + std::strerror(err));
    }
    const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

std::vector<std::string> OwnArchives(const std::string& folder) {
    std::vector<std::string> names;
    DIR* d = ::opendir(folder.c_str());
    if (!d) return names;
    while (const dirent* e = ::readdir(d)) {
        if (!IsOwnArchiveName(e->d_name)) continue;
        struct stat st {};
        if (::lstat((folder + "/" + e->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.emplace_back(e->d_name);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace air::ledger
