// The main of every test program. Each process gets a scratch folder of its
// own, named in KESTREL_TEST_TMP, with the user's configuration
// (XDG_CONFIG_HOME), cache (XDG_CACHE_HOME), runtime folder and TMPDIR
// inside it, so that the cases of one program run in parallel without
// meeting on disk. A test program started by a test (a child) keeps its
// parent's folder. The folder goes when every case passed and stays for a
// look when one failed.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Set by the first test process of a tree, read by its children.
const char* const kScratchMarker = "KESTREL_TEST_SCRATCH";

// A new folder under KESTREL_TEST_SCRATCH_BASE (CTest's launcher gives the
// program's build folder), or under the system's temporary folder.
std::string make_scratch()
{
	const char* base = getenv("KESTREL_TEST_SCRATCH_BASE");
	std::error_code error;
	fs::path root = base != nullptr && base[0] != '\0'
		? fs::path(base)
		: fs::temp_directory_path(error) / "kestrel-tests";
	fs::create_directories(root, error);
	std::string pattern = (root / "XXXXXX").string();
	if (mkdtemp(pattern.data()) == nullptr) {
		perror(pattern.c_str());
		exit(2);
	}
	return pattern;
}

void point_at(const char* variable, const fs::path& folder)
{
	std::error_code error;
	fs::create_directories(folder, error);
	setenv(variable, folder.c_str(), 1);
}

}  // namespace

int main(int argc, char** argv)
{
	const char* inherited = getenv(kScratchMarker);
	const bool child = inherited != nullptr && fs::is_directory(inherited);
	std::string scratch = child ? std::string(inherited) : make_scratch();
	if (!child) {
		setenv(kScratchMarker, scratch.c_str(), 1);
		setenv("KESTREL_TEST_TMP", scratch.c_str(), 1);
		point_at("XDG_CONFIG_HOME", fs::path(scratch) / "config");
		point_at("XDG_CACHE_HOME", fs::path(scratch) / "cache");
		point_at("TMPDIR", fs::path(scratch) / "tmp");
		point_at("XDG_RUNTIME_DIR", fs::path(scratch) / "runtime");
		chmod((scratch + "/runtime").c_str(), 0700);
	}

	testing::InitGoogleTest(&argc, argv);
	int result = RUN_ALL_TESTS();
	if (!child) {
		std::error_code error;
		if (result == 0)
			fs::remove_all(scratch, error);
		else
			fprintf(stderr, "scratch folder kept: %s\n", scratch.c_str());
	}
	return result;
}
