// Where the settings window's controls go, for two window sizes.
#include <gtest/gtest.h>

#include "media/desktop/ProjectPrefsLayout.h"

namespace {

TEST(ProjectPrefsLayout, RowsFieldAndButtonsFollowTheWindowAndTheLabels)
{
	struct Case {
		const char* what;
		prefs_layout_input in;
		BRect rows[3];
		float menu_divider;
		BRect file_name;
		float name_divider;
		BRect choose;
		BRect save;
	};
	const Case cases[] = {
		{"the application's frame", {BRect(0, 0, 300, 160), 90, 60, 22, 74, 28},
			{BRect(5, 17, 285, 37), BRect(5, 42, 285, 62), BRect(5, 67, 285, 87)}, 95,
			BRect(5, 97, 225, 119), 70, BRect(230, 97, 290, 119), BRect(221, 127, 295, 155)},
		{"a wider, taller window", {BRect(0, 0, 400, 200), 120, 50, 30, 80, 20},
			{BRect(5, 17, 385, 37), BRect(5, 42, 385, 62), BRect(5, 67, 385, 87)}, 125,
			BRect(5, 97, 325, 127), 60, BRect(330, 97, 390, 127), BRect(315, 175, 395, 195)},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		prefs_layout got = layout_project_prefs(c.in);
		for (int i = 0; i < 3; i++)
			EXPECT_EQ(got.menu_rows[i], c.rows[i]) << "row " << i;
		EXPECT_EQ(got.menu_divider, c.menu_divider);
		EXPECT_EQ(got.file_name, c.file_name);
		EXPECT_EQ(got.name_divider, c.name_divider);
		EXPECT_EQ(got.choose, c.choose);
		EXPECT_EQ(got.save, c.save);
	}
}

}  // namespace
