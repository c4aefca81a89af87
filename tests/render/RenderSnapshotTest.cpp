// A render works on a copy of the edit: editing the live items while it runs
// changes nothing in what it writes. (Run under the thread checker too.)
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "model/EventListCopy.h"
#include "tests/model/TimelineItems.h"
#include "render/VirtualRenderer.h"
#include "tests/render/MovieFixtures.h"

using namespace edittest;

namespace {

namespace fs = std::filesystem;
// Edit times count microseconds, so S is one second.
constexpr bigtime_t S = 1000000;

TEST(RenderSnapshot, EditingTheLiveItemsDuringARenderChangesNothingInIt)
{
	std::string folder = test_folder() + "/snapshot";
	fs::create_directories(folder);
	std::string red = folder + "/red.mkv", blue = folder + "/blue.mkv";
	ASSERT_EQ(write_solid_clip(red, 320, 240, 30, 60, 0xc00000), B_OK);
	ASSERT_EQ(write_solid_clip(blue, 320, 240, 30, 60, 0x0000c0), B_OK);

	OwnedList live;
	live.Add(new_clip(KIND_VIDEO1, 0, 2 * S, 0, red));
	EventComposant* filter = new_effect(KIND_FILTER, 0, S, 2, "Brightness / Contrast");
	set_parameter(filter, 1, 0.0f);
	live.Add(filter);
	// Both copies are taken before the render thread starts. The render gets the first; the second
	// stays aside as the yardstick for it afterwards.
	EventList* snapshot = copy_event_list(&live.list);
	EventList* untouched = copy_event_list(&live.list);

	std::atomic<bool> done{false};
	RenderResult result;
	// The thread writes result before it sets done, and result itself has no lock, so it may be
	// read only after the join.
	std::thread render([&] {
		result = render_timeline(snapshot, lossless_output(folder + "/snapshot.mkv"));
		done = true;
	});
	// The user goes on editing: moves, retunes, swaps the clip for another.
	int edits = 0;
	while (!done) {
		// The start steps through 0 to 0.6 seconds: edit 10 gives 10 % 7 = 3, so 300000.
		filter->start = (edits % 7) * S / 10;
		set_parameter(filter, 1, float(edits % 100));
		// The clip is really freed and its slot refilled, so a render that still used the live
		// pointers would read freed memory. The new clip is blue and lasts one second instead of
		// two, which would show in the movie's colour or length.
		delete_event_item(live.list.ItemAt(0));
		live.list.ReplaceItem(0, new_clip(KIND_VIDEO1, 0, S, 0, blue));
		edits++;
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	render.join();
	ASSERT_EQ(result.status, B_OK) << result.error;
	EXPECT_GT(edits, 0);

	// The copy still holds the edit as it was, and the movie shows it.
	ASSERT_EQ(snapshot->CountItems(), untouched->CountItems());
	for (int32 i = 0; i < snapshot->CountItems(); i++) {
		EXPECT_EQ(snapshot->ItemAt(i)->start, untouched->ItemAt(i)->start);
		EXPECT_EQ(snapshot->ItemAt(i)->duration, untouched->ItemAt(i)->duration);
	}
	EXPECT_STREQ(snapshot->ItemAt(0)->path, red.c_str());
	EXPECT_FLOAT_EQ(parameter_value<float>(snapshot->ItemAt(1), 1), 0.0f);
	MovieFrames movie = read_movie(folder + "/snapshot.mkv");
	// Two seconds of edit at 30 frames a second.
	ASSERT_EQ(movie.frames.size(), 60u);
	// The filter covers the first second, so frames 0 and 29 lie under it and 59 comes after it.
	// With parameter 1 at 0 the red must come through unchanged.
	for (size_t i : {size_t(0), size_t(29), size_t(59)})
		EXPECT_TRUE(colour_near(movie.Centre(i), 0xc00000)) << "frame " << i << ": "
			<< colour_text(movie.Centre(i));
	delete_event_list(snapshot);
	delete_event_list(untouched);
}

TEST(RenderSnapshot, CancelStopsWithinASecondAndLeavesNoFile)
{
	std::string folder = test_folder() + "/cancel";
	fs::create_directories(folder);
	std::string clip = folder + "/long.mkv";
	ASSERT_EQ(write_solid_clip(clip, 320, 240, 30, 3000, 0x00c000), B_OK);
	OwnedList edit;
	// A hundred seconds of edit, far more than the five frames awaited below.
	edit.Add(new_clip(KIND_VIDEO1, 0, 100 * S, 0, clip));
	output_settings settings = lossless_output(folder + "/cancelled.mkv");
	VirtualRenderer* renderer = new VirtualRenderer(&edit.list, &settings);
	ASSERT_EQ(renderer->Start(), B_OK);
	// Waiting for five frames makes sure the cancel hits a render that is writing. IsDone() ends
	// the loop if the render fails early.
	while (renderer->FramesWritten() < 5 && !renderer->IsDone())
		snooze(5000);
	// Cancelling a finished render would prove nothing, so the test stops here.
	ASSERT_FALSE(renderer->IsDone()) << renderer->ErrorText();
	bigtime_t asked = system_time();
	renderer->Cancel();
	status_t status = renderer->WaitForRender();
	EXPECT_LT(system_time() - asked, 1000000);
	EXPECT_EQ(status, B_CANCELED);
	EXPECT_EQ(renderer->RenderStatus(), B_CANCELED);
	// Quit() is called with the lock held, and the pointer is not used or deleted after it, as is
	// the rule for a BLooper.
	renderer->Lock();
	renderer->Quit();
	EXPECT_FALSE(fs::exists(folder + "/cancelled.mkv"));
	EXPECT_FALSE(fs::exists(folder + "/cancelled.mkv.partial"));
}

}  // namespace
