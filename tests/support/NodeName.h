// Copies a name into a media name field, cut to fit.
#pragma once

#include <cstring>

#include "platform/media/MediaDefs.h"

namespace test_nodes {

inline void copy_name(char* to, const char* from)
{
	const size_t length = strnlen(from, B_MEDIA_NAME_LENGTH - 1);
	std::memcpy(to, from, length);
	to[length] = '\0';
}

}  // namespace test_nodes
