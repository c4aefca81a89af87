#include "ui/TimelinePlayer.h"

#include "model/EditOperations.h"
#include "model/MessageCodes.h"
#include "platform/app/Messenger.h"
#include "platform/interface/ScrollBar.h"
#include "platform/kernel/OS.h"
#include "ui/MessageTicker.h"
#include "ui/Playhead.h"
#include "ui/TimeView.h"
#include "ui/TimelineGeometry.h"

TimelinePlayer::TimelinePlayer(TimeView& view) : view(view) {}

TimelinePlayer::~TimelinePlayer() = default;

void TimelinePlayer::Toggle()
{
	Play(view.IsPlaying() ? 0.0 : 1.0);
}

void TimelinePlayer::Shuttle(int direction)
{
	Play(direction == 0 ? 0.0 : shuttle_speed(view.PlaybackSpeed(), direction));
}

void TimelinePlayer::Play(double speed)
{
	if (speed == 0) {
		Stop();
		return;
	}
	PlaybackClock& clock = view.playback;
	if (view.IsPlaying()) {
		view.Invalidate(view.PlayheadArea());
		clock.SetSpeed(speed, system_time());
		view.Invalidate(view.PlayheadArea());
		view.AnnouncePlayhead();
		return;
	}
	bigtime_t end = edit_end(view.Items());
	bigtime_t from = view.has_playhead ? view.playhead : 0;
	if (speed > 0) {
		// Forwards from the end starts over from the start.
		if (from >= end)
			from = 0;
		if (end <= 0)
			return;
	} else if (from <= 0) {
		// Backwards from the start: nothing to play.
		return;
	}
	clock.Start(from, end, system_time(), speed);
	bool stays = view.has_playhead && view.playhead == from;
	if (view.has_playhead)
		view.Invalidate(view.PlayheadArea());
	view.SetPlayhead(from);
	if (stays)
		view.AnnouncePlayhead();
	ticker = std::make_unique<MessageTicker>(BMessenger(&view), MSG_PLAYBACK_TICK,
		static_cast<bigtime_t>(1000000 / 29.97));
}

void TimelinePlayer::Stop()
{
	if (!view.IsPlaying())
		return;
	view.Invalidate(view.PlayheadArea());
	view.playback.Stop();
	ticker.reset();
	if (view.has_playhead)
		view.AnnouncePlayhead();
}

void TimelinePlayer::Tick()
{
	if (!view.playback.Playing())
		return;
	bigtime_t now = system_time();
	view.SetPlayhead(view.playback.TimeAt(now));
	Follow();
	if (view.playback.Ended(now))
		Stop();
}

void TimelinePlayer::Follow()
{
	BScrollBar* bar = view.ScrollBar(B_HORIZONTAL);
	if (bar == nullptr)
		return;
	BRect bounds = view.Bounds();
	float low, high;
	bar->GetRange(&low, &high);
	float x = float(timeline::time_to_x(view.playhead, view.scale));
	float scroll = timeline::scroll_to_follow(bounds.left, bounds.Width() + 1, x, high);
	if (scroll != bounds.left)
		bar->SetValue(scroll);
}
