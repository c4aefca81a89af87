// kestrel-render's parts: each part is exactly those frames of the whole
// render, the join makes the whole movie again without encoding, and parts
// that do not make up the render are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "PartTimeline.h"
#include "RenderRun.h"

namespace {

namespace fs = std::filesystem;
using namespace part_timeline;

class PartRender : public ::testing::Test {
protected:
	static void SetUpTestSuite()
	{
		sFolder = TestFolder("parts");
		ASSERT_TRUE(WriteProject(sFolder));
		ASSERT_TRUE(WriteSoundProject(sFolder));
	}
	// Renders the plan's parts with `options`, named part-K.EXT.
	static std::vector<std::string> RenderParts(const std::string& ext, const std::string& options)
	{
		std::vector<std::string> names;
		for (int k = 0; k < 4; k++) {
			std::string name = "part-" + std::to_string(k) + "." + ext;
			RunResult run = RunRender("parts.kestrel --part " + std::to_string(k) + "/4 -o " + name
				+ " " + options, sFolder);
			EXPECT_EQ(run.status, 0) << run.err;
			names.push_back(name);
		}
		return names;
	}
	static std::string Join(const std::vector<std::string>& names)
	{
		std::string text;
		for (const std::string& name : names)
			text += name + " ";
		return text;
	}
	static std::string sFolder;
};

std::string PartRender::sFolder;

TEST_F(PartRender, PlanEdgesFallInsideTheEffects)
{
	RunResult run = RunRender("parts.kestrel --plan 4", sFolder);
	ASSERT_EQ(run.status, 0) << run.err;
	EXPECT_EQ(run.out, "0:63\n63:125\n125:188\n188:250\n");
	run = RunRender("parts.kestrel --plan 4 --json", sFolder);
	ASSERT_EQ(run.status, 0) << run.err;
	EXPECT_EQ(run.out, R"({"frames": 250, "rate": "25/1", "parts": [{"first": 0, "end": 63}, )"
		R"({"first": 63, "end": 125}, {"first": 125, "end": 188}, {"first": 188, "end": 250}]})" "\n");
	run = RunRender("parts.kestrel --part 10/11 -o x.mkv", sFolder);
	EXPECT_EQ(run.status, 2);
	EXPECT_NE(run.err.find("does not exist"), std::string::npos) << run.err;
	run = RunRender("parts.kestrel --frames 200:251 -o x.mkv", sFolder);
	EXPECT_EQ(run.status, 2);
	EXPECT_NE(run.err.find("250 frames"), std::string::npos) << run.err;
}

// Losslessly, the joined parts decode to the whole render's pictures, also
// where a part begins inside the Blur, the Motion Blur and the Cross Fader,
// and for edges chosen anywhere.
TEST_F(PartRender, LosslessJoinEqualsTheWholeRender)
{
	RunResult run = RunRender("parts.kestrel -o whole.mkv", sFolder);
	ASSERT_EQ(run.status, 0) << run.err;
	std::vector<std::string> whole = FrameSums(sFolder + "/whole.mkv");
	ASSERT_EQ(whole.size(), 250u);

	std::vector<std::string> parts = RenderParts("mkv", "");
	EXPECT_EQ(FrameSums(sFolder + "/part-1.mkv"),
		std::vector<std::string>(whole.begin() + 63, whole.begin() + 125));
	// Given out of order: the parts' own frame ranges place them.
	std::reverse(parts.begin(), parts.end());
	run = RunRender("parts.kestrel --join " + Join(parts) + "-o joined.mkv", sFolder);
	ASSERT_EQ(run.status, 0) << run.err;
	EXPECT_NE(run.out.find("joined 4 parts: 250 frames"), std::string::npos) << run.out;
	EXPECT_EQ(FrameSums(sFolder + "/joined.mkv"), whole);

	// Edges one frame into the Motion Blur and the Cross Fader, and a part of one frame.
	std::vector<std::string> spans = {"0:91", "91:175", "175:176", "176:250"};
	std::vector<std::string> names;
	for (const std::string& span : spans) {
		names.push_back("span-" + span.substr(0, span.find(':')) + ".mkv");
		run = RunRender("parts.kestrel --frames " + span + " -o " + names.back(), sFolder);
		ASSERT_EQ(run.status, 0) << run.err;
	}
	run = RunRender("parts.kestrel --join " + Join(names) + "-o spans.mkv", sFolder);
	ASSERT_EQ(run.status, 0) << run.err;
	EXPECT_EQ(FrameSums(sFolder + "/spans.mkv"), whole);
}

// In H.264 MPEG-4 (B frames, decode times before show times): the exact
// frame count, a strict decode without error, show times one frame apart
// across the joins; a part rendered again with fixed threads is the same file.
TEST_F(PartRender, H264JoinIsContinuous)
{
	const std::string options = "--video-codec libx264 --encoder-threads 2";
	std::vector<std::string> parts = RenderParts("mp4", options);
	RunResult run = RunRender("parts.kestrel --join " + Join(parts) + "-o joined.mp4 " + options,
		sFolder);
	ASSERT_EQ(run.status, 0) << run.err;
	EXPECT_EQ(StrictDecodeErrors(sFolder + "/joined.mp4"), "");
	EXPECT_EQ(FrameSums(sFolder + "/joined.mp4").size(), 250u);
	std::vector<long long> times = ShowTimes(sFolder + "/joined.mp4");
	ASSERT_EQ(times.size(), 250u);
	std::sort(times.begin(), times.end());
	long long step = times[1] - times[0];
	EXPECT_GT(step, 0);
	for (size_t i = 0; i < times.size(); i++)
		EXPECT_EQ(times[i], times[0] + step * (long long)i) << "frame " << i;

	run = RunRender("parts.kestrel --part 2/4 -o again.mp4 " + options, sFolder);
	ASSERT_EQ(run.status, 0) << run.err;
	EXPECT_EQ(slurp(sFolder + "/again.mp4"), slurp(sFolder + "/part-2.mp4"));
}

// With sound: the parts are video only, and the join mixes and encodes the
// timeline's sound once: it decodes to the whole render's samples.
TEST_F(PartRender, JoinEncodesTheWholeSoundOnce)
{
	RunResult run = RunRender("sound.kestrel -o whole.mp4 --encoder-threads 2", sFolder);
	ASSERT_EQ(run.status, 0) << run.err;
	std::vector<std::string> parts;
	for (int k = 0; k < 4; k++) {
		parts.push_back("sound-" + std::to_string(k) + ".mp4");
		run = RunRender("sound.kestrel --part " + std::to_string(k) + "/4 -o " + parts.back()
			+ " --encoder-threads 2", sFolder);
		ASSERT_EQ(run.status, 0) << run.err;
		EXPECT_EQ(StreamKinds(sFolder + "/" + parts.back()), "video\n");
	}
	run = RunRender("sound.kestrel --join " + Join(parts) + "-o joined.mp4", sFolder);
	ASSERT_EQ(run.status, 0) << run.err;
	EXPECT_EQ(StreamKinds(sFolder + "/joined.mp4"), "video\naudio\n");
	EXPECT_EQ(StrictDecodeErrors(sFolder + "/joined.mp4"), "");
	EXPECT_EQ(FrameSums(sFolder + "/joined.mp4").size(), 250u);
	std::string sound = SoundSum(sFolder + "/whole.mp4");
	EXPECT_NE(sound, "");
	EXPECT_EQ(SoundSum(sFolder + "/joined.mp4"), sound);
}

// Parts that do not make up the render: each refusal names the part and
// leaves the output as it was.
TEST_F(PartRender, JoinRefusals)
{
	std::vector<std::string> p = RenderParts("mkv", "");
	RunResult run = RunRender("parts.kestrel --part 1/4 -o other.mkv --video-codec mjpeg", sFolder);
	ASSERT_EQ(run.status, 0) << run.err;
	run = RunRender("parts.kestrel --frames 60:125 -o wide.mkv", sFolder);
	ASSERT_EQ(run.status, 0) << run.err;
	std::ofstream(sFolder + "/kept.mkv") << "";
	RunRender("parts.kestrel -o kept.mkv --force", sFolder);
	std::string kept = slurp(sFolder + "/kept.mkv");
	ASSERT_FALSE(kept.empty());

	struct Refusal {
		std::vector<std::string> parts;
		std::string says;
	};
	const Refusal refusals[] = {
		{{p[0], p[1], p[3]}, "frames 125:188 are in no part: a part is missing before part-3.mkv"},
		{{p[0], p[1], p[2]}, "frames 188:250 are in no part: a part is missing after part-2.mkv"},
		{{p[0], "wide.mkv", p[1], p[2], p[3]}, "wide.mkv (frames 60:125) overlaps part-0.mkv"},
		{{p[0], "other.mkv", p[2], p[3]}, "the part other.mkv was encoded with other settings than "
			"part-0.mkv: codec mjpeg against codec ffv1"},
		{{p[0], "clips/a.mkv", p[2], p[3]}, "clips/a.mkv is not a part of a render"},
		{{p[0], "nowhere.mkv"}, "cannot read the part nowhere.mkv"},
	};
	for (const Refusal& refusal : refusals) {
		run = RunRender("parts.kestrel --join " + Join(refusal.parts) + "-o kept.mkv", sFolder);
		EXPECT_EQ(run.status, 2) << refusal.says;
		EXPECT_NE(run.err.find(refusal.says), std::string::npos) << run.err;
		EXPECT_EQ(Lines(run.err), 1) << run.err;
		EXPECT_EQ(slurp(sFolder + "/kept.mkv"), kept) << refusal.says;
	}
}

}  // namespace
