// GNU-style options for the three programs, through getopt_long: --name=value
// and --name value, -n value and -nvalue, unique abbreviations of long
// names, options anywhere among the operands, "--" ending the options.
// Errors are returned as messages in getopt's own words, so each program
// prints them in its own way on its own error stream.
#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace air {

struct CommandOption {
    std::string name;  // the long name, without "--"
    bool takesValue = false;
    char shortName = 0;  // 0: no short form
    int code = 0;        // what `found` receives for it; must not be 0, 1, ':' or '?'
};

// "unrecognized option '--frob'", "option '--dir' requires an argument", ...
struct OptionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Calls found(code, value) for each option (value "" for one without) and
// operand(word) for each operand, in the order given; throws OptionError.
void ParseCommandOptions(const std::vector<std::string>& args, const std::vector<CommandOption>& options,
                         const std::function<void(int code, const std::string& value)>& found,
                         const std::function<void(const std::string& word)>& operand);

// Where the options before the first operand ended.
struct LeadingOptions {
    std::size_t next;  // the index in args of the first operand (args.size() when none)
    bool ended;        // a "--" ended the options: everything from next on is an operand
};

// The options before the first operand only (a program's own options before
// a command word, each command then having options of its own): calls
// found(code, value) for each and throws OptionError as ParseCommandOptions.
LeadingOptions ParseLeadingOptions(const std::vector<std::string>& args, const std::vector<CommandOption>& options,
                                   const std::function<void(int code, const std::string& value)>& found);

}  // namespace air
