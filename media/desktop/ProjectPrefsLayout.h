// Where the controls of the settings window go, from the window's size and
// the sizes of the labels and buttons.
#pragma once

#include "platform/interface/Rect.h"

struct prefs_layout_input {
	BRect bounds;             // the window's bounds
	float menu_label_width;   // the widest of the menu field labels
	float name_label_width;   // "File Name:"
	float text_height;        // the text control's preferred height
	float save_width;         // the "Save" button's preferred size
	float save_height;
};

struct prefs_layout {
	// file format, audio encoding, video encoding, picture size, frame rate
	static constexpr int kMenuRows = 5;
	BRect menu_rows[kMenuRows];
	float menu_divider;
	BRect file_name;
	float name_divider;
	BRect choose;
	BRect save;
};

prefs_layout layout_project_prefs(const prefs_layout_input& in);
