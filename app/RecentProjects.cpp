/*
 * Keeps a short list of project paths in memory and mirrors it in a text file. The constructor
 * reads the file once; Add and Clear change the list first and then rewrite the whole file.
 */
#include "app/RecentProjects.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "model/AtomicFile.h"

namespace fs = std::filesystem;

RecentProjects::RecentProjects(const std::string& folder)
	: file((fs::path(folder) / "recent-projects").string())
{
	Load();
}

void RecentProjects::Load()
{
	paths.clear();
	std::string text;
	if (!read_whole_file(file, &text))
		return;
	std::istringstream lines(text);
	std::string line;
	// Skipped lines (empty, relative or repeated) do not count towards the maximum.
	while (std::getline(lines, line) && paths.size() < kMaximum) {
		if (!line.empty() && line[0] == '/'
			&& std::find(paths.begin(), paths.end(), line) == paths.end())
			paths.push_back(line);
	}
}

status_t RecentProjects::Add(const std::string& path, std::string* error)
{
	// A path with a line break cannot be kept in a file of lines.
	if (path.empty() || path.find('\n') != std::string::npos)
		return B_BAD_VALUE;
	// Normalized before the search, so "/a/./b.kestrel" and "/a/b.kestrel" are one entry. Erasing
	// before inserting moves a known project to the front instead of listing it twice.
	std::string absolute = fs::absolute(path).lexically_normal().string();
	paths.erase(std::remove(paths.begin(), paths.end(), absolute), paths.end());
	paths.insert(paths.begin(), absolute);
	if (paths.size() > kMaximum)
		paths.resize(kMaximum);
	std::string text;
	for (const std::string& p : paths)
		text += p + "\n";
	return write_file_atomically(file, text, error);
}

status_t RecentProjects::Clear(std::string* error)
{
	paths.clear();
	return write_file_atomically(file, "", error);
}

std::string RecentProjects::LastFolder() const
{
	return paths.empty() ? std::string() : fs::path(paths.front()).parent_path().string();
}
