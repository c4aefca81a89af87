/*
 * Ties the editor to one project file by its path. Save and Open leave the file work to
 * ProjectFile and take the new path only once that has succeeded, so a failure keeps the document
 * on its old file. Names and titles are worked out from the path at each call, and Open can also
 * report which clips are gone from the disk.
 */
#include "app/ProjectDocument.h"

#include <filesystem>
#include <set>

#include "model/EventList.h"
#include "render/ItemFields.h"

namespace fs = std::filesystem;

static const char* const kExtension = ".kestrel";

ProjectDocument::ProjectDocument() = default;

std::string project_name_of(const std::string& path)
{
	fs::path file(path);
	// Only the last extension counts: "/a/cut.v2.kestrel" gives "cut.v2", while "/a/cut.txt" stays
	// "cut.txt".
	return file.extension() == kExtension ? file.stem().string() : file.filename().string();
}

std::string ProjectDocument::Name() const
{
	return path.empty() ? "Untitled" : project_name_of(path);
}

std::string ProjectDocument::Title(const char* base, bool modified) const
{
	std::string title = Name() + " - " + (base != nullptr ? base : "");
	if (modified)
		title += " *";
	return title;
}

status_t ProjectDocument::Save(const char* file, const EventList* items,
	const project_output& output, std::string* error)
{
	if (file == nullptr || file[0] == '\0') {
		*error = "no project file named";
		return B_BAD_VALUE;
	}
	// Made absolute so that the stored path does not depend on the working directory later.
	std::string absolute = fs::absolute(file).lexically_normal().string();
	status_t status = ProjectFile::Save(absolute.c_str(), items, output, error);
	if (status != B_OK)
		return status;
	path = absolute;
	return B_OK;
}

status_t ProjectDocument::Open(const char* file, EventList* items, project_output* output,
	std::vector<std::string>* missing, std::string* error)
{
	// Loaded into locals first, so a failed load leaves the caller's list and output untouched.
	EventList loaded;
	project_output loadedOutput;
	status_t status = ProjectFile::Load(file, &loaded, &loadedOutput, error);
	if (status != B_OK)
		return status;
	for (int32 i = 0; i < loaded.CountItems(); i++)
		items->BList::AddItem(loaded.ItemAt(i), items->CountItems());
	items->SetMutedTracks(loaded.MutedTracks());
	*output = loadedOutput;
	if (missing != nullptr)
		*missing = missing_clips(&loaded);
	Reset(fs::absolute(file).lexically_normal().string());
	return B_OK;
}

void ProjectDocument::Reset(const std::string& file)
{
	path = file;
}

std::vector<std::string> missing_clips(const EventList* items)
{
	std::vector<std::string> missing;
	std::set<std::string> seen;
	std::error_code code;
	for (int32 i = 0; items != nullptr && i < items->CountItems(); i++) {
		const EventComposant* item = items->ItemAt(i);
		// The null test must come before insert, which builds a std::string from the pointer.
		if (!item_has_file(item) || item->path == nullptr || !seen.insert(item->path).second)
			continue;
		if (!fs::is_regular_file(item->path, code))
			missing.push_back(item->path);
	}
	return missing;
}
