// Key streams driving the titles program on the scripted console (a pilot
// with a name, or a first use by the first input byte). Whatever the keys:
// no crash, no sanitizer report; a run that stops before End or Esc writes
// nothing; one that ends writes 26 lines of which 24 titles of six
// characters, a record 1 holding the numbers of the value fields the page
// prints, the other century records untouched, and a whole page; and no
// change of the screen goes unseen by the terminal.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "airtitle/airtitle.h"
#include "fuzz_support.h"
#include "mbf.h"
#include "number_text.h"
#include "support/scripted_machine.h"

using namespace air;

namespace {

constexpr int kMaxKeys = 2000;

class MemoryPrinter : public PrinterDevice {
public:
    explicit MemoryPrinter(std::string& out) : out_(out) {}
    int Open() override { return 0; }
    int Write(std::string_view bytes, std::size_t& taken) override {
        taken = bytes.size();
        out_.append(bytes);
        return 0;
    }
    void Close() override {}

private:
    std::string& out_;
};

std::string TitleFile(const std::string& name) {
    std::string out = name + "\r\nATP 42\r\n";
    for (const char* t :
         {"LDG",   "NTLDG", "APPR", "SEL", "MEL", "SES", "MES",  "HELO", "GLIDER", "TURBIN", "SIM",  "DAY",
          "NIGHT", "IFR",   "HOOD", "XC",  "PIC", "SIC", "DUAL", "CFI",  "TT",     "FUEL",   "MISC", "RENTAL"})
        out += std::string(t) + "\r\n";
    return out;
}

// Record 1 (7 landings, 12.5 hours in column 10, 1200 of fuel) and the
// record of 1901 (one landing).
std::string Century() {
    std::string file(232, '\0');
    file[2] = '\x60', file[3] = '\x83';
    file[12 + 2] = '\x48', file[12 + 3] = '\x84';
    file[84 + 6] = '\x16', file[84 + 7] = '\x8b';
    file[108 + 6] = '\x16', file[108 + 7] = '\x8b';
    file[116 + 3] = '\x81';
    return file;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            lines.push_back(text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    static const std::string century = Century();
    std::string printed;
    test::ScriptedMachine m(std::make_unique<MemoryPrinter>(printed));
    const bool firstUse = data[0] & 1;
    const std::string titles = TitleFile(firstUse ? "" : "Pat Flyer");
    m.dir.Write("LOGTITLE.LGG", titles);
    m.dir.Write("CENTURY.LGG", century);
    fuzz::KeysDriven() +=
        fuzz::QueueKeys(m.console, std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), kMaxKeys);

    const test::RunResult r = m.Run(RunAirtitle);
    FUZZ_CHECK(r.ended || r.scriptRanOut);
    FUZZ_CHECK(m.console.UnseenChanges() == 0);
    const std::string savedTitles = m.dir.Read("LOGTITLE.LGG").value_or("");
    const std::string savedCentury = m.dir.Read("CENTURY.LGG").value_or("");
    FUZZ_CHECK((m.dir.List() == std::vector<std::string>{"CENTURY.LGG", "LOGTITLE.LGG"}));
    if (!r.ended) {
        FUZZ_CHECK(savedTitles == titles);
        FUZZ_CHECK(savedCentury == century);
        FUZZ_CHECK(printed.empty());
        return 0;
    }
    FUZZ_CHECK(r.status == 0);

    const std::vector<std::string> lines = Lines(savedTitles);
    FUZZ_CHECK(lines.size() == 26u);
    FUZZ_CHECK(savedTitles.size() >= 2 && savedTitles.substr(savedTitles.size() - 2) == "\r\n");
    if (!firstUse) FUZZ_CHECK(lines[0] == "Pat Flyer" && lines[1] == "ATP 42");
    for (std::size_t i = 2; i < 26; ++i) FUZZ_CHECK(lines[i].size() == 6u);

    FUZZ_CHECK(savedCentury.size() == 232u);
    FUZZ_CHECK(savedCentury.substr(116) == century.substr(116));

    // The page: reset, 8 heading lines, 24 column lines, form feed. Each
    // column line shows the title written and the value field whose number
    // record 1 holds.
    FUZZ_CHECK(printed.size() > 3 && printed.substr(0, 2) == "\x9b@" && printed.back() == '\x8c');
    const std::vector<std::string> page = Lines(printed.substr(2, printed.size() - 3));
    FUZZ_CHECK(page.size() == 32u);
    const auto* rec = reinterpret_cast<const std::uint8_t*>(savedCentury.data());
    double costTotal = 0;
    for (int c = 7; c <= 30; ++c) {
        const std::string& line = page[static_cast<std::size_t>(c + 1)];
        FUZZ_CHECK(line.size() == 20u);
        FUZZ_CHECK(line.substr(5, 6) == lines[static_cast<std::size_t>(c - 5)]);
        const double value = CellValue(line.substr(13));
        if (c <= 27) {
            FUZZ_CHECK(MbfSingleValue(rec + (c - 7) * 4) == MbfSingleValue(MbfSingleBytes(value).data()));
        } else {
            FUZZ_CHECK(MbfDoubleValue(rec + 84 + (c - 28) * 8) == MbfDoubleValue(MbfDoubleBytes(value).data()));
            costTotal += value;
        }
    }
    FUZZ_CHECK(MbfDoubleValue(rec + 108) == MbfDoubleValue(MbfDoubleBytes(costTotal).data()));
    return 0;
}
