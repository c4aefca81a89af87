// A menu that pops up from a field; in radio mode one item is marked.
#pragma once

#include "platform/interface/Menu.h"

class BPopUpMenu : public BMenu {
public:
	explicit BPopUpMenu(const char* name, bool radioMode = true, bool labelFromMarked = true,
		menu_layout layout = B_ITEMS_IN_COLUMN);
	~BPopUpMenu() override;
};
