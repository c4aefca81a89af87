// Playing a movie file through the system's default video output, as a
// plain player does: what the editor does with a file given to it that is no
// project.
#pragma once

#include <functional>

class BMediaRoster;
class BTimeSource;

// Can the file be played? It must open as a movie with a video track.
bool is_playable_movie(const char* path);
// Connects a file reader for `path` to the default video output and starts
// both on the time source `clock` gives (none: nothing starts); an alert
// says why a connection fails.
void play_movie_file(const char* path, BMediaRoster* roster,
	const std::function<BTimeSource*()>& clock);
