// The main menu window: a narrow titled window that holds the menu bar.
// Closing it ends the program.
#pragma once

#include "model/MessageCodes.h"
#include "platform/interface/Window.h"

class BMenuBar;

class MenuWindow : public BWindow {
public:
	MenuWindow();
	~MenuWindow() override;

	void InitMenu();
	BMenuBar* MenuBar() const { return menu_bar; }

private:
	BMenuBar* menu_bar;
};
