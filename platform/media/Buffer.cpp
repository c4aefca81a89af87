#include "platform/media/Buffer.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "platform/media/BufferPool.h"

buffer_clone_info::buffer_clone_info()
	: buffer(0), area(-1), offset(0), size(0), flags(0), address(nullptr)
{
}

void BBuffer::FreeMemory::operator()(void* data) const
{
	std::free(data);
}

BBuffer::BBuffer(media_buffer_id id, void* data, size_t size, int32 flags, owned_memory owned)
	: fData(data), fSize(size), fFlags(flags), fID(id), fOwned(std::move(owned)), fLent(false)
{
	std::memset(static_cast<void*>(&fHeader), 0, sizeof(fHeader));
	fHeader.buffer = id;
}

BBuffer::~BBuffer() = default;

void* BBuffer::Data()
{
	void* data = fData.load(std::memory_order_acquire);
	if (data != nullptr)
		return data;
	// A buffer that was never lent (one of GetBufferList's): its memory is
	// made now.
	std::shared_ptr<BufferPool> pool = fPool;
	if (pool) {
		std::lock_guard<std::mutex> lock(pool->lock);
		MakeMemory();
	} else {
		MakeMemory();
	}
	return fData.load(std::memory_order_acquire);
}

bool BBuffer::MakeMemory()
{
	if (fData.load(std::memory_order_relaxed) != nullptr)
		return true;
	// Fresh pages come zeroed from the system: no pass over them here, so
	// each page is faulted in by the thread that first writes the frame.
	owned_memory owned(static_cast<uint8*>(std::calloc(1, fSize)));
	if (!owned)
		return false;
	fOwned = std::move(owned);
	fData.store(fOwned.get(), std::memory_order_release);
	if (fPool)
		fPool->made++;
	return true;
}

size_t BBuffer::SizeAvailable() const
{
	return fSize;
}

size_t BBuffer::SizeUsed()
{
	return fHeader.size_used;
}

void BBuffer::SetSizeUsed(size_t used)
{
	// The comparison is made in size_t, before narrowing: with 4096 bytes available, a request for
	// 5000 stores 4096.
	fHeader.size_used = uint32(std::min(used, fSize));
}

uint32 BBuffer::Flags()
{
	return uint32(fFlags);
}

media_header* BBuffer::Header()
{
	return &fHeader;
}

media_buffer_id BBuffer::ID()
{
	return fID;
}

media_type BBuffer::Type()
{
	return fHeader.type;
}

void BBuffer::Recycle()
{
	BufferPool::Recycle(this);
}

void BufferPool::Recycle(BBuffer* buffer)
{
	if (buffer == nullptr)
		return;
	// Keep the pool alive while we work, even if this frees the buffer.
	std::shared_ptr<BufferPool> pool = buffer->fPool;
	if (!pool)
		return;
	bool free = false;
	{
		std::lock_guard<std::mutex> lock(pool->lock);
		if (!buffer->fLent)
			return;
		buffer->fLent = false;
		if (pool->orphaned) {
			auto& list = pool->buffers;
			// The pool holds plain pointers, so the entry must go before the buffer is deleted.
			list.erase(std::remove(list.begin(), list.end(), buffer), list.end());
			free = true;
		}
	}
	if (free)
		delete buffer;
	else
		pool->returned.notify_all();
}
