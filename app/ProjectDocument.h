// The project the editor works on: its file, its name for window titles and
// whether the edit has changed since it was saved. Every change bumps a
// version number; the document remembers the version it was saved at, so
// undoing back to that point makes it clean again.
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
	// "NAME - base", with " *" while there are unsaved changes.
	std::string Title(const char* base) const;

	// The edit changed.
	void Changed() { version++; }
	int64 Version() const { return version; }
	// Undo and redo move the version back and forth.
	void SetVersion(int64 value) { version = value; }
	int64 SavedVersion() const { return saved_version; }
	bool IsModified() const { return version != saved_version; }

	// Writes the items and the output to `file` atomically; the document
	// then belongs to that file and is clean. On failure nothing changes and
	// `error` names the file and the reason.
	status_t Save(const char* file, const EventList* items, const project_output& output,
		std::string* error);
	// Reads the project at `file` into `items` (appended) and `output`.
	// `missing` gets every clip path that names no file, once each. On
	// failure nothing is added and the document stays as it was.
	status_t Open(const char* file, EventList* items, project_output* output,
		std::vector<std::string>* missing, std::string* error);
	// A new, empty project; or, with a file, that project as it was
	// restored with unsaved changes.
	void Reset(const std::string& file = "", bool modified = false);

private:
	std::string path;
	int64 version;
	int64 saved_version;
};

// Clip paths of `items` that name no file, in list order, once each.
std::vector<std::string> missing_clips(const EventList* items);
