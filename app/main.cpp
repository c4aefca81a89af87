/*
 * Starts the editor from the command line. Help and version requests are answered first and end
 * the program, then a missing display ends it with status 1. Resources, the media alert and the
 * arguments are set up before the application object is built and run.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "app/DrawApp.h"
#include "media/desktop/DesktopMediaAlert.h"
#include "media/MediaAlert.h"
#include "platform/interface/Alert.h"
#include "platform/interface/Display.h"
#include "resources/KestrelResources.h"

#ifndef KESTREL_VERSION
#define KESTREL_VERSION "unknown"
#endif

namespace {
const char* const kUsage =
	"usage: kestrel [MOVIE...]\n"
	"\n"
	"Starts the Kestrel video editor. Movie files named on the command line are\n"
	"played in their own windows.\n"
	"\n"
	"  -h, --help     print this text\n"
	"  --version      print the version\n"
	"\n"
	"kestrel needs a display; kestrel-render renders saved projects without one.\n";
}  // namespace

int main(int argc, char** argv)
{
	// Scanned before the display check, so these options work without a display. The first one
	// found wins, even after movie names.
	for (int i = 1; i < argc; i++) {
		if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
			std::fputs(kUsage, stdout);
			return 0;
		}
		if (std::strcmp(argv[i], "--version") == 0) {
			std::printf("kestrel %s\n", KESTREL_VERSION);
			return 0;
		}
	}
	std::string reason;
	if (!display_available(&reason)) {
		std::fprintf(stderr, "kestrel: no display available (%s); kestrel-render works without one\n",
			reason.c_str());
		return 1;
	}
	install_kestrel_resources();
	// Errors found by the media nodes (an output file that cannot be made)
	// reach the user as an alert.
	install_desktop_media_alert();
	BApplication::SetArguments(argc, argv);
	DrawApp* app = new DrawApp();
	app->Run();
	delete app;
	return 0;
}
