/*
 * Checks what happens when the application is given a file to play: a movie gets a window named
 * after the file, and something else gets an alert. The movie tests send the path as a
 * B_REFS_RECEIVED message with playForReal switched on, then let GUI events run until
 * window_titled finds the window. They read its frame or its pixels and close it with
 * B_QUIT_REQUESTED. The alert test calls PlayFile directly and collects the alerts through an
 * observer.
 */
#include "AppFixture.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/interface/Alert.h"
#include "platform/interface/AlertObserver.h"
#include "platform/interface/Bitmap.h"
#include "platform/interface/View.h"
#include "app/MenuWindow.h"
#include "platform/interface/Screen.h"
#include "platform/interface/Window.h"
#include "tools/ClipMaker.h"

namespace fs = std::filesystem;

namespace {
// Gives the first window whose title matches exactly, or null. The tests use it both to wait for a
// window and to see that it has gone, so titles must not repeat among open windows.
BWindow* window_titled(const char* title)
{
	for (int32 i = 0; i < BWindow::CountWindows(); i++)
		if (std::strcmp(BWindow::WindowAt(i)->Title(), title) == 0)
			return BWindow::WindowAt(i);
	return nullptr;
}

// Gives the middle pixel of the "video" view as 0xRRGGBB, or 0 when the window has no such view.
// The image is a copy that belongs to the caller, hence the delete.
uint32 centre_pixel(BWindow* window)
{
	BView* view = window->FindView("video");
	if (view == nullptr)
		return 0;
	BBitmap* image = view->CopyBackingImage();
	int x = image->PixelWidth() / 2, y = image->PixelHeight() / 2;
	// The row is found in bytes, because BytesPerRow may include padding, and the column in 32-bit
	// words. In a 64x48 image with 256 bytes per row, pixel (32, 24) lies at 24 * 256 + 32 * 4 =
	// 6272.
	uint32 word = reinterpret_cast<const uint32*>(static_cast<const uint8*>(image->Bits())
		+ size_t(y) * image->BytesPerRow())[x];
	delete image;
	// Drops the top byte, which is not part of the colour.
	return word & 0xffffff;
}
}  // namespace

class PlaybackTest : public AppTest {};

TEST_F(PlaybackTest, AMovieFilePlaysInAVideoWindowUntilTheWindowIsClosed)
{
	const char* base = std::getenv("KESTREL_TEST_TMP");
	// A path longer than a node info's name: the window is still named after the file.
	fs::path folder = fs::path(base ? base : "/tmp") / "app-play"
		/ "a folder whose name alone is longer than the sixty-four bytes of the name of a node";
	fs::create_directories(folder);
	fs::path clip = folder / "blue.mkv";
	fs::remove(clip);
	// A lossless clip of one colour, made by the ffmpeg command as an independent writer.
	std::string command = "ffmpeg -loglevel error -y -f lavfi -i color=c=0x3366cc:size=64x48:rate=10,format=bgr0 "
		"-t 3 -c:v ffv1 -pix_fmt bgr0 '" + clip.string() + "'";
	ASSERT_EQ(std::system(command.c_str()), 0);
	// The flag is on only around Send, so playing has to begin before Send returns; the window may
	// appear later, hence the wait.
	app->playForReal = true;
	entry_ref ref(clip.c_str());
	BMessage refs(B_REFS_RECEIVED);
	refs.AddRef("refs", &ref);
	Send(&refs);
	app->playForReal = false;
	ASSERT_TRUE(process_gui_events_until([] { return window_titled("blue.mkv") != nullptr; }, 5000000));
	BWindow* video = window_titled("blue.mkv");
	// BRect edges are inclusive, so 64x48 pixels run from 0 to 63 and 0 to 47.
	EXPECT_EQ(video->Bounds(), BRect(0, 0, 63, 47));
	// The window can exist before its first picture, so the colour is polled. The match can be
	// exact because the clip is lossless.
	EXPECT_TRUE(process_gui_events_until([&] { return centre_pixel(video) == 0x3366cc; }, 5000000))
		<< std::hex << centre_pixel(video);
	// Closing the window ends this playback.
	video->PostMessage(B_QUIT_REQUESTED);
	EXPECT_TRUE(process_gui_events_until([] { return window_titled("blue.mkv") == nullptr; }, 5000000));
}

TEST_F(PlaybackTest, AFileThatIsNotAMovieGetsAnAlertNamingIt)
{
	const char* base = std::getenv("KESTREL_TEST_TMP");
	fs::path folder = fs::path(base ? base : "/tmp") / "app-play";
	fs::create_directories(folder);
	fs::path notes = folder / "notes.txt";
	FILE* f = std::fopen(notes.c_str(), "w");
	std::fputs("not a movie", f);
	std::fclose(f);
	std::vector<std::string> seen;
	set_alert_observer([&](const BAlert& alert) { seen.push_back(std::string(alert.Title()) + "|" + alert.Text()); });
	testing::internal::CaptureStderr();
	app->DrawApp::PlayFile(notes.c_str());
	testing::internal::GetCapturedStderr();
	// Cleared before the first ASSERT, which would leave the function on failure with the observer
	// still pointing at the local `seen`.
	set_alert_observer(nullptr);
	ASSERT_EQ(seen.size(), 1u);
	EXPECT_EQ(seen[0].rfind("Attention|", 0), 0u);
	EXPECT_NE(seen[0].find(notes.string()), std::string::npos);
	EXPECT_EQ(window_titled("notes.txt"), nullptr);
}

TEST_F(PlaybackTest, AMovieBiggerThanTheScreenIsScaledDownBesideTheMenuWindow)
{
	const char* base = std::getenv("KESTREL_TEST_TMP");
	fs::path folder = fs::path(base ? base : "/tmp") / "app-play";
	fs::create_directories(folder);
	BRect screen = BScreen().Frame();
	struct Case {
		const char* name;
		int32 width, height;
	};
	// Wider and taller than the screen.
	const Case cases[] = {
		{"wide.mkv", int32(screen.Width()) * 2, int32(screen.Width())},
		{"small.mkv", 64, 48},
	};
	// Windows stay open until both cases are done, so the second must find a place clear of the
	// first as well as of the menu window.
	std::vector<BRect> frames;
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		fs::path clip = folder / c.name;
		ClipSpec recipe;
		recipe.width = c.width;
		recipe.height = c.height;
		recipe.frames = 2;
		recipe.format = "matroska";
		recipe.codec = "ffv1";
		ASSERT_EQ(write_test_clip(clip.c_str(), recipe), B_OK);
		app->playForReal = true;
		entry_ref ref(clip.c_str());
		BMessage refs(B_REFS_RECEIVED);
		refs.AddRef("refs", &ref);
		Send(&refs);
		app->playForReal = false;
		ASSERT_TRUE(process_gui_events_until([&] { return window_titled(c.name) != nullptr; }, 5000000));
		BRect frame = window_titled(c.name)->Frame();
		EXPECT_TRUE(screen.Contains(frame)) << frame.Width() << "x" << frame.Height();
		EXPECT_FALSE(frame.Intersects(app->menu_window->Frame()));
		// Width() is right minus left, one less than the pixels: 64x48 gives (63 + 1) / (47 + 1) =
		// 1.33. The tolerance leaves room for sizes rounded to whole pixels when scaling.
		EXPECT_NEAR((frame.Width() + 1) / (frame.Height() + 1), double(c.width) / c.height, 0.02);
		for (const BRect& earlier : frames)
			EXPECT_FALSE(frame.Intersects(earlier));
		frames.push_back(frame);
	}
	for (const Case& c : cases) {
		window_titled(c.name)->PostMessage(B_QUIT_REQUESTED);
		EXPECT_TRUE(process_gui_events_until([&] { return window_titled(c.name) == nullptr; }, 5000000));
	}
}
