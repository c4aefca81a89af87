#include <map>
#include <random>

#include <gtest/gtest.h>

#include "model/ChangeItemsCommand.h"
#include "model/EditClipboard.h"
#include "model/EditHistory.h"
#include "model/EditOperations.h"
#include "model/ItemSetCommand.h"
#include "tests/model/TimelineItems.h"

using namespace edittest;

namespace {

// The list must be destroyed after the history, which may hold its items.
struct EditHistoryTest : ::testing::Test {
	OwnedList owned;
	EventList* list = &owned.list;
	EditHistory history{list};

	std::vector<EventComposant*> items()
	{
		std::vector<EventComposant*> result;
		for (int32 i = 0; i < list->CountItems(); i++)
			result.push_back(list->ItemAt(i));
		return result;
	}
	void select_only(std::initializer_list<EventComposant*> chosen)
	{
		for (EventComposant* item : items())
			item->selected = false;
		for (EventComposant* item : chosen)
			item->selected = true;
	}
	void drop(EventComposant* item)
	{
		std::vector<EventComposant*> one{item};
		history.Do(std::make_unique<AddItemsCommand>("Drop", one));
	}
	// A mouse gesture: the view changes the items as the pointer moves and
	// records the whole gesture at the end.
	void gesture(const char* name, std::vector<EventComposant*> chosen, bigtime_t dStart,
		bigtime_t dLength)
	{
		ItemChangeRecorder recorder(chosen);
		for (int step = 0; step < 3; step++) {
			for (EventComposant* item : chosen) {
				item->start += dStart;
				item->duration += dLength;
			}
		}
		history.Record(recorder.Finish(name));
	}
};

// One random edit of the kinds a user makes, through the history.
struct RandomEditor {
	std::mt19937 rng;
	EditHistory& history;
	EventList* list;
	EditClipboard clipboard;
	int64 session = 1;
	EventComposant* inspected = nullptr;
	int merges = 0;

	int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
	bigtime_t time(bigtime_t low, bigtime_t high)
	{
		return std::uniform_int_distribution<bigtime_t>(low, high)(rng);
	}
	EventComposant* any(bool (*fits)(const EventComposant*))
	{
		std::vector<EventComposant*> found;
		for (int32 i = 0; i < list->CountItems(); i++)
			if (fits(list->ItemAt(i)))
				found.push_back(list->ItemAt(i));
		return found.empty() ? nullptr : found[pick(int(found.size()))];
	}
	std::vector<EventComposant*> select_some()
	{
		std::vector<EventComposant*> chosen;
		for (int32 i = 0; i < list->CountItems(); i++) {
			EventComposant* item = list->ItemAt(i);
			item->selected = pick(3) == 0;
			if (item->selected)
				chosen.push_back(item);
		}
		return chosen;
	}
	EventComposant* new_item()
	{
		bigtime_t start = time(0, 60000000);
		bigtime_t length = time(0, 20000000);
		switch (pick(4)) {
			case 0: return new_clip(KIND_VIDEO1, start, length, time(0, 5000000), "/clips/one.mov");
			case 1: return new_clip(KIND_VIDEO2, start, length, 0, "/clips/two.mov");
			case 2: return new_effect(KIND_FILTER, start, length, pick(23), "Blur");
			default: return new_effect(KIND_TRANSITION, start, length, pick(7), "Wipe");
		}
	}
	static bool clip(const EventComposant* item) { return item_kind_is_clip(item->kind); }
	static bool effect(const EventComposant* item) { return !item_kind_is_clip(item->kind); }
	static bool everything(const EventComposant*) { return true; }

	enum what { CHANGE, UNDO, REDO };

	what Edit()
	{
		// Undo and redo come in runs, as when a user looks back and forth.
		if (history.CanRedo() && pick(2) == 0)
			return history.Redo() ? REDO : CHANGE;
		switch (pick(11)) {
			case 0:
			case 1: {
				std::vector<EventComposant*> one{new_item()};
				history.Do(std::make_unique<AddItemsCommand>("Drop", one));
				break;
			}
			case 2:
				select_some();
				history.Do(make_remove_selected(list, "Delete"));
				break;
			case 3: {
				// A move or resize gesture of the selection, done in place.
				std::vector<EventComposant*> chosen = select_some();
				ItemChangeRecorder recorder(chosen);
				bool move = pick(2) == 0;
				for (int step = pick(4); step >= 0; step--) {
					bigtime_t delta = time(-2000000, 2000000);
					for (EventComposant* item : chosen) {
						if (move)
							item->start += delta;
						else
							item->duration = std::max<bigtime_t>(0, item->duration + delta);
					}
				}
				history.Record(recorder.Finish(move ? "Move" : "Resize"));
				break;
			}
			case 4: {
				// Typed in the inspector: a time, or a clip's in-point or track.
				EventComposant* item = any(everything);
				if (item == nullptr)
					break;
				item_state before = capture_item_state(item);
				item_state after = before;
				switch (pick(3)) {
					case 0: after.start = time(-1000000, 90000000); break;
					case 1: after.duration = time(0, 30000000); break;
					default:
						if (clip(item))
							after.kind = item->kind == KIND_VIDEO1 ? KIND_VIDEO2 : KIND_VIDEO1;
						after.source_begin = time(0, 9000000);
						break;
				}
				std::vector<ChangeItemsCommand::change> changes{{item, before, after}};
				history.Do(std::make_unique<ChangeItemsCommand>("Change Times", changes));
				break;
			}
			case 5: {
				// A parameter moved in the inspector; one drag merges into one step.
				// The inspector mostly stays on the item it shows.
				EventComposant* item = list->HasItem(inspected) && pick(4) != 0 ? inspected : any(effect);
				if (item == nullptr)
					break;
				if (item != inspected || pick(4) == 0)
					session++;
				inspected = item;
				// Each value the node announces during the drag is recorded.
				for (int value = pick(3); value >= 0; value--) {
					ItemChangeRecorder recorder({item});
					set_parameter(item, pick(4), int32(time(-100, 100)));
					std::unique_ptr<ChangeItemsCommand> command = recorder.Finish("Change Parameters");
					if (command == nullptr)
						continue;
					command->SetMergeKey(session);
					int32 steps = history.UndoCount();
					history.Record(std::move(command));
					merges += history.UndoCount() == steps;
				}
				break;
			}
			case 6:
				select_some();
				if (clipboard.CopySelected(list) && pick(2) == 0)
					history.Do(make_remove_selected(list, "Cut"));
				break;
			case 7:
				for (int32 i = 0; i < list->CountItems(); i++)
					list->ItemAt(i)->selected = false;
				history.Do(clipboard.PasteAt(time(0, 80000000)));
				break;
			case 8:
				history.Do(make_split(list, time(0, 80000000)));
				break;
			case 9:
				return history.Undo() ? UNDO : CHANGE;
			default:
				return history.Redo() ? REDO : CHANGE;
		}
		return CHANGE;
	}
};

class RandomEdits : public EditHistoryTest, public ::testing::WithParamInterface<uint32> {};

// Against a record of every state: after each step the list is whole and
// is the state its position in the history stands for; one version is
// always one state; undoing everything gives the first list and redoing
// everything the last.
TEST_P(RandomEdits, UndoAndRedoWalkBackAndForthThroughTheSameStates)
{
	for (EventComposant* item : {new_clip(KIND_VIDEO1, 0, 8000000, 0, "/clips/start.mov"),
			 new_effect(KIND_FILTER, 2000000, 3000000, 4, "Sepia")})
		list->AddItem(item);
	set_parameter(list->ItemAt(1), 0, 7);

	RandomEditor editor{std::mt19937(GetParam()), history, list, {}};
	std::vector<std::string> states{picture(list)};
	size_t position = 0;
	std::map<int64, std::string> stateOfVersion{{history.Version(), states[0]}};

	std::map<RandomEditor::what, int> seen;
	for (int step = 0; step < 400; step++) {
		int32 undoBefore = history.UndoCount();
		int64 versionBefore = history.Version();
		RandomEditor::what what = editor.Edit();
		seen[what]++;
		std::string now = picture(list);
		SCOPED_TRACE("step " + std::to_string(step));
		ASSERT_EQ(list_fault(list), "");

		if (what == RandomEditor::UNDO) {
			position--;
		} else if (what == RandomEditor::REDO) {
			position++;
		} else if (history.UndoCount() == undoBefore + 1) {
			states.resize(position + 1);  // a new step drops what could be redone
			states.push_back(now);
			position++;
			ASSERT_EQ(history.RedoCount(), 0);
		} else if (history.UndoCount() == undoBefore - 1) {
			// A merged series came back to where its step began: no step is left.
			position--;
			states.resize(position + 1);
		} else if (history.Version() != versionBefore) {
			ASSERT_EQ(history.UndoCount(), undoBefore);  // merged into the newest step
			states[position] = now;
		}
		ASSERT_EQ(now, states[position]);
		ASSERT_EQ(history.UndoCount(), int32(position));
		ASSERT_EQ(history.RedoCount(), int32(states.size() - 1 - position));
		// One version, one state, also for a version met again after undo or redo.
		auto known = stateOfVersion.find(history.Version());
		if (known != stateOfVersion.end()) {
			ASSERT_EQ(known->second, now) << "version " << history.Version();
		}
		stateOfVersion[history.Version()] = now;
	}
	EXPECT_GT(seen[RandomEditor::UNDO], 10);
	EXPECT_GT(seen[RandomEditor::REDO], 5);
	EXPECT_GT(editor.merges, 0);

	while (history.Undo())
		ASSERT_EQ(list_fault(list), "");
	EXPECT_EQ(picture(list), states[0]);
	EXPECT_EQ(history.Version(), 0);
	while (history.Redo())
		ASSERT_EQ(list_fault(list), "");
	EXPECT_EQ(picture(list), states.back());
	EXPECT_EQ(history.UndoCount(), int32(states.size() - 1));
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomEdits, ::testing::Values(1u, 2u, 3u, 17u, 2026u, 90210u));

}  // namespace

namespace {

TEST_F(EditHistoryTest, MenuLabelsNameTheStepUndoAndRedoWouldTake)
{
	EXPECT_EQ(history.UndoLabel(), "Undo");
	EXPECT_EQ(history.RedoLabel(), "Redo");
	EXPECT_FALSE(history.Undo());
	EXPECT_FALSE(history.Redo());

	EventComposant* clip = new_clip(KIND_VIDEO1, 0, 4000000);
	drop(clip);
	EXPECT_EQ(history.UndoLabel(), "Undo Drop");
	gesture("Move", {clip}, 1000, 0);
	EXPECT_EQ(history.UndoLabel(), "Undo Move");
	select_only({clip});
	history.Do(make_remove_selected(list, "Delete"));

	struct {
		bool undo;
		const char* undoLabel;
		const char* redoLabel;
	} const walk[] = {
		{true, "Undo Move", "Redo Delete"},
		{true, "Undo Drop", "Redo Move"},
		{true, "Undo", "Redo Drop"},
		{false, "Undo Drop", "Redo Move"},
		{false, "Undo Move", "Redo Delete"},
		{false, "Undo Delete", "Redo"},
	};
	for (const auto& row : walk) {
		EXPECT_TRUE(row.undo ? history.Undo() : history.Redo());
		EXPECT_EQ(history.UndoLabel(), row.undoLabel);
		EXPECT_EQ(history.RedoLabel(), row.redoLabel);
	}
}

TEST_F(EditHistoryTest, AGestureIsOneStepAndAGestureThatChangesNothingIsNone)
{
	EventComposant* a = new_clip(KIND_VIDEO1, 0, 4000000);
	EventComposant* b = new_effect(KIND_FILTER, 1000000, 2000000);
	drop(a);
	drop(b);
	gesture("Move", {a, b}, 250000, 0);
	EXPECT_EQ(history.UndoCount(), 3);
	EXPECT_EQ(a->start, 750000);
	EXPECT_EQ(b->start, 1750000);
	history.Undo();
	EXPECT_EQ(a->start, 0);
	EXPECT_EQ(b->start, 1000000);

	history.Redo();
	gesture("Resize", {a, b}, 0, 0);
	EXPECT_EQ(history.UndoCount(), 3);
	EXPECT_EQ(history.UndoLabel(), "Undo Move");
}

// The project keeps the version it was saved at; the edit is unsaved
// exactly when the history's version differs from it.
TEST_F(EditHistoryTest, TheVersionComesBackToTheSavedOneOnlyWithTheSavedState)
{
	EventComposant* clip = new_clip(KIND_VIDEO1, 0, 4000000);
	drop(clip);
	gesture("Move", {clip}, 1000000, 0);
	const int64 saved = history.Version();
	const std::string savedPicture = picture(list);

	gesture("Move", {clip}, 1000000, 0);
	EXPECT_NE(history.Version(), saved);
	history.Undo();
	EXPECT_EQ(history.Version(), saved);
	history.Undo();
	EXPECT_NE(history.Version(), saved);
	history.Redo();
	EXPECT_EQ(history.Version(), saved);

	// Undone, then a different change: never the saved version again.
	history.Undo();
	gesture("Move", {clip}, 1000000, 0);
	EXPECT_EQ(picture(list), savedPicture);  // the same times by another road
	EXPECT_NE(history.Version(), saved);
	while (history.Undo()) {
		EXPECT_NE(history.Version(), saved);
	}
	while (history.Redo()) {
	}
	EXPECT_NE(history.Version(), saved);
}

TEST_F(EditHistoryTest, ParameterChangesMergeOnlyWhileTheyGoOnWithTheNewestStep)
{
	EventComposant* fx = new_effect(KIND_FILTER, 0, 5000000);
	drop(fx);
	auto change = [&](int32 value, int64 key) {
		ItemChangeRecorder recorder({fx});
		set_parameter(fx, 1, value);
		auto command = recorder.Finish("Change Parameters");
		command->SetMergeKey(key);
		history.Record(std::move(command));
	};
	change(10, 7);
	const int64 first = history.Version();
	change(20, 7);
	change(30, 7);
	EXPECT_EQ(history.UndoCount(), 2);
	EXPECT_NE(history.Version(), first);  // a merge is a new state
	history.Undo();
	EXPECT_EQ(parameter(fx, 1), -1);  // back before the whole drag
	history.Redo();
	EXPECT_EQ(parameter(fx, 1), 30);

	change(40, 8);  // another key: another step
	EXPECT_EQ(history.UndoCount(), 3);
	history.Undo();
	change(50, 7);  // after an undo, the older step with key 7 stays as it was
	EXPECT_EQ(history.UndoCount(), 3);
	history.Undo();
	EXPECT_EQ(parameter(fx, 1), 30);

	// Key 0 never merges.
	change(60, 0);
	change(70, 0);
	EXPECT_EQ(history.UndoCount(), 4);
}

TEST_F(EditHistoryTest, ItemsFreedWithADroppedStepAreReportedFirst)
{
	std::vector<EventComposant*> released;
	history.SetReleaseHook([&](EventComposant* item) { released.push_back(item); });

	EventComposant* dropped = new_clip(KIND_VIDEO1, 0, 4000000);
	EventComposant* kept = new_clip(KIND_VIDEO2, 0, 4000000);
	drop(dropped);
	drop(kept);
	history.Undo();
	history.Undo();
	history.Redo();  // `dropped` is back, `kept` waits on the redo stack
	select_only({dropped});
	history.Do(make_remove_selected(list, "Delete"));  // drops the redo of `kept`
	EXPECT_EQ(released, std::vector<EventComposant*>{kept});

	history.Clear();  // `dropped`, deleted, goes with its step
	EXPECT_EQ(released, (std::vector<EventComposant*>{kept, dropped}));
	EXPECT_EQ(history.Version(), 0);
	EXPECT_FALSE(history.CanUndo());
	EXPECT_EQ(list->CountItems(), 0);
}

TEST_F(EditHistoryTest, DeleteAndItsUndoGiveBackTheSameRecordsInTheirPlaces)
{
	std::vector<EventComposant*> made;
	for (bigtime_t start : {0, 0, 3000000, 1000000, 2000000}) {
		made.push_back(new_clip(KIND_VIDEO1, start, 500000));
		list->AddItem(made.back());
	}
	const std::string before = picture(list);
	select_only({made[1], made[3], made[4]});
	history.Do(make_remove_selected(list, "Delete"));
	EXPECT_EQ(list->CountItems(), 2);
	EXPECT_TRUE(list->HasItem(made[0]) && list->HasItem(made[2]));
	history.Undo();
	EXPECT_EQ(picture(list), before);
	select_only({});
	EXPECT_EQ(make_remove_selected(list, "Delete"), nullptr);
}

TEST_F(EditHistoryTest, ATrackChangeStaysWithinTheItemsFamily)
{
	EventComposant* clip = new_clip(KIND_VIDEO1, 0, 1000000, 250000);
	EventComposant* fx = new_effect(KIND_TRANSITION, 0, 1000000, 3);
	list->AddItem(clip);
	list->AddItem(fx);
	item_state toSecond = capture_item_state(clip);
	toSecond.kind = KIND_VIDEO2;
	item_state toClip = capture_item_state(fx);
	toClip.kind = KIND_VIDEO1;  // would read the effect's fields as a clip's
	std::vector<ChangeItemsCommand::change> changes{
		{clip, capture_item_state(clip), toSecond}, {fx, capture_item_state(fx), toClip}};
	history.Do(std::make_unique<ChangeItemsCommand>("Change Track", changes));
	EXPECT_EQ(clip->kind, KIND_VIDEO2);
	EXPECT_EQ(clip->source_begin, 250000);
	EXPECT_EQ(fx->kind, KIND_TRANSITION);
	EXPECT_EQ(fx->effect_type, 3);
	history.Undo();
	EXPECT_EQ(clip->kind, KIND_VIDEO1);
}

}  // namespace

namespace {

TEST_F(EditHistoryTest, AChangeOutsideTheItemsGivesThePresentStateANewVersion)
{
	history.MarkChanged();  // before any step
	const int64 base = history.Version();
	EXPECT_NE(base, 0);
	EventComposant* clip = new_clip(KIND_VIDEO1, 0, 4000000);
	drop(clip);
	const int64 saved = history.Version();
	history.MarkChanged();
	EXPECT_NE(history.Version(), saved);
	EXPECT_NE(history.Version(), base);
	EXPECT_EQ(history.UndoCount(), 1);  // no step of its own
	const int64 marked = history.Version();
	history.Undo();
	EXPECT_EQ(history.Version(), base);
	history.Redo();
	EXPECT_EQ(history.Version(), marked);
	history.Clear();
	EXPECT_EQ(history.Version(), 0);
}

}  // namespace
