// The HTML report. Each section asks the report it shows (the totals and
// experience tables through their CSV, the standing, the grouped totals,
// the progress of a rating) and lays the answer out; every text from the
// log or the roles file goes through HtmlEscaped. Charts are inline SVG
// whose every bar has a <title>, under a table of the same numbers.
#include "airledger/reports/report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "airledger/log/flight.h"
#include "airledger/reports/experience.h"
#include "airledger/reports/progress.h"
#include "airledger/reports/status.h"
#include "airledger/reports/totals.h"
#include "airledger/reports/totals_by.h"
#include "cp437.h"
#include "text.h"

namespace air::ledger {

namespace {

// The most days a standing's bar shows: two years, the longest currency.
constexpr double StandingScaleDays = 730;

// Rounds to a fixed number of decimals, so 12.34 becomes "12.3". The results go into SVG
// coordinates and the CSS page size as well as into the tables, and both need a point as decimal
// sign. printf takes that sign from the C locale, so LC_NUMERIC has to stay one that uses a point.
std::string Number(double v, int decimals = 1) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// RFC 4180 rows, as the tables' CSV writes them.
std::vector<std::vector<std::string>> CsvRows(const std::string& csv) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false;
    // One pass with a single state, inside quotes or outside. Inside quotes, commas and line
    // breaks are plain text, which lets a field hold them without splitting the row.
    for (std::size_t i = 0; i < csv.size(); ++i) {
        const char c = csv[i];
        if (quoted) {
            // A doubled quote inside a quoted field stands for one quote. The extra step of i
            // skips the second of the pair, which would otherwise close the field: "a""b" reads as
            // a"b.
            if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"') field += '"', ++i;
            else if (c == '"') quoted = false;
            else field += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.push_back(field), field.clear();
        } else if (c == '\r' || c == '\n') {
            // CR LF counts as one line end. Without the skip the LF would end a second row,
            // holding a single empty field.
            if (c == '\r' && i + 1 < csv.size() && csv[i + 1] == '\n') ++i;
            row.push_back(field), field.clear();
            rows.push_back(row), row.clear();
        } else {
            field += c;
        }
    }
    // Keeps a last row that has no line end. After a final line end both field and row are empty,
    // so "a,b\n" gives one row and not two.
    if (!field.empty() || !row.empty()) row.push_back(field), rows.push_back(row);
    return rows;
}

// The first row becomes the column headings and the first cell of the later rows their row
// heading. No rows at all give an empty string, while headings alone give a table with an empty
// body. Caption and cells are escaped here, so callers pass them raw; escaping them beforehand
// would show entities to the reader. cls goes in as it is and has to be a plain class name.
std::string TableOf(const std::string& caption, const std::vector<std::vector<std::string>>& rows,
                    const std::string& cls) {
    if (rows.empty()) return "";
    std::string out = "<table class=\"" + cls + "\">\n<caption>" + HtmlEscaped(caption) + "</caption>\n<thead><tr>";
    for (const std::string& h : rows.front()) out += "<th scope=\"col\">" + HtmlEscaped(h) + "</th>";
    out += "</tr></thead>\n<tbody>\n";
    for (std::size_t r = 1; r < rows.size(); ++r) {
        out += "<tr>";
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            out += c == 0 ? "<th scope=\"row\">" + HtmlEscaped(rows[r][c]) + "</th>"
                          : "<td>" + HtmlEscaped(rows[r][c]) + "</td>";
        out += "</tr>\n";
    }
    return out + "</tbody>\n</table>\n";
}

// One label of a chart with its hours. The label is also the key by which GroupTable finds the
// counts in the grouped totals, so it has to stay exactly as the group spells it.
struct Bar {
    std::string label;
    double flight = 0;
    double device = 0;
};

// A chart of vertical bars (months, years): flight time, and device time
// as a second, narrower bar beside it.
std::string ColumnChart(const std::string& id, const std::string& caption, const std::vector<Bar>& bars) {
    double top = 0;
    // Both kinds of time share one scale, so a month with more device time than flight time still
    // fits the chart.
    for (const Bar& b : bars) top = std::max({top, b.flight, b.device});
    // With nothing but zeros the scale becomes 1, because the bar heights are divided by it.
    if (top <= 0) top = 1;
    // The bars share 720 units, but a bar's step stays between 6 and 60. Twelve months get 60 each
    // and a hundred get 7.2; for 240 the share would be 3, so they get 6 and the chart grows to 48
    // + 1440 + 10 = 1498 units wide. The viewBox then scales it to the page.
    const double step = std::clamp(720.0 / static_cast<double>(std::max<std::size_t>(1, bars.size())), 6.0, 60.0);
    const double left = 48, bottom = 40, height = 200;
    const double width = left + step * static_cast<double>(bars.size()) + 10;
    // The id is written unescaped and also names the title that aria-labelledby points to, so it
    // has to be a plain word used once on the page.
    std::string svg = "<svg class=\"chart\" id=\"" + id + "\" role=\"img\" aria-labelledby=\"" + id +
                      "-title\" viewBox=\"0 0 " + Number(width, 0) + " " + Number(height + bottom + 10, 0) +
                      "\" preserveAspectRatio=\"xMinYMin meet\">\n<title id=\"" + id + "-title\">" +
                      HtmlEscaped(caption) + "</title>\n";
    // The axis of hours, with three marks.
    for (int i = 0; i <= 2; ++i) {
        const double v = top * i / 2;
        // SVG counts y downwards, and 10 units stay free above the plot. The marks for 0, half and
        // the full scale therefore lie at 210, 110 and 10.
        const double y = 10 + height - height * i / 2;
        svg += "<line class=\"grid\" x1=\"" + Number(left, 0) + "\" x2=\"" + Number(width, 0) + "\" y1=\"" + Number(y) +
               "\" y2=\"" + Number(y) + "\"/><text class=\"axis\" x=\"" + Number(left - 4, 0) + "\" y=\"" +
               Number(y + 4) + "\" text-anchor=\"end\">" + Number(v) + " h</text>\n";
    }
    // A label gets at least 40 units of room. At a step of 60 every bar is labelled; at 7.2 it is
    // every sixth, since 40 / 7.2 = 5.6 is rounded up.
    const std::size_t every = std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(40.0 / step)));
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const Bar& b = bars[i];
        const double x = left + step * static_cast<double>(i);
        // A rectangle is placed by its upper edge, hence the subtraction from the base line at
        // 210. With a scale of 80 h, a month of 20 h is 50 high and starts at y = 160.
        const double h = height * b.flight / top;
        svg += "<rect class=\"bar flight\" data-label=\"" + HtmlEscaped(b.label) + "\" data-hours=\"" +
               Number(b.flight) + "\" x=\"" + Number(x + step * 0.1) + "\" y=\"" + Number(10 + height - h) +
               "\" width=\"" + Number(step * 0.55) + "\" height=\"" + Number(h) + "\"><title>" + HtmlEscaped(b.label) +
               ": " + Number(b.flight) + " h of flight</title></rect>\n";
        // The device bar begins at 0.65 of the step, just where the flight bar ends (0.1 + 0.55),
        // and leaves a tenth free before the next month. Without device time no rectangle is
        // drawn, whereas the flight bar is written even at height zero.
        if (b.device > 0) {
            const double d = height * b.device / top;
            svg += "<rect class=\"bar device\" data-label=\"" + HtmlEscaped(b.label) + "\" data-hours=\"" +
                   Number(b.device) + "\" x=\"" + Number(x + step * 0.65) + "\" y=\"" + Number(10 + height - d) +
                   "\" width=\"" + Number(step * 0.25) + "\" height=\"" + Number(d) + "\"><title>" +
                   HtmlEscaped(b.label) + ": " + Number(b.device) + " h in training devices</title></rect>\n";
        }
        if (i % every == 0)
            svg += "<text class=\"axis\" x=\"" + Number(x + step / 2) + "\" y=\"" + Number(height + 26) +
                   "\" text-anchor=\"middle\">" + HtmlEscaped(b.label) + "</text>\n";
    }
    return svg + "</svg>\n";
}

// A chart of horizontal bars (models, classes), the label on the left.
std::string BarChart(const std::string& id, const std::string& caption, const std::vector<Bar>& bars) {
    // Scales by flight time alone; the device hours of a Bar are not drawn here, which is why the
    // tables under these charts leave out the device columns.
    double top = 0;
    for (const Bar& b : bars) top = std::max(top, b.flight);
    if (top <= 0) top = 1;
    // Labels end 6 units before x = 260 and the longest bar is 420 wide. The 80 units added to the
    // width leave room for the hours written after that bar.
    const double row = 22, left = 260, span = 420;
    const double height = row * static_cast<double>(bars.size()) + 10;
    std::string svg = "<svg class=\"chart\" id=\"" + id + "\" role=\"img\" aria-labelledby=\"" + id +
                      "-title\" viewBox=\"0 0 " + Number(left + span + 80, 0) + " " + Number(height, 0) +
                      "\" preserveAspectRatio=\"xMinYMin meet\">\n<title id=\"" + id + "-title\">" +
                      HtmlEscaped(caption) + "</title>\n";
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const Bar& b = bars[i];
        const double y = 5 + row * static_cast<double>(i);
        // The length is a share of the longest bar: 50 h beside a longest of 200 h gives 420 * 50
        // / 200 = 105 units.
        const double w = span * b.flight / top;
        svg += "<text class=\"axis\" x=\"" + Number(left - 6, 0) + "\" y=\"" + Number(y + 15) +
               "\" text-anchor=\"end\">" + HtmlEscaped(b.label) + "</text>\n";
        svg += "<rect class=\"bar flight\" data-label=\"" + HtmlEscaped(b.label) + "\" data-hours=\"" +
               Number(b.flight) + "\" x=\"" + Number(left, 0) + "\" y=\"" + Number(y + 3) + "\" width=\"" + Number(w) +
               "\" height=\"" + Number(row - 6) + "\"><title>" + HtmlEscaped(b.label) + ": " + Number(b.flight) +
               " h</title></rect>\n";
        svg += "<text class=\"value\" x=\"" + Number(left + w + 4) + "\" y=\"" + Number(y + 15) + "\">" +
               Number(b.flight) + " h</text>\n";
    }
    return svg + "</svg>\n";
}

// Joins the two as they are, so both have to be finished markup, as ColumnChart, BarChart and
// TableOf return it.
std::string Figure(const std::string& chart, const std::string& table) {
    return "<figure>\n" + chart + table + "</figure>\n";
}

// The rows follow the bars and not g.rows, so the table has the order and the empty months of its
// chart. Hours come from the bar, the counts from the group with the same label.
std::vector<std::vector<std::string>> GroupTable(const std::string& heading, const std::vector<Bar>& bars,
                                                 const GroupedTotals& g, bool withDevice) {
    std::vector<std::vector<std::string>> rows;
    rows.push_back({heading, "Flights", "Flight time (h)"});
    // These headings and the two later inserts under withDevice have to change together, in the
    // same order, or the cells slide under the wrong heading.
    if (withDevice) rows.front().insert(rows.front().end(), {"Device sessions", "Device time (h)"});
    std::map<std::string, const GroupRow*> byLabel;
    // The map points into g.rows, so it must not outlive g or be used after its rows change.
    for (const GroupRow& r : g.rows) byLabel[r.label] = &r;
    for (const Bar& b : bars) {
        const auto it = byLabel.find(b.label);
        // An empty month or year has a bar but no group, and shows 0 flights.
        const GroupRow* r = it == byLabel.end() ? nullptr : it->second;
        std::vector<std::string> line = {b.label, std::to_string(r ? r->flights : 0), Number(b.flight)};
        if (withDevice) line.insert(line.end(), {std::to_string(r ? r->sessions : 0), Number(b.device)});
        rows.push_back(line);
    }
    // The total is the group's own and is not summed from the lines above. As cells are rounded
    // one by one, they may not add up to it: two lines of 0.04 h show 0.0 each, their total 0.1.
    std::vector<std::string> total = {"Total", std::to_string(g.total.flights), Number(g.total.flightTime)};
    if (withDevice) total.insert(total.end(), {std::to_string(g.total.sessions), Number(g.total.deviceTime)});
    rows.push_back(total);
    return rows;
}

// Bars for every month (or year) from the first to the last, empty ones too.
std::vector<Bar> Continuous(const GroupedTotals& g, int first, int last, std::string (*label)(int)) {
    // Matches by text: label(i) has to spell a month or year exactly as the grouped totals do,
    // otherwise its time is missing from the chart without an error.
    std::map<std::string, const GroupRow*> byLabel;
    for (const GroupRow& r : g.rows) byLabel[r.label] = &r;
    std::vector<Bar> bars;
    // Both ends are included, and first after last gives no bars. Groups outside the range get no
    // bar, so the caller chooses it to span them.
    for (int i = first; i <= last; ++i) {
        Bar b{label(i), 0, 0};
        if (const auto it = byLabel.find(b.label); it != byLabel.end())
            b.flight = it->second->flightTime, b.device = it->second->deviceTime;
        bars.push_back(b);
    }
    return bars;
}

// Has the signature that Continuous expects of its label function, as MonthText does for months.
std::string YearLabel(int year) { return std::to_string(year); }

// Leaves out groups with device sessions alone. The test is on the number of flights, so a group
// that was flown but holds no hours stays, with a bar of no length. Equal hours keep the order of
// g.rows, because the sort is stable.
std::vector<Bar> Ranked(const GroupedTotals& g) {
    std::vector<Bar> bars;
    for (const GroupRow& r : g.rows)
        if (r.flights > 0) bars.push_back({r.label, r.flightTime, r.deviceTime});
    std::stable_sort(bars.begin(), bars.end(), [](const Bar& a, const Bar& b) { return a.flight > b.flight; });
    return bars;
}

// The names are the row classes that Style colours; "current" has no rule there and stays plain. A
// new Standing needs a case here and, if it should stand out, a rule in Style. The last return is
// reached only by a value that is none of the enumerators.
const char* StandingClass(Standing s) {
    switch (s) {
    case Standing::Current: return "current";
    case Standing::Expiring: return "warning";
    case Standing::Grace: return "grace";
    case Standing::Lapsed: return "lapsed";
    case Standing::NoRecord: return "none";
    }
    return "";
}

std::string StandingSection(const StatusReport& status) {
    std::string out = "<section id=\"standing\">\n<h2>Standing on " + IsoText(status.on) + "</h2>\n";
    out +=
        "<table class=\"standing\">\n<caption>Each currency with the day it ends if nothing more is flown; "
        "the bar is the days left (a full bar is two years or more)</caption>\n<thead><tr><th "
        "scope=\"col\">What</th><th scope=\"col\">Rule</th><th scope=\"col\">Standing</th><th "
        "scope=\"col\">Days left</th></tr></thead>\n<tbody>\n";
    for (const StatusItem& item : status.items) {
        const std::string what = item.group + (item.subject.empty() ? "" : ": " + item.subject);
        out += "<tr class=\"" + std::string(StandingClass(item.standing)) + "\"><th scope=\"row\">" +
               HtmlEscaped(what) + "</th><td>" + HtmlEscaped(item.source) + "</td><td>" +
               HtmlEscaped(StandingText(item, status.on)) + "</td><td>";
        // Without an end day there is nothing to count, and the cell shows a dash instead of a
        // bar.
        if (item.through) {
            // An end day already past counts as 0 days, which keeps the bar's width from going
            // negative. An end day equal to the report's day also gives 0.
            const long left = std::max(0L, DayNumber(*item.through) - DayNumber(status.on));
            // The bar is capped but the number printed beside it is not: 365 days fill 100 of the
            // 200 units, 1000 days fill all of them and still read 1000.
            const double share = std::min(1.0, static_cast<double>(left) / StandingScaleDays);
            out += "<svg class=\"days\" role=\"img\" viewBox=\"0 0 200 14\" aria-label=\"" + std::to_string(left) +
                   " days left\"><title>" + std::to_string(left) +
                   " days left</title><rect class=\"track\" "
                   "width=\"200\" height=\"14\"/><rect class=\"left\" width=\"" +
                   Number(200 * share) + "\" height=\"14\"/></svg> " + std::to_string(left);
        } else {
            out += "-";
        }
        out += "</td></tr>\n";
    }
    return out + "</tbody>\n</table>\n</section>\n";
}

// LastFlightsSection holds at most this many lines once a flight has been handled, whatever the
// length of the log.
constexpr std::size_t LastFlightsShown = 10;

// The last flights of the period with their remarks, as the pilot typed them.
std::string LastFlightsSection(LedgerFolder& folder, const LogRoles& roles, const Period& period) {
    std::vector<std::vector<std::string>> last;
    std::vector<int> years;
    // A coarse choice by year, so that years wholly outside the period are not asked for. An open
    // end of the period admits every year on that side.
    for (int y : folder.Years())
        if ((!period.from || y >= period.from->year) && (!period.to || y <= period.to->year)) years.push_back(y);
    ForEachFlight(folder, &roles, years, [&](const Flight& f) {
        // The exact cut by day: with a period from 15 June 2023 the year 2023 is asked for, but a
        // flight in March of it is dropped here. Lines without a readable date are dropped as
        // well.
        if (!f.date || !period.Holds(*f.date)) return;
        // A device line shows its simulator time in the Hours column, a flight its total time.
        const double hours = f.device ? f.Hours(Role::Simulator) : f.Hours(Role::Total);
        // The cells have to keep the order of the heading row set up below. A line with no second
        // route field gets no dash.
        last.push_back({IsoText(*f.date), f.text[2] + (f.text[3].empty() ? "" : "-" + f.text[3]), f.text[5], f.text[6],
                        Number(hours), f.text[4]});
        // A sliding window: once an eleventh line comes in, the oldest kept one goes. Nothing is
        // sorted, so "last" means last in the order in which ForEachFlight hands the lines over.
        if (last.size() > LastFlightsShown) last.erase(last.begin());
    });
    std::vector<std::vector<std::string>> rows = {{"Date", "Route", "Make & model", "Tail", "Hours", "Remarks"}};
    rows.insert(rows.end(), last.begin(), last.end());
    return "<section id=\"last\">\n<h2>The last flights</h2>\n" +
           TableOf("The last " + std::to_string(last.size()) + " lines of the period", rows, "last") + "</section>\n";
}

// The first FAA rating of the ladder with a requirement not met.
std::string ProgressSection(LedgerFolder& folder, const TitleSet& titles, const LogRoles& roles, const Date& on) {
    std::string out = "<section id=\"progress\">\n<h2>The next rating</h2>\n";
    // The order of this list is the ladder: the loop returns from inside at the first rating with
    // a shortfall, so later ones are not judged. The EASA ratings take no part.
    for (Rating rating : {Rating::Private, Rating::Instrument, Rating::Commercial, Rating::Atp}) {
        const ProgressReport p = BuildProgress(folder, titles, roles, rating, on);
        // These pointers lead into p.requirements, and p lives for one turn of the loop; the table
        // must be built before the turn ends.
        std::vector<const RequirementResult*> shortfalls;
        int open = 0;
        for (const RequirementResult& r : p.requirements) {
            if (r.verdict == Verdict::NotMet) shortfalls.push_back(&r);
            if (r.verdict == Verdict::NotDeterminable) ++open;
        }
        // Requirements the log cannot decide are counted but do not hold the ladder. A rating
        // whose open points are all of that kind is passed over, and its count is not shown.
        if (shortfalls.empty()) continue;
        out += "<p>" + HtmlEscaped(std::string(p.info.title)) + " (" + HtmlEscaped(p.info.rule) +
               "): " + std::to_string(shortfalls.size()) + " requirement(s) not met, " + std::to_string(open) +
               " not determinable from the log (see <code>airledger progress " + p.info.word + "</code>).</p>\n";
        std::vector<std::vector<std::string>> rows = {{"Paragraph", "Requirement", "Held", "Needed", "Short"}};
        for (const RequirementResult* r : shortfalls) {
            // Landings are written as whole numbers, hours with one decimal and the unit. The row
            // below reads held and needed without a test, so a requirement judged NotMet has to
            // carry both.
            const auto amount = [&](double v) { return r->count ? Number(v, 0) : Number(v) + " h"; };
            rows.push_back(
                {r->paragraph, r->text, amount(*r->held), amount(*r->needed), amount(*r->needed - *r->held)});
        }
        return out + TableOf("Shortfalls of the " + std::string(p.info.title), rows, "progress") + "</section>\n";
    }
    return out +
           "<p>Every requirement the log can decide is met up to the airline transport pilot certificate.</p>\n"
           "</section>\n";
}

// The class names here are the ones the functions above write, and the SVG bars get their colours
// from these rules alone, so a class renamed in one place must be renamed in the other. The page
// size is missing because HtmlReport adds it from the query.
constexpr const char* Style = R"(
:root { --flight: #1f5f99; --device: #d08a1e; --ink: #1a1a1a; }
body { font-family: "DejaVu Sans", sans-serif; color: var(--ink); margin: 2em auto; max-width: 60em; padding: 0 1em; }
h1 { font-size: 1.6em; margin-bottom: 0.2em; }
h2 { font-size: 1.25em; border-bottom: 1px solid #999; margin-top: 2em; }
table { border-collapse: collapse; margin: 0.8em 0; font-size: 0.85em; }
table.totals, table.experience { font-size: 0.7em; }
.wide { overflow-x: auto; }
caption { text-align: left; font-style: italic; padding-bottom: 0.3em; }
th, td { border: 1px solid #bbb; padding: 0.15em 0.45em; }
td { text-align: right; font-variant-numeric: tabular-nums; }
table.last td, table.standing td { text-align: left; }
thead th { background: #eee; }
figure { margin: 1em 0; }
svg.chart { width: 100%; height: auto; max-height: 22em; }
svg text { font-size: 11px; fill: var(--ink); }
.bar.flight { fill: var(--flight); }
.bar.device { fill: var(--device); }
line.grid { stroke: #ccc; stroke-width: 1; }
svg.days { width: 12em; height: 0.9em; vertical-align: middle; }
svg.days .track { fill: #e4e4e4; } svg.days .left { fill: var(--flight); }
tr.warning td, tr.warning th { background: #fff1c9; }
tr.warning svg.days .left { fill: var(--device); }
tr.lapsed td, tr.lapsed th, tr.none td, tr.none th, tr.grace td, tr.grace th { background: #f8dada; }
.legend span { display: inline-block; width: 0.9em; height: 0.9em; vertical-align: middle; margin: 0 0.3em 0 1em; }
@media print {
  body { margin: 0; max-width: none; }
  figure, table, section > p { break-inside: avoid; }
  h2 { break-after: avoid; }
}
)";

}  // namespace

// The result fits both element text and quoted attributes, as both kinds of quote are replaced. It
// is meant to be applied once: a second pass would turn &amp; into &amp;amp;. Text has to be UTF-8
// already, since bytes above ASCII pass unchanged into a page declared as UTF-8.
std::string HtmlEscaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        // The cast matters where char is signed: the bytes of a UTF-8 letter would be negative
        // there, count as below 0x20 and be replaced. A carriage return is replaced too; line feed
        // and tab stay.
        default:
            // Control characters from a damaged file are shown, not passed on.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') out += "&#xFFFD;";
            else out += c;
        }
    }
    return out;
}

// Returns the whole page as one string and writes nothing itself. The sections do not all cover
// the same span: months, models, classes and last flights keep to the period, the years chart
// takes the whole log, and standing and progress are judged on query.on.
std::string HtmlReport(LedgerFolder& folder, const TitleSet& titles, const LogRoles& roles, const ReportQuery& query) {
    // Grouped without a period, because its first and last rows supply the ends that the query
    // leaves open.
    const GroupedTotals everyMonth = BuildGroupedTotals(folder, roles, Grouping::Month, {});
    // The period: as asked, else the first to the last month that holds a line.
    Period period{query.from, query.to};
    // With an empty log both ends fall on the report's own month, so the chart still has one,
    // empty, bar.
    int firstMonth = MonthIndex(query.on), lastMonth = firstMonth;
    if (!everyMonth.rows.empty()) {
        auto index = [](const std::string& label) {
            // Reads the year from the first four characters and the month from the two after the
            // separator. "2023-11" gives 2023 * 12 + 11 - 1 = 24286. The numbering has to agree
            // with MonthIndex and MonthText, which are mixed with it below.
            return std::stoi(label.substr(0, 4)) * 12 + std::stoi(label.substr(5, 2)) - 1;
        };
        firstMonth = index(everyMonth.rows.front().label);
        lastMonth = index(everyMonth.rows.back().label);
    }
    // An asked end replaces the log's end on its own side alone, so a query may give one and leave
    // the other open.
    if (period.from) firstMonth = MonthIndex(*period.from);
    if (period.to) lastMonth = MonthIndex(*period.to);
    // If the period is asked from September but the log ends in May, the range would run backwards
    // and give no bars; it becomes the single month of September.
    if (lastMonth < firstMonth) lastMonth = firstMonth;

    // The period cuts by day, not by month: asked from the 15th, the first bar holds that month's
    // flights from the 15th on.
    const GroupedTotals months = BuildGroupedTotals(folder, roles, Grouping::Month, period);
    const GroupedTotals years = BuildGroupedTotals(folder, roles, Grouping::Year, {});
    const GroupedTotals models = BuildGroupedTotals(folder, roles, Grouping::Model, period);
    const GroupedTotals classes = BuildGroupedTotals(folder, roles, Grouping::Class, period);
    const StatusReport status = BuildStatus(folder, titles, roles, query.on, TimeFormat::Decimal);

    // The title block's text is in code page 437, while the page is declared as UTF-8, so it is
    // converted before it is escaped.
    const std::string pilot = Cp437ToUtf8(Trimmed(titles.pilotName));
    // An end that was asked for is written as a day; one taken from the log is written as a month.
    const std::string periodText = (period.from ? IsoText(*period.from) : MonthText(firstMonth)) + " to " +
                                   (period.to ? IsoText(*period.to) : MonthText(lastMonth));
    std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    // Nothing may leave the file: no resource from anywhere else.
    html +=
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'; "
        "img-src data:\">\n";
    html += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    // Style and the @page rule share one style element. The paper size is in millimetres and comes
    // from the query.
    html += "<title>Pilot log of " + HtmlEscaped(pilot) + ", " + HtmlEscaped(periodText) + "</title>\n<style>" + Style +
            "@page { size: " + Number(query.pageWidthMm) + "mm " + Number(query.pageHeightMm) +
            "mm; margin: 12mm; }\n</style>\n</head>\n<body>\n";
    html += "<header>\n<h1>Pilot log of <span id=\"pilot\">" + HtmlEscaped(pilot) + "</span></h1>\n";
    html += "<p>Flights from <span id=\"period\">" + HtmlEscaped(periodText) + "</span>; standing on " +
            IsoText(query.on) + ". " + HtmlEscaped(Cp437ToUtf8(Trimmed(titles.pilotId))) + "</p>\n</header>\n";

    html += "<section id=\"totals\">\n<h2>Lifetime totals</h2>\n<div class=\"wide\">\n" +
            TableOf("The totals of CENTURY.LGG, as airledger totals gives them",
                    CsvRows(TotalsTable(folder, TotalsFormat::Csv)), "totals") +
            "</div>\n</section>\n";

    html +=
        "<section id=\"months\">\n<h2>Flight time by month</h2>\n<p class=\"legend\"><span style=\"background: "
        "var(--flight)\"></span>flight time<span style=\"background: var(--device)\"></span>training devices "
        "(apart, never flight time)</p>\n";
    const std::vector<Bar> monthBars = Continuous(months, firstMonth, lastMonth, MonthText);
    html += Figure(ColumnChart("chart-months", "Flight time per month, " + periodText, monthBars),
                   TableOf("Flight time per month", GroupTable("Month", monthBars, months, true), "months"));
    html += "</section>\n";

    // Relies on the year rows running from earliest to latest and on labels that are plain
    // numbers. An empty log gives one bar for the report's year.
    const int firstYear = years.rows.empty() ? query.on.year : std::stoi(years.rows.front().label);
    const int lastYear = years.rows.empty() ? query.on.year : std::stoi(years.rows.back().label);
    const std::vector<Bar> yearBars = Continuous(years, firstYear, lastYear, YearLabel);
    html += "<section id=\"years\">\n<h2>Flight time by year, the whole log</h2>\n" +
            Figure(ColumnChart("chart-years", "Flight time per year", yearBars),
                   TableOf("Flight time per year", GroupTable("Year", yearBars, years, true), "years")) +
            "</section>\n";

    const std::vector<Bar> modelBars = Ranked(models);
    html += "<section id=\"models\">\n<h2>Flight time by make and model</h2>\n" +
            Figure(BarChart("chart-models", "Flight time by make and model, " + periodText, modelBars),
                   TableOf("Flight time by make and model", GroupTable("Make & model", modelBars, models, false),
                           "models")) +
            "</section>\n";
    const std::vector<Bar> classBars = Ranked(classes);
    html += "<section id=\"classes\">\n<h2>Flight time by class</h2>\n" +
            Figure(BarChart("chart-classes", "Flight time by class, " + periodText, classBars),
                   TableOf("Flight time by class", GroupTable("Class", classBars, classes, false), "classes")) +
            "</section>\n";

    html += LastFlightsSection(folder, roles, period);
    html += StandingSection(status);
    // No period is passed here, unlike for the sections before it that follow the query's period.
    html += "<section id=\"experience\">\n<h2>Experience (FAA form 8710-1)</h2>\n<div class=\"wide\">\n" +
            TableOf("Record of pilot time, as airledger experience gives it",
                    CsvRows(ExperienceTable(ExperienceRows(folder, roles), ExperienceFormat::Csv, TimeFormat::Decimal)),
                    "experience") +
            "</div>\n</section>\n";
    html += ProgressSection(folder, titles, roles, query.on);
    html += "<footer><p>Made by airledger from the log-book folder; every number is the log's own.</p></footer>\n";
    return html + "</body>\n</html>\n";
}

}  // namespace air::ledger
