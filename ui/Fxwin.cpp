/*
 * Makes the filter list first, since the base window's constructor needs it.
 */
#include "ui/Fxwin.h"

Fxwin::Fxwin() : Fxwin(new FxListView(BRect(0, 0, 145, 249), "List")) {}

Fxwin::Fxwin(FxListView* list) : EffectWindow(kFilterBox, list), list_view(list) {}
