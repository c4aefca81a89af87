// Temporaries a killed save left: removed once old enough, only those of
// our own naming, and only for the names asked.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include "model/AtomicFile.h"
#include "model/LeftoverTemporaries.h"

namespace {

namespace fs = std::filesystem;

class LeftoverTemporariesTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		folder = (fs::temp_directory_path() / ("leftovers-" + std::to_string(getpid()))).string();
		fs::create_directories(folder);
	}
	void TearDown() override { fs::remove_all(folder); }
	// A file last changed `age` seconds ago.
	void Write(const std::string& name, time_t age) const
	{
		std::ofstream(folder + "/" + name) << "partial";
		struct utimbuf times = {time(nullptr) - age, time(nullptr) - age};
		utime((folder + "/" + name).c_str(), &times);
	}
	bool Has(const std::string& name) const { return fs::exists(folder + "/" + name); }

	std::string folder;
};

TEST_F(LeftoverTemporariesTest, OldTemporariesOfOurNamingGo)
{
	Write("recent-projects.writing", 3600);
	Write("recovery.kestrel.saving", 3600);
	Write("fresh.writing", 1);  // another instance may be saving it now
	Write("notes.txt", 3600);
	Write(".writing", 3600);
	fs::create_directory(folder + "/folder.writing");
	EXPECT_EQ(remove_leftover_temporaries(folder), 2);
	EXPECT_FALSE(Has("recent-projects.writing"));
	EXPECT_FALSE(Has("recovery.kestrel.saving"));
	for (const char* kept : {"fresh.writing", "notes.txt", ".writing", "folder.writing"})
		EXPECT_TRUE(Has(kept)) << kept;
}

// A save into a folder of the user's removes only projects' temporaries.
TEST_F(LeftoverTemporariesTest, ASaveRemovesTheProjectsLeftovers)
{
	Write("old.kestrel.writing", 3600);
	Write("mine.writing", 3600);
	std::string error;
	ASSERT_EQ(write_file_atomically(folder + "/new.kestrel", "{}", &error), B_OK) << error;
	EXPECT_FALSE(Has("old.kestrel.writing"));
	EXPECT_TRUE(Has("mine.writing"));
	EXPECT_TRUE(Has("new.kestrel"));
}

}  // namespace
