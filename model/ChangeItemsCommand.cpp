/*
 * Changes items in place by applying whole captured states, so the list argument of Do and Undo is
 * unused and the item pointers must stay valid. ItemChangeRecorder captures states before a
 * gesture and pairs them with those found at Finish to build the command.
 */
#include "model/ChangeItemsCommand.h"

#include <algorithm>

ChangeItemsCommand::ChangeItemsCommand(std::string name, std::vector<change> changes)
	: EditCommand(std::move(name))
{
	for (change& c : changes) {
		if (c.item != nullptr && !(c.before == c.after))
			this->changes.push_back(std::move(c));
	}
}

void ChangeItemsCommand::Do(EventList*)
{
	for (const change& c : changes)
		apply_item_state(c.item, c.after);
}

void ChangeItemsCommand::Undo(EventList*)
{
	// Backwards, so that an item listed twice would end with its earliest state.
	for (auto c = changes.rbegin(); c != changes.rend(); ++c)
		apply_item_state(c->item, c->before);
}

bool ChangeItemsCommand::Absorb(const EditCommand& next)
{
	const ChangeItemsCommand* other = dynamic_cast<const ChangeItemsCommand*>(&next);
	if (other == nullptr || merge_key == 0 || other->merge_key != merge_key
		|| other->Name() != Name())
		return false;
	// An item first changed by `next` joins with its state from before it;
	// one changed before keeps its first state.
	for (const change& c : other->changes) {
		// A drag from 10 to 20 followed by one from 20 to 35 becomes a single change from 10 to
		// 35.
		auto known = std::find_if(changes.begin(), changes.end(),
			[&](const change& mine) { return mine.item == c.item; });
		if (known != changes.end())
			known->after = c.after;
		else
			changes.push_back(c);
	}
	return true;
}

bool ChangeItemsCommand::ChangesNothing() const
{
	// Needed after Absorb: 10 to 20 joined with 20 to 10 stays in the list as 10 to 10.
	return std::all_of(changes.begin(), changes.end(),
		[](const change& c) { return c.before == c.after; });
}

ItemChangeRecorder::ItemChangeRecorder(const std::vector<EventComposant*>& items)
{
	for (EventComposant* item : items) {
		if (item != nullptr)
			before.emplace_back(item, capture_item_state(item));
	}
}

void ItemChangeRecorder::Forget(const EventComposant* item)
{
	before.erase(std::remove_if(before.begin(), before.end(),
					 [item](const auto& entry) { return entry.first == item; }),
		before.end());
}

std::unique_ptr<ChangeItemsCommand> ItemChangeRecorder::Finish(std::string name)
{
	std::vector<ChangeItemsCommand::change> changes;
	for (auto& [item, state] : before)
		changes.push_back({item, std::move(state), capture_item_state(item)});
	// The moved-from states are dropped, which also ends IsRecording.
	before.clear();
	auto command = std::make_unique<ChangeItemsCommand>(std::move(name), std::move(changes));
	if (command->IsEmpty())
		return nullptr;
	return command;
}
