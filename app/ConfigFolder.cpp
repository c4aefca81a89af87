/*
 * Works out the folder from the environment on every call, starting from the current folder when
 * HOME is unset too.
 */
#include "app/ConfigFolder.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

std::string kestrel_config_folder()
{
	const char* config = getenv("XDG_CONFIG_HOME");
	if (config != nullptr && config[0] == '/')
		return (fs::path(config) / "kestrel").string();
	const char* home = getenv("HOME");
	return (fs::path(home != nullptr ? home : ".") / ".config" / "kestrel").string();
}
