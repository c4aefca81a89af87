// kestrel-make-clip: writes a sample clip with a moving, numbered pattern.
//   kestrel-make-clip [-s WxH] [-r FPS] [-t SECONDS] [-c ENCODER] [-f FORMAT]
//                     [--tone HZ] [--beeps SECONDS] [-a ENCODER] [--rate HZ] PATH
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/ClipMaker.h"

// Returns the exit code 2, so main can end with `return usage()`; a failed write exits with 1.
static int usage()
{
	fprintf(stderr,
		"usage: kestrel-make-clip [-s WxH] [-r FPS] [-t SECONDS] [-c ENCODER] [-f FORMAT]\n"
		"                         [--tone HZ] [--beeps SECONDS] [-a ENCODER] [--rate HZ] PATH\n"
		"  defaults: -s 320x240 -r 25 -t 2 -c libx264 -f mp4, no sound\n"
		"  --tone HZ: a sound track with a steady tone; --beeps SECONDS: a beep and a\n"
		"  white frame every SECONDS; -a the audio encoder (aac), --rate its rate (48000)\n");
	return 2;
}

int main(int argc, char** argv)
{
	ClipSpec recipe;
	double seconds = 2.0;
	double beepEvery = 0;
	const char* path = nullptr;
	for (int i = 1; i < argc; i++) {
		std::string arg = argv[i];
		// An option given last, without its value, matches no branch below and ends in usage(), as
		// does a second path. Otherwise the next argument is taken as the value, even if it begins
		// with a dash.
		bool hasValue = i + 1 < argc;
		if (arg == "-s" && hasValue) {
			if (sscanf(argv[++i], "%dx%d", &recipe.width, &recipe.height) != 2)
				return usage();
		} else if (arg == "-r" && hasValue) {
			recipe.fps = atof(argv[++i]);
		} else if (arg == "-t" && hasValue) {
			seconds = atof(argv[++i]);
		} else if (arg == "-c" && hasValue) {
			recipe.codec = argv[++i];
		} else if (arg == "-f" && hasValue) {
			recipe.format = argv[++i];
		} else if (arg == "--tone" && hasValue) {
			recipe.tone_hz = atof(argv[++i]);
			recipe.tone_level = 0.2f;
			// The default rate is set only when none was given, and --rate overwrites it, so
			// `--tone 440 --rate 44100` gives 44100 in either order. --rate alone makes a silent
			// sound track.
			if (recipe.sample_rate == 0)
				recipe.sample_rate = 48000;
		} else if (arg == "--beeps" && hasValue) {
			beepEvery = atof(argv[++i]);
			if (recipe.sample_rate == 0)
				recipe.sample_rate = 48000;
		} else if (arg == "-a" && hasValue) {
			recipe.audio_codec = argv[++i];
		} else if (arg == "--rate" && hasValue) {
			recipe.sample_rate = atoi(argv[++i]);
		} else if (arg[0] != '-' && path == nullptr) {
			path = argv[i];
		} else {
			return usage();
		}
	}
	// Written as !(x > 0) so that a NaN from atof is refused along with zero, which is what atof
	// returns for text that is no number.
	if (path == nullptr || recipe.width <= 0 || recipe.height <= 0 || !(recipe.fps > 0) || !(seconds > 0))
		return usage();
	// Rounds to the nearest frame: 0.5 s at 29.97 fps is 14.985, so 15 frames.
	recipe.frames = int64(seconds * recipe.fps + 0.5);
	// The first beep comes one interval in, not at 0, and none falls at the very end: every 0.5 s
	// in a 2 s clip gives beeps at 0.5, 1.0 and 1.5 s. Testing beepEvery > 0 keeps a zero step
	// from looping forever.
	for (double t = beepEvery; beepEvery > 0 && t < seconds; t += beepEvery)
		recipe.beeps.push_back(bigtime_t(t * 1e6 + 0.5));
	status_t status = write_test_clip(path, recipe);
	if (status != B_OK) {
		fprintf(stderr, "kestrel-make-clip: cannot write %s (error %d)\n", path, int(status));
		return 1;
	}
	return 0;
}
