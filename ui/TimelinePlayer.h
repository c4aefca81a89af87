// Playing the edit on the timeline: Space runs the playhead in real time
// from where it is (from the start when it is at the end) to the end of the
// edit and stops it again; J and L play backwards or forwards, faster on each
// press the same way, at normal speed on a turn; K pauses. One tick per
// output frame; the clock decides where the playhead is, so a tick that
// comes late moves it further.
#pragma once

#include <memory>

#include "platform/support/SupportDefs.h"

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

private:
	// While playing, the view pages on so that the playhead stays in sight.
	void Follow();

	TimeView& view;
	std::unique_ptr<MessageTicker> ticker;
};
