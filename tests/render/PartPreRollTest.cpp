// Where a part's render begins: effects that keep something of earlier
// frames run from their start, those that do not leave the part alone.
#include <gtest/gtest.h>

#include "model/EventList.h"
#include "model/EventListCopy.h"
#include "model/ProjectFile.h"
#include "render/OutputTiming.h"
#include "render/PartPreRoll.h"
#include "tests/model/TimelineItems.h"

namespace {

using namespace edittest;

constexpr bigtime_t kSecond = 1000000;

TEST(PartPreRoll, FirstFrameAsATable)
{
	// At 25 fps from 0: a clip 0-20 s, a Blur 1-9 s (keeps nothing), a
	// Motion Blur 4-8 s, a Cross Fader 7-10 s and an RGB Intensity
	// (randomize switches) 12-15 s.
	EventList list;
	list.AddItem(new_clip(KIND_VIDEO1, 0, 20 * kSecond));
	list.AddItem(new_effect(KIND_FILTER, 1 * kSecond, 8 * kSecond, 0));
	list.AddItem(new_effect(KIND_FILTER, 4 * kSecond, 4 * kSecond, 11));
	list.AddItem(new_effect(KIND_TRANSITION, 7 * kSecond, 3 * kSecond, 0));
	list.AddItem(new_effect(KIND_FILTER, 12 * kSecond, 3 * kSecond, 17));
	EXPECT_FALSE(keeps_earlier_frames(list.ItemAt(0)));
	EXPECT_FALSE(keeps_earlier_frames(list.ItemAt(1)));
	EXPECT_TRUE(keeps_earlier_frames(list.ItemAt(2)));
	EXPECT_TRUE(keeps_earlier_frames(list.ItemAt(3)));
	EXPECT_TRUE(keeps_earlier_frames(list.ItemAt(4)));

	OutputTiming timing(0, frame_rate{25, 1});
	const struct {
		int64 first, preroll;
	} cases[] = {
		{0, 0},
		{50, 50},    // inside the Blur only
		{100, 100},  // the Motion Blur starts here
		{101, 100},  // one frame into it
		{190, 100},  // in the Cross Fader, which begins inside the Motion Blur
		{200, 175},  // the Motion Blur has ended: the Cross Fader alone
		{250, 250},  // after both
		{330, 300},  // in the randomized filter
	};
	for (const auto& c : cases)
		EXPECT_EQ(preroll_first(&list, timing, c.first), c.preroll) << c.first;
	for (int32 i = 0; i < list.CountItems(); i++)
		delete_event_item(list.ItemAt(i));
}

}  // namespace
