/*
 * Checks how EventList orders and hands back items. Adding walks from the front to the first item
 * whose start is not below the new one and inserts there, which is why the newest of equal starts
 * comes first. The list holds plain pointers to items owned by the fixture, so results are
 * compared by address.
 */
#include <vector>

#include <gtest/gtest.h>

#include "model/EventList.h"

namespace {

struct EventListTest : ::testing::Test {
	// Sized once and never grown, so the pointers given out by item() stay valid; indexes must
	// stay below 8.
	std::vector<EventComposant> items = std::vector<EventComposant>(8);
	EventList list;

	EventComposant* item(int index, bigtime_t start)
	{
		items[index] = EventComposant{};
		items[index].kind = KIND_FILTER;
		items[index].start = start;
		return &items[index];
	}
	std::vector<EventComposant*> order()
	{
		std::vector<EventComposant*> result;
		for (int32 i = 0; i < list.CountItems(); i++)
			result.push_back(list.ItemAt(i));
		return result;
	}
};

TEST_F(EventListTest, AddingToAnEmptyListAppends)
{
	EventComposant* a = item(0, 500);
	EXPECT_TRUE(list.AddItem(a));
	EXPECT_EQ(order(), std::vector<EventComposant*>{a});
}

TEST_F(EventListTest, KeepsStartOrderAndPutsTheNewestOfEqualStartsFirst)
{
	EventComposant* a = item(0, 100);
	EventComposant* b = item(1, 300);
	EventComposant* c = item(2, 300);
	EventComposant* d = item(3, 200);
	EventComposant* e = item(4, 900);
	EventComposant* f = item(5, -50);
	for (EventComposant* x : {a, b, c, d, e, f})
		EXPECT_TRUE(list.AddItem(x));
	// c stops at b, its equal, and goes before it; d at 200 goes between a and c; f at -50 goes to
	// the front.
	EXPECT_EQ(order(), (std::vector<EventComposant*>{f, a, d, c, b, e}));
}

TEST_F(EventListTest, AddsThroughTheVirtualOperationsAndEditsDoNotMoveItems)
{
	EventComposant* a = item(0, 100);
	EventComposant* b = item(1, 200);
	BList* base = &list;
	list.AddItem(a);
	list.AddItem(b);
	a->start = 1000;  // edited later: stays where it is
	EventComposant* c = item(2, 150);
	list.AddItem(c);
	// The walk stops at the first start not below 150: a, which now reads 1000.
	EXPECT_EQ(order(), (std::vector<EventComposant*>{c, a, b}));
	EXPECT_EQ(base->CountItems(), 3);
}

TEST_F(EventListTest, OutOfRangeIndexesGiveNull)
{
	list.AddItem(item(0, 1));
	EXPECT_EQ(list.ItemAt(-1), nullptr);
	EXPECT_EQ(list.ItemAt(1), nullptr);
	EXPECT_EQ(list.ItemAt(INT32_MAX), nullptr);
	EXPECT_NE(list.ItemAt(0), nullptr);
}

TEST_F(EventListTest, RemovingDoesNotFreeTheItem)
{
	EventComposant* a = item(0, 1);
	list.AddItem(a);
	// The cast selects the overload that takes an index and returns the item; BList has another
	// that takes a pointer.
	EXPECT_EQ(list.RemoveItem(int32(0)), a);
	EXPECT_EQ(list.CountItems(), 0);
	EXPECT_EQ(a->start, 1);
}

TEST_F(EventListTest, ANullItemIsRefusedAndNotStored)
{
	EXPECT_FALSE(list.AddItem(nullptr));  // empty list
	EventComposant* a = item(0, 100);
	list.AddItem(a);
	EXPECT_FALSE(list.AddItem(nullptr));  // a list with an item to compare with
	EXPECT_EQ(order(), std::vector<EventComposant*>{a});
}

}  // namespace
