// Deep copies of timeline items: a render works on a copy of the edit taken
// when it starts, so the user can go on editing the live list meanwhile.
#pragma once

#include <memory>

#include "model/EventComposant.h"

class EventList;

// A new item with its own copies of the name, the path and the parameter
// list (every value buffer copied).
EventComposant* copy_event_item(const EventComposant* item);
// Frees an item made by copy_event_item or the project loader, with its
// strings and parameter list.
void delete_event_item(EventComposant* item);

// A new list holding copies of every item of `list`, in the same order.
EventList* copy_event_list(const EventList* list);
// Frees every item of the list (as delete_event_item), then the list.
void delete_event_list(EventList* list);
// Takes `list` as a read-only snapshot, freed (items and all) with the last
// holder: renders and previews share one instead of copying it each.
std::shared_ptr<const EventList> share_event_list(EventList* list);
// A read-only snapshot holding copies of `list`'s items.
std::shared_ptr<const EventList> snapshot_event_list(const EventList* list);
