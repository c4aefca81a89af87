#include "platform/sound/DeviceSoundOutput.h"

#include "platform/interface/Application.h"
#include "platform/kernel/OS.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

// Whatever the machine has (a device, or none as on CI), playback gets an
// output that starts and a clock that moves, without waiting.
TEST(DeviceSoundOutput, PlaybackAlwaysGetsAnOutputWhoseClockMoves)
{
	BApplication app("application/x-vnd.kestrel-sound-tests");
	BSoundPlayer player({48000, 2}, make_sound_output(), 48000);
	std::vector<float> block(24000, 0.0f);
	const float* channels[] = {block.data(), block.data()};
	ASSERT_EQ(player.PlayBuffer(channels, 24000), 24000);
	const bigtime_t start = system_time();
	ASSERT_EQ(player.Start(), B_OK);
	while (player.FramesPlayed() == 0 && system_time() - start < 5000000)
		snooze(5000);
	EXPECT_GT(player.FramesPlayed(), 0) << player.OutputName();
	player.Stop();
}

TEST(DeviceSoundOutput, WithoutAnApplicationOrWhenAskedTheStandInIsUsed)
{
	auto output = make_sound_output();
	EXPECT_STREQ(output->Name(), "null");

	BApplication app("application/x-vnd.kestrel-sound-tests");
	setenv("KESTREL_SOUND", "null", 1);
	EXPECT_STREQ(make_sound_output()->Name(), "null");
	unsetenv("KESTREL_SOUND");
}
