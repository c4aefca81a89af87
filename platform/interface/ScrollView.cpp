/*
 * Surrounds a target view with a border and optional scroll bars. The constructor derives its own
 * frame from the target's, takes the target and the bars as children, and calls Layout to place
 * them; NativeResized runs Layout again at a new size. Both bars start with the empty range 0 to
 * 0, and ScrollBar returns null for a bar that was not asked for.
 */
#include "platform/interface/ScrollView.h"

#include "platform/interface/ScrollBar.h"

namespace {
float border_width(border_style border)
{
	return border == B_FANCY_BORDER ? 2 : border == B_PLAIN_BORDER ? 1 : 0;
}

BRect outer_frame(BView* target, bool horizontal, bool vertical, border_style border)
{
	// Runs while the base class is being built, so the target still has its old frame. Without a
	// target the view starts from a single point.
	BRect frame = target != nullptr ? target->Frame() : BRect(0, 0, 0, 0);
	float b = border_width(border);
	// A negative inset grows the frame: with a border of 2, columns 10 to 109 become 8 to 111.
	frame.InsetBy(-b, -b);
	if (vertical)
		frame.right += B_V_SCROLL_BAR_WIDTH;
	if (horizontal)
		frame.bottom += B_H_SCROLL_BAR_HEIGHT;
	return frame;
}
}  // namespace

BScrollView::BScrollView(const char* name, BView* target, uint32 resizingMode, uint32 flags,
	bool horizontal, bool vertical, border_style border)
	: BView(outer_frame(target, horizontal, vertical, border), name, resizingMode,
		  flags | B_WILL_DRAW | B_FRAME_EVENTS),
	  fTarget(target), fHorizontal(nullptr), fVertical(nullptr), fBorder(border)
{
	float b = border_width(border);
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	if (target != nullptr) {
		// The target's frame was relative to its former surroundings; inside this view it starts
		// just after the border.
		target->MoveTo(b, b);
		AddChild(target);
	}
	if (horizontal) {
		fHorizontal = new BScrollBar(BRect(0, 0, 10, B_H_SCROLL_BAR_HEIGHT - 1), "_HSB_", target, 0,
			0, B_HORIZONTAL);
		AddChild(fHorizontal);
	}
	if (vertical) {
		fVertical = new BScrollBar(BRect(0, 0, B_V_SCROLL_BAR_WIDTH - 1, 10), "_VSB_", target, 0, 0,
			B_VERTICAL);
		AddChild(fVertical);
	}
	Layout();
	// Comes last, so that the target is told once the bars exist and everything is placed.
	if (target != nullptr)
		target->TargetedByScrollView(this);
}

BScrollView::~BScrollView() = default;

BScrollBar* BScrollView::ScrollBar(orientation direction) const
{
	return direction == B_HORIZONTAL ? fHorizontal : fVertical;
}

void BScrollView::Layout()
{
	BRect bounds = Bounds();
	float b = border_width(fBorder);
	// This is the last column left for the target, which is why the bar begins at right + 1. With
	// bounds.right 103, a border of 2 and no vertical bar it is 101, so the target's width is 99,
	// or 100 pixels.
	float right = bounds.right - b - (fVertical ? B_V_SCROLL_BAR_WIDTH : 0);
	float bottom = bounds.bottom - b - (fHorizontal ? B_H_SCROLL_BAR_HEIGHT : 0);
	if (fTarget != nullptr) {
		fTarget->MoveTo(b, b);
		fTarget->ResizeTo(std::max(0.0f, right - b), std::max(0.0f, bottom - b));
	}
	if (fVertical != nullptr) {
		fVertical->MoveTo(right + 1, b);
		fVertical->ResizeTo(B_V_SCROLL_BAR_WIDTH - 1, std::max(0.0f, bottom - b));
	}
	if (fHorizontal != nullptr) {
		fHorizontal->MoveTo(b, bottom + 1);
		fHorizontal->ResizeTo(std::max(0.0f, right - b), B_H_SCROLL_BAR_HEIGHT - 1);
	}
}

void BScrollView::NativeResized()
{
	Layout();
}

void BScrollView::Draw(BRect)
{
	BRect bounds = Bounds();
	rgb_color high = HighColor();
	if (fBorder == B_FANCY_BORDER) {
		SetHighColor(152, 152, 152);
		StrokeRect(bounds);
		SetHighColor(255, 255, 255);
		StrokeLine(BPoint(bounds.left + 1, bounds.bottom - 1),
			BPoint(bounds.right - 1, bounds.bottom - 1));
		StrokeLine(BPoint(bounds.right - 1, bounds.top + 1),
			BPoint(bounds.right - 1, bounds.bottom - 1));
		SetHighColor(96, 96, 96);
		// The dark top and left lines stop one pixel short, leaving the corners to the light lines
		// drawn before them.
		StrokeLine(BPoint(bounds.left + 1, bounds.top + 1), BPoint(bounds.right - 2, bounds.top + 1));
		StrokeLine(BPoint(bounds.left + 1, bounds.top + 1), BPoint(bounds.left + 1, bounds.bottom - 2));
	} else if (fBorder == B_PLAIN_BORDER) {
		SetHighColor(96, 96, 96);
		StrokeRect(bounds);
	}
	// Puts back the colour that was set before drawing.
	SetHighColor(high);
}
