// The encoder's own thread: frames reach it in the order queued, the writer
// never holds more than the frames allowed, the first error stops encoding
// and reaches the writer, and dropping it with frames waiting neither hangs
// nor leaks.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/mediafile/EncoderThread.h"

using mediafile::EncoderThread;

namespace {

constexpr int32 kYuv420p = 0;  // the library's first pixel format
constexpr int32 kWidth = 16, kHeight = 8;

TEST(EncoderThread, EncodesEveryFrameInOrder)
{
	// Frames come back to the pool, so the order is checked by the frames
	// queued and not yet encoded.
	std::mutex lock;
	std::deque<AVFrame*> queued;
	int32 encoded = 0;
	EncoderThread thread([&](AVFrame* frame) {
		std::lock_guard<std::mutex> guard(lock);
		EXPECT_FALSE(queued.empty());
		if (!queued.empty()) {
			EXPECT_EQ(frame, queued.front());
			queued.pop_front();
		}
		encoded++;
		return B_OK;
	}, kYuv420p, kWidth, kHeight, 3);
	for (int i = 0; i < 50; i++) {
		AVFrame* frame = thread.FreeFrame();
		ASSERT_NE(frame, nullptr);
		{
			std::lock_guard<std::mutex> guard(lock);
			queued.push_back(frame);
		}
		ASSERT_EQ(thread.Queue(frame), B_OK);
	}
	ASSERT_EQ(thread.Drain(), B_OK);
	EXPECT_EQ(encoded, 50);
	EXPECT_TRUE(queued.empty());
}

// With every frame taken, FreeFrame waits until the encoder gives one back;
// a frame given back unencoded is not encoded.
TEST(EncoderThread, WriterWaitsWhenEveryFrameIsTaken)
{
	std::atomic<bool> release{false};
	std::atomic<int32> encoded{0};
	EncoderThread thread([&](AVFrame*) {
		while (!release)
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		encoded++;
		return B_OK;
	}, kYuv420p, kWidth, kHeight, 2);
	ASSERT_EQ(thread.Queue(thread.FreeFrame()), B_OK);
	ASSERT_EQ(thread.Queue(thread.FreeFrame()), B_OK);
	std::atomic<bool> got{false};
	std::thread writer([&] {
		AVFrame* frame = thread.FreeFrame();
		got = true;
		thread.Queue(frame, false);
	});
	std::this_thread::sleep_for(std::chrono::milliseconds(30));
	EXPECT_FALSE(got);
	release = true;
	writer.join();
	EXPECT_TRUE(got);
	EXPECT_EQ(thread.Drain(), B_OK);
	EXPECT_EQ(encoded, 2);
}

TEST(EncoderThread, FirstErrorStopsEncodingAndReachesTheWriter)
{
	std::atomic<int32> calls{0};
	EncoderThread thread([&](AVFrame*) {
		const int32 call = ++calls;
		return call == 3 ? B_DEVICE_FULL : call == 5 ? B_IO_ERROR : B_OK;
	}, kYuv420p, kWidth, kHeight, 3);
	status_t last = B_OK;
	for (int i = 0; i < 10 && last == B_OK; i++) {
		AVFrame* frame = thread.FreeFrame();
		last = frame != nullptr ? thread.Queue(frame) : thread.Status();
		// Each frame encoded before the next is queued.
		thread.Drain();
	}
	EXPECT_EQ(last, B_DEVICE_FULL);
	EXPECT_EQ(thread.Drain(), B_DEVICE_FULL);
	EXPECT_EQ(thread.Status(), B_DEVICE_FULL);
	EXPECT_EQ(calls, 3);
	EXPECT_EQ(thread.FreeFrame(), nullptr);
}

TEST(EncoderThread, DroppedWithFramesWaiting)
{
	std::atomic<int32> calls{0};
	{
		EncoderThread thread([&](AVFrame*) {
			calls++;
			std::this_thread::sleep_for(std::chrono::milliseconds(5));
			return B_OK;
		}, kYuv420p, kWidth, kHeight, 4);
		for (int i = 0; i < 4; i++)
			ASSERT_EQ(thread.Queue(thread.FreeFrame()), B_OK);
	}
	EXPECT_LE(calls, 4);
}

}  // namespace
