/*
 * Keeps the sound peaks of clips in memory and on disk, with one worker thread doing the slow
 * part. Request answers from fKnown or queues the path and wakes the worker. Run takes one job at
 * a time, checks fKnown again, lets Load read or compute the peaks, stores the answer and then
 * calls back. fLock guards what the threads share and is not held while files are read or
 * callbacks run.
 */
#include "media/PeakCache.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

uint64 fnv1a(const std::string& text)
{
	uint64 hash = 1469598103934665603ull;
	for (unsigned char c : text) {
		hash ^= c;
		hash *= 1099511628211ull;
	}
	return hash;
}

std::string read_whole(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	if (!in)
		return {};
	std::ostringstream bytes;
	bytes << in.rdbuf();
	return bytes.str();
}

// A cache file: written beside its place under a name of its own, then
// renamed, so a reader never sees half of one.
bool write_replacing(const std::string& path, const std::string& bytes)
{
	static std::atomic<int> sCounter{0};
	std::error_code error;
	fs::create_directories(fs::path(path).parent_path(), error);
	// The process id keeps running programs apart and the counter keeps calls within one apart, as
	// in a.peaks.812-0.writing and a.peaks.812-1.writing.
	const std::string temporary = path + "." + std::to_string(getpid()) + "-"
		+ std::to_string(sCounter++) + ".writing";
	{
		std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
		if (!out.write(bytes.data(), std::streamsize(bytes.size())) || !out.flush()) {
			fs::remove(temporary, error);
			return false;
		}
	}
	if (std::rename(temporary.c_str(), path.c_str()) != 0) {
		fs::remove(temporary, error);
		return false;
	}
	return true;
}

}  // namespace

std::string kestrel_cache_folder()
{
	const char* cache = std::getenv("XDG_CACHE_HOME");
	if (cache != nullptr && cache[0] == '/')
		return std::string(cache) + "/kestrel";
	const char* home = std::getenv("HOME");
	return std::string(home != nullptr ? home : "") + "/.cache/kestrel";
}

std::string peak_file_key(const std::string& path)
{
	std::error_code error;
	const fs::path absolute = fs::absolute(path, error);
	if (error)
		return {};
	const auto size = fs::file_size(absolute, error);
	if (error)
		return {};
	const auto modified = fs::last_write_time(absolute, error);
	if (error)
		return {};
	return absolute.string() + "\n" + std::to_string(size) + "\n"
		+ std::to_string(modified.time_since_epoch().count());
}

PeakCache::PeakCache(std::string folder)
	:
	fFolder(std::move(folder))
{
	// Started in the body, once the members are built, because Run uses the lock and the queue at
	// once.
	fWorker = std::thread([this] { Run(); });
}

PeakCache::~PeakCache()
{
	{
		std::lock_guard<std::mutex> hold(fLock);
		// Set under the lock, so the worker cannot test it and then sleep through the notify. A
		// job under way is finished before the join returns; queued jobs are dropped without their
		// callbacks.
		fQuit = true;
	}
	fWake.notify_all();
	fWorker.join();
}

std::string PeakCache::PeakFilePath(const std::string& path) const
{
	std::error_code error;
	const std::string absolute = fs::absolute(path, error).string();
	char name[32];
	// The name depends on the path alone, so a changed clip replaces its own peak file instead of
	// leaving an old one behind.
	std::snprintf(name, sizeof name, "%016llx.peaks", (unsigned long long)fnv1a(absolute));
	return fFolder + "/peaks/" + name;
}

std::shared_ptr<const SoundPeaks> PeakCache::Request(const std::string& path, Done done)
{
	const std::string key = peak_file_key(path);
	std::lock_guard<std::mutex> hold(fLock);
	auto known = fKnown.find(path);
	// An empty key never matches, so a file that cannot be looked at is queued again by the next
	// request after its job ends.
	if (known != fKnown.end() && !key.empty() && known->second.key == key)
		return known->second.peaks;
	// Asked again while under way (every redraw asks): the first answer serves.
	if (fPending.insert(path).second) {
		fJobs.emplace_back(path, std::move(done));
		fWake.notify_one();
	}
	return nullptr;
}

int64 PeakCache::Computed() const
{
	std::lock_guard<std::mutex> hold(fLock);
	return fComputed;
}

void PeakCache::SetBeforeJob(std::function<void()> hook)
{
	std::lock_guard<std::mutex> hold(fLock);
	fBeforeJob = std::move(hook);
}

void PeakCache::Run()
{
	for (;;) {
		std::pair<std::string, Done> job;
		std::function<void()> before;
		{
			std::unique_lock<std::mutex> hold(fLock);
			fWake.wait(hold, [this] { return fQuit || !fJobs.empty(); });
			if (fQuit)
				return;
			job = std::move(fJobs.front());
			fJobs.pop_front();
			before = fBeforeJob;
		}
		if (before)
			before();
		// Taken afresh, since the file may have changed while the job waited.
		const std::string key = peak_file_key(job.first);
		std::shared_ptr<const SoundPeaks> peaks;
		{
			// A clip asked for twice may have been done in between.
			std::lock_guard<std::mutex> hold(fLock);
			auto known = fKnown.find(job.first);
			if (known != fKnown.end() && !key.empty() && known->second.key == key)
				peaks = known->second.peaks;
		}
		if (!peaks && !key.empty())
			peaks = Load(job.first, key);
		{
			std::lock_guard<std::mutex> hold(fLock);
			// A clip that cannot be read is remembered too, so a redraw does
			// not set the worker at it again until the file changes.
			if (!key.empty())
				fKnown[job.first] = Known{key, peaks};
			// Erased in the same hold that stores the answer, so a request between the two cannot
			// queue the clip again.
			fPending.erase(job.first);
		}
		// Called without the lock, so the callback may itself call Request.
		if (job.second)
			job.second(job.first, peaks);
	}
}

std::shared_ptr<const SoundPeaks> PeakCache::Load(const std::string& path, const std::string& key)
{
	const std::string file = PeakFilePath(path);
	auto peaks = std::make_shared<SoundPeaks>();
	if (unflatten_sound_peaks(read_whole(file), key, peaks.get()))
		return peaks;
	if (!compute_sound_peaks(path, peaks.get()))
		return nullptr;
	{
		// Run calls Load with fLock released; the mutex is not recursive, so holding it there
		// would deadlock here.
		std::lock_guard<std::mutex> hold(fLock);
		fComputed++;
	}
	// A cache that cannot be written only costs the next start a decode.
	write_replacing(file, flatten_sound_peaks(*peaks, key));
	return peaks;
}
