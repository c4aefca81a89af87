// A pool of buffers. RequestBuffer lends one out; BBuffer::Recycle gives it
// back. All calls are thread-safe. Deleting a group frees the buffers that
// are home at once and each lent-out buffer when it is recycled, so a group
// may be deleted while buffers are still travelling.
#pragma once

#include <memory>

#include "platform/media/Buffer.h"

enum {
	B_ANY_ADDRESS = 0,
	B_ANY_KERNEL_ADDRESS = 1,
};
enum {
	B_NO_LOCK = 0,
	B_LAZY_LOCK = 1,
	B_FULL_LOCK = 2,
	B_CONTIGUOUS = 3,
};

class BBufferGroup {
public:
	// `count` buffers of `size` bytes each, their memory made as they are
	// first used (see buffer_clone_info::address).
	BBufferGroup(size_t size, int32 count = 3, uint32 placement = B_ANY_ADDRESS,
		uint32 lock = B_FULL_LOCK);
	// An empty group; fill it with AddBuffer.
	BBufferGroup();
	~BBufferGroup();

	BBufferGroup(const BBufferGroup&) = delete;
	BBufferGroup& operator=(const BBufferGroup&) = delete;

	status_t InitCheck();  // B_OK, or B_NO_MEMORY / B_BAD_VALUE from construction

	// Adds one buffer for the given memory; `outBuffer` gets it.
	status_t AddBuffer(const buffer_clone_info& info, BBuffer** outBuffer = nullptr);

	// Lends out a free buffer of at least `size` bytes (the first that fits
	// among those already used, else the first in the order the buffers were
	// added), waiting up to `timeout` µs for one to be recycled. Null on
	// failure; RequestError() then says why: B_TIMED_OUT (none came in time,
	// also for timeout 0), B_BAD_VALUE (no buffer of the group is that
	// large), B_ERROR (the group is empty), B_MEDIA_BUFFERS_NOT_RECLAIMED
	// (ReclaimAllBuffers is waiting), B_NO_MEMORY (the buffer's memory could
	// not be made).
	// A lent buffer's header is reset: size_used 0, buffer = its id, type
	// B_MEDIA_UNKNOWN_TYPE, every other field 0.
	BBuffer* RequestBuffer(size_t size, bigtime_t timeout = B_INFINITE_TIMEOUT);
	// Lends out this particular buffer.
	status_t RequestBuffer(BBuffer* buffer, bigtime_t timeout = B_INFINITE_TIMEOUT);
	status_t RequestError();  // why the latest failed request failed (B_OK: none did)

	status_t CountBuffers(int32* outCount);
	status_t CountFreeBuffers(int32* outCount);
	// Buffers whose memory the group has made: at most as many as were ever
	// lent out at once (plus those whose Data() was asked for unlent).
	status_t CountMadeBuffers(int32* outCount);
	// The group's first `count` buffers, in the order they were added.
	status_t GetBufferList(int32 count, BBuffer** outBuffers);
	// Waits until every buffer is home (B_OK) or the timeout ends
	// (B_TIMED_OUT). Requests made meanwhile fail.
	status_t ReclaimAllBuffers(bigtime_t timeout = B_INFINITE_TIMEOUT);
	// Waits until at least one buffer is free.
	status_t WaitForBuffers(bigtime_t timeout = B_INFINITE_TIMEOUT);

private:
	std::shared_ptr<BufferPool> fPool;
	status_t fInitStatus;
};
