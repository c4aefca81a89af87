/*
 * Finds a node's MIME type by three tests in order: whether it is a folder, the ending of its
 * name, then its first four bytes. The node is borrowed, so it must outlive this object, and its
 * path is read again at each GetType.
 */
#include "platform/storage/NodeInfo.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/storage/Node.h"

namespace {
struct Kind {
	const char* extension;
	const char* type;
};
// Extensions must be in lower case and include the dot, because GetType lowers the name's ending
// before comparing.
constexpr Kind kKinds[] = {
	{".mov", "video/quicktime"}, {".qt", "video/quicktime"}, {".mp4", "video/mp4"},
	{".m4v", "video/mp4"}, {".mkv", "video/x-matroska"}, {".webm", "video/webm"},
	{".avi", "video/x-msvideo"}, {".ogv", "video/ogg"}, {".ogg", "audio/ogg"},
	{".mpg", "video/mpeg"}, {".mpeg", "video/mpeg"}, {".wav", "audio/x-wav"},
	{".mp3", "audio/mpeg"}, {".flac", "audio/flac"}, {".png", "image/png"},
	{".jpg", "image/jpeg"}, {".jpeg", "image/jpeg"}, {".gif", "image/gif"},
	{".bmp", "image/bmp"}, {".ppm", "image/x-portable-pixmap"}, {".txt", "text/plain"},
};
}  // namespace

BNodeInfo::BNodeInfo() : fNode(nullptr) {}

BNodeInfo::BNodeInfo(BNode* node) : fNode(nullptr)
{
	SetTo(node);
}

status_t BNodeInfo::SetTo(BNode* node)
{
	// A node that failed its own check is dropped, so InitCheck then reports B_NO_INIT.
	fNode = node != nullptr && node->InitCheck() == B_OK ? node : nullptr;
	return fNode ? B_OK : B_BAD_VALUE;
}

status_t BNodeInfo::GetType(char* type) const
{
	if (type == nullptr)
		return B_BAD_VALUE;
	if (fNode == nullptr)
		return B_NO_INIT;
	std::error_code error;
	std::string path = fNode->PathText();
	std::string result;
	if (std::filesystem::is_directory(path, error)) {
		result = "inode/directory";
	} else {
		// CLIP.MOV gives ".mov" and so video/quicktime. A file named just .mov has no extension
		// and goes on to the byte test.
		std::string extension = std::filesystem::path(path).extension().string();
		std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
		for (const Kind& kind : kKinds)
			if (extension == kind.extension)
				result = kind.type;
	}
	if (result.empty()) {
		// A picture file in our own bitmap form starts with 'bits'.
		char magic[4] = {};
		std::ifstream in(path, std::ios::binary);
		in.read(magic, 4);
		// The count rules out files shorter than four bytes and files that could not be opened.
		if (in.gcount() == 4 && std::memcmp(magic, "bits", 4) == 0)
			result = "image/x-kestrel-bitmap";
	}
	if (result.empty())
		return B_ENTRY_NOT_FOUND;
	std::strncpy(type, result.c_str(), B_MIME_TYPE_LENGTH - 1);
	// strncpy adds no zero when the text fills its limit, so the last byte is set here.
	type[B_MIME_TYPE_LENGTH - 1] = '\0';
	return B_OK;
}

status_t BNodeInfo::SetType(const char*)
{
	return fNode != nullptr ? B_OK : B_NO_INIT;
}
