/*
 * Checks how a parameter_list takes in elements: a new id is appended, while a known id has its
 * value bytes merged into the element already stored. The fixture builds elements from int32
 * values and frees whatever the list holds when a test ends. The tests read results back through
 * the list, not through the pointer they handed in.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "model/parameter_list.h"

namespace {

int32 int_value(const parameter_list_elem* elem)
{
	int32 value = 0;
	// Copies four bytes whatever the element's size says, so the stored value must be at least
	// that long.
	memcpy(&value, elem->value, sizeof(value));
	return value;
}

struct ParameterListTest : ::testing::Test {
	parameter_list list;
	~ParameterListTest() override
	{
		for (int32 i = 0; i < list.CountItems(); i++)
			free_parameter_list_elem(list.ItemAt(i));
	}
	parameter_list_elem* make(int32 id, int32 value, uint32 size = 4)
	{
		// Eight zeroed bytes, so that a size of 8 finds defined bytes after the value's four.
		uint8 bytes[8] = {};
		memcpy(bytes, &value, sizeof(value));
		return make_parameter_list_elem(id, bytes, size);
	}
};

TEST_F(ParameterListTest, NewIdsAreAppended)
{
	EXPECT_TRUE(list.AddItem(make(0, 10)));
	EXPECT_TRUE(list.AddItem(make(3, 30)));
	ASSERT_EQ(list.CountItems(), 2);
	EXPECT_EQ(list.ItemAt(0)->id, 0);
	EXPECT_EQ(list.ItemAt(1)->id, 3);
	EXPECT_EQ(int_value(list.ItemAt(1)), 30);
}

TEST_F(ParameterListTest, SameIdReplacesTheValueAndKeepsTheElement)
{
	list.AddItem(make(0, 10));
	list.AddItem(make(1, 11));
	parameter_list_elem* stored = list.ItemAt(1);
	void* buffer = stored->value;
	EXPECT_TRUE(list.AddItem(make(1, 99)));
	ASSERT_EQ(list.CountItems(), 2);
	EXPECT_EQ(list.ItemAt(1), stored);
	EXPECT_EQ(stored->value, buffer);
	EXPECT_EQ(stored->size, 4u);
	EXPECT_EQ(int_value(stored), 99);
}

TEST_F(ParameterListTest, MergeCopiesNoMoreThanEitherSize)
{
	list.AddItem(make(2, 0x01020304, 4));
	// A longer new value: only the stored size is copied, the size stays.
	list.AddItem(make(2, 0x0a0b0c0d, 8));
	EXPECT_EQ(list.ItemAt(0)->size, 4u);
	EXPECT_EQ(int_value(list.ItemAt(0)), 0x0a0b0c0d);
	// A shorter new value: only its bytes are copied.
	uint8 one = 0xee;
	list.AddItem(make_parameter_list_elem(2, &one, 1));
	EXPECT_EQ(list.ItemAt(0)->size, 4u);
	// On a little-endian machine the first byte is the lowest one: 0x0d becomes 0xee and the other
	// three stay.
	EXPECT_EQ(uint32(int_value(list.ItemAt(0))), 0x0a0b0ceeu);
}

TEST_F(ParameterListTest, OutOfRangeIndexesGiveNull)
{
	EXPECT_EQ(list.ItemAt(0), nullptr);
	list.AddItem(make(0, 1));
	EXPECT_EQ(list.ItemAt(-1), nullptr);
	EXPECT_EQ(list.ItemAt(1), nullptr);
}

}  // namespace
