// An existing file-system node (file, folder or link) opened for its data.
#pragma once

#include <string>

#include "platform/storage/EntryRef.h"
#include "platform/support/SupportDefs.h"

class BEntry;

class BNode {
public:
	BNode();
	explicit BNode(const char* path);
	explicit BNode(const entry_ref* ref);
	explicit BNode(const BEntry* entry);
	virtual ~BNode();

	status_t SetTo(const char* path);
	status_t SetTo(const entry_ref* ref);
	void Unset();
	// B_OK when the node exists, B_ENTRY_NOT_FOUND otherwise.
	status_t InitCheck() const { return fStatus; }
	const char* PathText() const { return fPath.c_str(); }

private:
	std::string fPath;
	status_t fStatus;
};
