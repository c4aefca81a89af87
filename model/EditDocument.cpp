/*
 * Owns the timeline's item list and changes it through commands: a request is checked, made into
 * an EditCommand and passed to the history by Perform, which tells the observers if the version
 * moved. item_state_fault holds the rules that drops, changes and pastes share. Undo and Redo
 * announce with fromHistory true, the other changes with false. Selection is written straight onto
 * the items, with no step and no announcement. Replace exchanges the whole list, and the history
 * must be detached from the old list before its items are freed.
 */
#include "model/EditDocument.h"

#include <algorithm>
#include <filesystem>

#include "effects/common/EffectDescription.h"
#include "model/EditOperations.h"
#include "model/EffectCatalogue.h"
#include "model/EventListCopy.h"
#include "model/ProjectFile.h"
#include "model/ItemSetCommand.h"
#include "model/parameter_list.h"

namespace {

const effect_catalogue_entry* effect_entry(int32 kind, int32 effectType)
{
	return kind == KIND_FILTER ? filter_entry(effectType)
		: kind == KIND_TRANSITION ? transition_entry(effectType) : nullptr;
}

// The effect type item_state_fault reads (none for items played from a file).
int32 effect_type_for_check(const EventComposant* item)
{
	return item_has_file(item) ? 0 : item->effect_type;
}

}  // namespace

// Returns the first broken rule as text, or an empty string when the state is acceptable. File
// items are judged by in-point, volume and fades, effects by their catalogue entry and parameters.
// `was` is the state whose parameters are accepted as they are.
std::string item_state_fault(const item_state& state, int32 effectType, const item_state* was)
{
	if (state.kind < KIND_VIDEO1 || state.kind > kLastItemKind)
		return "unknown kind";
	if (state.duration < 0)
		return "negative length";
	// As a project file may hold them, so that every edit saved opens again.
	bigtime_t end;
	// Checked before the range test, which needs a valid end: a start near the 64-bit limit plus a
	// length would otherwise overflow.
	if (__builtin_add_overflow(state.start, state.duration, &end))
		return "the end does not fit in 64 bits";
	// The end needs no lower bound, since a length of zero or more puts it at or after the start.
	if (state.start < -kMaxItemTime || state.start > kMaxItemTime || end > kMaxItemTime)
		return "out of range";
	if (item_kind_has_file(state.kind)) {
		if (state.source_begin < 0)
			return "negative in-point";
		// volume_change is an offset from kDefaultVolume; these bounds keep the sum between 0 and
		// kMaxVolume.
		if (state.volume_change < -kDefaultVolume || state.volume_change > kMaxVolume - kDefaultVolume)
			return "volume out of range";
		// Fades longer than the item are played as long as it is.
		if (state.fade_in < 0 || state.fade_out < 0)
			return "negative fade";
		if (state.fade_in > kMaxItemTime || state.fade_out > kMaxItemTime)
			return "fade out of range";
		return "";
	}
	const effect_catalogue_entry* entry = effect_entry(state.kind, effectType);
	if (entry == nullptr)
		return "unknown effect";
	for (const parameter_bytes& value : state.parameters) {
		// A parameter equal to one in `was` skips the catalogue and size checks, so an item
		// holding a parameter the catalogue lacks can still be moved. The test for repeated ids
		// below still covers it.
		if (was != nullptr
			&& std::find(was->parameters.begin(), was->parameters.end(), value)
				!= was->parameters.end())
			continue;
		if (entry->description == nullptr || entry->description->Find(value.id) == nullptr)
			return "unknown parameter " + std::to_string(value.id);
		if (value.bytes.size() != sizeof(int32))
			return "parameter " + std::to_string(value.id) + " is not four bytes";
	}
	for (size_t i = 0; i < state.parameters.size(); i++)
		for (size_t j = i + 1; j < state.parameters.size(); j++)
			if (state.parameters[i].id == state.parameters[j].id)
				return "parameter " + std::to_string(state.parameters[i].id) + " twice";
	return "";
}

EditDocument::EditDocument() : items(new EventList), history(items) {}

EditDocument::~EditDocument()
{
	// The history frees the items its steps hold; the list's are freed here.
	history.SetReleaseHook(nullptr);
	history.SetList(nullptr);
	for (int32 i = 0; i < items->CountItems(); i++)
		delete_event_item(items->ItemAt(i));
	delete items;
}

bool EditDocument::HasItem(const EventComposant* item) const
{
	return item != nullptr && items->HasItem(const_cast<EventComposant*>(item));
}

std::shared_ptr<const EventList> EditDocument::Snapshot() const
{
	// One copy serves all callers until the version moves. A caller holding an older snapshot
	// keeps it alive through its shared_ptr.
	if (snapshot == nullptr || snapshot_version != Version()) {
		snapshot = snapshot_event_list(items);
		snapshot_version = Version();
	}
	return snapshot;
}

int32 EditDocument::AddObserver(Observer observer)
{
	observers.emplace_back(next_observer, std::move(observer));
	// Returns the id just stored, the one RemoveObserver takes, and then advances the counter.
	return next_observer++;
}

void EditDocument::RemoveObserver(int32 id)
{
	observers.erase(std::remove_if(observers.begin(), observers.end(),
						[id](const auto& entry) { return entry.first == id; }),
		observers.end());
}

void EditDocument::SetReleaseHook(std::function<void(EventComposant*)> hook)
{
	history.SetReleaseHook(std::move(hook));
}

void EditDocument::Announce(bool fromHistory)
{
	// An observer may add or remove observers: call a copy.
	std::vector<std::pair<int32, Observer>> called = observers;
	for (const auto& entry : called)
		entry.second(Version(), fromHistory);
}

status_t EditDocument::Perform(std::unique_ptr<EditCommand> command)
{
	// Callers pass on what the command makers return, so a null command ends here as B_BAD_VALUE.
	if (command == nullptr)
		return B_BAD_VALUE;
	int64 before = Version();
	history.Do(std::move(command));
	// The history may keep no step, as for a change that comes to nothing; observers then hear
	// nothing.
	if (Version() != before)
		Announce(false);
	return B_OK;
}

std::string EditDocument::NewItemFault(const EventComposant* item) const
{
	if (item == nullptr)
		return "no item";
	if (HasItem(item))
		return "already on the timeline";
	if (item->kind < KIND_VIDEO1 || item->kind > kLastItemKind)
		return "unknown kind";
	// A file item needs its path, an effect its name and parameter list. This is tested before the
	// state is captured from the item.
	if (item_has_file(item) ? item->path == nullptr
						    : item->name == nullptr || item->parameters == nullptr)
		return "incomplete item";
	return item_state_fault(capture_item_state(item), effect_type_for_check(item));
}

status_t EditDocument::Drop(EventComposant* item)
{
	return DropItems({item});
}

// Takes ownership of the items whether or not they are accepted, and accepts all or none. After a
// refusal the caller must not touch them, except those already on the timeline, which are left
// alone.
status_t EditDocument::DropItems(std::vector<EventComposant*> newItems)
{
	bool refused = newItems.empty();
	// The search covers only the entries before i, so the second appearance of a pointer is what
	// refuses the drop.
	for (size_t i = 0; i < newItems.size() && !refused; i++)
		refused = !NewItemFault(newItems[i]).empty()
			|| std::find(newItems.begin(), newItems.begin() + long(i), newItems[i])
				!= newItems.begin() + long(i);
	if (refused) {
		// The set keeps a pointer passed twice from being deleted twice.
		std::unordered_set<EventComposant*> freed;
		for (EventComposant* item : newItems)
			if (item != nullptr && !HasItem(item) && freed.insert(item).second)
				delete_event_item(item);
		return B_BAD_VALUE;
	}
	return Perform(std::make_unique<AddItemsCommand>("Drop", std::move(newItems)));
}

status_t EditDocument::ChangeItems(
	const std::vector<std::pair<EventComposant*, item_state>>& changes, const std::string& name,
	int64 mergeKey)
{
	// All changes are checked while the steps are collected and nothing is applied until Perform,
	// so one bad entry leaves every item as it was.
	std::vector<ChangeItemsCommand::change> steps;
	for (const auto& [item, after] : changes) {
		if (!HasItem(item))
			return B_ENTRY_NOT_FOUND;
		// A clip stays a clip, a sound a sound and an effect an effect: the
		// other fields are read by kind.
		if (!same_item_family(item->kind, after.kind))
			return B_BAD_VALUE;
		item_state before = capture_item_state(item);
		if (!item_state_fault(after, effect_type_for_check(item), &before).empty())
			return B_BAD_VALUE;
		// An item may appear once only: both entries would have captured the same before state,
		// and the later would silently win.
		for (const ChangeItemsCommand::change& earlier : steps)
			if (earlier.item == item)
				return B_BAD_VALUE;
		steps.push_back({item, std::move(before), after});
	}
	auto command = std::make_unique<ChangeItemsCommand>(name, std::move(steps));
	// A request that changes nothing makes no step, unless it goes on with a
	// series, which may come back to where it started.
	if (command->IsEmpty() && mergeKey == 0)
		return B_OK;
	command->SetMergeKey(mergeKey);
	return Perform(std::move(command));
}

status_t EditDocument::ChangeItem(EventComposant* item, const item_state& after,
	const std::string& name, int64 mergeKey)
{
	return ChangeItems({{item, after}}, name, mergeKey);
}

status_t EditDocument::DeleteSelected()
{
	return Perform(make_remove_selected(items, "Delete"));
}

status_t EditDocument::CutSelected()
{
	// Copied before removal, so an empty selection returns without touching the timeline or the
	// clipboard.
	if (!clipboard.CopySelected(items))
		return B_BAD_VALUE;
	return Perform(make_remove_selected(items, "Cut"));
}

bool EditDocument::CopySelected()
{
	return clipboard.CopySelected(items);
}

status_t EditDocument::PasteAt(bigtime_t at)
{
	if (clipboard.IsEmpty())
		return B_BAD_VALUE;
	// The copies keep their spacing from `at` on: each must still be in range.
	bigtime_t first = clipboard.Items().front()->start;
	// The earliest start is the anchor: clips at 2 s and 5 s pasted at 10 s land at 10 s and 13 s.
	// Items need not be in time order, hence the search.
	for (const EventComposant* item : clipboard.Items())
		first = std::min(first, item->start);
	for (const EventComposant* item : clipboard.Items()) {
		// Passing `placed` as its own earlier state accepts the parameters it was copied with,
		// leaving the new times as the main thing tested.
		item_state placed = capture_item_state(item);
		bigtime_t offset;
		if (__builtin_sub_overflow(item->start, first, &offset)
			|| __builtin_add_overflow(at, offset, &placed.start)
			|| !item_state_fault(placed, effect_type_for_check(item), &placed).empty())
			return B_BAD_VALUE;
	}
	// Only after every copy has passed, so a refused paste keeps the user's selection.
	ClearSelection();
	return Perform(clipboard.PasteAt(at));
}

status_t EditDocument::SplitAt(bigtime_t time)
{
	return Perform(make_split(items, time));
}

bool EditDocument::Undo()
{
	if (!history.Undo())
		return false;
	Announce(true);
	return true;
}

bool EditDocument::Redo()
{
	if (!history.Redo())
		return false;
	Announce(true);
	return true;
}

void EditDocument::Select(EventComposant* item, bool selected)
{
	if (HasItem(item))
		item->selected = selected;
}

void EditDocument::ClearSelection()
{
	for (int32 i = 0; i < items->CountItems(); i++)
		items->ItemAt(i)->selected = false;
}

// Takes ownership of newItems; null gives an empty timeline.
void EditDocument::Replace(EventList* newItems)
{
	// The steps go first: the items they hold are freed before the list's.
	history.SetList(nullptr);
	for (int32 i = 0; i < items->CountItems(); i++)
		delete_event_item(items->ItemAt(i));
	delete items;
	items = newItems != nullptr ? newItems : new EventList;
	history.SetList(items);
	missing.clear();
	// With an error code, exists reports false instead of throwing, so a path that cannot be
	// examined counts as missing.
	std::error_code code;
	for (int32 i = 0; i < items->CountItems(); i++) {
		const EventComposant* item = items->ItemAt(i);
		if (item != nullptr && item_has_file(item) && item->path != nullptr
			&& !std::filesystem::exists(item->path, code))
			missing.insert(item->path);
	}
	// The cached copy shows the old list, and a matching version number must not bring it back.
	snapshot.reset();
	saved_version = 0;
	ListTimelineClips();
	Announce(false);
}

bool EditDocument::IsMissing(const EventComposant* item) const
{
	if (item == nullptr || !item_has_file(item))
		return false;
	// A file item without a path counts as missing too; other paths are looked up in the set,
	// without going to the disk.
	return item->path == nullptr || missing.count(item->path) != 0;
}

std::vector<std::string> EditDocument::ClipPaths() const
{
	std::vector<std::string> paths;
	for (int32 i = 0; i < items->CountItems(); i++) {
		const EventComposant* item = items->ItemAt(i);
		// Each path is listed once, in the order of its first use.
		if (item_has_file(item) && item->path != nullptr
			&& std::find(paths.begin(), paths.end(), item->path) == paths.end())
			paths.push_back(item->path);
	}
	return paths;
}

bool EditDocument::TrackMuted(int32 track) const
{
	return items->TrackMuted(track);
}

void EditDocument::SetTrackMuted(int32 track, bool muted)
{
	// Tracks count from 1. Setting the state a track already has returns early, so it neither
	// marks a change nor calls observers.
	if (track < 1 || track > kSoundTrackCount || items->TrackMuted(track) == muted)
		return;
	items->SetTrackMuted(track, muted);
	// No command is made for muting, so Undo has no step that would take it back.
	history.MarkChanged();
	Announce(false);
}

void EditDocument::SetOutput(const output_settings& settings)
{
	// Announced even when the settings are equal to the old ones, so observers must compare for
	// themselves if that matters.
	output = settings;
	history.MarkChanged();
	Announce(false);
}
