/*
 * Stacks equally high rows under the title and puts the OK button below them.
 */
#include "ui/PanelLayout.h"

#include <algorithm>
#include <cmath>

namespace panel_layout {

layout lay_out(int32 fields, float width, float fieldHeight, float okWidth, float okHeight)
{
	layout result;
	float top = kTitleHeight;
	fieldHeight = std::ceil(std::max(fieldHeight, 0.0f));
	for (int32 i = 0; i < fields; i++) {
		result.fields.push_back(BRect(kMargin, top, width - kMargin, top + fieldHeight));
		// A BRect includes both edges, hence the 1: a height of 20 puts rows at 20 and 45.
		top += fieldHeight + 1 + kGap;
	}
	top += kGap;
	result.ok = BRect(kMargin, top, kMargin + std::ceil(okWidth), top + std::ceil(okHeight));
	result.bottom = result.ok.bottom + kMargin;
	return result;
}

}  // namespace panel_layout
