// Turning decoded pictures the way a file asks them to be shown: a display
// matrix or a rotate tag names a turn, applied here in quarter turns.
#pragma once

#include "platform/support/SupportDefs.h"

// Counter-clockwise quarter turns (0 to 3) nearest to `degrees`, an angle
// counted counter-clockwise; any angle, negative ones included.
int32 quarter_turns(double degrees);

// Width and height of a w x h picture after `turns` quarter turns.
void turned_size(int32 w, int32 h, int32 turns, int32* outW, int32* outH);

// Writes the w x h B_RGB32 picture `src` (rows of w pixels) turned `turns`
// quarter turns counter-clockwise into `dst`, whose rows are `dstStride`
// pixels apart.
void turn_rgb32(const uint32* src, int32 w, int32 h, int32 turns, uint32* dst, size_t dstStride);
