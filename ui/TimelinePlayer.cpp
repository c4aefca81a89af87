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

TimelinePlayer::TimelinePlayer(TimeView& view) : view(view), sound(view.Document()) {}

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
		StartClock(clock.TimeAt(Reading()), edit_end(view.Items()), speed);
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
	StartClock(from, end, speed);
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
	sound.Stop();
	sound_clocked = false;
	ticker.reset();
	if (view.has_playhead)
		view.AnnouncePlayhead();
}

void TimelinePlayer::Tick()
{
	if (!view.playback.Playing())
		return;
	bigtime_t now = Reading();
	view.SetPlayhead(view.playback.TimeAt(now));
	Follow();
	if (view.playback.Ended(now))
		Stop();
}

void TimelinePlayer::StartClock(bigtime_t from, bigtime_t end, double speed, bool seamless)
{
	// Sound plays at normal speed forwards only: faster or backwards it
	// would be noise, so it is muted there.
	sound_clocked = speed == 1.0 && sound.Play(from, seamless);
	if (!sound_clocked)
		sound.Stop();
	view.playback.Start(from, end, sound_clocked ? 0 : system_time(), speed);
}

bigtime_t TimelinePlayer::Reading() const
{
	return sound_clocked ? sound.Elapsed() : system_time();
}

void TimelinePlayer::Scrubbed()
{
	if (!view.has_playhead)
		return;
	if (view.IsPlaying())
		StartClock(view.playhead, edit_end(view.Items()), view.playback.Speed());
	else
		sound.Burst(view.playhead);
}

void TimelinePlayer::EditChanged()
{
	if (!view.IsPlaying() || !sound_clocked)
		return;
	// The new plan goes on from the time heard now; the old one's queue
	// plays until the new mix is there, so a change of volume is heard
	// within a block and never as a gap.
	PlaybackClock& clock = view.playback;
	StartClock(clock.TimeAt(Reading()), edit_end(view.Items()), 1.0, true);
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
