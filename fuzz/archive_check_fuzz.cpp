// The check of backup archives over any bytes, the tar reading being
// libarchive's: it returns a verdict (no crash, no exception) for anything;
// an archive the writer makes of members cut from the input checks whole,
// every member listed with its size; and that archive cut short anywhere
// never passes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "airledger/out/sha256.h"
#include "airledger/out/tar_archive.h"
#include "fuzz_support.h"

using namespace air;
using namespace air::ledger;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const ArchiveCheck any = CheckArchive(input);
    // A whole archive holds at least the manifest's header and the two end blocks.
    FUZZ_CHECK(!any.problems.empty() || input.size() >= 3 * 512);

    // Members: the input cut at each 0xFF byte, at most eight, named F0..F7.
    std::vector<std::string> members(1);
    for (char c : input) {
        if (c == '\xff' && members.size() < 8) members.emplace_back();
        else members.back() += c;
    }
    std::string manifest;
    for (std::size_t i = 0; i < members.size(); ++i)
        manifest += Sha256Hex(members[i]) + "  F" + std::to_string(i) + "\n";
    std::string tar;
    {
        TarWriter writer([&](std::string_view bytes) { tar.append(bytes); });
        writer.Begin(ManifestName, static_cast<std::int64_t>(manifest.size()), 0);
        writer.Data(manifest);
        for (std::size_t i = 0; i < members.size(); ++i) {
            writer.Begin("F" + std::to_string(i), static_cast<std::int64_t>(members[i].size()), 1000);
            // In two pieces, as a file is read.
            writer.Data(std::string_view(members[i]).substr(0, members[i].size() / 2));
            writer.Data(std::string_view(members[i]).substr(members[i].size() / 2));
        }
        writer.Finish();
    }
    const ArchiveCheck made = CheckArchive(tar);
    FUZZ_CHECK(made.problems.empty());
    FUZZ_CHECK(made.files.size() == members.size());
    for (std::size_t i = 0; i < members.size(); ++i)
        FUZZ_CHECK(made.files[i] == "F" + std::to_string(i) + " " + std::to_string(members[i].size()) + " bytes");

    const std::size_t cut = size == 0 ? 0 : data[0] * tar.size() / 256;
    FUZZ_CHECK(!CheckArchive(tar.substr(0, cut)).problems.empty());
    return 0;
}
