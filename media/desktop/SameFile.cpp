/*
 * Compares the files on disk when both paths exist, and otherwise the resolved paths.
 */
#include "media/desktop/SameFile.h"

#include <filesystem>

namespace fs = std::filesystem;

bool same_file(const std::string& a, const std::string& b)
{
	if (a.empty() || b.empty())
		return false;
	std::error_code error;
	if (fs::exists(a, error) && fs::exists(b, error)) {
		bool same = fs::equivalent(a, b, error);
		if (!error)
			return same;
	}
	// Handles a file not yet created: the existing part is resolved and the rest normalised, so
	// "/a/../b/new" equals "/b/new" when /a is a plain folder.
	fs::path left = fs::weakly_canonical(fs::absolute(a, error), error);
	if (error)
		return false;
	fs::path right = fs::weakly_canonical(fs::absolute(b, error), error);
	return !error && left == right;
}
