// SHA-256 (FIPS 180-4) of a byte string, for the manifests of the backups.
#pragma once

#include <string>
#include <string_view>

namespace air::ledger {

// The digest as 64 lower-case hexadecimal digits, as sha256sum prints it.
std::string Sha256Hex(std::string_view bytes);

}  // namespace air::ledger
