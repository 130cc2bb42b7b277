// The frame routine shared by both programs' dialog boxes.
#include "framer.h"

#include <string>

namespace air {

namespace {

// Writes one row of the frame from `col`, clipped at the screen's edges.
void PutRow(TextScreen& s, int row, int col, std::uint8_t left, std::uint8_t fill, int inside, std::uint8_t right) {
    if (row < 1 || row > TextScreen::Rows) return;
    std::string bytes;
    bytes.push_back(static_cast<char>(left));
    // A frameWidth below 2 makes inside negative, which the cast would turn into a huge length
    // without the clamp.
    bytes.append(static_cast<std::size_t>(std::max(inside, 0)), static_cast<char>(fill));
    bytes.push_back(static_cast<char>(right));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int c = col + static_cast<int>(i);
        if (c < 1 || c > TextScreen::Cols) continue;
        s.Locate(row, c);
        s.Put(static_cast<std::uint8_t>(bytes[i]));
    }
    // Counts clipped cells too, so a corner in the last column gives Cols + 1, which the min pulls
    // back.
    const int after = col + static_cast<int>(bytes.size());
    s.Locate(row, std::min(after, TextScreen::Cols));
}

}  // namespace

void Framer(Console& console, int frameLeft, int& frameWidth, int frameRows, int frameTop, int frameTone) {
    TextScreen& s = console.Screen();
    const int inside = frameWidth - 2;
    // Changes the caller's variable: passing it again unreset draws a frame two columns narrower.
    frameWidth = inside;
    PutRow(s, frameTop, frameLeft, 0xC9, 0xCD, inside, 0xBB);
    s.Locate(std::min(frameTop + 1, TextScreen::Rows), 1);
    for (int n = 1; n <= frameRows; ++n) {
        console.Tone(frameTone, 1);
        PutRow(s, frameTop + n, frameLeft, 0xBA, ' ', inside, 0xBA);
        // The next pass overwrites this edge with side bars: frameTop 5 and frameRows 3 end with
        // bars on rows 6 to 8 and the edge on 9.
        PutRow(s, frameTop + n + 1, frameLeft, 0xC8, 0xCD, inside, 0xBC);
    }
}

}  // namespace air
