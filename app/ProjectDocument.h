// The project file the editor works on: its path and its name for window
// titles. Whether the edit changed since it was saved is the edit
// document's to tell.
#pragma once

#include <string>
#include <vector>

#include "model/ProjectFile.h"
#include "platform/support/SupportDefs.h"

class EventList;

// A project's name from its file: the file name without ".kestrel".
std::string project_name_of(const std::string& path);

class ProjectDocument {
public:
	ProjectDocument();

	// The project file; empty until the project is first saved or opened.
	const std::string& Path() const { return path; }
	bool HasFile() const { return !path.empty(); }
	// The file name without ".kestrel", or "Untitled".
	std::string Name() const;
	// "NAME - base", with " *" while there are unsaved changes (`modified`).
	std::string Title(const char* base, bool modified) const;

	// Writes the items and the output to `file` atomically; the document
	// then belongs to that file. On failure nothing changes and
	// `error` names the file and the reason.
	status_t Save(const char* file, const EventList* items, const project_output& output,
		std::string* error);
	// Reads the project at `file` into `items` (appended) and `output`.
	// `missing` gets every clip path that names no file, once each. On
	// failure nothing is added and the document stays as it was.
	status_t Open(const char* file, EventList* items, project_output* output,
		std::vector<std::string>* missing, std::string* error);
	// A new, empty project; or, with a file, that project (as a restored copy
	// of it names it).
	void Reset(const std::string& file = "");

private:
	std::string path;
};

// Clip paths of `items` that name no file, in list order, once each.
std::vector<std::string> missing_clips(const EventList* items);
