// The rest of the outside world: the date and starting another program.
// Injected so tests can fix the date and see which program would start.
#pragma once

#include <optional>
#include <string>

namespace air {

class SystemServices {
public:
    virtual ~SystemServices() = default;
    // The local date as mm-dd-yyyy.
    virtual std::string Today() = 0;
    // The full path of a program found through PATH, if any.
    virtual std::optional<std::string> FindProgram(const std::string& name) = 0;
};

class HostSystem : public SystemServices {
public:
    std::string Today() override;
    std::optional<std::string> FindProgram(const std::string& name) override;
};

// Replaces the running process with the program (no arguments). Returns
// only when that fails, with the errno value.
int ExecProgram(const std::string& path);

}  // namespace air
