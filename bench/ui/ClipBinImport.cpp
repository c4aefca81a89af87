// Importing 20 HD clips into the clip bin: how long the window thread is
// kept from its other work at a stretch, and how long until every
// thumbnail is in, beside reading the same clips' first pictures one after
// the other on one thread (what an import that blocks the window costs).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "media/MediaDuration.h"
#include "media/desktop/ReadFirstPicture.h"
#include "platform/app/Message.h"
#include "platform/interface/Bitmap.h"
#include "platform/interface/InterfaceTesting.h"
#include "platform/kernel/OS.h"
#include "platform/support/Diagnostics.h"
#include "resources/KestrelResources.h"
#include "tools/ClipMaker.h"
#include "ui/RushListView.h"
#include "ui/rushwin.h"

namespace fs = std::filesystem;
using namespace interface_testing;

int main()
{
	if (getenv("QT_QPA_PLATFORM") == nullptr)
		setenv("QT_QPA_PLATFORM", "offscreen", 1);
	set_diagnostics_enabled(false);
	install_kestrel_resources();
	fs::path folder = fs::temp_directory_path() / ("kestrel-bench-bin-" + std::to_string(getpid()));
	fs::create_directories(folder);
	const int kClips = 20;
	std::vector<std::string> paths;
	for (int i = 0; i < kClips; i++) {
		std::string path = (folder / ("hd-" + std::to_string(i) + ".mp4")).string();
		ClipSpec recipe;
		recipe.width = 1920;
		recipe.height = 1080;
		recipe.frames = 2;
		if (i == 0 && write_test_clip(path.c_str(), recipe) != B_OK) {
			std::fprintf(stderr, "cannot write %s\n", path.c_str());
			return 1;
		}
		if (i > 0)
			fs::copy_file(paths[0], path, fs::copy_options::overwrite_existing);
		paths.push_back(path);
	}

	// Reference: every first picture read on one thread, as a blocking import would.
	bigtime_t start = system_time();
	for (const std::string& path : paths) {
		entry_ref ref(path.c_str());
		BBitmap* picture = nullptr;
		if (ReadFirstPicture(&ref, &picture) == 0)
			delete picture;
	}
	double blocking = double(system_time() - start) / 1000.0;

	rushwin* bin = new rushwin;
	bin->Show();
	process_gui_events();
	BMessage import('_Mir');
	for (const std::string& path : paths) {
		entry_ref ref(path.c_str());
		import.AddRef("refs", &ref);
	}
	start = system_time();
	bin->PostMessage(&import);
	// The longest stretch between two turns of the window thread's loop.
	bigtime_t longest = 0, last = system_time();
	while (bin->CountLoading() > 0 || bin->list_view->CountItems() < kClips) {
		process_gui_events();
		bigtime_t now = system_time();
		longest = std::max(longest, now - last);
		last = now;
		if (now - start > 60000000)
			break;
	}
	double all = double(system_time() - start) / 1000.0;
	std::printf("%-46s %10s\n", "20 HD clips", "ms");
	std::printf("%-46s %10.1f\n", "reference: first pictures read one by one", blocking);
	std::printf("%-46s %10.1f\n", "import until every thumbnail is in", all);
	std::printf("%-46s %10.1f\n", "longest pause of the window thread", double(longest) / 1000.0);
	bin->Lock();
	bin->Quit();
	process_gui_events();
	fs::remove_all(folder);
	return 0;
}
