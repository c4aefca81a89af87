/*
 * Keeps a path as absolute, tidied text with no slash at its end. Usable input passes through
 * absolute_text(), and Leaf and GetParent rely on that form when they cut at the last slash.
 */
#include "platform/storage/Path.h"

#include <filesystem>

#include "platform/storage/Entry.h"

namespace fs = std::filesystem;

namespace {
std::string absolute_text(const std::string& path, bool normalize)
{
	std::error_code error;
	fs::path p = fs::absolute(fs::path(path), error);
	if (error)
		p = fs::path(path);
	// Works on the text alone: /a/./b/../c becomes /a/c without asking whether b is a link.
	p = p.lexically_normal();
	if (normalize) {
		// Resolves links in the part of the path that exists. If that fails, the tidied text
		// stands.
		fs::path canonical = fs::weakly_canonical(p, error);
		if (!error)
			p = canonical;
	}
	std::string text = p.string();
	// The size test keeps the root as "/".
	while (text.size() > 1 && text.back() == '/')
		text.pop_back();
	return text;
}
}  // namespace

BPath::BPath() : fStatus(B_NO_INIT) {}

BPath::BPath(const char* path, const char* leaf, bool normalize) : fStatus(B_NO_INIT)
{
	SetTo(path, leaf, normalize);
}

BPath::BPath(const entry_ref* ref) : fStatus(B_NO_INIT)
{
	SetTo(ref);
}

BPath::BPath(const BEntry* entry) : fStatus(B_NO_INIT)
{
	SetTo(entry);
}

status_t BPath::SetTo(const char* path, const char* leaf, bool normalize)
{
	if (path == nullptr || *path == '\0') {
		Unset();
		return fStatus = B_BAD_VALUE;
	}
	std::string text = path;
	if (leaf != nullptr && *leaf != '\0') {
		// Only a relative leaf can be joined; an absolute one also clears the path already held.
		if (leaf[0] == '/') {
			Unset();
			return fStatus = B_BAD_VALUE;
		}
		text += "/";
		text += leaf;
	}
	fPath = absolute_text(text, normalize);
	return fStatus = B_OK;
}

status_t BPath::SetTo(const entry_ref* ref)
{
	if (ref == nullptr || ref->is_empty()) {
		Unset();
		return fStatus = B_BAD_VALUE;
	}
	return SetTo(ref->path().c_str());
}

status_t BPath::SetTo(const BEntry* entry)
{
	if (entry == nullptr || entry->InitCheck() != B_OK) {
		Unset();
		return fStatus = B_BAD_VALUE;
	}
	return SetTo(entry->PathText());
}

void BPath::Unset()
{
	fPath.clear();
	fStatus = B_NO_INIT;
}

const char* BPath::Leaf() const
{
	if (fStatus != B_OK)
		return nullptr;
	size_t slash = fPath.rfind('/');
	// Points into fPath, so it lasts only until the path changes. For "/" it is an empty string.
	return slash == std::string::npos ? fPath.c_str() : fPath.c_str() + slash + 1;
}

status_t BPath::GetParent(BPath* parent) const
{
	if (parent == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK || fPath == "/")
		return B_ENTRY_NOT_FOUND;
	size_t slash = fPath.rfind('/');
	// For /tmp the part before the slash is empty, which SetTo would refuse, so the root is named
	// outright.
	return parent->SetTo(slash == 0 ? "/" : fPath.substr(0, slash).c_str());
}

status_t BPath::Append(const char* leaf, bool normalize)
{
	if (fStatus != B_OK)
		return B_BAD_VALUE;
	std::string base = fPath;
	return SetTo(base.c_str(), leaf, normalize);
}
