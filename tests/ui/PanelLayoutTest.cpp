// The inspector's fields stack at the height their font needs, at any size.
#include <gtest/gtest.h>

#include "ui/PanelLayout.h"

using namespace panel_layout;

TEST(PanelLayout, FieldsStackAtTheirHeightAndTheButtonSitsUnderThem)
{
	struct Case {
		int32 fields;
		float width, fieldHeight, okWidth, okHeight;
		float okTop, bottom;
	};
	const Case cases[] = {
		// The default font, then a font twice as large.
		{3, 250, 21, 74, 24, 20 + 3 * 26 + 4, 20 + 3 * 26 + 4 + 24 + 5},
		{2, 175, 21, 74, 24, 20 + 2 * 26 + 4, 20 + 2 * 26 + 4 + 24 + 5},
		{3, 250, 43, 120, 48, 20 + 3 * 48 + 4, 20 + 3 * 48 + 4 + 48 + 5},
		// A fractional preferred height is rounded up, never cut.
		{2, 175, 20.4f, 74, 23.5f, 20 + 2 * 26 + 4, 20 + 2 * 26 + 4 + 24 + 5},
	};
	for (const Case& c : cases) {
		layout l = lay_out(c.fields, c.width, c.fieldHeight, c.okWidth, c.okHeight);
		ASSERT_EQ(int32(l.fields.size()), c.fields);
		for (size_t i = 0; i < l.fields.size(); i++) {
			EXPECT_GE(l.fields[i].Height(), c.fieldHeight) << i;
			EXPECT_EQ(l.fields[i].left, kMargin);
			EXPECT_EQ(l.fields[i].right, c.width - kMargin);
			if (i > 0)
				EXPECT_GT(l.fields[i].top, l.fields[i - 1].bottom) << i;
		}
		EXPECT_GE(l.ok.Height(), c.okHeight);
		EXPECT_GE(l.ok.Width(), c.okWidth);
		EXPECT_EQ(l.ok.top, c.okTop) << c.fieldHeight;
		EXPECT_EQ(l.bottom, c.bottom) << c.fieldHeight;
	}
}
