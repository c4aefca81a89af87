// The edit document's clips: the files of the clip bin and what reading
// them taught.
#include <algorithm>

#include "model/EditDocument.h"

// The result points into the `clips` vector, so it holds only until the list next changes: adding,
// removing or replacing clips can move or destroy the entry.
const project_clip* EditDocument::FindClip(int32 id) const
{
	for (const project_clip& clip : clips)
		if (clip.id == id)
			return &clip;
	return nullptr;
}

int32 EditDocument::AddClip(const std::string& path)
{
	project_clip clip;
	clip.id = next_clip++;
	clip.path = path;
	clips.push_back(std::move(clip));
	AnnounceClips();
	return clips.back().id;
}

status_t EditDocument::LearnClip(int32 id, const clip_facts& facts)
{
	// Looked up by id because the clip may be gone when its reading ends: removed by the user, or
	// relisted under a new id by ListTimelineClips. The facts are then dropped.
	auto clip = std::find_if(clips.begin(), clips.end(),
		[id](const project_clip& c) { return c.id == id; });
	if (clip == clips.end())
		return B_ENTRY_NOT_FOUND;
	clip->facts = facts;
	clip->state = CLIP_READ;
	AnnounceClips();
	return B_OK;
}

status_t EditDocument::RemoveClip(int32 id)
{
	auto clip = std::find_if(clips.begin(), clips.end(),
		[id](const project_clip& c) { return c.id == id; });
	if (clip == clips.end())
		return B_ENTRY_NOT_FOUND;
	clips.erase(clip);
	AnnounceClips();
	return B_OK;
}

// Later entries overwrite earlier ones: with one path listed as ids 3 and 7, both read and
// unchanged, the facts of 7 are returned.
std::map<std::string, clip_facts> EditDocument::KnownClips() const
{
	std::map<std::string, clip_facts> known;
	// The latest reading of a path counts.
	for (const project_clip& clip : clips)
		if (clip.state == CLIP_READ && facts_still_hold(clip.path, clip.facts))
			known[clip.path] = clip.facts;
	return known;
}

int32 EditDocument::AddClipsObserver(std::function<void()> observer)
{
	clip_observers.emplace_back(next_observer, std::move(observer));
	return next_observer++;
}

void EditDocument::RemoveClipsObserver(int32 id)
{
	clip_observers.erase(std::remove_if(clip_observers.begin(), clip_observers.end(),
							 [id](const auto& entry) { return entry.first == id; }),
		clip_observers.end());
}

void EditDocument::AnnounceClips()
{
	// Calls go through a copy, so an observer may add or remove observers without upsetting this
	// loop.
	std::vector<std::pair<int32, std::function<void()>>> called = clip_observers;
	for (const auto& entry : called)
		entry.second();
}

// Needs the new items and the `missing` set in place already. The new list is built beside
// `clips`, since the old entries supply the facts carried over. Ids continue from `next_clip`, so
// an id from the old list finds nothing afterwards.
void EditDocument::ListTimelineClips()
{
	std::vector<project_clip> listed;
	for (const std::string& path : ClipPaths()) {
		project_clip clip;
		clip.id = next_clip++;
		clip.path = path;
		if (missing.count(path) != 0) {
			clip.state = CLIP_MISSING;
		} else {
			// A file read before and unchanged since is not read again.
			for (const project_clip& old : clips)
				if (old.path == path && old.state == CLIP_READ && facts_still_hold(path, old.facts)) {
					clip.state = CLIP_READ;
					clip.facts = old.facts;
				}
		}
		listed.push_back(std::move(clip));
	}
	clips = std::move(listed);
	AnnounceClips();
}
