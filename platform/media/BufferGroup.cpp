/*
 * Keeps a list of media buffers and lends them out one at a time, with the list, the lent flags
 * and the counters in a BufferPool guarded by one mutex. Adding a buffer only records it; memory
 * is made when a request picks a buffer that has none. Requests, reclaims and waits all sleep on
 * the pool's `returned` condition and test their own predicate again at each wake-up. Each buffer
 * holds a shared pointer to the pool, so the pool outlives the group while buffers are still lent.
 */
#include "platform/media/BufferGroup.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>

#include "platform/kernel/OS.h"
#include "platform/media/BufferPool.h"

namespace {

// Shared by all groups and atomic, so groups filled on different threads still draw distinct ids.
std::atomic<media_buffer_id> sNextBufferID{1};

// In microseconds: 24 * 3600 * 1000000 = 86400000000, one day.
constexpr bigtime_t kEndless = 24LL * 3600 * 1000000;

}  // namespace

BBufferGroup::BBufferGroup(size_t size, int32 count, uint32 /*placement*/, uint32 /*lock*/)
	: fPool(std::make_shared<BufferPool>()), fInitStatus(B_OK)
{
	if (size == 0 || count <= 0) {
		fInitStatus = B_BAD_VALUE;
		return;
	}
	// No memory is made here: a group of 3 buffers starts as three entries without data. If one
	// cannot be added, the earlier ones stay until the destructor.
	for (int32 i = 0; i < count; i++) {
		buffer_clone_info info;
		info.size = size;
		status_t status = AddBuffer(info);
		if (status != B_OK) {
			fInitStatus = status;
			return;
		}
	}
}

BBufferGroup::BBufferGroup() : fPool(std::make_shared<BufferPool>()), fInitStatus(B_OK) {}

BBufferGroup::~BBufferGroup()
{
	std::vector<BBuffer*> home;
	{
		std::lock_guard<std::mutex> lock(fPool->lock);
		// Set under the same lock that sorts the buffers into home and lent, so no buffer can
		// change sides between the two passes over the list. Lent buffers stay listed.
		fPool->orphaned = true;
		auto& list = fPool->buffers;
		for (BBuffer* buffer : list) {
			if (!buffer->fLent)
				home.push_back(buffer);
		}
		list.erase(std::remove_if(list.begin(), list.end(),
			[](BBuffer* buffer) { return !buffer->fLent; }), list.end());
	}
	fPool->returned.notify_all();
	// Deleted after the lock is released; they are off the list by now, so no other thread can
	// find them there.
	for (BBuffer* buffer : home)
		delete buffer;
}

status_t BBufferGroup::InitCheck()
{
	return fInitStatus;
}

status_t BBufferGroup::AddBuffer(const buffer_clone_info& info, BBuffer** outBuffer)
{
	if (info.size == 0)
		return B_BAD_VALUE;
	// Memory of our own is made when the buffer is first used.
	void* data = info.address != nullptr ? static_cast<uint8*>(info.address) + info.offset : nullptr;
	BBuffer* buffer = new BBuffer(sNextBufferID++, data, info.size, info.flags,
		BBuffer::owned_memory());
	// Set before the buffer is listed, since a request may lend it as soon as the lock is free.
	buffer->fPool = fPool;
	{
		std::lock_guard<std::mutex> lock(fPool->lock);
		fPool->buffers.push_back(buffer);
	}
	// A waiting request may be satisfied by the new buffer as well as by a recycled one.
	fPool->returned.notify_all();
	if (outBuffer != nullptr)
		*outBuffer = buffer;
	return B_OK;
}

namespace {

void lend(BBuffer* buffer, media_header* header, media_buffer_id id)
{
	(void)buffer;
	// Clears what the previous use left behind, so size_used and the times start at 0.
	std::memset(static_cast<void*>(header), 0, sizeof(*header));
	header->buffer = id;
	header->type = B_MEDIA_UNKNOWN_TYPE;
}

// Waits on `cv` until `ready` or the timeout; false on timeout.
template<typename Ready>
bool wait_until(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
	bigtime_t timeout, Ready ready)
{
	// Waits of more than a day count as endless (and keep the clock
	// arithmetic from overflowing).
	if (timeout >= kEndless) {
		cv.wait(lock, ready);
		return true;
	}
	// Tests once without sleeping, so a timeout of 0 still succeeds when the condition already
	// holds.
	if (timeout <= 0)
		return ready();
	return cv.wait_for(lock, std::chrono::microseconds(timeout), ready);
}

}  // namespace

BBuffer* BBufferGroup::RequestBuffer(size_t size, bigtime_t timeout)
{
	std::unique_lock<std::mutex> lock(fPool->lock);
	auto& list = fPool->buffers;
	if (list.empty()) {
		fPool->lastError = B_ERROR;
		return nullptr;
	}
	// Lent buffers count too, as they may come back. With only 1000-byte buffers, a request for
	// 2000 fails at once, even with an endless timeout.
	bool fits = std::any_of(list.begin(), list.end(),
		[size](BBuffer* buffer) { return buffer->SizeAvailable() >= size; });
	if (!fits) {
		fPool->lastError = B_BAD_VALUE;
		return nullptr;
	}
	BBuffer* found = nullptr;
	// Runs with the lock held and leaves its choice in `found`. During a reclaim it returns true
	// before searching, so `found` stays null.
	auto ready = [&]() {
		if (fPool->reclaiming > 0)
			return true;
		// A buffer already used serves before one whose memory is still to
		// be made.
		BBuffer* unmade = nullptr;
		// Example: with A made but lent, B free but unmade and C free and made, C is chosen and B
		// still costs no memory.
		for (BBuffer* buffer : list) {
			if (buffer->fLent || buffer->SizeAvailable() < size)
				continue;
			if (buffer->fData.load(std::memory_order_relaxed) != nullptr) {
				found = buffer;
				return true;
			}
			if (unmade == nullptr)
				unmade = buffer;
		}
		found = unmade;
		return found != nullptr;
	};
	if (!wait_until(fPool->returned, lock, timeout, ready)) {
		fPool->lastError = B_TIMED_OUT;
		return nullptr;
	}
	if (found == nullptr) {
		fPool->lastError = B_MEDIA_BUFFERS_NOT_RECLAIMED;
		return nullptr;
	}
	// On failure the buffer is not yet marked lent, so it stays available for a later try.
	if (!found->MakeMemory()) {
		fPool->lastError = B_NO_MEMORY;
		return nullptr;
	}
	found->fLent = true;
	lend(found, found->Header(), found->ID());
	fPool->lastError = B_OK;
	return found;
}

status_t BBufferGroup::RequestBuffer(BBuffer* buffer, bigtime_t timeout)
{
	if (buffer == nullptr)
		return B_BAD_VALUE;
	std::unique_lock<std::mutex> lock(fPool->lock);
	auto& list = fPool->buffers;
	// The pointer is only compared until it is found in the list, so one from another group is
	// rejected without being read.
	if (std::find(list.begin(), list.end(), buffer) == list.end())
		return B_MEDIA_BAD_BUFFER;
	auto ready = [&]() { return fPool->reclaiming > 0 || !buffer->fLent; };
	if (!wait_until(fPool->returned, lock, timeout, ready)) {
		fPool->lastError = B_TIMED_OUT;
		return B_TIMED_OUT;
	}
	if (buffer->fLent) {
		fPool->lastError = B_MEDIA_BUFFERS_NOT_RECLAIMED;
		return B_MEDIA_BUFFERS_NOT_RECLAIMED;
	}
	if (!buffer->MakeMemory()) {
		fPool->lastError = B_NO_MEMORY;
		return B_NO_MEMORY;
	}
	buffer->fLent = true;
	lend(buffer, buffer->Header(), buffer->ID());
	fPool->lastError = B_OK;
	return B_OK;
}

status_t BBufferGroup::RequestError()
{
	// Atomic, so read without the lock. The value is shared by the whole group: a request on
	// another thread may have replaced it.
	return fPool->lastError;
}

status_t BBufferGroup::CountBuffers(int32* outCount)
{
	if (outCount == nullptr)
		return B_BAD_VALUE;
	std::lock_guard<std::mutex> lock(fPool->lock);
	*outCount = int32(fPool->buffers.size());
	return B_OK;
}

status_t BBufferGroup::CountFreeBuffers(int32* outCount)
{
	if (outCount == nullptr)
		return B_BAD_VALUE;
	std::lock_guard<std::mutex> lock(fPool->lock);
	*outCount = int32(std::count_if(fPool->buffers.begin(), fPool->buffers.end(),
		[](BBuffer* buffer) { return !buffer->fLent; }));
	return B_OK;
}

status_t BBufferGroup::CountMadeBuffers(int32* outCount)
{
	if (outCount == nullptr)
		return B_BAD_VALUE;
	std::lock_guard<std::mutex> lock(fPool->lock);
	*outCount = fPool->made;
	return B_OK;
}

status_t BBufferGroup::GetBufferList(int32 count, BBuffer** outBuffers)
{
	if (outBuffers == nullptr || count < 0)
		return B_BAD_VALUE;
	std::lock_guard<std::mutex> lock(fPool->lock);
	// Slots past the end become null: count 5 on a group of 3 fills three and nulls two.
	for (int32 i = 0; i < count; i++)
		outBuffers[i] = size_t(i) < fPool->buffers.size() ? fPool->buffers[i] : nullptr;
	return B_OK;
}

status_t BBufferGroup::ReclaimAllBuffers(bigtime_t timeout)
{
	std::unique_lock<std::mutex> lock(fPool->lock);
	// A count rather than a flag, so when two reclaims overlap, the first to finish does not end
	// the other's.
	fPool->reclaiming++;
	fPool->returned.notify_all();  // pending requests give up
	auto& list = fPool->buffers;
	// Waiting releases the lock, which lets buffers be recycled meanwhile. An empty group succeeds
	// at once.
	bool ok = wait_until(fPool->returned, lock, timeout, [&]() {
		return std::none_of(list.begin(), list.end(),
			[](BBuffer* buffer) { return buffer->fLent; });
	});
	fPool->reclaiming--;
	return ok ? B_OK : B_TIMED_OUT;
}

status_t BBufferGroup::WaitForBuffers(bigtime_t timeout)
{
	std::unique_lock<std::mutex> lock(fPool->lock);
	auto& list = fPool->buffers;
	// An empty group waits here until a buffer is added or time runs out. Success reserves
	// nothing: another thread may take the free buffer first.
	bool ok = wait_until(fPool->returned, lock, timeout, [&]() {
		return std::any_of(list.begin(), list.end(),
			[](BBuffer* buffer) { return !buffer->fLent; });
	});
	return ok ? B_OK : B_TIMED_OUT;
}
