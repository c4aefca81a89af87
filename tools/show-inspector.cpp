// Shows the inspector for one hand-made item, for looking at it on a
// display: `kestrel-show-inspector clip`, `... filter TYPE [ID=VALUE...]`,
// `... transition TYPE [ID=VALUE...]`. Runs until the window system ends it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "model/EffectCatalogue.h"
#include "model/EventComposant.h"
#include "model/parameter_list.h"
#include "platform/interface/Application.h"
#include "ui/PopUpWin.h"

int main(int argc, char** argv)
{
	std::string what = argc > 1 ? argv[1] : "clip";
	BApplication app("application/x-vnd.kestrel-show-inspector");
	EventComposant item{};
	item.start = 2000000;
	item.duration = 12500000;
	if (what == "clip") {
		item.kind = KIND_VIDEO1;
		item.path = strdup("/home/user/clips/beach.mov");
		item.source_begin = 500000;
	} else if (what == "filter" || what == "transition") {
		item.kind = what == "filter" ? KIND_FILTER : KIND_TRANSITION;
		item.effect_type = argc > 2 ? atoi(argv[2]) : 0;
		const effect_catalogue_entry* entry = item.kind == KIND_FILTER ? filter_entry(item.effect_type)
																	   : transition_entry(item.effect_type);
		item.name = strdup(entry != nullptr ? entry->name : "?");
		item.parameters = new parameter_list;
		// Stored values, as ID=VALUE (a float for sliders, ID=#N for a menu).
		for (int i = 3; i < argc; i++) {
			int id = atoi(argv[i]);
			const char* value = strchr(argv[i], '=');
			if (value == nullptr)
				continue;
			if (value[1] == '#') {
				int32 n = atoi(value + 2);
				item.parameters->AddItem(make_parameter_list_elem(id, &n, 4));
			} else {
				float f = float(atof(value + 1));
				item.parameters->AddItem(make_parameter_list_elem(id, &f, 4));
			}
		}
	} else {
		fprintf(stderr, "usage: kestrel-show-inspector clip | filter TYPE | transition TYPE [ID=VALUE...]\n");
		return 2;
	}
	PopUpWin* inspector = new PopUpWin();
	inspector->Lock();
	inspector->Adjust(&item);
	inspector->Unlock();
	inspector->Show();
	app.Run();
	return 0;
}
