// The application's named resources, compiled into the program. The code
// that holds them registers its table once, before main runs.
#pragma once

#include <cstddef>

#include "platform/support/SupportDefs.h"

struct app_resource {
	const char* name;
	type_code type;  // B_TRANSLATOR_BITMAP for bitmaps
	const unsigned char* data;
	size_t size;
};

// Adds a table of resources; later tables win for equal names.
void add_app_resources(const app_resource* table, size_t count);
// The resource of that type and name, or null.
const app_resource* find_app_resource(type_code type, const char* name);
size_t count_app_resources();
