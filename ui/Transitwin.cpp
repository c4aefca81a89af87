/*
 * Creates the list first so that base window and `list_view` share it.
 */
#include "ui/Transitwin.h"

Transitwin::Transitwin() : Transitwin(new TransitListView(BRect(0, 0, 145, 249), "List")) {}

Transitwin::Transitwin(TransitListView* list) : EffectWindow(kTransitionBox, list), list_view(list) {}
