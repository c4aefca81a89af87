/*
 * Sorts items by start time on insertion, using a linear search over BList.
 */
#include "model/EventList.h"

EventList::EventList()
	: BList(1)
{
}

EventList::~EventList() = default;

bool EventList::AddItem(EventComposant* item)
{
	if (item == nullptr)
		return false;
	const int32 count = CountItems();
	int32 index = 0;
	while (index < count) {
		const EventComposant* stored = ItemAt(index);
		// A new item starting at 500 goes before one already stored at 500.
		if (stored == nullptr || item->start <= stored->start)
			break;
		index++;
	}
	return BList::AddItem(item, index);
}

EventComposant* EventList::ItemAt(int32 index) const
{
	return static_cast<EventComposant*>(BList::ItemAt(index));
}
