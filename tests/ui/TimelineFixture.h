// A timeline window driven with synthesised input, under an application
// object that records what reaches it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/MessageCodes.h"
#include "platform/app/AppDefs.h"
#include "platform/app/Message.h"
#include "platform/interface/Application.h"
#include "platform/interface/Bitmap.h"
#include "platform/interface/InterfaceTesting.h"
#include "platform/storage/EntryRef.h"
#include "ui/TimeControlView.h"
#include "ui/TimeView.h"
#include "ui/TimeWin.h"
#include "ui/TimelineGeometry.h"

using namespace interface_testing;

// Messages end here: they are logged for the tests to count and are not passed on to BApplication.
// The logs grow until SetUp() or a test clears them, so clear codes just before the action whose
// notices you want to count.
class TimelineApp : public BApplication {
public:
	TimelineApp() : BApplication("application/x-vnd.kestrel-timeline-test") {}
	void MessageReceived(BMessage* message) override
	{
		codes.push_back(message->what);
		if (message->what == MSG_INSPECT_ITEM) {
			// A message without the pointer is still logged, as a null entry, so the size of
			// inspected equals the number of inspect requests.
			void* item = nullptr;
			message->FindPointer("Composant", &item);
			inspected.push_back(static_cast<EventComposant*>(item));
		}
		if (message->what == MSG_PLAYHEAD_MOVED) {
			double speed = -100;
			message->FindDouble("speed", &speed);
			speeds.push_back(speed);
		}
	}
	int Count(uint32 what) const
	{
		int n = 0;
		for (uint32 c : codes)
			n += c == what;
		return n;
	}
	std::vector<uint32> codes;
	std::vector<EventComposant*> inspected;
	// The "speed" of each playhead notice.
	std::vector<double> speeds;
};

// Equality and stream output let EXPECT_EQ compare two colours and print both when they differ.
struct rgb {
	uint8 r, g, b;
	bool operator==(const rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
inline std::ostream& operator<<(std::ostream& out, const rgb& c)
{
	// The casts make the channels print as numbers; a uint8 would be written as a character.
	return out << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")";
}

constexpr rgb kWhite{255, 255, 255};
// The time before the movie starts (before the first item).
constexpr rgb kBeforeMovie{200, 200, 200};
constexpr rgb kBlack{0, 0, 0};
constexpr rgb kClipGrey{150, 150, 150};
constexpr rgb kFilterBlue{32, 70, 157};
constexpr rgb kTransitionGreen{0, 105, 4};
constexpr rgb kSelectedGreen{150, 232, 173};
constexpr rgb kLabelYellow{255, 255, 0};
constexpr rgb kMissingRed{255, 0, 0};

// The pixels of a view's backing image, in view coordinates.
class Pixels {
public:
	// The image is copied once, here. Anything drawn later does not show, so process the pending
	// events first and build a new Pixels after each change. The origin is kept because a scrolled
	// view's bounds do not start at 0: with a left edge of 300, x 310 is column 10.
	explicit Pixels(BView* view) : fImage(view->CopyBackingImage()), fOrigin(view->Bounds().LeftTop()) {}
	~Pixels() { delete fImage; }
	Pixels(const Pixels&) = delete;
	Pixels& operator=(const Pixels&) = delete;
	rgb At(float x, float y) const
	{
		int px = int(x - fOrigin.x), py = int(y - fOrigin.y);
		// A point outside the image gives a colour equal to none of the constants above, so a
		// colour check there fails instead of reading past the bitmap.
		if (px < 0 || py < 0 || px >= fImage->PixelWidth() || py >= fImage->PixelHeight())
			return rgb{1, 2, 3};
		// Rows are found through BytesPerRow(), which may include padding. Each pixel is a 32-bit
		// word with red in bits 16 to 23: 0x00DC1E1E becomes {220, 30, 30}, and the top byte is
		// ignored.
		uint32 word = reinterpret_cast<const uint32*>(static_cast<const uint8*>(fImage->Bits())
			+ size_t(py) * fImage->BytesPerRow())[px];
		return rgb{uint8(word >> 16), uint8(word >> 8), uint8(word)};
	}
	// How many pixels of the colour lie in the rectangle (view coordinates, edges included).
	int Count(BRect r, rgb colour) const
	{
		int n = 0;
		for (float y = r.top; y <= r.bottom; y++)
			for (float x = r.left; x <= r.right; x++)
				n += At(x, y) == colour;
		return n;
	}

private:
	BBitmap* fImage;
	BPoint fOrigin;
};

// One application and one temporary folder serve the whole suite, while each test gets its own
// window, so edits do not carry over between tests.
class TimelineTest : public ::testing::Test {
protected:
	static void SetUpTestSuite()
	{
		app = new TimelineApp;
		app->Launch();
		// The process id keeps test processes running at the same time out of each other's folder,
		// which TearDownTestSuite() deletes whole.
		folder = std::filesystem::temp_directory_path()
			/ ("kestrel-timeline-" + std::to_string(getpid()));
		std::filesystem::create_directories(folder);
	}
	static void TearDownTestSuite()
	{
		std::filesystem::remove_all(folder);
		delete app;
		app = nullptr;
	}
	void SetUp() override
	{
		window = new TimeWin();
		window->Show();
		view = window->time_view;
		// Opening the window may itself send messages. They are delivered first and then cleared,
		// so a test's counts start at zero.
		process_gui_events();
		app->codes.clear();
		app->inspected.clear();
		app->speeds.clear();
	}
	void TearDown() override
	{
		// BWindow requires its lock to be held when Quit() is called.
		window->Lock();
		window->Quit();
		process_gui_events();
	}

	// A file that exists, for clips.
	static std::string Clip(const std::string& name)
	{
		std::string path = (folder / name).string();
		// The temporary stream closes at the end of this statement, so the file is complete before
		// its path is used.
		std::ofstream(path) << "clip";
		return path;
	}
	static BMessage ClipDrag(const std::string& path, int32 width)
	{
		// The width is a time in microseconds, not pixels: 2000000 makes a clip lasting two
		// seconds.
		BMessage drag(MSG_RUSH_DROP);
		drag.AddInt32("film_width", width);
		entry_ref ref(path.c_str());
		drag.AddRef("ref", &ref);
		return drag;
	}
	static BMessage EffectDrag(uint32 what, int32 type, const char* name, int32 width = 10000000)
	{
		// Any code other than MSG_FX_DROP gets the transition field names.
		bool filter = what == MSG_FX_DROP;
		BMessage drag(what);
		drag.AddInt32(filter ? "filter_width" : "transition_width", width);
		drag.AddInt32(filter ? "filter_type" : "transition_type", type);
		drag.AddString("ref", name);
		return drag;
	}

	double Scale() const { return view->scale; }
	// Depends on the current zoom, so work it out again after a scale change. At 25 pixels per
	// second, 2000000 gives 50.
	float X(bigtime_t t) const { return float(timeline::time_to_x(t, Scale())); }
	// A drop at view coordinates, as the platform delivers it.
	EventComposant* Drop(const BMessage& drag, BPoint where)
	{
		int32 before = view->Items()->CountItems();
		EXPECT_TRUE(drop_message(view, where, drag));
		process_gui_events();
		EXPECT_EQ(view->Items()->CountItems(), before + 1);
		// Null when the drop did not add exactly one item; the EXPECT above records the failure
		// but does not stop the test.
		return view->Items()->CountItems() == before + 1 ? view->new_item : nullptr;
	}
	// The start passes through a pixel position, so at 25 pixels per second only multiples of
	// 40000 microseconds can be expected back exactly. The height selects the track for a clip: 45
	// is the first video track, 95 the second.
	EventComposant* DropAt(const BMessage& drag, bigtime_t start, float y)
	{
		return Drop(drag, BPoint(X(start), y));
	}
	// Presses close in time and place count as one multiple click; a press
	// elsewhere starts the count again.
	void ResetClicks()
	{
		// The click goes to another view, so it leaves the timeline's selection and playhead
		// alone.
		click(window->control_view, BPoint(2, 2));
		process_gui_events();
	}
	// Press at `from`, move by `dx` in `steps` motions, let go.
	void Drag(BPoint from, float dx, int steps = 1, uint32 modifiers = 0)
	{
		ResetClicks();
		mouse_down(view, from, 1, modifiers);
		// Each position is worked out from the starting point, so the last motion lands exactly on
		// dx: 50 in 10 steps moves 5 pixels at a time.
		for (int i = 1; i <= steps; i++)
			mouse_moved(view, BPoint(from.x + dx * i / steps, from.y), true, modifiers);
		mouse_up(view, BPoint(from.x + dx, from.y));
		process_gui_events();
	}
	void Click(BPoint where, int32 clicks = 1, uint32 modifiers = 0)
	{
		ResetClicks();
		click(view, where, clicks, modifiers);
		process_gui_events();
	}
	// A snapshot in list order holding the list's own pointers, so comparing two of them checks
	// identity and order, not just contents.
	std::vector<EventComposant*> Items() const
	{
		std::vector<EventComposant*> items;
		for (int32 i = 0; i < view->Items()->CountItems(); i++)
			items.push_back(view->Items()->ItemAt(i));
		return items;
	}

	static TimelineApp* app;
	static std::filesystem::path folder;
	TimeWin* window = nullptr;
	TimeView* view = nullptr;
};
