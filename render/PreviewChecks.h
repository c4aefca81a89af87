// The checks a preview picture needs: a timeline that can make pictures and
// clips that open and decode. A preview writes no file, so the output is
// not checked. The clip checks are run again only when the clips (paths and
// in-points) change, not for every picture.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/support/SupportDefs.h"

class EventList;

class PreviewChecks {
public:
	// B_OK, or the error with its line in `error`. Any thread.
	status_t Check(const EventList* items, std::string* error);
	// The same for a snapshot of one version of the edit: once it has
	// passed, its later pictures and streams are not checked again.
	status_t Check(const std::shared_ptr<const EventList>& items, std::string* error);
	// Clip checks run so far (those the cache answered not counted), and
	// checks of a timeline run (those of a version that passed not counted).
	int64 ClipChecksRun() const;
	int64 ChecksRun() const;

	// What the clip checks depend on: every clip's path and in-point.
	static std::string ClipsKey(const EventList* items);

private:
	std::mutex fRunLock;
	mutable std::mutex fLock;
	std::string fPassed;  // the key of the clips that last passed
	bool fAnyPassed = false;
	int64 fRuns = 0;
	int64 fTimelineRuns = 0;
	std::weak_ptr<const EventList> fPassedVersion;  // no hold on it
};
