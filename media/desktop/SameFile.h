// Do two paths name the same file? Links and relative parts are resolved;
// two existing paths are the same when they are the same file on disk
// (hard links included).
#pragma once

#include <string>

bool same_file(const std::string& a, const std::string& b);
