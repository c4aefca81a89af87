// kestrel-render against hostile projects, damaged clips, a full disk and
// interrupts: each case gives one clear line and a non-zero exit, and no
// file that was there before is changed (nor any left behind).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "RenderRun.h"
#include "platform/kernel/OS.h"
#include "platform/mediafile/MediaFile.h"
#include "render/RenderChecks.h"
#include "tools/ClipMaker.h"

namespace {

namespace fs = std::filesystem;

using Snapshot = std::map<std::string, std::string>;

// All cases share one folder and the clips made in it, so a case must leave clips/a.mp4,
// clips/zero.mp4 and clips/half.avi as it found them. Media, links and FIFOs a case adds are
// removed at its end, while small project files may stay, because snapshots are taken within a
// case and not across cases.
class RenderSafety : public ::testing::Test {
protected:
	static void SetUpTestSuite()
	{
		// The path has to be absolute: RunRender changes into the folder and then redirects to
		// folder + "/stdout.txt", so a relative one would be resolved twice. The expected messages
		// are also built from it through Path(). The process id keeps test programs that run at
		// the same time apart.
		sFolder = fs::absolute(fs::path(getenv("KESTREL_TEST_TMP") ? getenv("KESTREL_TEST_TMP")
			: fs::temp_directory_path().string()) / ("safety-" + std::to_string(getpid()))).string();
		fs::create_directories(sFolder + "/clips");
		fs::create_directories(sFolder + "/sub");
		// 50 frames at 25 fps make two seconds, so the default one-second item of Project() fits
		// well inside each clip.
		ClipSpec recipe;
		recipe.width = 160;
		recipe.height = 120;
		recipe.fps = 25;
		recipe.frames = 50;
		ASSERT_EQ(write_test_clip(Path("clips/a.mp4").c_str(), recipe), B_OK);
		ASSERT_EQ(write_test_clip(Path("clips/zero.mp4").c_str(), recipe), B_OK);
		ZeroSampleData(Path("clips/zero.mp4"));
		// Only the container and codec change, so this clip also has 50 frames. MJPEG pictures are
		// coded independently of each other, which lets frames 0 to 24 still decode after those
		// from 25 on are zeroed.
		recipe.format = "avi";
		recipe.codec = "mjpeg";
		ASSERT_EQ(write_test_clip(Path("clips/half.avi").c_str(), recipe), B_OK);
		ZeroLaterFrames(Path("clips/half.avi"), 25);
	}
	static void TearDownTestSuite() { fs::remove_all(sFolder); }

	static std::string Path(const std::string& name) { return sFolder + "/" + name; }
	static void Write(const std::string& name, const std::string& text)
	{
		std::ofstream(Path(name), std::ios::binary) << text;
	}
	// A project of one clip item, written to `name`.
	static void Project(const std::string& name, const std::string& output,
		const std::string& clip = "clips/a.mp4", bigtime_t duration = 1000000)
	{
		// The `output` text is pasted in as raw JSON and must bring its own trailing comma; an
		// empty string leaves the project without an output entry. Times are in microseconds, so
		// the default duration is one second.
		Write(name, R"({"kestrel_project": 1, )" + output + R"("items": [{"kind": "video1", "path": ")"
			+ clip + R"(", "start": 0, "duration": )" + std::to_string(duration) + "}]}");
	}

	// Every file below the folder (links as their target's text) and its
	// content; what the program prints is left out.
	static Snapshot Take()
	{
		// Keys are full paths, so comparing two snapshots shows files that were added, removed or
		// renamed as well as changed contents. Permissions and times are not recorded.
		Snapshot files;
		for (const auto& entry : fs::recursive_directory_iterator(sFolder)) {
			std::string name = entry.path().string();
			// Each run rewrites these two, so they would differ between snapshots even when the
			// program behaved.
			if (name.ends_with("/stdout.txt") || name.ends_with("/stderr.txt"))
				continue;
			// The link test has to come first, because is_regular_file() follows links and would
			// record the target's content instead. FIFOs end up as "special" without being opened,
			// as reading one that has no writer would block the test.
			if (entry.is_symlink())
				files[name] = "link to " + fs::read_symlink(entry.path()).string();
			else if (entry.is_regular_file())
				files[name] = slurp(name);
			else
				files[name] = entry.is_directory() ? "folder" : "special";
		}
		return files;
	}

	// The encoded pictures of an mp4 are the contents of its "mdat" box.
	static void ZeroSampleData(const std::string& path)
	{
		std::string data = slurp(path);
		// A box is a 4-byte size, a 4-byte type and then its content, so the content starts at
		// mdat + 4. When a "moov" box follows, its type is preceded by its own size, and stopping
		// at moov - 4 keeps that size intact. The file length does not change, so the offsets
		// stored in the index still point into the file: the clip can be opened, but its pictures
		// are gone.
		size_t mdat = data.find("mdat");
		size_t moov = data.find("moov", mdat);
		ASSERT_NE(mdat, std::string::npos);
		size_t end = moov != std::string::npos && moov > mdat ? moov - 4 : data.size();
		std::fill(data.begin() + mdat + 4, data.begin() + end, '\0');
		std::ofstream(path, std::ios::binary) << data;
	}
	// Zeroes the pictures of an AVI ("00dc" chunks) from frame `first` on.
	static void ZeroLaterFrames(const std::string& path, int first)
	{
		std::string data = slurp(path);
		int frame = 0;
		// A chunk is a 4-byte id, a 4-byte size that counts only the data, and the data. The
		// search goes on just behind the header of the last match.
		for (size_t at = data.find("00dc"); at != std::string::npos; at = data.find("00dc", at + 8)) {
			// A match this close to the end has no complete size field to read: with 100 bytes and
			// a match at 95, the field would reach to 103.
			if (at + 8 > data.size())
				break;
			// Copied with memcpy because a chunk may start at an address that is not aligned for a
			// 32-bit read.
			uint32 size;
			memcpy(&size, data.data() + at + 4, 4);
			// The count goes up for each match, whether or not it is zeroed. With `first` at 25,
			// frames 0 to 24 are kept and the 26th picture is the first to go. A size that reaches
			// beyond the file is left alone, so the fill stays within the buffer.
			if (frame++ >= first && at + 8 + size <= data.size())
				std::fill(data.begin() + at + 8, data.begin() + at + 8 + size, '\0');
		}
		std::ofstream(path, std::ios::binary) << data;
	}

	static std::string sFolder;
};

std::string RenderSafety::sFolder;

// Starts kestrel-render in `folder` with one project; its output goes to
// stdout.txt and stderr.txt there.
pid_t
SpawnRender(const std::string& folder, const char* project)
{
	// Started with fork and exec instead of RunRender's shell, so the returned id is the render's
	// own and signals sent to it reach the program directly. The caller has to reap it, which
	// WaitForExit does.
	pid_t child = fork();
	if (child == 0) {
		// _exit leaves the child without running the exit handlers or flushing the buffers it
		// inherited from the test program, which could print test output twice. Status 99 means
		// the set-up failed and 98 that the program could not be started.
		if (chdir(folder.c_str()) != 0)
			_exit(99);
		if (freopen("stdout.txt", "w", stdout) == nullptr || freopen("stderr.txt", "w", stderr) == nullptr)
			_exit(99);
		execl(KESTREL_RENDER_PATH, KESTREL_RENDER_PATH, project, (char*)nullptr);
		_exit(98);
	}
	return child;
}

// Waits until the render's temporary file (".NAME-...") appears.
bool
WaitUntilWriting(const std::string& folder, const std::string& prefix)
{
	// system_time() and snooze() count microseconds: the folder is listed about every 2 ms for at
	// most 30 s. The caller has to check the result, since false only means that time ran out.
	bigtime_t began = system_time();
	while (system_time() - began < 30000000) {
		for (const auto& entry : fs::directory_iterator(folder)) {
			if (entry.path().filename().string().rfind(prefix, 0) == 0)
				return true;
		}
		snooze(2000);
	}
	return false;
}

// Waits until the child catches `signal` (its handlers are in place: /proc
// shows the signal as caught), at most 10 s.
bool
WaitUntilCaught(pid_t child, int signal)
{
	const uint64 bit = uint64(1) << (signal - 1);
	for (bigtime_t began = system_time(); system_time() - began < 10000000; snooze(500)) {
		std::ifstream status("/proc/" + std::to_string(child) + "/status");
		std::string line;
		while (std::getline(status, line)) {
			if (line.rfind("SigCgt:", 0) == 0 && (std::stoull(line.substr(7), nullptr, 16) & bit) != 0)
				return true;
		}
	}
	return false;
}

// The child's wait status, or -1 (and the child killed) after `timeout`.
int
WaitForExit(pid_t child, bigtime_t timeout)
{
	int raw = 0;
	bigtime_t began = system_time();
	// With WNOHANG, waitpid returns 0 as long as the child runs and its id once it has ended,
	// which also reaps it.
	while (waitpid(child, &raw, WNOHANG) == 0) {
		if (system_time() - began > timeout) {
			kill(child, SIGKILL);
			// The second, blocking wait collects the killed child so that it does not stay behind
			// as a zombie. The -1 is no wait status of a normal exit: WIFEXITED(-1) is false.
			waitpid(child, &raw, 0);
			return -1;
		}
		snooze(10000);
	}
	return raw;
}

struct Refusal {
	const char* name;
	std::string args;
	// In the cases here, 2 goes with a project, argument or file that is turned down, and 1 with
	// an error that comes from the system or from decoding.
	int status;
	std::string error;  // part of the one line
};

// Runs each case and checks it refused in one line and changed nothing.
void
ExpectRefusals(const std::string& folder, const std::vector<Refusal>& cases,
	Snapshot (*take)(), const std::string& shell = "")
{
	// The snapshot function comes in as a pointer because Take is a protected member of the
	// fixture: the test bodies can name it, this free function cannot. It is called anew for each
	// case, so a file changed by one case is not blamed on the next.
	for (const Refusal& c : cases) {
		SCOPED_TRACE(c.name);
		Snapshot before = take();
		RunResult run = RunRender(c.args, folder, shell);
		EXPECT_EQ(run.status, c.status) << run.err;
		EXPECT_EQ(Lines(run.err), 1) << run.err;
		EXPECT_EQ(run.err.rfind("kestrel-render: ", 0), 0u) << run.err;
		EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
		EXPECT_EQ(run.out, "");
		// Compared inside EXPECT_TRUE, as EXPECT_EQ would print both maps, with the bytes of whole
		// clips, when they differ.
		EXPECT_TRUE(take() == before) << "files changed";
	}
}

// The same clip is reached by its plain path, through "..", through a symbolic link and through a
// hard link, so comparing path text could not catch them all. The clip side is tried through a
// link as well. The message has to name the path that was given, such as link.mp4, and not the
// file behind it.
TEST_F(RenderSafety, NeverWritesOverAClipOrTheProject)
{
	const std::string clip = Path("clips/a.mp4");
	Project("self.kestrel", R"("output": {"path": "clips/a.mp4"}, )");
	Project("dotdot.kestrel", R"("output": {"path": "sub/../clips/a.mp4"}, )");
	fs::create_symlink(clip, Path("link.mp4"));
	Project("link.kestrel", R"("output": {"path": "link.mp4"}, )");
	fs::create_hard_link(clip, Path("hard.mp4"));
	Project("hard.kestrel", R"("output": {"path": "hard.mp4"}, )");
	Project("linked-clip.kestrel", R"("output": {"path": "clips/a.mp4"}, )", "link.mp4");
	// The output named in this project is harmless. The two cases that use it can therefore only
	// be refused for what -o puts in its place.
	Project("plain.kestrel", R"("output": {"path": "plain.mkv"}, )");
	ExpectRefusals(sFolder, {
		{"the output path is the clip's", "self.kestrel", 2, "refusing to write " + clip + ": it is the clip"},
		{"through ..", "dotdot.kestrel", 2, "it is the clip " + clip},
		{"through a link", "link.kestrel", 2, "refusing to write " + Path("link.mp4") + ": it is the clip"},
		{"a hard link", "hard.kestrel", 2, "refusing to write " + Path("hard.mp4") + ": it is the clip"},
		{"the clip through a link", "linked-clip.kestrel", 2, "it is the clip " + Path("link.mp4")},
		{"-o names a clip", "plain.kestrel -o clips/a.mp4", 2, "it is the clip " + clip},
		{"-o names the project", "plain.kestrel -o plain.kestrel --format matroska", 2,
			"refusing to write " + Path("plain.kestrel") + ": it is the project file"},
	}, Take);
	fs::remove(Path("link.mp4"));
	fs::remove(Path("hard.mp4"));
}

TEST_F(RenderSafety, RefusesOutputsThatAreNotMoviesItMayReplace)
{
	Project("out.kestrel", R"("output": {"path": "out.mkv", "video_codec": "ffv1"}, )");
	std::string fifo = Path("out.fifo");
	// Without a process at the other end, opening this FIFO would block, so a render that opened
	// it before checking its type would hang here.
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
	Write("notes.txt", "my notes\n");
	// Made by a real render, so its content is that of a movie the program may replace and mode
	// 0444 is left as the only reason to refuse it.
	ASSERT_EQ(RunRender("out.kestrel -o ro.mkv", sFolder).status, 0);
	chmod(Path("ro.mkv").c_str(), 0444);
	Write("notes.mkv", "not a movie\n");
	// Run from the subfolder with "../" paths, while the expected messages hold absolute paths
	// without "..": relative arguments count from the working folder. The snapshot still covers
	// the whole tree. The file notes.txt appears twice: without --format its extension is the
	// reason given, with --format its content is.
	ExpectRefusals(sFolder + "/sub", {
		{"a FIFO", "../out.kestrel -o ../out.fifo --format matroska", 2,
			"refusing to write " + fifo + ": it is not a regular file"},
		{"a device", "../out.kestrel -o /dev/null --format matroska", 2,
			"refusing to write /dev/null: it is not a regular file"},
		{"a folder", "../out.kestrel -o ../clips --format matroska", 2, "it is a folder"},
		{"a read-only movie", "../out.kestrel -o ../ro.mkv", 2,
			"refusing to write " + Path("ro.mkv") + ": the file is read-only"},
		{"an unknown extension", "../out.kestrel -o ../notes.txt", 2,
			"cannot tell the file format of " + Path("notes.txt") + " from its extension: give "
			"one with --format (mp4, mov, matroska (.mkv)"},
		{"a file that is not a movie", "../out.kestrel -o ../notes.txt --format matroska", 2,
			"refusing to write " + Path("notes.txt") + ": the file exists and is not a movie "
			"(--force replaces it)"},
		{"the same with a movie's extension", "../out.kestrel -o ../notes.mkv", 2,
			"the file exists and is not a movie"},
	}, Take);

	// --force replaces the file that is not a movie.
	RunResult forced = RunRender("out.kestrel -o notes.mkv --force", sFolder);
	EXPECT_EQ(forced.status, 0) << forced.err;
	EXPECT_TRUE(file_is_a_movie(Path("notes.mkv")));
	fs::remove(fifo);
	fs::remove(Path("notes.txt"));
	fs::remove(Path("notes.mkv"));
	chmod(Path("ro.mkv").c_str(), 0644);
	fs::remove(Path("ro.mkv"));
}

TEST_F(RenderSafety, TimelinesThatMakeNoMovieAreRefused)
{
	auto items = [&](const std::string& name, const std::string& list) {
		Write(name, R"({"kestrel_project": 1, "output": {"path": "none.mkv"}, "items": [)" + list + "]}");
	};
	items("empty.kestrel", "");
	items("zero.kestrel", R"({"kind": "video1", "path": "clips/a.mp4", "start": 0, "duration": 0},
		{"kind": "filter", "effect_type": 3, "start": 500, "duration": 0})");
	items("long.kestrel", R"({"kind": "video1", "path": "clips/a.mp4", "start": 0, "duration": 1000000000000000})");
	items("filter.kestrel", R"({"kind": "filter", "effect_type": 3, "start": 0, "duration": 2000000},
		{"kind": "transition", "effect_type": 0, "start": 0, "duration": 1000000})");
	items("spread.kestrel", R"({"kind": "video1", "path": "clips/a.mp4", "start": 0, "duration": 1000000},
		{"kind": "video1", "path": "clips/a.mp4", "start": 86400000000, "duration": 1000000})");
	ExpectRefusals(sFolder, {
		{"no items", "empty.kestrel", 2, "the timeline is empty: there is nothing to render"},
		{"only zero-length items", "zero.kestrel", 2, "every item of the timeline has zero length"},
		{"10^15 us", "long.kestrel", 2, "the timeline is 277777.8 hours long: at most 24 hours"},
		{"items a day apart", "spread.kestrel", 2, "at most 24 hours can be rendered"},
		{"a filter alone", "filter.kestrel", 2, "the timeline has no clip: there is nothing to render"},
	}, Take);
}

// A project or clip that is a FIFO or a device would block or be read
// without end: looked at before it is opened.
TEST_F(RenderSafety, ProjectsAndClipsMustBePlainFiles)
{
	std::string fifo = Path("pipe.kestrel");
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
	std::string clipFifo = Path("clips/pipe.mp4");
	ASSERT_EQ(mkfifo(clipFifo.c_str(), 0600), 0);
	Project("plain.kestrel", R"("output": {"path": "plain.mkv"}, )");
	Project("devclip.kestrel", R"("output": {"path": "dev.mkv"}, )", "/dev/zero");
	Project("fifoclip.kestrel", R"("output": {"path": "fifo.mkv"}, )", "clips/pipe.mp4");
	Project("dirclip.kestrel", R"("output": {"path": "dir.mkv"}, )", "clips");
	fs::create_symlink(Path("loop.mp4"), Path("loop.mp4"));
	Project("loopclip.kestrel", R"("output": {"path": "loop.mkv"}, )", "loop.mp4");
	// Concatenation lists are not followed, whatever they name.
	Write("clips/fifo-list.mp4", "ffconcat version 1.0\nfile '" + clipFifo + "'\n");
	Write("clips/dev-list.mp4", "ffconcat version 1.0\nfile '/dev/zero'\n");
	Write("clips/own-list.mp4", "ffconcat version 1.0\nfile '" + Path("own.mkv") + "'\n");
	Project("fifolist.kestrel", R"("output": {"path": "fl.mkv"}, )", "clips/fifo-list.mp4");
	Project("devlist.kestrel", R"("output": {"path": "dl.mkv"}, )", "clips/dev-list.mp4");
	Project("ownlist.kestrel", R"("output": {"path": "own.mkv", "video_codec": "ffv1"}, )",
		"clips/own-list.mp4");
	Project("slashclip.kestrel", R"("output": {"path": "sl.mkv"}, )", "clips/a.mp4/");
	Project("slashout.kestrel", R"("output": {"path": "out.mkv/"}, )");
	// A hang would show as the timeout's status, 124.
	ExpectRefusals(sFolder, {
		{"/dev/zero as the project", "/dev/zero", 2, "/dev/zero: cannot read the file (it is not a regular file)"},
		{"a FIFO as the project", "pipe.kestrel", 2, "pipe.kestrel: cannot read the file (it is not a regular file)"},
		{"/dev/zero as a clip", "devclip.kestrel", 2, "cannot open clip /dev/zero: it is not a regular file"},
		{"a FIFO as a clip", "fifoclip.kestrel", 2, "cannot open clip " + clipFifo + ": it is not a regular file"},
		{"a folder as a clip", "dirclip.kestrel", 2, "cannot open clip " + Path("clips") + ": it is a folder"},
		{"a link loop as a clip", "loopclip.kestrel", 2,
			"cannot open clip " + Path("loop.mp4") + ": Too many symbolic links"},
		{"a list naming a FIFO", "fifolist.kestrel", 2,
			"cannot open clip " + Path("clips/fifo-list.mp4") + ": a list of other files, not a movie"},
		{"a list naming a device", "devlist.kestrel", 2, "a list of other files, not a movie"},
		{"a list naming the output", "ownlist.kestrel", 2,
			"cannot open clip " + Path("clips/own-list.mp4") + ": a list of other files, not a movie"},
		{"a clip named with a trailing /", "slashclip.kestrel", 2, "names a folder"},
		{"an output named with a trailing /", "slashout.kestrel", 2, "names a folder"},
		{"-o with a trailing /", "plain.kestrel -o sub.mkv/ --format matroska", 2, "names a folder"},
	}, Take, "timeout 60");
	fs::remove(fifo);
	fs::remove(clipFifo);
	fs::remove(Path("loop.mp4"));
	for (const char* name : {"clips/fifo-list.mp4", "clips/dev-list.mp4", "clips/own-list.mp4"})
		fs::remove(Path(name));
}

TEST_F(RenderSafety, NumbersNoDoubleHoldsAreABadProject)
{
	// The largest double is about 1.8 * 10^308, so 1e400 has no finite value. Each entry puts such
	// a number into a different field, once with a minus sign.
	const char* fields[] = {
		R"("start": 1e400, "duration": 5)",
		R"("start": 0, "duration": 1e400)",
		R"("start": 0, "duration": 5, "source_begin": -1e400)",
	};
	std::vector<Refusal> cases;
	int n = 0;
	for (const char* field : fields) {
		std::string name = "huge" + std::to_string(n++) + ".kestrel";
		Write(name, R"({"kestrel_project": 1, "output": {"path": "h.mkv"}, "items": [{"kind": "video1", "path": "clips/a.mp4", )"
			+ std::string(field) + "}]}");
		// The expected text stops at the opening quote, so it fits both 1e400 and -1e400. `name`
		// in Refusal is a bare pointer; `field` points to a string literal and so outlives the
		// list.
		cases.push_back({field, name, 2, name + ": a number is out of range (number overflow "
			"parsing '"});
	}
	// This project has no output entry, yet the line expected is the one about the number.
	Write("huge-param.kestrel", R"({"kestrel_project": 1, "items": [{"kind": "filter", "effect_type": 1, "start": 0, "duration": 5, "parameters": [{"id": 0, "float": 1e400}]}]})");
	cases.push_back({"a parameter", "huge-param.kestrel", 2,
		"huge-param.kestrel: a number is out of range (number overflow parsing '1e400')"});
	ExpectRefusals(sFolder, cases, Take);
}

TEST_F(RenderSafety, ClipsThatDoNotDecodeAreErrorsNotBlack)
{
	Project("zero.kestrel", R"("output": {"path": "zero.mkv", "video_codec": "ffv1"}, )", "clips/zero.mp4");
	ExpectRefusals(sFolder, {
		{"no picture decodes", "zero.kestrel", 2, "cannot decode clip " + Path("clips/zero.mp4") + ": "},
	}, Take);

	// Half of the clip decodes: the movie is made and the summary counts
	// the frames shown black.
	Project("half.kestrel", R"("output": {"path": "half.mkv", "video_codec": "ffv1"}, )",
		"clips/half.avi", 2000000);
	RunResult run = RunRender("half.kestrel", sFolder);
	EXPECT_EQ(run.status, 0) << run.err;
	EXPECT_EQ(Lines(run.out), 1) << run.out;
	size_t said = run.out.find(" frames of " + Path("clips/half.avi")
		+ " could not be decoded (shown black)");
	ASSERT_NE(said, std::string::npos) << run.out;
	size_t number = run.out.rfind("; ", said);
	ASSERT_NE(number, std::string::npos);
	long black = atol(run.out.c_str() + number + 2);
	// 60 output frames of a 50-frame clip whose frames 25 on are zeroed.
	EXPECT_GE(black, 20);
	EXPECT_LE(black, 40);
	fs::remove(Path("half.mkv"));
}

// A clip cut short while it renders: the frames it no longer has are
// counted and named in the summary.
TEST_F(RenderSafety, AClipTruncatedDuringTheRenderIsReported)
{
	// 1500 frames at 25 fps are 60 seconds, the same as the item's duration, which gives the test
	// time to cut the file while the render is still busy.
	ClipSpec recipe;
	recipe.width = 160;
	recipe.height = 120;
	recipe.fps = 25;
	recipe.frames = 1500;
	recipe.format = "avi";
	recipe.codec = "mjpeg";
	ASSERT_EQ(write_test_clip(Path("clips/cut.avi").c_str(), recipe), B_OK);
	Project("cut.kestrel", R"("output": {"path": "cut.mkv", "video_codec": "ffv1"}, )",
		"clips/cut.avi", 60000000);
	pid_t child = SpawnRender(sFolder, "cut.kestrel");
	ASSERT_GE(child, 0);
	EXPECT_TRUE(WaitUntilWriting(sFolder, ".cut-"));
	// Once the reader has the file open and frames are being written.
	bigtime_t began = system_time();
	bool written = false;
	while (!written && system_time() - began < 30000000) {
		for (const auto& entry : fs::directory_iterator(sFolder)) {
			std::error_code ignored;
			written = written || (entry.path().filename().string().rfind(".cut-", 0) == 0
				&& entry.file_size(ignored) > 200000);
		}
		snooze(2000);
	}
	EXPECT_TRUE(written);
	// Keeping a quarter removes the later frames under the running program. The exit status must
	// still be 0: lost frames are shown black and reported, and do not fail the render.
	fs::resize_file(Path("clips/cut.avi"), fs::file_size(Path("clips/cut.avi")) / 4);
	int raw = WaitForExit(child, 300000000);
	// Also fails when WaitForExit gave up after its 300 seconds, because WIFEXITED(-1) is false.
	ASSERT_TRUE(WIFEXITED(raw));
	EXPECT_EQ(WEXITSTATUS(raw), 0) << slurp(Path("stderr.txt"));
	std::string out = slurp(Path("stdout.txt"));
	EXPECT_NE(out.find(" frames of " + Path("clips/cut.avi") + " could not be decoded (shown black)"),
		std::string::npos) << out;
	fs::remove(Path("clips/cut.avi"));
	fs::remove(Path("cut.mkv"));
}

// The disk fills (here: the file size limit is reached): the render fails
// with the system's reason and the movie from before is kept.
TEST_F(RenderSafety, AFailedWriteKeepsTheOldMovie)
{
	// Both projects write big.mkv. The one-second render runs without a limit and leaves the movie
	// that the failing 20-second render must not touch.
	Project("big.kestrel", R"("output": {"path": "big.mkv", "video_codec": "ffv1"}, )", "clips/a.mp4",
		20000000);
	Project("small.kestrel", R"("output": {"path": "big.mkv", "video_codec": "ffv1"}, )");
	ASSERT_EQ(RunRender("small.kestrel", sFolder).status, 0);
	ASSERT_TRUE(file_is_a_movie(Path("big.mkv")));
	// 512 kB (sh counts 512-byte blocks): a second fits, 20 s do not.
	ExpectRefusals(sFolder, {
		{"file size limit", "big.kestrel", 1, "cannot write the output file " + Path("big.mkv")
			+ ": File too large"},
	}, Take, "ulimit -f 1024 &&");
	fs::remove(Path("big.mkv"));
}

// Files named like the temporary file of old (OUTPUT.partial) are not
// touched, whether the render succeeds or fails.
TEST_F(RenderSafety, FilesBesideTheOutputAreLeftAlone)
{
	Write("side.mkv.partial", "someone's file\n");
	// This file is the clip that clip-side.kestrel reads, and its name is that project's output
	// plus ".partial". A render that used that name for its temporary file would overwrite its own
	// source.
	fs::copy_file(Path("clips/a.mp4"), Path("clips/c.mkv.partial"));
	Project("side.kestrel", R"("output": {"path": "side.mkv", "video_codec": "ffv1"}, )");
	Project("clip-side.kestrel", R"("output": {"path": "clips/c.mkv", "video_codec": "ffv1"}, )",
		"clips/c.mkv.partial");
	// Both neighbours are compared after each run, not just the one whose name matches the output.
	for (const char* project : {"side.kestrel", "clip-side.kestrel"}) {
		SCOPED_TRACE(project);
		std::string partial = slurp(Path("side.mkv.partial"));
		std::string clip = slurp(Path("clips/c.mkv.partial"));
		RunResult run = RunRender(project, sFolder);
		EXPECT_EQ(run.status, 0) << run.err;
		EXPECT_EQ(slurp(Path("side.mkv.partial")), partial);
		EXPECT_EQ(slurp(Path("clips/c.mkv.partial")), clip);
	}
	EXPECT_TRUE(file_is_a_movie(Path("side.mkv")));
	EXPECT_TRUE(file_is_a_movie(Path("clips/c.mkv")));
	// A failing render leaves them too.
	ExpectRefusals(sFolder, {
		{"failing", "side.kestrel", 1, "File too large"},
	}, Take, "ulimit -f 16 &&");
	// The limit of 16 blocks just above is 8192 bytes, too little for the movie, so the snapshots
	// there cover the failure with all four of these files in place.
	for (const char* name : {"side.mkv.partial", "clips/c.mkv.partial", "side.mkv", "clips/c.mkv"})
		fs::remove(Path(name));
}

TEST_F(RenderSafety, LongValuesAreCutInTheErrorLine)
{
	// Ten megabytes in an item kind, a file format and a codec name try three places where a
	// message might quote a value in full. The fourth project, open.kestrel, breaks off inside the
	// string, so the JSON parser's own error has to be cut too.
	const std::string huge(10 * 1024 * 1024, 'y');
	Write("kind.kestrel", R"({"kestrel_project": 1, "items": [{"kind": ")" + huge
		+ R"(", "start": 0, "duration": 5}]})");
	Write("format.kestrel", R"({"kestrel_project": 1, "output": {"path": "x.mkv", "file_format": ")"
		+ huge + R"("}, "items": [{"kind": "video1", "path": "clips/a.mp4", "start": 0, "duration": 5}]})");
	Write("codec.kestrel", R"({"kestrel_project": 1, "output": {"path": "x.mkv", "video_codec": ")"
		+ huge + R"("}, "items": [{"kind": "video1", "path": "clips/a.mp4", "start": 0, "duration": 5}]})");
	Write("open.kestrel", R"({"kestrel_project": 1, "items": [{"kind": ")" + huge);
	for (const char* name : {"kind.kestrel", "format.kestrel", "codec.kestrel", "open.kestrel"}) {
		SCOPED_TRACE(name);
		RunResult run = RunRender(name, sFolder);
		EXPECT_EQ(run.status, 2);
		EXPECT_EQ(Lines(run.err), 1);
		// The dots right after a run of the letter show that the value was shortened and not
		// dropped. On a failure only the first 400 characters are printed, so an uncut line does
		// not flood the log.
		EXPECT_NE(run.err.find("yyyyyyyyyy..."), std::string::npos) << run.err.substr(0, 400);
		EXPECT_LT(run.err.size(), 400u);
		fs::remove(Path(name));
	}
}

// -o's extension names the format unless --format does; extensions are
// accepted wherever a format name is.
TEST_F(RenderSafety, TheOutputExtensionNamesTheFormat)
{
	// The project asks for mov in both its path and its file_format, so a run that gives another
	// format has taken it from the arguments.
	Project("mov.kestrel", R"("output": {"path": "as.mov", "file_format": "mov"}, )");
	struct Case {
		std::string args;
		std::string file;
		std::string format;
	};
	// The third case sets the extension against --format: as.avi must then hold Matroska. The last
	// one gives no arguments and falls back on the project's own output.
	const Case cases[] = {
		{"mov.kestrel -o as.avi", "as.avi", "avi"},
		{"mov.kestrel -o as.mkv --video-codec ffv1", "as.mkv", "matroska"},
		{"mov.kestrel -o as.avi --format mkv --video-codec ffv1", "as.avi", "matroska"},
		{"mov.kestrel", "as.mov", "mov"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.args);
		RunResult run = RunRender(c.args, sFolder);
		ASSERT_EQ(run.status, 0) << run.err;
		// The format is read back from the finished file, not from its name. A substring match is
		// enough, so a short name that holds more than the wanted word also passes.
		entry_ref ref(Path(c.file).c_str());
		BMediaFile file(&ref);
		ASSERT_EQ(file.InitCheck(), B_OK);
		media_file_format format;
		file.GetFileFormatInfo(&format);
		EXPECT_NE(std::string(format.short_name).find(c.format), std::string::npos)
			<< format.short_name;
		// as.avi is the output of two cases, so removing it makes sure that the later one looks at
		// a file of its own.
		fs::remove(Path(c.file));
	}
	for (const char* name : {"mkv", "MKV", "ogv", "mpg", "matroska"}) {
		SCOPED_TRACE(name);
		RunResult run = RunRender(std::string("--list-codecs ") + name, sFolder);
		EXPECT_EQ(run.status, 0) << run.err;
		EXPECT_GT(Lines(run.out), 0);
	}
}

// Interrupts, with a real child: SIGINT, SIGTERM and SIGHUP stop the render
// soon, remove its file and give 128 + the signal; SIGPIPE and SIGXFSZ do
// not end it.
TEST_F(RenderSafety, InterruptsStopCleanly)
{
	// An hour of video: far longer than any interrupt takes.
	Project("hour.kestrel", R"("output": {"path": "hour.mkv", "video_codec": "ffv1"}, )",
		"clips/a.mp4", 3600000000LL);
	Project("small.kestrel", R"("output": {"path": "hour.mkv", "video_codec": "ffv1"}, )");
	ASSERT_EQ(RunRender("small.kestrel", sFolder).status, 0);  // a movie from before

	const struct {
		int signal;
		const char* name;
	} cases[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGQUIT, "SIGQUIT"},
		{SIGUSR1, "SIGUSR1"}, {SIGALRM, "SIGALRM"}};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		Snapshot before = Take();
		pid_t child = SpawnRender(sFolder, "hour.kestrel");
		ASSERT_GE(child, 0);
		EXPECT_TRUE(WaitUntilWriting(sFolder, ".hour-"));
		kill(child, SIGPIPE);
		kill(child, SIGXFSZ);
		snooze(300000);
		int raw = 0;
		EXPECT_EQ(waitpid(child, &raw, WNOHANG), 0) << "ended by SIGPIPE or SIGXFSZ";
		kill(child, c.signal);
		// Generous: the render has most of an hour of video left.
		raw = WaitForExit(child, 20000000);
		ASSERT_NE(raw, -1) << "still running 20 s after the signal";
		ASSERT_TRUE(WIFEXITED(raw));
		EXPECT_EQ(WEXITSTATUS(raw), 128 + c.signal);
		std::string err = slurp(Path("stderr.txt"));
		EXPECT_EQ(Lines(err), 1) << err;
		EXPECT_EQ(err, "kestrel-render: interrupted by " + std::string(c.name) + ": the render was "
			"stopped and " + Path("hour.mkv") + " left as it was\n");
		EXPECT_TRUE(Take() == before) << "files changed";
	}
	fs::remove(Path("hour.mkv"));
}

// Times beyond what any output grid can hold and projects of more items than
// any edit needs are refused at load, each naming the field or the count.
TEST_F(RenderSafety, TimesAndCountsBeyondTheLimitsAreABadProject)
{
	Write("min.kestrel", R"({"kestrel_project": 1, "output": {"path": "m.mkv"}, "items": [{"kind": "video1", "path": "clips/a.mp4", "start": -9223372036854775808, "duration": 1000000}]})");
	Write("late.kestrel", R"({"kestrel_project": 1, "output": {"path": "m.mkv"}, "items": [{"kind": "video1", "path": "clips/a.mp4", "start": 9007199254740000, "duration": 1000000}]})");
	std::string many = R"({"kestrel_project": 1, "output": {"path": "m.mkv"}, "items": [)";
	for (int i = 0; i < 100001; i++)
		many += std::string(i > 0 ? "," : "") + R"({"kind": "filter", "effect_type": 6, "start": 0, "duration": 5})";
	Write("many.kestrel", many + "]}");
	ExpectRefusals(sFolder, {
		{"a start of -2^63", "min.kestrel", 2,
			"items[0].start: -9223372036854775808 is out of range (-9007199254740992 to"},
		{"an end past 2^53", "late.kestrel", 2, "items[0].duration: the item's end 9007199255740000 is "
			"out of range"},
		{"100,001 items", "many.kestrel", 2, "items: 100001 items: at most 100000 can be loaded"},
	}, Take);
	for (const char* name : {"min.kestrel", "late.kestrel", "many.kestrel"})
		fs::remove(Path(name));
}

// A clip that is a list naming a FIFO would block in open() for ever: the
// render refuses it at once, and a render of 100,000 items answers SIGINT
// within a second whether it is loading, checking, setting up or writing.
TEST_F(RenderSafety, NothingBlocksAndEveryStageAnswersASignal)
{
	std::string fifo = Path("clips/block.fifo");
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
	Write("clips/block-list.mkv", "ffconcat version 1.0\nfile '" + fifo + "'\n");
	Project("block.kestrel", R"("output": {"path": "block.mkv"}, )", "clips/block-list.mkv");
	pid_t child = SpawnRender(sFolder, "block.kestrel");
	ASSERT_GE(child, 0);
	int raw = WaitForExit(child, 10000000);
	ASSERT_NE(raw, -1) << "blocked on the FIFO";
	ASSERT_TRUE(WIFEXITED(raw));
	EXPECT_EQ(WEXITSTATUS(raw), 2);
	EXPECT_NE(slurp(Path("stderr.txt")).find("a list of other files, not a movie"), std::string::npos);
	fs::remove(fifo);
	fs::remove(Path("clips/block-list.mkv"));

	std::string stacked = R"({"kestrel_project": 1, "output": {"path": "stacked.mkv", "video_codec": "ffv1"}, "items": [{"kind": "video1", "path": "clips/a.mp4", "start": 0, "duration": 2000000})";
	for (int i = 1; i < 100000; i++)
		stacked += R"(,{"kind": "filter", "effect_type": 6, "start": 0, "duration": 2000000})";
	Write("stacked.kestrel", stacked + "]}");
	Snapshot before = Take();
	for (bigtime_t after : {0, 400000, 1500000, 4000000}) {
		SCOPED_TRACE("SIGINT " + std::to_string(after / 1000) + " ms after the start");
		child = SpawnRender(sFolder, "stacked.kestrel");
		ASSERT_GE(child, 0);
		ASSERT_TRUE(WaitUntilCaught(child, SIGINT));
		snooze(after);
		kill(child, SIGINT);
		bigtime_t sent = system_time();
		raw = WaitForExit(child, 30000000);
		ASSERT_NE(raw, -1);
		EXPECT_LT(system_time() - sent, 1000000) << "answered late";
		ASSERT_TRUE(WIFEXITED(raw));
		EXPECT_EQ(WEXITSTATUS(raw), 130) << slurp(Path("stderr.txt"));
		EXPECT_TRUE(Take() == before) << "files changed";
	}
	fs::remove(Path("stacked.kestrel"));
}

// A signal as soon as the program can take one (its handlers in place, the
// project not yet read) ends it like any interrupt, not by the signal.
TEST_F(RenderSafety, ASignalAtStartUpIsHandled)
{
	Project("early.kestrel", R"("output": {"path": "early.mkv", "video_codec": "ffv1"}, )");
	Snapshot before = Take();
	for (int signal : {SIGTERM, SIGQUIT, SIGUSR1}) {
		SCOPED_TRACE(signal);
		pid_t child = SpawnRender(sFolder, "early.kestrel");
		ASSERT_GE(child, 0);
		ASSERT_TRUE(WaitUntilCaught(child, signal));
		kill(child, signal);
		int raw = WaitForExit(child, 20000000);
		ASSERT_TRUE(WIFEXITED(raw)) << "ended by the signal itself";
		EXPECT_EQ(WEXITSTATUS(raw), 128 + signal);
		EXPECT_TRUE(Take() == before) << "files changed";
	}
}

// Temporaries of renders whose process is gone (killed) are removed by the
// next render into the folder; those of a live process, and files that only
// look alike, stay. Output names up to the folder's limit render.
TEST_F(RenderSafety, StaleTemporariesGoAndLongNamesRender)
{
	fs::create_directories(Path("stale"));
	pid_t gone = fork();
	if (gone == 0)
		_exit(0);
	waitpid(gone, nullptr, 0);
	const std::string dead = std::to_string(gone), live = std::to_string(getpid());
	const std::string deadName = "stale/.movie-Ab3dE9.kestrel-" + dead + ".mkv";
	const std::string liveName = "stale/.movie-Zz9zZ9.kestrel-" + live + ".mkv";
	Write(deadName, "half a movie");
	Write(liveName, "a render in progress");
	Write("stale/.notes-kestrel-" + dead + ".mkv", "someone's file");
	Project("stale.kestrel", R"("output": {"path": "stale/new.mkv", "video_codec": "ffv1"}, )");
	RunResult run = RunRender("stale.kestrel", sFolder);
	ASSERT_EQ(run.status, 0) << run.err;
	EXPECT_FALSE(fs::exists(Path(deadName)));
	EXPECT_TRUE(fs::exists(Path(liveName)));
	EXPECT_TRUE(fs::exists(Path("stale/.notes-kestrel-" + dead + ".mkv")));

	for (size_t length : {248, 251, 255}) {
		SCOPED_TRACE(length);
		std::string name = std::string(length - 4, 'n') + ".mkv";
		RunResult longRun = RunRender("stale.kestrel -o stale/" + name, sFolder);
		EXPECT_EQ(longRun.status, 0) << longRun.err;
		EXPECT_TRUE(file_is_a_movie(Path("stale/" + name)));
	}
	size_t files = size_t(std::distance(fs::directory_iterator(Path("stale")), fs::directory_iterator()));
	EXPECT_EQ(files, 6u) << "a temporary was left";
	fs::remove_all(Path("stale"));
}

// Damaged clips of every kind the reader meets: each frame that could not
// be decoded is counted in the summary, exactly as many as the movie shows
// black (counted by the ffmpeg program), and the render still succeeds.
TEST_F(RenderSafety, DamagedClipsCountEveryFrameShownBlack)
{
	struct Damage {
		const char* name;
		const char* encode;  // ffmpeg output options
		double keep;         // the part of the file kept
		bool zeroMiddle;     // bytes zeroed from a third on, for a quarter
	};
	const Damage cases[] = {
		{"cut.h264", "-c:v libx264 -g 300 -bf 0 -f h264", 0.5, false},
		{"cut.ts", "-c:v mpeg2video -f mpegts", 0.5, false},
		{"cut.mpg", "-c:v mpeg2video -f mpeg", 0.5, false},
		{"faststart.mp4", "-c:v libx264 -movflags +faststart", 0.5, false},
		{"nearly.mp4", "-c:v libx264 -movflags +faststart", 0.999, false},
		{"zeroed.avi", "-c:v mjpeg", 1.0, true},
		{"whole.mkv", "-c:v ffv1", 1.0, false},
	};
	for (const Damage& c : cases) {
		SCOPED_TRACE(c.name);
		std::string clip = Path(std::string("clips/") + c.name);
		ASSERT_EQ(system(("ffmpeg -v error -y -f lavfi -i testsrc=size=160x120:rate=25 -frames:v 60 "
			+ std::string(c.encode) + " '" + clip + "'").c_str()), 0);
		std::string data = slurp(clip);
		data.resize(size_t(double(data.size()) * c.keep));
		if (c.zeroMiddle)
			std::fill(data.begin() + data.size() / 3, data.begin() + data.size() / 3 + data.size() / 4, '\0');
		std::ofstream(clip, std::ios::binary | std::ios::trunc) << data;
		Project("damaged.kestrel", R"("output": {"path": "damaged.mkv", "video_codec": "ffv1"}, )",
			std::string("clips/") + c.name, 2400000);
		RunResult run = RunRender("damaged.kestrel --rate 25", sFolder);
		ASSERT_EQ(run.status, 0) << run.err;
		FILE* pipe = popen(("ffmpeg -v error -i '" + Path("damaged.mkv")
			+ "' -vf scale=8:8 -f rawvideo -pix_fmt gray -").c_str(), "r");
		ASSERT_NE(pipe, nullptr);
		unsigned char frame[64];
		long frames = 0, black = 0;
		while (fread(frame, 1, sizeof(frame), pipe) == sizeof(frame)) {
			frames++;
			black += *std::max_element(frame, frame + 64) < 20;
		}
		pclose(pipe);
		EXPECT_EQ(frames, 60);
		size_t said = run.out.find(" frames of " + clip + " could not be decoded (shown black)");
		long counted = 0;
		if (said != std::string::npos)
			counted = atol(run.out.c_str() + run.out.rfind("; ", said) + 2);
		EXPECT_EQ(counted, black) << run.out;
		if (c.keep == 1.0 && !c.zeroMiddle)
			EXPECT_EQ(black, 0);
		else
			EXPECT_GT(black, 0);
		fs::remove(clip);
	}
	fs::remove(Path("damaged.mkv"));
}

// Segments after a clip's end (a filter that outlives it, then a transition
// over black), a Cross Fader over one clip and stacked effects run on the
// output's own grid: ffprobe finds exactly the frames of the timeline's
// length, each at its tick.
TEST_F(RenderSafety, EveryRateKeepsItsGrid)
{
	const std::string clip = R"({"kind": "video1", "path": "clips/a.mp4", "start": )";
	struct Case {
		const char* name;
		std::string items;
		bigtime_t length;
	};
	const Case timelines[] = {
		{"a filter past the clip, then a transition", clip + R"(0, "duration": 1000000},
			{"kind": "filter", "effect_type": 3, "start": 0, "duration": 2000000},
			{"kind": "transition", "effect_type": 0, "start": 2000000, "duration": 1000000})", 3000000},
		{"a Cross Fader over one clip", clip + R"(0, "duration": 2000000},
			{"kind": "transition", "effect_type": 0, "start": 0, "duration": 2000000})", 2000000},
		{"a filter starting in a transition over the clip's end",
			R"({"kind": "transition", "effect_type": 1, "start": 400000, "duration": 500000},)" + clip
			+ R"(100000, "duration": 700000, "source_begin": 800000},
			{"kind": "filter", "effect_type": 5, "start": 700000, "duration": 1100000})", 1700000},
	};
	const struct {
		const char* text;
		int64 num, den;
	} rates[] = {{"25", 25, 1}, {"59.94", 5994, 100}, {"240", 240, 1}};
	for (const Case& t : timelines) {
		Write("grid.kestrel", R"({"kestrel_project": 1, "output": {"path": "grid.mkv", "video_codec": "ffv1"}, "items": [)"
			+ t.items + "]}");
		for (const auto& r : rates) {
			SCOPED_TRACE(std::string(t.name) + " at " + r.text);
			RunResult run = RunRender(std::string("grid.kestrel --rate ") + r.text, sFolder);
			ASSERT_EQ(run.status, 0) << run.err;
			const int64 expected = (t.length * r.num + r.den * 1000000 - 1) / (r.den * 1000000);
			EXPECT_NE(run.out.find(" " + std::to_string(expected) + " frames"), std::string::npos) << run.out;
			FILE* pipe = popen(("ffprobe -v error -select_streams v:0 -show_entries packet=pts_time "
				"-of csv=p=0 '" + Path("grid.mkv") + "' | sort -g").c_str(), "r");
			ASSERT_NE(pipe, nullptr);
			std::vector<double> times;
			double time;
			while (fscanf(pipe, "%lf", &time) == 1)
				times.push_back(time);
			pclose(pipe);
			ASSERT_EQ(int64(times.size()), expected);
			int off = 0;
			for (size_t n = 0; n < times.size(); n++)
				off += std::abs(times[n] - double(n) * r.den / r.num) > 0.001;
			EXPECT_EQ(off, 0) << "frames off their tick";
		}
	}
	// At 29.97 a Cross Fader of 18 s used to stall.
	Write("grid.kestrel", R"({"kestrel_project": 1, "output": {"path": "grid.mkv", "video_codec": "ffv1"}, "items": [)"
		+ clip + R"(0, "duration": 18000000}, {"kind": "transition", "effect_type": 0, "start": 0, "duration": 18000000}]})");
	RunResult run = RunRender("grid.kestrel --size 32x24", sFolder);
	EXPECT_EQ(run.status, 0) << run.err;
	EXPECT_NE(run.out.find(" 540 frames"), std::string::npos) << run.out;
	fs::remove(Path("grid.mkv"));
}

}  // namespace
