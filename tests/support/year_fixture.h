// Year files written byte by byte for tests, the way the DOS program laid
// them out, without using the program's own conversions.
#pragma once

#include <string>

namespace air::test {

struct FixtureLine {
    std::string date = "     ";
    std::string from = "________";
    std::string to = "________";
    std::string remarks = "___________________";
    std::string makeModel = "_______";
    std::string tail = "_____";
    unsigned char counts[3] = {10, 10, 10};  // n + 10
    unsigned char tenths[17] = {100, 100, 100, 100, 100, 100, 100, 100, 100,
                                100, 100, 100, 100, 100, 100, 100, 100};                        // 10h + 100
    int totalTenths = 0;                                                                        // 10 x total time
    std::string costs[3] = {std::string(4, '\0'), std::string(4, '\0'), std::string(4, '\0')};  // MBF bytes
};

// The record of a line that was saved untouched from its placeholder.
inline FixtureLine PlaceholderFixture(int n) {
    FixtureLine l;
    std::string num = std::to_string(n);
    num.insert(0, 4 - num.size(), ' ');
    l.date = num.substr(0, 2) + "/" + num.substr(2, 2);
    return l;
}

inline std::string RecordBytes(const FixtureLine& l) {
    std::string r = l.date + l.from + l.to + l.remarks + l.makeModel + l.tail;
    for (unsigned char c : l.counts) r.push_back(static_cast<char>(c));
    for (unsigned char t : l.tenths) r.push_back(static_cast<char>(t));
    r.push_back(static_cast<char>(l.totalTenths & 0xFF));
    r.push_back(static_cast<char>((l.totalTenths >> 8) & 0xFF));
    for (const auto& c : l.costs) r += c;
    return r;
}

// Record 1: LastDayDate, owner fields, the "2" and "1" of a created file and
// LastDayLine; filler bytes zero.
inline std::string HeaderBytes(const std::string& lastDayDate, const std::string& idSecond8,
                               const std::string& idFirst8, const std::string& name19, int lastDayLine) {
    std::string r = lastDayDate + idSecond8 + idFirst8 + name19;  // bytes 0-39
    r += std::string(14, '\0');                                   // 40-53
    r += "21";                                                    // 54-55
    r += std::string(16, '\0');                                   // 56-71
    r.push_back(static_cast<char>(lastDayLine & 0xFF));
    r.push_back(static_cast<char>((lastDayLine >> 8) & 0xFF));
    r += std::string(12, '\0');  // 74-85
    return r;
}

// Record 1 of the fixture years' owner, Jo Pilot, ID "CFI12345567890".
inline std::string SampleHeader(const std::string& lastDayDate, int lastDayLine) {
    return HeaderBytes(lastDayDate, "  567890", "CFI12345", "           Jo Pilot", lastDayLine);
}

// A flight on 07/20 from KSFO to KLAX in the PA28-18 N123A: two landings,
// 1.5 hours in the fourth hour column (column 13), total time 1.5, and 45
// in the first cost column.
inline FixtureLine SampleFlight() {
    FixtureLine a;
    a.date = "07/20";
    a.from = "KSFO    ";
    a.to = "KLAX    ";
    a.makeModel = "PA28-18";
    a.tail = "N123A";
    a.counts[0] = 12;
    a.tenths[3] = 115;
    a.totalTenths = 15;
    a.costs[0] = std::string("\x00\x00\x34\x86", 4);  // 45
    return a;
}

}  // namespace air::test
