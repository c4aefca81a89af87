/*
 * Keeps a render's tallies behind one mutex. The noting methods add to them under the lock, and
 * the getters return copies made under it, so a caller can walk a result while other threads go on
 * counting.
 */
#include "media/DecodeTally.h"

#include <algorithm>

void
DecodeTally::Note(const std::string& path, bool decoded)
{
	std::lock_guard<std::mutex> lock(fLock);
	// The first note for a path creates its entry with both counts at zero.
	counts& entry = fCounts[path];
	if (decoded)
		entry.decoded++;
	else
		entry.failed++;
}

std::map<std::string, DecodeTally::counts>
DecodeTally::Counts() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fCounts;
}

void
DecodeTally::NotePictures(int64 decoded, int64 converted)
{
	std::lock_guard<std::mutex> lock(fLock);
	fPictures.decoded += decoded;
	fPictures.converted += converted;
}

DecodeTally::pictures
DecodeTally::Pictures() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fPictures;
}

void
DecodeTally::Warn(const std::string& text)
{
	std::lock_guard<std::mutex> lock(fLock);
	if (std::find(fWarnings.begin(), fWarnings.end(), text) == fWarnings.end())
		fWarnings.push_back(text);
}

std::vector<std::string>
DecodeTally::Warnings() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fWarnings;
}
