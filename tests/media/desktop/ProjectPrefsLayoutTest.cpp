// Where the settings window's controls go, for two window sizes.
#include <gtest/gtest.h>

#include "media/desktop/ProjectPrefsLayout.h"

namespace {

// Both cases change the window and the label and control sizes, so a fixed number would show. In
// the first, the menu divider is the label width plus 5, 90 giving 95. Save ends 5 inside the
// corner at 300, 210: its left is 295 - 74 = 221 and its top 205 - 28 = 177.
TEST(ProjectPrefsLayout, RowsFieldAndButtonsFollowTheWindowAndTheLabels)
{
	struct Case {
		const char* what;
		prefs_layout_input in;
		BRect rows[prefs_layout::kMenuRows];
		float menu_divider;
		BRect file_name;
		float name_divider;
		BRect choose;
		BRect save;
	};
	const Case cases[] = {
		{"the application's frame", {BRect(0, 0, 300, 210), 90, 60, 22, 74, 28},
			{BRect(5, 17, 285, 37), BRect(5, 42, 285, 62), BRect(5, 67, 285, 87),
				BRect(5, 92, 285, 112), BRect(5, 117, 285, 137)}, 95,
			BRect(5, 147, 225, 169), 70, BRect(230, 147, 290, 169), BRect(221, 177, 295, 205)},
		{"a wider, taller window", {BRect(0, 0, 400, 250), 120, 50, 30, 80, 20},
			{BRect(5, 17, 385, 37), BRect(5, 42, 385, 62), BRect(5, 67, 385, 87),
				BRect(5, 92, 385, 112), BRect(5, 117, 385, 137)}, 125,
			BRect(5, 147, 325, 177), 60, BRect(330, 147, 390, 177), BRect(315, 225, 395, 245)},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		prefs_layout got = layout_project_prefs(c.in);
		// Row tops are 25 apart and the same in both cases; the right edge follows the window, 15
		// inside it.
		for (int i = 0; i < prefs_layout::kMenuRows; i++)
			EXPECT_EQ(got.menu_rows[i], c.rows[i]) << "row " << i;
		EXPECT_EQ(got.menu_divider, c.menu_divider);
		EXPECT_EQ(got.file_name, c.file_name);
		EXPECT_EQ(got.name_divider, c.name_divider);
		EXPECT_EQ(got.choose, c.choose);
		EXPECT_EQ(got.save, c.save);
	}
}

}  // namespace
