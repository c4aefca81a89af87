/*
 * Ties the facts read from a clip file to its size and change time, so that a file altered since
 * is not answered from old facts.
 */
#include "model/ClipRecord.h"

#include <sys/stat.h>

bool file_stamp(const std::string& path, int64* size, int64* time)
{
	struct stat info;
	if (path.empty() || stat(path.c_str(), &info) != 0)
		return false;
	*size = int64(info.st_size);
	*time = int64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
	return true;
}

bool facts_still_hold(const std::string& path, const clip_facts& facts)
{
	int64 size = 0, time = 0;
	// Default facts have a file_size of -1, which no existing file matches.
	return file_stamp(path, &size, &time) && size == facts.file_size && time == facts.file_time;
}

clip_facts_lookup lookup_in(const std::map<std::string, clip_facts>* known)
{
	// The answer points into the map itself, so that entry must stay in place while the caller
	// uses it.
	return [known](const std::string& path) -> const clip_facts* {
		auto found = known->find(path);
		return found != known->end() && facts_still_hold(path, found->second) ? &found->second
																		   : nullptr;
	};
}
