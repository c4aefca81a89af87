// kestrel-make-clip: writes a sample clip with a moving, numbered pattern.
//   kestrel-make-clip [-s WxH] [-r FPS] [-t SECONDS] [-c ENCODER] [-f FORMAT] PATH
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/ClipMaker.h"

static int usage()
{
	fprintf(stderr,
		"usage: kestrel-make-clip [-s WxH] [-r FPS] [-t SECONDS] [-c ENCODER] [-f FORMAT] PATH\n"
		"  defaults: -s 320x240 -r 25 -t 2 -c libx264 -f mp4\n");
	return 2;
}

int main(int argc, char** argv)
{
	ClipSpec recipe;
	double seconds = 2.0;
	const char* path = nullptr;
	for (int i = 1; i < argc; i++) {
		std::string arg = argv[i];
		// An option in last place, with no value after it, fits none of the value branches and
		// ends in usage() because it starts with a dash.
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
		} else if (arg[0] != '-' && path == nullptr) {
			path = argv[i];
		} else {
			return usage();
		}
	}
	// The negated comparisons also refuse NaN, which atof can return and which `fps <= 0` would
	// let through. Text that is no number gives 0 from atof and is refused here too.
	if (path == nullptr || recipe.width <= 0 || recipe.height <= 0 || !(recipe.fps > 0) || !(seconds > 0))
		return usage();
	// Rounded to the nearest whole frame: 2 s at 23.976 fps is 47.952, which becomes 48 instead of
	// being cut to 47.
	recipe.frames = int64(seconds * recipe.fps + 0.5);
	status_t status = write_test_clip(path, recipe);
	if (status != B_OK) {
		fprintf(stderr, "kestrel-make-clip: cannot write %s (error %d)\n", path, int(status));
		return 1;
	}
	return 0;
}
