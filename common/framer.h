// FRAMER: a double-line frame that opens downward one row per tone, its
// inside cleared in the colours in force.
#pragma once

#include "platform/console.h"

namespace air {

// frameWidth is in-out: on return it holds the inside width (frameWidth - 2).
// The cursor is left on the bottom row just right of the corner. Cells that
// would fall off the screen are not drawn.
void Framer(Console& console, int frameLeft, int& frameWidth, int frameRows, int frameTop, int frameTone);

}  // namespace air
