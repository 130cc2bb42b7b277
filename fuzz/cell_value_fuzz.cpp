// CellValue over any text: always finite, blind to blanks wherever they
// stand, deaf to anything after the number, and NumberText of the value
// reads back as the same value (to the last of its 16 digits).
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "number_text.h"

using namespace air;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const double v = CellValue(text);
    FUZZ_CHECK(std::isfinite(v));
    FUZZ_CHECK(CellValue(text) == v);

    std::string packed;
    for (char c : text)
        if (c != ' ') packed.push_back(c);
    FUZZ_CHECK(CellValue(packed) == v);
    // "X" can continue no number.
    FUZZ_CHECK(CellValue(text + "X") == v);

    const std::string d = NumberText(v, Precision::Double);
    const double dv = CellValue(d);
    FUZZ_CHECK(std::fabs(dv - v) <= 1e-15 * std::fabs(v));

    const float f = static_cast<float>(v);
    if (std::fabs(f) >= FLT_MIN && std::fabs(f) <= FLT_MAX) {
        const double sv = CellValue(NumberText(v, Precision::Single));
        FUZZ_CHECK(std::fabs(sv - f) <= 1e-6 * std::fabs(f));
    }
    return 0;
}
