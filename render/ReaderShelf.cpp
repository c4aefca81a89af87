/*
 * Keeps open readers between renders, each with a mark of its file taken in Put and compared again
 * in TakeAll, which releases those that no longer match. The lock covers the list alone. File
 * lookups and node releases run outside it, so slow ones do not hold up other callers.
 */
#include "render/ReaderShelf.h"

#include "platform/media/MediaRoster.h"
#include "render/PatientCall.h"

namespace {

void release_readers(const std::vector<ReaderShelf::reader>& readers)
{
	BMediaRoster* roster = BMediaRoster::Roster();
	for (const ReaderShelf::reader& reader : readers)
		patiently([&] { return roster->ReleaseNode(reader.node); });
}

}  // namespace

ReaderShelf::~ReaderShelf()
{
	std::vector<reader> all;
	for (kept& entry : fReaders)
		all.push_back(std::move(entry.one));
	release_readers(all);
}

ReaderShelf::file_mark
ReaderShelf::MarkOf(const std::string& path)
{
	file_mark mark;
	std::error_code failed;
	mark.size = std::filesystem::file_size(path, failed);
	if (failed)
		return mark;
	mark.written = std::filesystem::last_write_time(path, failed);
	mark.exists = !failed;
	return mark;
}

std::vector<ReaderShelf::reader>
ReaderShelf::TakeAll()
{
	std::vector<kept> all;
	{
		std::lock_guard<std::mutex> lock(fLock);
		all.swap(fReaders);
	}
	std::vector<reader> taken, stale;
	for (kept& entry : all) {
		// Two marks of a missing file can compare equal, so existence is tested as well.
		file_mark now = MarkOf(entry.one.path);
		(now.exists && now == entry.mark ? taken : stale).push_back(std::move(entry.one));
	}
	release_readers(stale);
	return taken;
}

void
ReaderShelf::Put(std::vector<reader> readers)
{
	std::vector<reader> dropped;
	std::vector<kept> marked;
	for (reader& one : readers) {
		file_mark mark = MarkOf(one.path);
		marked.push_back({std::move(one), mark});
	}
	{
		std::lock_guard<std::mutex> lock(fLock);
		for (kept& entry : marked)
			fReaders.push_back(std::move(entry));
		// With four readers kept and two more put, the two at the front go. They are released
		// after the lock is dropped.
		while (fReaders.size() > kKept) {
			dropped.push_back(std::move(fReaders.front().one));
			fReaders.erase(fReaders.begin());
		}
	}
	release_readers(dropped);
}

int32
ReaderShelf::Count() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return static_cast<int32>(fReaders.size());
}
