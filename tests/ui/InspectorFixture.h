// An application that records what the inspector posts to it, an inspector
// window per test, and timeline items made by hand.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "model/EffectCatalogue.h"
#include "model/EventComposant.h"
#include "model/parameter_list.h"
#include "platform/app/Message.h"
#include "platform/interface/Application.h"
#include "platform/interface/InterfaceTesting.h"
#include "platform/interface/Menu.h"
#include "platform/interface/MenuField.h"
#include "platform/interface/ParameterControls.h"
#include "platform/media/MediaNode.h"
#include "platform/media/MediaRoster.h"
#include "platform/media/ParameterWeb.h"
#include "ui/ItemTime.h"
#include "ui/PopUpWin.h"

using namespace interface_testing;

// The inspector's control for a parameter id, or null.
inline BView* inspector_control(PopUpWin* inspector, int32 id)
{
	// The view may be null, in which case the loop does not run and the result is null. Children
	// that are neither sliders nor menu fields fail both casts and are passed over.
	BView* view = inspector->parameter_view;
	for (int32 i = 0; view != nullptr && i < view->CountChildren(); i++) {
		BView* child = view->ChildAt(i);
		if (auto* slider = dynamic_cast<ParameterSlider*>(child); slider && slider->Parameter()->ID() == id)
			return child;
		if (auto* field = dynamic_cast<ParameterMenuField*>(child); field && field->Parameter()->ID() == id)
			return child;
	}
	return nullptr;
}

// Keeps only the code of each message, in order of arrival. Messages are not passed on to
// BApplication, so they have no further effect.
class InspectorTestApp : public BApplication {
public:
	InspectorTestApp() : BApplication("application/x-vnd.kestrel-inspector-test") {}
	void MessageReceived(BMessage* message) override { codes.push_back(message->what); }
	int Count(uint32 what) const
	{
		int n = 0;
		for (uint32 code : codes)
			n += code == what;
		return n;
	}
	std::vector<uint32> codes;
};

// One application serves the whole suite, while each test gets a new inspector and an empty list
// of codes. Items made by Clip and Effect belong to the fixture and live until TearDown, so tests
// must not free them.
class InspectorTest : public ::testing::Test {
protected:
	static void SetUpTestSuite()
	{
		app = new InspectorTestApp;
		app->Launch();
	}
	static void TearDownTestSuite()
	{
		delete app;
		app = nullptr;
	}
	void SetUp() override
	{
		app->codes.clear();
		inspector = new PopUpWin();
	}
	void TearDown() override
	{
		// The inspector goes first and the remaining events are handled before the items are
		// freed, since it may still refer to the item it was last given.
		inspector->Lock();
		inspector->Quit();
		process_gui_events();
		for (EventComposant* item : items) {
			// Mirrors what the two makers allocate: an effect has a name and a parameter list with
			// its elements, a clip only a path. The kind decides which, so a test must not turn a
			// clip into an effect or the reverse.
			if (item->kind == KIND_FILTER || item->kind == KIND_TRANSITION) {
				for (int32 i = 0; i < item->parameters->CountItems(); i++)
					free_parameter_list_elem(item->parameters->ItemAt(i));
				delete item->parameters;
				free(item->name);
			} else {
				free(item->path);
			}
			delete item;
		}
	}

	// The second argument ends up in source_begin and the third in duration; all three times share
	// one type, so swapped arguments still compile.
	EventComposant* Clip(bigtime_t start, bigtime_t begin, bigtime_t duration, const char* path = "/clips/beach.mov")
	{
		EventComposant* item = new EventComposant{};
		item->kind = KIND_VIDEO1;
		item->start = start;
		item->duration = duration;
		item->path = strdup(path);
		item->source_begin = begin;
		items.push_back(item);
		return item;
	}
	EventComposant* Effect(int32 kind, int32 type, bigtime_t start = 1000000, bigtime_t duration = 10000000)
	{
		// A type the catalogue lacks still gives an item, named "Unknown". The kind must be that
		// of a filter or a transition, as other kinds would be looked up as transitions.
		const effect_catalogue_entry* entry = kind == KIND_FILTER ? filter_entry(type) : transition_entry(type);
		EventComposant* item = new EventComposant{};
		item->kind = kind;
		item->name = strdup(entry != nullptr ? entry->name : "Unknown");
		item->start = start;
		item->duration = duration;
		item->effect_type = type;
		item->parameters = new parameter_list;
		items.push_back(item);
		return item;
	}
	// Stores a value in an item as the inspector would have.
	static void Store(EventComposant* item, int32 id, float value)
	{
		// The type of the argument picks the overload and so the stored bytes: 1 is kept as an
		// integer and 1.0f as a float, 4 bytes each.
		item->parameters->AddItem(make_parameter_list_elem(id, &value, 4));
	}
	static void Store(EventComposant* item, int32 id, int32 value)
	{
		item->parameters->AddItem(make_parameter_list_elem(id, &value, 4));
	}
	// Returns the first element with this id, or null. It still belongs to the item.
	static const parameter_list_elem* Stored(const EventComposant* item, int32 id)
	{
		for (int32 i = 0; i < item->parameters->CountItems(); i++)
			if (item->parameters->ItemAt(i)->id == id)
				return item->parameters->ItemAt(i);
		return nullptr;
	}
	static float StoredFloat(const EventComposant* item, int32 id)
	{
		// This value comes back when nothing is stored under the id. The bytes are copied
		// unconverted, so the reader must match the type that was stored.
		float value = -12345;
		if (const parameter_list_elem* elem = Stored(item, id))
			memcpy(&value, elem->value, 4);
		return value;
	}
	static int32 StoredInt(const EventComposant* item, int32 id)
	{
		int32 value = -12345;
		if (const parameter_list_elem* elem = Stored(item, id))
			memcpy(&value, elem->value, 4);
		return value;
	}

	// What the application object does on a double click.
	void Open(EventComposant* item)
	{
		// Adjust is called under the window's lock. Opening a further item in a visible inspector
		// only adjusts it.
		inspector->Lock();
		inspector->Adjust(item);
		inspector->Unlock();
		if (inspector->IsHidden())
			inspector->Show();
		process_gui_events();
	}
	// The editor's control for a parameter id, or null.
	BView* ControlFor(int32 id) const { return inspector_control(inspector, id); }
	// The user moves a slider to a position and lets go.
	static void SlideTo(ParameterSlider* slider, int32 position)
	{
		slider->DragThumbTo(position);
		slider->ReleaseThumb();
	}
	// The live node's web (a copy), or null.
	BParameterWeb* NodeWeb() const
	{
		// The result is null both without an effect node and when the roster gives no web.
		// Otherwise the caller must delete it.
		BParameterWeb* web = nullptr;
		if (inspector->effect_node == nullptr
			|| BMediaRoster::Roster()->GetParameterWebFor(inspector->effect_node->Node(), &web) != B_OK)
			return nullptr;
		return web;
	}
	// Asks by id, so it also works after the node is gone, when a pointer to it would dangle.
	bool NodeAlive(media_node_id id) const { return BMediaRoster::Roster()->NodeFor(id) != nullptr; }

	// Not inline, so exactly one source file of a test program has to define it.
	static InspectorTestApp* app;
	PopUpWin* inspector = nullptr;
	std::vector<EventComposant*> items;
};
