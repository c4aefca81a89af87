// A whole edit made as a user makes it, through the windows' own event
// handlers: import, place, filter, transition, tune, choose the output,
// render, save, open again and render the saved project with kestrel-render.
#include "AppFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "app/ConfigFolder.h"
#include "app/MenuWindow.h"
#include "cli/RenderJob.h"
#include "media/desktop/CodecMenuItem.h"
#include "media/desktop/FileFormatMenuItem.h"
#include "media/desktop/ProjectPrefsWin.h"
#include "model/MessageCodes.h"
#include "platform/interface/Button.h"
#include "platform/interface/TextControl.h"
#include "platform/storage/FilePanel.h"
#include "render/VirtualRenderer.h"
#include "tests/model/TimelineItems.h"
#include "tests/render/MovieFixtures.h"
#include "tests/ui/BoxTestSupport.h"
#include "tests/ui/InspectorFixture.h"
#include "ui/EffectBox.h"
#include "ui/Fxwin.h"
#include "ui/PopUpWin.h"
#include "ui/RenderWin.h"
#include "ui/RushListItem.h"
#include "ui/RushListView.h"
#include "ui/TimeControlView.h"
#include "ui/TimeView.h"
#include "ui/TimeWin.h"
#include "ui/TimelineGeometry.h"
#include "ui/Transitwin.h"
#include "ui/rushwin.h"

using namespace edittest;

namespace {

namespace fs = std::filesystem;
constexpr bigtime_t S = 1000000;
constexpr uint32 kRed = 0xc03020, kBlue = 0x2040c0;
constexpr uint32 kRedSwapped = 0x2030c0;  // kRed through "RGB -> BGR"
const float kVideo1Y = (timeline::kVideo1Top + timeline::kVideo1Bottom) / 2;
const float kVideo2Y = (timeline::kVideo2Top + timeline::kVideo2Bottom) / 2;
const float kEffectY = (timeline::kMiddleTop + timeline::kMiddleBottom) / 2;

// The position of a named entry in a box.
int32 entry_named(BListView* list, const char* name)
{
	for (int32 i = 0; i < list->CountItems(); i++)
		if (strcmp(static_cast<EffectListItem*>(list->ItemAt(i))->name, name) == 0)
			return i;
	return -1;
}

// The user picks the menu entry whose item has this short name.
template <typename Item, typename ShortName>
bool choose(BMenuField* field, ShortName shortName, const char* wanted)
{
	BMenu* menu = field->Menu();
	for (int32 i = 0; i < menu->CountItems(); i++) {
		auto* item = dynamic_cast<Item*>(menu->ItemAt(i));
		if (item != nullptr && strcmp(shortName(item), wanted) == 0) {
			menu->ItemTriggered(item);
			process_gui_events();
			return true;
		}
	}
	return false;
}

class ScriptedEditTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		folder = (fs::path(test_folder()) / "scripted-edit").string();
		fs::remove_all(folder);
		fs::create_directories(folder);
	}
	// A fresh application, as the program starts it.
	static TestApp* Launch()
	{
		fs::remove(RecoveryCopy(kestrel_config_folder()).File());
		clear_window_events();
		TestApp* app = new TestApp;
		app->Launch();
		process_gui_events();
		return app;
	}
	static float X(TestApp* app, bigtime_t t)
	{
		return float(timeline::time_to_x(t, app->time_window->time_view->scale));
	}
	// A double click on the timeline at time t and height y opens the inspector there.
	static void Inspect(TestApp* app, bigtime_t t, float y, EventComposant* expected)
	{
		TimeView* view = app->time_window->time_view;
		click(app->time_window->control_view, BPoint(2, 2));  // no earlier click counts
		process_gui_events();
		click(view, BPoint(X(app, t), y), 2);
		ASSERT_TRUE(process_gui_events_until(
			[&] { return app->inspector->current_item == expected && !app->inspector->IsHidden(); }));
	}
	// Types a length into the inspector's field and confirms it.
	static void TypeLength(TestApp*, PopUpPanel* panel, EventComposant* item, bigtime_t length)
	{
		panel->duration_control->TypeText(std::to_string(length).c_str());
		panel->duration_control->Commit();
		ASSERT_TRUE(process_gui_events_until([&] { return item->duration == length; }));
	}

	std::string folder;
};

TEST_F(ScriptedEditTest, AnEditMadeInTheWindowsRendersWhereTheTimelinePutsItAndReopensTheSame)
{
	std::string red = folder + "/red.mkv", blue = folder + "/blue.mkv";
	ASSERT_EQ(write_solid_clip(red, 160, 120, 30, 90, kRed), B_OK);
	ASSERT_EQ(write_solid_clip(blue, 160, 120, 30, 90, kBlue), B_OK);
	TestApp* app = Launch();
	TimeView* view = app->time_window->time_view;

	// Import both clips into the clip bin.
	app->PostMessage('_Mi_');
	ASSERT_TRUE(process_gui_events_until([&] { return app->import_panel != nullptr; }));
	app->import_panel->Confirm({red, blue});
	RushListView* bin = app->clip_bin->list_view;
	ASSERT_TRUE(process_gui_events_until(
		[&] { return bin->CountItems() == 2 && app->clip_bin->CountLoading() == 0; }, 10 * S));

	// Red on "Video 1" from 0, blue on "Video 2" from 2 s: each as long as its clip.
	ASSERT_TRUE(drag_entry_to(bin, 0, view, BPoint(X(app, 0), kVideo1Y)));
	EventComposant* redItem = view->new_item;
	ASSERT_TRUE(drag_entry_to(bin, 1, view, BPoint(X(app, 2 * S), kVideo2Y)));
	EventComposant* blueItem = view->new_item;
	ASSERT_EQ(view->Items()->CountItems(), 2);
	ASSERT_NE(redItem, blueItem);
	EXPECT_EQ(redItem->kind, KIND_VIDEO1);
	EXPECT_EQ(redItem->path, red);
	EXPECT_EQ(redItem->start, 0);
	EXPECT_EQ(blueItem->kind, KIND_VIDEO2);
	EXPECT_EQ(blueItem->start, 2 * S);
	EXPECT_NEAR(double(redItem->duration), 3.0 * S, 0.05 * S);
	// Both run 3 s on the timeline whatever the container measured.
	redItem->duration = blueItem->duration = 3 * S;

	// "Mix" from the effect box at 1 s, made 0.5 s long and set to swap red
	// and blue in the inspector (its default changes nothing).
	BListView* filters = app->fx_box->list_view;
	int32 mix = entry_named(filters, "Mix");
	ASSERT_GE(mix, 0);
	ASSERT_TRUE(drag_entry_to(filters, mix, view, BPoint(X(app, S), kEffectY)));
	ASSERT_EQ(view->Items()->CountItems(), 3);
	EventComposant* filter = view->new_item;
	EXPECT_EQ(filter->kind, KIND_FILTER);
	EXPECT_EQ(filter->start, S);
	Inspect(app, S + S / 4, kEffectY, filter);
	TypeLength(app, app->inspector->filter_panel, filter, S / 2);
	auto* mode = dynamic_cast<ParameterMenuField*>(inspector_control(app->inspector, 0));
	ASSERT_NE(mode, nullptr);
	BMenuItem* swap = mode->Menu()->FindItem("RGB -> BGR");
	ASSERT_NE(swap, nullptr);
	app->codes.clear();
	mode->Menu()->ItemTriggered(swap);
	ASSERT_TRUE(process_gui_events_until([&] { return parameter_value<int32>(filter, 0) == 6; }));
	EXPECT_TRUE(process_gui_events_until([&] {
		return std::count(app->codes.begin(), app->codes.end(), uint32(MSG_EDIT_CHANGED)) > 0;
	}));

	// "Cross Fader" from the transition box where the clips overlap, 1 s long.
	BListView* transitions = app->transition_box->list_view;
	int32 fader = entry_named(transitions, "Cross Fader");
	ASSERT_GE(fader, 0);
	ASSERT_TRUE(drag_entry_to(transitions, fader, view, BPoint(X(app, 2 * S), kEffectY)));
	ASSERT_EQ(view->Items()->CountItems(), 4);
	EventComposant* transition = view->new_item;
	EXPECT_EQ(transition->kind, KIND_TRANSITION);
	EXPECT_EQ(transition->start, 2 * S);
	Inspect(app, 2 * S + S / 2, kEffectY, transition);
	TypeLength(app, app->inspector->transition_panel, transition, S);
	app->inspector->PostMessage(MSG_ITEM_OK);
	ASSERT_TRUE(process_gui_events_until([&] { return app->inspector->IsHidden(); }));

	// A lossless output chosen in "Project Settings".
	ProjectPrefsWin* settings = app->settings_window;
	ASSERT_TRUE(type_shortcut(app->menu_window, 'P'));
	ASSERT_TRUE(process_gui_events_until([&] { return !settings->IsHidden(); }));
	ASSERT_TRUE(choose<FileFormatMenuItem>(settings->format_field,
		[](FileFormatMenuItem* item) { return item->format.short_name; }, "matroska"));
	ASSERT_TRUE(choose<CodecMenuItem>(settings->video_field,
		[](CodecMenuItem* item) { return item->codec.short_name; }, "ffv1"));
	std::string movie = folder + "/edit.mkv";
	settings->file_name->TypeText(movie.c_str());
	settings->save_button->Click();
	ASSERT_TRUE(process_gui_events_until([&] { return app->edit->Output().output_ref.path() == movie; }));
	EXPECT_TRUE(settings->IsHidden());
	EXPECT_STREQ(app->edit->Output().file_format.short_name, "matroska");
	EXPECT_STREQ(app->edit->Output().video_codec.short_name, "ffv1");

	// "Render" (Ctrl+Shift+R), to the end of the render window's work.
	ASSERT_TRUE(type_shortcut(app->menu_window, 'R', B_SHIFT_KEY));
	ASSERT_TRUE(process_gui_events_until([&] { return app->render_window != nullptr; }));
	RenderWin* window = app->render_window;
	ASSERT_TRUE(process_gui_events_until([&] { return !window->IsRendering(); }, 120 * S));
	ASSERT_EQ(window->Renderer()->RenderStatus(), B_OK) << window->StatusText();
	EXPECT_NE(window->StatusText().find(movie), std::string::npos) << window->StatusText();

	// The frames show what the timeline puts at their time.
	MovieFrames frames = read_movie(movie);
	ASSERT_EQ(frames.status, B_OK);
	const double rate = 30000.0 / 1001.0;
	auto frame_at = [&](double seconds) { return size_t(std::ceil(seconds * rate - 1e-9)); };
	bigtime_t end = blueItem->start + blueItem->duration;
	ASSERT_EQ(frames.frames.size(), frame_at(double(end) / S));
	struct Span {
		const char* what;
		bigtime_t from, to;
		uint32 colour;
	} spans[] = {
		{"red", 0, filter->start, kRed},
		{"red through the filter", filter->start, filter->start + filter->duration, kRedSwapped},
		{"red after the filter", filter->start + filter->duration, transition->start, kRed},
		{"blue after the transition", transition->start + transition->duration, end, kBlue},
	};
	for (const Span& span : spans) {
		SCOPED_TRACE(span.what);
		for (size_t i = frame_at(double(span.from) / S); i < frame_at(double(span.to) / S); i++)
			EXPECT_TRUE(colour_near(frames.Centre(i), span.colour)) << "frame " << i << ": "
				<< colour_text(frames.Centre(i));
	}
	// Across the transition red gives way to blue, from its first frame to its last.
	size_t first = frame_at(double(transition->start) / S);
	size_t last = frame_at(double(transition->start + transition->duration) / S) - 1;
	ASSERT_GT(last, first + 2);
	EXPECT_TRUE(colour_near(frames.Centre(first), kRed)) << colour_text(frames.Centre(first));
	EXPECT_TRUE(colour_near(frames.Centre(last), kBlue)) << colour_text(frames.Centre(last));
	for (size_t i = first + 1; i <= last; i++) {
		uint32 before = frames.Centre(i - 1), now = frames.Centre(i);
		EXPECT_LT(now >> 16, before >> 16) << "frame " << i << ": " << colour_text(now);
		EXPECT_GT(now & 0xff, before & 0xff) << "frame " << i << ": " << colour_text(now);
	}
	size_t middle = (first + last) / 2;
	double share = double(middle - first) / double(last - first);
	uint32 mixed = 0;
	for (int shift = 0; shift <= 16; shift += 8) {
		double a = (kRed >> shift) & 0xff, b = (kBlue >> shift) & 0xff;
		mixed |= uint32(std::lround(a + (b - a) * share)) << shift;
	}
	EXPECT_TRUE(colour_near(frames.Centre(middle), mixed, 8)) << colour_text(frames.Centre(middle))
		<< " for " << colour_text(mixed);

	// "Save" asks where the first time.
	std::string project = folder + "/edit.kestrel";
	ASSERT_TRUE(type_shortcut(app->menu_window, 'S'));
	ASSERT_TRUE(process_gui_events_until([&] { return app->save_panel != nullptr && app->save_panel->IsShowing(); }));
	app->save_panel->Confirm({folder + "/edit"});
	ASSERT_TRUE(process_gui_events_until([&] { return app->document.Path() == project; }));
	EXPECT_FALSE(app->edit->IsModified());
	delete app;

	// Opened again in a new application object: the same edit and output.
	app = Launch();
	BMessage refs(B_REFS_RECEIVED);
	entry_ref ref(project.c_str());
	refs.AddRef("refs", &ref);
	ASSERT_EQ(app->PostMessage(&refs), B_OK);
	ASSERT_TRUE(process_gui_events_until([&] { return app->document.Path() == project; }));
	const EventList* opened = app->TimelineItems();
	ASSERT_EQ(opened->CountItems(), 4);
	auto of_kind = [&](int32 kind) -> const EventComposant* {
		for (int32 i = 0; i < opened->CountItems(); i++)
			if (opened->ItemAt(i)->kind == kind)
				return opened->ItemAt(i);
		return nullptr;
	};
	for (int32 kind : {KIND_VIDEO1, KIND_VIDEO2, KIND_FILTER, KIND_TRANSITION})
		ASSERT_NE(of_kind(kind), nullptr) << kind;
	EXPECT_EQ(of_kind(KIND_VIDEO2)->start, 2 * S);
	EXPECT_EQ(of_kind(KIND_VIDEO2)->path, blue);
	EXPECT_EQ(of_kind(KIND_FILTER)->duration, S / 2);
	EXPECT_EQ(parameter_value<int32>(of_kind(KIND_FILTER), 0), 6);
	EXPECT_EQ(of_kind(KIND_TRANSITION)->start, 2 * S);
	EXPECT_EQ(of_kind(KIND_TRANSITION)->duration, S);
	EXPECT_EQ(app->edit->Output().output_ref.path(), movie);
	EXPECT_STREQ(app->edit->Output().video_codec.short_name, "ffv1");
	delete app;

	// kestrel-render gives the same frames from the saved project.
	CommandLine line;
	line.project = project;
	line.output = folder + "/cli.mkv";
	FILE* sink = tmpfile();
	ASSERT_EQ(run_render(line, sink, sink), EXIT_RENDERED);
	fclose(sink);
	MovieFrames again = read_movie(line.output);
	ASSERT_EQ(again.status, B_OK);
	ASSERT_EQ(again.frames.size(), frames.frames.size());
	for (size_t i = 0; i < frames.frames.size(); i++)
		EXPECT_EQ(again.frames[i], frames.frames[i]) << "frame " << i;
}

}  // namespace
