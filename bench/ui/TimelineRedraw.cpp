// The timeline with 2,000 items (clips on both tracks, filters and
// transitions on the middle band): how long a full redraw, a playback tick,
// a press on an item and one step of dragging it take, beside the same view
// with no items and with 20 items, measured in the same run. A redraw of
// 16 ms or more misses a frame of a 60 Hz screen: such rows say "missed".
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "model/EventList.h"
#include "model/parameter_list.h"
#include "platform/interface/InterfaceTesting.h"
#include "platform/interface/Window.h"
#include "platform/kernel/OS.h"
#include "platform/support/Diagnostics.h"
#include "ui/Playhead.h"
#include "ui/TimeView.h"
#include "ui/TimeWin.h"
#include "ui/TimelineGeometry.h"

namespace fs = std::filesystem;
using namespace interface_testing;

namespace {

constexpr int kRuns = 100;
constexpr bigtime_t kItemLength = 2000000;
constexpr double kFrameBudget = 16.0;  // ms

// `count` items, a third on each band, end to end from 0; the middle band
// takes turns of filters and transitions.
EventList* make_items(int count, const std::string& clip)
{
	static const int32 kinds[] = {KIND_VIDEO1, KIND_FILTER, KIND_VIDEO2};
	EventList* list = new EventList;
	for (int i = 0; i < count; i++) {
		EventComposant* item = new EventComposant;
		std::memset(static_cast<void*>(item), 0, sizeof(*item));
		item->kind = kinds[i % 3];
		if (item->kind == KIND_FILTER && (i / 3) % 2 == 1)
			item->kind = KIND_TRANSITION;
		item->start = bigtime_t(i / 3) * kItemLength + (i % 3) * kItemLength / 3;
		item->duration = kItemLength;
		if (item_is_clip(item)) {
			item->path = strdup(clip.c_str());
		} else {
			item->name = strdup(item->kind == KIND_FILTER ? "Blur" : "Cross Fader");
			item->parameters = new parameter_list;
		}
		list->AddItem(item);
	}
	return list;
}

struct figures {
	double median, worst;
	int missed;
};

figures measure(const std::function<void()>& step)
{
	std::vector<double> times;
	for (int i = 0; i < kRuns; i++) {
		bigtime_t start = system_time();
		step();
		times.push_back(double(system_time() - start) / 1000.0);
	}
	std::sort(times.begin(), times.end());
	figures f{times[times.size() / 2], times.back(), 0};
	for (double t : times)
		f.missed += t >= kFrameBudget;
	return f;
}

void print_row(const char* what, const figures& f)
{
	std::printf("%-52s %9.3f %9.3f %7d  %s\n", what, f.median, f.worst, f.missed,
		f.missed > 0 ? "missed" : "");
}

}  // namespace

int main()
{
	if (getenv("QT_QPA_PLATFORM") == nullptr)
		setenv("QT_QPA_PLATFORM", "offscreen", 1);
	set_diagnostics_enabled(false);
	fs::path folder = fs::temp_directory_path() / ("kestrel-bench-timeline-" + std::to_string(getpid()));
	fs::create_directories(folder);
	std::string clip = (folder / "a rather long clip name from the camera.mov").string();
	std::ofstream(clip) << "clip";

	// The window as wide as on a 1920-pixel screen.
	TimeWin* window = new TimeWin;
	window->SetSizeLimits(20, 4000, 20, 150);
	window->ResizeTo(1820, 150);
	window->Show();
	process_gui_events();
	TimeView* view = window->time_view;
	window->Lock();

	auto redraw = [&] {
		view->Invalidate();
		view->Sync();
	};
	auto load = [&](int count, int32 scale, float scroll) {
		view->ReplaceItems(make_items(count, clip));
		view->scale = scale;
		view->FixupScrollBars();
		view->ScrollTo(scroll, 0);
		view->Sync();
	};

	BRect bounds = view->Bounds();
	std::printf("timeline view %.0f x %.0f, %d runs each, ms\n", bounds.Width() + 1,
		bounds.Height() + 1, kRuns);
	std::printf("%-52s %9s %9s %7s\n", "", "median", "worst", ">=16ms");

	load(0, 25, 0);
	print_row("reference: full redraw, no items", measure(redraw));
	load(20, 25, 0);
	print_row("reference: full redraw, 20 items", measure(redraw));
	load(2000, 25, 0);
	print_row("full redraw, 2,000 items, scale 25, at the start", measure(redraw));
	load(2000, 25, 12000);
	print_row("full redraw, 2,000 items, scale 25, in the middle", measure(redraw));
	load(2000, 10, 0);
	print_row("full redraw, 2,000 items, scale 10 (zoomed out)", measure(redraw));
	load(2000, 100, 60000);
	print_row("full redraw, 2,000 items, scale 100, in the middle", measure(redraw));

	// Playback: each tick moves the playhead one frame and draws what changed.
	load(2000, 25, 0);
	bigtime_t t = 1000000;
	view->SetPlayhead(t);
	view->Sync();
	print_row("playback tick, 2,000 items", measure([&] {
		t = timeline::next_frame_time(t);
		view->SetPlayhead(t);
		view->Sync();
	}));

	// A press on an item in the middle of the list, then one step of its drag.
	load(2000, 25, 12000);
	const EventComposant* middle = view->Items()->ItemAt(1000);
	BRect rect = timeline::item_rect(*middle, view->scale);
	BPoint press((rect.left + rect.right) / 2 - 10, (rect.top + rect.bottom) / 2);
	print_row("press on an item (hit test), 2,000 items", measure([&] {
		view->MouseDown(press);
		view->MouseUp(press);
		view->Sync();
	}));
	view->MouseDown(press);
	float x = press.x;
	int direction = 1;
	print_row("drag step of one item, 2,000 items", measure([&] {
		x += direction;
		if (x > press.x + 20 || x < press.x - 20)
			direction = -direction;
		view->MouseMoved(BPoint(x, press.y), B_INSIDE_VIEW, nullptr);
		view->Sync();
	}));
	view->MouseUp(BPoint(x, press.y));

	// Half of them selected, and a Shift press on one of them drags them together.
	for (int32 i = 0; i < view->Items()->CountItems(); i++)
		view->Items()->ItemAt(i)->selected = i % 2 == 0;
	middle = view->Items()->ItemAt(1002);
	rect = timeline::item_rect(*middle, view->scale);
	press = BPoint((rect.left + rect.right) / 2 - 10, (rect.top + rect.bottom) / 2);
	mouse_down(view, press, 1, B_SHIFT_KEY);
	process_gui_events();
	int selected = 0;
	for (int32 i = 0; i < view->Items()->CountItems(); i++)
		selected += view->Items()->ItemAt(i)->selected;
	x = press.x;
	figures together = measure([&] {
		x += direction;
		if (x > press.x + 20 || x < press.x - 20)
			direction = -direction;
		view->MouseMoved(BPoint(x, press.y), B_INSIDE_VIEW, nullptr);
		view->Sync();
	});
	std::string what = "drag step of " + std::to_string(selected) + " selected items, 2,000 items";
	print_row(what.c_str(), together);
	view->MouseUp(BPoint(x, press.y));

	window->Unlock();
	window->Lock();
	window->Quit();
	process_gui_events();
	fs::remove_all(folder);
	return 0;
}
