// The projects the user saved or opened last, newest first, at most ten,
// kept in the configuration folder (one path a line) across runs.
#pragma once

#include <string>
#include <vector>

#include "platform/support/SupportDefs.h"

class RecentProjects {
public:
	static constexpr size_t kMaximum = 10;

	// The list lives in `folder`/recent-projects.
	explicit RecentProjects(const std::string& folder);

	// Reads the list again from its file (an absent file: no projects).
	void Load();
	// Puts `path` first (once), drops the oldest beyond ten and writes the
	// list. A failed write leaves the list in memory as it is now.
	status_t Add(const std::string& path, std::string* error = nullptr);
	// Forgets every project and writes the empty list.
	status_t Clear(std::string* error = nullptr);
	const std::vector<std::string>& Paths() const { return paths; }
	// The folder of the newest project, or empty.
	std::string LastFolder() const;
	std::string File() const { return file; }

private:
	std::string file;
	std::vector<std::string> paths;
};
