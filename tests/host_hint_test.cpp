// The line an installed program leaves on standard error when it could not
// start for want of a readable titles file: which file, which folder, and a
// copy command the shell runs as written, whatever the folder's name.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/host_main.h"
#include "support/scripted_machine.h"

namespace air {
namespace {

TEST(TitlesFileHint, NamesTheFileTheFolderAndTheWayToStart) {
    const std::string installed = "/usr/share/airledger/LOGTITLE.LGG";
    test::TempDir root;
    // clang-format off
    struct Case {
        const char* folder;  // under root
        const char* make;    // what stands as LOGTITLE.LGG: "", "file", "lower", "dir", "fifo"
        std::optional<std::string> installedTitles;
        std::string hint;  // after "<program>: ", with ROOT for the folder's parent; "" for none
    } const cases[] = {
        {"empty", "", installed,
         "no titles file LOGTITLE.LGG in ROOT/empty; to start a log-book there: cp " + installed + " ROOT/empty/"},
        {"it's $HOME", "", installed,
         "no titles file LOGTITLE.LGG in ROOT/it's $HOME; to start a log-book there: cp " + installed +
             " 'ROOT/it'\\''s $HOME/'"},
        {"source", "", std::nullopt,
         "no titles file LOGTITLE.LGG in ROOT/source; to start a log-book there: copy a first LOGTITLE.LGG into it "
         "(./run in the source tree puts one there)"},
        {"folder", "dir", installed,
         "cannot read the titles file LOGTITLE.LGG in ROOT/folder: it is a folder, not a file; the first titles file is " + installed},
        {"pipe", "fifo", installed,
         "cannot read the titles file LOGTITLE.LGG in ROOT/pipe: it is a named pipe, not a file; the first titles file is " + installed},
        {"kept", "file", installed, ""},
        {"dos", "lower", installed, ""},  // logtitle.lgg counts, as it does for the programs
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string folder = root.File(c.folder);
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        const std::string make = c.make;
        if (make == "file") root.Write(std::string(c.folder) + "/LOGTITLE.LGG", "titles\r\n");
        if (make == "lower") root.Write(std::string(c.folder) + "/logtitle.lgg", "titles\r\n");
        if (make == "dir") {
            ASSERT_EQ(::mkdir((folder + "/LOGTITLE.LGG").c_str(), 0755), 0);
        }
        if (make == "fifo") {
            ASSERT_EQ(::mkfifo((folder + "/LOGTITLE.LGG").c_str(), 0644), 0);
        }
        const auto hint = TitlesFileHint("airbook", folder, c.installedTitles);
        if (c.hint.empty()) {
            EXPECT_EQ(hint, std::nullopt);
            continue;
        }
        std::string want = "airbook: " + c.hint;
        for (std::size_t at; (at = want.find("ROOT")) != std::string::npos;) want.replace(at, 4, root.Path());
        EXPECT_EQ(hint.value_or(""), want);
    }
}

}  // namespace
}  // namespace air
