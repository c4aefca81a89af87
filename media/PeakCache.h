// Waveforms for the timeline, made off the window thread: the peaks of a
// clip's sound are read from its peak file in the cache folder when that
// file still matches the clip (same path, size and modification time), else
// computed and the file written again. The caller never waits: a request
// answers at once with what is in memory, and the rest comes later.
#pragma once

#include "media/SoundPeaks.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

// $XDG_CACHE_HOME/kestrel, or ~/.cache/kestrel when that is unset or not an
// absolute path. Not created here.
std::string kestrel_cache_folder();

// What identifies a clip's sound for its peak file: path, size and
// modification time. Empty when the file cannot be looked at.
std::string peak_file_key(const std::string& path);

class PeakCache {
public:
	// Called on the worker thread when a clip's peaks are ready (empty peaks
	// for a clip without sound, null when it cannot be read).
	using Done = std::function<void(const std::string& path, std::shared_ptr<const SoundPeaks>)>;

	explicit PeakCache(std::string folder = kestrel_cache_folder());
	~PeakCache();

	PeakCache(const PeakCache&) = delete;
	PeakCache& operator=(const PeakCache&) = delete;

	// The clip's peaks when they are known and the clip has not changed;
	// otherwise null, and `done` is called once they are. A clip that could
	// not be read answers null at once until its file changes.
	std::shared_ptr<const SoundPeaks> Request(const std::string& path, Done done);

	// The peak file a clip's peaks are kept in.
	std::string PeakFilePath(const std::string& path) const;
	// How many clips the worker has decoded (not read from a peak file).
	int64 Computed() const;
	// For tests: runs on the worker before each job (to hold it back).
	void SetBeforeJob(std::function<void()> hook);

private:
	struct Known {
		std::string key;
		std::shared_ptr<const SoundPeaks> peaks;
	};

	void Run();
	std::shared_ptr<const SoundPeaks> Load(const std::string& path, const std::string& key);

	const std::string fFolder;
	mutable std::mutex fLock;
	std::condition_variable fWake;
	std::deque<std::pair<std::string, Done>> fJobs;
	std::map<std::string, Known> fKnown;
	std::set<std::string> fPending;
	std::function<void()> fBeforeJob;
	int64 fComputed = 0;
	bool fQuit = false;
	std::thread fWorker;
};
