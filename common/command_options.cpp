// getopt_long keeps its state in globals and reorders argv; each parse here
// starts it afresh on a copy of the arguments, and asks for operands in order
// ("-" leading the short options), or to stop at the first operand ("+"),
// which also keeps the order when POSIXLY_CORRECT is set.
#include "command_options.h"

#include <getopt.h>

#include <algorithm>

namespace air {

namespace {

// Parses options and operands in order; with stopAtOperand, stops before the
// first operand (or after "--") and says where.
LeadingOptions Parse(const std::vector<std::string>& args, const std::vector<CommandOption>& options,
                     const std::function<void(int code, const std::string& value)>& found,
                     const std::function<void(const std::string& word)>& operand, bool stopAtOperand) {
    std::vector<option> longOptions;
    // Operands in order, or a stop at the first; ':' tells a missing value from an unknown option.
    std::string shortOptions = stopAtOperand ? "+:" : "-:";
    for (const CommandOption& o : options) {
        longOptions.push_back({o.name.c_str(), o.takesValue ? required_argument : no_argument, nullptr, o.code});
        if (o.shortName) shortOptions += std::string(1, o.shortName) + (o.takesValue ? ":" : "");
    }
    longOptions.push_back({nullptr, 0, nullptr, 0});
    auto byCode = [&options](int code) -> const CommandOption* {
        const auto it = std::find_if(options.begin(), options.end(), [code](const CommandOption& o) {
            return o.code == code || (o.shortName && o.shortName == code);
        });
        return it == options.end() ? nullptr : &*it;
    };

    std::vector<std::string> storage(1, "program");
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(storage.size());

    optind = 0;       // glibc: start afresh, forgetting any earlier parse
    opterr = 0;       // the messages are the caller's to print
    int lastEnd = 1;  // where the last option (with its value) ended
    for (;;) {
        const int code = getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), nullptr);
        if (code == -1) break;
        lastEnd = optind;
        // The element getopt has just looked at (it has moved past it).
        const std::string current = optind >= 1 && optind - 1 < argc ? argv[optind - 1] : "";
        const bool isLong = current.rfind("--", 0) == 0;
        if (code == 1) {
            operand(optarg);
            continue;
        }
        if (code != '?' && code != ':') {
            const CommandOption* o = byCode(code);
            found(o ? o->code : code, optarg ? optarg : "");
            continue;
        }
        const CommandOption* o = optopt ? byCode(optopt) : nullptr;
        if (code == ':') {
            const std::string shown =
                isLong || !o || !o->shortName ? "--" + (o ? o->name : std::string()) : std::string("-") + o->shortName;
            throw OptionError("option '" + shown + "' requires an argument");
        }
        if (!isLong) throw OptionError(std::string("unrecognized option '-") + static_cast<char>(optopt) + "'");
        if (o) throw OptionError("option '--" + o->name + "' doesn't allow an argument");
        const std::string given = current.substr(0, current.find('='));
        std::string possibilities;
        for (const CommandOption& c : options)
            if (c.name.rfind(given.substr(2), 0) == 0) possibilities += " '--" + c.name + "'";
        if (std::count(possibilities.begin(), possibilities.end(), ' ') > 1)
            throw OptionError("option '" + given + "' is ambiguous; possibilities:" + possibilities);
        throw OptionError("unrecognized option '" + given + "'");
    }
    if (stopAtOperand) {
        // getopt stepped over a "--" that ended the options, not over one
        // that was an option's value.
        const bool dashes = optind > lastEnd && std::string(argv[optind - 1]) == "--";
        return {static_cast<std::size_t>(optind - 1), dashes};
    }
    for (int i = optind; i < argc; ++i) operand(argv[i]);  // after "--"
    return {args.size(), false};
}

}  // namespace

void ParseCommandOptions(const std::vector<std::string>& args, const std::vector<CommandOption>& options,
                         const std::function<void(int code, const std::string& value)>& found,
                         const std::function<void(const std::string& word)>& operand) {
    Parse(args, options, found, operand, false);
}

LeadingOptions ParseLeadingOptions(const std::vector<std::string>& args, const std::vector<CommandOption>& options,
                                   const std::function<void(int code, const std::string& value)>& found) {
    return Parse(
        args, options, found, [](const std::string&) {}, true);
}

}  // namespace air
