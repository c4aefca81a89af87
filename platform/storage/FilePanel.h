// A window where the user picks files to open or a name to save under. The
// answer goes to the target as a message: "refs" for an open panel, the
// "directory" reference and "name" string for a save panel. Whenever the
// panel closes, the target also gets the cancel notice (B_CANCEL).
#pragma once

#include <string>
#include <vector>

#include "platform/app/Messenger.h"
#include "platform/storage/EntryRef.h"
#include "platform/support/SupportDefs.h"

class BMessage;
class BNode;
class BWindow;
class QFileDialog;
struct stat;

enum file_panel_mode { B_OPEN_PANEL, B_SAVE_PANEL };
enum file_panel_button { B_CANCEL_BUTTON, B_DEFAULT_BUTTON };

// Which kinds of entries an open panel lets the user pick (0 means files).
enum : uint32 {
	B_FILE_NODE = 0x01,
	B_SYMLINK_NODE = 0x02,
	B_DIRECTORY_NODE = 0x04,
	B_ANY_NODE = 0x07,
};

class BRefFilter {
public:
	virtual ~BRefFilter() = default;
	virtual bool Filter(const entry_ref* ref, BNode* node, struct stat* st,
		const char* mimeType) = 0;
};

class BFilePanel {
public:
	// A null target is the application object; a null message is
	// B_REFS_RECEIVED (open) or B_SAVE_REQUESTED (save).
	BFilePanel(file_panel_mode mode = B_OPEN_PANEL, BMessenger* target = nullptr,
		const entry_ref* directory = nullptr, uint32 nodeFlavors = 0,
		bool allowMultipleSelection = true, BMessage* message = nullptr,
		BRefFilter* filter = nullptr, bool modal = false, bool hideWhenDone = true);
	virtual ~BFilePanel();

	void Show();
	void Hide();
	bool IsShowing() const;

	// The panel's window (for its title).
	BWindow* Window() const { return fWindow; }
	BMessenger Messenger() const;
	void SetTarget(BMessenger target);
	void SetMessage(BMessage* message);
	const BMessage* Message() const { return fMessage; }
	void SetButtonLabel(file_panel_button button, const char* label);
	// The label the button shows; null when the platform's own label is used.
	const char* ButtonLabel(file_panel_button button) const;
	void SetSaveText(const char* text);
	void SetPanelDirectory(const char* path);
	void SetPanelDirectory(const entry_ref* ref);
	void GetPanelDirectory(entry_ref* ref) const;
	// Paths the panel offers in its history list, newest first.
	void SetHistory(const std::vector<std::string>& paths);
	const std::vector<std::string>& History() const { return fHistory; }
	file_panel_mode PanelMode() const { return fMode; }
	void SetHideWhenDone(bool hide) { fHideWhenDone = hide; }
	bool HidesWhenDone() const { return fHideWhenDone; }
	bool IsMultipleSelection() const { return fMultiple; }
	uint32 NodeFlavors() const { return fFlavors; }

	// What the user does: picks entries and confirms (for a save panel the
	// first path is the folder and name), or cancels.
	void Confirm(const std::vector<std::string>& paths);
	void Cancel();

	virtual void WasHidden();
	virtual void SelectionChanged();

private:
	void Closed();
	std::vector<std::string> fHistory;
	file_panel_mode fMode;
	BMessenger fTarget;
	bool fHasTarget;
	BMessage* fMessage;
	uint32 fFlavors;
	bool fMultiple;
	bool fHideWhenDone;
	std::string fLabels[2];
	QFileDialog* fDialog;
	BWindow* fWindow;
};
