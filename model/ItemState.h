// What an edit can change in a timeline item, taken as a value: its band,
// its times, a clip's in-point and sound and an effect's parameter values. Undo and
// redo put an item back into a state taken earlier.
#pragma once

#include <vector>

#include "model/EventComposant.h"

struct parameter_bytes {
	int32 id;
	std::vector<uint8> bytes;

	bool operator==(const parameter_bytes&) const = default;
};

struct item_state {
	int32 kind = KIND_VIDEO1;
	bigtime_t start = 0;
	bigtime_t duration = 0;
	bigtime_t source_begin = 0;               // clips and sounds only
	int32 volume_change = 0;                  // clips and sounds: see EventComposant
	bool mute = false;                        // clips and sounds
	bigtime_t fade_in = 0;                    // sounds only
	bigtime_t fade_out = 0;                   // sounds only
	std::vector<parameter_bytes> parameters;  // effects only, in list order

	bool operator==(const item_state&) const = default;
};

item_state capture_item_state(const EventComposant* item);
// Gives `item` the state. The kind changes only within its family (a clip or
// a sound goes to either video track or the audio track; filter to
// transition is refused): the other fields are read by kind, and an item
// that is not a sound keeps no fades. The parameter list ends up holding exactly the
// state's values, in its order; elements whose id and size match keep their
// buffers.
// Kinds whose items can take each other's states.
inline bool same_item_family(int32 a, int32 b)
{
	return a == b || (item_kind_has_file(a) && item_kind_has_file(b));
}
void apply_item_state(EventComposant* item, const item_state& state);
