// When a read ahead seeks to a key frame instead of decoding forward.
#pragma once

#include "platform/support/SupportDefs.h"

// Whether seeking to the key frame an index lists at `keyTime` reaches the
// picture at `target` sooner than decoding on from `next`, the picture the
// decoder gives next: the key frame lies past `next` and is shown at or
// before `target`. Indexes list decode times, which lead the times shown by
// up to `reorder` (the decoder's delay of B-frames); a key frame that may be
// shown after the target is no use, as the seek would fall back to the one
// before it and decode again all that lies between.
inline bool seek_to_key_frame(bigtime_t keyTime, bigtime_t next, bigtime_t target, bigtime_t reorder)
{
	bigtime_t latest;
	return keyTime > next && !__builtin_sub_overflow(target, reorder, &latest) && keyTime <= latest;
}
