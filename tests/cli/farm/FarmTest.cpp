// kestrel-farm on a one-node Slurm cluster the tests start, and on this
// machine: the joined movie is the whole render's, a cancelled part is
// submitted again, a part that cannot render fails the farm and keeps the
// old output.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "PartTimeline.h"
#include "SlurmCluster.h"
#include "cli/farm/FarmProcess.h"

namespace {

namespace fs = std::filesystem;
using namespace part_timeline;

class Farm : public ::testing::Test {
protected:
	static void SetUpTestSuite()
	{
		sFolder = TestFolder("farm");
		ASSERT_TRUE(WriteProject(sFolder));
		ASSERT_TRUE(WriteSoundProject(sFolder));
		std::string text = read_text(sFolder + "/parts.kestrel");
		size_t clip = text.find("clips/b.mkv");
		std::ofstream(sFolder + "/broken.kestrel") << text.replace(clip, 11, "clips/gone.mkv");
		// The whole render, the reference of every join.
		ProcessResult whole = run_process({KESTREL_RENDER_PATH, sFolder + "/parts.kestrel", "-o",
			sFolder + "/whole.mkv"});
		ASSERT_EQ(whole.status, 0) << whole.output;
		sWhole = FrameSums(sFolder + "/whole.mkv");
		ASSERT_EQ(sWhole.size(), 250u);
		sCluster = new SlurmCluster;
		// Two processors: of four parts, two wait while two run.
		if (!sCluster->Start(sFolder + "/slurm", 2)) {
			sWhy = sCluster->Why();
			delete sCluster;
			sCluster = nullptr;
		}
	}
	static void TearDownTestSuite()
	{
		if (sCluster != nullptr)
			sCluster->Stop();
		delete sCluster;
		sCluster = nullptr;
	}
	void NeedCluster()
	{
		if (sCluster == nullptr)
			GTEST_SKIP() << "no one-node Slurm cluster could be started here: " << sWhy;
	}
	static ProcessResult RunFarm(std::vector<std::string> args)
	{
		args.insert(args.begin(), KESTREL_FARM_PATH);
		return run_process(args);
	}
	static std::string sFolder, sWhy;
	static std::vector<std::string> sWhole;
	static SlurmCluster* sCluster;
};

std::string Farm::sFolder, Farm::sWhy;
std::vector<std::string> Farm::sWhole;
SlurmCluster* Farm::sCluster = nullptr;

TEST_F(Farm, SlurmJoinsTheWholeRender)
{
	NeedCluster();
	std::string out = sFolder + "/slurm whole.mkv";  // a space in the path
	ProcessResult run = RunFarm({sFolder + "/parts.kestrel", "-o", out, "--parts", "4", "--wait",
		"--partition", "farmtest"});
	ASSERT_EQ(run.status, 0) << run.output;
	EXPECT_NE(run.output.find("parts: job array "), std::string::npos) << run.output;
	EXPECT_NE(run.output.find("(4 tasks), join: job "), std::string::npos) << run.output;
	EXPECT_NE(run.output.find("joined 4 parts: 250 frames"), std::string::npos) << run.output;
	EXPECT_EQ(FrameSums(out), sWhole);
	EXPECT_FALSE(fs::exists(out + ".parts"));

	// H.264 and AAC in MPEG-4: exact count, a strict decode, one frame
	// between show times, the whole render's sound.
	ProcessResult whole = run_process({KESTREL_RENDER_PATH, sFolder + "/sound.kestrel", "-o",
		sFolder + "/whole.mp4"});
	ASSERT_EQ(whole.status, 0) << whole.output;
	std::string movie = sFolder + "/slurm.mp4";
	run = RunFarm({sFolder + "/sound.kestrel", "-o", movie, "--parts", "4", "--wait",
		"--encoder-threads", "2"});
	ASSERT_EQ(run.status, 0) << run.output;
	EXPECT_EQ(StrictDecodeErrors(movie), "");
	EXPECT_EQ(FrameSums(movie).size(), 250u);
	EXPECT_EQ(SoundSum(movie), SoundSum(sFolder + "/whole.mp4"));
	EXPECT_NE(SoundSum(movie), "");
	std::vector<long long> times = ShowTimes(movie);
	ASSERT_EQ(times.size(), 250u);
	std::sort(times.begin(), times.end());
	for (size_t i = 1; i < times.size(); i++)
		EXPECT_EQ(times[i] - times[i - 1], times[1] - times[0]) << "frame " << i;
}

// Without --wait the ids are printed and the join job removes the parts.
TEST_F(Farm, SlurmSubmitsAndReturns)
{
	NeedCluster();
	std::string out = sFolder + "/submitted.mkv";
	ProcessResult run = RunFarm({sFolder + "/parts.kestrel", "-o", out, "--parts", "3"});
	ASSERT_EQ(run.status, 0) << run.output;
	std::string line = last_line(run.output);
	std::string join = line.substr(line.rfind(' ') + 1);
	ASSERT_FALSE(join.empty()) << line;
	for (int i = 0; i < 600 && fs::exists(out + ".parts"); i++)
		std::this_thread::sleep_for(std::chrono::milliseconds(100));
	EXPECT_FALSE(fs::exists(out + ".parts"));
	EXPECT_EQ(FrameSums(out), sWhole);
}

// A task cancelled before it ran is submitted again, and the movie is the same.
TEST_F(Farm, CancelledPartIsSubmittedAgain)
{
	NeedCluster();
	std::string out = sFolder + "/cancelled.mkv";
	std::string log = sFolder + "/cancelled.log";
	pid_t farm = start_process({KESTREL_FARM_PATH, sFolder + "/parts.kestrel", "-o", out,
		"--parts", "4", "--wait"}, log);
	ASSERT_GT(farm, 0);
	std::string array;
	for (int i = 0; i < 300 && array.empty(); i++) {
		std::string text = read_text(log);
		size_t at = text.find("job array ");
		if (at != std::string::npos && text.find(" (", at) != std::string::npos)
			array = text.substr(at + 10, text.find(" (", at) - at - 10);
		else
			std::this_thread::sleep_for(std::chrono::milliseconds(20));
	}
	ASSERT_FALSE(array.empty()) << read_text(log);
	ProcessResult cancel = run_process({"scancel", array + "_3"});
	EXPECT_EQ(cancel.status, 0) << cancel.output;
	EXPECT_EQ(wait_process(farm), 0) << read_text(log);
	std::string text = read_text(log);
	EXPECT_NE(text.find("part 3 failed (CANCELLED), submitted again"), std::string::npos) << text;
	EXPECT_EQ(FrameSums(out), sWhole);
}

// A part that cannot render fails twice: the farm says why and the old
// output stays; on the cluster and on this machine alike.
TEST_F(Farm, PartThatCannotRenderFailsTheFarm)
{
	std::vector<std::vector<std::string>> schedulers = {{"--scheduler", "local"}};
	if (sCluster != nullptr)
		schedulers.push_back({"--scheduler", "slurm"});
	for (const auto& scheduler : schedulers) {
		std::string out = sFolder + "/kept-" + scheduler[1] + ".mkv";
		std::ofstream(out) << "the old movie";
		std::vector<std::string> args = {sFolder + "/broken.kestrel", "-o", out, "--parts", "4",
			"--wait", "--force"};
		args.insert(args.end(), scheduler.begin(), scheduler.end());
		if (scheduler[1] == "local")
			args.erase(std::find(args.begin(), args.end(), "--wait"));
		ProcessResult run = RunFarm(args);
		EXPECT_EQ(run.status, 1) << run.output;
		EXPECT_NE(run.output.find("failed twice: kestrel-render: cannot open clip "
			+ sFolder + "/clips/gone.mkv"), std::string::npos) << run.output;
		EXPECT_EQ(read_text(out), "the old movie") << scheduler[1];
	}
}

// Without --wait a task renders its failing part once more, and the join
// that waited for it is cancelled by the scheduler.
TEST_F(Farm, SlurmTaskTriesAFailingPartTwice)
{
	NeedCluster();
	std::string out = sFolder + "/unwaited.mkv";
	std::ofstream(out) << "the old movie";
	ProcessResult run = RunFarm({sFolder + "/broken.kestrel", "-o", out, "--parts", "2", "--force"});
	ASSERT_EQ(run.status, 0) << run.output;
	std::string line = last_line(run.output);
	std::string join = line.substr(line.rfind(' ') + 1);
	std::string state;
	for (int i = 0; i < 600 && state.find("JobState=CANCELLED") == std::string::npos; i++) {
		std::this_thread::sleep_for(std::chrono::milliseconds(100));
		state = run_process({"scontrol", "-o", "show", "job", join}).output;
	}
	EXPECT_NE(state.find("JobState=CANCELLED"), std::string::npos) << state;
	std::string log = read_text(out + ".parts/part-0.log");
	size_t first = log.find("cannot open clip");
	ASSERT_NE(first, std::string::npos) << log;
	EXPECT_NE(log.find("cannot open clip", first + 1), std::string::npos) << log;
	EXPECT_EQ(read_text(out), "the old movie");
}

TEST_F(Farm, LocalJoinsTheWholeRender)
{
	std::string out = sFolder + "/local.mkv";
	ProcessResult run = RunFarm({sFolder + "/parts.kestrel", "-o", out, "--parts", "4",
		"--scheduler", "local"});
	ASSERT_EQ(run.status, 0) << run.output;
	EXPECT_EQ(FrameSums(out), sWhole);
	EXPECT_FALSE(fs::exists(out + ".parts"));
}

}  // namespace
