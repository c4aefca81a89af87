// One pool of worker threads for the whole process, sized to the machine,
// on which picture steps run in slices. A caller hands over a job of
// `count` slices and takes part in it itself, so several callers (one per
// node thread) share the workers without waiting for each other's jobs,
// and a job started from a worker cannot stall.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/support/SupportDefs.h"

class SlicePool {
public:
	// `threads` threads in all, the caller counted: threads - 1 workers.
	explicit SlicePool(int32 threads);
	~SlicePool();

	// The process's pool: as many threads as the processor has cores, or
	// KESTREL_THREADS when that is set (1: no workers).
	static SlicePool& Shared();

	// Threads a job may use at once, the caller counted.
	int32 Threads() const { return int32(fWorkers.size()) + 1; }

	// Runs slice(0) .. slice(count - 1), each once, on the workers and the
	// calling thread; returns when all have finished.
	void Run(int32 count, const std::function<void(int32)>& slice);

	// For tests and benchmarks: with true, SlicesFor gives 1 everywhere, so
	// every step runs whole on its caller's thread.
	static void ForceSingleSlice(bool single);
	static bool SingleSlice();

	// Slices worth making for `units` units of work of which each slice
	// should hold at least `minimum`: 1 when single slices are forced.
	int32 SlicesFor(uint64 units, uint64 minimum) const;

private:
	struct Job;

	SlicePool(const SlicePool&) = delete;
	SlicePool& operator=(const SlicePool&) = delete;

	void work();
	// Runs one slice of `job` if one is left; the lock is held on entry and
	// on return.
	bool runOne(Job& job, std::unique_lock<std::mutex>& lock);

	std::mutex fLock;
	std::condition_variable fWork;
	std::condition_variable fDone;
	std::deque<Job*> fJobs;
	// Jobs with slices left to hand out, read without the lock by workers
	// that wait a little before they sleep: a picture step follows the
	// last one within microseconds, and waking a thread takes longer.
	std::atomic<int32> fWaiting{0};
	bool fStopping = false;
	std::vector<std::thread> fWorkers;
};

// Threads a codec context should use beside the pool: the decoders and the
// encoder of a render run at the same time as the picture steps, so each
// gets a share of the cores, at least 1 and at most `most`.
int32 codec_thread_share(int32 most);
