// Temporary files of our own naming that a killed save left behind
// ("NAME.writing", "NAME.saving"): removed at start-up and at the next save
// into their folder. Only files older than a save could take are touched, so
// that another instance's save in progress keeps its file.
#pragma once

#include <string>

#include "platform/support/SupportDefs.h"

// How old a temporary must be to count as left over (µs).
constexpr bigtime_t kLeftoverAge = 60000000;

// Removes, in `folder`, the plain files named "X.writing" or "X.saving" whose
// X ends in `ofNamesEnding` ("" for any name: a folder that is all ours) and
// that were last changed at least `age` ago. Returns how many it removed.
int32 remove_leftover_temporaries(const std::string& folder, const std::string& ofNamesEnding = "",
	bigtime_t age = kLeftoverAge);
