// Heap timeline items for the edit tests, freed with delete_event_item, and
// a one-line picture of a list to compare states with.
#pragma once

#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "model/EventList.h"
#include "model/EventListCopy.h"
#include "model/ItemState.h"
#include "model/parameter_list.h"

namespace edittest {

inline EventComposant* new_clip(int32 kind, bigtime_t start, bigtime_t duration,
	bigtime_t begin = 0, const std::string& path = "/clips/a.mov")
{
	EventComposant* item = new EventComposant;
	memset(static_cast<void*>(item), 0, sizeof(*item));
	item->kind = kind;
	item->start = start;
	item->duration = duration;
	item->path = strdup(path.c_str());
	item->source_begin = begin;
	return item;
}

inline EventComposant* new_effect(int32 kind, bigtime_t start, bigtime_t duration, int32 type = 0,
	const char* name = "Blur")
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

// A stored value of four bytes (an int32 or a float).
template <typename T>
void set_parameter(EventComposant* item, int32 id, T value)
{
	static_assert(sizeof(T) == 4);
	item->parameters->AddItem(make_parameter_list_elem(id, &value, sizeof(value)));
}

// The stored value of `id` read as T; T{} when there is none.
template <typename T>
T parameter_value(const EventComposant* item, int32 id)
{
	T value{};
	for (int32 i = 0; item->parameters != nullptr && i < item->parameters->CountItems(); i++) {
		const parameter_list_elem* elem = item->parameters->ItemAt(i);
		if (elem->id == id && elem->size == sizeof(T))
			memcpy(&value, elem->value, sizeof(T));
	}
	return value;
}

inline int32 parameter(const EventComposant* item, int32 id, int32 missing = -1)
{
	for (int32 i = 0; item->parameters != nullptr && i < item->parameters->CountItems(); i++) {
		const parameter_list_elem* elem = item->parameters->ItemAt(i);
		if (elem->id == id && elem->size == sizeof(int32)) {
			int32 value;
			memcpy(&value, elem->value, sizeof(value));
			return value;
		}
	}
	return missing;
}

// Everything an edit can change, item by item in list order, with the
// items' addresses: undo must give back the same records.
inline std::string picture(const EventList* list, bool withAddresses = true)
{
	std::ostringstream out;
	for (int32 i = 0; i < list->CountItems(); i++) {
		const EventComposant* item = list->ItemAt(i);
		if (withAddresses)
			out << static_cast<const void*>(item) << ' ';
		out << item->kind << ' ' << item->start << '+' << item->duration;
		if (item_kind_has_file(item->kind)) {
			out << " @" << item->source_begin << ' ' << item->path << " v" << item->volume_change
				<< (item->mute ? " muted" : "") << " fades " << item->fade_in << '/' << item->fade_out;
		} else {
			out << ' ' << item->name << '#' << item->effect_type << " {";
			for (const parameter_bytes& value : capture_item_state(item).parameters) {
				out << value.id << ':';
				for (uint8 byte : value.bytes)
					out << int(byte) << '.';
				out << ' ';
			}
			out << '}';
		}
		out << '\n';
	}
	return out.str();
}

// Empty when every item is whole: no null or repeated records, a known kind,
// a clip's path, an effect's name and parameters with distinct ids, a
// length that is not negative.
inline std::string list_fault(const EventList* list)
{
	std::set<const EventComposant*> seen;
	for (int32 i = 0; i < list->CountItems(); i++) {
		const EventComposant* item = list->ItemAt(i);
		std::string at = "item " + std::to_string(i) + ": ";
		if (item == nullptr)
			return at + "null";
		if (!seen.insert(item).second)
			return at + "listed twice";
		if (item->kind < KIND_VIDEO1 || item->kind > kLastItemKind)
			return at + "unknown kind";
		if (item->duration < 0)
			return at + "negative length";
		if (item->fade_in < 0 || item->fade_out < 0)
			return at + "negative fade";
		if (item_kind_has_file(item->kind)) {
			if (item->path == nullptr)
				return at + "clip without a path";
			continue;
		}
		if (item->name == nullptr || item->parameters == nullptr)
			return at + "effect without a name or parameters";
		std::set<int32> ids;
		for (int32 j = 0; j < item->parameters->CountItems(); j++) {
			const parameter_list_elem* elem = item->parameters->ItemAt(j);
			if (elem == nullptr || (elem->size > 0 && elem->value == nullptr))
				return at + "broken parameter";
			if (!ids.insert(elem->id).second)
				return at + "parameter id repeated";
		}
	}
	return "";
}

// A list on the stack that frees the items left in it.
struct OwnedList {
	EventList list;
	~OwnedList() { Clear(); }
	void Clear()
	{
		for (int32 i = 0; i < list.CountItems(); i++)
			delete_event_item(list.ItemAt(i));
		list.MakeEmpty();
	}
	// Appends in the order given, as a loaded project lists its items.
	void Add(EventComposant* item) { list.BList::AddItem(item, list.CountItems()); }
};

}  // namespace edittest
