// Where the inspector's controls go: its fields one under the other at the
// height the font needs, and the OK button at its own size under them.
// Pure arithmetic, so that every font size and scale can be checked
// without a window.
#pragma once

#include <vector>

#include "platform/interface/Rect.h"
#include "platform/support/SupportDefs.h"

namespace panel_layout {

// Room for the title line above the first field, and around the controls.
constexpr float kTitleHeight = 20, kMargin = 5, kGap = 4;

struct layout {
	std::vector<BRect> fields;
	BRect ok;
	// The panel's bottom edge: a margin under the button.
	float bottom;
};

// `fields` fields across a panel `width` wide, each `fieldHeight` high (its
// preferred height); an OK button of okWidth x okHeight (also preferred).
// Heights and widths in the platform's convention (right - left).
layout lay_out(int32 fields, float width, float fieldHeight, float okWidth, float okHeight);

}  // namespace panel_layout
