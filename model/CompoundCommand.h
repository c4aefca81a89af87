// Several commands as one step: done in order, undone in reverse order.
#pragma once

#include <memory>
#include <vector>

#include "model/EditCommand.h"

class CompoundCommand : public EditCommand {
public:
	explicit CompoundCommand(std::string name) : EditCommand(std::move(name)) {}

	// Null commands are skipped.
	void Add(std::unique_ptr<EditCommand> command);
	bool IsEmpty() const { return parts.empty(); }

	void Do(EventList* list) override;
	void Undo(EventList* list) override;
	void HeldItems(std::vector<EventComposant*>* items) const override;

private:
	std::vector<std::unique_ptr<EditCommand>> parts;
};
