/*
 * Keeps the view's scale, the zoom slider and the scroll bars in agreement. Rescale takes the
 * scale from the slider, while ZoomTo sets the scale and moves the slider to match. Either way the
 * scroll ranges are renewed after the scale changes, because they depend on the content's width in
 * pixels.
 */
#include "ui/TimelineZoom.h"

#include <algorithm>

#include "model/EditOperations.h"
#include "platform/interface/ScrollBar.h"
#include "platform/interface/Slider.h"
#include "ui/TimeControlView.h"
#include "ui/TimeView.h"
#include "ui/TimeWin.h"
#include "ui/TimelineGeometry.h"

using namespace timeline;

void TimelineZoom::FixupScrollBars()
{
	BRect bounds = view.Bounds();
	float w = bounds.Width();
	float h = bounds.Height();
	float content = float(time_to_x(view.timeline_length, view.scale));
	if (BScrollBar* bar = view.ScrollBar(B_HORIZONTAL)) {
		// Empty content would divide by zero, so the knob fills the bar. For content 2000 wide in
		// a view of 500, the proportion is 0.25 and the range 0 to 1500.
		bar->SetProportion(content > 0 ? std::min(1.0f, w / content) : 1.0f);
		bar->SetRange(0, std::max(content - w, 0.0f));
		bar->SetSteps(w * 0.125f, w / 1.2f);
	}
	if (BScrollBar* bar = view.ScrollBar(B_VERTICAL)) {
		bar->SetProportion(std::min(1.0f, h / kContentHeight));
		bar->SetRange(0, std::max(kContentHeight - h, 0.0f));
		bar->SetSteps(h * 0.125f, h * 0.5f);
	}
}

void TimelineZoom::Rescale()
{
	TimeWin* window = dynamic_cast<TimeWin*>(view.Window());
	if (window == nullptr || window->control_view == nullptr)
		return;
	view.scale = scale_for_slider(window->control_view->slider->Value());
	// The content must stay scrollable to its end at the new scale.
	FixupScrollBars();
	view.Invalidate();
}

void TimelineZoom::ZoomTo(double newScale, float anchorX)
{
	newScale = std::clamp(newScale, kMinScale, kMaxScale);
	if (newScale == view.scale)
		return;
	BRect bounds = view.Bounds();
	// Needs both scales, so it is worked out before the old one is overwritten.
	float scroll = scroll_for_zoom(bounds.left, anchorX, view.scale, newScale);
	view.scale = newScale;
	if (TimeWin* window = dynamic_cast<TimeWin*>(view.Window()))
		if (window->control_view != nullptr)
			window->control_view->slider->SetValue(slider_for_scale(newScale));
	// Must precede the scroll, which is clamped to the bar's range: with the old range, zooming in
	// could stop short of the wanted place.
	FixupScrollBars();
	ScrollToX(scroll);
	view.Invalidate();
}

void TimelineZoom::ZoomToFit()
{
	BRect bounds = view.Bounds();
	ZoomTo(fit_scale(edit_end(view.Items()), bounds.Width()), 0);
	// Still needed after ZoomTo, which returns without scrolling when the scale is unchanged.
	ScrollToX(0);
}

void TimelineZoom::ShowPlayhead()
{
	BRect bounds = view.Bounds();
	float x = float(time_to_x(view.playhead, view.scale));
	float content = float(time_to_x(view.timeline_length, view.scale));
	// The last argument is the furthest scroll position, 0 when the content is narrower than the
	// view.
	ScrollToX(scroll_to_show(bounds.left, bounds.Width(), x, std::max(0.0f, content - bounds.Width())));
}

void TimelineZoom::ScrollToX(float x)
{
	if (BScrollBar* bar = view.ScrollBar(B_HORIZONTAL)) {
		float low, high;
		bar->GetRange(&low, &high);
		bar->SetValue(std::clamp(x, low, high));
	} else {
		// Without a bar there is no range to clamp to, so x is used as given and the vertical
		// position is kept.
		view.ScrollTo(x, view.Bounds().top);
	}
}
