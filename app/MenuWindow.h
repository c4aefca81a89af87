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
	// Closing the window asks the application to quit; only once the
	// application has agreed does the window close.
	bool QuitRequested() override;
	void AllowQuit(bool allowed = true) { quit_allowed = allowed; }
	BMenuBar* MenuBar() const { return menu_bar; }
	// The Edit menu's "Undo ..." and "Redo ..." items show the next steps.
	void ShowHistory(const char* undoLabel, bool canUndo, const char* redoLabel, bool canRedo);

private:
	BMenuBar* menu_bar;
	bool quit_allowed;
};
