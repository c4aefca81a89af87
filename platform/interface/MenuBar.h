// A row of menus at the top of a window.
#pragma once

#include "platform/interface/Menu.h"

class QMenuBar;

class BMenuBar : public BMenu {
public:
	BMenuBar(BRect frame, const char* name,
		uint32 resizingMode = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
		menu_layout layout = B_ITEMS_IN_ROW, bool resizeToFit = true);
	~BMenuBar() override;

	void AttachedToWindow() override;
	void GetPreferredSize(float* width, float* height) override;

protected:
	void ItemsChanged() override;

private:
	QMenuBar* fBar;
};

// The shortcuts of `bar` (the program's main menu) work from every window of
// the application, not only from the one that shows it: a window's own menu
// bar and shortcuts come first, then these. Null ends it.
void set_application_menu_bar(BMenuBar* bar);
BMenuBar* application_menu_bar();
