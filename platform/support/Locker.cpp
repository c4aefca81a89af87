/*
 * Builds a recursive lock from a mutex, a condition variable, an owner and a count. The mutex is
 * held only while these change, not for as long as the lock is owned. Each successful lock needs
 * its own Unlock.
 */
#include "platform/support/Locker.h"

#include <chrono>

BLocker::BLocker() : BLocker(nullptr) {}

BLocker::BLocker(const char* name) : fName(name), fOwner(std::thread::id()), fCount(0) {}

BLocker::~BLocker() = default;

bool BLocker::Lock()
{
	return LockWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BLocker::LockWithTimeout(bigtime_t timeout)
{
	std::thread::id self = std::this_thread::get_id();
	std::unique_lock<std::mutex> lock(fMutex);
	// The owner must be tested before the wait, or a thread would wait for itself.
	if (fOwner.load() == self) {
		fCount++;
		return B_OK;
	}
	auto free = [this] { return fCount.load() == 0; };
	if (!free()) {
		if (timeout <= 0)
			return B_WOULD_BLOCK;
		if (timeout == B_INFINITE_TIMEOUT)
			fFree.wait(lock, free);
		else if (!fFree.wait_for(lock, std::chrono::microseconds(timeout), free))
			return B_TIMED_OUT;
	}
	fOwner.store(self);
	fCount.store(1);
	return B_OK;
}

void BLocker::Unlock()
{
	std::lock_guard<std::mutex> lock(fMutex);
	if (fOwner.load() != std::this_thread::get_id())
		return;  // not ours to release
	// Waiters wake only when the outermost lock is released.
	if (--fCount == 0) {
		fOwner.store(std::thread::id());
		fFree.notify_one();
	}
}

bool BLocker::IsLocked() const
{
	return fOwner.load() == std::this_thread::get_id();
}

int32 BLocker::CountLocks() const
{
	return fCount.load();
}
