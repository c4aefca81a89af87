/*
 * Stacks the menu rows and the name row from the top down and pins the Save button to the bottom
 * right corner.
 */
#include "media/desktop/ProjectPrefsLayout.h"

prefs_layout layout_project_prefs(const prefs_layout_input& in)
{
	const float kMenuHeight = 20;
	const float kChooseWidth = 60;
	prefs_layout out;
	BRect inset = in.bounds.InsetByCopy(5, 5);
	// The rectangle moves to 0, 0 before the second inset: bounds from 0 to 400 give an inset of 5
	// to 395 and content of 5 to 385.
	BRect content = inset.OffsetToCopy(0, 0).InsetByCopy(5, 5);
	float top = content.top + 12;
	for (BRect& row : out.menu_rows) {
		row = BRect(content.left, top, content.right, top + kMenuHeight);
		top = row.bottom + 5;
	}
	out.menu_divider = in.menu_label_width + 5;

	float textTop = out.menu_rows[prefs_layout::kMenuRows - 1].bottom + 10;
	// The 70 leaves room for the Choose button: with inset.right 395 the field ends at 325 and the
	// button spans 330 to 390.
	out.file_name = BRect(content.left, textTop, inset.right - 70, textTop + in.text_height);
	out.name_divider = in.name_label_width + 10;
	float chooseLeft = out.file_name.right + 5;
	out.choose = BRect(chooseLeft, textTop, chooseLeft + kChooseWidth, out.file_name.bottom);

	out.save = BRect(inset.right - in.save_width, inset.bottom - in.save_height, inset.right, inset.bottom);
	return out;
}
