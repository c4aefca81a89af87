// The settings window as the application object makes and uses it: hidden
// at start-up, shown by "Project Settings", its selections copied on 'MedF'.
#include "AppFixture.h"

#include <cstring>
#include <fstream>
#include <memory>

#include "media/desktop/ProjectPrefsWin.h"
#include "model/MessageCodes.h"
#include "platform/interface/Alert.h"
#include "platform/interface/AlertObserver.h"
#include "platform/interface/Button.h"
#include "platform/interface/TextControl.h"
#include "tests/support/FakeMediaListing.h"
#include "tests/support/TestSupport.h"
#include "ui/TimeView.h"
#include "ui/TimeWin.h"

// Drives the application's settings window the way a user and the application's messages do, then
// reads the result from app->edit->Output(). Most cases load or type a choice, overwrite the
// output through MarkOutput, and trigger the save by the button or by MSG_SETTINGS_CHOSEN. The
// marked values then tell a member that was written from one that was left alone. The window is
// reached through app->settings_window, a pointer that one case swaps for a window built on a fake
// format list and then restores.
class SettingsTest : public AppTest {
protected:
	// Every member of the output settings set to a value no list gives.
	static void Mark(struct output_settings* settings)
	{
		strcpy(settings->file_format.short_name, "before");
		strcpy(settings->audio_codec.short_name, "before");
		strcpy(settings->video_codec.short_name, "before");
		settings->output_ref = entry_ref("/before");
		settings->width = 7;
		settings->height = 9;
		settings->rate = {11, 1};
	}
	// The application's output choice so marked.
	void MarkOutput()
	{
		// Starts from the current output, so whatever Mark does not set, such as the rest of each
		// codec record besides its short_name, goes back in unchanged.
		output_settings marked = app->edit->Output();
		Mark(&marked);
		app->edit->LoadOutput(marked);
	}
};

namespace {
std::vector<media_codec_info> encoders(const media_file_format& format, media_type type)
{
	media_format input;
	input.type = type;
	// A raw video input also names its colour space; an audio input goes in with only its type
	// set.
	if (type == B_MEDIA_RAW_VIDEO)
		input.u.raw_video.display.format = B_RGB32;
	std::vector<media_codec_info> out;
	media_codec_info codec;
	// The cookie carries the position from call to call, so it starts at 0 and lives outside the
	// loop.
	int32 cookie = 0;
	// Stops at the first status other than B_OK. The result keeps the listing's order and is empty
	// when the format has no encoder of this type.
	while (get_next_encoder(&cookie, &format, &input, nullptr, &codec) == B_OK)
		out.push_back(codec);
	return out;
}
}  // namespace

TEST_F(SettingsTest, TheWindowIsMadeHiddenAndProjectSettingsShowsIt)
{
	ProjectPrefsWin* window = app->settings_window;
	ASSERT_NE(window, nullptr);
	EXPECT_STREQ(window->Title(), "Project Settings");
	EXPECT_EQ(window->Frame(), BRect(200, 250, 500, 460));
	EXPECT_TRUE(window->IsHidden());
	EXPECT_FALSE(window_visible(window));
	// IsHidden gives only the present state; the recorded events would also show a window that
	// appeared briefly and was hidden again.
	for (const window_event& e : window_events())
		EXPECT_NE(e.title, "Project Settings");

	Send(MSG_PROJECT_SETTINGS);
	EXPECT_FALSE(window->IsHidden());
	EXPECT_TRUE(window_visible(window));
	Send(MSG_PROJECT_SETTINGS);  // shows, never toggles
	EXPECT_FALSE(window->IsHidden());
	// Asked twice, one Hide (what "Save" does) still hides it.
	window->Lock();
	// Show and Hide calls are counted against each other, so if the second request had called
	// Show() again, this single Hide() would leave the window visible.
	window->Hide();
	window->Unlock();
	EXPECT_TRUE(window->IsHidden());
}

TEST_F(SettingsTest, SaveCopiesTheChoiceIntoTheOutputSettings)
{
	ProjectPrefsWin* window = app->settings_window;
	// Not the defaults: the second format and its last encoders.
	media_file_format format;
	// The cookie is the index of the next format, so 1 skips index 0; a listing with a single
	// format fails the assertion below.
	int32 cookie = 1;
	ASSERT_EQ(get_next_file_format(&cookie, &format), B_OK);
	output_settings chosen;
	chosen.file_format = format;
	// back() needs a non-empty list, so this format must offer at least one encoder for audio and
	// one for video.
	chosen.audio_codec = encoders(format, B_MEDIA_RAW_AUDIO).back();
	chosen.video_codec = encoders(format, B_MEDIA_RAW_VIDEO).back();
	chosen.width = 1280;
	chosen.height = 720;
	chosen.rate = {25, 1};
	window->SetSelections(chosen);
	Send(MSG_PROJECT_SETTINGS);
	// Marking comes after the selections are loaded, so the application's output differs from the
	// window's choice until the save; a width of 1280 instead of 7 can then only come from the
	// window.
	MarkOutput();

	std::string out = testsupport::scratch_path("settings-out.mov");
	window->file_name->TypeText(out.c_str());
	window->save_button->Click();
	// The wait ends when the typed path replaces "/before"; the other members are read only after
	// that.
	ASSERT_TRUE(process_gui_events_until([&] { return app->edit->Output().output_ref.path() == out; }));
	EXPECT_NE(std::find(app->codes.begin(), app->codes.end(), uint32(MSG_SETTINGS_CHOSEN)), app->codes.end());
	EXPECT_TRUE(window->IsHidden());
	EXPECT_STREQ(app->edit->Output().file_format.short_name, format.short_name);
	EXPECT_STREQ(app->edit->Output().audio_codec.short_name, chosen.audio_codec.short_name);
	EXPECT_STREQ(app->edit->Output().video_codec.short_name, chosen.video_codec.short_name);
	EXPECT_EQ(app->edit->Output().width, 1280);
	EXPECT_EQ(app->edit->Output().height, 720);
	EXPECT_EQ(app->edit->Output().rate, (frame_rate{25, 1}));
}

TEST_F(SettingsTest, AMenuWithoutAChoiceLeavesItsMemberAsItWas)
{
	struct Case {
		const char* what;
		std::vector<testsupport::fake_format> formats;
		const char* format;  // what each member holds afterwards
		const char* audio;
		const char* video;
	};
	// In the first case the audio list is empty and the video list holds "v1": the format becomes
	// "silent", the video codec "v1", and the audio codec keeps the "before" that MarkOutput put
	// there.
	const Case cases[] = {
		{"no audio encoder", {{"silent", B_KNOWS_ENCODED_VIDEO, {}, {"v1"}}}, "silent", "before", "v1"},
		{"no encoder", {{"empty", B_KNOWS_ENCODED_VIDEO, {}, {}}}, "empty", "before", "before"},
		{"no format", {}, "before", "before", "before"},
	};
	ProjectPrefsWin* real = app->settings_window;
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		auto fake = std::make_shared<testsupport::fake_listing>();
		fake->formats = c.formats;
		ProjectPrefsWin* window = new ProjectPrefsWin(BRect(200, 250, 500, 410), testsupport::make_listing(fake));
		output_settings loaded;
		// A path other than "/before" shows that the file reference is copied even when none of
		// the three menus has a choice.
		loaded.output_ref = entry_ref(testsupport::scratch_path("settings-loaded.mov").c_str());
		window->SetSelections(loaded);
		// The application copies from whichever window this pointer names, so the window with the
		// fake list takes the real one's place for one round.
		app->settings_window = window;
		MarkOutput();
		Send(MSG_SETTINGS_CHOSEN);
		EXPECT_STREQ(app->edit->Output().file_format.short_name, c.format);
		EXPECT_STREQ(app->edit->Output().audio_codec.short_name, c.audio);
		EXPECT_STREQ(app->edit->Output().video_codec.short_name, c.video);
		EXPECT_EQ(app->edit->Output().output_ref, loaded.output_ref);  // updated all the same
		// The real window goes back before the other one quits, so the application is not left
		// pointing at a deleted window. Quit() needs the lock and destroys the window itself.
		app->settings_window = real;
		window->Lock();
		window->Quit();
	}
}

TEST_F(SettingsTest, AClipOnTheTimelineIsRefusedAsTheOutput)
{
	ProjectPrefsWin* window = app->settings_window;
	TimeView* view = app->time_window->time_view;
	std::string first = testsupport::scratch_path("settings-first.mov");
	std::string second = testsupport::scratch_path("settings-second.mov");
	std::string deleted = testsupport::scratch_path("settings-deleted.mov");
	std::string other = testsupport::scratch_path("settings-other.mov");
	for (const std::string& path : {first, second, deleted, other})
		std::ofstream(path) << "clip";
	// Dropped on the first track, the second track, and one dropped then deleted.
	const struct { const std::string& path; BPoint where; } drops[] = {
		{first, BPoint(50, 45)}, {second, BPoint(50, 95)}, {deleted, BPoint(300, 45)}};
	// Later counts are relative to this one, so they hold whatever the timeline already contains.
	int32 before = view->Items()->CountItems();
	for (const auto& d : drops) {
		BMessage drop(MSG_RUSH_DROP);
		drop.AddInt32("film_width", 2000000);
		entry_ref ref(d.path.c_str());
		drop.AddRef("ref", &ref);
		ASSERT_TRUE(drop_message(view, d.where, drop));
		process_gui_events();
	}
	ASSERT_EQ(view->Items()->CountItems(), before + 3);
	// x = 310 is 10 to the right of where the third clip was dropped and at the same height, so
	// the click selects that clip and not the first, dropped at x = 50. The key code 0x7f is
	// Delete, which acts on the selection.
	click(view, BPoint(310, 45));
	key_down(view, "\x7f");
	process_gui_events();
	ASSERT_EQ(view->Items()->CountItems(), before + 2);

	std::vector<std::string> alerts;
	set_alert_observer([&](const BAlert& alert) { alerts.push_back(alert.Text()); });
	testing::internal::CaptureStderr();  // headless alerts speak there
	struct Case { const char* what; const std::string& output; bool refused; };
	const Case cases[] = {
		{"the clip on the first track", first, true},
		{"the clip on the second track", second, true},
		{"a clip deleted from the timeline", deleted, false},
		{"a file that is no clip", other, false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		// After a refusal the window is still open and this request leaves it open; after an
		// accepted save it brings the window back.
		Send(MSG_PROJECT_SETTINGS);
		// Marked again in each round, so "/before" after a refusal means that this round changed
		// nothing.
		MarkOutput();
		alerts.clear();
		app->codes.clear();
		window->file_name->TypeText(c.output.c_str());
		window->save_button->Click();
		if (c.refused) {
			ASSERT_TRUE(process_gui_events_until([&] { return !alerts.empty(); }));
			EXPECT_EQ(alerts.size(), 1u);
			EXPECT_NE(alerts[0].find(c.output), std::string::npos) << alerts[0];
			// Runs the events once more after the alert, so that a Hide or a MSG_SETTINGS_CHOSEN
			// still on its way would arrive before the checks that neither happened.
			process_gui_events();
			EXPECT_FALSE(window->IsHidden());
			EXPECT_EQ(app->edit->Output().output_ref.path(), "/before");
			EXPECT_EQ(std::count(app->codes.begin(), app->codes.end(), uint32(MSG_SETTINGS_CHOSEN)), 0);
		} else {
			ASSERT_TRUE(process_gui_events_until([&] { return app->edit->Output().output_ref.path() == c.output; }));
			EXPECT_TRUE(alerts.empty());
			EXPECT_TRUE(window->IsHidden());
		}
	}
	// Ends the capture and drops its text; gtest allows only one stderr capture at a time.
	testing::internal::GetCapturedStderr();
	// The observer refers to the local alerts vector, so it is removed before that goes out of
	// scope.
	set_alert_observer(nullptr);
	for (const std::string& path : {first, second, deleted, other})
		std::remove(path.c_str());
}
