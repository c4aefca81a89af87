// Small timelines for the shell's tests, built from heap items that
// delete_event_item frees.
#pragma once

#include <cstring>
#include <string>

#include "model/EventList.h"
#include "model/EventListCopy.h"
#include "model/parameter_list.h"

inline EventComposant* make_clip(int32 kind, bigtime_t start, bigtime_t duration,
	bigtime_t begin, const std::string& path)
{
	EventComposant* item = new EventComposant;
	// The zero fill covers the fields that are not set below, so a clip's parameters pointer stays
	// null, the case parameter_value tests for.
	memset(static_cast<void*>(item), 0, sizeof(*item));
	item->kind = kind;
	item->start = start;
	item->duration = duration;
	// The item gets its own heap copy, so the caller's string may go away first.
	item->path = strdup(path.c_str());
	item->source_begin = begin;
	return item;
}

inline EventComposant* make_effect(int32 kind, bigtime_t start, bigtime_t duration, int32 type,
	const char* name)
{
	EventComposant* item = new EventComposant;
	memset(static_cast<void*>(item), 0, sizeof(*item));
	item->kind = kind;
	item->start = start;
	item->duration = duration;
	item->effect_type = type;
	item->name = strdup(name);
	item->parameters = new parameter_list;
	return item;
}

template <typename T>
void add_parameter(EventComposant* item, int32 id, T value)
{
	// Four bytes are copied from the value, so a wider type such as bigtime_t is refused at
	// compile time instead of being cut short.
	static_assert(sizeof(T) == 4);
	item->parameters->AddItem(make_parameter_list_elem(id, &value, 4));
}

template <typename T>
T parameter_value(const EventComposant* item, int32 id)
{
	// Zero is the answer when the list is null or the id is absent. The loop does not stop at a
	// match, so the last of several equal ids wins.
	T value{};
	for (int32 i = 0; item->parameters != nullptr && i < item->parameters->CountItems(); i++) {
		parameter_list_elem* elem = item->parameters->ItemAt(i);
		if (elem->id == id)
			memcpy(&value, elem->value, 4);
	}
	return value;
}

// Owns the items of a list on the stack.
struct OwnedItems {
	EventList list;
	~OwnedItems() { Clear(); }
	void Clear()
	{
		for (int32 i = 0; i < list.CountItems(); i++)
			delete_event_item(list.ItemAt(i));
		// Emptying the list after the frees lets the destructor run after an explicit Clear
		// without freeing the items twice.
		list.MakeEmpty();
	}
	void Add(EventComposant* item) { list.BList::AddItem(item, list.CountItems()); }
};
