/*
 * Checks BList as an ordered array of untyped pointers: failed calls, editing by index, growth
 * across block sizes, copying and iteration. The items are addresses within one static array, so
 * they are distinct, stay valid throughout and belong to no list. Most checks compare the whole
 * contents in order, which also catches an item that has moved by mistake.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/support/List.h"

namespace {

// Items are the addresses of these.
int gValues[200];
void* item(int i) { return &gValues[i]; }

// Reads through CountItems and ItemAt, so a snapshot taken before a call can be compared with one
// taken after it.
std::vector<void*> contents(const BList& list)
{
	std::vector<void*> items;
	for (int32 i = 0; i < list.CountItems(); i++)
		items.push_back(list.ItemAt(i));
	return items;
}

BList make_list(int count, int32 blockSize = 20)
{
	BList list(blockSize);
	for (int i = 0; i < count; i++)
		list.AddItem(item(i));
	return list;
}

TEST(ListTest, OutOfRangeGivesNullOrFalseAndChangesNothing)
{
	struct Case {
		const char* name;
		// The lambdas capture nothing, which is what lets them be stored as plain function
		// pointers.
		bool (*call)(BList& list);  // true when the call reported failure
	};
	// Item 99 is never among the three in the list, so the absent case really is absent and a
	// wrong insertion would show. The int32 casts pick the overload that takes an index over the
	// one that takes a pointer.
	const Case cases[] = {
		{"ItemAt(-1)", [](BList& l) { return l.ItemAt(-1) == nullptr; }},
		{"ItemAt(count)", [](BList& l) { return l.ItemAt(l.CountItems()) == nullptr; }},
		{"RemoveItem(-1)", [](BList& l) { return l.RemoveItem(int32(-1)) == nullptr; }},
		{"RemoveItem(count)", [](BList& l) { return l.RemoveItem(l.CountItems()) == nullptr; }},
		{"RemoveItems(count, 1)", [](BList& l) { return !l.RemoveItems(l.CountItems(), 1); }},
		{"RemoveItems(-1, 1)", [](BList& l) { return !l.RemoveItems(-1, 1); }},
		{"ReplaceItem(-1)", [](BList& l) { return !l.ReplaceItem(-1, item(99)); }},
		{"ReplaceItem(count)", [](BList& l) { return !l.ReplaceItem(l.CountItems(), item(99)); }},
		{"AddItem(count + 1)", [](BList& l) { return !l.AddItem(item(99), l.CountItems() + 1); }},
		{"AddItem(-1)", [](BList& l) { return !l.AddItem(item(99), -1); }},
		{"RemoveItem(absent)", [](BList& l) { return !l.RemoveItem(item(99)); }},
		{"AddList(null)", [](BList& l) { return !l.AddList(nullptr); }},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		// A fresh list for each case, so a call that wrongly changes it cannot spoil the next.
		BList list = make_list(3);
		std::vector<void*> before = contents(list);
		EXPECT_TRUE(c.call(list));
		EXPECT_EQ(contents(list), before);
	}
	BList empty;
	EXPECT_EQ(empty.ItemAt(0), nullptr);
	EXPECT_EQ(empty.FirstItem(), nullptr);
	EXPECT_EQ(empty.LastItem(), nullptr);
	EXPECT_EQ(empty.IndexOf(item(0)), -1);
	EXPECT_TRUE(empty.IsEmpty());
}

TEST(ListTest, InsertAndRemoveAtIndex)
{
	BList list = make_list(3);  // 0 1 2
	EXPECT_TRUE(list.AddItem(item(10), 0));  // 10 0 1 2
	EXPECT_TRUE(list.AddItem(item(11), 2));  // 10 0 11 1 2
	EXPECT_TRUE(list.AddItem(item(12), list.CountItems()));  // ... 2 12
	EXPECT_EQ(contents(list),
		(std::vector<void*>{item(10), item(0), item(11), item(1), item(2), item(12)}));
	EXPECT_EQ(list.FirstItem(), item(10));
	EXPECT_EQ(list.LastItem(), item(12));
	EXPECT_EQ(list.IndexOf(item(11)), 2);
	EXPECT_TRUE(list.HasItem(item(1)));

	// From 10 0 11 1 2 12, removing index 2 leaves 10 0 1 2 12, removing item 10 leaves 0 1 2 12,
	// and replacing index 0 gives 20 1 2 12.
	EXPECT_EQ(list.RemoveItem(int32(2)), item(11));
	EXPECT_TRUE(list.RemoveItem(item(10)));
	EXPECT_TRUE(list.ReplaceItem(0, item(20)));
	EXPECT_EQ(contents(list), (std::vector<void*>{item(20), item(1), item(2), item(12)}));

	// A count past the end is cut to what is there.
	EXPECT_TRUE(list.RemoveItems(1, 100));
	EXPECT_EQ(contents(list), (std::vector<void*>{item(20)}));
	list.MakeEmpty();
	EXPECT_TRUE(list.IsEmpty());
	EXPECT_EQ(list.ItemAt(0), nullptr);
}

TEST(ListTest, GrowsAndShrinksInBlocks)
{
	// A block size of 0 must still give a list that grows, 1 and 3 force many steps, and 256 holds
	// all 150 items in one block.
	for (int32 blockSize : {0, 1, 3, 20, 256}) {
		SCOPED_TRACE(blockSize);
		BList list = make_list(150, blockSize);
		ASSERT_EQ(list.CountItems(), 150);
		// Fetched only after the last AddItem, since growing may move the array.
		void** items = static_cast<void**>(list.Items());
		for (int i = 0; i < 150; i++)
			ASSERT_EQ(items[i], item(i)) << "contiguous at " << i;
		// Remove every other item from the front half, then check what is left.
		for (int i = 0; i < 50; i++)
			list.RemoveItem(int32(i));
		ASSERT_EQ(list.CountItems(), 100);
		// Each removal shifts the rest down, so index i holds item 2 * i when its turn comes: 0,
		// 2, 4 up to 98 go and the odd ones stay.
		for (int i = 0; i < 50; i++)
			EXPECT_EQ(list.ItemAt(i), item(2 * i + 1));
		// Items 100 to 149 were not removed, only moved down by 50.
		for (int i = 50; i < 100; i++)
			EXPECT_EQ(list.ItemAt(i), item(i + 50));
		EXPECT_TRUE(list.RemoveItems(0, 100));
		EXPECT_TRUE(list.IsEmpty());
		EXPECT_TRUE(list.AddItem(item(5)));
		EXPECT_EQ(list.ItemAt(0), item(5));
	}
}

TEST(ListTest, CopiesAndAppendsAreIndependent)
{
	BList list = make_list(4);
	BList copy(list);
	BList assigned;
	assigned = list;
	// Changes the original after both copies were made; had they shared its array, they would lose
	// item 0 as well.
	list.RemoveItem(int32(0));
	EXPECT_EQ(copy.CountItems(), 4);
	EXPECT_EQ(assigned.CountItems(), 4);
	EXPECT_EQ(copy.ItemAt(0), item(0));

	EXPECT_TRUE(copy.AddList(&copy));  // appending a list to itself doubles it
	EXPECT_EQ(copy.CountItems(), 8);
	for (int i = 0; i < 8; i++)
		EXPECT_EQ(copy.ItemAt(i), item(i % 4));

	// The original is down to 1 2 3 and gains the assigned copy's 0 1 2 3.
	EXPECT_TRUE(list.AddList(&assigned));
	EXPECT_EQ(contents(list), (std::vector<void*>{item(1), item(2), item(3), item(0), item(1),
								  item(2), item(3)}));
}

TEST(ListTest, DoForEachStopsWhenAskedTo)
{
	BList list = make_list(10);
	int visited = 0;
	list.DoForEach([](void* it, void* arg) {
		int* count = static_cast<int*>(arg);
		(*count)++;
		// Returning true ends the walk. The count goes up first, so items 0, 1, 2 and 3 make four
		// visits.
		return it == item(3);
	}, &visited);
	EXPECT_EQ(visited, 4);
}

}  // namespace
