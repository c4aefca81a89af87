/*
 * Reads clips on a pool of worker threads. Load queues a job, a worker runs read_clip on it
 * without holding the lock, stores the result and then messages the target, which collects with
 * TakeResults. fLock guards the jobs, the results and the quit flag.
 */
#include "ui/ClipLoader.h"

#include "media/ClipProbe.h"
#include "media/desktop/ReadFirstPicture.h"
#include "platform/interface/Bitmap.h"
#include "ui/RushListItem.h"

status_t read_clip(const entry_ref& ref, clip_facts* facts)
{
	clip_probe probe;
	probe_clip(ref, &probe);
	BBitmap* first = probe.first_picture == 0 ? bitmap_of_picture(probe.picture) : nullptr;
	BBitmap* thumbnail = nullptr;
	// Code 2 stands for a picture that was read but could not be made into a bitmap; other
	// failures keep the probe's own code.
	int32 read = first != nullptr ? 0 : probe.first_picture == 0 ? 2 : probe.first_picture;
	status_t status = clip_thumbnail_for(&ref, read, first, &thumbnail);
	if (status != B_OK)
		return status;
	*facts = probe.facts;
	if (thumbnail != nullptr)
		facts->thumbnail = std::make_shared<const clip_picture>(picture_of_bitmap(thumbnail));
	delete thumbnail;
	return B_OK;
}

ClipLoader::ClipLoader(BMessenger target, uint32 what, int32 workers) : fTarget(target), fWhat(what)
{
	for (int32 i = 0; i < std::max<int32>(1, workers); i++)
		fWorkers.emplace_back([this] { Work(); });
}

// Queued jobs are dropped, but a read already under way is finished first, so the join can wait
// for it; its result is discarded.
ClipLoader::~ClipLoader()
{
	{
		std::lock_guard<std::mutex> lock(fLock);
		fQuit = true;
		fJobs.clear();
	}
	fWake.notify_all();
	for (std::thread& worker : fWorkers)
		worker.join();
}

void ClipLoader::Load(int32 id, const entry_ref& ref)
{
	{
		std::lock_guard<std::mutex> lock(fLock);
		fJobs.push_back({id, ref});
	}
	fWake.notify_one();
}

std::vector<clip_load_result> ClipLoader::TakeResults()
{
	std::lock_guard<std::mutex> lock(fLock);
	std::vector<clip_load_result> results;
	// The swap empties the store, so each result is handed out once. One call may take several,
	// leaving nothing for a later message.
	results.swap(fResults);
	return results;
}

void ClipLoader::Work()
{
	for (;;) {
		job next;
		{
			std::unique_lock<std::mutex> lock(fLock);
			fWake.wait(lock, [this] { return fQuit || !fJobs.empty(); });
			if (fQuit)
				return;
			next = fJobs.front();
			fJobs.pop_front();
		}
		clip_load_result result;
		result.id = next.id;
		result.status = read_clip(next.ref, &result.facts);
		{
			std::lock_guard<std::mutex> lock(fLock);
			if (fQuit)
				return;
			fResults.push_back(result);
		}
		fTarget.SendMessage(fWhat);
	}
}
