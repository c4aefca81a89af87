// Copies of timeline items share nothing with the originals.
#include <gtest/gtest.h>

#include "tests/model/TimelineItems.h"

using namespace edittest;

namespace {

TEST(EventListCopy, SharesNoStringNoListAndNoValueWithTheOriginal)
{
	OwnedList live;
	live.Add(new_clip(KIND_VIDEO1, 10, 20, 5, "/clips/a.mkv"));
	EventComposant* filter = new_effect(KIND_FILTER, 0, 40, 2, "Brightness / Contrast");
	set_parameter(filter, 1, 60.0f);
	live.Add(filter);
	EventComposant* bare = new_effect(KIND_TRANSITION, 30, 5, 1, "Wipe");
	delete bare->parameters;
	bare->parameters = nullptr;  // an effect never tuned
	live.Add(bare);

	EventList* copy = copy_event_list(&live.list);
	ASSERT_EQ(copy->CountItems(), 3);
	EventComposant* clip = copy->ItemAt(0);
	EventComposant* effect = copy->ItemAt(1);
	EXPECT_NE(clip, live.list.ItemAt(0));
	EXPECT_STREQ(clip->path, "/clips/a.mkv");
	EXPECT_NE(clip->path, live.list.ItemAt(0)->path);
	EXPECT_EQ(clip->source_begin, 5);
	EXPECT_NE(effect->name, filter->name);
	EXPECT_NE(effect->parameters, filter->parameters);
	EXPECT_EQ(copy->ItemAt(2)->parameters, nullptr);

	// Editing the original in place leaves the copy as it was.
	live.list.ItemAt(0)->path[1] = 'X';
	filter->name[0] = 'X';
	set_parameter(filter, 1, 5.0f);
	set_parameter(filter, 2, int32(7));
	EXPECT_STREQ(clip->path, "/clips/a.mkv");
	EXPECT_STREQ(effect->name, "Brightness / Contrast");
	ASSERT_EQ(effect->parameters->CountItems(), 1);
	EXPECT_FLOAT_EQ(parameter_value<float>(effect, 1), 60.0f);
	delete_event_list(copy);
}

TEST(EventListCopy, KeepsTheListOrder)
{
	// Items not in start order (as a project file may hold them) stay as they are.
	OwnedList live;
	for (bigtime_t start : {30, 10, 20})
		live.Add(new_clip(KIND_VIDEO2, start, 1, 0, "/c.mkv"));
	EventList* copy = copy_event_list(&live.list);
	ASSERT_EQ(copy->CountItems(), 3);
	for (int32 i = 0; i < 3; i++)
		EXPECT_EQ(copy->ItemAt(i)->start, live.list.ItemAt(i)->start);
	delete_event_list(copy);
}

}  // namespace
