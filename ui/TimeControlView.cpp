/*
 * Draws the column of band labels and mute buttons and holds the zoom slider, with band lines and
 * button places taken from the timeline geometry. It changes neither scale nor muting itself: the
 * slider sends MSG_NEW_SCALE and a click on a button posts MSG_TRACK_MUTE to the window. The state
 * of a button is asked of track_muted whenever it is drawn.
 */
#include "ui/TimeControlView.h"

#include <algorithm>

#include "model/MessageCodes.h"
#include "platform/app/Message.h"
#include "platform/interface/Slider.h"
#include "platform/interface/Window.h"
#include "ui/TimelineGeometry.h"

namespace {
// Each label is placed by the width of a shorter text, so the colons stick out.
struct band_label {
	const char* text;
	const char* measured;
	float baseline;
};
constexpr band_label kLabels[] = {
	{"Video 1:", "Video1", 50},
	{"Transition:", "Transition", 75},
	{"Video 2:", "Video2", 100},
	{"Audio:", "Audio", 130},
};
}  // namespace

TimeControlView::TimeControlView(BRect frame)
	: BView(frame, "TimeControlView", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW)
{
	SetViewColor(216, 216, 216);
	BRect rect = Bounds();
	rect.bottom -= 14;
	rect.InsetBy(25, 10);
	rect.top = rect.bottom - 15;
	slider = new BSlider(rect, "Scale Slider", "Zoom out/in", new BMessage(MSG_NEW_SCALE),
		0, timeline::kSliderSteps, B_TRIANGLE_THUMB);
	// Under the last band, as wide as the column and as high as its label and
	// bar need.
	float width, height;
	// The first rectangle only serves to construct the slider; its preferred size, known from here
	// on, decides the final place.
	slider->GetPreferredSize(&width, &height);
	BRect natural(5, timeline::kAudioBottom + 2, Bounds().right - 5, timeline::kAudioBottom + 2 + height);
	natural.bottom = std::min(natural.bottom, Bounds().bottom - 1);
	slider->MoveTo(natural.LeftTop());
	slider->ResizeTo(natural.Width(), natural.Height());
	// The constructor's message goes out when the thumb is let go, this one while it moves, so the
	// zoom can follow the drag.
	slider->SetModificationMessage(new BMessage(MSG_NEW_SCALE));
	AddChild(slider);
}

void TimeControlView::AttachedToWindow()
{
	// The target is set here because the view has no window while it is constructed.
	slider->SetValue(timeline::slider_for_scale(timeline::kInitialScale));
	slider->SetTarget(Window());
}

void TimeControlView::Draw(BRect updateRect)
{
	SetHighColor(0, 0, 0);
	for (float y : timeline::kBandLines)
		StrokeLine(BPoint(updateRect.left, y), BPoint(updateRect.right, y));
	// If "Video1" measures 36, "Video 1:" starts at x = 24 and its colon runs past 60.
	for (const band_label& label : kLabels)
		DrawString(label.text, BPoint(60 - StringWidth(label.measured), label.baseline));
	// The mute buttons: an "M" in a box, filled while the track is muted.
	for (int32 track = 1; track <= kSoundTrackCount; track++) {
		const BRect button = timeline::track_mute_button(track);
		if (!button.Intersects(updateRect))
			continue;
		// With no track_muted set, the buttons show as not muted.
		const bool muted = track_muted && track_muted(track);
		SetHighColor(muted ? rgb_color{200, 40, 40, 255} : rgb_color{236, 236, 236, 255});
		FillRect(button);
		SetHighColor(0, 0, 0);
		StrokeRect(button);
		SetHighColor(muted ? rgb_color{255, 255, 255, 255} : rgb_color{0, 0, 0, 255});
		DrawString("M", BPoint(button.left + (button.Width() - StringWidth("M")) / 2 + 1,
			button.bottom - 3));
	}
}

void TimeControlView::MouseDown(BPoint where)
{
	const int32 track = timeline::track_mute_at(where);
	// Tracks count from 1; 0 means that the click met no button.
	if (track == 0 || Window() == nullptr)
		return;
	BMessage message(MSG_TRACK_MUTE);
	message.AddInt32("track", track);
	Window()->PostMessage(&message);
}
