// Host date and PATH search.
#include "platform/system.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace air {

std::string HostSystem::Today() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
    return buf;
}

std::optional<std::string> HostSystem::FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (!path || name.empty() || name.find('/') != std::string::npos) return std::nullopt;
    // DOS names are case-blind: a menu program installed as "loafer" counts.
    std::string lower;
    for (char c : name) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    std::string dirs(path);
    for (const std::string& candidate : {name, lower}) {
        std::size_t start = 0;
        for (;;) {
            std::size_t end = dirs.find(':', start);
            std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
            // Only absolute folders: an empty or relative PATH entry would
            // run whatever "LOAFER" lies in the data folder.
            if (dir.empty() || dir[0] != '/') {
                if (end == std::string::npos) break;
                start = end + 1;
                continue;
            }
            std::string full = dir + "/" + candidate;
            struct stat st {};
            if (::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(full.c_str(), X_OK) == 0) return full;
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    return std::nullopt;
}

int ExecProgram(const std::string& path) {
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    ::execv(path.c_str(), argv);
    return errno;
}

}  // namespace air
