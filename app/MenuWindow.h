// The main menu window: a narrow titled window that holds the menu bar.
// Closing it ends the program.
#pragma once

#include "platform/interface/Window.h"

class BMenuBar;

enum {
	MSG_OPEN_PROJECT = 'MopP',
	MSG_OPEN_RECENT = 'open',
	MSG_SAVE_PROJECT = 'MsvP',
	MSG_IMPORT = '_Mi_',
	MSG_PROJECT_SETTINGS = 'PrEf',
	MSG_RENDER = 'RnDr',
	MSG_COPY = 'copy',
	MSG_CUT = '_cut',
	MSG_PASTE = 'past',
	MSG_TOGGLE_TIMELINE = 'time',
	MSG_TOGGLE_RUSHES = 'RBox',
	MSG_TOGGLE_FX = 'FBox',
	MSG_TOGGLE_TRANSITIONS = 'TBox',
	MSG_ABOUT = 'abou',
};

class MenuWindow : public BWindow {
public:
	MenuWindow();
	~MenuWindow() override;

	void InitMenu();
	BMenuBar* MenuBar() const { return menu_bar; }

private:
	BMenuBar* menu_bar;
};
