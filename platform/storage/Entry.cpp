/*
 * Turns paths and references into absolute path text with a status, and answers questions about
 * what that text names. Usable input for an entry ends in resolve(), which makes the path
 * absolute, follows a link if asked and requires the containing folder to exist. An entry holds no
 * open file, so its queries ask the file system afresh and the answers can change between calls.
 */
#include "platform/storage/Entry.h"

#include <cstring>
#include <filesystem>

#include "platform/storage/Path.h"

namespace fs = std::filesystem;

namespace {
// Checks that the entry's folder exists; follows links when asked.
status_t resolve(const char* path, bool traverse, std::string* out)
{
	if (path == nullptr || *path == '\0')
		return B_BAD_VALUE;
	BPath absolute(path);
	if (absolute.InitCheck() != B_OK)
		return B_BAD_VALUE;
	std::string text = absolute.Path();
	std::error_code error;
	// Only when the entry itself is a link is the path replaced, by one with its links resolved. A
	// link whose target is gone fails here, though without `traverse` it is accepted.
	if (traverse && fs::is_symlink(text, error)) {
		fs::path target = fs::canonical(text, error);
		if (error)
			return B_ENTRY_NOT_FOUND;
		text = target.string();
	}
	// Only the folder is tested: /tmp/new.txt passes before the file is created. The parent of "/"
	// is "/" itself, so the root passes too.
	fs::path parent = fs::path(text).parent_path();
	if (!parent.empty() && !fs::is_directory(parent, error))
		return B_ENTRY_NOT_FOUND;
	*out = text;
	return B_OK;
}
}  // namespace

BDirectory::BDirectory(const char* path) : fStatus(B_NO_INIT)
{
	SetTo(path);
}

BDirectory::BDirectory(const entry_ref* ref) : fStatus(B_NO_INIT)
{
	SetTo(ref != nullptr ? ref->path().c_str() : nullptr);
}

status_t BDirectory::SetTo(const char* path)
{
	std::error_code error;
	if (path == nullptr || *path == '\0')
		return fStatus = B_BAD_VALUE;
	BPath absolute(path);
	// is_directory follows links, so a link to a folder is accepted. An existing file gives
	// B_NOT_A_DIRECTORY.
	if (!fs::is_directory(absolute.Path(), error))
		return fStatus = fs::exists(absolute.Path(), error) ? B_NOT_A_DIRECTORY : B_ENTRY_NOT_FOUND;
	fPath = absolute.Path();
	return fStatus = B_OK;
}

BEntry::BEntry() : fStatus(B_NO_INIT) {}

BEntry::BEntry(const char* path, bool traverse) : fStatus(B_NO_INIT)
{
	SetTo(path, traverse);
}

BEntry::BEntry(const entry_ref* ref, bool traverse) : fStatus(B_NO_INIT)
{
	SetTo(ref, traverse);
}

BEntry::BEntry(const BDirectory* directory, const char* path, bool traverse) : fStatus(B_NO_INIT)
{
	SetTo(directory, path, traverse);
}

status_t BEntry::SetTo(const char* path, bool traverse)
{
	// resolve() writes the text only on success, so clearing first leaves a failed entry with an
	// empty path.
	fPath.clear();
	return fStatus = resolve(path, traverse, &fPath);
}

status_t BEntry::SetTo(const entry_ref* ref, bool traverse)
{
	if (ref == nullptr || ref->is_empty()) {
		fPath.clear();
		return fStatus = B_BAD_VALUE;
	}
	return SetTo(ref->path().c_str(), traverse);
}

status_t BEntry::SetTo(const BDirectory* directory, const char* path, bool traverse)
{
	if (directory == nullptr || directory->InitCheck() != B_OK || path == nullptr) {
		fPath.clear();
		return fStatus = B_BAD_VALUE;
	}
	// An absolute path ignores the directory, though the directory must still be valid. An empty
	// one names the directory itself.
	if (path[0] == '/')
		return SetTo(path, traverse);
	return SetTo((std::string(directory->Path()) + "/" + path).c_str(), traverse);
}

void BEntry::Unset()
{
	fPath.clear();
	fStatus = B_NO_INIT;
}

bool BEntry::Exists() const
{
	std::error_code error;
	// symlink_status looks at the link, not its target, so a dangling link exists, and IsFile is
	// false for a link to a file. With the error argument a failed lookup gives false instead of
	// an exception.
	return fStatus == B_OK && fs::exists(fs::symlink_status(fPath, error));
}

bool BEntry::IsFile() const
{
	std::error_code error;
	return fStatus == B_OK && fs::is_regular_file(fs::symlink_status(fPath, error));
}

bool BEntry::IsDirectory() const
{
	std::error_code error;
	return fStatus == B_OK && fs::is_directory(fs::symlink_status(fPath, error));
}

bool BEntry::IsSymLink() const
{
	std::error_code error;
	return fStatus == B_OK && fs::is_symlink(fs::symlink_status(fPath, error));
}

status_t BEntry::GetRef(entry_ref* ref) const
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	ref->set_path(fPath.c_str());
	return B_OK;
}

status_t BEntry::GetPath(BPath* path) const
{
	if (path == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	return path->SetTo(fPath.c_str());
}

status_t BEntry::GetName(char* buffer) const
{
	if (buffer == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	std::string leaf = fs::path(fPath).filename().string();
	std::strcpy(buffer, leaf.c_str());
	return B_OK;
}

status_t BEntry::GetParent(BEntry* parent) const
{
	if (parent == nullptr)
		return B_BAD_VALUE;
	// The root has no parent, which ends a loop that climbs with this call.
	if (fStatus != B_OK || fPath == "/")
		return B_ENTRY_NOT_FOUND;
	// The parent's text is a temporary that lives until SetTo returns, so `parent` may be this
	// same entry.
	return parent->SetTo(fs::path(fPath).parent_path().c_str());
}

status_t BEntry::GetSize(off_t* size) const
{
	std::error_code error;
	if (size == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	// Unlike the type tests above, this follows links and gives the target's size.
	uintmax_t bytes = fs::file_size(fPath, error);
	if (error)
		return B_ENTRY_NOT_FOUND;
	*size = off_t(bytes);
	return B_OK;
}

status_t get_ref_for_path(const char* path, entry_ref* ref)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	// Links are not followed, so a reference made for a link names the link. On failure `ref` is
	// left as it was.
	BEntry entry(path);
	if (entry.InitCheck() != B_OK)
		return entry.InitCheck();
	return entry.GetRef(ref);
}
