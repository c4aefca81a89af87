/*
 * Makes deep copies of timeline items and whole lists, and frees them again. EventList frees none
 * of its items, so a copied list has to end in delete_event_list, which share_event_list arranges
 * for shared ones. Texts are allocated with strdup and released with free, while records and lists
 * use new and delete.
 */
#include "model/EventListCopy.h"

#include <cstdlib>
#include <cstring>

#include "model/EventList.h"
#include "model/parameter_list.h"

namespace {
char* copy_text(const char* text)
{
	return text != nullptr ? strdup(text) : nullptr;
}

parameter_list* copy_parameters(const parameter_list* list)
{
	if (list == nullptr)
		return nullptr;
	parameter_list* copy = new parameter_list;
	for (int32 i = 0; i < list->CountItems(); i++) {
		const parameter_list_elem* elem = list->ItemAt(i);
		if (elem != nullptr)
			copy->BList::AddItem(make_parameter_list_elem(elem->id, elem->value, elem->size));
	}
	return copy;
}
}  // namespace

EventComposant* copy_event_item(const EventComposant* item)
{
	if (item == nullptr)
		return nullptr;
	EventComposant* copy = new EventComposant;
	// Takes over all plain fields, `effect_type` included; the pointers still belong to the
	// original until the lines below replace them.
	memcpy(static_cast<void*>(copy), item, sizeof(*copy));
	copy->name = copy_text(item->name);
	if (item_has_file(item))
		copy->path = copy_text(item->path);
	else
		copy->parameters = copy_parameters(item->parameters);
	return copy;
}

void delete_event_item(EventComposant* item)
{
	if (item == nullptr)
		return;
	free(item->name);
	// `kind` decides which union member is read, so it must still match what the item was filled
	// with.
	if (item_has_file(item)) {
		free(item->path);
	} else if (item->parameters != nullptr) {
		for (int32 i = 0; i < item->parameters->CountItems(); i++)
			free_parameter_list_elem(item->parameters->ItemAt(i));
		delete item->parameters;
	}
	delete item;
}

EventList* copy_event_list(const EventList* list)
{
	EventList* copy = new EventList;
	if (list != nullptr)
		copy->SetMutedTracks(list->MutedTracks());
	for (int32 i = 0; list != nullptr && i < list->CountItems(); i++) {
		// Appended, not sorted in: the copy keeps the list's own order.
		copy->BList::AddItem(copy_event_item(list->ItemAt(i)), copy->CountItems());
	}
	return copy;
}

void delete_event_list(EventList* list)
{
	if (list == nullptr)
		return;
	for (int32 i = 0; i < list->CountItems(); i++)
		delete_event_item(list->ItemAt(i));
	delete list;
}

std::shared_ptr<const EventList> share_event_list(EventList* list)
{
	// The custom deleter frees the items too, where a plain delete would free just the list. It
	// also runs for a null list, which delete_event_list ignores.
	return std::shared_ptr<const EventList>(list,
		[](const EventList* owned) { delete_event_list(const_cast<EventList*>(owned)); });
}

std::shared_ptr<const EventList> snapshot_event_list(const EventList* list)
{
	return share_event_list(copy_event_list(list));
}
