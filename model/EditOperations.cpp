/*
 * Measures the timeline and prepares copies and commands for editing it, while the list itself is
 * only read here. Copies are made by copy_event_item, so each has its own texts and parameters,
 * and whoever receives them takes over freeing them. Paste builds on place_copies, Split on
 * split_second_part, which asks item_is_under first. With nothing to do the make functions return
 * null, which EditHistory::Do ignores, so no empty step is recorded.
 */
#include "model/EditOperations.h"

#include <algorithm>
#include <limits>

#include "model/ChangeItemsCommand.h"
#include "model/CompoundCommand.h"
#include "model/EventList.h"
#include "model/EventListCopy.h"
#include "model/ItemSetCommand.h"

namespace {

// A sum that overflows is held at the limit of bigtime_t instead of wrapping: a start 5 below the
// maximum with duration 10 ends at the maximum.
bigtime_t end_of(const EventComposant* item)
{
	bigtime_t end;
	if (__builtin_add_overflow(item->start, item->duration, &end))
		return item->duration > 0 ? std::numeric_limits<bigtime_t>::max()
								  : std::numeric_limits<bigtime_t>::min();
	return end;
}

}  // namespace

bigtime_t movie_start(const EventList* list)
{
	// Tells "no item yet" from a start of 0. Without it, items starting at 5 s and 8 s would give
	// 0 instead of 5 s.
	bool any = false;
	bigtime_t start = 0;
	for (int32 i = 0; list != nullptr && i < list->CountItems(); i++) {
		if (const EventComposant* item = list->ItemAt(i)) {
			start = any ? std::min(start, item->start) : item->start;
			any = true;
		}
	}
	return start;
}

bigtime_t edit_end(const EventList* list)
{
	bigtime_t end = 0;
	for (int32 i = 0; list != nullptr && i < list->CountItems(); i++) {
		if (const EventComposant* item = list->ItemAt(i))
			end = std::max(end, end_of(item));
	}
	return end;
}

bool item_is_under(const EventComposant* item, bigtime_t time)
{
	// Both bounds are strict, so a cut leaves neither part with zero length.
	return item != nullptr && item->start < time && time < end_of(item);
}

std::vector<EventComposant*> copy_selected_items(const EventList* list)
{
	std::vector<EventComposant*> copies;
	for (int32 i = 0; list != nullptr && i < list->CountItems(); i++) {
		const EventComposant* item = list->ItemAt(i);
		if (item != nullptr && item->selected)
			copies.push_back(copy_event_item(item));
	}
	return copies;
}

std::vector<EventComposant*> place_copies(const std::vector<EventComposant*>& items, bigtime_t at)
{
	std::vector<EventComposant*> copies;
	if (items.empty())
		return copies;
	bigtime_t earliest = items.front()->start;
	for (const EventComposant* item : items)
		earliest = std::min(earliest, item->start);
	for (const EventComposant* item : items) {
		EventComposant* copy = copy_event_item(item);
		// Items at 4 s and 6 s pasted at 10 s land at 10 s and 12 s.
		copy->start = at + (item->start - earliest);
		copy->selected = true;
		copies.push_back(copy);
	}
	return copies;
}

// For a clip at 2 s lasting 6 s with in-point 1 s, a cut at 5 s gives a second part at 5 s lasting
// 3 s with in-point 4 s. The copy keeps the item's selection mark and its fade-out.
EventComposant* split_second_part(const EventComposant* item, bigtime_t time)
{
	if (!item_is_under(item, time))
		return nullptr;
	EventComposant* second = copy_event_item(item);
	const bigtime_t cut = time - item->start;
	second->start = time;
	second->duration = end_of(item) - time;
	// `source_begin` shares its storage with `parameters`, so adding to it for an effect would
	// corrupt the pointer to its parameters.
	if (item_kind_has_file(item->kind))
		second->source_begin = item->source_begin + cut;
	// The sound goes on across the cut: no fade there.
	second->fade_in = 0;
	return second;
}

std::unique_ptr<EditCommand> make_remove_selected(const EventList* list, const char* name)
{
	std::vector<EventComposant*> selected;
	for (int32 i = 0; list != nullptr && i < list->CountItems(); i++) {
		EventComposant* item = list->ItemAt(i);
		if (item != nullptr && item->selected)
			selected.push_back(item);
	}
	if (selected.empty())
		return nullptr;
	return std::make_unique<RemoveItemsCommand>(name, std::move(selected));
}

std::unique_ptr<EditCommand> make_paste(const std::vector<EventComposant*>& items, bigtime_t at)
{
	if (items.empty())
		return nullptr;
	return std::make_unique<AddItemsCommand>("Paste", place_copies(items, at));
}

std::unique_ptr<EditCommand> make_split(const EventList* list, bigtime_t time)
{
	std::vector<ChangeItemsCommand::change> firsts;
	std::vector<EventComposant*> seconds;
	for (int32 i = 0; list != nullptr && i < list->CountItems(); i++) {
		EventComposant* item = list->ItemAt(i);
		EventComposant* second = split_second_part(item, time);
		if (second == nullptr)
			continue;
		// Only the shortened state is noted here; the item stays as it is until the command is
		// done. In the example above, the first part's duration becomes 3 s.
		item_state before = capture_item_state(item);
		item_state after = before;
		after.duration = time - item->start;
		after.fade_out = 0;
		firsts.push_back({item, std::move(before), std::move(after)});
		seconds.push_back(second);
	}
	if (seconds.empty())
		return nullptr;
	// Both changes go into one compound, so a single undo takes back the whole split, however many
	// items were cut.
	auto split = std::make_unique<CompoundCommand>("Split");
	split->Add(std::make_unique<ChangeItemsCommand>("Split", std::move(firsts)));
	split->Add(std::make_unique<AddItemsCommand>("Split", std::move(seconds)));
	return split;
}
