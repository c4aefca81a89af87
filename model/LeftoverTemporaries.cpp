/*
 * Walks one folder without descending into it and deletes old regular files that carry a temporary
 * suffix, passing over errors so that the count holds only files really removed.
 */
#include "model/LeftoverTemporaries.h"

#include <sys/stat.h>

#include <cstring>
#include <ctime>
#include <filesystem>

namespace fs = std::filesystem;

int32 remove_leftover_temporaries(const std::string& folder, const std::string& ofNamesEnding,
	bigtime_t age)
{
	std::error_code code;
	fs::directory_iterator it(folder.empty() ? "." : folder, code), end;
	const bigtime_t now = bigtime_t(time(nullptr)) * 1000000;
	int32 removed = 0;
	for (; !code && it != end; it.increment(code)) {
		const std::string name = it->path().filename().string();
		std::string base;
		for (const char* suffix : {".writing", ".saving"}) {
			if (name.size() > strlen(suffix) && name.ends_with(suffix))
				base = name.substr(0, name.size() - strlen(suffix));
		}
		// "film.mov.writing" gives the base "film.mov"; a file named just ".writing" leaves it
		// empty and is kept.
		if (base.empty() || !base.ends_with(ofNamesEnding))
			continue;
		struct stat info;
		// lstat looks at a symbolic link itself, so links are left alone.
		if (lstat(it->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)
			|| now - bigtime_t(info.st_mtime) * 1000000 < age)
			continue;
		std::error_code ignored;
		if (fs::remove(it->path(), ignored))
			removed++;
	}
	return removed;
}
