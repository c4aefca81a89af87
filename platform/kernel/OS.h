// Threads, counting semaphores and the monotonic clock.
#pragma once

#include "platform/support/SupportDefs.h"

typedef int32 thread_id;
typedef int32 sem_id;
typedef status_t (*thread_func)(void* data);

enum {
	B_LOW_PRIORITY = 5,
	B_NORMAL_PRIORITY = 10,
	B_DISPLAY_PRIORITY = 15,
	B_URGENT_DISPLAY_PRIORITY = 20,
	B_REAL_TIME_DISPLAY_PRIORITY = 100,
	B_URGENT_PRIORITY = 110,
	B_REAL_TIME_PRIORITY = 120,
};

// Flags of acquire_sem_etc.
enum {
	B_CAN_INTERRUPT = 0x01,
	B_TIMEOUT = 0x08,           // timeout is relative to now
	B_RELATIVE_TIMEOUT = 0x08,
	B_ABSOLUTE_TIMEOUT = 0x10,  // timeout is a system_time() value
};

// Monotonic microseconds since an arbitrary start.
bigtime_t system_time();
status_t snooze(bigtime_t microseconds);
status_t snooze_until(bigtime_t when);

// A thread is created suspended; resume_thread starts it.
thread_id spawn_thread(thread_func func, const char* name, int32 priority, void* data);
status_t resume_thread(thread_id thread);
// Waits for the thread to end and gives its return value (a suspended thread
// is started first).
status_t wait_for_thread(thread_id thread, status_t* returnValue);
// Stores the priority (1 to B_REAL_TIME_PRIORITY) and returns the previous one.
status_t set_thread_priority(thread_id thread, int32 priority);
status_t get_thread_priority(thread_id thread, int32* priority);
thread_id find_thread(const char* name);  // null name: the calling thread

// Semaphore and thread ids are positive and never reused within a process.
sem_id create_sem(int32 count, const char* name);
// Deleting a semaphore wakes every waiter with B_BAD_SEM_ID.
status_t delete_sem(sem_id sem);
status_t acquire_sem(sem_id sem);
// With B_RELATIVE_TIMEOUT a timeout of zero or less gives B_WOULD_BLOCK at
// once when the count is not available; a timeout that passes gives B_TIMED_OUT.
status_t acquire_sem_etc(sem_id sem, int32 count, uint32 flags, bigtime_t timeout);
status_t release_sem(sem_id sem);
status_t release_sem_etc(sem_id sem, int32 count, uint32 flags);
status_t get_sem_count(sem_id sem, int32* count);

enum { B_DO_NOT_RESCHEDULE = 0x02 };
