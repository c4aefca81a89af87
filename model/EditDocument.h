// The edit document: the timeline's items, their history, the clipboard, the
// output choice, the version last saved and the clips found missing. Windows
// change the edit only through its requests: each checks what it is asked
// (lengths not negative, times and ends within kMaxItemTime, as a project
// file holds them, kinds and parameters the effect descriptions know) and records one step, or refuses
// and leaves the document as it was. Every state has a version number; the
// render and the preview share one read-only snapshot per version.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "model/ChangeItemsCommand.h"
#include "model/ClipRecord.h"
#include "model/EditClipboard.h"
#include "model/EditHistory.h"
#include "model/EventList.h"
#include "model/OutputSettings.h"

// Why an item state is refused, or "" when it may stand on the timeline.
// `effectType` is read for filters and transitions only. Parameter values
// the item holds already (`was`) are let stand as they are.
std::string item_state_fault(const item_state& state, int32 effectType,
	const item_state* was = nullptr);

class EditDocument {
public:
	EditDocument();
	~EditDocument();
	EditDocument(const EditDocument&) = delete;
	EditDocument& operator=(const EditDocument&) = delete;

	// The items in start order. Read them; change them through the requests.
	const EventList* Items() const { return items; }
	bool HasItem(const EventComposant* item) const;
	const EditHistory& History() const { return history; }
	const EditClipboard& Clipboard() const { return clipboard; }

	// The present state's number (see EditHistory::Version).
	int64 Version() const { return history.Version(); }
	// A copy of the items as they are in this version, shared by everyone
	// asking until the next change.
	std::shared_ptr<const EventList> Snapshot() const;

	// Called after every change with the new version; `fromHistory` for an
	// undo or a redo. Returns an id for RemoveObserver.
	using Observer = std::function<void(int64 version, bool fromHistory)>;
	int32 AddObserver(Observer observer);
	void RemoveObserver(int32 id);
	// Called with every item a dropped step frees, before it is freed.
	void SetReleaseHook(std::function<void(EventComposant*)> hook);

	// Requests on the items. B_OK when the step is made; B_BAD_VALUE (with
	// nothing changed) when it is refused, B_ENTRY_NOT_FOUND for an item
	// that is not on the timeline.

	// Puts a new item on the timeline as "Drop"; the document takes it
	// (and frees it when refused).
	status_t Drop(EventComposant* item);
	// Several new items as one "Drop": all of them, or (one refused) none.
	status_t DropItems(std::vector<EventComposant*> newItems);
	// Gives items of the timeline new states as one step named `name`.
	// Consecutive requests with the same non-zero `mergeKey` (one gesture,
	// one slider drag) make one step, and a series that ends where it began
	// leaves none.
	status_t ChangeItems(const std::vector<std::pair<EventComposant*, item_state>>& changes,
		const std::string& name, int64 mergeKey = 0);
	status_t ChangeItem(EventComposant* item, const item_state& after, const std::string& name,
		int64 mergeKey = 0);
	// A key no request has used yet.
	int64 NewMergeKey() { return ++last_merge_key; }
	// "Delete" and "Cut" take the selected items out; Cut copies them first.
	status_t DeleteSelected();
	status_t CutSelected();
	// Copies the selected items to the clipboard; false when none is.
	bool CopySelected();
	// "Paste": copies of the clipboard, alone selected, at `at`.
	status_t PasteAt(bigtime_t at);
	// "Split": every item under `time` in two.
	status_t SplitAt(bigtime_t time);
	bool Undo();
	bool Redo();

	// The selection is the windows' mark, no part of the history.
	void Select(EventComposant* item, bool selected);
	void ClearSelection();

	// A new edit in place of the old one (opened, restored, or empty for
	// null): the old items are freed, the history starts again, and clips
	// whose file does not exist are marked missing (by path, so that copies
	// and split parts show it too).
	void Replace(EventList* newItems);
	bool IsMissing(const EventComposant* item) const;
	// The clip files of the edit, in list order, once each.
	std::vector<std::string> ClipPaths() const;

	// A track's mute (a sound_track) is saved with the project and goes with
	// the snapshots, not undone with the items. A change gives the present
	// state a new version.
	bool TrackMuted(int32 track) const;
	void SetTrackMuted(int32 track, bool muted);

	// The output choice is saved with the project, not undone with the items.
	const output_settings& Output() const { return output; }
	// A new choice gives the present state a new version, so that it
	// differs from a saved one.
	void SetOutput(const output_settings& settings);
	// Takes the output that came with a project or a copy being replaced in
	// (no new version).
	void LoadOutput(const output_settings& settings) { output = settings; }

	// The edit was saved as it is now; or it holds changes no file has (a
	// restored copy). Undoing back to the saved state makes it clean again.
	void MarkSaved() { saved_version = Version(); }
	void MarkUnsaved() { saved_version = -1; }
	bool IsModified() const { return Version() != saved_version; }

	// The project's clips, as the clip bin lists them: added by an import,
	// read once off the window thread (LearnClip), removed by the user. They
	// are not part of the history. Replace lists the clips of the new edit's
	// timeline, keeping what is known of files read before and unchanged.
	const std::vector<project_clip>& Clips() const { return clips; }
	const project_clip* FindClip(int32 id) const;
	// Lists `path` as being read; its id.
	int32 AddClip(const std::string& path);
	// What reading clip `id` taught. B_ENTRY_NOT_FOUND when it is gone.
	status_t LearnClip(int32 id, const clip_facts& facts);
	status_t RemoveClip(int32 id);
	// The facts of every clip file read and unchanged since, by path: a copy
	// for a check on another thread.
	std::map<std::string, clip_facts> KnownClips() const;
	// Called after every change of the clips.
	int32 AddClipsObserver(std::function<void()> observer);
	void RemoveClipsObserver(int32 id);

private:
	// The clips of the timeline just put in place, for Replace.
	void ListTimelineClips();
	void AnnounceClips();

	status_t Perform(std::unique_ptr<EditCommand> command);
	void Announce(bool fromHistory);
	// Why the item cannot be added, or "".
	std::string NewItemFault(const EventComposant* item) const;

	EventList* items;
	EditHistory history;
	EditClipboard clipboard;
	output_settings output;
	int64 last_merge_key = 0;
	int64 saved_version = 0;
	std::unordered_set<std::string> missing;
	int32 next_observer = 1;
	std::vector<std::pair<int32, Observer>> observers;
	mutable std::shared_ptr<const EventList> snapshot;
	mutable int64 snapshot_version = -1;
	mutable const EventList* snapshot_of = nullptr;
	std::vector<project_clip> clips;
	int32 next_clip = 1;
	std::vector<std::pair<int32, std::function<void()>>> clip_observers;
};
