// Counting semaphores: a table of ids over mutex/condition variable pairs.
// Deleting a semaphore wakes every waiter with B_BAD_SEM_ID.
#include "platform/kernel/OS.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace {

// Shared ownership keeps the object alive for a thread still blocked on it after delete_sem has
// taken it out of the table; `deleted` is how that thread learns of it.
struct Semaphore {
	std::mutex lock;
	std::condition_variable changed;
	int32 count = 0;
	int32 waiting = 0;
	bool deleted = false;
	std::string name;
};

struct SemTable {
	std::mutex lock;
	std::map<sem_id, std::shared_ptr<Semaphore>> sems;
	sem_id nextId = 1;
};

// Never destroyed: detached threads may still use it while the process exits.
SemTable& table()
{
	static SemTable* sTable = new SemTable;
	return *sTable;
}

// The table lock is released on return and the caller keeps its own reference, so no function here
// holds the table's lock and a semaphore's lock together.
std::shared_ptr<Semaphore> lookup(sem_id id)
{
	SemTable& t = table();
	std::lock_guard<std::mutex> lock(t.lock);
	auto it = t.sems.find(id);
	return it == t.sems.end() ? nullptr : it->second;
}

// Deadlines further away than this are treated as never.
constexpr bigtime_t kForever = bigtime_t(1) << 50;

}  // namespace

sem_id create_sem(int32 count, const char* name)
{
	if (count < 0)
		return B_BAD_VALUE;
	auto sem = std::make_shared<Semaphore>();
	sem->count = count;
	sem->name = name ? name : "";
	SemTable& t = table();
	std::lock_guard<std::mutex> lock(t.lock);
	// Ids are not reused, so creation fails here before the counter could overflow.
	if (t.nextId == INT32_MAX)
		return B_NO_MORE_SEMS;
	sem_id id = t.nextId++;
	t.sems[id] = std::move(sem);
	return id;
}

status_t delete_sem(sem_id id)
{
	std::shared_ptr<Semaphore> sem;
	{
		SemTable& t = table();
		std::lock_guard<std::mutex> lock(t.lock);
		auto it = t.sems.find(id);
		if (it == t.sems.end())
			return B_BAD_SEM_ID;
		// Out of the table first, so new lookups fail; calls that already hold a reference see the
		// flag set below.
		sem = std::move(it->second);
		t.sems.erase(it);
	}
	std::lock_guard<std::mutex> lock(sem->lock);
	sem->deleted = true;
	sem->changed.notify_all();
	return B_OK;
}

status_t acquire_sem(sem_id id)
{
	return acquire_sem_etc(id, 1, 0, 0);
}

// Takes all `count` units at once or none. The absolute flag wins when both timeout flags are set,
// and with neither the timeout is ignored.
status_t acquire_sem_etc(sem_id id, int32 count, uint32 flags, bigtime_t timeout)
{
	std::shared_ptr<Semaphore> sem = lookup(id);
	if (!sem)
		return B_BAD_SEM_ID;
	if (count < 1)
		return B_BAD_VALUE;

	bool timed = false;
	bigtime_t deadline = 0;
	if (flags & B_ABSOLUTE_TIMEOUT) {
		timed = timeout < kForever;
		deadline = timeout;
	} else if ((flags & B_RELATIVE_TIMEOUT) && timeout != B_INFINITE_TIMEOUT) {
		// No waiting on this path, so the count is tested and taken under one hold of the lock.
		if (timeout <= 0) {
			std::lock_guard<std::mutex> lock(sem->lock);
			if (sem->deleted)
				return B_BAD_SEM_ID;
			if (sem->count < count)
				return B_WOULD_BLOCK;
			sem->count -= count;
			return B_OK;
		}
		timed = timeout < kForever;
		deadline = system_time() + timeout;
	}

	std::unique_lock<std::mutex> lock(sem->lock);
	auto ready = [&] { return sem->deleted || sem->count >= count; };
	sem->waiting++;
	if (timed) {
		// steady_clock is CLOCK_MONOTONIC, the clock of system_time().
		std::chrono::steady_clock::time_point until{std::chrono::microseconds(deadline)};
		// The predicate is tested before sleeping, so a deadline already past still succeeds when
		// enough units are there.
		sem->changed.wait_until(lock, until, ready);
	} else {
		sem->changed.wait(lock, ready);
	}
	sem->waiting--;
	// Deletion is tested before the count: a deleted semaphore gives B_BAD_SEM_ID even if units
	// are left.
	if (sem->deleted)
		return B_BAD_SEM_ID;
	if (sem->count < count)
		return B_TIMED_OUT;
	sem->count -= count;
	// Another waiter may be satisfied by what is left.
	if (sem->count > 0 && sem->waiting > 0)
		sem->changed.notify_all();
	return B_OK;
}

status_t release_sem(sem_id id)
{
	return release_sem_etc(id, 1, 0);
}

status_t release_sem_etc(sem_id id, int32 count, uint32 /*flags*/)
{
	std::shared_ptr<Semaphore> sem = lookup(id);
	if (!sem)
		return B_BAD_SEM_ID;
	if (count < 0)
		return B_BAD_VALUE;
	std::lock_guard<std::mutex> lock(sem->lock);
	if (sem->deleted)
		return B_BAD_SEM_ID;
	// Compares against the room left, since adding first could overflow.
	if (count > INT32_MAX - sem->count)
		return B_BAD_VALUE;
	sem->count += count;
	// Waiters may want different counts. Waking just one could pick a thread that needs 3 when 1
	// was released, while another that needs 1 sleeps on.
	if (count > 0)
		sem->changed.notify_all();
	return B_OK;
}

status_t get_sem_count(sem_id id, int32* count)
{
	std::shared_ptr<Semaphore> sem = lookup(id);
	if (!sem)
		return B_BAD_SEM_ID;
	if (count == nullptr)
		return B_BAD_VALUE;
	// A count of 2 with one thread waiting for 3 reads as 2; a count of 0 with two threads waiting
	// reads as -2, whatever number of units they want.
	std::lock_guard<std::mutex> lock(sem->lock);
	// Negative while threads wait: minus the number of waiters.
	*count = sem->count > 0 || sem->waiting == 0 ? sem->count : -sem->waiting;
	return B_OK;
}
