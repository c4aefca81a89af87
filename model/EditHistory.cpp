#include "model/EditHistory.h"

EditHistory::EditHistory(EventList* list)
	: list(list), last_version(0), base_version(0)
{
}

EditHistory::~EditHistory()
{
	// The windows that the hook would tell may be gone already.
	release_hook = nullptr;
	Drop(&redo_stack);
	Drop(&undo_stack);
}

void EditHistory::SetList(EventList* newList)
{
	Clear();
	list = newList;
}

void EditHistory::Drop(std::vector<step>* steps)
{
	// Newest first, so that a command is destroyed before the ones it builds on.
	while (!steps->empty()) {
		// Held in a local beyond pop_back: the command's items stay alive during the hook calls
		// and are freed when this pass of the loop ends.
		std::unique_ptr<EditCommand> command = std::move(steps->back().command);
		steps->pop_back();
		if (release_hook) {
			std::vector<EventComposant*> held;
			command->HeldItems(&held);
			for (EventComposant* item : held)
				release_hook(item);
		}
	}
}

void EditHistory::Push(std::unique_ptr<EditCommand> command)
{
	// A step merges only into the newest change, not into one that an undo
	// has brought back to the top.
	const bool merge = redo_stack.empty() && !undo_stack.empty()
		&& undo_stack.back().command->Absorb(*command);
	if (!merge && command->ChangesNothing())
		return;
	Drop(&redo_stack);
	last_version++;
	if (merge) {
		// Merged back to where the step started: the state is the one before it.
		if (undo_stack.back().command->ChangesNothing()) {
			std::vector<step> dropped;
			dropped.push_back(std::move(undo_stack.back()));
			undo_stack.pop_back();
			Drop(&dropped);
			return;
		}
		undo_stack.back().version = last_version;
		return;
	}
	undo_stack.push_back({std::move(command), last_version});
}

void EditHistory::Do(std::unique_ptr<EditCommand> command)
{
	if (command == nullptr || list == nullptr)
		return;
	command->Do(list);
	Push(std::move(command));
}

void EditHistory::Record(std::unique_ptr<EditCommand> command)
{
	if (command == nullptr)
		return;
	Push(std::move(command));
}

bool EditHistory::Undo()
{
	if (undo_stack.empty() || list == nullptr)
		return false;
	step top = std::move(undo_stack.back());
	undo_stack.pop_back();
	top.command->Undo(list);
	redo_stack.push_back(std::move(top));
	return true;
}

bool EditHistory::Redo()
{
	if (redo_stack.empty() || list == nullptr)
		return false;
	step top = std::move(redo_stack.back());
	redo_stack.pop_back();
	top.command->Do(list);
	undo_stack.push_back(std::move(top));
	return true;
}

std::string EditHistory::UndoName() const
{
	return undo_stack.empty() ? std::string() : undo_stack.back().command->Name();
}

std::string EditHistory::RedoName() const
{
	return redo_stack.empty() ? std::string() : redo_stack.back().command->Name();
}

std::string EditHistory::UndoLabel() const
{
	std::string name = UndoName();
	return name.empty() ? "Undo" : "Undo " + name;
}

std::string EditHistory::RedoLabel() const
{
	std::string name = RedoName();
	return name.empty() ? "Redo" : "Redo " + name;
}

void EditHistory::Clear()
{
	Drop(&redo_stack);
	Drop(&undo_stack);
	last_version = 0;
	base_version = 0;
}

int64 EditHistory::Version() const
{
	return undo_stack.empty() ? base_version : undo_stack.back().version;
}

void EditHistory::MarkChanged()
{
	last_version++;
	// With no step left, the state's number lives in base_version, where Version() reads it.
	if (undo_stack.empty())
		base_version = last_version;
	else
		undo_stack.back().version = last_version;
}
