// A recursive lock: the thread that holds it may lock it again.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/support/SupportDefs.h"

class BLocker {
public:
	BLocker();
	explicit BLocker(const char* name);
	~BLocker();

	bool Lock();
	status_t LockWithTimeout(bigtime_t timeout);
	void Unlock();
	bool IsLocked() const;  // by the calling thread
	int32 CountLocks() const;  // held by the owner, 0 when free

private:
	// The owner and count are guarded by fMutex; fOwner is atomic so that
	// IsLocked() can be asked without taking it.
	std::mutex fMutex;
	std::condition_variable fFree;
	const char* fName;
	std::atomic<std::thread::id> fOwner;
	std::atomic<int32> fCount;
};

class BAutolock {
public:
	explicit BAutolock(BLocker& locker) : fLocker(&locker), fLocked(locker.Lock()) {}
	explicit BAutolock(BLocker* locker) : fLocker(locker), fLocked(locker->Lock()) {}
	~BAutolock() { if (fLocked) fLocker->Unlock(); }
	bool IsLocked() const { return fLocked; }
	BAutolock(const BAutolock&) = delete;
	BAutolock& operator=(const BAutolock&) = delete;

private:
	BLocker* fLocker;
	bool fLocked;
};
