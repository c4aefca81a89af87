// Copy, Cut, Paste and Split over the timeline's items, and the commands
// that Delete, Cut, Paste and Split put on the edit's history.
#pragma once

#include <memory>
#include <vector>

#include "model/EditCommand.h"
#include "platform/support/SupportDefs.h"

struct EventComposant;
class EventList;

// Where the items end: the largest start + duration, 0 for no items.
bigtime_t edit_end(const EventList* list);
// Where a render's movie starts: the earliest start of an item (0 for none).
bigtime_t movie_start(const EventList* list);

// The item covers `time` strictly inside: start < time < start + duration.
bool item_is_under(const EventComposant* item, bigtime_t time);

// Deep copies (names, paths, parameters) of the selected items, in list order.
std::vector<EventComposant*> copy_selected_items(const EventList* list);

// New deep copies of `items` on their own bands, moved together so that the
// earliest start falls at `at`: their spacing, lengths, in-points and
// parameters are kept. The copies are selected.
std::vector<EventComposant*> place_copies(const std::vector<EventComposant*>& items, bigtime_t at);

// The second part of `item` cut at `time` (under the item): a copy covering
// [time, end). A clip's in-point moves on by the part cut off; an effect
// keeps its parameters. Null when `time` is not under the item.
EventComposant* split_second_part(const EventComposant* item, bigtime_t time);

// Takes the selected items out of the list; named "Delete" or "Cut" by the
// caller. Null when nothing is selected.
std::unique_ptr<EditCommand> make_remove_selected(const EventList* list, const char* name);

// Adds place_copies(items, at), named "Paste". Null when `items` is empty.
std::unique_ptr<EditCommand> make_paste(const std::vector<EventComposant*>& items, bigtime_t at);

// Cuts every clip and effect under `time` in two, named "Split": the first
// part keeps the item, shortened to end at `time`; the second part is a new
// item. Null when no item is under `time`.
std::unique_ptr<EditCommand> make_split(const EventList* list, bigtime_t time);
