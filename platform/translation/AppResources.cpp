/*
 * Holds a process-wide list of resource entries, filled by table and searched by type and name,
 * with one mutex around each access.
 */
#include "platform/translation/AppResources.h"

#include <cstring>
#include <mutex>
#include <vector>

namespace {
struct Registry {
	std::mutex lock;
	std::vector<const app_resource*> entries;
};

Registry& registry()
{
	// Built on first use, so tables can register during static initialisation in whatever order
	// the files start.
	static Registry r;
	return r;
}
}  // namespace

void add_app_resources(const app_resource* table, size_t count)
{
	Registry& r = registry();
	std::lock_guard<std::mutex> lock(r.lock);
	// Only pointers are kept, so the table must outlive the registry's use.
	for (size_t i = 0; i < count; i++)
		r.entries.push_back(&table[i]);
}

const app_resource* find_app_resource(type_code type, const char* name)
{
	if (name == nullptr)
		return nullptr;
	Registry& r = registry();
	std::lock_guard<std::mutex> lock(r.lock);
	for (auto it = r.entries.rbegin(); it != r.entries.rend(); ++it)
		if ((*it)->type == type && std::strcmp((*it)->name, name) == 0)
			return *it;
	return nullptr;
}

size_t count_app_resources()
{
	Registry& r = registry();
	std::lock_guard<std::mutex> lock(r.lock);
	return r.entries.size();
}
