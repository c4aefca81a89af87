// Helpers for the clip bin and effect box tests: a window that records
// what is dropped on it, pixels of a view, and a user's drag of a list entry.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app/Message.h"
#include "platform/interface/AlertObserver.h"
#include "platform/interface/Alert.h"
#include "platform/interface/Bitmap.h"
#include "platform/interface/InterfaceTesting.h"
#include "platform/interface/ListView.h"
#include "platform/interface/View.h"
#include "platform/interface/Window.h"

using namespace interface_testing;

// A window whose one view keeps every message dropped on it.
class DropTarget : public BWindow {
public:
	DropTarget() : BWindow(BRect(400, 400, 599, 499), "drops", B_TITLED_WINDOW, 0)
	{
		view = new BView(Bounds(), "target", B_FOLLOW_ALL, B_WILL_DRAW);
		AddChild(view);
	}
	void MessageReceived(BMessage* message) override
	{
		if (message->WasDropped())
			drops.push_back(*message);
	}
	BView* view;
	std::vector<BMessage> drops;
};

// Every alert shown while it lives.
struct AlertLog {
	struct seen {
		std::string title, text, button;
		int32 buttons;
	};
	AlertLog()
	{
		set_alert_observer([this](const BAlert& alert) {
			alerts.push_back({alert.Title(), alert.Text(),
				alert.ButtonLabel(0) ? alert.ButtonLabel(0) : "", alert.CountButtons()});
		});
		testing::internal::CaptureStderr();  // headless alerts speak there
	}
	~AlertLog()
	{
		testing::internal::GetCapturedStderr();
		set_alert_observer(nullptr);
	}
	std::vector<seen> alerts;
};

// 0x00RRGGBB of a pixel of the view's backing image.
inline uint32 view_pixel(BView* view, int x, int y)
{
	BBitmap* image = view->CopyBackingImage();
	uint32 word = 0;
	int top = int(view->Bounds().top), left = int(view->Bounds().left);
	x -= left;
	y -= top;
	if (x >= 0 && y >= 0 && x < image->PixelWidth() && y < image->PixelHeight())
		word = reinterpret_cast<const uint32*>(
			static_cast<const uint8*>(image->Bits()) + size_t(y) * image->BytesPerRow())[x];
	delete image;
	return word & 0x00ffffffu;
}

inline bool near_colour(uint32 a, uint32 b, int tolerance)
{
	for (int shift = 0; shift <= 16; shift += 8)
		if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > tolerance)
			return false;
	return true;
}

// Presses on entry `index` and moves the pointer away with the button held.
inline void press_and_drag(BListView* list, int32 index)
{
	BRect frame = list->ItemFrame(index);
	BPoint start(frame.left + 20, frame.top + 10);
	mouse_down(list, start);
	process_gui_events();
	mouse_moved(list, BPoint(start.x + 30, start.y + 5), true);
	process_gui_events();
	mouse_up(list, BPoint(start.x + 30, start.y + 5));
	process_gui_events();
}

// Selects entry `index` with a click, then drags it and drops it on `target`
// at `where`. Returns whether a drag was started.
inline bool drag_entry_to(BListView* list, int32 index, BView* target, BPoint where,
	bool selectFirst = true)
{
	clear_last_drag();
	if (selectFirst) {
		BRect frame = list->ItemFrame(index);
		click(list, BPoint(frame.left + 20, frame.top + 10));
		process_gui_events();
	}
	press_and_drag(list, index);
	bool dropped = drop_last_drag(target, where);
	process_gui_events();
	return dropped;
}

inline bool drag_entry(BListView* list, int32 index, DropTarget* target, bool selectFirst = true)
{
	return drag_entry_to(list, index, target->view, BPoint(50, 50), selectFirst);
}
