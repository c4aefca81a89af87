// The render's own file beside the output: unique, never an existing file,
// moved over the output only on commit, removed otherwise.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>

#include "render/TemporaryOutput.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own, made before it and removed with all its contents after it.
// The file helpers take names relative to that folder.
class TemporaryOutputTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		// The process id keeps test programs that run at the same time out of each other's folder.
		folder = (fs::temp_directory_path() / ("temporary-output-" + std::to_string(getpid()))).string();
		fs::create_directories(folder);
	}
	void TearDown() override { fs::remove_all(folder); }
	std::string Path(const std::string& name) const { return folder + "/" + name; }
	void Write(const std::string& name, const std::string& text) const
	{
		// The stream is a temporary, so the file is flushed and closed by the end of this
		// statement.
		std::ofstream(Path(name)) << text;
	}
	std::string Read(const std::string& name) const
	{
		// A file that cannot be opened reads as an empty string, not as an error.
		std::ifstream in(Path(name));
		return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	}
	size_t CountFiles() const
	{
		// Counts the direct entries only; a subfolder counts as one, whatever it holds.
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
		// The inner block sets the lifetime: its end destroys all eight objects without a commit,
		// which must remove their files.
		TemporaryOutput files[8];
		std::string error;
		for (TemporaryOutput& file : files) {
			ASSERT_EQ(file.Create(Path("out.mkv"), &error), B_OK) << error;
			EXPECT_EQ(fs::path(file.Path()).parent_path(), fs::path(folder));
			EXPECT_EQ(fs::path(file.Path()).extension(), ".mkv");
			// Create() must leave a real, empty file behind and not just choose a name.
			EXPECT_TRUE(fs::is_regular_file(file.Path()));
			EXPECT_EQ(fs::file_size(file.Path()), 0u);
			names.insert(file.Path());
		}
		// The set drops duplicates, so eight entries mean eight different names. With the two
		// files written above, the folder holds 10.
		EXPECT_EQ(names.size(), 8u);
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
	// A mode that differs from the usual one for new files, so that keeping it can be told from
	// creating the output afresh.
	chmod(Path("out.mkv").c_str(), 0640);
	TemporaryOutput file;
	std::string error;
	ASSERT_EQ(file.Create(Path("out.mkv"), &error), B_OK) << error;
	// Written through the path and closed at once, so the text is on file before Commit() moves
	// it.
	std::ofstream(file.Path()) << "new movie";
	ASSERT_EQ(file.Commit(&error), B_OK) << error;
	EXPECT_EQ(Read("out.mkv"), "new movie");
	// One entry left means the render's file was moved, not copied.
	EXPECT_EQ(CountFiles(), 1u);
	struct stat info;
	ASSERT_EQ(stat(Path("out.mkv").c_str(), &info), 0);
	// The mask drops the file type bits and leaves the permissions, 0640.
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
	// The file goes beside the link's target, not beside the link, so the commit can replace the
	// target within one folder.
	EXPECT_EQ(fs::path(file.Path()).parent_path(), fs::path(Path("movies")));
	std::ofstream(file.Path()) << "new movie";
	ASSERT_EQ(file.Commit(&error), B_OK) << error;
	// Moving the file over the link's own name would have turned the link into a plain file.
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
	// After a failed Create() there is nothing to commit, and Commit() must say so instead of
	// touching the output.
	EXPECT_EQ(file.Commit(&error), B_NO_INIT);
}

}  // namespace
