// SHA-256 digests for the manifests of the backups, as sha256sum prints
// them. The digest itself is nettle's; this is only how we feed it.
#pragma once

#include <nettle/sha2.h>

#include <string>
#include <string_view>

namespace air::ledger {

// A digest fed piece by piece, so a file is hashed as it is read.
class Sha256 {
public:
    Sha256();
    void Update(std::string_view bytes);
    // The digest of everything fed so far, as 64 lower-case hexadecimal
    // digits; the digest starts again empty afterwards.
    std::string Hex();

private:
    sha256_ctx ctx_;
};

// The digest of one byte string.
std::string Sha256Hex(std::string_view bytes);

}  // namespace air::ledger
