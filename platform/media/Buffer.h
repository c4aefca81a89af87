// One block of media data with its header. Buffers belong to a BBufferGroup;
// a node that receives one either passes it on (SendBuffer) or gives it back
// with Recycle(). Buffers are never deleted by their users.
#pragma once

#include <atomic>
#include <memory>

#include "platform/media/MediaDefs.h"

class BBufferGroup;
struct BufferPool;  // the shared state of a group (BufferGroup.cpp)

// Describes memory to add to a group as one buffer (BBufferGroup::AddBuffer).
struct buffer_clone_info {
	buffer_clone_info();
	media_buffer_id buffer;  // ignored: the group gives the id
	area_id area;            // ignored here; memory is named by `address`
	size_t offset;           // byte offset from `address`
	size_t size;             // bytes available
	int32 flags;             // the buffer's Flags()
	// The memory itself. Null: the group makes `size` bytes when the
	// buffer is first used (lent or its Data() asked for), so that a group
	// holds memory only for the buffers that are actually in flight; the
	// system gives it zeroed, and it is never cleared again: whoever fills
	// a buffer writes all of it. Otherwise the memory stays the caller's and
	// must outlive the group and every buffer lent out from it.
	void* address;
};

class BBuffer {
public:
	void* Data();
	size_t SizeAvailable() const;
	size_t Size() const { return SizeAvailable(); }
	size_t SizeUsed();
	void SetSizeUsed(size_t used);  // clamped to SizeAvailable()
	uint32 Flags();
	media_header* Header();
	media_buffer_id ID();  // unique in the process, never reused; fixed for life
	media_type Type();
	area_id Area() { return -1; }
	size_t Offset() { return 0; }

	// Gives the buffer back to its group and wakes a waiting RequestBuffer.
	// Recycling a buffer that is not lent out does nothing. Once its group
	// has been deleted, recycling frees the buffer.
	void Recycle();

	BBuffer(const BBuffer&) = delete;
	BBuffer& operator=(const BBuffer&) = delete;

	// Memory a group made for a buffer (freed with free()).
	struct FreeMemory {
		void operator()(void* data) const;
	};
	using owned_memory = std::unique_ptr<uint8, FreeMemory>;

private:
	friend struct BufferPool;
	friend class BBufferGroup;
	BBuffer(media_buffer_id id, void* data, size_t size, int32 flags, owned_memory owned);
	~BBuffer();

	media_header fHeader;
	// Makes the buffer's memory if it has none yet; false when the system
	// has none to give. Called with the pool's lock held.
	bool MakeMemory();

	std::atomic<void*> fData;  // null until made; never changes once made
	size_t fSize;
	int32 fFlags;
	media_buffer_id fID;
	owned_memory fOwned;
	std::shared_ptr<BufferPool> fPool;  // set while the buffer is in a group
	bool fLent;                          // guarded by the pool's lock
};
