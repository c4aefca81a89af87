// Another program gets each argument as it is: no shell reads it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>

#include "platform/kernel/OS.h"
#include "platform/storage/Launch.h"

namespace {

namespace fs = std::filesystem;

TEST(Launch, PassesAnArgumentWithShellCharactersUnchanged)
{
	// The process id keeps runs at the same time in separate folders, and clearing it first stops
	// leftovers from satisfying the checks below.
	fs::path folder = fs::temp_directory_path() / ("launch-" + std::to_string(getpid()));
	fs::remove_all(folder);
	fs::create_directories(folder);
	// A shell would split this, expand the variable and run the command.
	std::string name = (folder / "a b $HOME;touch x `id`").string();
	ASSERT_EQ(launch_program({"touch", name}), B_OK);
	// The program runs on its own, so the file may appear after the launch has returned; the test
	// polls for up to five seconds.
	bigtime_t until = system_time() + 5000000;
	while (!fs::exists(name) && system_time() < until)
		snooze(10000);
	EXPECT_TRUE(fs::exists(name));
	// Exactly one entry means that nothing else was created beside the expected file.
	EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
	fs::remove_all(folder);
}

TEST(Launch, ReportsAProgramThatCannotStart)
{
	EXPECT_NE(launch_program({"kestrel-no-such-program-here"}), B_OK);
	EXPECT_EQ(launch_program({}), B_BAD_VALUE);
	EXPECT_EQ(show_in_file_manager(""), B_BAD_VALUE);
}

TEST(Launch, TellsHowTheProgramEnded)
{
	const struct {
		const char* program;
		bool succeeded;
	} cases[] = {{"true", true}, {"false", false}};
	for (const auto& c : cases) {
		std::atomic<int> answer{-1};
		// The answer starts at -1 so that both outcomes, 1 for success and 0 for failure, end the
		// wait below.
		ASSERT_EQ(launch_program({c.program}, [&](bool ok) { answer = ok ? 1 : 0; }), B_OK);
		bigtime_t until = system_time() + 5000000;
		while (answer < 0 && system_time() < until)
			snooze(5000);
		EXPECT_EQ(answer, c.succeeded ? 1 : 0) << c.program;
	}
}

}  // namespace
