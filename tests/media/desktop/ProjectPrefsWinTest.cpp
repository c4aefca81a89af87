// The settings window driven offscreen as a user would: menus, the save
// panel, "Save", drops, and the output names it refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "media/desktop/CodecMenuItem.h"
#include "media/desktop/FileFormatMenuItem.h"
#include "media/desktop/ProjectPrefsLayout.h"
#include "media/desktop/ProjectPrefsWin.h"
#include "model/EditDocument.h"
#include "model/MessageCodes.h"
#include "platform/app/Message.h"
#include "platform/interface/Alert.h"
#include "platform/interface/AlertObserver.h"
#include "platform/interface/Application.h"
#include "platform/interface/Button.h"
#include "platform/interface/InterfaceTesting.h"
#include "platform/interface/MenuField.h"
#include "platform/interface/MenuItem.h"
#include "platform/interface/PopUpMenu.h"
#include "platform/interface/TextControl.h"
#include "platform/storage/FilePanel.h"
#include "tests/model/TimelineItems.h"
#include "tests/support/FakeMediaListing.h"
#include "tests/support/TestSupport.h"

using namespace interface_testing;
namespace fs = std::filesystem;

namespace {

// Keeps what reaches the application object.
class RecordingApp : public BApplication {
public:
	RecordingApp() : BApplication("application/x-vnd.kestrel-settings-test") {}
	// Stores a copy before passing the message on, so the application's normal handling still
	// takes place.
	void MessageReceived(BMessage* message) override
	{
		messages.push_back(*message);
		BApplication::MessageReceived(message);
	}
	// Dropped files reach the application through this hook and not through MessageReceived.
	// Storing them in the same list lets Count find B_REFS_RECEIVED like any other code.
	void RefsReceived(BMessage* message) override { messages.push_back(*message); }
	int Count(uint32 what) const
	{
		int n = 0;
		for (const BMessage& m : messages)
			n += m.what == what;
		return n;
	}
	// In order of arrival. The application object lives through the whole suite, so SetUp empties
	// the list, and tests empty it again before a step whose messages they count.
	std::vector<BMessage> messages;
};

// Holds copies of the strings, so that no test refers to an alert after the observer has returned.
struct shown_alert {
	std::string title;
	std::string text;
};

// Labels from top to bottom. A separator takes a place too and appears as an empty string, so
// positions in the result are the indexes that Choose takes.
std::vector<std::string> labels(BMenu* menu)
{
	std::vector<std::string> out;
	for (int32 i = 0; i < menu->CountItems(); i++)
		out.push_back(menu->ItemAt(i)->Label());
	return out;
}

// The expected content of the format menu, asked from the platform independently of the window. A
// format that knows neither raw nor encoded video is left out, as a sound-only file cannot hold
// the movie.
std::vector<std::string> listed_formats()
{
	std::vector<std::string> out;
	media_file_format format;
	int32 cookie = 0;
	while (get_next_file_format(&cookie, &format) == B_OK)
		if (format.capabilities & (B_KNOWS_RAW_VIDEO | B_KNOWS_ENCODED_VIDEO))
			out.push_back(format.pretty_name);
	return out;
}

// The encoders the platform lists for a format, in its own order, which the menus are expected to
// keep. For video the query also names B_RGB32, the pixel format the window asks about; for sound
// the type alone is enough.
std::vector<media_codec_info> listed_encoders(const media_file_format& format, media_type type)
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

std::vector<std::string> pretty_names(const std::vector<media_codec_info>& codecs)
{
	std::vector<std::string> out;
	for (const media_codec_info& c : codecs)
		out.push_back(c.pretty_name);
	return out;
}

// Creates the file or replaces its content. The stream is a temporary, so the file is closed and
// on disk when the function returns.
void touch(const std::string& path)
{
	std::ofstream(path) << "clip";
}

// One application serves the whole suite, while each test has its own window, alert list and
// scratch folder. Tests act through the controls, let the pending events run, then look at three
// places: the window's selection, the messages the application got and the alerts shown.
class ProjectPrefsWinTest : public ::testing::Test {
protected:
	// A process has one BApplication, so it is made once for the suite and not for each test. It
	// must be launched before the first window opens.
	static void SetUpTestSuite()
	{
		app = new RecordingApp;
		app->Launch();
		process_gui_events();
	}
	static void TearDownTestSuite()
	{
		delete app;
		app = nullptr;
	}
	void SetUp() override
	{
		app->messages.clear();
		// The observer captures the fixture, so TearDown has to remove it before the fixture is
		// destroyed.
		set_alert_observer([this](const BAlert& alert) { alerts.push_back({alert.Title(), alert.Text()}); });
		// The folder is named after the running test and emptied first, so files of an earlier run
		// cannot change the outcome of the file checks.
		folder = testsupport::scratch_path(::testing::UnitTest::GetInstance()->current_test_info()->name());
		fs::remove_all(folder);
		fs::create_directories(folder);
	}
	// Also runs after a failed ASSERT, so the window is closed in that case too and the next test
	// starts without it.
	void TearDown() override
	{
		set_alert_observer(nullptr);
		Close();
	}
	// Replaces the window pointer without looking at the old one, so a test that opens several
	// windows has to call Close between them.
	void Open(const media_listing& lists = media_listing::platform())
	{
		window = new ProjectPrefsWin(BRect(200, 250, 500, 460), lists);
		window->Show();
		process_gui_events();
	}
	void Close()
	{
		if (window == nullptr)
			return;
		// Quit must be called with the window locked, and it destroys the window. There is
		// therefore no Unlock afterwards, and the pointer is cleared at once so that a second
		// Close does nothing.
		window->Lock();
		window->Quit();
		window = nullptr;
		process_gui_events();
	}
	// As the application does for "Project Settings".
	void ShowAgain()
	{
		window->Lock();
		// Show is called just for a hidden window, so tests can use this whether the step before
		// hid the window or left it open.
		if (window->IsHidden())
			window->Show();
		window->Unlock();
	}
	// Triggers the item as a user's click would and runs the events it causes, so the dependent
	// menus are up to date on return. The index counts separators and disabled items as well.
	static void Choose(BMenuField* field, int32 index)
	{
		field->Menu()->ItemTriggered(field->Menu()->ItemAt(index));
		process_gui_events();
	}
	// The text takes the place of what the field held before; tests that save one name after
	// another rely on that. Whether the name was accepted shows in Chosen, in the alerts and in
	// the window being hidden.
	void TypeAndSave(const std::string& text)
	{
		window->file_name->TypeText(text.c_str());
		window->save_button->Click();
		process_gui_events();
	}
	// The output the window has accepted, which can differ from the text in the field: after a
	// refused Save it is still the earlier path. It is empty while nothing has been chosen.
	std::string Chosen()
	{
		entry_ref ref;
		window->GetSelectedEntry(&ref);
		return ref.path();
	}

	static RecordingApp* app;
	// Not deleted by the fixture: the window goes away through its own Quit, called in Close.
	ProjectPrefsWin* window = nullptr;
	std::vector<shown_alert> alerts;
	std::string folder;
};

RecordingApp* ProjectPrefsWinTest::app = nullptr;

TEST_F(ProjectPrefsWinTest, ControlsSitWhereTheLayoutPutsThem)
{
	Open();
	EXPECT_STREQ(window->Title(), "Project Settings");
	EXPECT_EQ(window->Frame(), BRect(200, 250, 500, 460));
	// Masks the flags first, so that further flags on the window do not fail the test.
	EXPECT_EQ(window->Flags() & (B_NOT_ZOOMABLE | B_NOT_RESIZABLE | B_ASYNCHRONOUS_CONTROLS),
		uint32(B_NOT_ZOOMABLE | B_NOT_RESIZABLE | B_ASYNCHRONOUS_CONTROLS));
	EXPECT_EQ(window->Feel(), B_NORMAL_WINDOW_FEEL);

	window->Lock();
	BView* background = window->ChildAt(0);
	ASSERT_NE(background, nullptr);
	EXPECT_EQ(background->Frame(), window->Bounds());
	EXPECT_EQ(background->ViewColor(), ui_color(B_PANEL_BACKGROUND_COLOR));
	EXPECT_EQ(background->LowColor(), ui_color(B_PANEL_BACKGROUND_COLOR));

	// Feeds the layout function with sizes measured from the live window, so the expected frames
	// hold for whatever font is in use. The widest of the five menu labels counts, because the
	// menu rows share one divider.
	prefs_layout_input in;
	in.bounds = window->Bounds();
	in.menu_label_width = std::max({background->StringWidth("File format"),
		background->StringWidth("Audio encoding"), background->StringWidth("Video encoding"),
		background->StringWidth("Picture size"), background->StringWidth("Frame rate")});
	in.name_label_width = background->StringWidth("File Name:");
	float width = 0;
	window->file_name->GetPreferredSize(&width, &in.text_height);
	window->save_button->GetPreferredSize(&in.save_width, &in.save_height);
	prefs_layout expected = layout_project_prefs(in);

	struct Row { BMenuField* field; const char* label; const char* menu; };
	const Row rows[] = {
		{window->format_field, "File format", "Format"},
		{window->audio_field, "Audio encoding", "Audio"},
		{window->video_field, "Video encoding", "Video"},
		{window->size_field, "Picture size", "Size"},
		{window->rate_field, "Frame rate", "Rate"},
	};
	// The rows above must stand in the order of the layout's menu_rows, as they are matched by
	// index.
	for (int i = 0; i < prefs_layout::kMenuRows; i++) {
		SCOPED_TRACE(rows[i].label);
		EXPECT_EQ(rows[i].field->Frame(), expected.menu_rows[i]);
		EXPECT_STREQ(rows[i].field->Label(), rows[i].label);
		EXPECT_STREQ(rows[i].field->Menu()->Name(), rows[i].menu);
		EXPECT_EQ(rows[i].field->Divider(), expected.menu_divider);
		// Radio mode keeps one item marked and the field shows that item's label. The other tests
		// depend on this when they read FieldText as the current choice.
		EXPECT_TRUE(rows[i].field->Menu()->IsRadioMode());
		EXPECT_TRUE(rows[i].field->Menu()->IsLabelFromMarked());
	}
	EXPECT_EQ(window->FindView("File Name"), window->file_name);
	EXPECT_STREQ(window->file_name->Label(), "File Name:");
	EXPECT_STREQ(window->file_name->Text(), "");
	EXPECT_EQ(window->file_name->Frame(), expected.file_name);
	EXPECT_EQ(window->file_name->Divider(), expected.name_divider);
	EXPECT_EQ(window->FindView("ChooseButton"), window->choose_button);
	EXPECT_STREQ(window->choose_button->Label(), "Choose...");
	EXPECT_EQ(window->choose_button->Frame(), expected.choose);
	// The two buttons differ in their message code: this one leads to the save panel, the other
	// one to the check and acceptance of the typed name.
	EXPECT_EQ(window->choose_button->Message()->what, uint32(MSG_CHOOSE_OUTPUT));
	EXPECT_STREQ(window->save_button->Label(), "Save");
	EXPECT_EQ(window->save_button->Message()->what, uint32(MSG_SETTINGS_SAVE));
	EXPECT_EQ(window->DefaultButton(), window->save_button);
	EXPECT_EQ(window->save_button->Frame(), expected.save);

	EXPECT_EQ(window->save_panel->PanelMode(), B_SAVE_PANEL);
	EXPECT_FALSE(window->save_panel->IsMultipleSelection());
	EXPECT_TRUE(window->save_panel->HidesWhenDone());
	EXPECT_EQ(window->save_panel->Message()->what, uint32(MSG_OUTPUT_PANEL));
	window->Unlock();
}

TEST_F(ProjectPrefsWinTest, MenusFollowTheMovieFileListsBestFirst)
{
	Open();
	BMenu* formats = window->format_field->Menu();
	ASSERT_EQ(labels(formats), listed_formats());
	ASSERT_GT(formats->CountItems(), 1);
	EXPECT_EQ(formats->FindMarked(), formats->ItemAt(0));
	// Every format in turn rebuilds both encoder menus and marks their first entries.
	for (int32 i = formats->CountItems() - 1; i >= 0; i--) {
		// The loop runs from the last format down to the first. So each step changes the marked
		// format, even the first step, and the loop ends with format 0 marked, as the steps below
		// need.
		auto* item = dynamic_cast<FileFormatMenuItem*>(formats->ItemAt(i));
		ASSERT_NE(item, nullptr);
		SCOPED_TRACE(item->Label());
		EXPECT_EQ(item->Message()->what, uint32(MSG_FORMAT_CHOSEN));
		Choose(window->format_field, i);
		EXPECT_STREQ(window->format_field->FieldText(), item->Label());
		struct Menu { BMenuField* field; media_type input; uint32 what; };
		for (const Menu& m : {Menu{window->audio_field, B_MEDIA_RAW_AUDIO, MSG_AUDIO_CODEC_CHOSEN},
				 Menu{window->video_field, B_MEDIA_RAW_VIDEO, MSG_VIDEO_CODEC_CHOSEN}}) {
			std::vector<media_codec_info> listed = listed_encoders(item->format, m.input);
			// An empty list would make the comparison below pass without proving anything about
			// the order.
			ASSERT_FALSE(listed.empty());
			BMenu* menu = m.field->Menu();
			std::vector<std::string> expected = pretty_names(listed);
			// The sound can be left out.
			if (m.input == B_MEDIA_RAW_AUDIO)
				expected.push_back("None");
			EXPECT_EQ(labels(menu), expected);
			EXPECT_EQ(menu->FindMarked(), menu->ItemAt(0));
			EXPECT_TRUE(m.field->IsEnabled());
			auto* first = dynamic_cast<CodecMenuItem*>(menu->ItemAt(0));
			ASSERT_NE(first, nullptr);
			// Compares the codec record behind the label, since that record, and not the label, is
			// what the window hands out as the selection.
			EXPECT_STREQ(first->codec.short_name, listed[0].short_name);
			EXPECT_EQ(first->Message()->what, m.what);
		}
	}
	// Choosing the marked format again after another encoder was picked
	// starts from the best encoder again.
	Choose(window->video_field, 1);
	EXPECT_EQ(window->video_field->Menu()->FindMarked(), window->video_field->Menu()->ItemAt(1));
	Choose(window->format_field, 0);
	EXPECT_EQ(window->video_field->Menu()->FindMarked(), window->video_field->Menu()->ItemAt(0));

	// The selection is the marked records.
	Choose(window->video_field, 1);
	media_file_format format;
	media_codec_info audio, video;
	window->GetSelectedFormatInfo(&format, &audio, &video);
	EXPECT_STREQ(format.pretty_name, formats->ItemAt(0)->Label());
	EXPECT_STREQ(audio.pretty_name, window->audio_field->Menu()->ItemAt(0)->Label());
	EXPECT_STREQ(video.pretty_name, window->video_field->Menu()->ItemAt(1)->Label());
}

TEST_F(ProjectPrefsWinTest, AMenuWithoutEncodersShowsNoneAvailableAndKeepsItsDestination)
{
	const uint32 kVideo = B_KNOWS_RAW_VIDEO | B_KNOWS_ENCODED_VIDEO;
	// One listing and what the window should make of it. In "both lists" the sound-only format has
	// no video capability and drops out, so "movie" is the single format. Its sound menu is a1, a2
	// and the added "None", with a1 marked and copied.
	struct Case {
		const char* what;
		std::vector<testsupport::fake_format> formats;
		std::vector<std::string> format_menu, audio_menu, video_menu;
		bool audio_enabled, video_enabled;
		const char* format_copied;  // null: left as it was
		const char* audio_copied;
		const char* video_copied;
	};
	const Case cases[] = {
		{"both lists",
			{{"sound only", B_KNOWS_ENCODED_AUDIO, {"a1"}, {"v1"}}, {"movie", kVideo, {"a1", "a2"}, {"v1"}}},
			{"movie"}, {"a1", "a2", "None"}, {"v1"}, true, true, "movie", "a1", "v1"},
		{"no audio encoder",
			{{"silent", B_KNOWS_ENCODED_VIDEO, {}, {"v1", "v2"}}},
			{"silent"}, {"None available"}, {"v1", "v2"}, false, true, "silent", nullptr, "v1"},
		{"no encoder at all",
			{{"empty", B_KNOWS_RAW_VIDEO, {}, {}}},
			{"empty"}, {"None available"}, {"None available"}, false, false, "empty", nullptr, nullptr},
		{"no format",
			{},
			{}, {"None available"}, {"None available"}, false, false, nullptr, nullptr, nullptr},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		auto fake = std::make_shared<testsupport::fake_listing>();
		fake->formats = c.formats;
		Open(testsupport::make_listing(fake));
		EXPECT_EQ(labels(window->format_field->Menu()), c.format_menu);
		EXPECT_EQ(labels(window->audio_field->Menu()), c.audio_menu);
		EXPECT_EQ(labels(window->video_field->Menu()), c.video_menu);
		EXPECT_EQ(window->audio_field->IsEnabled(), c.audio_enabled);
		EXPECT_EQ(window->video_field->IsEnabled(), c.video_enabled);
		for (BMenuField* field : {window->audio_field, window->video_field}) {
			BMenuItem* marked = field->Menu()->FindMarked();
			ASSERT_NE(marked, nullptr);
			EXPECT_EQ(marked, field->Menu()->ItemAt(0));
			if (std::string(marked->Label()) == "None available") {
				// The placeholder carries no message, so it cannot be taken for the choice of an
				// encoder.
				EXPECT_EQ(marked->Message(), nullptr);
			}
		}

		media_file_format format;
		// A marker in each record tells "left untouched" from "cleared". With "no audio encoder"
		// the format becomes "silent" and the video codec "v1", while the audio record still says
		// "before".
		strcpy(format.short_name, "before");
		media_codec_info audio, video;
		strcpy(audio.short_name, "before");
		strcpy(video.short_name, "before");
		window->GetSelectedFormatInfo(&format, &audio, &video);
		EXPECT_STREQ(format.short_name, c.format_copied ? c.format_copied : "before");
		EXPECT_STREQ(audio.short_name, c.audio_copied ? c.audio_copied : "before");
		EXPECT_STREQ(video.short_name, c.video_copied ? c.video_copied : "before");
		Close();
	}
}

TEST_F(ProjectPrefsWinTest, EncodersAreAskedAboutRawSoundAndWholeRgbFrames)
{
	auto fake = std::make_shared<testsupport::fake_listing>();
	fake->formats = {{"movie", B_KNOWS_ENCODED_VIDEO, {"a1"}, {"v1"}}};
	Open(testsupport::make_listing(fake));
	// With a single format, opening the window leaves two queries: sound first, then picture. The
	// checks below rely on that order.
	ASSERT_EQ(fake->asked.size(), 2u);
	EXPECT_EQ(fake->asked[0].type, B_MEDIA_RAW_AUDIO);
	const media_format& video = fake->asked[1];
	EXPECT_EQ(video.type, B_MEDIA_RAW_VIDEO);
	// Follows from the default picture of 320 × 240: the last of 240 lines counted from 0 is 239,
	// and a row of 320 pixels at 4 bytes each is 1280 bytes.
	EXPECT_EQ(video.u.raw_video.last_active, 239u);
	EXPECT_EQ(video.u.raw_video.orientation, uint32(B_VIDEO_TOP_LEFT_RIGHT));
	EXPECT_EQ(video.u.raw_video.display.format, B_RGB32);
	EXPECT_EQ(video.u.raw_video.display.line_width, 320u);
	EXPECT_EQ(video.u.raw_video.display.line_count, 240u);
	EXPECT_EQ(video.u.raw_video.display.bytes_per_row, 1280u);
	EXPECT_FLOAT_EQ(video.u.raw_video.field_rate, 29.97f);
	EXPECT_EQ(video.u.raw_video.first_active, 0u);
	EXPECT_EQ(video.u.raw_video.interlace, 0u);

	// Another size or rate asks again about frames of that size and rate;
	// the first clip's size is not known yet: the default size is asked about.
	const struct {
		// Menu positions and the query they should cause. Size item 4 with rate item 3 is 1920 ×
		// 1080 at 25, and item 6 is "Same as the first clip", which is asked about as 320 × 240.
		int32 sizeItem, rateItem;
		uint32 width, height;
		float rate;
	} picks[] = {{4, 3, 1920, 1080, 25.0f}, {5, 7, 3840, 2160, 60.0f}, {6, 1, 320, 240, 23.976f}};
	for (const auto& pick : picks) {
		Choose(window->size_field, pick.sizeItem);
		Choose(window->rate_field, pick.rateItem);
		// The latest query is the one made after both picks, so it must carry the new size and the
		// new rate together.
		const media_format& asked = fake->asked.back();
		EXPECT_EQ(asked.u.raw_video.display.line_width, pick.width);
		EXPECT_EQ(asked.u.raw_video.display.line_count, pick.height);
		EXPECT_EQ(asked.u.raw_video.display.bytes_per_row, pick.width * 4);
		EXPECT_EQ(asked.u.raw_video.last_active, pick.height - 1);
		EXPECT_FLOAT_EQ(asked.u.raw_video.field_rate, pick.rate);
	}
}

TEST_F(ProjectPrefsWinTest, PictureSizeAndFrameRateOfferTheirChoicesAndKeepTheEncoders)
{
	Open();
	// Items 0 to 6 are choices, 7 is the separator, and 8 is a note that is disabled so that it
	// cannot be picked. The item numbers used below count from this list.
	EXPECT_EQ(labels(window->size_field->Menu()), (std::vector<std::string>{"320 \u00d7 240",
		"640 \u00d7 360", "640 \u00d7 480", "1280 \u00d7 720", "1920 \u00d7 1080",
		"3840 \u00d7 2160", "Same as the first clip", "",
		"Odd sizes are rounded down to even ones"}));
	EXPECT_FALSE(window->size_field->Menu()->ItemAt(8)->IsEnabled());
	EXPECT_EQ(labels(window->rate_field->Menu()), (std::vector<std::string>{"29.97", "23.976",
		"24", "25", "30", "50", "59.94", "60"}));
	EXPECT_STREQ(window->size_field->FieldText(), "320 \u00d7 240");
	EXPECT_STREQ(window->rate_field->FieldText(), "29.97");
	output_format picked;
	window->GetSelectedPicture(&picked);
	EXPECT_TRUE(picked.IsDefault());

	// Rates are exact fractions: 59.94 is 2997/50 and 23.976 is 2997/125. A width and height of 0
	// stand for the size of the first clip. The last case goes back to the first items, which must
	// give the default format again.
	const struct {
		int32 sizeItem, rateItem;
		output_format expected;
	} cases[] = {
		{3, 3, {1280, 720, {25, 1}}}, {6, 6, {0, 0, {2997, 50}}}, {2, 1, {640, 480, {2997, 125}}},
		{0, 0, output_format()},
	};
	// A chosen encoder stays chosen when the picture changes.
	BMenu* videos = window->video_field->Menu();
	ASSERT_GT(videos->CountItems(), 1);
	// Takes the last encoder because the first is the default: a menu rebuilt with its first entry
	// marked would otherwise go unnoticed.
	Choose(window->video_field, videos->CountItems() - 1);
	std::string encoder = window->video_field->FieldText();
	for (const auto& c : cases) {
		Choose(window->size_field, c.sizeItem);
		Choose(window->rate_field, c.rateItem);
		window->GetSelectedPicture(&picked);
		EXPECT_EQ(picked.width, c.expected.width) << "item " << c.sizeItem;
		EXPECT_EQ(picked.height, c.expected.height) << "item " << c.sizeItem;
		EXPECT_EQ(picked.rate, c.expected.rate) << "item " << c.rateItem;
		EXPECT_EQ(window->video_field->FieldText(), encoder);
	}

	// A loaded project's picture is shown; one the menus lack is added to them.
	output_settings loaded;
	// This size and rate are already in the menus, so they are just marked. The next pair, 1000 ×
	// 500 at 15, is in neither menu and adds one item to each: 9 become 10 sizes and 8 become 9
	// rates.
	loaded.width = 1920;
	loaded.height = 1080;
	loaded.rate = {50, 1};
	window->SetSelections(loaded);
	EXPECT_STREQ(window->size_field->FieldText(), "1920 \u00d7 1080");
	EXPECT_STREQ(window->rate_field->FieldText(), "50");
	loaded.width = 1000;
	loaded.height = 500;
	loaded.rate = {15, 1};
	window->SetSelections(loaded);
	EXPECT_STREQ(window->size_field->FieldText(), "1000 \u00d7 500");
	EXPECT_STREQ(window->rate_field->FieldText(), "15");
	window->GetSelectedPicture(&picked);
	EXPECT_EQ(picked.width, 1000);
	EXPECT_EQ(picked.height, 500);
	EXPECT_EQ(picked.rate, (frame_rate{15, 1}));
	EXPECT_EQ(window->size_field->Menu()->CountItems(), 10);
	window->SetSelections(loaded);  // shown again: not added twice
	EXPECT_EQ(window->size_field->Menu()->CountItems(), 10);
	EXPECT_EQ(window->rate_field->Menu()->CountItems(), 9);
}

TEST_F(ProjectPrefsWinTest, ThePanelFillsFileNameAndSaveTakesTheTypedText)
{
	Open();
	window->choose_button->Click();
	ASSERT_TRUE(process_gui_events_until([&] { return window->save_panel->IsShowing(); }));
	std::string picked = folder + "/picked.mp4";
	// The panel answers by a message, so the result is waited for and not read straight after the
	// call.
	window->save_panel->Confirm({picked});
	ASSERT_TRUE(process_gui_events_until([&] { return std::string(window->file_name->Text()) == picked; }));
	// A file picked in the panel is the window's choice at once, without Save. The application is
	// not told yet and the window stays open; both wait for the button.
	EXPECT_EQ(Chosen(), picked);
	EXPECT_EQ(app->Count(MSG_SETTINGS_CHOSEN), 0);
	EXPECT_FALSE(window->IsHidden());

	std::string edited = folder + "/edited.mov";
	// The field still holds the panel's path. Saving a different text shows that Save reads the
	// field and not the last pick of the panel.
	TypeAndSave(edited);
	ASSERT_TRUE(process_gui_events_until([&] { return app->Count(MSG_SETTINGS_CHOSEN) == 1; }));
	EXPECT_TRUE(window->IsHidden());
	EXPECT_EQ(Chosen(), edited);
	EXPECT_TRUE(alerts.empty());
}

TEST_F(ProjectPrefsWinTest, ANameTypedWithoutItsFolderIsShownWithTheFolderItGoesTo)
{
	Open();
	// A relative name is resolved against the current folder of the process, and a leading "./"
	// disappears: "./relative-dot.mov" becomes the current folder followed by "/relative-dot.mov".
	// Neither file is created here; a new name in an existing folder is enough.
	std::string here = fs::current_path().string();
	struct Case { const char* typed; std::string chosen; };
	const Case cases[] = {
		{"relative-out.mp4", here + "/relative-out.mp4"},
		{"./relative-dot.mov", here + "/relative-dot.mov"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.typed);
		ShowAgain();
		TypeAndSave(c.typed);
		ASSERT_TRUE(process_gui_events_until([&] { return window->IsHidden(); }));
		EXPECT_EQ(Chosen(), c.chosen);
		// Shown again, the field says where the render will write.
		ShowAgain();
		EXPECT_EQ(std::string(window->file_name->Text()), c.chosen);
	}
	EXPECT_TRUE(alerts.empty());
}

TEST_F(ProjectPrefsWinTest, DroppedFilesArePlayedAndChangeNoSetting)
{
	Open();
	std::string first = folder + "/one.mov", second = folder + "/two.mov";
	touch(first);
	touch(second);
	// The drop lands on the background view, inside the window but not aimed at a control. The
	// window passes the files on to the application in the order dropped and does not take them as
	// its output name.
	ASSERT_TRUE(drop_files(window->ChildAt(0), BPoint(150, 140), {first, second}));
	ASSERT_TRUE(process_gui_events_until([&] { return app->Count(B_REFS_RECEIVED) == 1; }));
	const BMessage& refs = app->messages.back();
	entry_ref ref;
	ASSERT_EQ(refs.FindRef("refs", 0, &ref), B_OK);
	EXPECT_EQ(ref.path(), first);
	ASSERT_EQ(refs.FindRef("refs", 1, &ref), B_OK);
	EXPECT_EQ(ref.path(), second);
	EXPECT_EQ(app->Count(MSG_SETTINGS_CHOSEN), 0);
	EXPECT_EQ(Chosen(), "");
	EXPECT_STREQ(window->file_name->Text(), "");
	EXPECT_FALSE(window->IsHidden());
}

TEST_F(ProjectPrefsWinTest, SaveRefusesANameThatIsNoFileInAnExistingFolder)
{
	Open();
	// An accepted name comes first, so that each refusal below can be seen to leave the earlier
	// choice in place.
	std::string good = folder + "/good.mp4";
	TypeAndSave(good);
	ASSERT_EQ(Chosen(), good);
	struct Case { const char* what; std::string text; const char* said; };
	// Each refusal has its own wording. The missing folder is not created on the user's behalf,
	// and an existing folder is told apart from a path that leads nowhere.
	const Case cases[] = {
		{"empty", "", "Type the name of the output file"},
		{"missing folder", folder + "/missing/out.mp4", "is not a file in an existing folder"},
		{"a folder", folder, "is a folder"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		ShowAgain();
		// Drops what earlier steps left, above all the message of the first, accepted Save, so
		// that the counts below belong to this case alone.
		alerts.clear();
		app->messages.clear();
		TypeAndSave(c.text);
		ASSERT_EQ(alerts.size(), 1u);
		EXPECT_EQ(alerts[0].title, "Project Settings");
		EXPECT_NE(alerts[0].text.find(c.said), std::string::npos) << alerts[0].text;
		EXPECT_NE(alerts[0].text.find(c.text), std::string::npos) << alerts[0].text;
		EXPECT_FALSE(window->IsHidden());
		EXPECT_EQ(app->Count(MSG_SETTINGS_CHOSEN), 0);
		EXPECT_EQ(Chosen(), good);
	}
}

TEST_F(ProjectPrefsWinTest, AnOutputThatIsOneOfTheClipsIsRefused)
{
	Open();
	fs::create_directories(folder + "/sub");
	std::string clip = folder + "/clip.mov";
	touch(clip);
	touch(folder + "/other.mov");
	fs::create_symlink(clip, folder + "/link.mov");
	// A hard link has a path of its own that resolves to nothing else, so comparing resolved paths
	// cannot find it; the files themselves have to be compared. The symbolic link does resolve to
	// the clip's path.
	fs::create_hard_link(clip, folder + "/hard.mov");
	// The first path names a file that does not exist and takes a detour through "sub". With no
	// file to compare, the output folder + "/missing.mov" can be matched just by reducing both
	// paths to the same form.
	window->SetClipPathsSource([&] { return std::vector<std::string>{folder + "/sub/../missing.mov", clip}; });

	struct Case { const char* what; std::string output; bool refused; };
	const Case cases[] = {
		{"the clip", clip, true},
		{"a link to it", folder + "/link.mov", true},
		{"a hard link to it", folder + "/hard.mov", true},
		{"through another folder", folder + "/sub/../clip.mov", true},
		{"a clip that is missing", folder + "/missing.mov", true},
		{"another file", folder + "/other.mov", false},
		{"a new file", folder + "/new.mov", false},
	};
	// Each case runs once through the text field and once through the save panel, as both ways of
	// naming an output must apply the same check.
	for (bool panel : {false, true}) {
		for (const Case& c : cases) {
			SCOPED_TRACE(std::string(c.what) + (panel ? " (panel)" : " (typed)"));
			ShowAgain();
			// Sets a known earlier choice for each round. This Save hides the window and sends a
			// message, which is why the window is shown again and the lists are cleared before the
			// real step.
			std::string before = folder + "/before.mov";
			TypeAndSave(before);
			ASSERT_EQ(Chosen(), before);
			ShowAgain();
			alerts.clear();
			app->messages.clear();
			if (panel) {
				window->save_panel->Show();
				window->save_panel->Confirm({c.output});
				// Waits for either outcome, an alert or a new choice. The result is not checked
				// here, because the checks below tell which of the two was right.
				process_gui_events_until([&] { return !alerts.empty() || Chosen() != before; });
			} else {
				TypeAndSave(c.output);
			}
			if (c.refused) {
				ASSERT_EQ(alerts.size(), 1u);
				EXPECT_NE(alerts[0].text.find("is a clip of the timeline"), std::string::npos);
				EXPECT_EQ(Chosen(), before);
				EXPECT_EQ(app->Count(MSG_SETTINGS_CHOSEN), 0);
				EXPECT_FALSE(window->IsHidden());
			} else {
				EXPECT_TRUE(alerts.empty());
				// Compares the last part of the path alone, so the test does not fix how the
				// window writes the folder in front of it.
				EXPECT_EQ(fs::path(Chosen()).filename(), fs::path(c.output).filename());
				// A typed name goes through Save, which hides the window. A pick in the panel is
				// accepted with the window still open.
				EXPECT_EQ(window->IsHidden(), !panel);
			}
			if (c.refused && panel) {
				// A refused pick does not get into the field, which goes on showing the earlier
				// name.
				EXPECT_STREQ(window->file_name->Text(), before.c_str());
			}
		}
	}
}

TEST_F(ProjectPrefsWinTest, SetSelectionsShowsALoadedChoiceBeforeTheWindowIsShown)
{
	// Makes the window by hand instead of through Open, because the selections have to be set
	// before the first Show.
	window = new ProjectPrefsWin(BRect(200, 250, 500, 410));
	// A choice that is not the default: the second format, its last encoders.
	media_file_format format;
	// The cookie works as an index here: starting at 1 fetches the second format, which differs
	// from the one marked by default.
	int32 cookie = 1;
	ASSERT_EQ(get_next_file_format(&cookie, &format), B_OK);
	std::vector<media_codec_info> audio = listed_encoders(format, B_MEDIA_RAW_AUDIO);
	std::vector<media_codec_info> video = listed_encoders(format, B_MEDIA_RAW_VIDEO);
	// With more than one encoder in each list, the last differs from the first, so the marks
	// checked below cannot be mere defaults.
	ASSERT_GT(video.size(), 1u);
	ASSERT_GT(audio.size(), 1u);
	output_settings loaded;
	loaded.file_format = format;
	loaded.audio_codec = audio.back();
	loaded.video_codec = video.back();
	loaded.output_ref = entry_ref((folder + "/loaded.mov").c_str());
	window->SetSelections(loaded);
	window->Show();
	process_gui_events();

	EXPECT_STREQ(window->format_field->FieldText(), format.pretty_name);
	EXPECT_STREQ(window->audio_field->FieldText(), audio.back().pretty_name);
	EXPECT_STREQ(window->video_field->FieldText(), video.back().pretty_name);
	EXPECT_STREQ(window->file_name->Text(), loaded.output_ref.path().c_str());
	// The loaded output counts as chosen right away, without a Save.
	EXPECT_EQ(Chosen(), loaded.output_ref.path());
	output_settings got;
	window->GetSelectedFormatInfo(&got.file_format, &got.audio_codec, &got.video_codec);
	EXPECT_STREQ(got.file_format.short_name, format.short_name);
	EXPECT_STREQ(got.audio_codec.short_name, audio.back().short_name);
	EXPECT_STREQ(got.video_codec.short_name, video.back().short_name);

	// A choice without sound shows "None" and gives no audio encoder back;
	// a choice of nothing yet keeps the format's usual sound.
	loaded.audio_codec = media_codec_info();
	window->SetSelections(loaded);
	EXPECT_STREQ(window->audio_field->FieldText(), "None");
	strcpy(got.audio_codec.short_name, "before");
	// A null pointer leaves that part of the selection out, so one record can be read alone.
	window->GetSelectedFormatInfo(nullptr, &got.audio_codec, nullptr);
	// "None" is a real choice and clears the record. That differs from the "None available"
	// placeholder, which leaves the record as it was.
	EXPECT_STREQ(got.audio_codec.short_name, "");
	window->SetSelections(output_settings());
	EXPECT_STRNE(window->audio_field->FieldText(), "None");

	// A format the lists do not have leaves the marks as they are.
	output_settings unknown = loaded;
	strcpy(unknown.file_format.short_name, "no-such-format");
	strcpy(unknown.video_codec.short_name, "no-such-codec");
	unknown.output_ref = entry_ref((folder + "/other.mov").c_str());
	window->SetSelections(unknown);
	EXPECT_STREQ(window->format_field->FieldText(), format.pretty_name);
	EXPECT_STREQ(window->video_field->FieldText(), video.back().pretty_name);
	// The unknown format and codec are passed over, yet the output path from the same settings is
	// taken.
	EXPECT_EQ(Chosen(), unknown.output_ref.path());
}

// A view of the document's output choice: a new choice of the document
// (a project opened) is shown at once; other changes of the edit leave the
// user's marks alone; Escape goes back to the document's choice; "Save"
// makes the selections the document's; the document's clips are refused.
TEST_F(ProjectPrefsWinTest, TheWindowShowsTheDocumentsChoiceAndSetsIt)
{
	Open();
	auto document = std::make_shared<EditDocument>();
	window->SetDocument(document);
	media_file_format format;
	int32 cookie = 1;
	ASSERT_EQ(get_next_file_format(&cookie, &format), B_OK);
	std::vector<media_codec_info> video = listed_encoders(format, B_MEDIA_RAW_VIDEO);
	ASSERT_GT(video.size(), 1u);
	output_settings opened;
	opened.file_format = format;
	opened.video_codec = video.back();
	opened.output_ref = entry_ref((folder + "/opened.mov").c_str());
	std::string clip = folder + "/clip.mov";
	touch(clip);
	EventList* items = new EventList;
	items->AddItem(edittest::new_clip(KIND_VIDEO1, 0, 1000000, 0, clip));
	// The output choice and the timeline are loaded separately. The events are run before the
	// checks, so that the window has taken in the changes.
	document->LoadOutput(opened);
	document->Replace(items);
	process_gui_events();
	EXPECT_STREQ(window->format_field->FieldText(), format.pretty_name);
	EXPECT_STREQ(window->video_field->FieldText(), video.back().pretty_name);
	EXPECT_EQ(std::string(window->file_name->Text()), opened.output_ref.path());

	// The user's marks stay through an edit that is not of the output.
	Choose(window->format_field, 0);
	// Muting a track changes the document but not its output. The window must not reload its
	// selections here, or the format just picked would jump back.
	document->SetTrackMuted(1, true);
	EXPECT_EQ(window->format_field->Menu()->FindMarked(), window->format_field->Menu()->ItemAt(0));
	ASSERT_TRUE(type_shortcut(window, B_ESCAPE));
	ASSERT_TRUE(process_gui_events_until([&] { return window->IsHidden(); }));
	EXPECT_STREQ(window->format_field->FieldText(), format.pretty_name);

	// The timeline's clip is refused; another name is taken, and the
	// application has the window set it as the document's choice.
	ShowAgain();
	// No SetClipPathsSource call is made in this test: the path to refuse comes from the clip in
	// the attached document.
	TypeAndSave(clip);
	ASSERT_EQ(alerts.size(), 1u);
	EXPECT_NE(alerts[0].text.find("is a clip of the timeline"), std::string::npos);
	std::string chosen = folder + "/chosen.mov";
	TypeAndSave(chosen);
	EXPECT_EQ(app->Count(MSG_SETTINGS_CHOSEN), 1);
	// Kept to show that applying the selections counts as a change of the document.
	const int64 version = document->Version();
	window->ApplyTo(document.get());
	EXPECT_EQ(document->Output().output_ref.path(), chosen);
	// This is the format the document was opened with. The user's pick of item 0 was dropped by
	// Escape, so Save handed over the restored one.
	EXPECT_STREQ(document->Output().file_format.short_name, format.short_name);
	EXPECT_NE(document->Version(), version);
	EXPECT_EQ(std::string(window->file_name->Text()), chosen);
	// The window is closed later, in TearDown, so it is detached from the document before this
	// test's own pointer to it goes away.
	window->SetDocument(nullptr);
}

TEST_F(ProjectPrefsWinTest, TheCloseBoxHidesTheWindowForTheNextTime)
{
	Open();
	// Stands for a click on the close box. It is handled as a message in the window's loop, where
	// the window hides itself; the check that the looper is still valid shows that it was not
	// destroyed.
	window->PostMessage(B_QUIT_REQUESTED);
	ASSERT_TRUE(process_gui_events_until([&] { return window->IsHidden(); }));
	ASSERT_TRUE(BLooper::IsValid(window));
	window->Lock();
	window->Show();
	window->Unlock();
	EXPECT_FALSE(window->IsHidden());
	// Without a close message (the application quitting) it lets go.
	window->Lock();
	EXPECT_TRUE(window->QuitRequested());
	window->Unlock();
}

TEST_F(ProjectPrefsWinTest, TheCloseBoxAndEscapeCancelTheChangedChoices)
{
	Open();
	BMenu* formats = window->format_field->Menu();
	ASSERT_GT(formats->CountItems(), 1);
	// The project's choice: the first format and a file.
	window->Lock();
	output_settings project;
	// Starts from the window's present selections, so the project differs from the defaults in its
	// output path alone.
	window->GetSelections(&project);
	project.output_ref = entry_ref((folder + "/out.mov").c_str());
	window->Unlock();
	window->SetSelections(project);
	// Both ways of cancelling run on the same window. The second round starts from the window that
	// the first one showed again, which also proves that cancelling can be repeated.
	for (const char* how : {"close box", "Escape"}) {
		SCOPED_TRACE(how);
		Choose(window->format_field, 1);
		window->Lock();
		window->file_name->SetText((folder + "/other.avi").c_str());
		window->Unlock();
		if (std::string(how) == "Escape")
			ASSERT_TRUE(type_shortcut(window, B_ESCAPE));
		else
			window->PostMessage(B_QUIT_REQUESTED);
		ASSERT_TRUE(process_gui_events_until([&] { return window->IsHidden(); }));
		// Nothing is saved in this test, so the list has to stay empty through both rounds,
		// whatever the message code.
		EXPECT_TRUE(app->messages.empty()) << "nothing reaches the project";
		window->Lock();
		window->Show();
		output_settings shown;
		window->GetSelections(&shown);
		EXPECT_STREQ(shown.file_format.short_name, project.file_format.short_name);
		EXPECT_EQ(formats->FindMarked(), formats->ItemAt(0));
		EXPECT_EQ(std::string(window->file_name->Text()), folder + "/out.mov");
		window->Unlock();
	}
}

TEST_F(ProjectPrefsWinTest, TheFilesExtensionFollowsTheFormatUnlessTheUserGaveAnother)
{
	// A path, the extension of the format before and of the one chosen now. The extension is
	// replaced if it matches the earlier format's, in either letter case, so "out.MP4" becomes
	// "out.mov". The leading dot of ".hidden" starts a name and not an extension, so ".mkv" is
	// added. An empty path or an empty new extension changes nothing.
	struct Case {
		const char* path;
		const char* from;
		const char* to;
		const char* result;
	};
	const Case cases[] = {
		{"/m/out.mp4", "mp4", "mkv", "/m/out.mkv"},
		{"/m/out.MP4", "mp4", "mov", "/m/out.mov"},
		{"/m/out", "mp4", "mkv", "/m/out.mkv"},            // none yet: added
		{"/m/out.avi", "mp4", "mkv", "/m/out.avi"},        // typed by the user: kept
		{"/m.d/out", "mov", "webm", "/m.d/out.webm"},      // a dot in a folder is no extension
		{"/m/.hidden", "mov", "mkv", "/m/.hidden.mkv"},
		{"", "mp4", "mkv", ""},
		{"/m/out.mp4", "mp4", "", "/m/out.mp4"},
	};
	for (const Case& c : cases)
		EXPECT_EQ(path_for_format(c.path, c.from, c.to), c.result) << c.path;

	// In the window: a format chosen after another renames the file.
	Open();
	BMenu* formats = window->format_field->Menu();
	ASSERT_GT(formats->CountItems(), 1);
	auto extension = [&](int32 i) {
		return std::string(dynamic_cast<FileFormatMenuItem*>(formats->ItemAt(i))->format.file_extension);
	};
	window->Lock();
	window->file_name->SetText((folder + "/out." + extension(0)).c_str());
	window->Unlock();
	// Looks for the first format whose extension differs from that of format 0. Between two
	// formats that share one, the name would stay the same and the test would show nothing.
	int32 other = 1;
	while (other < formats->CountItems() && extension(other) == extension(0))
		other++;
	ASSERT_LT(other, formats->CountItems());
	Choose(window->format_field, other);
	window->Lock();
	// The name was put in the field without Save, so the renaming works on the text shown and not
	// just on an accepted output.
	EXPECT_EQ(std::string(window->file_name->Text()), folder + "/out." + extension(other));
	window->Unlock();
}

}  // namespace
