/*
 * Requests all trial buffers up front and holds them until destruction; callers check IsValid()
 * before using them.
 */
#include "effects/common/TrialBuffers.h"

#include "platform/media/BufferGroup.h"

TrialBuffers::TrialBuffers(size_t size, int32 wanted, size_t sizeUsed)
	: group(nullptr), buffers{}, count(0), valid(false)
{
	if (size == 0 || wanted < 1 || wanted > kMaxBuffers)
		return;
	group = new BBufferGroup(size, wanted, B_ANY_ADDRESS, B_FULL_LOCK);
	if (group->InitCheck() != B_OK)
		return;
	// `count` grows only after a buffer is stored, so after a failed request the destructor
	// recycles exactly those obtained.
	for (; count < wanted; count++) {
		BBuffer* buffer = group->RequestBuffer(size, B_INFINITE_TIMEOUT);
		if (buffer == nullptr)
			return;
		buffer->Header()->type = B_MEDIA_RAW_VIDEO;
		buffer->Header()->size_used = uint32(sizeUsed);
		buffers[count] = buffer;
	}
	valid = true;
}

TrialBuffers::~TrialBuffers()
{
	// Buffers go back before their group is deleted.
	for (int32 i = 0; i < count; i++)
		buffers[i]->Recycle();
	delete group;
}

BBuffer* TrialBuffers::At(int32 index) const
{
	return index >= 0 && index < count ? buffers[index] : nullptr;
}
