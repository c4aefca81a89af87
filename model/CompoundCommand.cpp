/*
 * Runs its parts as one command and passes each call on to them.
 */
#include "model/CompoundCommand.h"

void CompoundCommand::Add(std::unique_ptr<EditCommand> command)
{
	if (command != nullptr)
		parts.push_back(std::move(command));
}

void CompoundCommand::Do(EventList* list)
{
	for (auto& part : parts)
		part->Do(list);
}

void CompoundCommand::Undo(EventList* list)
{
	// Later parts may build on earlier ones, so they are undone first.
	for (auto part = parts.rbegin(); part != parts.rend(); ++part)
		(*part)->Undo(list);
}

void CompoundCommand::HeldItems(std::vector<EventComposant*>* items) const
{
	for (const auto& part : parts)
		part->HeldItems(items);
}
