// A file-system path held as text, normalised to an absolute path.
#pragma once

#include <string>

#include "platform/storage/EntryRef.h"
#include "platform/support/SupportDefs.h"

class BEntry;

// The class pairs the text with a status, and the pointer from Path() leads into that text, so it
// lasts only until the path changes or the object goes.
class BPath {
public:
	BPath();
	BPath(const char* path, const char* leaf = nullptr, bool normalize = false);
	BPath(const entry_ref* ref);
	BPath(const BEntry* entry);

	status_t SetTo(const char* path, const char* leaf = nullptr, bool normalize = false);
	status_t SetTo(const entry_ref* ref);
	status_t SetTo(const BEntry* entry);
	void Unset();
	status_t InitCheck() const { return fStatus; }

	// Null when the path is not set.
	const char* Path() const { return fStatus == B_OK ? fPath.c_str() : nullptr; }
	const char* Leaf() const;
	status_t GetParent(BPath* parent) const;
	status_t Append(const char* leaf, bool normalize = false);

	// Only the text is compared; fStatus plays no part.
	bool operator==(const BPath& other) const { return fPath == other.fPath; }
	// A null argument never matches, not even an unset path.
	bool operator==(const char* path) const { return path != nullptr && fPath == path; }

private:
	std::string fPath;
	// Any value but B_OK makes Path() return null, whatever fPath holds.
	status_t fStatus;
};
