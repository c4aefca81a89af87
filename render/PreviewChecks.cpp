/*
 * Runs the checks before a preview and remembers what passed, at two levels: a whole snapshot of
 * the edit, then the clips' key. The snapshot overload calls the plain one, which checks the
 * timeline every time but the clips only when their key differs. fRunLock serializes clip checks,
 * while fLock guards the remembered state and counters.
 */
#include "render/PreviewChecks.h"

#include "model/EventList.h"
#include "render/ItemFields.h"
#include "render/RenderChecks.h"

std::string
PreviewChecks::ClipsKey(const EventList* items)
{
	std::string key;
	for (int32 i = 0; items != nullptr && i < items->CountItems(); i++) {
		const EventComposant* item = items->ItemAt(i);
		if (item == nullptr || !item_is_clip(item))
			continue;
		key += item->path != nullptr ? item->path : "";
		key += '\n';
		key += std::to_string(item->source_begin);
		key += '\n';
	}
	return key;
}

status_t
PreviewChecks::Check(const std::shared_ptr<const EventList>& items, std::string* error)
{
	{
		std::lock_guard<std::mutex> lock(fLock);
		// An expired weak pointer locks to null, so without the null test a null `items` would
		// pass as already checked.
		if (items != nullptr && fPassedVersion.lock() == items)
			return B_OK;
	}
	status_t status = Check(items.get(), error);
	if (status == B_OK) {
		std::lock_guard<std::mutex> lock(fLock);
		fPassedVersion = items;
	}
	return status;
}

status_t
PreviewChecks::Check(const EventList* items, std::string* error)
{
	{
		std::lock_guard<std::mutex> lock(fLock);
		fTimelineRuns++;
	}
	std::string line;
	status_t status = check_timeline(items, &line);
	if (status == B_OK) {
		// One check at a time: a caller that waited finds the clips checked.
		std::lock_guard<std::mutex> running(fRunLock);
		std::string key = ClipsKey(items);
		{
			std::lock_guard<std::mutex> lock(fLock);
			// A timeline without clips has an empty key, just like fPassed at first; fAnyPassed
			// tells the two apart.
			if (fAnyPassed && key == fPassed)
				return B_OK;
			fRuns++;
		}
		// fLock is not held here, so the counters can be read while files are being checked.
		status = check_clips(items, &line);
		std::lock_guard<std::mutex> lock(fLock);
		// A failure is looked at again next time: the file may be back.
		fAnyPassed = status == B_OK;
		if (status == B_OK)
			fPassed = std::move(key);
	}
	if (status != B_OK && error != nullptr)
		*error = line;
	return status;
}

int64
PreviewChecks::ClipChecksRun() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fRuns;
}

int64
PreviewChecks::ChecksRun() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fTimelineRuns;
}
