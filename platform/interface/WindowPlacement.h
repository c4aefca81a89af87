// Where new windows that the program does not place itself (video windows,
// alerts) go: inside the part of the screen that leaves the windows marked
// to stay uncovered free, scaled down to fit when asked, and where they
// cover as little of the windows already shown as possible.
#pragma once

#include <vector>

#include "platform/interface/Rect.h"

class BWindow;

// Pure geometry (rectangles include their right and bottom edges).
// The largest part of `screen` beside (below, above, left or right of) all of `avoid`.
BRect free_screen_area(BRect screen, const std::vector<BRect>& avoid);
// w x h scaled down to fit maxW x maxH, aspect kept; never enlarged.
void fit_size(float w, float h, float maxW, float maxH, float* outW, float* outH);
// The left top of a w x h window inside `area`: where it covers the least of
// `keepVisible` (nothing, when there is room), and of those the one nearest `preferred`.
BPoint place_window(BRect area, float w, float h, BPoint preferred, const std::vector<BRect>& keepVisible);

// No window placed by place_new_window covers this one (the main menu window).
void keep_window_uncovered(BWindow* window);
// The content frame for a new window of w x h content pixels, shown now;
// with `fit`, a window too big for the free area is scaled down, aspect kept.
BRect place_new_window(float w, float h, bool fit);
