// The menu of a timeline item under a right click: Copy, Cut, Delete, Split
// (where the menu opened), Inspector.
#pragma once

#include "model/EventComposant.h"
#include "platform/interface/Point.h"

class BView;

// Opens the menu at view point `where` of the timeline `view`, for `item`;
// Split cuts at `time`. The chosen command goes to the view (Inspector to the
// application).
void show_item_menu(BView* view, EventComposant* item, BPoint where, bigtime_t time);
