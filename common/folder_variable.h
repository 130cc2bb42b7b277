// The environment variable that names the log-book folder for airbook,
// airtitle, airledger and ./run when no --dir is given (an empty value counts
// as unset); without either, the current directory.
#pragma once

namespace air {
inline constexpr char FolderVariable[] = "AIRLEDGER_DIR";
}
