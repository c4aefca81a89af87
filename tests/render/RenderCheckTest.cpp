// What the editor's render relies on: CheckRender gives the render's own
// verdict before anything is written (B_FILE_EXISTS for a file that is not a
// movie, unless forced), and Cancel stops a render keeping the old output.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ChainRecorder.h"
#include "MovieFixtures.h"
#include "platform/kernel/OS.h"
#include "render/VirtualRenderer.h"

namespace {

namespace fs = std::filesystem;

// Both tests share one folder, and nothing here empties it between them, so each test uses its own
// output names and only clip.mkv is common.
class RenderCheck : public ::testing::Test {
protected:
	static void SetUpTestSuite()
	{
		sFolder = test_folder() + "/checks";
		fs::create_directories(sFolder);
		// 25 frames at 25 per second make a one-second clip, the length of the 1000000 microsecond
		// items below.
		ASSERT_EQ(write_solid_clip(Path("clip.mkv"), 64, 48, 25, 25, 0xFF0000), B_OK);
	}
	static std::string Path(const std::string& name) { return sFolder + "/" + name; }
	static std::string Read(const std::string& name)
	{
		// A file that cannot be opened reads as an empty string, not as a failure.
		std::ifstream in(Path(name), std::ios::binary);
		return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	}
	static std::string sFolder;
};

std::string RenderCheck::sFolder;

TEST_F(RenderCheck, GivesTheRendersVerdictWithoutWriting)
{
	TestTimeline t;
	t.Clip(1, 0, 1000000, 0, Path("clip.mkv").c_str());
	// The temporary stream closes at the end of the statement, so the text is on disk before the
	// first check looks at it.
	std::ofstream(Path("notes.mkv")) << "not a movie";
	std::ofstream(Path("project.kestrel")) << "{}";
	TestTimeline empty;
	TestTimeline missing;
	missing.Clip(1, 0, 1000000, 0, Path("missing.mkv").c_str());
	struct Case {
		const char* name;
		// Borrowed from the timelines above, which must outlive the table.
		const EventList* items;
		std::string output;
		bool force;
		status_t status;
		std::string error;
	};
	// Force lifts only the refusal of a file that is not a movie; the clip and the project file
	// stay refused with force on.
	const Case cases[] = {
		{"fine", t.List(), "new.mkv", false, B_OK, ""},
		{"not a movie", t.List(), "notes.mkv", false, B_FILE_EXISTS,
			"refusing to write " + Path("notes.mkv") + ": the file exists and is not a movie"},
		{"not a movie, forced", t.List(), "notes.mkv", true, B_OK, ""},
		{"the clip", t.List(), "clip.mkv", true, B_NOT_ALLOWED, "it is the clip"},
		{"the project", t.List(), "project.kestrel", true, B_NOT_ALLOWED, "it is the project file"},
		{"empty", empty.List(), "new.mkv", false, B_BAD_VALUE, "the timeline is empty"},
		{"missing clip", missing.List(), "new.mkv", false, B_ENTRY_NOT_FOUND,
			"cannot open clip " + Path("missing.mkv") + ": No such file or directory"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		output_settings settings = lossless_output(Path(c.output));
		std::string error;
		EXPECT_EQ(VirtualRenderer::CheckRender(c.items, &settings, c.force,
			Path("project.kestrel").c_str(), &error), c.status);
		// An empty expectation demands that no error text is set; otherwise a fragment of the
		// message is enough.
		if (c.error.empty())
			EXPECT_EQ(error, "");
		else
			EXPECT_NE(error.find(c.error), std::string::npos) << error;
		// Checked after every row, so even an accepted output must not be created by the check.
		EXPECT_FALSE(fs::exists(Path("new.mkv")));
		EXPECT_EQ(Read("notes.mkv"), "not a movie");
	}

	// The render refuses the same way, and so does a forced one not.
	output_settings notes = lossless_output(Path("notes.mkv"));
	RenderResult refused = render_timeline(t.List(), notes);
	EXPECT_EQ(refused.status, B_FILE_EXISTS);
	EXPECT_EQ(Read("notes.mkv"), "not a movie");
}

TEST_F(RenderCheck, CancelKeepsTheOldOutputAndRemovesItsFile)
{
	TestTimeline t;
	// About 107,900 frames at 29.97 per second, so the cancel comes long before the render could
	// end.
	t.Clip(1, 0, 3600000000LL, 0, Path("clip.mkv").c_str());  // an hour
	TestTimeline small;
	small.Clip(1, 0, 200000, 0, Path("clip.mkv").c_str());
	output_settings settings = lossless_output(Path("kept.mkv"));
	ASSERT_EQ(render_timeline(small.List(), settings).status, B_OK);
	std::string before = Read("kept.mkv");

	VirtualRenderer* renderer = new VirtualRenderer(t.List(), &settings);
	ASSERT_EQ(renderer->Start(), B_OK);
	bigtime_t began = system_time();
	// Wait for ten written frames so that the cancel interrupts real output; after 30 seconds go
	// on regardless, so a stalled render cannot hang the loop.
	while (renderer->FramesWritten() < 10 && system_time() - began < 30000000)
		snooze(10000);
	renderer->Cancel();
	// Wait first: the status and error text are read once the render has ended.
	EXPECT_NE(renderer->WaitForRender(), B_OK);
	EXPECT_EQ(renderer->RenderStatus(), B_CANCELED);
	EXPECT_EQ(renderer->ErrorText(), "the render was canceled");
	renderer->Lock();
	renderer->Quit();
	EXPECT_EQ(Read("kept.mkv"), before);
	// rfind from position 0 yields 0 only for names that begin with the prefix, so kept.mkv itself
	// passes.
	for (const auto& entry : fs::directory_iterator(sFolder))
		EXPECT_NE(entry.path().filename().string().rfind(".kept-", 0), 0u) << entry.path();
}

}  // namespace
