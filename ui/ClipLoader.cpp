#include "ui/ClipLoader.h"

#include "media/MediaDuration.h"
#include "platform/interface/Bitmap.h"
#include "ui/RushListItem.h"

ClipLoader::ClipLoader(BMessenger target, uint32 what, int32 workers) : fTarget(target), fWhat(what)
{
	for (int32 i = 0; i < std::max<int32>(1, workers); i++)
		fWorkers.emplace_back([this] { Work(); });
}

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
	for (clip_load_result& result : fResults)
		delete result.thumbnail;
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
		result.status = make_clip_thumbnail(&next.ref, &result.thumbnail);
		if (result.status == B_OK) {
			result.length_status = MediaDuration(next.ref, &result.length);
			result.has_sound = MediaHasSound(next.ref);
		}
		{
			std::lock_guard<std::mutex> lock(fLock);
			if (fQuit) {
				delete result.thumbnail;
				return;
			}
			fResults.push_back(result);
		}
		fTarget.SendMessage(fWhat);
	}
}
