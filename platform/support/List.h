// A growable array of untyped pointers. Index access out of range gives null.
#pragma once

#include "platform/support/SupportDefs.h"

// Null is a legal item, so a null from ItemAt or RemoveItem(index) does not by itself prove that
// the index was out of range.
class BList {
public:
	explicit BList(int32 blockSize = 20);
	BList(const BList& other);
	virtual ~BList();
	BList& operator=(const BList& other);

	bool AddItem(void* item);
	bool AddItem(void* item, int32 index);
	bool AddList(const BList* list);
	bool RemoveItem(void* item);
	void* RemoveItem(int32 index);
	bool RemoveItems(int32 index, int32 count);
	bool ReplaceItem(int32 index, void* item);
	void MakeEmpty();

	void* ItemAt(int32 index) const;
	void* FirstItem() const;
	void* LastItem() const;
	// The raw array, null while nothing is allocated; adding or removing items may move it.
	void* Items() const;
	int32 IndexOf(void* item) const;
	bool HasItem(void* item) const;
	int32 CountItems() const;
	bool IsEmpty() const;

	void DoForEach(bool (*func)(void* item));
	void DoForEach(bool (*func)(void* item, void* arg), void* arg);

private:
	virtual void _ReservedList1();
	virtual void _ReservedList2();
	bool Resize(int32 count);

	void** fObjectList;
	// Slots allocated, of which the first fItemCount are in use.
	int32 fPhysicalSize;
	int32 fItemCount;
	// Growth step in items, at least 1.
	int32 fBlockSize;
};
