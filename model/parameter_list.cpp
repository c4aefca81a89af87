/*
 * Keeps at most one element per parameter id by overwriting a stored value in place, so the stored
 * element and its buffer keep their addresses across updates. The two helpers at the end pair
 * malloc with free and new with delete, and elements must be made and freed through them. The
 * destructor frees no element, so the owner has to do that first.
 */
#include "model/parameter_list.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

parameter_list::parameter_list()
	: BList(1)
{
}

parameter_list::~parameter_list() = default;

bool parameter_list::AddItem(parameter_list_elem* elem)
{
	if (elem == nullptr)
		return true;
	const int32 count = CountItems();
	for (int32 i = 0; i < count; i++) {
		parameter_list_elem* stored = ItemAt(i);
		if (stored == nullptr || stored->id != elem->id)
			continue;
		// The stored buffer does not grow: with 4 bytes stored and 8 new ones, only the first 4
		// are copied.
		const uint32 bytes = std::min(stored->size, elem->size);
		if (bytes > 0 && stored->value != nullptr && elem->value != nullptr)
			memcpy(stored->value, elem->value, bytes);
		free_parameter_list_elem(elem);
		return true;
	}
	BList::AddItem(elem);
	return true;
}

parameter_list_elem* parameter_list::ItemAt(int32 index) const
{
	return static_cast<parameter_list_elem*>(BList::ItemAt(index));
}

parameter_list_elem* make_parameter_list_elem(int32 id, const void* value, uint32 size)
{
	parameter_list_elem* elem = new parameter_list_elem{id, nullptr, size};
	if (size > 0) {
		elem->value = malloc(size);
		if (elem->value != nullptr && value != nullptr)
			memcpy(elem->value, value, size);
		else if (elem->value != nullptr)
			memset(elem->value, 0, size);
		else
			elem->size = 0;
	}
	return elem;
}

void free_parameter_list_elem(parameter_list_elem* elem)
{
	if (elem == nullptr)
		return;
	free(elem->value);
	delete elem;
}
