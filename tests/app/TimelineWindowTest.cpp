/*
 * Checks the timeline window inside the running application: that it comes up after the main
 * window, that its menu items act on it, and that it repaints when the edit is changed from
 * outside it. Commands go through the application or a menu item, and the outcome is read from the
 * window, its view's state or the pixels the view has drawn.
 */
#include "AppFixture.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/MenuWindow.h"
#include "model/MessageCodes.h"
#include "platform/interface/Bitmap.h"
#include "platform/interface/Menu.h"
#include "platform/interface/MenuBar.h"
#include "platform/interface/MenuItem.h"
#include "platform/storage/EntryRef.h"
#include "ui/TimeView.h"
#include "ui/TimeWin.h"

namespace {
// Goes through the menus from left to right and returns the first item with exactly this label, or
// null. Items inside nested submenus are not searched.
BMenuItem* menu_item(MenuWindow* window, const char* label)
{
	BMenuBar* bar = window->MenuBar();
	for (int32 m = 0; m < bar->CountItems(); m++) {
		BMenu* menu = bar->SubmenuAt(m);
		for (int32 i = 0; menu != nullptr && i < menu->CountItems(); i++)
			if (std::strcmp(menu->ItemAt(i)->Label(), label) == 0)
				return menu->ItemAt(i);
	}
	return nullptr;
}

uint32 pixel(BView* view, float x, float y)
{
	BBitmap* image = view->CopyBackingImage();
	// From view coordinates to image ones: a scrolled view's bounds do not start at zero, but its
	// image does.
	int px = int(x - view->Bounds().left), py = int(y - view->Bounds().top);
	// Rows are found by bytes, as BytesPerRow may hold padding, and the column then by 32-bit
	// words.
	uint32 word = reinterpret_cast<const uint32*>(static_cast<const uint8*>(image->Bits())
		+ size_t(py) * image->BytesPerRow())[px];
	delete image;
	// Drops the top byte, leaving 0xRRGGBB to compare.
	return word & 0xffffff;
}
}  // namespace

class TimelineWindowTest : public AppTest {};

TEST_F(TimelineWindowTest, TheTimelineIsShownAfterTheMainMenuWindow)
{
	ASSERT_NE(app->time_window, nullptr);
	// The window's own title, after the project's name.
	EXPECT_EQ(app->time_window->Title(), app->TimelineTitle());
	EXPECT_NE(std::string(app->time_window->Title()).find("TimeLinE BoX"), std::string::npos);
	ASSERT_NE(app->time_window->time_view, nullptr);
	ASSERT_NE(app->time_window->control_view, nullptr);
	std::vector<window_event> events = window_events();
	// Each keeps the first showing only. A timeline never shown stays at -1 and fails the
	// comparison with menu below.
	int menu = -1, timeline = -1;
	for (size_t i = 0; i < events.size(); i++) {
		if (events[i].title == "Kestrel!" && events[i].shown && menu < 0)
			menu = int(i);
		if (events[i].title == "TimeLinE BoX" && events[i].shown && timeline < 0)
			timeline = int(i);
	}
	ASSERT_GE(menu, 0);
	EXPECT_GT(timeline, menu);
	// The View / Hide item hides and shows it.
	bool hidden = app->time_window->IsHidden();
	Send(MSG_TOGGLE_TIMELINE);
	EXPECT_EQ(app->time_window->IsHidden(), !hidden);
	// The second toggle also leaves the window as the test found it.
	Send(MSG_TOGGLE_TIMELINE);
	EXPECT_EQ(app->time_window->IsHidden(), hidden);
}

TEST_F(TimelineWindowTest, AnItemChangedElsewhereIsRedrawnOnTheInspectorsNotice)
{
	TimeView* view = app->time_window->time_view;
	std::string path = (std::filesystem::temp_directory_path() / "kestrel-popd.mov").string();
	std::ofstream(path) << "clip";
	BMessage drop(MSG_RUSH_DROP);
	drop.AddInt32("film_width", 2000000);
	entry_ref ref(path.c_str());
	drop.AddRef("ref", &ref);
	ASSERT_TRUE(drop_message(view, BPoint(50, 45), drop));
	process_gui_events();
	ASSERT_EQ(view->Items()->CountItems(), 1);
	EXPECT_EQ(app->codes.back(), uint32(MSG_EDIT_CHANGED));
	EventComposant* item = view->Items()->ItemAt(0);
	// Both probes lie two pixels inside an item's left edge: 52 for the one dropped at x 50, and
	// 152 for where it will be, still empty now.
	EXPECT_EQ(pixel(view, 52, 33), 0x969696u);
	EXPECT_EQ(pixel(view, 152, 33), 0xffffffu);
	item_state moved = capture_item_state(item);
	moved.start += 4000000;  // x 150, as the inspector asks the edit
	// The change goes straight to the edit, not through the view; the notice sent next is what the
	// repaint is checked after.
	ASSERT_EQ(app->edit->ChangeItem(item, moved, "Change Time"), B_OK);
	Send(MSG_ITEM_CHANGED);
	EXPECT_EQ(pixel(view, 52, 33), 0xc8c8c8u);  // before the movie, which starts at the item now
	EXPECT_EQ(pixel(view, 152, 33), 0x969696u);
	std::filesystem::remove(path);
}

TEST_F(TimelineWindowTest, SnapToEdgesStartsCheckedAndTurnsSnappingOffAndOn)
{
	BMenuItem* item = menu_item(app->menu_window, "Snap to Edges");
	ASSERT_NE(item, nullptr);
	TimeView* view = app->time_window->time_view;
	EXPECT_TRUE(item->IsMarked());
	EXPECT_TRUE(view->Snapping());
	// Off and then on again, so snapping ends as it began.
	for (bool on : {false, true}) {
		item->Invoke();
		process_gui_events();
		EXPECT_EQ(view->Snapping(), on);
		EXPECT_EQ(item->IsMarked(), on);
	}
}
