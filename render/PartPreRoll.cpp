#include "render/PartPreRoll.h"

#include <cstring>

#include "effects/common/EffectDescription.h"
#include "effects/filters/FilterDescription.h"
#include "model/EffectCatalogue.h"
#include "model/EventList.h"
#include "render/ItemFields.h"
#include "render/OutputTiming.h"

bool
keeps_earlier_frames(const EventComposant* item)
{
	// Every transition counts its frames and some draw from a sequence;
	// they are short, so they always run whole.
	if (item->kind == KIND_TRANSITION)
		return true;
	if (item->kind != KIND_FILTER)
		return false;
	const effect_catalogue_entry* entry = filter_entry(item->effect_type);
	if (entry == nullptr || entry->filter == nullptr)
		return false;
	if (entry->filter->reach == REACH_EARLIER_FRAMES)
		return true;
	// A randomize switch draws from the node's sequence at every frame.
	const effect_description& effect = entry->filter->effect;
	for (int32 i = 0; i < effect.count; i++) {
		if (effect.parameters[i].kind != nullptr
			&& strcmp(effect.parameters[i].kind, "Randomize") == 0)
			return true;
	}
	return false;
}

int64
preroll_first(const EventList* list, const OutputTiming& timing, int64 first)
{
	int64 from = first;
	for (bool moved = true; moved;) {
		moved = false;
		for (int32 i = 0; i < list->CountItems(); i++) {
			const EventComposant* item = list->ItemAt(i);
			if (!keeps_earlier_frames(item))
				continue;
			int64 start = timing.FramesBefore(item->start);
			int64 end = timing.FramesBefore(item_end(item));
			// A filter comes last in the chain: only its own written frames
			// need its past. A transition may feed such a filter, so it runs
			// whole wherever its frames are rendered.
			int64 matters = item->kind == KIND_FILTER ? first : from;
			if (start < from && end > matters) {
				from = start;
				moved = true;
			}
		}
	}
	return from;
}
