#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "platform/kernel/OS.h"
#include "platform/media/BufferGroup.h"

TEST(BufferGroup, LendsRecyclesAndTimesOut)
{
	BBufferGroup group(1024, 2);
	ASSERT_EQ(group.InitCheck(), B_OK);
	int32 count = 0;
	group.CountBuffers(&count);
	EXPECT_EQ(count, 2);

	BBuffer* a = group.RequestBuffer(1024, 0);
	// A smaller request is served from a full-sized buffer, so this uses up the group.
	BBuffer* b = group.RequestBuffer(100, 0);
	ASSERT_NE(a, nullptr);
	ASSERT_NE(b, nullptr);
	EXPECT_NE(a, b);
	EXPECT_NE(a->ID(), b->ID());
	EXPECT_EQ(a->SizeAvailable(), 1024u);
	EXPECT_EQ(a->Header()->buffer, a->ID());
	// More than the buffer holds is cut to its size: 4000 becomes 1024.
	a->SetSizeUsed(4000);
	EXPECT_EQ(a->SizeUsed(), 1024u);
	static_cast<uint8*>(a->Data())[1023] = 7;

	// None left: a timed request fails after about its timeout.
	bigtime_t before = system_time();
	EXPECT_EQ(group.RequestBuffer(16, 30000), nullptr);
	// The limit is 5 ms below the timeout, to allow for a slightly early wake-up.
	EXPECT_GE(system_time() - before, 25000);
	EXPECT_EQ(group.RequestError(), B_TIMED_OUT);
	EXPECT_EQ(group.RequestBuffer(16, 0), nullptr);
	EXPECT_EQ(group.RequestError(), B_TIMED_OUT);

	// Too big for any buffer: fails at once.
	EXPECT_EQ(group.RequestBuffer(4096, B_INFINITE_TIMEOUT), nullptr);
	// The request had no time limit, so the size must be checked before any waiting or this would
	// hang.
	EXPECT_EQ(group.RequestError(), B_BAD_VALUE);

	// A recycle wakes a waiting request in another thread.
	BBuffer* got = nullptr;
	std::thread waiter([&]() { got = group.RequestBuffer(512, 5000000); });
	snooze(20000);
	b->Recycle();
	waiter.join();
	// It has to be b, since a is still lent.
	EXPECT_EQ(got, b);
	EXPECT_EQ(got->SizeUsed(), 0u);

	int32 free = -1;
	group.CountFreeBuffers(&free);
	EXPECT_EQ(free, 0);
	a->Recycle();
	a->Recycle();  // a second recycle of the same lending does nothing
	group.CountFreeBuffers(&free);
	EXPECT_EQ(free, 1);
	got->Recycle();
	group.CountFreeBuffers(&free);
	EXPECT_EQ(free, 2);
	EXPECT_EQ(group.ReclaimAllBuffers(0), B_OK);
}

TEST(BufferGroup, AddedBuffersAndList)
{
	BBufferGroup group;
	EXPECT_EQ(group.RequestBuffer(1, 0), nullptr);
	EXPECT_EQ(group.RequestError(), B_ERROR);

	std::vector<uint8> memory(256, 9);
	buffer_clone_info info;
	info.address = memory.data();
	info.offset = 16;
	info.size = 64;
	info.flags = 2;
	BBuffer* added = nullptr;
	ASSERT_EQ(group.AddBuffer(info, &added), B_OK);
	buffer_clone_info plain;
	plain.size = 32;
	ASSERT_EQ(group.AddBuffer(plain), B_OK);
	buffer_clone_info empty;
	EXPECT_EQ(group.AddBuffer(empty), B_BAD_VALUE);

	BBuffer* list[3] = {};
	ASSERT_EQ(group.GetBufferList(3, list), B_OK);
	EXPECT_EQ(list[0], added);
	ASSERT_NE(list[1], nullptr);
	EXPECT_EQ(list[2], nullptr);
	EXPECT_EQ(added->Data(), memory.data() + 16);
	EXPECT_EQ(added->Flags(), 2u);
	EXPECT_EQ(static_cast<uint8*>(list[1]->Data())[0], 0);  // made on asking, zeroed

	EXPECT_EQ(group.RequestBuffer(added, 0), B_OK);
	EXPECT_EQ(group.RequestBuffer(added, 0), B_TIMED_OUT);
	// The remaining buffer is the only one small request can get.
	BBuffer* other = group.RequestBuffer(8, 0);
	EXPECT_EQ(other, list[1]);
	EXPECT_EQ(group.ReclaimAllBuffers(10000), B_TIMED_OUT);
	added->Recycle();
	other->Recycle();
	EXPECT_EQ(group.ReclaimAllBuffers(10000), B_OK);
}

TEST(BufferGroup, BadConstruction)
{
	BBufferGroup none(0, 3);
	EXPECT_NE(none.InitCheck(), B_OK);
	BBufferGroup negative(16, -1);
	EXPECT_NE(negative.InitCheck(), B_OK);
}

TEST(BufferGroup, BuffersOutliveTheirDeletedGroup)
{
	auto* group = new BBufferGroup(64, 3);
	BBuffer* lent = group->RequestBuffer(64, 0);
	ASSERT_NE(lent, nullptr);
	delete group;
	// Still usable by whoever holds it; recycling frees it.
	static_cast<uint8*>(lent->Data())[63] = 1;
	lent->Recycle();
}

TEST(BufferGroup, ManyThreadsShareAGroup)
{
	// Six threads share four buffers, so requests have to wait for others to recycle.
	BBufferGroup group(64, 4);
	std::vector<std::thread> threads;
	std::atomic<int> served{0};
	for (int t = 0; t < 6; t++) {
		threads.emplace_back([&]() {
			for (int i = 0; i < 500; i++) {
				BBuffer* buffer = group.RequestBuffer(64, 5000000);
				if (buffer == nullptr)
					continue;
				// A plain increment is enough because a buffer is lent to one thread at a time.
				static_cast<uint8*>(buffer->Data())[0]++;
				served++;
				buffer->Recycle();
			}
		});
	}
	for (std::thread& thread : threads)
		thread.join();
	// 6 * 500 requests. One that timed out was skipped and would show up as a lower number.
	EXPECT_EQ(served, 3000);
	int32 free = 0;
	group.CountFreeBuffers(&free);
	EXPECT_EQ(free, 4);
}

// A group makes memory only for the buffers in flight: lending k at a time,
// over and over, makes k buffers, whatever the group's count, and a buffer
// already made is lent before one still to be made.
TEST(BufferGroup, MemoryOnlyForTheBuffersInFlight)
{
	struct Case {
		int32 count;
		int32 inFlight;
	};
	for (const Case& c : {Case{16, 1}, Case{16, 4}, Case{7, 7}, Case{3, 2}}) {
		BBufferGroup group(4096, c.count);
		int32 made = -1;
		ASSERT_EQ(group.CountMadeBuffers(&made), B_OK);
		EXPECT_EQ(made, 0) << c.count;
		std::vector<void*> seen;
		for (int round = 0; round < 20; round++) {
			std::vector<BBuffer*> lent;
			for (int32 i = 0; i < c.inFlight; i++) {
				BBuffer* buffer = group.RequestBuffer(4096, 0);
				ASSERT_NE(buffer, nullptr);
				lent.push_back(buffer);
				if (std::find(seen.begin(), seen.end(), buffer->Data()) == seen.end())
					seen.push_back(buffer->Data());
			}
			// Recycled in another order than lent.
			for (auto it = lent.rbegin(); it != lent.rend(); ++it)
				(*it)->Recycle();
		}
		group.CountMadeBuffers(&made);
		EXPECT_EQ(made, c.inFlight) << c.count;
		EXPECT_EQ(int32(seen.size()), c.inFlight) << c.count;
	}
}

// Memory is made once per buffer and kept: a buffer lent again holds what
// its last user wrote (a producer writes every byte of a frame).
TEST(BufferGroup, MemoryIsKeptBetweenLendings)
{
	BBufferGroup group(64, 4);
	BBuffer* buffer = group.RequestBuffer(64, 0);
	ASSERT_NE(buffer, nullptr);
	for (int i = 0; i < 64; i++)
		EXPECT_EQ(static_cast<uint8*>(buffer->Data())[i], 0) << i;
	static_cast<uint8*>(buffer->Data())[5] = 42;
	void* data = buffer->Data();
	buffer->Recycle();
	BBuffer* again = group.RequestBuffer(64, 0);
	ASSERT_EQ(again, buffer);
	EXPECT_EQ(again->Data(), data);
	EXPECT_EQ(static_cast<uint8*>(again->Data())[5], 42);
	again->Recycle();
}
