// The experience table on a small log added up by hand: airplane lines
// with instruction, solo, night and cross-country, one with its total time
// left empty, a helicopter, a glider, a training device (a row of its own
// below the total: FAA form 8710-1 keeps FFS, FTD and ATD apart, and a
// session is no flight time), and the totals carried forward in
// CENTURY.LGG record 1, which are a row of their own.
#include <gtest/gtest.h>

#include "airledger/cli/command_line.h"
#include "support/airledger_fixtures.h"
#include "support/scripted_machine.h"

namespace air::ledger {
namespace {

// The columns of the fixture titles.
enum Col {
    // clang-format off
    Ldg = 7, NtLdg = 8, Appr = 9, Pic = 10, Sic = 11, Dual = 12, Sel = 14, Mel = 15, Helo = 18, Glider = 19,
    // The values are the grid's own column numbers, so they serve both to fill a log line and to
    // find a cell in CENTURY.LGG. The numbers skipped (13, 16, 17 and 20) are CFI, SES, MES and
    // TURBIN, which no line here uses.
    Sim = 21, Day = 22, Night = 23, Ifr = 24, Hood = 25, Xc = 26, Tt = 27
};
// clang-format on

struct ExperienceFolder {
    test::TempDir dir;
    // Writes the whole folder before a test runs the program on it. The hours are chosen so that
    // each expected cell can be added up by hand: the airplane lines give 1.2 + 0.8 + 2.0 + 1.5 +
    // 1.3 + 0.9 = 7.7. A changed or added line shifts the airplane, rotorcraft, glider or device
    // row, and a flight also shifts the total, in both tests.
    ExperienceFolder() {
        using test::Logged;
        dir.Write("LOGTITLE.LGG", test::LedgerTitlesFile());
        // Solo time comes from the two lines with SOLO in their remarks, 0.8 in the C152 and 0.5
        // in the glider. The C172 line of 08/01 has 1.5 of PIC but no such remark and adds nothing
        // to solo.
        dir.Write("LOG1988.LGG",
                  test::LedgerYearFile({
                      // clang-format off
                      Logged("07/01", "C152", {{Ldg, 5}, {Sel, 1.2}, {Day, 1.2}, {Dual, 1.2}, {Tt, 1.2}}),
                      Logged("07/08", "C152", {{Ldg, 3}, {Sel, 0.8}, {Day, 0.8}, {Pic, 0.8}, {Tt, 0.8}}, "FIRST SOLO"),
                      Logged("07/15", "C152",
                             {{Ldg, 4}, {NtLdg, 3}, {Sel, 2.0}, {Day, 0.5}, {Night, 1.5}, {Hood, 0.5}, {Xc, 2.0},
                              {Dual, 2.0}, {Tt, 2.0}}),
                      Logged("08/01", "C172",
                             {{Ldg, 2}, {NtLdg, 2}, {Sel, 1.5}, {Day, 0.5}, {Night, 1.0}, {Ifr, 0.3}, {Xc, 1.5},
                              {Pic, 1.5}, {Tt, 1.5}}),
                      Logged("08/10", "R22", {{Ldg, 6}, {Helo, 1.0}, {Day, 1.0}, {Dual, 1.0}, {Tt, 1.0}}),
                      Logged("08/20", "AATD", {{Appr, 4}, {Sim, 1.5}, {Hood, 1.5}, {Dual, 1.5}}),
                      Logged("09/01", "SGS2-33", {{Ldg, 1}, {Glider, 0.5}, {Day, 0.5}, {Pic, 0.5}, {Tt, 0.5}}, "SOLO"),
                  }));
        // clang-format on
        dir.Write(
            "LOG1989.LGG",
            test::LedgerYearFile({
                Logged("01/05", "PA44",
                       {{Ldg, 1}, {NtLdg, 1}, {Mel, 1.3}, {Day, 0.3}, {Night, 1.0}, {Xc, 1.3}, {Sic, 1.3}, {Tt, 1.3}}),
                // The total-time cell left empty: the class hours are its time and it is a flight.
                Logged("01/09", "C172", {{Ldg, 1}, {Sel, 0.9}, {Day, 0.9}, {Pic, 0.9}}),
            }));
        // The device is an aviation training device: the ATD row.
        dir.Write("LOGROLES.TXT", "list aatd AATD\n");
        // Record 1: 100 hours total time, 80 PIC, 20 dual, 10 night landings.
        std::string carried(116, '\0');
        // Columns 7 to 27 are four-byte MBF singles, so total time starts at byte (27 - 7) * 4 =
        // 80. The last byte is the exponent plus 128 and the top mantissa bit is implied: 48
        // becomes C8, 200/256 * 2^7 = 100. The length 4 must be given, because the bytes begin
        // with a zero: without it the string would be empty and the record would shrink by four
        // bytes.
        carried.replace((Tt - 7) * 4, 4, std::string("\x00\x00\x48\x87", 4));
        // 20 with the implied bit is A0, 160/256 = 0.625, and 0.625 * 2^7 = 80.
        carried.replace((Pic - 7) * 4, 4, std::string("\x00\x00\x20\x87", 4));
        // The same mantissa with exponent 5: 0.625 * 32 = 20.
        carried.replace((Dual - 7) * 4, 4, std::string("\x00\x00\x20\x85", 4));
        // Exponent 4 gives 0.625 * 16 = 10, a count kept as a single like the hours.
        carried.replace((NtLdg - 7) * 4, 4, std::string("\x00\x00\x20\x84", 4));
        // The cells left at zero bytes still count as known values: SIC and instrument print as 0
        // in the carried-forward row, not as empty cells.
        dir.Write("CENTURY.LGG", carried);
    }
};

// Pins the crossing rule, which works line by line and not on sums. Only the 07/15 line has both
// night and dual, min(1.5, 2.0) = 1.5; crossing the airplane sums instead would give min(3.5, 3.2)
// = 3.2.
TEST(LedgerExperience, ByCategoryWithTheCarriedForwardRow) {
    ExperienceFolder f;
    const test::LedgerOutcome r = test::RunLedgerOn(f.dir, {"experience", "--format", "csv"});
    ASSERT_EQ(r.status, ExitOk) << r.err;
    // The total adds the rows above it and takes an empty cell as nothing: 7.7 + 1 + 0.5 + 100 =
    // 109.2 hours, 6 + 10 = 16 night landings, but solo 0.8 + 0.5 = 1.3.
    EXPECT_EQ(r.out,
              "Category,Total,Instruction received,Solo,PIC,SIC,Cross-country instruction received,Cross-country solo,"
              "Cross-country PIC,Cross-country SIC,Instrument,Night instruction received,Night takeoffs/landings,"
              "Night PIC,Night SIC,Night takeoffs/landings PIC,Number of flights\r\n"
              "Airplanes,7.7,3.2,0.8,3.2,1.3,2,0,1.5,1.3,0.8,1.5,6,1,1,2,6\r\n"
              "Rotorcraft,1,1,0,0,0,0,0,0,0,0,0,0,0,0,0,1\r\n"
              "Gliders,0.5,0,0.5,0.5,0,0,0,0,0,0,0,0,0,0,0,1\r\n"
              "Carried forward,100,20,,80,0,,,,,0,,10,,,,\r\n"
              "Total,109.2,24.2,1.3,83.7,1.3,2,0,1.5,1.3,0.8,1.5,16,1,1,2,8\r\n"
              "ATD,1.5,1.5,0,0,0,0,0,0,0,1.5,0,0,0,0,0,1\r\n");
}

// The sixteen quantities split into two blocks of eight, each a 16-character label and eight cells
// of 8, which makes 80 columns. A tenth of an hour is six minutes, so 7.7 prints as 7:42, while
// landings and flights stay plain counts.
TEST(LedgerExperience, TextInTwoBlocksAndHoursAsMinutes) {
    ExperienceFolder f;
    const test::LedgerOutcome r = test::RunLedgerOn(f.dir, {"experience", "--time", "hhmm"});
    ASSERT_EQ(r.status, ExitOk) << r.err;
    EXPECT_EQ(r.out,
              "Record of pilot time (the experience table of FAA form 8710-1)\n"
              "\n"
              "                   Total  Instr.    Solo     PIC     SIC      XC      XC      XC\n"
              "                           recvd                          instr.    solo     PIC\n"
              "Airplanes           7:42    3:12    0:48    3:12    1:18    2:00    0:00    1:30\n"
              "Rotorcraft          1:00    1:00    0:00    0:00    0:00    0:00    0:00    0:00\n"
              "Gliders             0:30    0:00    0:30    0:30    0:00    0:00    0:00    0:00\n"
              "Carried forward   100:00   20:00       -   80:00    0:00       -       -       -\n"
              "Total             109:12   24:12    1:18   83:42    1:18    2:00    0:00    1:30\n"
              "ATD                 1:30    1:30    0:00    0:00    0:00    0:00    0:00    0:00\n"
              "\n"
              "                      XC Instru-   Night   Night   Night   Night   Night  Number\n"
              "                     SIC    ment  instr. T/O-LDG     PIC     SIC PIC T/O flights\n"
              "Airplanes           1:18    0:48    1:30       6    1:00    1:00       2       6\n"
              "Rotorcraft          0:00    0:00    0:00       0    0:00    0:00       0       1\n"
              "Gliders             0:00    0:00    0:00       0    0:00    0:00       0       1\n"
              "Carried forward        -    0:00       -      10       -       -       -       -\n"
              "Total               1:18    0:48    1:30      16    1:00    1:00       2       8\n"
              "ATD                 0:00    1:30    0:00       0    0:00    0:00       0       1\n"
              "\n"
              "Crossed columns (XC PIC, night instruction, ...) take the smaller of the two\n"
              "columns of each line. The totals of CENTURY.LGG alone cannot be split by\n"
              "category or crossed: \"-\" where they do not hold the quantity. Sessions\n"
              "in a training device are no flight time: their rows (FFS, FTD, ATD by the\n"
              "roles file's lists ffs, ftd, aatd and batd; FFS/FTD/ATD for a device on\n"
              "none) stand below the total.\n");
    // Run without the time option, so the hours are decimal numbers again.
    const test::LedgerOutcome json = test::RunLedgerOn(f.dir, {"experience", "--format", "json"});
    ASSERT_EQ(json.status, ExitOk) << json.err;
    // Only this row is searched for, since it holds both kinds of cell: null for what the record
    // cannot tell and 0 for a stored zero. The comma at its end also shows that another row
    // follows.
    EXPECT_NE(json.out.find("  {\"category\": \"Carried forward\", \"total\": 100, \"instructionReceived\": 20, "
                            "\"solo\": null, \"pic\": 80, \"sic\": 0, \"crossCountryInstruction\": null, "
                            "\"crossCountrySolo\": null, \"crossCountryPic\": null, \"crossCountrySic\": null, "
                            "\"instrument\": 0, \"nightInstruction\": null, \"nightTakeoffsLandings\": 10, "
                            "\"nightPic\": null, \"nightSic\": null, \"nightTakeoffsLandingsPic\": null, \"flights\": "
                            "null},\n"),
              std::string::npos)
        << json.out;
}

}  // namespace
}  // namespace air::ledger
