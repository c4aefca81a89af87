/*
 * Feeds simulated clicks, keys, drags and file drops to two recording views and checks what their
 * hooks were given. InputView copies its hook arguments into vectors, which the tests read after
 * process_gui_events has delivered the input. The fixture places the views side by side with a
 * gap, so that input meant for one cannot land on the other. The alert test needs no window and
 * reads captured standard error instead.
 */
#include "GuiFixture.h"

#include <string>

#include "platform/interface/AlertObserver.h"
#include "platform/interface/Alert.h"

namespace {
// Records its hooks: where, transit and any drag message.
class InputView : public BView {
public:
	explicit InputView(BRect frame) : BView(frame, "input", B_FOLLOW_NONE, B_WILL_DRAW | B_NAVIGABLE) {}
	void MouseDown(BPoint where) override
	{
		int32 clicks = 0;
		// The click count is not an argument of the hook; it is taken from the message the window
		// is handling at that moment, so it can be read only here.
		Window()->CurrentMessage()->FindInt32("clicks", &clicks);
		downs.push_back({where, clicks});
	}
	void MouseUp(BPoint where) override { ups.push_back(where); }
	void MouseMoved(BPoint where, uint32 transit, const BMessage* drag) override
	{
		// The drag message is null when nothing is dragged. Only its code is kept, with 0 for
		// none, so no pointer outlives the call.
		moves.push_back({where, transit, drag ? drag->what : 0u});
	}
	void KeyDown(const char* bytes, int32 numBytes) override { keys.push_back(std::string(bytes, numBytes)); }
	// Does not call the base class, so a message that arrives here goes no further up.
	void MessageReceived(BMessage* message) override
	{
		received.messages.push_back(*message);
		// Grows in step with received, so the same index in both describes one message. The
		// question is put to the original message, not to the logged copy.
		dropped.push_back(message->WasDropped());
	}
	struct Down {
		BPoint where;
		int32 clicks;
	};
	struct Move {
		BPoint where;
		uint32 transit;
		uint32 drag;
	};
	std::vector<Down> downs;
	std::vector<BPoint> ups;
	std::vector<Move> moves;
	std::vector<std::string> keys;
	MessageLog received;
	std::vector<bool> dropped;
};
}  // namespace

class InputTest : public GuiTest {
protected:
	void SetUp() override
	{
		// Must come first, because it creates the window that the views are added to.
		GuiTest::SetUp();
		window->Lock();
		a = new InputView(BRect(0, 0, 49, 49));
		b = new InputView(BRect(60, 0, 109, 49));
		window->AddChild(a);
		window->AddChild(b);
		window->Unlock();
		// Keeps a drag begun in an earlier test from being picked up by this one.
		clear_last_drag();
	}
	InputView* a = nullptr;
	InputView* b = nullptr;
};

TEST_F(InputTest, MouseHooksGetViewPointsAndClickCounts)
{
	window->Lock();
	a->ScrollTo(BPoint(0, 10));
	window->Unlock();
	// Points are in view coordinates: with the view scrolled by 10, y 17 lies 7 below its top
	// edge.
	click(a, BPoint(5, 17));
	click(a, BPoint(30, 40), 2);  // presses close together in time and place count up
	process_gui_events();
	// One single and one double click make three presses, so index 2 is the second press of the
	// double click.
	ASSERT_EQ(a->downs.size(), 3u);
	EXPECT_EQ(a->downs[0].where, BPoint(5, 17));
	EXPECT_EQ(a->downs[0].clicks, 1);
	EXPECT_EQ(a->downs[2].clicks, 2);
	ASSERT_FALSE(a->ups.empty());
	EXPECT_EQ(a->ups.back(), BPoint(30, 40));
	EXPECT_TRUE(b->downs.empty());
}

TEST_F(InputTest, KeysReachTheViewAsBytes)
{
	key_down(a, "\x7f");
	key_down(a, "x");
	key_down(a, "\x1e");
	process_gui_events();
	ASSERT_EQ(a->keys.size(), 3u);
	// Comparing with a one-byte string checks the length as well as the value.
	EXPECT_EQ(a->keys[0], std::string(1, char(B_DELETE)));
	EXPECT_EQ(a->keys[1], "x");
	EXPECT_EQ(a->keys[2], std::string(1, char(B_UP_ARROW)));
}

TEST_F(InputTest, ADraggedMessageMovesOverAndDropsOnAnotherView)
{
	BMessage drag('FxDp');
	drag.AddInt32("filter_type", 22);
	drag.AddString("ref", "Color");
	window->Lock();
	// The drag starts in one view, and the calls below carry the same drag over the other.
	a->DragMessage(&drag, BRect(0, 0, 49, 34));
	window->Unlock();
	ASSERT_TRUE(drag_last_over(b, BPoint(10, 10)));
	ASSERT_TRUE(drag_last_over(b, BPoint(12, 11)));
	ASSERT_TRUE(drop_last_drag(b, BPoint(12, 11)));
	process_gui_events();
	ASSERT_EQ(b->moves.size(), 2u);
	// The first move onto a view counts as entering it and the next as being inside, so the order
	// of the two moves matters.
	EXPECT_EQ(b->moves[0].transit, uint32(B_ENTERED_VIEW));
	EXPECT_EQ(b->moves[1].transit, uint32(B_INSIDE_VIEW));
	EXPECT_EQ(b->moves[1].drag, uint32('FxDp'));
	EXPECT_EQ(b->moves[1].where, BPoint(12, 11));
	ASSERT_EQ(b->received.messages.size(), 1u);
	const BMessage& got = b->received.messages[0];
	EXPECT_EQ(got.what, uint32('FxDp'));
	EXPECT_TRUE(b->dropped[0]);
	int32 type = 0;
	EXPECT_EQ(got.FindInt32("filter_type", &type), B_OK);
	EXPECT_EQ(type, 22);
	// The drop point is on the screen; in the view it is where the drop was.
	const void* data;
	ssize_t size;
	ASSERT_EQ(got.FindData("_drop_point_", B_POINT_TYPE, &data, &size), B_OK);
	// A point field is two floats, x and then y; they belong to the logged message and are read
	// while it still exists.
	const float* xy = static_cast<const float*>(data);
	EXPECT_EQ(b->ConvertFromScreen(BPoint(xy[0], xy[1])), BPoint(12, 11));
	EXPECT_TRUE(a->received.messages.empty());
	EXPECT_FALSE(drop_last_drag(b, BPoint(1, 1)));  // the drag is over
}

TEST_F(InputTest, FilesFromTheDesktopArriveAsSimpleDataWithRefs)
{
	ASSERT_TRUE(drop_files(a, BPoint(3, 3), {"/tmp/one.mov", "/tmp/two.mov"}));
	process_gui_events();
	ASSERT_EQ(a->received.messages.size(), 1u);
	const BMessage& got = a->received.messages[0];
	EXPECT_EQ(got.what, uint32(B_SIMPLE_DATA));
	EXPECT_TRUE(a->dropped[0]);
	entry_ref ref;
	// Both paths go into one "refs" field in the order given, so index 1 is the second file.
	ASSERT_EQ(got.FindRef("refs", 1, &ref), B_OK);
	EXPECT_EQ(ref.path(), "/tmp/two.mov");
}

TEST_F(InputTest, UnhandledMessagesGoUpToTheWindow)
{
	window->Lock();
	// A plain BView with no hooks of its own. Its parent is the recording view, which is where the
	// message must turn up.
	BView* child = new BView(BRect(0, 0, 9, 9), "child", B_FOLLOW_NONE, 0);
	b->AddChild(child);
	window->Unlock();
	// A plain view passes what it does not handle to its parent.
	BMessage message('abcd');
	window->PostMessage(&message, child);
	process_gui_events();
	ASSERT_EQ(b->received.messages.size(), 1u);
	EXPECT_EQ(b->received.messages[0].what, uint32('abcd'));
}

TEST(AlertTest, WithoutADisplayAnAlertSpeaksOnStandardErrorAndTakesItsFirstButton)
{
	std::vector<std::string> seen;
	// The observer holds a reference to the local vector, so it has to be removed before the test
	// ends.
	set_alert_observer([&](const BAlert& alert) { seen.push_back(std::string(alert.Title()) + "|" + alert.ButtonLabel(0)); });
	testing::internal::CaptureStderr();
	int32 answer = (new BAlert("Bad Media", "This is not a Media File", "Sorry", "Other"))->Go();
	std::string err = testing::internal::GetCapturedStderr();
	set_alert_observer(nullptr);
	EXPECT_EQ(answer, 0);
	EXPECT_NE(err.find("Bad Media: This is not a Media File\n"), std::string::npos);
	ASSERT_EQ(seen.size(), 1u);
	EXPECT_EQ(seen[0], "Bad Media|Sorry");
	// Not waited for: still answered at once, the alert gone.
	testing::internal::CaptureStderr();
	// With an argument, Go returns a status instead of the index of a button.
	EXPECT_EQ((new BAlert("Attention", "Bad index", "OK"))->Go(nullptr), B_OK);
	EXPECT_NE(testing::internal::GetCapturedStderr().find("Attention: Bad index"), std::string::npos);
}
