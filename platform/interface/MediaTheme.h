// Turns a node's parameter web into an editor view: one control per
// parameter, made from the web alone. A continuous parameter gets a slider
// over its range in its steps, with the value shown as a number; a discrete
// one a pop-up menu of its items. Every change the user makes is handed to
// the node with BParameter::SetValue.
#pragma once

#include "platform/interface/Rect.h"

class BParameter;
class BParameterWeb;
class BView;

class BMediaTheme {
public:
	virtual ~BMediaTheme();

	// A view for the whole web, built by `usingTheme` (null: the preferred
	// theme), laid out in `hintRect`'s width (null: a default width) and as
	// high as its controls need. The view takes the web and deletes it with
	// itself; the controls show the values the node has now. Null for a
	// null web.
	static BView* ViewFor(BParameterWeb* web, const BRect* hintRect = nullptr,
		BMediaTheme* usingTheme = nullptr);
	static BMediaTheme* PreferredTheme();

	const char* Name() const { return "Kestrel"; }

	// The control for one parameter, `width` wide, at (0, 0); null for a
	// parameter that has nothing to edit.
	virtual BView* MakeViewFor(BParameter* parameter, float width);

protected:
	BMediaTheme() = default;
};
