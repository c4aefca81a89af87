// An effect item's parameter values: at most one element per parameter id,
// each holding the latest value the effect node reported. The list holds
// pointers only and frees none of them.
#pragma once

#include "platform/support/List.h"

struct parameter_list_elem {
	int32 id;      // the parameter's id in the effect node's web
	void* value;   // malloc'd buffer with the value as the node reports it
	uint32 size;   // bytes in `value`
};

// A new element holding a malloc'd copy of `size` bytes of `value`.
parameter_list_elem* make_parameter_list_elem(int32 id, const void* value, uint32 size);
// Frees an element and its value buffer.
void free_parameter_list_elem(parameter_list_elem* elem);

class parameter_list : public BList {
public:
	parameter_list();
	~parameter_list() override;

	// Adds `elem`, or, when an element with the same id is stored already,
	// copies the new value over the stored one (at most the stored size and
	// at most the new size), frees `elem` with its value buffer and keeps
	// the stored element. Always true.
	bool AddItem(parameter_list_elem* elem);
	parameter_list_elem* ItemAt(int32 index) const;
};
