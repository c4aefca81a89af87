// A timeline saved as a project file and loaded again renders the same frames.
#include <gtest/gtest.h>

#include <filesystem>

#include "model/EventList.h"
#include "model/EventListCopy.h"
#include "model/OutputSettings.h"
#include "model/ProjectFile.h"
#include "model/parameter_list.h"
#include "tests/render/ChainRecorder.h"
#include "tests/render/MovieFixtures.h"

namespace {

namespace fs = std::filesystem;
constexpr bigtime_t S = 1000000;

TEST(ProjectRoundTrip, SavedProjectRendersTheSameFrames)
{
	std::string folder = test_folder() + "/roundtrip";
	fs::create_directories(folder + "/clips");
	std::string a = folder + "/clips/a.mkv", b = folder + "/clips/b.mkv";
	// The two clips differ in size, rate and colour, so a mixed-up path or track after loading
	// changes the pixels.
	ASSERT_EQ(write_solid_clip(a, 160, 120, 25, 60, 0xc04020), B_OK);
	ASSERT_EQ(write_solid_clip(b, 320, 240, 30, 60, 0x2040c0), B_OK);

	TestTimeline t;
	t.Clip(1, 0, 2 * S, S / 5, a.c_str());
	EventComposant* filter = t.Filter(S / 4, S / 2, 2);  // Brightness / Contrast
	float brightness = 60;
	// The test allocates this list and its one element itself, and must release both at the end.
	// The 4 passed with the value is its size in bytes.
	filter->parameters = new parameter_list;
	filter->parameters->AddItem(make_parameter_list_elem(1, &brightness, 4));
	// The transition covers 1 s to 2 s, exactly where the first clip's last second overlaps the
	// second clip's first.
	EventComposant* wipe = t.Transition(S, S, 6);
	int32 mode = 1;
	wipe->parameters = new parameter_list;
	wipe->parameters->AddItem(make_parameter_list_elem(1, &mode, 4));
	t.Clip(2, S, 2 * S, 0, b.c_str());

	output_settings settings = lossless_output(folder + "/direct.mkv");
	project_output output = project_output_from_settings(settings);
	// Only the path changes, so both renders share their settings yet write separate movies.
	output.path = folder + "/loaded.mkv";
	std::string project = folder + "/saved.kestrel", error;
	ASSERT_EQ(ProjectFile::Save(project.c_str(), t.List(), output, &error), B_OK) << error;

	EventList loaded;
	project_output loadedOutput;
	ASSERT_EQ(ProjectFile::Load(project.c_str(), &loaded, &loadedOutput, &error), B_OK) << error;
	// Two clips, a filter and a transition; stopping here on a mismatch also guards the ItemAt(0)
	// below.
	ASSERT_EQ(loaded.CountItems(), 4);
	EXPECT_STREQ(loaded.ItemAt(0)->path, a.c_str());
	output_settings loadedSettings;
	ASSERT_EQ(output_settings_from_project(loadedOutput, &loadedSettings, &error), B_OK) << error;
	EXPECT_EQ(loadedSettings.output_ref.path(), folder + "/loaded.mkv");

	RenderResult direct = render_timeline(t.List(), settings);
	RenderResult again = render_timeline(&loaded, loadedSettings);
	ASSERT_EQ(direct.status, B_OK) << direct.error;
	ASSERT_EQ(again.status, B_OK) << again.error;
	MovieFrames x = read_movie(folder + "/direct.mkv"), y = read_movie(folder + "/loaded.mkv");
	// The edit ends at 3 s; at 29.97 fps frame 89 starts near 2.970 s and frame 90 only at 3.003
	// s, hence 90 frames.
	ASSERT_EQ(x.frames.size(), 90u);
	ASSERT_EQ(x.frames.size(), y.frames.size());
	for (size_t i = 0; i < x.frames.size(); i++)
		EXPECT_EQ(x.frames[i], y.frames[i]) << "frame " << i;

	for (int32 i = 0; i < loaded.CountItems(); i++)
		delete_event_item(loaded.ItemAt(i));
	// Clearing the pointer leaves the timeline's items without a dangling list when it goes out of
	// scope.
	for (EventComposant* item : {filter, wipe}) {
		free_parameter_list_elem(item->parameters->ItemAt(0));
		delete item->parameters;
		item->parameters = nullptr;
	}
}

}  // namespace
