/*
 * Keeps an array of pointers in one malloc block that grows and shrinks in whole steps of
 * fBlockSize. Adding and removing go through Resize for the storage and memmove for the gap, so
 * the items stay contiguous and in order. The array is owned, but the objects behind the pointers
 * are not: removing an item or destroying the list leaves them alone. There is no locking.
 */
#include "platform/support/List.h"

#include <cstdlib>
#include <cstring>

// A block size of zero or less becomes 1, since Resize divides by it.
BList::BList(int32 blockSize)
	: fObjectList(nullptr), fPhysicalSize(0), fItemCount(0), fBlockSize(blockSize > 0 ? blockSize : 1)
{
}

// The members must be set to an empty list first, because the assignment resizes whatever array it
// finds.
BList::BList(const BList& other)
	: fObjectList(nullptr), fPhysicalSize(0), fItemCount(0), fBlockSize(other.fBlockSize)
{
	*this = other;
}

BList::~BList()
{
	free(fObjectList);
}

BList& BList::operator=(const BList& other)
{
	if (this == &other)
		return *this;
	fBlockSize = other.fBlockSize;
	if (Resize(other.fItemCount)) {
		if (other.fItemCount > 0)
			memcpy(fObjectList, other.fObjectList, other.fItemCount * sizeof(void*));
		fItemCount = other.fItemCount;
	}
	return *this;
}

// Makes room for `count` items, in whole blocks; shrinks when a block or
// more is left over.
bool BList::Resize(int32 count)
{
	// Rounds up to whole blocks: with a block size of 20, 21 items give 2 blocks and 40 slots. The
	// product is 64-bit because rounding up can pass INT32_MAX.
	int32 blocks = count / fBlockSize + (count % fBlockSize != 0 ? 1 : 0);
	int64 wanted = int64(blocks) * fBlockSize;
	if (wanted > INT32_MAX)
		return false;
	if (wanted == fPhysicalSize)
		return true;
	if (wanted == 0) {
		free(fObjectList);
		fObjectList = nullptr;
		fPhysicalSize = 0;
		return true;
	}
	// On failure realloc leaves the old array in place, so fObjectList is replaced only after the
	// null check.
	void** list = static_cast<void**>(realloc(fObjectList, size_t(wanted) * sizeof(void*)));
	if (list == nullptr)
		return wanted < fPhysicalSize;  // a failed shrink leaves a usable list
	fObjectList = list;
	fPhysicalSize = int32(wanted);
	return true;
}

bool BList::AddItem(void* item)
{
	return AddItem(item, fItemCount);
}

bool BList::AddItem(void* item, int32 index)
{
	if (index < 0 || index > fItemCount || fItemCount == INT32_MAX)
		return false;
	if (fItemCount + 1 > fPhysicalSize && !Resize(fItemCount + 1))
		return false;
	// Opens a gap at the index; when appending, zero bytes move.
	memmove(fObjectList + index + 1, fObjectList + index, (fItemCount - index) * sizeof(void*));
	fObjectList[index] = item;
	fItemCount++;
	return true;
}

bool BList::AddList(const BList* list)
{
	if (list == nullptr)
		return false;
	int32 count = list->fItemCount;
	if (count == 0)
		return true;
	// Resize may move the array, so list->fObjectList is read only afterwards. That matters when a
	// list is added to itself.
	if (count > INT32_MAX - fItemCount || !Resize(fItemCount + count))
		return false;
	// memmove: the list may be this one.
	memmove(fObjectList + fItemCount, list->fObjectList, count * sizeof(void*));
	fItemCount += count;
	return true;
}

bool BList::RemoveItem(void* item)
{
	// Only the first match is removed; later duplicates stay.
	int32 index = IndexOf(item);
	if (index < 0)
		return false;
	RemoveItem(index);
	return true;
}

void* BList::RemoveItem(int32 index)
{
	if (index < 0 || index >= fItemCount)
		return nullptr;
	void* item = fObjectList[index];
	RemoveItems(index, 1);
	return item;
}

bool BList::RemoveItems(int32 index, int32 count)
{
	if (index < 0 || index >= fItemCount || count < 0)
		return false;
	// A count past the end is cut: index 3 and count 10 in a list of 5 removes 2.
	if (count > fItemCount - index)
		count = fItemCount - index;
	memmove(fObjectList + index, fObjectList + index + count,
		(fItemCount - index - count) * sizeof(void*));
	fItemCount -= count;
	// Shrinks only when more than a block is spare. With 40 slots and blocks of 20, 20 items keep
	// the array and 19 cut it to 20 slots, so adding and removing around a block's edge does not
	// reallocate each time.
	if (fPhysicalSize - fItemCount > fBlockSize)
		Resize(fItemCount);
	return true;
}

bool BList::ReplaceItem(int32 index, void* item)
{
	if (index < 0 || index >= fItemCount)
		return false;
	fObjectList[index] = item;
	return true;
}

void BList::MakeEmpty()
{
	fItemCount = 0;
	Resize(0);
}

void* BList::ItemAt(int32 index) const
{
	if (index < 0 || index >= fItemCount)
		return nullptr;
	return fObjectList[index];
}

void* BList::FirstItem() const
{
	return ItemAt(0);
}

void* BList::LastItem() const
{
	// On an empty list the index is -1, which ItemAt answers with null.
	return ItemAt(fItemCount - 1);
}

void* BList::Items() const
{
	return fObjectList;
}

int32 BList::IndexOf(void* item) const
{
	for (int32 i = 0; i < fItemCount; i++) {
		if (fObjectList[i] == item)
			return i;
	}
	return -1;
}

bool BList::HasItem(void* item) const
{
	return IndexOf(item) >= 0;
}

int32 BList::CountItems() const
{
	return fItemCount;
}

bool BList::IsEmpty() const
{
	return fItemCount == 0;
}

void BList::DoForEach(bool (*func)(void* item))
{
	if (func == nullptr)
		return;
	// Stops at the first item for which func returns true. The count is read anew on each pass.
	for (int32 i = 0; i < fItemCount; i++) {
		if (func(fObjectList[i]))
			break;
	}
}

void BList::DoForEach(bool (*func)(void* item, void* arg), void* arg)
{
	if (func == nullptr)
		return;
	for (int32 i = 0; i < fItemCount; i++) {
		if (func(fObjectList[i], arg))
			break;
	}
}

void BList::_ReservedList1() {}
void BList::_ReservedList2() {}
