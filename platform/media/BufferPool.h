// The shared state of a buffer group: its buffers and who has them. It
// outlives the BBufferGroup while buffers of it are still lent out.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/media/Buffer.h"

struct BufferPool {
	std::mutex lock;
	std::condition_variable returned;
	std::vector<BBuffer*> buffers;  // in the order they were added
	bool orphaned = false;          // the group was deleted
	int32 reclaiming = 0;           // ReclaimAllBuffers calls waiting
	int32 made = 0;                 // buffers whose memory the group made
	std::atomic<status_t> lastError{B_OK};

	// Takes a lent buffer back (see BBuffer::Recycle).
	static void Recycle(BBuffer* buffer);
};
