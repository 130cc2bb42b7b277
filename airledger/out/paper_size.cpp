// libpaper's look-ups. libpaper keeps its table between paperinit and
// paperdone, so each look-up opens and closes it; nothing here is kept.
#include "airledger/out/paper_size.h"

#include <paper.h>

#include <cstdlib>
#include <memory>

namespace air::ledger {

namespace {

class PaperTable {
public:
    PaperTable() { ::paperinit(); }
    ~PaperTable() { ::paperdone(); }
    PaperTable(const PaperTable&) = delete;
    PaperTable& operator=(const PaperTable&) = delete;

    std::optional<Sheet> Find(const std::string& name) const {
        const paper* p = name.empty() ? nullptr : ::paperinfo(name.c_str());
        if (!p) return std::nullopt;
        return Sheet{::papername(p), {::paperpswidth(p), ::paperpsheight(p)}};
    }
};

Sheet Letter() { return {"letter", SizeOf(Paper::Letter)}; }

}  // namespace

std::optional<Sheet> PaperNamed(const std::string& name) { return PaperTable().Find(name); }

SystemSheet SystemPaper() {
    PaperTable table;
    const std::unique_ptr<char, decltype(&std::free)> chosen(::systempapername(), &std::free);
    if (!chosen) return {Letter(), ""};
    const std::string name(chosen.get());
    if (auto sheet = table.Find(name)) return {*sheet, ""};
    return {Letter(), "the system's paper size \"" + name + "\" is not a paper libpaper knows; using letter"};
}

}  // namespace air::ledger
