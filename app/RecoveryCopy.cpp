/*
 * Keeps one recovery file that holds the edit as project JSON with one member more, the path of
 * the project it belongs to. Due compares the edit's version and the clock with the last
 * successful Write or Discard, and Take reads the file back and deletes it.
 */
#include "app/RecoveryCopy.h"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "model/AtomicFile.h"

namespace fs = std::filesystem;
using nlohmann::json;

static const char* const kProjectMember = "recovery_of";

RecoveryCopy::RecoveryCopy(const std::string& folder, bigtime_t interval_)
	: file((fs::path(folder) / "recovery.kestrel").string()), interval(interval_),
	  written_version(-1), since(0)
{
}

bool RecoveryCopy::Due(bool modified, int64 version, bigtime_t now) const
{
	// With an interval of 30000000 and a last copy at 10000000, the next is due from 40000000,
	// provided the version has changed.
	return modified && version != written_version && now - since >= interval;
}

status_t RecoveryCopy::Write(const EventList* items, const project_output& output,
	const std::string& project, int64 version, bigtime_t now, std::string* error)
{
	// Paths stay absolute: the copy is not beside the project.
	json root = json::parse(ProjectFile::Format(items, output, nullptr));
	root[kProjectMember] = project;
	status_t status = write_file_atomically(file, root.dump(2) + "\n", error);
	// A failed write leaves both values alone, so the copy is still due at the next check.
	if (status == B_OK) {
		written_version = version;
		since = now;
	}
	return status;
}

void RecoveryCopy::Discard(bigtime_t now)
{
	std::error_code ignored;
	fs::remove(file, ignored);
	written_version = -1;
	since = now;
}

bool RecoveryCopy::Take(EventList* items, project_output* output, std::string* project)
{
	std::string text;
	if (!read_whole_file(file, &text))
		return false;
	std::error_code code;
	// The time has to be read before the file is removed; it is compared with the project's own
	// below.
	fs::file_time_type written = fs::last_write_time(file, code);
	// Removed before parsing, so a damaged copy is not met again at the next start.
	fs::remove(file, code);

	std::string owner;
	try {
		json root = json::parse(text);
		if (root.contains(kProjectMember) && root[kProjectMember].is_string())
			owner = root[kProjectMember].get<std::string>();
	} catch (const json::exception&) {
		return false;
	}
	// A project saved after the copy was written holds newer work.
	if (!owner.empty() && fs::exists(owner, code) && fs::last_write_time(owner, code) > written)
		return false;
	std::string error;
	if (ProjectFile::Parse(text, file.c_str(), "/", items, output, &error) != B_OK)
		return false;
	*project = owner;
	return true;
}
