// Which paths name the same file, as the settings window compares an output
// with the timeline's clips.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "media/desktop/SameFile.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Builds a folder with two files, two symbolic links and a hard link, then asks same_file about
// pairs of paths into it. Different spellings must match when they lead to one file. Two missing
// paths can match too, once their folders resolve to the same place.
TEST(SameFile, LinksAndRelativePartsAreResolved)
{
	std::string dir = testsupport::scratch_path("same-file");
	// Leftovers of an earlier run would make create_symlink and create_hard_link throw, as neither
	// replaces an existing name.
	fs::remove_all(dir);
	fs::create_directories(dir + "/sub");
	std::ofstream(dir + "/a.mov") << "a";
	std::ofstream(dir + "/b.mov") << "b";
	fs::create_symlink(dir + "/a.mov", dir + "/link.mov");
	fs::create_symlink(dir + "/sub", dir + "/sublink");
	fs::create_hard_link(dir + "/a.mov", dir + "/hard.mov");
	struct Case { const char* what; std::string left, right; bool same; };
	const Case cases[] = {
		{"itself", dir + "/a.mov", dir + "/a.mov", true},
		{"a symbolic link", dir + "/link.mov", dir + "/a.mov", true},
		{"a hard link", dir + "/hard.mov", dir + "/a.mov", true},
		{"dot-dot", dir + "/sub/../a.mov", dir + "/a.mov", true},
		{"a missing file through a linked folder", dir + "/sublink/new.mov", dir + "/sub/new.mov", true},
		{"another file", dir + "/b.mov", dir + "/a.mov", false},
		{"a missing file beside a real one", dir + "/c.mov", dir + "/a.mov", false},
		{"two missing files", dir + "/c.mov", dir + "/d.mov", false},
		{"an empty path", "", dir + "/a.mov", false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		EXPECT_EQ(same_file(c.left, c.right), c.same);
		// Swapped, so the empty path and the missing files are also tried as the second argument.
		EXPECT_EQ(same_file(c.right, c.left), c.same);
	}
}

}  // namespace
