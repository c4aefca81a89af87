// Starts the editor with a small edit already on the timeline (two clips on
// the first track, a filter and a transition), for trying the edit keys on a
// display: select, Delete, Ctrl+Z, Ctrl+C, a click on the ruler, Ctrl+V, S.
#include <cstring>
#include <memory>
#include <vector>

#include "app/DrawApp.h"
#include "model/EffectCatalogue.h"
#include "model/EventList.h"
#include "model/parameter_list.h"
#include "resources/KestrelResources.h"
#include "ui/TimeView.h"
#include "ui/TimeWin.h"

namespace {
EventComposant* new_item(int32 kind, bigtime_t start, bigtime_t duration)
{
	EventComposant* item = new EventComposant;
	memset(static_cast<void*>(item), 0, sizeof(*item));
	item->kind = kind;
	item->start = start;
	item->duration = duration;
	return item;
}

EventComposant* clip(const char* path, bigtime_t start, bigtime_t duration)
{
	EventComposant* item = new_item(KIND_VIDEO1, start, duration);
	item->path = strdup(path);
	return item;
}

EventComposant* effect(int32 kind, int32 type, bigtime_t start, bigtime_t duration)
{
	EventComposant* item = new_item(kind, start, duration);
	const effect_catalogue_entry* entry = kind == KIND_FILTER ? filter_entry(type) : transition_entry(type);
	item->effect_type = type;
	item->name = strdup(entry != nullptr ? entry->name : "?");
	item->parameters = new parameter_list;
	return item;
}
}  // namespace

int main()
{
	install_kestrel_resources();
	DrawApp* app = new DrawApp();
	TimeView* view = app->time_window->time_view;
	if (view->LockLooper()) {
		// The starting edit, not a step to undo.
		EventList* items = new EventList;
		for (EventComposant* item : {clip("/clips/beach.mov", 1000000, 6000000),
				 clip("/clips/harbour.mov", 9000000, 5000000),
				 effect(KIND_FILTER, 1, 2000000, 4000000), effect(KIND_TRANSITION, 6, 9000000, 3000000)})
			items->AddItem(item);
		view->ReplaceItems(items);
		view->UnlockLooper();
	}
	app->Run();
	delete app;
	return 0;
}
