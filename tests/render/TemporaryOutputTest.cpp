// The render's own file beside the output: unique, never an existing file,
// moved over the output only on commit, removed otherwise.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>

#include "render/TemporaryOutput.h"

namespace {

namespace fs = std::filesystem;

// Each test drives TemporaryOutput against a real scratch folder that the fixture makes and
// empties around it. The usual path is Create, a write through Path(), then Commit or destruction,
// after which the folder's contents are checked. The name tests need no folder and call the static
// functions alone. Since every file lands in the shared folder, counting its entries shows both
// leftovers and losses.
class TemporaryOutputTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		// The process id keeps parallel runs apart. Tests within one process reuse the same path,
		// so each relies on TearDown having emptied it.
		folder = (fs::temp_directory_path() / ("temporary-output-" + std::to_string(getpid()))).string();
		fs::create_directories(folder);
	}
	void TearDown() override { fs::remove_all(folder); }
	std::string Path(const std::string& name) const { return folder + "/" + name; }
	void Write(const std::string& name, const std::string& text) const
	{
		std::ofstream(Path(name)) << text;
	}
	std::string Read(const std::string& name) const
	{
		std::ifstream in(Path(name));
		return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	}
	// Counts direct entries only: a subfolder is one, and its contents are not counted.
	size_t CountFiles() const
	{
		return size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
	}

	std::string folder;
};

TEST_F(TemporaryOutputTest, UniqueFilesBesideTheOutputThatNeverReplaceOne)
{
	Write("out.mkv", "old movie");
	Write("out.mkv.partial", "someone's file");
	std::set<std::string> names;
	{
		// The inner scope matters: all eight live at once, so their names must differ, and their
		// destructors run at its closing brace, before the folder is counted again.
		TemporaryOutput files[8];
		std::string error;
		for (TemporaryOutput& file : files) {
			ASSERT_EQ(file.Create(Path("out.mkv"), &error), B_OK) << error;
			EXPECT_EQ(fs::path(file.Path()).parent_path(), fs::path(folder));
			EXPECT_EQ(fs::path(file.Path()).extension(), ".mkv");
			EXPECT_TRUE(fs::is_regular_file(file.Path()));
			EXPECT_EQ(fs::file_size(file.Path()), 0u);
			names.insert(file.Path());
		}
		EXPECT_EQ(names.size(), 8u);
		// Two files written above plus eight temporaries.
		EXPECT_EQ(CountFiles(), 10u);
	}
	// Not committed: all gone, the others untouched.
	EXPECT_EQ(CountFiles(), 2u);
	EXPECT_EQ(Read("out.mkv"), "old movie");
	EXPECT_EQ(Read("out.mkv.partial"), "someone's file");
}

TEST_F(TemporaryOutputTest, CommitReplacesTheOutputKeepingItsMode)
{
	Write("out.mkv", "old movie");
	chmod(Path("out.mkv").c_str(), 0640);
	TemporaryOutput file;
	std::string error;
	ASSERT_EQ(file.Create(Path("out.mkv"), &error), B_OK) << error;
	// The unnamed stream closes at the end of the statement, so the text is in the file before
	// Commit runs.
	std::ofstream(file.Path()) << "new movie";
	ASSERT_EQ(file.Commit(&error), B_OK) << error;
	EXPECT_EQ(Read("out.mkv"), "new movie");
	EXPECT_EQ(CountFiles(), 1u);
	struct stat info;
	ASSERT_EQ(stat(Path("out.mkv").c_str(), &info), 0);
	EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(TemporaryOutputTest, AnOutputThatIsALinkReplacesItsTarget)
{
	fs::create_directories(Path("movies"));
	Write("movies/real.mkv", "old movie");
	fs::create_symlink(Path("movies/real.mkv"), Path("link.mkv"));
	TemporaryOutput file;
	std::string error;
	ASSERT_EQ(file.Create(Path("link.mkv"), &error), B_OK) << error;
	// The temporary must sit beside the link's target: a rename onto the link's own path would
	// replace the link and leave the real movie old.
	EXPECT_EQ(fs::path(file.Path()).parent_path(), fs::path(Path("movies")));
	std::ofstream(file.Path()) << "new movie";
	ASSERT_EQ(file.Commit(&error), B_OK) << error;
	EXPECT_TRUE(fs::is_symlink(Path("link.mkv")));
	EXPECT_EQ(Read("movies/real.mkv"), "new movie");
}

TEST_F(TemporaryOutputTest, AMissingFolderIsAnError)
{
	TemporaryOutput file;
	std::string error;
	EXPECT_EQ(file.Create(Path("none/out.mkv"), &error), B_FROM_POSIX_ERROR(ENOENT));
	EXPECT_EQ(error, "cannot create a file beside " + Path("none/out.mkv")
		+ ": No such file or directory");
	EXPECT_EQ(file.Commit(&error), B_NO_INIT);
}

// The name fits the folder's limit however long the output's is, keeps the
// six characters mkstemps fills and the writer's id, and reads back as ours.
TEST(TemporaryOutputName, FitsTheLimitAndReadsBack)
{
	// Limits count bytes. With id 42 the fixed parts take 19: the dot, "-XXXXXX" and
	// ".kestrel-42". At limit 30, ".mkv" leaves 7 for the stem; at 20 only one is left, so the
	// extension is dropped. At 28 five bytes remain, but the third two-byte letter would need a
	// sixth, so two letters stay.
	const struct {
		std::string name;
		size_t limit;
		std::string expected;  // "" for "fits, whatever it is"
	} cases[] = {
		{"out.mkv", 255, ".out-XXXXXX.kestrel-42.mkv"},
		{"archive.tar.mkv", 255, ".archive.tar-XXXXXX.kestrel-42.mkv"},
		{"noextension", 255, ".noextension-XXXXXX.kestrel-42"},
		{std::string(251, 'n') + ".mkv", 255, ""},
		{std::string(248, 'n') + ".mkv", 255, ""},
		{std::string(60, 'n') + ".mkv", 30, ".nnnnnnn-XXXXXX.kestrel-42.mkv"},
		{"out.mkv", 20, ".o-XXXXXX.kestrel-42"},  // the extension goes first
		{"\xc3\xa9\xc3\xa9\xc3\xa9.mkv", 28, ".\xc3\xa9\xc3\xa9-XXXXXX.kestrel-42.mkv"},  // never half a letter
		{"out.mkv", 10, "-"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name.substr(0, 20) + " within " + std::to_string(c.limit));
		std::string name = TemporaryOutput::NameFor(c.name, 42, c.limit);
		// "-" marks a limit too small for even the fixed parts, where the result must be empty.
		if (c.expected == "-") {
			EXPECT_EQ(name, "");
			continue;
		}
		if (!c.expected.empty())
			EXPECT_EQ(name, c.expected);
		EXPECT_LE(name.size(), c.limit);
		EXPECT_NE(name.find("-XXXXXX.kestrel-42"), std::string::npos);
		int32 pid = 0;
		std::string filled = name;
		filled.replace(filled.find("XXXXXX"), 6, "a1B2c3");
		EXPECT_TRUE(TemporaryOutput::IsTemporaryName(filled, &pid));
		EXPECT_EQ(pid, 42);
	}
	// Near misses: an empty id, an id with a letter, five random characters instead of six, and no
	// random part.
	for (const char* other : {"out.mkv", ".out.mkv", "out.mkv.partial", ".out-a1B2c3.kestrel-.mkv",
			".out-a1B2c3.kestrel-12x.mkv", ".out-a1B2c.kestrel-12.mkv", ".o.kestrel-12.mkv"}) {
		SCOPED_TRACE(other);
		EXPECT_FALSE(TemporaryOutput::IsTemporaryName(other, nullptr));
	}
}

TEST_F(TemporaryOutputTest, StaleTemporariesOfGoneProcessesAreRemoved)
{
	// The child ends at once through _exit, which skips the test program's exit handlers. Until
	// waitpid reaps it, its id would still name a process.
	pid_t gone = fork();
	if (gone == 0)
		_exit(0);
	waitpid(gone, nullptr, 0);
	const std::string dead = ".out-a1B2c3.kestrel-" + std::to_string(gone) + ".mkv";
	const std::string live = ".out-d4E5f6.kestrel-" + std::to_string(getpid()) + ".mkv";
	Write(dead, "partial");
	Write(live, "partial");
	// The folder's name matches too, yet the expected count of 1 covers only the dead file.
	fs::create_directory(Path(".dir-a1B2c3.kestrel-" + std::to_string(gone)));
	EXPECT_EQ(TemporaryOutput::RemoveStale(folder), 1);
	EXPECT_FALSE(fs::exists(Path(dead)));
	EXPECT_TRUE(fs::exists(Path(live)));

	// A temporary held locked (another machine's render sharing the folder)
	// stays though its id names no process here.
	TemporaryOutput held;
	std::string error;
	ASSERT_EQ(held.Create(Path("held.mkv"), &error), B_OK) << error;
	std::string name = fs::path(held.Path()).filename().string();
	std::string renamed = name.substr(0, name.rfind(".kestrel-")) + ".kestrel-" + std::to_string(gone) + ".mkv";
	// A hard link is a second name for the same file, so the lock held through `held` also covers
	// the name with the dead id.
	fs::create_hard_link(held.Path(), Path(renamed));
	EXPECT_EQ(TemporaryOutput::RemoveStale(folder), 0);
	EXPECT_TRUE(fs::exists(Path(renamed)));
	fs::remove(Path(renamed));
}

// The folder moved while the movie was written: the temporary is still
// removed through the folder itself.
TEST_F(TemporaryOutputTest, DiscardReachesAFolderThatMoved)
{
	fs::create_directory(Path("a"));
	TemporaryOutput file;
	std::string error;
	ASSERT_EQ(file.Create(Path("a/out.mkv"), &error), B_OK) << error;
	// Taken before the rename, because the path the object reports still leads through "a".
	std::string name = fs::path(file.Path()).filename().string();
	fs::rename(Path("a"), Path("b"));
	ASSERT_TRUE(fs::exists(Path("b/" + name)));
	// `file` is still alive at the checks below, so the failed Commit itself must have removed the
	// temporary, not the destructor.
	EXPECT_NE(file.Commit(&error), B_OK);
	EXPECT_FALSE(fs::exists(Path("b/" + name)));
	EXPECT_TRUE(fs::is_empty(Path("b")));
}

}  // namespace
