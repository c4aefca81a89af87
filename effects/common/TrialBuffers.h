// Buffers for the processing-latency trial of an effect node: a temporary
// pool of `count` zero-filled buffers of `size` bytes, all requested at
// once, each header typed raw video with `size_used` set. The destructor
// recycles them and deletes the pool. The trial frame is never sent.
#pragma once

#include "platform/media/MediaDefs.h"

class BBuffer;
class BBufferGroup;

class TrialBuffers {
public:
	TrialBuffers(size_t size, int32 count, size_t sizeUsed);
	~TrialBuffers();

	TrialBuffers(const TrialBuffers&) = delete;
	TrialBuffers& operator=(const TrialBuffers&) = delete;

	// False when the pool or any of its buffers could not be had; then no
	// frame step may run on them.
	bool IsValid() const { return valid; }
	BBuffer* At(int32 index) const;

	static constexpr int32 kMaxBuffers = 2;

private:
	BBufferGroup* group;
	BBuffer* buffers[kMaxBuffers];
	int32 count;
	bool valid;
};

// Times `step` (a callable) with system_time() and returns the duration.
template <typename Step>
bigtime_t time_frame_step(Step step)
{
	const bigtime_t begin = system_time();
	step();
	return system_time() - begin;
}
