// The settings window as the application object makes and uses it: hidden
// at start-up, shown by "Project Settings", its selections copied on 'MedF'.
#include "AppFixture.h"

#include <cstring>
#include <memory>

#include "media/desktop/ProjectPrefsWin.h"
#include "model/MessageCodes.h"
#include "platform/interface/Button.h"
#include "platform/interface/TextControl.h"
#include "tests/support/FakeMediaListing.h"
#include "tests/support/TestSupport.h"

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
};

namespace {
std::vector<media_codec_info> encoders(const media_file_format& format, media_type type)
{
	media_format input;
	input.type = type;
	if (type == B_MEDIA_RAW_VIDEO)
		input.u.raw_video.display.format = B_RGB32;
	std::vector<media_codec_info> out;
	media_codec_info codec;
	int32 cookie = 0;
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
	for (const window_event& e : window_events())
		EXPECT_NE(e.title, "Project Settings");

	Send(MSG_PROJECT_SETTINGS);
	EXPECT_FALSE(window->IsHidden());
	EXPECT_TRUE(window_visible(window));
	Send(MSG_PROJECT_SETTINGS);  // shows, never toggles
	EXPECT_FALSE(window->IsHidden());
	// Asked twice, one Hide (what "Save" does) still hides it.
	window->Lock();
	window->Hide();
	window->Unlock();
	EXPECT_TRUE(window->IsHidden());
}

TEST_F(SettingsTest, SaveCopiesTheChoiceIntoTheOutputSettings)
{
	ProjectPrefsWin* window = app->settings_window;
	// Not the defaults: the second format and its last encoders.
	media_file_format format;
	int32 cookie = 1;
	ASSERT_EQ(get_next_file_format(&cookie, &format), B_OK);
	output_settings chosen;
	chosen.file_format = format;
	chosen.audio_codec = encoders(format, B_MEDIA_RAW_AUDIO).back();
	chosen.video_codec = encoders(format, B_MEDIA_RAW_VIDEO).back();
	chosen.width = 1280;
	chosen.height = 720;
	chosen.rate = {25, 1};
	window->SetSelections(chosen);
	Send(MSG_PROJECT_SETTINGS);
	Mark(&app->output_settings);

	std::string out = testsupport::scratch_path("settings-out.mov");
	window->file_name->TypeText(out.c_str());
	window->save_button->Click();
	ASSERT_TRUE(process_gui_events_until([&] { return app->output_settings.output_ref.path() == out; }));
	EXPECT_NE(std::find(app->codes.begin(), app->codes.end(), uint32(MSG_SETTINGS_CHOSEN)), app->codes.end());
	EXPECT_TRUE(window->IsHidden());
	EXPECT_STREQ(app->output_settings.file_format.short_name, format.short_name);
	EXPECT_STREQ(app->output_settings.audio_codec.short_name, chosen.audio_codec.short_name);
	EXPECT_STREQ(app->output_settings.video_codec.short_name, chosen.video_codec.short_name);
	EXPECT_EQ(app->output_settings.width, 1280);
	EXPECT_EQ(app->output_settings.height, 720);
	EXPECT_EQ(app->output_settings.rate, (frame_rate{25, 1}));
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
		loaded.output_ref = entry_ref(testsupport::scratch_path("settings-loaded.mov").c_str());
		window->SetSelections(loaded);
		app->settings_window = window;
		Mark(&app->output_settings);
		Send(MSG_SETTINGS_CHOSEN);
		EXPECT_STREQ(app->output_settings.file_format.short_name, c.format);
		EXPECT_STREQ(app->output_settings.audio_codec.short_name, c.audio);
		EXPECT_STREQ(app->output_settings.video_codec.short_name, c.video);
		EXPECT_EQ(app->output_settings.output_ref, loaded.output_ref);  // updated all the same
		app->settings_window = real;
		window->Lock();
		window->Quit();
	}
}
