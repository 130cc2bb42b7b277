// The sheet a PDF is drawn for: a paper named on the command line, or the
// system's own paper size as libpaper reports it (PAPERSIZE, then the file
// PAPERCONF names, then /etc/papersize), US letter where none is set. Any
// paper libpaper knows will do: the printer's form is scaled into it.
#pragma once

#include <optional>
#include <string>

#include "airledger/out/pdf_render.h"

namespace air::ledger {

struct Sheet {
    std::string name;  // as libpaper spells it: "letter", "a4"
    PaperSize size;    // points
};

// The paper of that name (any case), or nothing when libpaper does not know it.
std::optional<Sheet> PaperNamed(const std::string& name);

struct SystemSheet {
    Sheet sheet;
    std::string warning;  // a system setting that names no known paper
};

// The system's paper size, Letter when none is set or the one set is unknown.
SystemSheet SystemPaper();

}  // namespace air::ledger
