/*
 * Moves a fixed set of items in and out of the list, with in_list recording who owns them. Do and
 * Undo must alternate, since the destructor frees the items whenever the flag is false.
 */
#include "model/ItemSetCommand.h"

#include "model/EventList.h"
#include "model/EventListCopy.h"

ItemSetCommand::ItemSetCommand(std::string name, std::vector<EventComposant*> items, bool inList)
	: EditCommand(std::move(name)), items(std::move(items)), in_list(inList)
{
}

ItemSetCommand::~ItemSetCommand()
{
	if (in_list)
		return;
	for (EventComposant* item : items)
		delete_event_item(item);
}

void ItemSetCommand::HeldItems(std::vector<EventComposant*>* held) const
{
	if (!in_list)
		held->insert(held->end(), items.begin(), items.end());
}

void ItemSetCommand::Insert(EventList* list)
{
	for (EventComposant* item : items)
		list->AddItem(item);
	in_list = true;
}

void ItemSetCommand::Withdraw(EventList* list)
{
	for (auto item = items.rbegin(); item != items.rend(); ++item)
		list->RemoveItem(*item);
	in_list = false;
}

void ItemSetCommand::Extract(EventList* list)
{
	// Items that were not in the list are the caller's, not ours to free.
	std::vector<EventComposant*> found;
	indices.clear();
	for (EventComposant* item : items) {
		int32 index = list->IndexOf(item);
		if (index < 0)
			continue;
		list->RemoveItem(index);
		found.push_back(item);
		// The index counts after earlier removals: taking B and D from A B C D records 1 and 2.
		// Restore therefore runs backwards, D at 2 and then B at 1.
		indices.push_back(index);
	}
	items = std::move(found);
	in_list = false;
}

void ItemSetCommand::Restore(EventList* list)
{
	for (size_t i = items.size(); i-- > 0;)
		list->BList::AddItem(items[i], indices[i]);
	in_list = true;
}
