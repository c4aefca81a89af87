// The main menu window: a narrow titled window that holds the menu bar.
// Closing it ends the program.
#pragma once

#include <string>
#include <vector>

#include "model/MessageCodes.h"
#include "platform/interface/Window.h"

class BMenu;
class BMenuBar;

class MenuWindow : public BWindow {
public:
	MenuWindow();
	~MenuWindow() override;

	void InitMenu();
	// Closing the window asks the application to quit; only once the
	// application has agreed does the window close.
	bool QuitRequested() override;
	void AllowQuit(bool allowed = true) { quit_allowed = allowed; }
	BMenuBar* MenuBar() const { return menu_bar; }
	// The Edit menu's "Undo ..." and "Redo ..." items show the next steps.
	void ShowHistory(const char* undoLabel, bool canUndo, const char* redoLabel, bool canRedo);
	// The "Open Recent" submenu: the projects by name, newest first, the
	// full path as tooltip, greyed when `exists` says the file is gone;
	// then "Clear Menu".
	void ShowRecent(const std::vector<std::string>& paths, bool (*exists)(const std::string& path));
	BMenu* RecentMenu() const { return recent_menu; }

private:
	BMenuBar* menu_bar;
	BMenu* recent_menu;
	bool quit_allowed;
};
