// Laying the lines out page by page and drawing them. Each column of a
// layout is either a text of the line or a number that is a sum of log
// columns picked by role (or by number, in the US layout); the three total
// rows apply the same sum to the page's lines, to the pages before and to
// the totals carried into the year.
#include "airledger/out/logbook_pages.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>

#include "airledger/log/calendar.h"
#include "airledger/log/flight.h"
#include "airledger/out/pdf_document.h"
#include "airledger/out/pdf_render.h"
#include "centlog.h"
#include "column_layout.h"
#include "cp437.h"
#include "text.h"

namespace air::ledger {

namespace {

using Values = ColumnTotals;  // indexed by log column, 7 to 30

struct PageColumn {
    std::string heading;
    double width = 0;  // points
    bool numeric = false;
    bool hours = false;
    std::function<std::string(const Flight&)> text;                // text columns
    std::function<double(const Values&, const YearRoles&)> value;  // numeric columns: values of a year
};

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
// those with one of `minus`.
std::function<double(const Values&, const YearRoles&)> ByRole(std::vector<Role> plus, std::vector<Role> minus = {}) {
    return [plus, minus](const Values& v, const YearRoles& roles) {
        double sum = 0;
        for (int c = FirstNumericColumn; c <= LastColumn; ++c) {
            const Role r = roles[c];
            if (std::find(plus.begin(), plus.end(), r) != plus.end()) sum += v[static_cast<std::size_t>(c)];
            if (std::find(minus.begin(), minus.end(), r) != minus.end()) sum -= v[static_cast<std::size_t>(c)];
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
    auto text = [&](std::string heading, double width, std::function<std::string(const Flight&)> f) {
        cols.push_back({std::move(heading), width, false, false, std::move(f), {}});
    };
    // The US page has 21 numeric columns on a letter sheet: narrower cells
    // in a smaller print.
    const double numberWidth = layout == PageLayout::Easa ? 30 : 26;
    auto number = [&](std::string heading, bool hours, std::function<double(const Values&, const YearRoles&)> f) {
        cols.push_back({std::move(heading), numberWidth, true, hours, {}, std::move(f)});
    };
    if (layout == PageLayout::Easa) {
        text("Date", 34, [](const Flight& f) { return DateText(f, PageLayout::Easa); });
        text("Dep. place", 34, field(2));
        text("Dep. time", 26, none);
        text("Arr. place", 34, field(3));
        text("Arr. time", 26, none);
        text("Type", 38, field(5));
        text("Registr.", 32, field(6));
        number("SP SE", true, ByRole({Role::AirplaneSel, Role::AirplaneSes}));
        number("SP ME", true, ByRole({Role::AirplaneMel, Role::AirplaneMes}));
        text("Multi pilot", 30, none);
        number("Total time", true, ByRole({Role::Total}));
        text("Name of PIC", 40, none);
        number("Ldg day", false, ByRole({Role::Landings}, {Role::NightLandings}));
        number("Ldg night", false, ByRole({Role::NightLandings}));
        number("Night", true, ByRole({Role::Night}));
        number("IFR", true, ByRole({Role::ActualInstrument}));
        number("PIC", true, ByRole({Role::Pic}));
        number("Co-pilot", true, ByRole({Role::Sic}));
        number("Dual", true, ByRole({Role::DualReceived}));
        number("Instructor", true, ByRole({Role::Instructor}));
        text("FSTD date", 32, none);
        text("FSTD type", 32, none);
        number("FSTD time", true, ByRole({Role::Simulator}));
        text("Remarks and endorsements", 0, field(4));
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

// The totals carried into a year: CENTURY.LGG's records 1 to year - 1900.
Values CarriedInto(const std::optional<std::string>& century, int year) {
    Values v{};
    if (!century) return v;
    for (int record = 1; record <= year - 1900; ++record) {
        const std::size_t at = static_cast<std::size_t>(record - 1) * CenturyRecordLength;
        if (at + CenturyRecordLength > century->size()) break;
        AddCenturyRecord(std::string_view(*century).substr(at, CenturyRecordLength), v);
    }
    return v;
}

constexpr double HeadingSize = 5.0;
constexpr double RowHeight = 15;
constexpr double Margin = 24;

class Drawer {
public:
    Drawer(cairo_t* cr, double width) : cr_(cr), width_(width) {}

    void Text(double x, double y, const std::string& s, double size, bool right = false, double cellWidth = 0) {
        cairo_set_font_size(cr_, size);
        double at = x + 2;
        if (right) {
            cairo_text_extents_t te;
            cairo_text_extents(cr_, s.c_str(), &te);
            at = x + cellWidth - 2 - te.x_advance;
        }
        cairo_move_to(cr_, at, y);
        cairo_show_text(cr_, s.c_str());
    }
    void Rule(double x0, double y, double x1, double weight) {
        cairo_set_line_width(cr_, weight);
        cairo_move_to(cr_, x0, y);
        cairo_line_to(cr_, x1, y);
        cairo_stroke(cr_);
    }
    void Upright(double x, double y0, double y1) {
        cairo_set_line_width(cr_, 0.4);
        cairo_move_to(cr_, x, y0);
        cairo_line_to(cr_, x, y1);
        cairo_stroke(cr_);
    }
    double Width() const { return width_; }

private:
    cairo_t* cr_;
    double width_;
};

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
    PagesResult result;
    PdfDocument document(pageWidth, pageHeight, "Pilot logbook");
    cairo_t* cr = document.Cairo();
    // The face from its file, as the printouts' PDF opens it: the font
    // is not looked up by name at drawing time.
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(font->c_str()));
    FcPatternAddInteger(pattern, FC_INDEX, 0);
    const std::unique_ptr<cairo_font_face_t, decltype(&cairo_font_face_destroy)> face(
        cairo_ft_font_face_create_for_pattern(pattern), &cairo_font_face_destroy);
    FcPatternDestroy(pattern);
    cairo_set_font_face(cr, face.get());
    Drawer d(cr, pageWidth);
    const std::string pilot = Cp437ToUtf8(Trimmed(titles.pilotName));
    const std::string pilotId = Cp437ToUtf8(Trimmed(titles.pilotId));

    for (int year : years) {
        const auto flights = ReadFlights(folder, &roles, year);
        if (!flights) throw LedgerError("no " + LedgerFolder::YearFileName(year) + " in " + folder.Directory());
        const std::vector<Flight>& lines = *flights;
        std::vector<Values> values(lines.size());
        for (std::size_t n = 0; n < lines.size(); ++n)
            std::copy(lines[n].value.begin(), lines[n].value.end(), values[n].begin());
        const YearRoles yearRoles = RolesOfYear(roles, year);
        const Values carried = CarriedInto(century, year);
        std::vector<double> previous(cols.size());
        for (std::size_t i = 0; i < cols.size(); ++i)
            if (cols[i].numeric) previous[i] = cols[i].value(carried, yearRoles);
        const int perPage = options.linesPerPage;
        const int pageCount = std::max(1, static_cast<int>((lines.size() + static_cast<std::size_t>(perPage) - 1) /
                                                           static_cast<std::size_t>(perPage)));
        for (int page = 0; page < pageCount; ++page) {
            ++result.pages;
            double y = Margin + 10;
            d.Text(Margin, y,
                   "PILOT LOGBOOK   " + pilot + (pilotId.empty() ? "" : "   " + pilotId) + "   " +
                       std::to_string(year) + "   page " + std::to_string(page + 1) + " of " +
                       std::to_string(pageCount),
                   9);
            y += 12;
            const double tableTop = y;
            // Headings, two lines where a heading has a blank.
            double x = Margin;
            for (const PageColumn& c : cols) {
                const std::size_t blank = c.heading.find(' ');
                if (blank != std::string::npos) {
                    d.Text(x, y + 8, c.heading.substr(0, blank), HeadingSize);
                    d.Text(x, y + 15, c.heading.substr(blank + 1), HeadingSize);
                } else {
                    d.Text(x, y + 12, c.heading, HeadingSize);
                }
                x += c.width;
            }
            y += 20;
            d.Rule(Margin, tableTop, pageWidth - Margin, 0.8);
            d.Rule(Margin, y, pageWidth - Margin, 0.8);
            std::vector<double> sums(cols.size());
            const std::size_t first = static_cast<std::size_t>(page * perPage);
            for (int k = 0; k < perPage; ++k) {
                const std::size_t n = first + static_cast<std::size_t>(k);
                x = Margin;
                if (n < lines.size()) {
                    for (std::size_t i = 0; i < cols.size(); ++i) {
                        const PageColumn& c = cols[i];
                        if (c.numeric) {
                            const double v = c.value(values[n], yearRoles);
                            sums[i] += v;
                            d.Text(x, y + 10, Cell(c, v, options.hours, false), FontSize, true, c.width);
                        } else {
                            d.Text(x, y + 10, c.text(lines[n]), FontSize);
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
            cairo_show_page(cr);
        }
    }
    result.pdf = document.Finish();
    return result;
}

}  // namespace air::ledger
