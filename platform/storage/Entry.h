// An entry in the file system, named by its path; the entry itself need not
// exist, but the folder it would be in must.
#pragma once

#include <string>

#include "platform/storage/EntryRef.h"
#include "platform/support/SupportDefs.h"

class BPath;

class BDirectory {
public:
	BDirectory() : fStatus(B_NO_INIT) {}
	explicit BDirectory(const char* path);
	explicit BDirectory(const entry_ref* ref);
	status_t SetTo(const char* path);
	status_t InitCheck() const { return fStatus; }
	const char* Path() const { return fPath.c_str(); }

private:
	std::string fPath;
	status_t fStatus;
};

class BEntry {
public:
	BEntry();
	// `traverse` follows symbolic links to the entry they point at.
	BEntry(const char* path, bool traverse = false);
	BEntry(const entry_ref* ref, bool traverse = false);
	BEntry(const BDirectory* directory, const char* path, bool traverse = false);

	status_t SetTo(const char* path, bool traverse = false);
	status_t SetTo(const entry_ref* ref, bool traverse = false);
	status_t SetTo(const BDirectory* directory, const char* path, bool traverse = false);
	void Unset();
	// B_OK, B_ENTRY_NOT_FOUND when the folder is missing, B_BAD_VALUE for no path.
	status_t InitCheck() const { return fStatus; }

	bool Exists() const;
	bool IsFile() const;
	bool IsDirectory() const;
	bool IsSymLink() const;
	status_t GetRef(entry_ref* ref) const;
	status_t GetPath(BPath* path) const;
	status_t GetName(char* buffer) const;
	status_t GetParent(BEntry* parent) const;
	status_t GetSize(off_t* size) const;

	const char* PathText() const { return fPath.c_str(); }

private:
	std::string fPath;
	status_t fStatus;
};

// A reference for a path (made absolute). Fails with B_ENTRY_NOT_FOUND when
// the folder the entry would be in does not exist.
status_t get_ref_for_path(const char* path, entry_ref* ref);
