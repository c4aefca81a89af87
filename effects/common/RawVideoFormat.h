// Completion and test of a proposed raw video format, shared by every effect
// node's AcceptFormat. Effects take only uncompressed B_RGB32 frames, top row
// first, rows of exactly 4 * width bytes, progressive, square pixels.
#pragma once

#include "platform/media/MediaDefs.h"

// Defaults for the wildcard fields of a proposed raw video format.
constexpr uint32 kDefaultLineWidth = 320;
constexpr uint32 kDefaultLineCount = 240;
constexpr float kDefaultFieldRate = 30.0f;

// Prints "ColorFilter::AcceptFormat(...)" with the proposal, then, when
// `destination_ok` is false, returns B_MEDIA_BAD_DESTINATION. Otherwise fills
// every wildcard field of `format` with its default and tests it, field by
// field; the first failing field ends the test with B_MEDIA_BAD_FORMAT and
// leaves the fields completed so far in `format` (only a last active line
// that does not match the line count prints a line of its own). On success
// prints "AcceptFormat OK!: ..." with the completed format and returns B_OK.
status_t accept_raw_video_format(bool destination_ok, media_format* format);

// The raw video format that effects offer before a connection fixes one:
// type B_MEDIA_RAW_VIDEO with the wildcard raw video block.
media_format wildcard_raw_video_format();

// Resets the raw video block of `format` to the wildcard (both sides of a
// node disconnected).
void reset_raw_video_block(media_format* format);

// Bytes of one frame of the format: 4 * line width * line count, 0 while the
// size is still a wildcard.
size_t raw_video_frame_size(const media_format& format);
