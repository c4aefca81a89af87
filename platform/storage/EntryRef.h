// A reference to a file-system entry. Here it is the entry's full path;
// `name` is the leaf, kept in step with the path.
#pragma once

#include <string>

#include "platform/support/SupportDefs.h"

struct entry_ref {
	entry_ref() = default;
	explicit entry_ref(const char* path) { set_path(path); }

	// The full path of the entry, or "" for an empty reference.
	const std::string& path() const { return fPath; }
	void set_path(const char* path);
	// The entry's leaf name, or null for an empty reference.
	const char* name() const { return fPath.empty() ? nullptr : fPath.c_str() + fLeaf; }
	bool is_empty() const { return fPath.empty(); }

	bool operator==(const entry_ref& other) const { return fPath == other.fPath; }
	bool operator!=(const entry_ref& other) const { return fPath != other.fPath; }

private:
	std::string fPath;
	size_t fLeaf = 0;
};

inline void entry_ref::set_path(const char* path)
{
	fPath = path ? path : "";
	while (fPath.size() > 1 && fPath.back() == '/')
		fPath.pop_back();
	size_t slash = fPath.rfind('/');
	fLeaf = slash == std::string::npos || fPath.size() == 1 ? 0 : slash + 1;
}
