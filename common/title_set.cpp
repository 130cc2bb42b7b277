// Reading and writing the titles file.
#include "title_set.h"

namespace air {

std::string FitTitle(std::string_view text) {
    std::string t(text.substr(0, TitleWidth));
    t.resize(TitleWidth, ' ');
    return t;
}

namespace {

// An item of blanks only becomes empty, which FitTitle then turns into six blanks for a title.
std::string DropLeadingBlanks(std::string item) {
    const auto first = item.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : item.substr(first);
}

}  // namespace

TitleSet ReadTitleSet(DataDir& dir) {
    TextReader reader(dir, TitlesFileName, TitlesFileLimit);
    TitleSet set;
    // Each ReadItem call takes the next item, so the order of these statements is the file's
    // layout: name, identification, then 24 titles.
    set.pilotName = DropLeadingBlanks(reader.ReadItem());
    set.pilotId = DropLeadingBlanks(reader.ReadItem());
    for (auto& title : set.titles) title = FitTitle(DropLeadingBlanks(reader.ReadItem()));
    return set;
}

std::string TitleFileBytes(const TitleSet& titles) {
    std::string out;
    auto line = [&](std::string_view s) {
        out += s;
        out += "\r\n";
    };
    line(titles.pilotName);
    line(titles.pilotId);
    // Fitting again here keeps each title line at eight bytes with its CR LF, even if a caller
    // stored a shorter or longer title.
    for (const auto& t : titles.titles) line(FitTitle(t));
    return out;
}

void WriteTitleSet(DataDir& dir, const TitleSet& titles) { dir.ReplaceWhole(TitlesFileName, TitleFileBytes(titles)); }

}  // namespace air
