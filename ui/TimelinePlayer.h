// Playing the edit on the timeline: Space runs the playhead in real time
// from where it is (from the start when it is at the end) to the end of the
// edit and stops it again; J and L play backwards or forwards, faster on each
// press the same way, at normal speed on a turn; K pauses. One tick per
// output frame; the clock decides where the playhead is, so a tick that
// comes late moves it further. With a sound output, playing forwards at
// normal speed plays the edit's sound, and the sound heard is the clock (a
// late picture is skipped, the sound never waits for one); faster and
// backwards play silent on the system clock. A playhead placed by hand
// while stopped plays a short burst of the sound there.
#pragma once

#include <memory>

#include "platform/support/SupportDefs.h"
#include "ui/TimelineSound.h"

class MessageTicker;
class TimeView;

class TimelinePlayer {
public:
	explicit TimelinePlayer(TimeView& view);
	~TimelinePlayer();

	void Toggle();
	// `direction` -1 (J), +1 (L) or 0 (K).
	void Shuttle(int direction);
	// Plays at `speed` (0 stops), from the playhead when not playing yet.
	void Play(double speed);
	void Stop();
	// A tick of the ticker: the playhead goes where the clock says.
	void Tick();
	// The playhead was placed by hand (a click or drag on the ruler, an
	// arrow key): playing, it plays on from there; stopped, a burst of the
	// sound there is heard.
	void Scrubbed();
	// The edit changed: while the sound plays, it goes on from where it is
	// with the new version's plan.
	void EditChanged();
	TimelineSound& Sound() { return sound; }
	// The reading of the clock playback runs on: the sound heard since it
	// started at normal speed, the system clock otherwise.
	bigtime_t Reading() const;

private:
	// While playing, the view pages on so that the playhead stays in sight.
	void Follow();
	// Starts the clock from `from` at `speed`: on the sound at normal speed
	// forwards when there is an output, else on the system clock.
	void StartClock(bigtime_t from, bigtime_t end, double speed, bool seamless = false);

	TimeView& view;
	std::unique_ptr<MessageTicker> ticker;
	TimelineSound sound;
	bool sound_clocked = false;
};
