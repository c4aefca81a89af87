// Parameters of the effect nodes: a table per kind that describes each
// parameter (for building the web) and binds it to the node's 32-bit member
// (for setting and reading values). Filters and transitions share it.
#pragma once

#include <cstddef>

#include "effects/common/EffectDescription.h"
#include "platform/support/SupportDefs.h"

// One parameter of an effect: its id, name and kind label in the web, its
// range (continuous) or items (discrete), and the node member that holds it.
// Continuous values travel as 32-bit floats, discrete ones as 32-bit
// integers; every value is kept in a 32-bit integer member.
struct effect_parameter {
	int32 id;
	const char* name;
	const char* kind;
	bool discrete;
	bool is_signed;   // how the member is read back (continuous only)
	float minimum;    // continuous only
	float maximum;    // continuous only
	const effect_parameter_item* items;  // discrete only
	int32 item_count;                     // discrete only
	void* member;     // an int32 or uint32 of the node
};

// Helpers for writing the tables.
inline effect_parameter continuous_parameter(int32 id, const char* name, const char* kind,
	float minimum, float maximum, int32* member)
{
	return {id, name, kind, false, true, minimum, maximum, nullptr, 0, member};
}

inline effect_parameter continuous_parameter(int32 id, const char* name, const char* kind,
	float minimum, float maximum, uint32* member)
{
	return {id, name, kind, false, false, minimum, maximum, nullptr, 0, member};
}

template <size_t N>
effect_parameter discrete_parameter(int32 id, const char* name, const char* kind,
	const effect_parameter_item (&items)[N], void* member)
{
	return {id, name, kind, true, true, 0.0f, 0.0f, items, int32(N), member};
}

// The entry for `id`, or null when the kind has no such parameter.
const effect_parameter* find_effect_parameter(const effect_parameter* table, size_t count, int32 id);

// A float truncated toward zero into a 32-bit member: NaN gives 0, values
// beyond the member's range give its nearest end (so a negative value in an
// unsigned member gives 0). Returns the member's new bits.
int32 truncate_parameter_value(float value, bool is_signed);

// The plain way of setting: stores the value of parameter `id` (a float for
// a continuous parameter, truncated; an int32 for a discrete one) into its
// member and returns true with the stored 32 bits in `stored`. Returns false,
// changing nothing, for an id the table does not have or a null `value`.
// Neither the size nor the range is looked at.
bool store_parameter_value(const effect_parameter* table, size_t count, int32 id,
	const void* value, int32* stored);

// Reads parameter `id` back: a float for a continuous parameter (from the
// signed or unsigned member), an int32 for a discrete one; sets `size` to 4.
// B_BAD_VALUE for an id the table does not have, or when `*size` (the room
// at `value`) is under 4 bytes; nothing is written then.
status_t read_parameter_value(const effect_parameter* table, size_t count, int32 id,
	void* value, size_t* size);
