// The disk writer node driven through the roster: format acceptance, its
// inputs, opening the file, writing a whole render, frames of other sizes,
// buffers while stopped, stops and starts, the end of the producer's data.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>

#include "media/DiskWriter.h"
#include "media/FileReader.h"
#include "media/MediaAlert.h"
#include "media/MediaDuration.h"
#include "platform/media/MediaRoster.h"
#include "platform/mediafile/MediaFile.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/FrameSource.h"
#include "tests/support/TestSupport.h"

using test_nodes::DiagCapture;
using test_nodes::FrameSource;

namespace {

BMediaRoster* roster()
{
	return BMediaRoster::Roster();
}

// The writer starts with an empty file reference; tests that write name the file later through
// SetRefFor. The defaults suit an MP4 with H.264, and the sound encoder is AAC for every format.
std::unique_ptr<DiskWriter> make_writer(const char* format = "mp4", const char* codec = "libx264")
{
	media_file_format fileFormat;
	get_file_format_by_name(format, &fileFormat);
	media_codec_info video, audio;
	get_encoder_by_name(codec, &video);
	get_encoder_by_name("aac", &audio);
	return std::make_unique<DiskWriter>(entry_ref(), fileFormat, video, audio, 0);
}

// Asks for a single raw video input, whose destination the tests then connect to or pass to the
// format calls.
media_input input_of(DiskWriter* writer)
{
	media_input input;
	int32 count = 0;
	roster()->GetFreeInputsFor(writer->Node(), &input, 1, &count, B_MEDIA_RAW_VIDEO);
	return input;
}

// Polls every 5 ms, because the nodes work in threads of their own. The condition is tested before
// the clock, so one that already holds succeeds whatever the limit. The steady clock keeps changes
// of the system time out of it.
bool wait_until(const std::function<bool()>& done, double seconds = 10)
{
	auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
	while (!done()) {
		if (std::chrono::steady_clock::now() > end)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	return true;
}

TEST(DiskWriterNode, AcceptsRawVideoInTheColourSpacesItKnows)
{
	auto writer = make_writer();
	media_input input = input_of(writer.get());
	EXPECT_STREQ(input.name, "Video Test");
	// The colour space in the last field is compared only where the format is accepted.
	struct Case { const char* what; media_type type; color_space space; status_t expected; color_space after; };
	const Case cases[] = {
		{"wildcard colour space", B_MEDIA_RAW_VIDEO, B_NO_COLOR_SPACE, B_OK, B_RGB32},
		{"RGB32", B_MEDIA_RAW_VIDEO, B_RGB32, B_OK, B_RGB32},
		{"GRAY8", B_MEDIA_RAW_VIDEO, B_GRAY8, B_OK, B_GRAY8},
		{"RGB16", B_MEDIA_RAW_VIDEO, B_RGB16, B_OK, B_RGB16},
		{"RGB15", B_MEDIA_RAW_VIDEO, B_RGB15, B_OK, B_RGB15},
		{"RGB24", B_MEDIA_RAW_VIDEO, B_RGB24, B_MEDIA_BAD_FORMAT, B_RGB24},
		{"no type", B_MEDIA_NO_TYPE, B_RGB32, B_OK, B_RGB32},
		{"encoded", B_MEDIA_ENCODED_VIDEO, B_RGB32, B_MEDIA_BAD_FORMAT, B_RGB32},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		// Built anew for each case, since AcceptFormat writes into it: the wildcard colour space
		// comes back as B_RGB32, and a missing type as raw video.
		media_format format = raw_rgb32_format(320, 240, 29.97f);
		format.type = c.type;
		format.u.raw_video.display.format = c.space;
		EXPECT_EQ(writer->AcceptFormat(input.destination, &format), c.expected);
		if (c.expected == B_OK) {
			EXPECT_EQ(format.type, B_MEDIA_RAW_VIDEO);
			EXPECT_EQ(format.u.raw_video.display.format, c.after);
		}
	}
	media_format format = raw_rgb32_format(320, 240, 29.97f);
	// The right destination but for its id, which shows that the id is compared too.
	media_destination wrong = input.destination;
	wrong.id = 5;
	EXPECT_EQ(writer->AcceptFormat(wrong, &format), B_MEDIA_BAD_DESTINATION);
	// A cookie of 1 stands past the first input, and there is no second one.
	int32 cookie = 1;
	media_input next;
	EXPECT_EQ(writer->GetNextInput(&cookie, &next), B_MEDIA_BAD_DESTINATION);
	bigtime_t latency = 0;
	media_node_id source = -1;
	EXPECT_EQ(writer->GetLatencyFor(input.destination, &latency, &source), B_OK);
	// In microseconds: the writer declares 20 ms.
	EXPECT_EQ(latency, 20000);
}

TEST(DiskWriterNode, SetRefReportsAFileOrTrackThatCannotBeCreated)
{
	std::vector<std::string> alerts;
	// The hook collects alerts as text instead of showing them. It refers to the local list, so
	// the previous hook has to be back before this test returns.
	MediaAlertHook previous = set_media_alert_hook([&](const char* title, const char* text, const char* button) {
		alerts.push_back(std::string(title) + "|" + text + "|" + button);
	});
	{
		auto writer = make_writer();
		bigtime_t duration = -1;
		entry_ref nowhere(testsupport::scratch_path("no-folder/out.mp4").c_str());
		// A missing folder is reported by the status alone; no alert is raised.
		EXPECT_EQ(roster()->SetRefFor(writer->Node(), nowhere, true, &duration), B_ENTRY_NOT_FOUND);
		EXPECT_TRUE(alerts.empty());
	}
	{
		// WebM cannot carry H.264: the file is made, the track is not.
		auto writer = make_writer("webm", "libx264");
		entry_ref ref(testsupport::scratch_path("no-track.webm").c_str());
		bigtime_t duration;
		EXPECT_NE(roster()->SetRefFor(writer->Node(), ref, true, &duration), B_OK);
		ASSERT_EQ(alerts.size(), 1u);
		EXPECT_EQ(alerts[0], "Alert!|N'a pas pu creer la piste video!|OK");
	}
	{
		auto writer = make_writer();
		entry_ref ref(testsupport::scratch_path("fine.mp4").c_str());
		bigtime_t duration;
		EXPECT_EQ(roster()->SetRefFor(writer->Node(), ref, true, &duration), B_OK);
		entry_ref back;
		char mime[256];
		// The writer gives back the file it was set to, with the MIME type of its format.
		EXPECT_EQ(writer->GetRef(&back, mime), B_OK);
		EXPECT_EQ(back, ref);
		EXPECT_STREQ(mime, "video/mp4");
	}
	// Still the one alert of the WebM case: a file that opens raises none.
	EXPECT_EQ(alerts.size(), 1u);
	set_media_alert_hook(previous);
}

// A whole render of one clip: reader -> writer, both offline, rolled over
// two seconds; the file is checked with ffprobe and with our reader.
// In B_RGB32, and in 4:2:0 planes lent to the encoder as they are: the
// reader goes first, while the encoder may still hold some of its buffers.
TEST(DiskWriterNode, WritesARenderThatOtherPlayersOpen)
{
	// 75 frames at 25 per second last 3 seconds, so the clip does not run out during the 2 seconds
	// rolled.
	ClipSpec recipe;
	recipe.width = 640;
	recipe.height = 480;
	recipe.fps = 25;
	recipe.frames = 75;
	std::string clip = testsupport::make_clip("render-source.mp4", recipe);
	ASSERT_FALSE(clip.empty());
	for (color_space space : {B_RGB32, B_YCbCr420}) {
		SCOPED_TRACE(space == B_RGB32 ? "B_RGB32" : "B_YCbCr420");
		std::string out = testsupport::scratch_path(space == B_RGB32 ? "render.mp4" : "render-planar.mp4");
		// Declared outside the block, so the messages can still be counted once both nodes are
		// gone. The movie itself is probed only after that block has destroyed the writer.
		DiagCapture diag;
		{
			auto writer = make_writer();
			auto reader = std::make_unique<FileReader>(clip.c_str(), clip.c_str(), 0);
			ASSERT_EQ(reader->InitCheck(), B_OK);
			bigtime_t duration;
			ASSERT_EQ(roster()->SetRefFor(writer->Node(), entry_ref(out.c_str()), true, &duration), B_OK);
			roster()->SetRunModeNode(writer->Node(), BMediaNode::B_OFFLINE);
			roster()->SetRunModeNode(reader->Node(), BMediaNode::B_OFFLINE);
			media_output output;
			int32 count;
			roster()->GetFreeOutputsFor(reader->Node(), &output, 1, &count, B_MEDIA_RAW_VIDEO);
			media_format format = output.format;
			// The planar pass asks for 320 x 240 with 320 bytes a row, which is one byte for each
			// pixel of the brightness plane.
			if (space == B_YCbCr420) {
				format.u.raw_video.display.format = B_YCbCr420;
				format.u.raw_video.display.line_width = 320;
				format.u.raw_video.display.line_count = 240;
				format.u.raw_video.display.bytes_per_row = 320;
			}
			media_output o;
			media_input i;
			ASSERT_EQ(roster()->Connect(output.source, input_of(writer.get()).destination, &format, &o, &i), B_OK);
			EXPECT_EQ(format.u.raw_video.display.format, space);
			// Connecting makes the writer set up its own group of three buffers.
			EXPECT_EQ(diag.Count("DiskWriter::CreateBuffers - SUCCESSFUL ADD BUFFER TO GROUP"), 3);
			// The writer is rolled before the reader: a buffer that reaches a stopped writer is
			// recycled unwritten, and the start of the movie would be lost.
			ASSERT_EQ(roster()->RollNode(writer->Node(), 0, 2000000), B_OK);
			ASSERT_EQ(roster()->RollNode(reader->Node(), 0, 2000000, 0), B_OK);
			// Neither node is stopped by hand; the writer has to stop by itself at the end of its
			// roll.
			ASSERT_TRUE(wait_until([&] { return writer->RunState() == BMediaEventLooper::B_STOPPED; }));
			reader.reset();
		}
		int written = diag.Count("Buffer written successfully");
		EXPECT_EQ(diag.Count("Problem while writing buffer"), 0);
		// 2 seconds at 29.97 frames per second are 59.94 frames, so 60, with one of tolerance at
		// the edges.
		EXPECT_NEAR(written, 60, 1);
		testsupport::ProbeInfo probe = testsupport::probe_video(out);
		ASSERT_TRUE(probe.ok);
		EXPECT_EQ(probe.codec, "h264");
		EXPECT_EQ(probe.width, 320);
		EXPECT_EQ(probe.height, 240);
		EXPECT_EQ(probe.frames, written);
		EXPECT_NEAR(probe.duration, written / 29.97, 0.05);
		int64 length = 0;
		EXPECT_EQ(MediaDuration(entry_ref(out.c_str()), &length), B_OK);
		// The tolerance of 40000 microseconds is a little more than one frame, which lasts about
		// 33367.
		EXPECT_NEAR(double(length), written / 29.97 * 1e6, 40000);

		// The frames show the clip at its own speed, scaled to 320 x 240.
		entry_ref ref(out.c_str());
		BMediaFile file(&ref);
		BMediaTrack* track = file.TrackAt(0);
		ASSERT_NE(track, nullptr);
		media_format decoded;
		ASSERT_EQ(track->DecodedFormat(&decoded), B_OK);
		std::vector<uint32> frame(320 * 240);
		for (int64 k = 0; k < written; k++) {
			int64 n;
			ASSERT_EQ(track->ReadFrames(frame.data(), &n), B_OK);
			// Movie frame k stands at k / 29.97 seconds and must show what the clip shows then.
			// Frame 30, for instance, is at about 1.001 s, which is clip frame 25.
			EXPECT_EQ(read_frame_number(frame.data(), 320, 240), frame_shown_at(bigtime_t(k * 1000000.0 / 29.97), 25)) << k;
		}
	}
}

// A writer connected to a source that sends only what a test tells it to, each frame with a
// number, a time stamp and, if wanted, a byte count. FFV1 in Matroska is the default: it is
// lossless, so pixels can be compared exactly.
struct Fed {
	std::unique_ptr<DiskWriter> writer;
	std::unique_ptr<FrameSource> source;
	std::string path;

	Fed(const char* name, uint32 width, uint32 height, const char* format = "matroska", const char* codec = "ffv1")
		: writer(make_writer(format, codec)), source(new FrameSource("FrameSource", width, height, {.buffers = 4, .use_consumer_group = true}))
	{
		path = testsupport::scratch_path(name);
		bigtime_t duration;
		// The file is set before the connection is made, in the same order as in the render test.
		// Offline mode lets the writer follow the stamps of the frames instead of a clock.
		roster()->SetRefFor(writer->Node(), entry_ref(path.c_str()), true, &duration);
		roster()->SetRunModeNode(writer->Node(), BMediaNode::B_OFFLINE);
		media_format f = source->Output().format;
		media_output o;
		media_input i;
		roster()->Connect(source->Output().source, input_of(writer.get()).destination, &f, &o, &i);
	}
	// Destroys the writer while the source still exists. Tests call it before reading the movie
	// back, so that no open writer is left on the file.
	void Close()
	{
		writer.reset();
		source.reset();
	}
};

TEST(DiskWriterNode, FramesOfOtherSizesAreScaledAndShortOnesRefused)
{
	DiagCapture diag;
	Fed fed("scaled.mkv", 160, 60);
	// Sending waits until the source has taken over the writer's buffers.
	ASSERT_TRUE(wait_until([&] { return fed.source->UsesConsumerBuffers(); }));
	ASSERT_EQ(roster()->StartNode(fed.writer->Node(), 0), B_OK);
	fed.source->Send(1, 10000);
	// A whole frame is 160 * 60 * 4 = 38400 bytes; 38396 is one pixel short.
	fed.source->Send(2, 20000, 160 * 60 * 4 - 4);  // a byte count short of the frame
	fed.source->Send(3, 30000);
	ASSERT_TRUE(diag.WaitFor("DiskWriter::WriteBuffer", 3));
	// The message awaited above comes before the outcome is known, so this waits for three
	// outcomes, good or bad.
	ASSERT_TRUE(wait_until([&] {
		return diag.Count("Buffer written successfully") + diag.Count("Problem while writing buffer") >= 3; }));
	EXPECT_EQ(diag.Count("Buffer written successfully"), 2);
	// The refused frame does not end the writing: frame 3 after it is still written.
	EXPECT_EQ(diag.Count("Problem while writing buffer"), 1);
	fed.Close();

	entry_ref ref(fed.path.c_str());
	BMediaFile file(&ref);
	BMediaTrack* track = file.TrackAt(0);
	ASSERT_NE(track, nullptr);
	media_format decoded;
	ASSERT_EQ(track->DecodedFormat(&decoded), B_OK);
	EXPECT_EQ(decoded.u.raw_video.display.line_width, 320u);
	EXPECT_EQ(decoded.u.raw_video.display.line_count, 240u);
	std::vector<uint32> frame(320 * 240);
	int64 n;
	ASSERT_EQ(track->ReadFrames(frame.data(), &n), B_OK);
	// 160 x 60 fills 320 x 120 in the middle; black above and below (the
	// movie's pictures are opaque: the fourth byte reads back as 0xff).
	EXPECT_EQ(frame[0], 0xff000000u);
	// The very last pixel, at index 76799, lies in the lower black band.
	EXPECT_EQ(frame[239 * 320 + 319], 0xff000000u);
	// The scale is the smaller of 320 / 160 = 2 and 240 / 60 = 4, so the picture is 120 rows high
	// with (240 - 120) / 2 = 60 black rows above it. The offset skips those rows.
	EXPECT_EQ(read_frame_number(frame.data() + 60 * 320, 320, 120), 1);
	ASSERT_EQ(track->ReadFrames(frame.data(), &n), B_OK);
	EXPECT_EQ(read_frame_number(frame.data() + 60 * 320, 320, 120), 3);
	// Two pictures in all: the refused frame left no gap or black picture behind.
	EXPECT_EQ(track->ReadFrames(frame.data(), &n), B_LAST_BUFFER_ERROR);
}

// A frame stamped at or before the start belongs to an earlier roll.
TEST(DiskWriterNode, FramesFromBeforeTheStartAreNotWritten)
{
	DiagCapture diag;
	Fed fed("stale.mkv", 320, 240);
	ASSERT_TRUE(wait_until([&] { return fed.source->UsesConsumerBuffers(); }));
	// With the start at 50000, the stamps 10000 and 50000 are too old, the second by being equal;
	// 60000 and 70000 are written.
	ASSERT_EQ(roster()->StartNode(fed.writer->Node(), 50000), B_OK);
	fed.source->Send(7, 10000);
	fed.source->Send(8, 50000);
	fed.source->Send(1, 60000);
	fed.source->Send(2, 70000);
	// All four frames are handled, the two stale ones included, so none of them is merely still on
	// its way when the writes are counted.
	ASSERT_TRUE(diag.WaitFor("HANDLE BUFFER", 4));
	ASSERT_TRUE(wait_until([&] { return diag.Count("Buffer written successfully") >= 2; }));
	fed.Close();
	EXPECT_EQ(diag.Count("Buffer written successfully"), 2);
	entry_ref ref(fed.path.c_str());
	BMediaFile file(&ref);
	BMediaTrack* track = file.TrackAt(0);
	ASSERT_NE(track, nullptr);
	media_format decoded;
	ASSERT_EQ(track->DecodedFormat(&decoded), B_OK);
	std::vector<uint32> frame(320 * 240);
	int64 n;
	// The numbers show which frames were kept: 7 and 8 do not appear, and the movie begins with 1.
	for (int64 expected : {1, 2}) {
		ASSERT_EQ(track->ReadFrames(frame.data(), &n), B_OK);
		EXPECT_EQ(read_frame_number(frame.data(), 320, 240), expected);
	}
	EXPECT_EQ(track->ReadFrames(frame.data(), &n), B_LAST_BUFFER_ERROR);
}

TEST(DiskWriterNode, BuffersWhileStoppedAreRecycledUnwritten)
{
	DiagCapture diag;
	Fed fed("stopped.mkv", 320, 240);
	// No StartNode has been called, so the writer is connected but stopped.
	fed.source->Send(0, 0);
	fed.source->Send(1, 1000);
	ASSERT_TRUE(diag.WaitFor(" received", 2));
	// Nothing signals that a write did not happen, so a wrong one is given 50 ms to show itself.
	std::this_thread::sleep_for(std::chrono::milliseconds(50));
	EXPECT_EQ(diag.Count("DiskWriter::WriteBuffer"), 0);
	EXPECT_EQ(diag.Count("HANDLE BUFFER"), 0);
}

TEST(DiskWriterNode, StopWithALaterStartQueuedKeepsRunning)
{
	Fed fed("restart.mkv", 320, 240);
	DiskWriter* writer = fed.writer.get();
	ASSERT_EQ(roster()->StartNode(writer->Node(), 0), B_OK);
	// The stop at 1000 comes due while the start at 5000 is already queued or about to be, and
	// must not end the run.
	ASSERT_EQ(roster()->StopNode(writer->Node(), 1000), B_OK);
	ASSERT_EQ(roster()->StartNode(writer->Node(), 5000), B_OK);
	// Offline time at 5000 means that both the stop and the second start are behind the writer;
	// the short sleep after it lets a late stop show.
	ASSERT_TRUE(wait_until([&] { return writer->OfflineTime() >= 5000; }));
	std::this_thread::sleep_for(std::chrono::milliseconds(30));
	EXPECT_EQ(writer->RunState(), BMediaEventLooper::B_STARTED);
	// Without a later start, a stop stops.
	ASSERT_EQ(roster()->StopNode(writer->Node(), 0, true), B_OK);
	EXPECT_TRUE(wait_until([&] { return writer->RunState() == BMediaEventLooper::B_STOPPED; }));
}

TEST(DiskWriterNode, PullsOneFrameAtATimeAndStopsAfterTheDataEnds)
{
	DiagCapture diag;
	Fed fed("pull.mkv", 320, 240);
	ASSERT_EQ(roster()->StartNode(fed.writer->Node(), 0), B_OK);
	// Before the producer announces data, frames are written but not pulled.
	fed.source->Send(0, 10000);
	ASSERT_TRUE(diag.WaitFor("No data available, don't request buffers", 1));
	// The frame was written, yet no other was asked for.
	EXPECT_EQ(fed.source->Requests(), 0);
	fed.source->SendStatus(B_DATA_AVAILABLE, 10000);
	// Once data is announced, each frame written leads to one request for the next. Frames are
	// sent singly and the count awaited in between, so a missing request shows at the frame that
	// caused it.
	fed.source->Send(1, 20000);
	ASSERT_TRUE(wait_until([&] { return fed.source->Requests() == 1; }));
	fed.source->Send(2, 30000);
	ASSERT_TRUE(wait_until([&] { return fed.source->Requests() == 2; }));
	EXPECT_EQ(fed.writer->RunState(), BMediaEventLooper::B_STARTED);
	// The end of data does not stop the writer at once: frame 3, stamped later, is still written,
	// and the stop follows.
	fed.source->SendStatus(B_DATA_NOT_AVAILABLE, 30000);
	fed.source->Send(3, 40000);
	EXPECT_TRUE(wait_until([&] { return fed.writer->RunState() == BMediaEventLooper::B_STOPPED; }));
	// Frames 0 to 3, including the one from before the announcement and the one after the end of
	// data.
	EXPECT_EQ(diag.Count("Buffer written successfully"), 4);
}

}  // namespace
