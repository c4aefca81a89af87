// The edit's history: every change to the timeline's items is a command on
// the undo stack, one step per gesture. Undo moves the newest command to the
// redo stack; a new command drops the redo stack.
//
// Each state of the edit has a version number: 0 for the list the history
// started from, a new number for every new or merged command, and the number
// of the state that undo or redo returns to. Comparing it with the version
// a project was saved at tells whether the edit has unsaved changes, also
// after undoing back to the saved state.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/EditCommand.h"
#include "platform/support/SupportDefs.h"

class EditHistory {
public:
	explicit EditHistory(EventList* list = nullptr);
	~EditHistory();
	EditHistory(const EditHistory&) = delete;
	EditHistory& operator=(const EditHistory&) = delete;

	// Works on `list` from now on, with an empty history (version 0).
	void SetList(EventList* list);
	EventList* List() const { return list; }

	// Does `command` on the list and makes it the newest step. Null is ignored.
	void Do(std::unique_ptr<EditCommand> command);
	// Makes `command` the newest step when the caller has already made its
	// change (the end of a mouse gesture). Only for commands whose Do can be
	// repeated, as ChangeItemsCommand's.
	void Record(std::unique_ptr<EditCommand> command);

	bool CanUndo() const { return !undo_stack.empty(); }
	int32 UndoCount() const { return int32(undo_stack.size()); }
	int32 RedoCount() const { return int32(redo_stack.size()); }
	bool CanRedo() const { return !redo_stack.empty(); }
	// False when there is nothing to undo (redo).
	bool Undo();
	bool Redo();
	// Names of the next undo and redo steps, "" when there is none.
	std::string UndoName() const;
	std::string RedoName() const;
	// The menu labels: "Undo Move", or "Undo" when there is nothing to undo.
	std::string UndoLabel() const;
	std::string RedoLabel() const;

	// Forgets every step (a project was opened); the version is 0 again.
	void Clear();
	int64 Version() const;
	// The project changed outside the items (its output choice): the present
	// state gets a new version, so it differs from a saved one.
	void MarkChanged();

	// Called with every item that a dropped step frees, just before it is
	// freed (a window that still shows the item lets go of it); not when the
	// history itself is destroyed.
	void SetReleaseHook(std::function<void(EventComposant*)> hook) { release_hook = std::move(hook); }

private:
	struct step {
		std::unique_ptr<EditCommand> command;
		int64 version;
	};
	void Push(std::unique_ptr<EditCommand> command);
	void Drop(std::vector<step>* steps);

	EventList* list;
	std::vector<step> undo_stack;
	std::vector<step> redo_stack;
	int64 last_version;
	int64 base_version;  // of the state before the oldest step
	std::function<void(EventComposant*)> release_hook;
};
