/*
 * Builds the main menu from constant tables and turns each choice into a message to the
 * application, which does the work or passes it on. The constructor fills the bar once; later
 * calls to ShowHistory and ShowRecent alter it in place, with the window locked by the caller.
 * Closing takes two passes: the first request is refused and forwarded to the application, which
 * calls AllowQuit before the window is asked again.
 */
#include "app/MenuWindow.h"

#include "app/ProjectDocument.h"
#include "model/MessageCodes.h"

#include "platform/app/Message.h"
#include "platform/app/Messenger.h"
#include "platform/interface/Application.h"
#include "platform/interface/InterfaceDefs.h"
#include "platform/interface/Menu.h"
#include "platform/interface/MenuBar.h"
#include "platform/interface/MenuItem.h"
#include "platform/interface/WindowPlacement.h"

namespace {
// One row of a menu table; when the label is null the other fields are not read.
struct menu_row {
	const char* label;  // null: a separator
	uint32 code;
	// Zero means no shortcut, as for "Split". The same letter with and without B_SHIFT_KEY makes
	// two shortcuts, as with "Save" and "Save a Project...".
	char shortcut;
	uint32 modifiers;
};

const menu_row kFileMenu[] = {
	{"New", MSG_NEW_PROJECT, 'N', 0},
	{"Open a Project...", MSG_OPEN_PROJECT, 'O', 0},
	{"Open Recent Project...", MSG_OPEN_RECENT, 'R', 0},
	{"Save", MSG_SAVE_CURRENT, 'S', 0},
	{"Save a Project...", MSG_SAVE_PROJECT, 'S', B_SHIFT_KEY},
	{nullptr, 0, 0, 0},
	{"Import a Video...", MSG_IMPORT, 'I', 0},
	{nullptr, 0, 0, 0},
	{"Project Settings", MSG_PROJECT_SETTINGS, 'P', 0},
	{nullptr, 0, 0, 0},
	{"Render", MSG_RENDER, 'R', B_SHIFT_KEY},
	{nullptr, 0, 0, 0},
	{"Quit", B_QUIT_REQUESTED, 'Q', 0},
};
const menu_row kEditMenu[] = {
	{"Undo", MSG_UNDO, 'Z', 0},
	{"Redo", MSG_REDO, 'Z', B_SHIFT_KEY},
	{nullptr, 0, 0, 0},
	{"Copy", MSG_COPY, 'C', 0},
	{"Cut", MSG_CUT, 'X', 0},
	{"Paste", MSG_PASTE, 'V', 0},
	{nullptr, 0, 0, 0},
	{"Split", MSG_SPLIT, 0, 0},
};
const menu_row kViewMenu[] = {
	{"TimeLine BoX", MSG_TOGGLE_TIMELINE, 'T', 0},
	{"Rush BoX", MSG_TOGGLE_RUSHES, 'R', 0},
	{"Fx BoX", MSG_TOGGLE_FX, 'F', 0},
	{"TransitioN BoX", MSG_TOGGLE_TRANSITIONS, 'A', 0},
	{"Preview", MSG_TOGGLE_PREVIEW, 0, 0},
	{nullptr, 0, 0, 0},
	{"Zoom to Fit", MSG_ZOOM_TO_FIT, 0, 0},
	{"Snap to Edges", MSG_TOGGLE_SNAP, 0, 0},
};
const menu_row kHelpMenu[] = {
	{"About...", MSG_ABOUT, 0, 0},
};

template <size_t N>
BMenu* make_menu(const char* name, const menu_row (&rows)[N])
{
	BMenu* menu = new BMenu(name, B_ITEMS_IN_COLUMN);
	for (const menu_row& row : rows) {
		if (row.label == nullptr) {
			menu->AddSeparatorItem();
			continue;
		}
		BMenuItem* item = new BMenuItem(row.label, new BMessage(row.code), row.shortcut, row.modifiers);
		item->SetTarget(be_app);
		// Snapping on the timeline starts on; there is nothing to undo yet.
		item->SetMarked(row.code == MSG_TOGGLE_SNAP);
		// ShowHistory later finds these two items by their codes and enables them.
		item->SetEnabled(row.code != MSG_UNDO && row.code != MSG_REDO);
		menu->AddItem(item);
	}
	return menu;
}
}  // namespace

MenuWindow::MenuWindow()
	: BWindow(BRect(50, 50, 300, 60), "Kestrel!", B_TITLED_WINDOW,
		  B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_ASYNCHRONOUS_CONTROLS),
	  menu_bar(nullptr), recent_menu(nullptr), quit_allowed(false)
{
	InitMenu();
	MoveTo(5, 25);
	// Movies and alerts that open later leave the menu in sight.
	keep_window_uncovered(this);
}

// When the quit is called off the application calls AllowQuit(false), so the next click on the
// close button goes through the question about unsaved changes again.
bool MenuWindow::QuitRequested()
{
	if (quit_allowed)
		return true;
	// The application asks about unsaved changes, then closes every window.
	be_app->PostMessage(B_QUIT_REQUESTED);
	return false;
}

MenuWindow::~MenuWindow()
{
	// Closing the main menu window ends the program.
	BMessenger(be_app).SendMessage(B_QUIT_REQUESTED);
}

void MenuWindow::InitMenu()
{
	BRect frame = Bounds();
	frame.bottom = 10;
	menu_bar = new BMenuBar(frame, "Main Menu", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_ITEMS_IN_ROW, true);
	BMenu* file = make_menu("File", kFileMenu);
	// "Open Recent" after "Open Recent Project...".
	recent_menu = new BMenu("Open Recent", B_ITEMS_IN_COLUMN);
	// "Open Recent Project..." has index 2 in the File table, so the submenu goes in at 3, ahead
	// of "Save".
	file->AddItem(new BMenuItem(recent_menu), file->IndexOf(file->FindItem(MSG_OPEN_RECENT)) + 1);
	ShowRecent({}, nullptr);
	menu_bar->AddItem(file);
	menu_bar->AddItem(make_menu("Edit", kEditMenu));
	menu_bar->AddItem(make_menu("View / Hide", kViewMenu));
	menu_bar->AddItem(make_menu("Help", kHelpMenu));
	AddChild(menu_bar);
	// The menu's shortcuts work from every editor window.
	set_application_menu_bar(menu_bar);
}

void MenuWindow::ShowRecent(const std::vector<std::string>& paths,
	bool (*exists)(const std::string& path))
{
	if (recent_menu == nullptr)
		return;
	// RemoveItem detaches an item without freeing it, hence the delete; taking the last one each
	// time shifts no other index.
	while (recent_menu->CountItems() > 0)
		delete recent_menu->RemoveItem(recent_menu->CountItems() - 1);
	for (const std::string& path : paths) {
		BMessage* message = new BMessage(MSG_OPEN_RECENT_ITEM);
		// Projects in different folders can share a name, so the message carries the full path.
		message->AddString("path", path.c_str());
		BMenuItem* item = new BMenuItem(project_name_of(path).c_str(), message);
		item->SetTarget(be_app);
		item->SetToolTip(path.c_str());
		// A null `exists` leaves the item enabled without looking at the disk.
		item->SetEnabled(exists == nullptr || exists(path));
		recent_menu->AddItem(item);
	}
	if (!paths.empty())
		recent_menu->AddSeparatorItem();
	BMenuItem* clear = new BMenuItem("Clear Menu", new BMessage(MSG_CLEAR_RECENT));
	clear->SetTarget(be_app);
	clear->SetEnabled(!paths.empty());
	recent_menu->AddItem(clear);
}

void MenuWindow::ShowHistory(const char* undoLabel, bool canUndo, const char* redoLabel, bool canRedo)
{
	const struct {
		uint32 what;
		const char* label;
		bool enabled;
	} rows[] = {{MSG_UNDO, undoLabel, canUndo}, {MSG_REDO, redoLabel, canRedo}};
	for (const auto& row : rows) {
		// The search goes by message code and reaches into the submenus; the label cannot serve as
		// a key, as it changes with each step.
		BMenuItem* item = menu_bar != nullptr ? menu_bar->FindItem(row.what) : nullptr;
		if (item == nullptr)
			continue;
		item->SetLabel(row.label);
		item->SetEnabled(row.enabled);
	}
}
