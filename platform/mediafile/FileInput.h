// The input of a movie being read: the one regular file it was given, read
// through a descriptor of our own. A device or a FIFO is refused before a
// single read (opened without blocking), and the demuxer reaches no other
// file: lists of files are refused, and opening anything but the file itself
// fails.
#pragma once

#include <string>

#include "platform/mediafile/FFmpegSupport.h"
#include "platform/support/SupportDefs.h"

namespace mediafile {

// Opens `path` for reading into `*input`. B_IS_A_DIRECTORY for a folder,
// B_MEDIA_UNSUPPORTED_FILE for anything else that is not a regular file.
status_t open_file_input(const std::string& path, AVIOContext** input);
// Closes an input made by open_file_input and sets `*input` to null.
void close_file_input(AVIOContext** input);

// What a confined context may open: its own file again, under its own
// name (a still-picture demuxer does), never another one.
struct FileConfinement {
	AVFormatContext* context = nullptr;
	std::string url;
};

// Makes `context` read `input` (which it does not own) and open nothing
// but what `confinement` allows; `confinement` outlives the context.
void confine_to_file(AVFormatContext* context, AVIOContext* input,
	FileConfinement* confinement);

// Whether a demuxer reads a list of other files (a concatenation list, a
// playlist, a manifest) rather than a movie.
bool is_list_format(const AVInputFormat* format);

}  // namespace mediafile
