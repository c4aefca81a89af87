// The file reader node driven through the roster: opening, formats, offline
// production and its stamps, data status, the in-point, the rate of the
// output, black past the end, real-time production, the path parameter.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <thread>

#include "media/FileReader.h"
#include "platform/media/MediaRoster.h"
#include "platform/media/TimeSource.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/FrameSink.h"
#include "tests/support/TestSupport.h"

using test_nodes::DiagCapture;
using test_nodes::FrameSink;
using test_nodes::pull_sink;
using test_nodes::received_frame;

namespace {

// Drives a FileReader into a FrameSink and checks the frames and status messages the sink
// collects. clip() makes movies whose pictures carry their own frame number, which comes back as
// received_frame::number, so a test can tell which clip frame was shown at each tick. Chain
// connects both nodes in offline mode, where the start brings one frame and each pull one more, so
// a test waits for one frame more than its pulls. Other tests call the reader directly or run it
// in real time.
BMediaRoster* roster()
{
	return BMediaRoster::Roster();
}

// The defaults give small pictures in FFV1, which is lossless, so the numbers in them survive
// encoding.
std::string clip(const char* name, double fps, int64 frames, int32 width = 64, int32 height = 48,
	const char* codec = "ffv1", const char* format = "nut")
{
	ClipSpec recipe;
	recipe.width = width;
	recipe.height = height;
	recipe.fps = fps;
	recipe.frames = frames;
	recipe.codec = codec;
	recipe.format = format;
	return testsupport::make_clip(name, recipe);
}

// Lists free outputs only. After a connection it no longer finds the reader's output, and
// GetConnectedOutputsFor is needed instead.
media_output output_of(BMediaNode* node)
{
	media_output output;
	int32 count = 0;
	roster()->GetFreeOutputsFor(node->Node(), &output, 1, &count, B_MEDIA_RAW_VIDEO);
	return output;
}

// A reader connected to a pulling consumer, both offline.
struct Chain {
	std::unique_ptr<FileReader> reader;
	std::unique_ptr<FrameSink> consumer;
	media_format format;
	status_t connected = B_ERROR;

	// Proposes the reader's own format, or `proposal`.
	Chain(const std::string& path, int64 pulls, const media_format* proposal = nullptr)
		: reader(new FileReader(path.c_str(), path.c_str(), 0)), consumer(new FrameSink(pull_sink(pulls)))
	{
		// `connected` keeps its B_ERROR here, so a test that asserts on it also catches a clip
		// that did not open.
		if (reader->InitCheck() != B_OK)
			return;
		roster()->SetRunModeNode(reader->Node(), BMediaNode::B_OFFLINE);
		roster()->SetRunModeNode(consumer->Node(), BMediaNode::B_OFFLINE);
		media_output output = output_of(reader.get());
		media_input input = consumer->Input();
		// Connect works on this member, so afterwards it holds the agreed format: the reader
		// advertises a rate of 0, and a test finds 29.97 here.
		format = proposal != nullptr ? *proposal : output.format;
		media_output outOutput;
		media_input outInput;
		connected = roster()->Connect(output.source, input.destination, &format, &outOutput, &outInput);
	}
	~Chain()
	{
		// The reader goes first: it disconnects itself.
		reader.reset();
		consumer.reset();
	}
};

TEST(FileReaderNode, AClipThatCannotBeOpenedIsReportedNotFatal)
{
	std::string garbage = testsupport::write_file("not-a-movie.mp4", "no movie here, only words", 25);
	std::string sound = testsupport::scratch_path("sound.wav");
	// A valid file that has sound but no picture, so it gets past the opening and fails for want
	// of a video track.
	ASSERT_EQ(testsupport::run_quiet("ffmpeg -y -v error -f lavfi -i sine=duration=0.5 '" + sound + "'"), 0);
	struct Case { const char* what; std::string path; status_t expected; };
	const Case cases[] = {
		{"missing", testsupport::scratch_path("gone.mp4"), B_ENTRY_NOT_FOUND},
		{"garbage", garbage, B_MEDIA_UNSUPPORTED_FILE},
		{"sound only", sound, B_MEDIA_BAD_FORMAT},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		DiagCapture diag;
		FileReader reader(c.path.c_str(), c.path.c_str(), 0);
		EXPECT_EQ(reader.InitCheck(), c.expected);
		std::string text = diag.Text();
		// The path has to appear exactly once, so a failed open is reported neither twice nor
		// silently.
		EXPECT_EQ(diag.Count(c.path), 1) << text;
		EXPECT_NE(text.find(strerror_status(c.expected)), std::string::npos) << text;
		// It produces nothing: it cannot be connected.
		FrameSink consumer(pull_sink(0));
		media_output output = output_of(&reader);
		media_input input = consumer.Input();
		media_format format;
		media_output o;
		media_input i;
		EXPECT_NE(roster()->Connect(output.source, input.destination, &format, &o, &i), B_OK);
	}
}

TEST(FileReaderNode, AdvertisesTheClipSizeAndConnectsAt2997)
{
	std::string path = clip("advertise.nut", 25, 5, 96, 40);
	FileReader reader(path.c_str(), path.c_str(), 0);
	ASSERT_EQ(reader.InitCheck(), B_OK);
	media_output output = output_of(&reader);
	EXPECT_EQ(output.format.type, B_MEDIA_RAW_VIDEO);
	EXPECT_EQ(output.format.u.raw_video.display.format, B_RGB32);
	EXPECT_EQ(output.format.u.raw_video.display.line_width, 96u);
	EXPECT_EQ(output.format.u.raw_video.display.line_count, 40u);
	// A rate of 0 leaves the rate open; the connection settles it.
	EXPECT_EQ(output.format.u.raw_video.field_rate, 0.0f);
	EXPECT_EQ(output.format.u.raw_video.interlace, 1u);
	// The path also serves as the node's name, cut to leave room for the terminating zero.
	EXPECT_EQ(std::string(output.name), path.substr(0, B_MEDIA_NAME_LENGTH - 1));  // the node's name

	media_output next;
	// The reader has a single output, at cookie 0, so cookie 1 is out of range.
	int32 cookie = 1;
	EXPECT_EQ(reader.GetNextOutput(&cookie, &next), B_BAD_INDEX);
	media_format suggestion;
	EXPECT_EQ(reader.FormatSuggestionRequested(B_MEDIA_ENCODED_VIDEO, 0, &suggestion), B_OK);
	EXPECT_EQ(suggestion.u.raw_video.display.line_width, 96u);
	EXPECT_EQ(reader.FormatSuggestionRequested(B_MEDIA_RAW_AUDIO, 0, &suggestion), B_MEDIA_BAD_FORMAT);

	// A wildcard proposal is filled with 320 x 240 at 29.97.
	media_format wildcard;
	// Only the type is set, so size and rate are left for the reader to fill in. It takes its
	// fixed defaults here, not the clip's 96 x 40.
	wildcard.type = B_MEDIA_RAW_VIDEO;
	media_source source;
	char name[B_MEDIA_NAME_LENGTH];
	FrameSink consumer(pull_sink(0));
	ASSERT_EQ(reader.PrepareToConnect(output.source, consumer.Input().destination, &wildcard, &source, name), B_OK);
	EXPECT_EQ(wildcard.u.raw_video.display.line_width, 320u);
	EXPECT_EQ(wildcard.u.raw_video.display.line_count, 240u);
	EXPECT_FLOAT_EQ(wildcard.u.raw_video.field_rate, 29.97f);
	// The first PrepareToConnect has reserved the output, so the second is refused for that and
	// not for its colour space.
	media_format other = output.format;
	other.u.raw_video.display.format = B_RGB16;
	EXPECT_EQ(reader.PrepareToConnect(output.source, consumer.Input().destination, &other, &source, name),
		B_MEDIA_ALREADY_CONNECTED);
	// An error status tells the reader that the connection did not come about, which ends the
	// reservation made above.
	reader.Connect(B_ERROR, output.source, consumer.Input().destination, wildcard, name);
}

TEST(FileReaderNode, OfflineStampsFollowTheStartTimeAndFrameCounter)
{
	std::string path = clip("stamps.nut", 25, 50);
	// Nine pulls and the frame of the start make the ten frames awaited below.
	Chain chain(path, 9);
	ASSERT_EQ(chain.connected, B_OK);
	EXPECT_FLOAT_EQ(chain.format.u.raw_video.field_rate, 29.97f);
	const bigtime_t t = 1000000;
	ASSERT_EQ(roster()->StartNode(chain.reader->Node(), t), B_OK);
	ASSERT_TRUE(chain.consumer->WaitFor(10));
	std::vector<received_frame> frames = chain.consumer->Frames();
	ASSERT_GE(frames.size(), 10u);
	for (size_t k = 0; k < 10; k++) {
		SCOPED_TRACE(k);
		// Stamps count from 1, so the first frame is stamped one frame duration after the start,
		// at 1033366. The picture inside it is still that of tick 0.
		EXPECT_EQ(frames[k].header.start_time, t + bigtime_t(double(k + 1) * (1000000.0 / 29.97)));
		EXPECT_EQ(frames[k].header.u.raw_video.field_sequence, uint32(k + 1));
		EXPECT_EQ(frames[k].header.size_used, 64u * 48u * 4u);
		EXPECT_EQ(frames[k].header.u.raw_video.line_count, 48u);
		// Ticks 0 and 1 both show clip frame 0, since 25 / 29.97 is below 1; tick 6 gives 5.005
		// and shows frame 5. The tiny addend keeps a quotient just under a whole number from being
		// cut to the one below.
		EXPECT_EQ(frames[k].number, int64(std::floor(k * 25 / 29.97 + 1e-9)));  // from the first frame on
	}
	std::vector<std::pair<int32, bigtime_t>> statuses = chain.consumer->Statuses();
	ASSERT_GE(statuses.size(), 1u);
	EXPECT_EQ(statuses[0].first, B_DATA_AVAILABLE);
	// The announcement carries the start time itself, not the stamp of the first frame.
	EXPECT_EQ(statuses[0].second, t);
}

TEST(FileReaderNode, StopSendsNoMoreDataAndALaterStartBeginsAgain)
{
	std::string path = clip("restart.nut", 25, 50);
	Chain chain(path, 2);
	ASSERT_EQ(chain.connected, B_OK);
	DiagCapture diag;
	ASSERT_EQ(roster()->StartNode(chain.reader->Node(), 0), B_OK);
	ASSERT_TRUE(chain.consumer->WaitFor(3));
	ASSERT_EQ(roster()->StopNode(chain.reader->Node(), 0, true), B_OK);
	ASSERT_TRUE(diag.WaitFor("HandleStop: Node isn't running", 1));
	// The status message may arrive after the diagnostic line, so poll for it for up to a second.
	for (int i = 0; i < 100 && chain.consumer->Statuses().size() < 2; i++)
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	std::vector<std::pair<int32, bigtime_t>> statuses = chain.consumer->Statuses();
	ASSERT_EQ(statuses.size(), 2u);
	EXPECT_EQ(statuses[1].first, B_DATA_NOT_AVAILABLE);

	// One more pull and the frame of the new start bring the total from three to five, so
	// frames[3] is the first after the restart.
	chain.consumer->SetPulls(1);
	ASSERT_EQ(roster()->StartNode(chain.reader->Node(), 5000000), B_OK);
	ASSERT_TRUE(chain.consumer->WaitFor(5));
	std::vector<received_frame> frames = chain.consumer->Frames();
	// The counter and the stamps begin again with each start, here at 1 and 5033366, but the
	// position in the clip does not.
	EXPECT_EQ(frames[3].header.u.raw_video.field_sequence, 1u);
	EXPECT_EQ(frames[3].header.start_time, 5000000 + bigtime_t(1000000.0 / 29.97));
	// The clip goes on where it was.
	EXPECT_EQ(frames[3].number, frames[2].number + 1);
}

TEST(FileReaderNode, StartBeforeConnectingSendsNothing)
{
	std::string path = clip("unconnected.nut", 25, 5);
	FileReader reader(path.c_str(), path.c_str(), 0);
	ASSERT_EQ(reader.InitCheck(), B_OK);
	roster()->SetRunModeNode(reader.Node(), BMediaNode::B_OFFLINE);
	ASSERT_EQ(roster()->StartNode(reader.Node(), 0), B_OK);
	// The start is handled asynchronously; allow it up to half a second.
	for (int i = 0; i < 100 && reader.RunState() != BMediaEventLooper::B_STARTED; i++)
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	EXPECT_EQ(reader.RunState(), BMediaEventLooper::B_STARTED);
	EXPECT_EQ(reader.SendAdditionalBuffer(), B_ERROR);
}

// 25, 30, 50 and 23.976 fps clips of 4 seconds fill 4 seconds of the
// 29.97 output, each tick showing the frame of its time; then black.
class ReaderRate : public testing::TestWithParam<double> {};

TEST_P(ReaderRate, ClipPlaysAtItsOwnSpeedThenBlack)
{
	double fps = GetParam();
	// Rounded, because 23.976 fps for 4 seconds gives 95.904 frames.
	int64 frames = int64(std::lround(fps * 4));
	// The rate is part of the name, so the instances do not share one clip file.
	std::string path = clip(("speed-" + std::to_string(int(fps * 1000)) + ".nut").c_str(), fps, frames);
	// The clip ends near tick 120, which leaves about ten ticks to show black.
	const int64 ticks = 130;  // 4.3 s of output
	Chain chain(path, ticks - 1);
	ASSERT_EQ(chain.connected, B_OK);
	ASSERT_EQ(roster()->StartNode(chain.reader->Node(), 0), B_OK);
	ASSERT_TRUE(chain.consumer->WaitFor(size_t(ticks)));
	std::vector<received_frame> got = chain.consumer->Frames();
	int64 pictures = 0;
	for (size_t k = 0; k < got.size(); k++) {
		// The clip time of tick k, counted from 0. Tick 60 lies at 2002002 microseconds, where a
		// 50 fps clip shows frame 100 and a 25 fps clip frame 50.
		bigtime_t media = bigtime_t(double(k) * (1000000.0 / 29.97));
		int64 expected = frame_shown_at(media, fps);
		if (expected < frames) {
			ASSERT_EQ(got[k].number, expected) << "tick " << k;
			pictures++;
		} else {
			ASSERT_TRUE(got[k].black) << "tick " << k;
		}
	}
	// 4 s of 29.97: 119 or 120 ticks show the clip.
	EXPECT_NEAR(double(pictures), 4 * 29.97, 1.0);
}

INSTANTIATE_TEST_SUITE_P(SourceRates, ReaderRate, testing::Values(25.0, 30.0, 50.0, 23.976));

TEST(FileReaderNode, ATenSecondClipAt25FillsTenSecondsOfOutput)
{
	std::string path = clip("ten-seconds.nut", 25, 250, 32, 16);
	// 310 frames cover about 10.3 seconds, so the output runs past the end of the clip and the
	// black frames must not be counted.
	Chain chain(path, 309);
	ASSERT_EQ(chain.connected, B_OK);
	ASSERT_EQ(roster()->StartNode(chain.reader->Node(), 0), B_OK);
	ASSERT_TRUE(chain.consumer->WaitFor(310));
	int64 pictures = 0;
	for (const received_frame& f : chain.consumer->Frames())
		pictures += f.black ? 0 : 1;
	EXPECT_NEAR(double(pictures), 299.7, 1.0);
}

TEST(FileReaderNode, RollFromAnInPointStartsOnTheFrameAtThatTime)
{
	// H.264 with one key frame: the in-point lies far from it.
	std::string path = clip("inpoint.mp4", 25, 100, 320, 240, "libx264", "mp4");
	Chain chain(path, 3);
	ASSERT_EQ(chain.connected, B_OK);
	// 1.52 seconds at 25 fps is exactly frame 38.
	const bigtime_t inPoint = 1520000;
	// The last argument is the place in the clip and the second the start on the output's clock.
	// They are independent: the first frame shows clip frame 38 but is stamped as the first after
	// 0.
	ASSERT_EQ(roster()->RollNode(chain.reader->Node(), 0, 10000000, inPoint), B_OK);
	ASSERT_TRUE(chain.consumer->WaitFor(4));
	std::vector<received_frame> frames = chain.consumer->Frames();
	EXPECT_EQ(frames[0].number, 38);
	for (size_t k = 1; k < 4; k++)
		EXPECT_EQ(frames[k].number, frame_shown_at(inPoint + bigtime_t(k * (1000000.0 / 29.97)), 25));
	EXPECT_EQ(frames[0].header.start_time, bigtime_t(1000000.0 / 29.97));
}

TEST(FileReaderNode, RealTimeProductionIsPacedAndStops)
{
	std::string path = clip("realtime.nut", 25, 100);
	FileReader reader(path.c_str(), path.c_str(), 0);
	// Without pulls, and with the run mode left alone, the frames come from the reader's own
	// timing and not from requests.
	FrameSink consumer(pull_sink(0));
	ASSERT_EQ(reader.InitCheck(), B_OK);
	media_output output = output_of(&reader);
	media_format format = output.format;
	media_output o;
	media_input i;
	ASSERT_EQ(roster()->Connect(output.source, consumer.Input().destination, &format, &o, &i), B_OK);
	// Starting 20 milliseconds ahead gives the event time to be queued before it is due.
	ASSERT_EQ(roster()->StartNode(reader.Node(), system_time() + 20000), B_OK);
	ASSERT_TRUE(consumer.WaitFor(6, 5));
	ASSERT_EQ(roster()->StopNode(reader.Node(), 0, true), B_OK);
	for (int n = 0; n < 100 && reader.RunState() != BMediaEventLooper::B_STOPPED; n++)
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	// Frames already under way may still arrive in this time. The count taken afterwards must then
	// hold for 200 milliseconds, about six frame durations.
	std::this_thread::sleep_for(std::chrono::milliseconds(100));
	size_t stoppedAt = consumer.Frames().size();
	std::this_thread::sleep_for(std::chrono::milliseconds(200));
	std::vector<received_frame> frames = consumer.Frames();
	EXPECT_EQ(frames.size(), stoppedAt);
	for (size_t k = 1; k < frames.size(); k++) {
		bigtime_t step = frames[k].header.start_time - frames[k - 1].header.start_time;
		// A whole number of frame durations (frames may be dropped when late).
		double ticks = double(step) / (1000000.0 / 29.97);
		// Stamps are cut to whole microseconds, which moves a step by far less than a thousandth
		// of a frame.
		EXPECT_NEAR(ticks, std::round(ticks), 0.001) << step;
		EXPECT_GE(std::round(ticks), 1.0);
		// Equal numbers are allowed: a 25 fps clip has to repeat frames to fill 29.97.
		EXPECT_GE(frames[k].number, frames[k - 1].number);
	}
	EXPECT_EQ(frames[0].header.time_source, reader.TimeSource()->ID());
}

TEST(FileReaderNode, PathParameter)
{
	std::string path = clip("param.nut", 25, 2);
	// The name differs from the path, so the value read back cannot have come from the node's
	// name.
	FileReader reader("reader", path.c_str(), 0);
	// The roster copies back the reported size: the path without its end.
	char value[512] = {};
	// Keeps the last zero of the array out of reach, so the value stays terminated although the
	// reported size leaves the terminator out.
	size_t size = sizeof(value) - 1;
	bigtime_t changed = 0;
	ASSERT_EQ(roster()->GetParameterValue(reader.Node(), 0, &changed, value, &size), B_OK);
	EXPECT_STREQ(value, path.c_str());
	EXPECT_EQ(size, path.size());
	size = sizeof(value) - 1;
	EXPECT_EQ(roster()->GetParameterValue(reader.Node(), 1, &changed, value, &size), B_BAD_VALUE);
	// A small buffer gets a cut, terminated copy.
	char small[5];
	// Asked of the reader itself, because the size reported is that of the whole path, more than
	// these five bytes, and the roster would copy that many back.
	size = sizeof(small);
	ASSERT_EQ(reader.GetParameterValue(0, &changed, small, &size), B_OK);
	EXPECT_EQ(strlen(small), 4u);
	// The call succeeds even when the text is cut; a size larger than the buffer is how a caller
	// can tell.
	EXPECT_EQ(size, path.size());

	const char* other = "/elsewhere/clip.mov";
	// The length includes the terminating zero. This sets the path the reader already has, under a
	// different change time than the next call.
	roster()->SetParameterValue(reader.Node(), 0, 777, path.c_str(), path.size() + 1);
	roster()->SetParameterValue(reader.Node(), 0, 888, other, strlen(other) + 1);
	// Cleared because the copy brings no terminator: the rest of a longer earlier path would stay
	// behind a shorter one.
	memset(value, 0, sizeof(value));
	size = sizeof(value) - 1;
	ASSERT_EQ(roster()->GetParameterValue(reader.Node(), 0, &changed, value, &size), B_OK);
	EXPECT_STREQ(value, other);
	EXPECT_EQ(changed, 888);  // the unchanged path before it changed nothing
	EXPECT_EQ(reader.InitCheck(), B_OK);  // setting the path does not reopen
}

}  // namespace

namespace {

TEST(FileReaderNode, FramesAreAlwaysOfTheConnectedSize)
{
	// A 64 x 48 clip whose connection changes to 96 x 48: every buffer holds
	// exactly the connected size, the picture fitted inside.
	std::string path = clip("resized.nut", 25, 10);
	Chain chain(path, 2);
	ASSERT_EQ(chain.connected, B_OK);
	media_format changed = raw_rgb32_format(96, 48, 29.97f);
	// The reader's output is connected by now, so output_of() finds no free one and the source it
	// returns is not the reader's.
	ASSERT_EQ(chain.reader->FormatChangeRequested(output_of(chain.reader.get()).source, media_destination::null,
		&changed, nullptr), B_MEDIA_BAD_SOURCE);
	media_output output;
	int32 count = 0;
	roster()->GetConnectedOutputsFor(chain.reader->Node(), &output, 1, &count);
	ASSERT_EQ(count, 1);
	// The same request with the connected source is accepted, and it comes before the start, so
	// even the first frame has the new size.
	ASSERT_EQ(chain.reader->FormatChangeRequested(output.source, output.destination, &changed, nullptr), B_OK);
	ASSERT_EQ(roster()->StartNode(chain.reader->Node(), 0), B_OK);
	ASSERT_TRUE(chain.consumer->WaitFor(3));
	for (const received_frame& f : chain.consumer->Frames()) {
		// That is 18432 bytes, where a frame of the clip's own size would take 12288.
		EXPECT_EQ(f.header.size_used, 96u * 48u * 4u);
		EXPECT_FALSE(f.black);
	}
}

// A proposal keeps the size and the rate it asks for (the track decodes
// straight to any size); what it leaves open is the clip's size and no rate.
struct ProposalCase {
	// The first fields fill the proposal, with 0 meaning open; the `got` fields are what the
	// reader must leave in it.
	uint32 width, height, bytesPerRow;
	float rate;
	color_space space;
	status_t status;
	uint32 gotWidth, gotHeight;
	float gotRate;
};

class ReaderProposal : public testing::TestWithParam<ProposalCase> {};

TEST_P(ReaderProposal, KeepsWhatItAsksFor)
{
	const ProposalCase& c = GetParam();
	std::string path = clip("proposal.nut", 25, 2, 64, 48);
	FileReader reader(path.c_str(), path.c_str(), 0);
	ASSERT_EQ(reader.InitCheck(), B_OK);
	media_format format;
	format.type = B_MEDIA_RAW_VIDEO;
	format.u.raw_video.field_rate = c.rate;
	format.u.raw_video.display.format = c.space;
	format.u.raw_video.display.line_width = c.width;
	format.u.raw_video.display.line_count = c.height;
	format.u.raw_video.display.bytes_per_row = c.bytesPerRow;
	ASSERT_EQ(reader.FormatProposal(output_of(&reader).source, &format), c.status);
	// Checked after a refusal too: the reader then puts the clip's own 64 x 48 in place of the
	// size that was asked for.
	EXPECT_EQ(format.u.raw_video.display.line_width, c.gotWidth);
	EXPECT_EQ(format.u.raw_video.display.line_count, c.gotHeight);
	EXPECT_FLOAT_EQ(format.u.raw_video.field_rate, c.gotRate);
	// Holds for every row, so a refused B_RGB16 is also replaced by the colour space the reader
	// does produce.
	EXPECT_EQ(format.u.raw_video.display.format, B_RGB32);
}

// Rows have to be packed at 4 bytes a pixel: 320 wide goes with 1280 bytes, while 32 wide needs
// 128 and is refused with 100. A row length of 0 leaves it open.
INSTANTIATE_TEST_SUITE_P(Proposals, ReaderProposal, testing::Values(
	ProposalCase{0, 0, 0, 0, B_NO_COLOR_SPACE, B_OK, 64, 48, 0},             // open: the clip's size
	ProposalCase{0, 0, 0, 29.97f, B_RGB32, B_OK, 64, 48, 29.97f},            // the chain's rate is kept
	ProposalCase{320, 240, 1280, 29.97f, B_RGB32, B_OK, 320, 240, 29.97f},   // and the output size
	ProposalCase{32, 24, 0, 25, B_NO_COLOR_SPACE, B_OK, 32, 24, 25},
	ProposalCase{32, 0, 0, 0, B_RGB32, B_MEDIA_BAD_FORMAT, 64, 48, 0},       // half a size
	ProposalCase{32, 24, 100, 0, B_RGB32, B_MEDIA_BAD_FORMAT, 64, 48, 0},    // rows with gaps
	ProposalCase{0, 0, 0, 0, B_RGB16, B_MEDIA_BAD_FORMAT, 64, 48, 0}));

TEST(FileReaderNode, ConnectedAtAnotherSizeDecodesStraightToIt)
{
	std::string path = clip("smaller.nut", 30, 10, 256, 192);
	// Half the clip's size in both directions, so a frame left undersized or unscaled would show
	// in size_used.
	media_format proposal = raw_rgb32_format(128, 96, 29.97f);
	Chain chain(path, 4, &proposal);
	ASSERT_EQ(chain.connected, B_OK);
	EXPECT_EQ(chain.format.u.raw_video.display.line_width, 128u);
	EXPECT_EQ(chain.format.u.raw_video.display.line_count, 96u);
	EXPECT_FLOAT_EQ(chain.format.u.raw_video.field_rate, 29.97f);
	ASSERT_EQ(roster()->StartNode(chain.reader->Node(), 0), B_OK);
	// Four pulls can bring a fifth frame, so the loop below takes however many have arrived and
	// counts them itself.
	ASSERT_TRUE(chain.consumer->WaitFor(4));
	int64 n = 0;
	for (const received_frame& f : chain.consumer->Frames()) {
		EXPECT_EQ(f.header.size_used, 128u * 96u * 4u);
		// At 29.97 the clip's 30 frames a second play at their own speed.
		EXPECT_EQ(f.number, int64(n * 30 / 29.97));
		n++;
	}
}

}  // namespace
