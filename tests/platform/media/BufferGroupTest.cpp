/*
 * Checks how a buffer group lends its buffers and gets them back. A request takes a free buffer
 * that is large enough or waits for one, and Recycle returns it and wakes a waiter. A failed
 * request gives null and leaves its reason in RequestError, so that is read before the next
 * request. The free count is used to show that no buffer is lost or returned twice.
 */
#include <gtest/gtest.h>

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
	// A group without buffers gives a different error from one whose buffers are all lent.
	EXPECT_EQ(group.RequestError(), B_ERROR);

	std::vector<uint8> memory(256, 9);
	buffer_clone_info info;
	// The buffer uses this memory in place: offset 16 and size 64 make it bytes 16 to 79, and
	// Data() points at the first of them.
	info.address = memory.data();
	info.offset = 16;
	info.size = 64;
	info.flags = 2;
	BBuffer* added = nullptr;
	ASSERT_EQ(group.AddBuffer(info, &added), B_OK);
	// Has a size but no address, so the group supplies the memory, zeroed.
	buffer_clone_info plain;
	plain.size = 32;
	ASSERT_EQ(group.AddBuffer(plain), B_OK);
	buffer_clone_info empty;
	EXPECT_EQ(group.AddBuffer(empty), B_BAD_VALUE);

	// Buffers are listed in the order they were added, and places beyond the last stay null.
	BBuffer* list[3] = {};
	ASSERT_EQ(group.GetBufferList(3, list), B_OK);
	EXPECT_EQ(list[0], added);
	ASSERT_NE(list[1], nullptr);
	EXPECT_EQ(list[2], nullptr);
	EXPECT_EQ(added->Data(), memory.data() + 16);
	EXPECT_EQ(added->Flags(), 2u);
	EXPECT_EQ(static_cast<uint8*>(list[1]->Data())[0], 0);  // zeroed

	// This overload asks for one particular buffer and returns a status. It times out if that one
	// is lent, even though another is free.
	EXPECT_EQ(group.RequestBuffer(added, 0), B_OK);
	EXPECT_EQ(group.RequestBuffer(added, 0), B_TIMED_OUT);
	// The remaining buffer is the only one small request can get.
	BBuffer* other = group.RequestBuffer(8, 0);
	EXPECT_EQ(other, list[1]);
	// Reclaiming waits for lent buffers but does not take them away, so it succeeds only after
	// both are recycled.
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
