// The encoder's own thread: frames reach it in the order queued, the writer
// never holds more than the frames allowed, the first error stops encoding
// and reaches the writer, and dropping it with frames waiting neither hangs
// nor leaks.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/mediafile/EncoderThread.h"

using mediafile::EncoderThread;

namespace {

constexpr int32 kWidth = 16, kHeight = 8;

TEST(EncoderThread, EncodesEveryFrameInOrder)
{
	std::vector<int64> seen;
	EncoderThread thread([&](AVFrame* frame) {
		// The pixels written into the frame arrive with it.
		EXPECT_EQ(frame->data[0][0], uint8(frame->pts));
		seen.push_back(frame->pts);
		return B_OK;
	}, AV_PIX_FMT_YUV420P, kWidth, kHeight, 3);
	for (int64 i = 0; i < 50; i++) {
		AVFrame* frame = thread.FreeFrame();
		ASSERT_NE(frame, nullptr);
		EXPECT_EQ(frame->width, kWidth);
		frame->data[0][0] = uint8(i);
		frame->pts = i;
		ASSERT_EQ(thread.Queue(frame), B_OK);
	}
	ASSERT_EQ(thread.Drain(), B_OK);
	ASSERT_EQ(seen.size(), 50u);
	for (int64 i = 0; i < 50; i++)
		EXPECT_EQ(seen[size_t(i)], i);
}

// With every frame taken, FreeFrame waits until the encoder gives one back.
TEST(EncoderThread, WriterWaitsWhenEveryFrameIsTaken)
{
	std::atomic<bool> release{false};
	std::atomic<int32> encoded{0};
	EncoderThread thread([&](AVFrame*) {
		while (!release)
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		encoded++;
		return B_OK;
	}, AV_PIX_FMT_YUV420P, kWidth, kHeight, 2);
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
	// The frame given back unencoded was not encoded.
	EXPECT_EQ(encoded, 2);
}

TEST(EncoderThread, FirstErrorStopsEncodingAndReachesTheWriter)
{
	int32 calls = 0;
	EncoderThread thread([&](AVFrame* frame) {
		calls++;
		return frame->pts == 2 ? B_DEVICE_FULL : frame->pts == 4 ? B_IO_ERROR : B_OK;
	}, AV_PIX_FMT_YUV420P, kWidth, kHeight, 3);
	status_t last = B_OK;
	for (int64 i = 0; i < 10 && last == B_OK; i++) {
		AVFrame* frame = thread.FreeFrame();
		if (frame == nullptr) {
			last = thread.Status();
			break;
		}
		frame->pts = i;
		last = thread.Queue(frame);
	}
	EXPECT_EQ(last, B_DEVICE_FULL);
	EXPECT_EQ(thread.Drain(), B_DEVICE_FULL);
	EXPECT_EQ(thread.Status(), B_DEVICE_FULL);
	// Frames queued after the failure were not encoded.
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
		}, AV_PIX_FMT_YUV420P, kWidth, kHeight, 4);
		for (int i = 0; i < 4; i++)
			ASSERT_EQ(thread.Queue(thread.FreeFrame()), B_OK);
	}
	EXPECT_LE(calls, 4);
}

}  // namespace
