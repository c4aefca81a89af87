// The render window, offscreen: progress, cancel, and what it offers at the end.
#include <gtest/gtest.h>

#include <filesystem>

#include "model/EventListCopy.h"
#include "platform/app/AppDefs.h"
#include "platform/app/Message.h"
#include "platform/interface/AlertObserver.h"
#include "platform/interface/Alert.h"
#include "platform/interface/Application.h"
#include "platform/interface/Button.h"
#include "platform/interface/InterfaceTesting.h"
#include "platform/storage/Path.h"
#include "render/VirtualRenderer.h"
#include "tests/model/TimelineItems.h"
#include "tests/render/MovieFixtures.h"
#include "ui/RenderWin.h"

using namespace edittest;

using namespace interface_testing;

namespace {

namespace fs = std::filesystem;
// Times here are in microseconds, so this is one second and `30 * S` is a wait of 30 s.
constexpr bigtime_t S = 1000000;

// Stands in for the real application as the receiver of opened files. The play button's effect
// shows up here: a test clicks it, lets events run and then reads `opened`.
class RefsApp : public BApplication {
public:
	RefsApp() : BApplication("application/x-vnd.kestrel-render-window-test") {}
	void RefsReceived(BMessage* message) override
	{
		entry_ref ref;
		// FindRef fails at the first index past the last entry, which ends the loop. A message
		// with two refs adds two paths in order, and one without refs adds nothing.
		for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++)
			opened.push_back(ref.path());
	}
	std::vector<std::string> opened;
};

// The application and the source clip are made once for the suite, while each test gets its own
// fixture object with `closed` at 0 and `shown` empty. The hooks set in Open capture that object,
// so a window must be closed before its test ends.
class RenderWinTest : public ::testing::Test {
protected:
	static void SetUpTestSuite()
	{
		app = new RefsApp;
		app->Launch();
		folder = test_folder() + "/renderwin";
		fs::create_directories(folder);
		clip = folder + "/clip.mkv";
		// 3000 frames at 30 per second make 100 s of picture, as long as the longest render asked
		// for below.
		ASSERT_EQ(write_solid_clip(clip, 320, 240, 30, 3000, 0x30a030), B_OK);
	}
	static void TearDownTestSuite()
	{
		delete app;
		app = nullptr;
	}

	// A window over one clip of `seconds`, started and shown.
	RenderWin* Open(double seconds, const std::string& output, const std::string& from = clip)
	{
		EventList* items = new EventList;
		items->BList::AddItem(new_clip(KIND_VIDEO1, 0, bigtime_t(seconds * S), 0, from));
		RenderWin* window = new RenderWin(share_event_list(items), lossless_output(output));
		window->SetClosedHook([this]() { closed++; });
		window->SetShowFolderHook([this](const char* path) {
			shown.push_back(path);
			return B_OK;
		});
		// EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and so can't
		// be used in a function that returns the window.
		EXPECT_EQ(window->Start(), B_OK);
		window->Show();
		return window;
	}
	// Quit has to be called with the window locked, and it destroys the window, so the pointer
	// must not be used after this.
	static void Close(RenderWin* window)
	{
		window->Lock();
		window->Quit();
	}

	static RefsApp* app;
	static std::string folder, clip;
	int closed = 0;
	std::vector<std::string> shown;
};

RefsApp* RenderWinTest::app = nullptr;
std::string RenderWinTest::folder, RenderWinTest::clip;

TEST_F(RenderWinTest, CancelStopsWithinASecondAndLeavesNoFile)
{
	std::string output = folder + "/cancelled.mkv";
	RenderWin* window = Open(100, output);
	// Waiting past two percent makes sure that the cancel meets a render already under way, with
	// its counts and speed on show.
	ASSERT_TRUE(process_gui_events_until([&] { return window->Fraction() > 0.02; }, 30 * S))
		<< window->StatusText();
	EXPECT_TRUE(window->IsRendering());
	// 100 s at 29.97 frames per second.
	EXPECT_NE(window->FramesText().find(" of 2997 frames written"), std::string::npos)
		<< window->FramesText();
	EXPECT_NE(window->SpeedText().find("frames per second"), std::string::npos);

	bigtime_t asked = system_time();
	window->cancel_button->Click();
	ASSERT_TRUE(process_gui_events_until([&] { return !window->IsRendering(); }, 5 * S));
	// The bound is 1.5 s, measured from just before the click to the moment the window is seen to
	// have stopped rendering. The 5 s wait above is longer, so a slow cancel still reaches this
	// check.
	EXPECT_LT(system_time() - asked, 1500000);
	EXPECT_EQ(window->Renderer()->RenderStatus(), B_CANCELED);
	// Nothing but the word: no count or time left from the render.
	EXPECT_EQ(window->StatusText(), "Cancelled");
	EXPECT_EQ(window->FramesText(), "");
	EXPECT_EQ(window->SpeedText(), "");
	// Neither the finished name nor the working name with ".partial" may remain on disk.
	EXPECT_FALSE(fs::exists(output));
	EXPECT_FALSE(fs::exists(output + ".partial"));
	EXPECT_TRUE(window->play_button->IsHidden());
	// The button that was disabled while cancelling now closes the window.
	EXPECT_STREQ(window->cancel_button->Label(), "Close");
	ASSERT_TRUE(window->cancel_button->IsEnabled());
	window->cancel_button->Click();
	ASSERT_TRUE(process_gui_events_until([&] { return closed == 1; }, 5 * S));
}

TEST_F(RenderWinTest, AtTheEndSaysWhereTheMovieIsAndOffersPlayAndTheFolder)
{
	std::string output = folder + "/done.mkv";
	RenderWin* window = Open(1, output);
	EXPECT_TRUE(window->play_button->IsHidden());
	ASSERT_TRUE(process_gui_events_until([&] { return !window->IsRendering(); }, 60 * S));
	EXPECT_EQ(window->Renderer()->RenderStatus(), B_OK) << window->StatusText();
	EXPECT_EQ(window->StatusText(), "The movie is in " + output);
	// One second at 29.97 frames per second is 29.97 frames, which the render rounds up to 30.
	EXPECT_EQ(window->FramesText(), "30 of 30 frames written");
	EXPECT_DOUBLE_EQ(window->Fraction(), 1.0);
	EXPECT_TRUE(fs::exists(output));
	EXPECT_FALSE(window->play_button->IsHidden());
	EXPECT_FALSE(window->folder_button->IsHidden());

	window->play_button->Click();
	ASSERT_TRUE(process_gui_events_until([&] { return !app->opened.empty(); }));
	// `opened` belongs to the application shared by the suite, so this exact comparison relies on
	// no earlier test having opened a movie.
	EXPECT_EQ(app->opened, std::vector<std::string>{output});
	window->folder_button->Click();
	ASSERT_TRUE(process_gui_events_until([&] { return !shown.empty(); }));
	// The hook gets the folder that holds the movie, not the path of the movie itself.
	EXPECT_EQ(shown, std::vector<std::string>{folder});

	// With no file manager the folder's path shows in an alert.
	std::vector<std::string> alerts;
	// Title and text are joined with a bar so that one string per alert is enough; the checks
	// below cut the title off at the first bar.
	set_alert_observer([&](const BAlert& alert) {
		alerts.push_back(std::string(alert.Title()) + "|" + alert.Text());
	});
	window->SetShowFolderHook([](const char*) { return status_t(B_ENTRY_NOT_FOUND); });
	window->folder_button->Click();
	ASSERT_TRUE(process_gui_events_until([&] { return !alerts.empty(); }));
	// The observer holds a reference to the local `alerts`, so it has to go before the test
	// returns.
	set_alert_observer(nullptr);
	EXPECT_EQ(alerts.front().substr(0, alerts.front().find('|')), "Show in Folder");
	EXPECT_NE(alerts.front().find("\n" + folder), std::string::npos) << alerts.front();

	// The button now closes the window.
	window->cancel_button->Click();
	ASSERT_TRUE(process_gui_events_until([&] { return closed == 1; }));
}

// A clip cut short: the end says how many frames were shown black, as many
// as the movie has.
TEST_F(RenderWinTest, AtTheEndCountsTheFramesShownBlack)
{
	std::string cut = folder + "/cut.mkv", output = folder + "/cut-out.mkv";
	ASSERT_EQ(write_solid_clip(cut, 64, 48, 30, 30, 0x30a030), B_OK);
	// Half the bytes are cut from a one-second clip of 30 frames, so its beginning still decodes
	// and frames further on do not.
	fs::resize_file(cut, fs::file_size(cut) / 2);
	RenderWin* window = Open(1, output, cut);
	ASSERT_TRUE(process_gui_events_until([&] { return !window->IsRendering(); }, 60 * S));
	ASSERT_EQ(window->Renderer()->RenderStatus(), B_OK) << window->StatusText();
	MovieFrames movie = read_movie(output);
	ASSERT_EQ(movie.status, B_OK);
	int black = 0;
	// The clip's colour is 0x30a030, so a centre pixel whose low 24 bits are zero can't come from
	// a decoded frame. The top byte is masked off before comparing.
	for (size_t n = 0; n < movie.frames.size(); n++)
		black += (movie.Centre(n) & 0xffffff) == 0;
	// Without a black frame the comparison of the status text below would prove nothing about the
	// count.
	ASSERT_GT(black, 0);
	EXPECT_EQ(window->StatusText(), "The movie is in " + output + "; " + std::to_string(black)
		+ " frames of " + cut + " could not be decoded (shown black)");
	Close(window);
}

TEST_F(RenderWinTest, AFailedRenderSaysWhy)
{
	std::string output = folder + "/no/such/folder/out.mkv";
	// Open expects Start to succeed even here: the missing folder is reported through the status
	// text when the render ends, not by Start.
	RenderWin* window = Open(1, output);
	ASSERT_TRUE(process_gui_events_until([&] { return !window->IsRendering(); }, 30 * S));
	EXPECT_EQ(window->StatusText(), "The render failed: cannot create the output file " + output
		+ ": the folder " + folder + "/no/such/folder does not exist");
	EXPECT_TRUE(window->play_button->IsHidden());
	Close(window);
}

TEST_F(RenderWinTest, ClosingTheWindowCancelsARunningRender)
{
	std::string output = folder + "/closed.mkv";
	RenderWin* window = Open(100, output);
	ASSERT_TRUE(process_gui_events_until([&] { return window->Fraction() > 0.01; }, 30 * S));
	Close(window);
	// No events are processed between Close and these checks, so the closed hook must have run,
	// and both files must be gone, by the time Quit returns.
	EXPECT_EQ(closed, 1);
	EXPECT_FALSE(fs::exists(output));
	EXPECT_FALSE(fs::exists(output + ".partial"));
}

}  // namespace

TEST_F(RenderWinTest, AMovieThatStartsAfterZeroSaysFromWhere)
{
	std::string output = folder + "/late.mkv";
	EventList* items = new EventList;
	items->BList::AddItem(new_clip(KIND_VIDEO1, 360000, S, 0, clip));
	// Built by hand instead of through Open, since the text has to be read before Start is called
	// and the clip must begin at 360000 µs, shown as 0:00.36.
	RenderWin* window = new RenderWin(share_event_list(items), lossless_output(output));
	window->SetClosedHook([this]() { closed++; });
	EXPECT_EQ(window->StatusText(), "Rendering to " + output + " from 0:00.36");
	ASSERT_EQ(window->Start(), B_OK);
	window->Show();
	ASSERT_TRUE(process_gui_events_until([&] { return !window->IsRendering(); }, 60 * S));
	EXPECT_EQ(window->StatusText(), "The movie is in " + output + ", from 0:00.36");
	Close(window);
}
