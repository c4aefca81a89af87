// Threads: a table of ids over std::thread. A thread is created suspended and
// starts on resume_thread. The entry of a finished thread is kept until
// wait_for_thread collects its return value, so a quick thread cannot lose it.
#include "platform/kernel/OS.h"

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

enum class ThreadState { kSuspended, kRunning, kDone, kForeign };

struct ThreadInfo {
	thread_id id = 0;
	std::string name;
	thread_func func = nullptr;
	void* data = nullptr;
	int32 priority = B_NORMAL_PRIORITY;
	ThreadState state = ThreadState::kSuspended;
	status_t result = B_OK;
};

struct ThreadTable {
	std::mutex lock;
	std::condition_variable changed;
	std::map<thread_id, std::shared_ptr<ThreadInfo>> threads;
	thread_id nextId = 1;
};

// Never destroyed: detached threads may still use it while the process exits.
ThreadTable& table()
{
	static ThreadTable* sTable = new ThreadTable;
	return *sTable;
}

thread_local thread_id tCurrent = 0;

// The table entry of a thread we did not spawn (the main or GUI thread),
// made on its first find_thread(NULL) and removed when the thread ends.
struct ForeignThread {
	thread_id id = 0;
	~ForeignThread()
	{
		if (id == 0)
			return;
		ThreadTable& t = table();
		std::lock_guard<std::mutex> lock(t.lock);
		t.threads.erase(id);
	}
};
thread_local ForeignThread tForeign;

void run_thread(std::shared_ptr<ThreadInfo> info)
{
	tCurrent = info->id;
	{
		std::string shortName = info->name.substr(0, 15);
		pthread_setname_np(pthread_self(), shortName.c_str());
	}
	status_t result = info->func(info->data);
	ThreadTable& t = table();
	std::lock_guard<std::mutex> lock(t.lock);
	info->result = result;
	info->state = ThreadState::kDone;
	t.changed.notify_all();
}

// Starts a suspended thread; called with the table locked.
status_t start_locked(ThreadInfo* info, std::shared_ptr<ThreadInfo> shared)
{
	if (info->state != ThreadState::kSuspended)
		return B_BAD_THREAD_STATE;
	try {
		std::thread(run_thread, std::move(shared)).detach();
	} catch (...) {
		return B_NO_MORE_THREADS;
	}
	info->state = ThreadState::kRunning;
	return B_OK;
}

}  // namespace

thread_id spawn_thread(thread_func func, const char* name, int32 priority, void* data)
{
	if (func == nullptr)
		return B_BAD_VALUE;
	auto info = std::make_shared<ThreadInfo>();
	info->name = name ? name : "";
	info->func = func;
	info->data = data;
	info->priority = priority;
	ThreadTable& t = table();
	std::lock_guard<std::mutex> lock(t.lock);
	if (t.nextId == INT32_MAX)
		return B_NO_MORE_THREADS;
	info->id = t.nextId++;
	t.threads[info->id] = info;
	return info->id;
}

status_t resume_thread(thread_id thread)
{
	ThreadTable& t = table();
	std::lock_guard<std::mutex> lock(t.lock);
	auto it = t.threads.find(thread);
	if (it == t.threads.end())
		return B_BAD_THREAD_ID;
	return start_locked(it->second.get(), it->second);
}

status_t wait_for_thread(thread_id thread, status_t* returnValue)
{
	if (thread == find_thread(nullptr))
		return B_BAD_THREAD_STATE;  // waiting for oneself never ends
	ThreadTable& t = table();
	std::unique_lock<std::mutex> lock(t.lock);
	auto it = t.threads.find(thread);
	if (it == t.threads.end() || it->second->state == ThreadState::kForeign)
		return B_BAD_THREAD_ID;
	std::shared_ptr<ThreadInfo> info = it->second;
	// A thread that was never resumed would never end: start it.
	if (info->state == ThreadState::kSuspended) {
		status_t error = start_locked(info.get(), info);
		if (error != B_OK)
			return error;
	}
	t.changed.wait(lock, [&] { return info->state == ThreadState::kDone; });
	if (returnValue)
		*returnValue = info->result;
	t.threads.erase(thread);
	return B_OK;
}

status_t set_thread_priority(thread_id thread, int32 priority)
{
	ThreadTable& t = table();
	std::lock_guard<std::mutex> lock(t.lock);
	auto it = t.threads.find(thread);
	if (it == t.threads.end() || it->second->state == ThreadState::kDone)
		return B_BAD_THREAD_ID;
	if (priority < 1 || priority > B_REAL_TIME_PRIORITY)
		return B_BAD_VALUE;
	int32 old = it->second->priority;
	it->second->priority = priority;
	return old;
}

status_t get_thread_priority(thread_id thread, int32* priority)
{
	ThreadTable& t = table();
	std::lock_guard<std::mutex> lock(t.lock);
	auto it = t.threads.find(thread);
	if (it == t.threads.end() || it->second->state == ThreadState::kDone)
		return B_BAD_THREAD_ID;
	if (priority)
		*priority = it->second->priority;
	return B_OK;
}

thread_id find_thread(const char* name)
{
	ThreadTable& t = table();
	if (name == nullptr) {
		if (tCurrent != 0)
			return tCurrent;
		auto info = std::make_shared<ThreadInfo>();
		info->state = ThreadState::kForeign;
		{
			std::lock_guard<std::mutex> lock(t.lock);
			info->id = t.nextId++;
			t.threads[info->id] = info;
		}
		tForeign.id = info->id;
		tCurrent = info->id;
		return tCurrent;
	}
	std::lock_guard<std::mutex> lock(t.lock);
	for (auto& [id, info] : t.threads) {
		if (info->state != ThreadState::kDone && info->state != ThreadState::kForeign
			&& info->name == name)
			return id;
	}
	return B_NAME_NOT_FOUND;
}
