/*
 * Tallies decode results by path under one lock; an unseen path starts at zero, and Counts returns
 * a copy.
 */
#include "media/DecodeTally.h"

void
DecodeTally::Note(const std::string& path, bool decoded)
{
	std::lock_guard<std::mutex> lock(fLock);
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
