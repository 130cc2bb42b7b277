// Laying the lines out page by page and drawing them. Each column of a
// layout is either a text of the line or a number that is a sum of log
// columns picked by role (or by number, in the US layout); the three total
// rows apply the same sum to the page's lines, to the pages before and to
// the totals carried into the year.
#include "airledger/out/logbook_pages.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "airledger/log/calendar.h"
#include "airledger/log/flight.h"
#include "airledger/out/export.h"
#include "airledger/out/page_drawer.h"
#include "airledger/out/pdf_render.h"
#include "airledger/reports/check.h"
#include "centlog.h"
#include "column_layout.h"
#include "cp437.h"
#include "text.h"

namespace air::ledger {

namespace {

using Values = ColumnTotals;  // indexed by log column, 7 to 30

// What a column holds for a line.
enum class Holds {
    Any,     // every line (the US layout's own columns, remarks)
    Flight,  // flights only: a session in a training device leaves it empty
    Device,  // device sessions only
};

struct PageColumn {
    std::string heading;
    double width = 0;  // points
    bool numeric = false;
    bool hours = false;
    std::function<std::string(const Flight&)> text;                // text columns
    std::function<double(const Values&, const YearRoles&)> value;  // numeric columns: values of a year
    Holds holds = Holds::Any;
};

bool Empty(const PageColumn& c, const Flight& f) {
    return (c.holds == Holds::Flight && f.device) || (c.holds == Holds::Device && !f.device);
}

Values ValuesOf(const Flight& f) {
    Values v{};
    std::copy(f.value.begin(), f.value.end(), v.begin());
    return v;
}

// A column's number for one line: the AMC1 FCL.050 page keeps the time of
// a device session ((a)(3)) apart from the time of flight ((a)(2)).
double LineValue(const PageColumn& c, const Flight& f, const Values& v) {
    return Empty(c, f) ? 0 : c.value(v, f.roles);
}

std::string LineText(const PageColumn& c, const Flight& f) { return Empty(c, f) ? std::string() : c.text(f); }

std::string CountText(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
}

std::string Cell(const PageColumn& c, double v, TimeFormat form, bool always) {
    v = Cents(v);
    if (v == 0 && !always) return "";
    return c.hours ? HoursText(v, form) : CountText(v);
}

// The sum of the log columns that have one of `plus` in the year, less
// those with one of `minus`, in column order.
std::function<double(const Values&, const YearRoles&)> ByRole(std::vector<Role> plus, std::vector<Role> minus = {}) {
    using Roles = std::bitset<RoleCount>;
    Roles adds, takes;
    for (Role r : plus) adds.set(static_cast<std::size_t>(r));
    for (Role r : minus) takes.set(static_cast<std::size_t>(r));
    return [adds, takes](const Values& v, const YearRoles& roles) {
        double sum = 0;
        for (int c = FirstNumericColumn; c <= LastColumn; ++c) {
            const auto r = static_cast<std::size_t>(roles[c]);
            if (adds[r]) sum += v[static_cast<std::size_t>(c)];
            if (takes[r]) sum -= v[static_cast<std::size_t>(c)];
        }
        return sum;
    };
}

std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

std::string DateText(const Flight& f, PageLayout layout) {
    const auto& d = f.date;
    if (!d) return f.DateText();
    if (layout == PageLayout::Easa)
        return TwoDigits(d->day) + "/" + TwoDigits(d->month) + "/" + TwoDigits(d->year % 100);
    return TwoDigits(d->month) + "/" + TwoDigits(d->day) + "/" + TwoDigits(d->year % 100);
}

std::vector<PageColumn> Columns(PageLayout layout, const TitleSet& titles) {
    auto field = [](int c) { return [c](const Flight& f) { return f.text[static_cast<std::size_t>(c)]; }; };
    auto none = [](const Flight&) { return std::string(); };
    std::vector<PageColumn> cols;
    auto text = [&](std::string heading, double width, std::function<std::string(const Flight&)> f,
                    Holds holds = Holds::Any) {
        cols.push_back({std::move(heading), width, false, false, std::move(f), {}, holds});
    };
    // The US page has 21 numeric columns on a letter sheet: narrower cells
    // in a smaller print.
    const double numberWidth = layout == PageLayout::Easa ? 30 : 26;
    auto number = [&](std::string heading, bool hours, std::function<double(const Values&, const YearRoles&)> f,
                      Holds holds = Holds::Any) {
        cols.push_back({std::move(heading), numberWidth, true, hours, {}, std::move(f), holds});
    };
    if (layout == PageLayout::Easa) {
        // AMC1 FCL.050 (a)(2): for each flight, the date, places, type and
        // registration, SE or ME, total time of flight; (a)(3): for each
        // FSTD session, the type and qualification number of the device,
        // the FSTD instruction, the date and the total time of the session.
        constexpr Holds F = Holds::Flight;
        text(
            "Date", 34, [](const Flight& f) { return DateText(f, PageLayout::Easa); }, F);
        text("Dep. place", 34, field(2), F);
        text("Dep. time", 26, none);
        text("Arr. place", 34, field(3), F);
        text("Arr. time", 26, none);
        text("Type", 38, field(5), F);
        text("Registr.", 32, field(6), F);
        // Single-pilot time by the engines: a helicopter or gyroplane of
        // the log is taken as single-engine, as the log keeps no engine
        // count for rotorcraft.
        number("SP SE", true, ByRole({Role::AirplaneSel, Role::AirplaneSes, Role::Helicopter, Role::Gyroplane}), F);
        number("SP ME", true, ByRole({Role::AirplaneMel, Role::AirplaneMes}), F);
        text("Multi pilot", 30, none);
        number("Total time", true, ByRole({Role::Total}), F);
        text("Name of PIC", 40, none);
        number("Ldg day", false, ByRole({Role::Landings}, {Role::NightLandings}), F);
        number("Ldg night", false, ByRole({Role::NightLandings}), F);
        number("Night", true, ByRole({Role::Night}), F);
        number("IFR", true, ByRole({Role::ActualInstrument}), F);
        number("PIC", true, ByRole({Role::Pic}), F);
        number("Co-pilot", true, ByRole({Role::Sic}), F);
        number("Dual", true, ByRole({Role::DualReceived}), F);
        number("Instructor", true, ByRole({Role::Instructor}), F);
        text(
            "FSTD date", 32, [](const Flight& f) { return DateText(f, PageLayout::Easa); }, Holds::Device);
        text(
            "FSTD type", 32,
            [](const Flight& f) {
                // The device's type and its qualification number (kept where
                // a flight keeps the registration).
                const std::string &type = f.text[5], &qualification = f.text[6];
                return type + (type.empty() || qualification.empty() ? "" : " ") + qualification;
            },
            Holds::Device);
        number("FSTD time", true, ByRole({Role::Simulator}));
        // The instruction of a session, which the pilot-function columns of
        // the flights do not take.
        text("Remarks and endorsements", 0, [](const Flight& f) {
            std::string remarks = f.text[4];
            const double dual = f.Hours(Role::DualReceived);
            if (f.device && dual > 0)
                remarks += (remarks.empty() ? "" : " ") + std::string("FSTD instruction ") + NumberCell(dual);
            return remarks;
        });
    } else {
        text("Date", 32, [](const Flight& f) { return DateText(f, PageLayout::Faa); });
        text("Make & model", 28, field(5));
        text("Tail", 22, field(6));
        text("From", 30, field(2));
        text("To", 30, field(3));
        for (int c = FirstNumericColumn; c <= TotalTimeColumn; ++c) {
            std::string title = CleanTitle(titles, c);
            if (title.empty()) title = "Col " + std::to_string(c);
            number(title, c > 9, [c](const Values& v, const YearRoles&) { return v[static_cast<std::size_t>(c)]; });
        }
        text("Remarks", 0, field(4));
    }
    return cols;
}

// A year's record of CENTURY.LGG (1900: the totals carried forward).
Values CenturyRecordOf(const std::optional<std::string>& century, int year) {
    Values v{};
    const std::size_t at = static_cast<std::size_t>(year - 1900) * CenturyRecordLength;
    if (!century || at >= century->size()) return v;
    std::string record = century->substr(at, CenturyRecordLength);
    record.resize(CenturyRecordLength, '\0');
    AddCenturyRecord(record, v);
    return v;
}

constexpr double HeadingSize = 5.0;
constexpr double RowHeight = 15;
constexpr double Margin = 24;

}  // namespace

PagesResult LogbookPages(LedgerFolder& folder, const LogRoles& roles, const std::vector<int>& years,
                         const PagesOptions& options) {
    const TitleSet titles = folder.Titles();
    const std::optional<std::string> century = folder.CenturyBytes();
    std::vector<PageColumn> cols = Columns(options.layout, titles);
    // A4 across for the EASA pages, letter across for the US ones.
    const double pageWidth = options.layout == PageLayout::Easa ? 841.8898 : 792;
    const double pageHeight = options.layout == PageLayout::Easa ? 595.2756 : 612;
    double fixed = 0;
    for (const PageColumn& c : cols) fixed += c.width;
    cols.back().width = std::max(40.0, pageWidth - 2 * Margin - fixed);
    const double FontSize = options.layout == PageLayout::Easa ? 6.5 : 5.5;

    const std::optional<std::string> font = FindMonospaceFont();
    if (!font) throw LedgerError("the font DejaVu Sans Mono is not installed (Debian package fonts-dejavu-core)");
    const std::string pilot = Cp437ToUtf8(Trimmed(titles.pilotName));
    const std::string pilotId = Cp437ToUtf8(Trimmed(titles.pilotId));

    for (int year : years)
        if (!folder.HasYear(year))
            throw LedgerError("no " + LedgerFolder::YearFileName(year) + " in " + folder.Directory());
    // Each year's first page carries on from the year before: the lines of
    // its year file where there is one, so that every page follows from
    // the page before it; CENTURY.LGG only for the totals carried forward
    // (record 1) and for years kept without a file. A century record that
    // disagrees with its year file is warned of, as check words it. The
    // years before are read a year at a time and only their sums kept.
    const std::vector<int> fileYears = folder.Years();
    const int lastYear = years.empty() ? 0 : *std::max_element(years.begin(), years.end());
    std::map<int, std::vector<double>> yearSums;  // by column of the layout
    std::map<int, std::size_t> lineCounts;
    for (int year : fileYears) {
        if (year >= lastYear) continue;
        std::vector<double> sums(cols.size());
        std::size_t count = 0;
        ColumnTotals log{};
        const bool found = ForEachFlightOf(folder, &roles, year, [&](const Flight& f) {
            ++count;
            const Values v = ValuesOf(f);
            for (int c = FirstNumericColumn; c <= LastColumn; ++c)
                log[static_cast<std::size_t>(c)] += v[static_cast<std::size_t>(c)];
            for (std::size_t i = 0; i < cols.size(); ++i)
                if (cols[i].numeric) sums[i] += LineValue(cols[i], f, v);
        });
        if (!found) continue;
        lineCounts[year] = count;
        yearSums[year] = std::move(sums);
        if (const auto finding = CenturyFinding(titles, year, log, century.value_or(std::string()))) {
            std::ostringstream text;
            WriteFinding(text, *finding);
            std::string line = text.str();
            line.pop_back();
            folder.Warn(line + "; the pages carry the year's lines on");
        }
    }
    const int perPage = options.linesPerPage;
    auto pagesOf = [perPage](std::size_t lines) {
        return std::max(
            1, static_cast<int>((lines + static_cast<std::size_t>(perPage) - 1) / static_cast<std::size_t>(perPage)));
    };
    // A paper logbook numbers its pages on from year to year.
    int bookPages = 0;
    for (int year : years) {
        auto counted = lineCounts.find(year);
        if (counted == lineCounts.end()) {
            std::size_t count = 0;
            ForEachFlightOf(folder, nullptr, year, [&count](const Flight&) { ++count; });
            counted = lineCounts.emplace(year, count).first;
        }
        bookPages += pagesOf(counted->second);
    }

    // The pages, drawn by `d`; the number of pages drawn.
    auto draw = [&](PageDrawer& d) {
        int drawn = 0;
        for (int year : years) {
            std::vector<double> previous(cols.size());
            for (int before = 1900; before < year; ++before) {
                const auto file = yearSums.find(before);
                if (before > 1900 && file != yearSums.end()) {
                    for (std::size_t i = 0; i < cols.size(); ++i) previous[i] += file->second[i];
                    continue;
                }
                const Values record = CenturyRecordOf(century, before);
                const YearRoles beforeRoles = RolesOfYear(roles, before);
                for (std::size_t i = 0; i < cols.size(); ++i)
                    if (cols[i].numeric) previous[i] += cols[i].value(record, beforeRoles);
            }
            // The year's lines read a page at a time: a page is drawn when it
            // is full, and the last when the year is read (one with no lines
            // for a year without any).
            std::vector<Flight> lines(static_cast<std::size_t>(perPage));
            std::vector<Values> values(lines.size());
            std::size_t filled = 0;
            int yearPages = 0;
            auto drawPage = [&] {
                ++yearPages;
                ++drawn;
                double y = Margin + 10;
                d.Text(Margin, y,
                       "PILOT LOGBOOK   " + pilot + (pilotId.empty() ? "" : "   " + pilotId) + "   " +
                           std::to_string(year) + "   page " + std::to_string(drawn) + " of " +
                           std::to_string(bookPages),
                       9);
                y += 12;
                const double tableTop = y;
                // Headings, two lines where a heading has a blank.
                double x = Margin;
                for (const PageColumn& c : cols) {
                    const std::size_t blank = c.heading.find(' ');
                    if (blank != std::string::npos) {
                        d.Heading(x, y + 8, c.heading.substr(0, blank), HeadingSize, c.width);
                        d.Heading(x, y + 15, c.heading.substr(blank + 1), HeadingSize, c.width);
                    } else {
                        d.Heading(x, y + 12, c.heading, HeadingSize, c.width);
                    }
                    x += c.width;
                }
                y += 20;
                d.Rule(Margin, tableTop, pageWidth - Margin, 0.8);
                d.Rule(Margin, y, pageWidth - Margin, 0.8);
                std::vector<double> sums(cols.size());
                for (std::size_t n = 0; n < lines.size(); ++n) {
                    x = Margin;
                    if (n < filled) {
                        for (std::size_t i = 0; i < cols.size(); ++i) {
                            const PageColumn& c = cols[i];
                            if (c.numeric) {
                                const double v = LineValue(c, lines[n], values[n]);
                                sums[i] += v;
                                d.Text(x, y + 10, Cell(c, v, options.hours, false), FontSize, true, c.width);
                            } else {
                                d.Text(x, y + 10, LineText(c, lines[n]), FontSize);
                            }
                            x += c.width;
                        }
                    }
                    y += RowHeight;
                    d.Rule(Margin, y, pageWidth - Margin, 0.3);
                }
                d.Rule(Margin, y, pageWidth - Margin, 0.8);
                const double linesBottom = y;
                // The three total rows, their label over the text columns before
                // the first number.
                const std::vector<double>* rowsOf[3] = {&sums, &previous, nullptr};
                const char* labels[3] = {"Total this page", "Total from previous pages", "Total time"};
                for (int t = 0; t < 3; ++t) {
                    d.Text(Margin, y + 10, labels[t], FontSize);
                    x = Margin;
                    for (std::size_t i = 0; i < cols.size(); ++i) {
                        const PageColumn& c = cols[i];
                        if (c.numeric) {
                            const double v = rowsOf[t] ? (*rowsOf[t])[i] : sums[i] + previous[i];
                            d.Text(x, y + 10, Cell(c, v, options.hours, true), FontSize, true, c.width);
                        }
                        x += c.width;
                    }
                    y += RowHeight;
                    d.Rule(Margin, y, pageWidth - Margin, t == 2 ? 0.8 : 0.3);
                }
                // The text columns before the first number end above the total
                // rows, which write their label across them.
                x = Margin;
                bool beforeNumbers = true;
                for (const PageColumn& c : cols) {
                    beforeNumbers = beforeNumbers && !c.numeric;
                    d.Upright(x, tableTop, beforeNumbers && x > Margin ? linesBottom : y);
                    x += c.width;
                }
                d.Upright(pageWidth - Margin, tableTop, y);
                // The pilot's signature under the page.
                y += 28;
                d.Text(Margin, y, "I certify that the entries on this page are true.", 7);
                d.Text(pageWidth / 2, y, "Pilot's signature", 7);
                d.Rule(pageWidth / 2 + 76, y + 1, pageWidth - Margin, 0.8);
                for (std::size_t i = 0; i < cols.size(); ++i) previous[i] += sums[i];
                d.ShowPage();
                filled = 0;
            };
            const bool found = ForEachFlightOf(folder, &roles, year, [&](const Flight& f) {
                values[filled] = ValuesOf(f);
                lines[filled++] = f;
                if (filled == lines.size()) drawPage();
            });
            if (!found) throw LedgerError("no " + LedgerFolder::YearFileName(year) + " in " + folder.Directory());
            if (filled > 0 || yearPages == 0) drawPage();
        }
        return drawn;
    };
    // Written by airledger itself where every text is plain, else by cairo.
    PagesResult result;
    try {
        const auto d = OwnPdfPages(pageWidth, pageHeight, "Pilot logbook", *font, bookPages);
        result.pages = draw(*d);
        result.pdf = d->Finish();
    } catch (const NotPlainText&) {
        const auto d = CairoPdfPages(pageWidth, pageHeight, "Pilot logbook", *font);
        result.pages = draw(*d);
        result.pdf = d->Finish();
    }
    return result;
}

}  // namespace air::ledger
