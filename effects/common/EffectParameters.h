// Parameters of the effect nodes: each row of a kind's description bound to
// the node's 32-bit member that holds its value, for setting and reading
// values. Filters and transitions share it.
#pragma once

#include <cstddef>

#include "effects/common/EffectDescription.h"
#include "platform/support/SupportDefs.h"

// One parameter of a node: its row of the kind's description (id, range or
// items, how its value is read back) and the node's 32-bit member that holds
// its value. Continuous values travel as 32-bit floats, discrete ones as
// 32-bit integers.
struct effect_parameter {
	const parameter_description* description;
	void* member;     // an int32 or uint32 of the node
};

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
