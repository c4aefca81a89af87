// One item of the timeline: a clip on one of the two video tracks, a filter,
// a transition, or a sound on the audio track. A plain record; the timeline view creates and owns it.
#pragma once

#include "platform/support/SupportDefs.h"

class parameter_list;

// What an item is, and so which band of the timeline shows it.
enum item_kind : int32 {
	KIND_VIDEO1 = 0,      // clip on the first video track
	KIND_VIDEO2 = 1,      // clip on the second video track
	KIND_FILTER = 2,      // filter (middle band)
	KIND_TRANSITION = 3,  // transition (middle band)
	KIND_AUDIO = 4,       // sound on the audio track (a sound file, or a movie's sound alone)
};
constexpr int32 kLastItemKind = KIND_AUDIO;

// The tracks whose sound a render mixes, as a render numbers them.
enum sound_track : int32 {
	TRACK_VIDEO1 = 1,
	TRACK_VIDEO2 = 2,
	TRACK_AUDIO = 3,
};
constexpr int32 kSoundTrackCount = 3;

struct EventComposant {
	int32 kind;           // an item_kind
	char* name;           // effects only: the effect's display name (heap copy)
	bigtime_t start;      // position on the timeline, microseconds
	bigtime_t duration;   // the item covers [start, start + duration)
	bool selected;        // selection mark of the timeline view

	// Read according to `kind`: clips and sounds use `path`, filters and transitions
	// `effect_type` (a filter_type or transition_type value).
	union {
		char* path;          // clips: full path of the movie file (heap copy)
		int32 effect_type;   // effects: the kind of filter or transition
	};
	// Clips and sounds use `source_begin` (in-point in the file, microseconds),
	// effects `parameters`.
	union {
		bigtime_t source_begin;
		parameter_list* parameters;
	};

	// Clips and sounds: the sound's volume as the percent it lies above or below
	// 100 % (-100 to +100, that is 0 % to 200 %), so that a zeroed record
	// plays at 100 %; and whether the sound is muted.
	int32 volume_change;
	bool mute;
	// Sounds: how long the sound rises from silence at the start and falls
	// to silence at the end (µs; 0 for none).
	bigtime_t fade_in;
	bigtime_t fade_out;
};

inline bool item_kind_is_clip(int32 kind)
{
	return kind == KIND_VIDEO1 || kind == KIND_VIDEO2;
}

// A clip on either video track.
inline bool item_is_clip(const EventComposant* item)
{
	return item_kind_is_clip(item->kind);
}

// Items played from a file: clips and sounds (their `path`, `source_begin`,
// volume and mute are the ones to read).
inline bool item_kind_has_file(int32 kind)
{
	return item_kind_is_clip(kind) || kind == KIND_AUDIO;
}
inline bool item_has_file(const EventComposant* item)
{
	return item_kind_has_file(item->kind);
}

// The sound track an item plays on (clips and sounds only).
inline int32 item_sound_track(int32 kind)
{
	return kind == KIND_VIDEO2 ? TRACK_VIDEO2 : kind == KIND_AUDIO ? TRACK_AUDIO : TRACK_VIDEO1;
}

constexpr int32 kDefaultVolume = 100;  // percent
constexpr int32 kMaxVolume = 200;

// A clip's volume in percent, 0 to kMaxVolume.
inline int32 clip_volume(const EventComposant* item)
{
	const int32 v = kDefaultVolume + item->volume_change;
	return v < 0 ? 0 : v > kMaxVolume ? kMaxVolume : v;
}
inline void set_clip_volume(EventComposant* item, int32 percent)
{
	item->volume_change = (percent < 0 ? 0 : percent > kMaxVolume ? kMaxVolume : percent)
		- kDefaultVolume;
}
