/*
 * Sends the inspect message to the application with and without an item and follows the inspector
 * as it shows, changes target and hides. The message carries only the item's address, so the items
 * on the stack must outlive the inspector's use of them. The steps build on each other, each
 * starting from the visibility the last one left.
 */
#include "AppFixture.h"

#include <cstring>

#include "model/EventComposant.h"
#include "model/MessageCodes.h"
#include "platform/interface/TextControl.h"
#include "ui/PopUpWin.h"

namespace {
EventComposant make_clip(bigtime_t start, char* path)
{
	// The braces clear the remaining fields. The path is the caller's buffer, not a heap copy, so
	// such an item must not go to delete_event_item.
	EventComposant item{};
	item.kind = KIND_VIDEO1;
	item.start = start;
	item.duration = 1000000;
	item.path = path;
	item.source_begin = 0;
	return item;
}

void send_inspect(EventComposant* item)
{
	BMessage message(MSG_INSPECT_ITEM);
	if (item != nullptr)
		message.AddPointer("Composant", item);
	ASSERT_EQ(be_app->PostMessage(&message), B_OK);
	process_gui_events();
}
}  // namespace

TEST_F(AppTest, ADoubleClickedItemIsShownInTheInspectorAndASecondOneRetargetsIt)
{
	PopUpWin* inspector = app->inspector;
	ASSERT_NE(inspector, nullptr);
	EXPECT_TRUE(inspector->IsHidden());  // made hidden at start-up
	EXPECT_STREQ(inspector->Title(), "Info!");
	send_inspect(nullptr);  // no item: nothing happens
	EXPECT_TRUE(inspector->IsHidden());

	char first_path[] = "/clips/one.mov", second_path[] = "/clips/two.mov";
	EventComposant first = make_clip(2000000, first_path), second = make_clip(4000000, second_path);
	send_inspect(&first);
	EXPECT_FALSE(inspector->IsHidden());
	EXPECT_EQ(inspector->current_item, &first);
	EXPECT_STREQ(inspector->clip_panel->time_control->Text(), "2000000");
	send_inspect(&second);
	EXPECT_FALSE(inspector->IsHidden());
	EXPECT_EQ(inspector->current_item, &second);
	EXPECT_STREQ(inspector->clip_panel->time_control->Text(), "4000000");

	// "OK" hides it even after two double clicks, and the next one shows it again.
	inspector->PostMessage(MSG_ITEM_OK);
	// The message was posted to the window itself, so the test waits for the effect.
	ASSERT_TRUE(process_gui_events_until([&]() { return inspector->IsHidden(); }));
	send_inspect(&first);
	EXPECT_FALSE(inspector->IsHidden());
	inspector->PostMessage(MSG_ITEM_OK);
	ASSERT_TRUE(process_gui_events_until([&]() { return inspector->IsHidden(); }));
	// Its panel no longer refers to the stack items once re-targeted.
	inspector->Lock();
	inspector->Adjust(nullptr);
	inspector->Unlock();
}
