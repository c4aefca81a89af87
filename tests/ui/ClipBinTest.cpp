#include "BoxTestSupport.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "media/MediaDuration.h"
#include "media/desktop/ReadFirstPicture.h"
#include "model/EditDocument.h"
#include "model/EventList.h"
#include "model/EventListCopy.h"
#include "platform/interface/ScrollBar.h"
#include "platform/interface/ScrollView.h"
#include "platform/support/Diagnostics.h"
#include "platform/translation/TranslatorFormats.h"
#include "resources/KestrelResources.h"
#include "tools/ClipMaker.h"
#include "render/RenderChecks.h"
#include "tests/render/MovieFixtures.h"
#include "tests/support/OpenCounter.h"
#include "ui/BoxGeometry.h"
#include "ui/TimelineDrop.h"
#include "ui/RushListItem.h"
#include "ui/RushListView.h"
#include "ui/rushwin.h"

namespace fs = std::filesystem;

namespace {
const char* const kBadMedia = "This is not a Media File, or the codec for this media is not available";

std::string folder()
{
	// Worked out and created on the first call, then kept for the process. The process id in the
	// name separates test programs running side by side.
	static std::string path = [] {
		const char* base = getenv("KESTREL_TEST_TMP");
		fs::path p = fs::path(base ? base : fs::temp_directory_path().string())
			/ ("clipbin-" + std::to_string(getpid()));
		fs::create_directories(p);
		return p.string();
	}();
	return path;
}

// Lossless clips, so that the thumbnail can be compared with the picture.
std::string make_clip(const char* name, int32 width, int32 height, double fps, int64 frames,
	int32 soundRate = 0, bool picture = true)
{
	std::string path = folder() + "/" + name;
	if (!fs::exists(path)) {
		ClipSpec recipe;
		recipe.sample_rate = soundRate;
		recipe.audio_codec = "flac";
		recipe.tone_level = 0.2f;
		recipe.no_picture = !picture;
		recipe.width = width;
		recipe.height = height;
		recipe.fps = fps;
		recipe.frames = frames;
		recipe.format = "matroska";
		recipe.codec = "ffv1";
		EXPECT_EQ(write_test_clip(path.c_str(), recipe), B_OK) << name;
	}
	return path;
}

std::string make_file(const char* name, const std::string& bytes)
{
	std::string path = folder() + "/" + name;
	std::ofstream(path, std::ios::binary) << bytes;
	return path;
}

std::string make_picture(const char* name)
{
	// BRect edges are inclusive, so 0 to 15 by 0 to 11 is a picture of 16 by 12 pixels, which
	// matches the size of the pixel vector.
	BBitmap picture(BRect(0, 0, 15, 11), B_RGB32);
	std::vector<uint32> pixels(16 * 12, 0xff2050e0u);
	picture.SetBits(pixels.data(), int32(pixels.size() * 4), 0, B_RGB32);
	return make_file(name, translator_form_of(picture));
}

class ClipBinTest : public ::testing::Test {
protected:
	static void SetUpTestSuite()
	{
		install_kestrel_resources();
		set_diagnostics_enabled(false);
	}
	void SetUp() override
	{
		bin = new rushwin;
		bin->Show();
		list = bin->list_view;
		target = new DropTarget;
		target->Show();
		process_gui_events();
	}
	void TearDown() override
	{
		for (BWindow* w : {static_cast<BWindow*>(bin), static_cast<BWindow*>(target)}) {
			w->Lock();
			w->Quit();
		}
		process_gui_events();
	}
	static BMessage refs_message(uint32 what, const std::vector<std::string>& paths)
	{
		BMessage message(what);
		for (const std::string& path : paths) {
			entry_ref ref(path.c_str());
			message.AddRef("refs", &ref);
		}
		return message;
	}
	// Handles an import now, on this (the window's) thread.
	void ImportNow(const std::vector<std::string>& paths, uint32 what = '_Mir')
	{
		BMessage message = refs_message(what, paths);
		ASSERT_TRUE(bin->Lock());
		bin->MessageReceived(&message);
		bin->Unlock();
	}
	bool WaitForLoading() { return process_gui_events_until([this] { return bin->CountLoading() == 0; }, 20000000); }
	std::vector<std::string> Names() const
	{
		std::vector<std::string> names;
		for (int32 i = 0; i < list->CountItems(); i++)
			names.push_back(Item(i)->ref->name());
		return names;
	}
	// The bin shows the document's clips: they are taken out there.
	void Clear()
	{
		ASSERT_TRUE(bin->Lock());
		while (!bin->document->Clips().empty())
			bin->document->RemoveClip(bin->document->Clips().front().id);
		bin->Unlock();
		EXPECT_TRUE(list->IsEmpty());
	}
	RushListItem* Item(int32 i) const { return static_cast<RushListItem*>(list->ItemAt(i)); }

	rushwin* bin = nullptr;
	RushListView* list = nullptr;
	DropTarget* target = nullptr;
};
}  // namespace

TEST_F(ClipBinTest, WindowAndListAreBuiltInTheirPlace)
{
	EXPECT_STREQ(bin->Title(), "Rush BoX");
	EXPECT_EQ(bin->Frame(), BRect(5, 120, 155, 370));
	EXPECT_EQ(bin->Look(), B_FLOATING_WINDOW_LOOK);
	EXPECT_EQ(bin->Flags(), uint32(B_NOT_CLOSABLE | B_ASYNCHRONOUS_CONTROLS));
	EXPECT_STREQ(list->Name(), "List");
	EXPECT_EQ(list->window, bin);
	EXPECT_TRUE(list->IsEmpty());
	BScrollView* scroll = dynamic_cast<BScrollView*>(list->Parent());
	ASSERT_NE(scroll, nullptr);
	EXPECT_STREQ(scroll->Name(), "scroll_rushes");
	EXPECT_EQ(scroll->ScrollBar(B_HORIZONTAL), nullptr);
	ASSERT_NE(scroll->ScrollBar(B_VERTICAL), nullptr);
	float small = 0, large = 0;
	scroll->ScrollBar(B_VERTICAL)->GetSteps(&small, &large);
	EXPECT_EQ(small, 36);
	EXPECT_EQ(large, 78);
}

// Several files at once, through the panel or dropped from the desktop:
// every one gets an entry at once, in order; the refused ones go again and
// are named in a single alert.
TEST_F(ClipBinTest, EveryImportedFileIsAddedInOrderAndTheRefusedAreNamedOnce)
{
	std::string a = make_clip("a.mkv", 64, 48, 25, 5);
	std::string b = make_clip("b.mkv", 64, 48, 25, 5);
	std::string picture = make_picture("still.bits");
	std::string text = make_file("notes.txt", "not a movie at all");
	std::string missing = folder() + "/no-such-folder/c.mkv";
	struct Case {
		const char* how;
		std::vector<std::string> files;
		std::vector<std::string> kept;
		std::vector<std::string> refused;
	};
	// The first case mixes refused files with good ones: {a, text, b, missing} must keep a and b
	// and name the other two, both in the order given. The third imports b before a, which shows
	// that the order is that of the request and not that of the names.
	const Case cases[] = {
		{"panel", {a, text, b, missing}, {"a.mkv", "b.mkv"}, {"notes.txt", "c.mkv"}},
		{"drop", {missing, picture, a}, {"still.bits", "a.mkv"}, {"c.mkv"}},
		{"panel", {b, a}, {"b.mkv", "a.mkv"}, {}},
		{"drop", {text}, {}, {"notes.txt"}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.how + std::string(" ") + std::to_string(c.files.size()));
		Clear();
		// The log records alerts only while it lives, so each case gets its own, and it is also
		// closed when the case ends early through continue.
		AlertLog alerts;
		if (std::string(c.how) == "panel") {
			ImportNow(c.files);
			// Every file has its entry before anything was read.
			ASSERT_EQ(list->CountItems(), int32(c.files.size()));
			for (int32 i = 0; i < list->CountItems(); i++) {
				EXPECT_EQ(Item(i)->ref->path(), c.files[i]);
				EXPECT_TRUE(Item(i)->IsLoading());
			}
		} else {
			ASSERT_TRUE(drop_files(list, BPoint(20, 20), c.files));
			process_gui_events();  // the drop reaches the window
		}
		// Whatever is still queued when the loading count reaches 0 is handled by the extra pass
		// below, before entries and alerts are compared.
		ASSERT_TRUE(WaitForLoading());
		process_gui_events();
		EXPECT_EQ(Names(), c.kept);
		if (c.refused.empty()) {
			EXPECT_TRUE(alerts.alerts.empty());
			continue;
		}
		ASSERT_EQ(alerts.alerts.size(), 1u);
		EXPECT_EQ(alerts.alerts[0].title, "Bad Media");
		EXPECT_EQ(alerts.alerts[0].button, "Sorry");
		EXPECT_EQ(alerts.alerts[0].buttons, 1);
		// This line break and the one before the first name together make the empty line between
		// the sentence and the names, which then stand one to a line.
		std::string want = std::string(kBadMedia) + "\n";
		for (const std::string& name : c.refused)
			want += "\n" + name;
		EXPECT_EQ(alerts.alerts[0].text, want);
	}
}

TEST_F(ClipBinTest, EntryShowsAPlaceholderUntilItsThumbnailIsRead)
{
	std::string clip = make_clip("picture.mkv", 320, 240, 25, 3);
	ImportNow({clip});
	ASSERT_EQ(list->CountItems(), 1);
	// The rectangle comes from the helper that places the picture in an entry, so the probed
	// points follow the row wherever the list puts it.
	BRect picture = box_picture_rect(list->ItemFrame(0), 40);
	int cx = int(picture.left + picture.right) / 2, cy = int(picture.top + picture.bottom) / 2;
	EXPECT_EQ(Item(0)->thumbnail, nullptr);
	// No GUI events have run since the import, so the entry must still show the grey placeholder
	// at its centre.
	EXPECT_EQ(view_pixel(list, cx, cy), 0xbebebeu);
	ASSERT_TRUE(WaitForLoading());
	process_gui_events();
	ASSERT_NE(Item(0)->thumbnail, nullptr);
	EXPECT_FALSE(Item(0)->IsLoading());
	// The drawn thumbnail is the clip's first picture, scaled.
	BBitmap* first = nullptr;
	entry_ref ref(clip.c_str());
	// The clip is read a second time here, apart from the bin, to have something to compare with.
	// The bitmap belongs to the test and is deleted below.
	ASSERT_EQ(ReadFirstPicture(&ref, &first), 0);
	int checked = 0;
	for (float fx : {0.25f, 0.5f, 0.75f}) {
		for (float fy : {0.3f, 0.7f}) {
			int x = int(picture.left + fx * picture.Width()), y = int(picture.top + fy * picture.Height());
			// The same fractions pick a point in both images. With fx 0.25 the drawn picture, 40
			// wide, is probed 10 from its left edge, and the source, 320 wide, at column int(0.25
			// * 319) = 79.
			int px = int(fx * (first->PixelWidth() - 1)), py = int(fy * (first->PixelHeight() - 1));
			uint32 want = static_cast<const uint32*>(first->Bits())[size_t(py) * first->PixelWidth() + px]
				& 0xffffffu;
			// Scaling blends neighbouring pixels, so each colour channel may differ by up to 40.
			EXPECT_TRUE(near_colour(view_pixel(list, x, y), want, 40))
				<< fx << "," << fy << " " << std::hex << view_pixel(list, x, y) << " vs " << want;
			checked++;
		}
	}
	EXPECT_EQ(checked, 6);
	delete first;
	// The thumbnail kept is small, whatever the clip's size.
	EXPECT_LE(Item(0)->thumbnail->PixelWidth(), kThumbnailLimit);
}

TEST_F(ClipBinTest, LargeClipsAreKeptAsSmallThumbnailsAndTheLengthIsShown)
{
	std::string hd = make_clip("hd.mkv", 1920, 1080, 25, 2);
	ImportNow({hd});
	ASSERT_TRUE(WaitForLoading());
	process_gui_events();
	ASSERT_EQ(list->CountItems(), 1);
	ASSERT_NE(Item(0)->thumbnail, nullptr);
	// 1920x1080 brought down to 160 wide is 1080 * 160 / 1920 = 90 high.
	EXPECT_EQ(Item(0)->thumbnail->PixelWidth(), 160);
	EXPECT_EQ(Item(0)->thumbnail->PixelHeight(), 90);
	ASSERT_TRUE(Item(0)->HasLength());
	// Two frames at 25 per second last 2 * 40000 = 80000 microseconds.
	EXPECT_EQ(Item(0)->Length(), 80000);
	// The length is written under the name: dark pixels in that row.
	BRect frame = list->ItemFrame(0);
	// The probed columns start at 47, right of the picture, and the rows lie 4 to 12 below the
	// middle of the entry. That is 43 * 9 = 387 pixels, of which more than 5 must be dark. Looking
	// at the blue byte alone is enough to tell dark text from a light ground.
	float middle = (frame.top + frame.bottom) / 2;
	int dark = 0;
	for (int x = int(frame.left) + 47; x < int(frame.left) + 90; x++)
		for (int y = int(middle) + 4; y <= int(middle) + 12; y++)
			dark += (view_pixel(list, x, y) & 0xff) < 128;
	EXPECT_GT(dark, 5);
}

// Clips with sound are marked after their length; a sound-only file is
// taken and measured, with the sound icon.
TEST_F(ClipBinTest, ClipsWithSoundAreMarked)
{
	std::string silent = make_clip("silent.mkv", 64, 48, 25, 10);
	std::string loud = make_clip("loud.mkv", 64, 48, 25, 10, 48000);
	std::string music = make_clip("music.mka", 64, 48, 25, 50, 44100, false);
	ImportNow({silent, loud, music});
	ASSERT_TRUE(WaitForLoading());
	process_gui_events();
	ASSERT_EQ(list->CountItems(), 3);
	EXPECT_FALSE(Item(0)->HasSound());
	EXPECT_TRUE(Item(1)->HasSound());
	EXPECT_TRUE(Item(2)->HasSound());
	ASSERT_TRUE(Item(2)->HasLength());
	EXPECT_NEAR(double(Item(2)->Length()), 2000000.0, 30000.0);
	EXPECT_NE(Item(2)->thumbnail, nullptr);
	// The mark: dark pixels after the length, in the length's row.
	auto dark_after_length = [&](int32 index) {
		BRect frame = list->ItemFrame(index);
		float middle = (frame.top + frame.bottom) / 2;
		int dark = 0;
		for (int x = int(frame.left) + 110; x < int(frame.left) + 150; x++)
			for (int y = int(middle) + 4; y <= int(middle) + 12; y++)
				dark += (view_pixel(list, x, y) & 0xff) < 128;
		return dark;
	};
	// The same length (0.4 s) is written for both; the mark only after one.
	EXPECT_GT(dark_after_length(1), dark_after_length(0) + 5);
}

// The 32-bit field carries the low bits as before; "film_length" the whole length.
TEST_F(ClipBinTest, DraggingAClipSendsItsLengthInBothFields)
{
	struct Case {
		const char* name;
		double fps;
		int64 frames;
		int64 length;
	};
	// 25 frames at 2 per second last 12.5 seconds, which fits 32 bits. 2150 frames at 1 per second
	// last 2150000000 microseconds, just above INT32_MAX, 2147483647.
	const Case cases[] = {
		{"twelve.mkv", 2, 25, 12500000},
		{"long.mkv", 1, 2150, 2150000000LL},  // past 35 min 47 s
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		std::string path = make_clip(c.name, 64, 48, c.fps, c.frames);
		Clear();
		ImportNow({path});
		ASSERT_TRUE(WaitForLoading());
		ASSERT_EQ(list->CountItems(), 1);
		// The target outlives the cases, so the drop of the case before has to go before the count
		// is checked.
		target->drops.clear();
		ASSERT_TRUE(drag_entry(list, 0, target));
		ASSERT_EQ(target->drops.size(), 1u);
		const BMessage& drop = target->drops[0];
		EXPECT_EQ(drop.what, uint32('RuDp'));
		int32 width = 0;
		int64 length = 0;
		ASSERT_EQ(drop.FindInt32("film_width", &width), B_OK);
		ASSERT_EQ(drop.FindInt64("film_length", &length), B_OK);
		EXPECT_EQ(length, c.length);
		// 2150000000 does not fit, so its low 32 bits read back as 2150000000 - 4294967296 =
		// -2144967296.
		EXPECT_EQ(width, int32(uint32(uint64(c.length) & 0xffffffffu)));
		// The two fields must agree exactly when the length fits 32 bits, and must differ when it
		// does not.
		EXPECT_EQ(int64(width) == c.length, c.length <= INT32_MAX);
		entry_ref ref;
		ASSERT_EQ(drop.FindRef("ref", &ref), B_OK);
		EXPECT_EQ(ref.path(), path);
	}
}

TEST_F(ClipBinTest, OnlyASelectedMeasurableEntryCanBeDragged)
{
	std::string clip = make_clip("a.mkv", 64, 48, 25, 5);
	std::string picture = make_picture("still.bits");
	ImportNow({clip, picture});
	ASSERT_TRUE(WaitForLoading());
	ASSERT_EQ(list->CountItems(), 2);
	// Pressed while unselected: no drag; the press selects it.
	list->DeselectAll();
	EXPECT_FALSE(drag_entry(list, 0, target, false));
	EXPECT_TRUE(list->IsItemSelected(0));
	// The press before has selected the entry, so the same gesture now starts a drag.
	EXPECT_TRUE(drag_entry(list, 0, target, false));
	// A picture is listed but cannot be measured: an alert, no drag.
	AlertLog alerts;
	// The successful drag above left a message in the target.
	target->drops.clear();
	// This call clicks the entry first, so it is the failed measurement and not a missing
	// selection that stops the drag.
	EXPECT_FALSE(drag_entry(list, 1, target));
	EXPECT_TRUE(target->drops.empty());
	ASSERT_EQ(alerts.alerts.size(), 1u);
	EXPECT_EQ(alerts.alerts[0].title, "Alert !!!!!!");
	EXPECT_EQ(alerts.alerts[0].text,
		"This is not a good Media File, or the codec for this media is not available");
	EXPECT_EQ(alerts.alerts[0].button, "Sorry");
}

TEST_F(ClipBinTest, DeleteRemovesTheSelectedEntryAndSelectsItsNeighbour)
{
	std::string clip = make_clip("a.mkv", 64, 48, 25, 5);
	struct Case {
		int32 count, selected;
		int32 want_count, want_selected;
	};
	// Deleting the last of three, {3, 2}, moves the selection back to 1, and deleting the only
	// entry leaves -1. In {2, -1} nothing is selected, so the key must remove nothing.
	const Case cases[] = {
		{3, 0, 2, 0}, {3, 1, 2, 1}, {3, 2, 2, 1}, {1, 0, 0, -1}, {2, -1, 2, -1},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(std::to_string(c.count) + "/" + std::to_string(c.selected));
		Clear();
		ImportNow(std::vector<std::string>(size_t(c.count), clip));
		ASSERT_TRUE(WaitForLoading());
		// The entries all show the same clip, so only the address tells which one went. It is
		// compared later but never followed, since the entry may be gone by then.
		RushListItem* doomed = c.selected >= 0 ? Item(c.selected) : nullptr;
		if (c.selected >= 0)
			list->Select(c.selected);
		// "\x7f" is the character of the delete key.
		key_down(list, "\x7f");
		process_gui_events();
		EXPECT_EQ(list->CountItems(), c.want_count);
		EXPECT_EQ(list->CurrentSelection(), c.want_selected);
		if (doomed != nullptr) {
			EXPECT_LT(list->IndexOf(doomed), 0);
		}
	}
}

// An entry deleted while its file is read, or a window closed meanwhile,
// loses nothing else and leaks nothing.
TEST_F(ClipBinTest, EntriesDeletedWhileReadingAreForgotten)
{
	std::string a = make_clip("a.mkv", 64, 48, 25, 5);
	std::string text = make_file("notes.txt", "not a movie at all");
	AlertLog alerts;
	ImportNow({a, text, a});
	// Deleted at once, before any file was read.
	ASSERT_TRUE(bin->Lock());
	// Index 1 goes first so that index 0 still means the first clip; the second "a.mkv" is what
	// stays. KeyDown is called directly under the lock, so no GUI events run between the import
	// and the two removals.
	for (int32 index : {1, 0}) {
		list->Select(index);
		list->KeyDown("\x7f", 1);
	}
	bin->Unlock();
	ASSERT_TRUE(WaitForLoading());
	process_gui_events();
	ASSERT_EQ(list->CountItems(), 1);
	EXPECT_NE(Item(0)->thumbnail, nullptr);
	// The refused file is still reported.
	ASSERT_EQ(alerts.alerts.size(), 1u);
	EXPECT_EQ(alerts.alerts[0].text, std::string(kBadMedia) + "\n\nnotes.txt");
	ImportNow({a, a, a});  // still being read when the window goes (TearDown)
}

// Import, drag, drop and the pre-render check open each movie once between
// them: what the import learned is kept with the clip in the document. A
// file changed since is opened again, and a check without those facts
// opens every clip.
TEST_F(ClipBinTest, AClipIsOpenedOnceFromImportToTheRenderCheck)
{
	std::string silent = make_clip("once-silent.mkv", 64, 48, 25, 10);
	std::string loud = make_clip("once-loud.mkv", 80, 60, 25, 10, 48000);
	std::string music = make_clip("once-music.mka", 64, 48, 25, 25, 44100, false);
	const std::vector<std::string> clips = {silent, loud, music};
	OpenCounter counter(clips);
	ASSERT_TRUE(counter.IsValid());
	ImportNow(clips);
	ASSERT_TRUE(WaitForLoading());
	process_gui_events();
	ASSERT_EQ(list->CountItems(), 3);
	// A sound file is also tried as a picture, by the picture reader.
	std::map<std::string, int> imported;
	for (const std::string& clip : clips)
		imported[clip] = counter.Opens(clip);
	EXPECT_EQ(imported[silent], 1);
	EXPECT_EQ(imported[loud], 1);
	EXPECT_GE(imported[music], 1);
	// What the import learned is the clip's, in the document.
	const std::vector<project_clip>& known = bin->document->Clips();
	ASSERT_EQ(known.size(), 3u);
	EXPECT_EQ(known[0].state, CLIP_READ);
	EXPECT_EQ(known[0].facts.length, 400000);
	EXPECT_EQ(known[1].facts.width, 80);
	EXPECT_EQ(known[1].facts.height, 60);
	EXPECT_FLOAT_EQ(float(known[1].facts.frame_rate), 25.0f);
	EXPECT_FALSE(known[0].facts.has_sound);
	EXPECT_TRUE(known[1].facts.has_sound);
	EXPECT_TRUE(known[1].facts.picture_decoded);
	EXPECT_FALSE(known[2].facts.has_video);
	ASSERT_NE(known[1].facts.thumbnail, nullptr);
	EXPECT_EQ(known[1].facts.thumbnail->width, Item(1)->thumbnail->PixelWidth());

	// Dragged from the bin and dropped on the timeline.
	EventList* items = new EventList;
	for (int32 i = 0; i < 3; i++) {
		target->drops.clear();
		ASSERT_TRUE(drag_entry(list, i, target));
		ASSERT_EQ(target->drops.size(), 1u);
		EventComposant* clip = item_from_drop(target->drops[0], BPoint(i * 40, 60), 10);
		ASSERT_NE(clip, nullptr);
		EXPECT_EQ(clip->duration, known[size_t(i)].facts.length);
		items->AddItem(clip);
	}
	for (const std::string& clip : clips)
		EXPECT_EQ(counter.Opens(clip), imported[clip]) << clip << " after the drop";

	// The pre-render check, with the picture size of the first clip.
	output_settings output = lossless_output(folder() + "/once-out.mkv");
	output.width = output.height = 0;
	std::map<std::string, clip_facts> facts = bin->document->KnownClips();
	clip_facts_lookup lookup = lookup_in(&facts);
	std::string error;
	EXPECT_EQ(check_render(items, &output, false, nullptr, &error, nullptr, &lookup), B_OK) << error;
	for (const std::string& clip : clips)
		EXPECT_EQ(counter.Opens(clip), imported[clip]) << clip << " after the check";

	// A file changed since it was read is opened again; without the facts
	// every clip is.
	fs::last_write_time(loud, fs::last_write_time(loud) + std::chrono::seconds(2));
	EXPECT_EQ(check_render(items, &output, false, nullptr, &error, nullptr, &lookup), B_OK) << error;
	EXPECT_EQ(counter.Opens(silent), 1);
	EXPECT_GT(counter.Opens(loud), 1);
	EXPECT_EQ(check_render(items, &output, false, nullptr, &error), B_OK) << error;
	EXPECT_GT(counter.Opens(silent), 1);
	delete_event_list(items);
}
