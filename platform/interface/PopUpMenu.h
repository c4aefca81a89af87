// A menu that pops up from a field; in radio mode one item is marked.
#pragma once

#include "platform/interface/Menu.h"

class BPopUpMenu : public BMenu {
public:
	explicit BPopUpMenu(const char* name, bool radioMode = true, bool labelFromMarked = true,
		menu_layout layout = B_ITEMS_IN_COLUMN);
	~BPopUpMenu() override;

	// Shows the menu at a point of the screen until the user picks an item
	// or leaves it; the item, or null. With `deliversMessage` the item is
	// also invoked. (With no display, and no test choosing, nothing is picked.)
	BMenuItem* Go(BPoint screenPoint, bool deliversMessage = false, bool openAnyway = false,
		bool asynchronous = false);
};
