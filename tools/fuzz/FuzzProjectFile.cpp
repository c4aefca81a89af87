// libFuzzer target: loads a project file made of the given bytes as
// kestrel-render does, runs the timeline checks, and saves and reloads what
// loaded (the two loads must agree).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "model/EventList.h"
#include "model/EventListCopy.h"
#include "model/ProjectFile.h"
#include "render/RenderChecks.h"

namespace {

struct Loaded {
	EventList list;
	project_output output;
	std::string error;
	~Loaded()
	{
		for (int32 i = 0; i < list.CountItems(); i++)
			delete_event_item(list.ItemAt(i));
	}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	std::string text(reinterpret_cast<const char*>(data), size);
	Loaded first;
	status_t status = ProjectFile::Parse(text, "fuzz.kestrel", "/fuzz", &first.list, &first.output,
		&first.error);
	if (status != B_OK) {
		// Refusals are one short line.
		if (first.error.empty() || first.error.find('\n') != std::string::npos
			|| first.error.size() > 1024)
			abort();
		return 0;
	}
	std::string error;
	check_timeline(&first.list, &error);

	std::string saved = ProjectFile::Format(&first.list, first.output, "/fuzz");
	Loaded second;
	if (ProjectFile::Parse(saved, "saved.kestrel", "/fuzz", &second.list, &second.output,
			&second.error) != B_OK
		|| second.list.CountItems() != first.list.CountItems())
		abort();
	return 0;
}
