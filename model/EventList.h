// The timeline's items, kept in start order as far as AddItem puts them.
// Holds pointers only: neither removing an item nor destroying the list
// frees an item.
#pragma once

#include "model/EventComposant.h"
#include "platform/support/List.h"

class EventList : public BList {
public:
	EventList();
	~EventList() override;

	// Inserts `item` before the first stored item whose start is not below
	// its own (at the end if there is none). Returns the insertion result;
	// false for a null item, which is not stored.
	virtual bool AddItem(EventComposant* item);
	// The item at `index`, or null when the index is out of range.
	virtual EventComposant* ItemAt(int32 index) const;
};
