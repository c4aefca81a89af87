/*
 * Runs the slices of queued jobs on worker threads and on the thread that called Run. Run queues a
 * job that lives on its own stack, and workers and caller alike claim slices through runOne. fLock
 * guards the queue and the job counters but is released while a slice runs. Run returns only after
 * the last slice has finished, which keeps the job valid for the workers.
 */
#include "platform/kernel/SlicePool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>

namespace {

std::atomic<bool> sSingleSlice{false};

int32 machine_threads()
{
	if (const char* value = getenv("KESTREL_THREADS")) {
		const long threads = strtol(value, nullptr, 10);
		// A value outside 1 to 256, or one that does not start with a number, falls through to the
		// processor's count.
		if (threads >= 1 && threads <= 256)
			return int32(threads);
	}
	const unsigned cores = std::thread::hardware_concurrency();
	return cores == 0 ? 1 : int32(std::min(cores, 256u));
}

}  // namespace

struct SlicePool::Job {
	const std::function<void(int32)>* slice;
	int32 count;
	int32 next = 0;
	int32 finished = 0;
};

SlicePool::SlicePool(int32 threads)
{
	for (int32 i = 1; i < threads; i++)
		fWorkers.emplace_back([this] { work(); });
}

SlicePool::~SlicePool()
{
	{
		std::lock_guard<std::mutex> guard(fLock);
		// Set under the lock, so a worker between testing the flag and going to sleep cannot miss
		// the wakeup.
		fStopping = true;
	}
	fWork.notify_all();
	for (std::thread& worker : fWorkers)
		worker.join();
}

SlicePool& SlicePool::Shared()
{
	// Never destroyed: a node thread may still hand over a job while the
	// process exits.
	static SlicePool* pool = new SlicePool(machine_threads());
	return *pool;
}

void SlicePool::ForceSingleSlice(bool single)
{
	sSingleSlice.store(single, std::memory_order_relaxed);
}

bool SlicePool::SingleSlice()
{
	return sSingleSlice.load(std::memory_order_relaxed);
}

int32 SlicePool::SlicesFor(uint64 units, uint64 minimum) const
{
	if (SingleSlice() || units == 0)
		return 1;
	const uint64 most = units / std::max<uint64>(minimum, 1);
	// 1000 units with a minimum of 300 give 3 slices, or 2 when the pool has two threads; 100
	// units give 0, raised to 1.
	return int32(std::clamp<uint64>(most, 1, uint64(Threads())));
}

bool SlicePool::runOne(Job& job, std::unique_lock<std::mutex>& lock)
{
	if (job.next >= job.count)
		return false;
	const int32 index = job.next++;
	if (job.next == job.count) {
		// Nothing more to hand out: later workers need not see it.
		auto place = std::find(fJobs.begin(), fJobs.end(), &job);
		if (place != fJobs.end()) {
			fJobs.erase(place);
			fWaiting.fetch_sub(1, std::memory_order_relaxed);
		}
	}
	lock.unlock();
	(*job.slice)(index);
	lock.lock();
	// Once this count is complete and the lock is released, Run may return and destroy the job, so
	// it must not be touched after that.
	if (++job.finished == job.count)
		fDone.notify_all();
	return true;
}

void SlicePool::Run(int32 count, const std::function<void(int32)>& slice)
{
	if (count <= 0)
		return;
	if (count == 1 || fWorkers.empty()) {
		for (int32 i = 0; i < count; i++)
			slice(i);
		return;
	}
	Job job{&slice, count};
	std::unique_lock<std::mutex> lock(fLock);
	fJobs.push_back(&job);
	fWaiting.fetch_add(1, std::memory_order_relaxed);
	// The caller takes slices too, so at most count - 1 workers are of use.
	if (count - 1 >= int32(fWorkers.size()))
		fWork.notify_all();
	else
		for (int32 i = 1; i < count; i++)
			fWork.notify_one();
	// Working through its own job lets the caller progress even when all workers are busy.
	while (runOne(job, lock)) {
	}
	fDone.wait(lock, [&] { return job.finished == job.count; });
}

void SlicePool::work()
{
	// How long a worker looks for more work before it sleeps.
	constexpr auto kSpin = std::chrono::microseconds(100);
	std::unique_lock<std::mutex> lock(fLock);
	while (true) {
		if (fJobs.empty() && !fStopping) {
			lock.unlock();
			const auto until = std::chrono::steady_clock::now() + kSpin;
			// fWaiting is only a hint to stop spinning; the queue is tested again under the lock
			// before a job is taken.
			while (fWaiting.load(std::memory_order_relaxed) == 0
				&& std::chrono::steady_clock::now() < until) {
#if defined(__x86_64__) || defined(__i386__)
				__builtin_ia32_pause();
#endif
			}
			lock.lock();
		}
		fWork.wait(lock, [this] { return fStopping || !fJobs.empty(); });
		if (fStopping)
			return;
		// The front job has a slice left, because runOne removes a job when it hands out the last
		// one.
		runOne(*fJobs.front(), lock);
	}
}

int32 codec_thread_share(int32 most)
{
	// Half the cores: the other half is the pool's while the codecs work.
	const int32 share = std::max(SlicePool::Shared().Threads() / 2, 1);
	// With 16 threads and `most` 4, half is 8, cut to 4.
	return std::clamp(share, 1, std::max(most, 1));
}
