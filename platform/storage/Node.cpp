/*
 * Holds the absolute path of something that existed when SetTo ran. Constructors with an argument
 * and the reference form lead to the path form, passing null for unusable input, so its checks set
 * the status.
 */
#include "platform/storage/Node.h"

#include <filesystem>

#include "platform/storage/Entry.h"
#include "platform/storage/Path.h"

namespace fs = std::filesystem;

BNode::BNode() : fStatus(B_NO_INIT) {}

BNode::BNode(const char* path) : fStatus(B_NO_INIT)
{
	SetTo(path);
}

BNode::BNode(const entry_ref* ref) : fStatus(B_NO_INIT)
{
	SetTo(ref);
}

BNode::BNode(const BEntry* entry) : fStatus(B_NO_INIT)
{
	SetTo(entry != nullptr && entry->InitCheck() == B_OK ? entry->PathText() : nullptr);
}

BNode::~BNode() = default;

status_t BNode::SetTo(const char* path)
{
	fPath.clear();
	if (path == nullptr || *path == '\0')
		return fStatus = B_BAD_VALUE;
	BPath absolute(path);
	std::error_code error;
	// Looks at the link itself, so a link with a missing target still counts.
	if (!fs::exists(fs::symlink_status(absolute.Path(), error)))
		return fStatus = B_ENTRY_NOT_FOUND;
	fPath = absolute.Path();
	return fStatus = B_OK;
}

status_t BNode::SetTo(const entry_ref* ref)
{
	return SetTo(ref != nullptr && !ref->is_empty() ? ref->path().c_str() : nullptr);
}

void BNode::Unset()
{
	fPath.clear();
	fStatus = B_NO_INIT;
}
