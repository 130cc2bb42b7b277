// ReadTitleSet over any LOGTITLE.LGG: a file of fewer than 26 lines before
// its end (or an end byte 0x1A) fails with 62 and nothing else; any other
// gives 24 titles of six characters and items without leading blanks, and
// writing the set back gives a file that reads back as the same set and
// writes the same bytes again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "support/scripted_machine.h"
#include "title_set.h"

using namespace air;

namespace {

struct Failed {
    int number;
};

bool Same(const TitleSet& a, const TitleSet& b) {
    return a.pilotName == b.pilotName && a.pilotId == b.pilotId && a.titles == b.titles;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static test::TempDir folder;
    static ErrorPath errors;
    static DataDir dir(folder.Path(), errors);
    errors.Install([](int n) { throw Failed{n}; });

    const std::string content(reinterpret_cast<const char*>(data), size);
    folder.Write("LOGTITLE.LGG", content);

    // Lines before the end byte, counted here: a last line without its line
    // end still counts.
    const std::string text = content.substr(0, content.find('\x1a'));
    const auto ends = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    const std::size_t lines = ends + (!text.empty() && text.back() != '\n' ? 1 : 0);

    TitleSet set;
    try {
        set = ReadTitleSet(dir);
    } catch (const Failed& f) {
        FUZZ_CHECK(f.number == 62);
        FUZZ_CHECK(lines < 26);
        return 0;
    }
    FUZZ_CHECK(lines >= 26);
    auto item = [](const std::string& s) {
        return s.find('\n') == std::string::npos && s.find('\x1a') == std::string::npos && (s.empty() || s[0] != ' ');
    };
    FUZZ_CHECK(item(set.pilotName) && item(set.pilotId));
    for (const std::string& t : set.titles) {
        FUZZ_CHECK(t.size() == 6u);
        FUZZ_CHECK(item(t) || t == "      ");
    }

    const std::string bytes = TitleFileBytes(set);
    folder.Write("LOGTITLE.LGG", bytes);
    TitleSet back;
    try {
        back = ReadTitleSet(dir);
    } catch (const Failed&) {
        FUZZ_FAIL("a written titles file reads back");
    }
    FUZZ_CHECK(Same(back, set));
    FUZZ_CHECK(TitleFileBytes(back) == bytes);
    return 0;
}
