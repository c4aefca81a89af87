// What a render hears: the plan of the timeline's sound, made by walking
// the timeline as the render does (so a cross-fade falls where the
// picture's transition does, between the tracks it mixes), and the mix of
// the whole sound in one pass. Also what a join of separately rendered
// parts calls to make the sound once.
#pragma once

#include <atomic>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "media/SoundMix.h"
#include "model/OutputFormat.h"

class EventList;

// The sound plan of `timeline` rendered at `rate` with sound of
// `sampleRate` and `channels`: every clip's piece, trimmed like its picture,
// and a fade wherever a transition plays.
// Gives up on the fades once `canceled` (may be null) is set.
sound_plan plan_timeline_sound(const EventList* timeline, const frame_rate& rate, int32 sampleRate,
	int32 channels, const std::atomic<bool>* canceled = nullptr);

// Whether any clip of the plan has sound (its file has an audio track).
bool plan_has_sound(const sound_plan& plan, const sound_opener& opener = file_sound_opener());

// Mixes the whole sound of `plan` and hands it to `sink` in blocks (planes
// one after the other, `count` samples each), from the first sample to the
// last. Stops at the sink's first error. `warnings` (may be null) gets the
// mixer's lines.
status_t render_timeline_sound(const sound_plan& plan,
	const std::function<status_t(const float* planes, int32 count)>& sink,
	std::vector<std::string>* warnings = nullptr, const sound_opener& opener = file_sound_opener());
