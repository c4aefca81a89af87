/*
 * Runs timeline edits on small hand-made lists and compares the items that come out with values
 * worked out beforehand. The first tests call the helpers directly from tables of cases, with
 * fresh items for each row. The fixture tests go one level up: they hand commands to an
 * EditHistory tied to the list, undo and redo them, and compare text pictures of the list. In the
 * paste test the clipboard has to be filled before the cut, since it reads the selection from the
 * list.
 */
#include <gtest/gtest.h>

#include "model/EditClipboard.h"
#include "model/EditHistory.h"
#include "model/EditOperations.h"
#include "tests/model/TimelineItems.h"

using namespace edittest;

namespace {

struct placed {
	int32 kind;
	bigtime_t start;
	bigtime_t duration;
};

// Clips get 100 as their source begin, and other kinds get type 2 and the name "Wipe". The
// place_copies test looks for exactly these values in the copies, so the two must change together.
EventComposant* new_of_kind(const placed& p)
{
	return item_kind_is_clip(p.kind) ? new_clip(p.kind, p.start, p.duration, 100)
									 : new_effect(p.kind, p.start, p.duration, 2, "Wipe");
}

TEST(EditEnd, IsTheLatestEndOfAnyItem)
{
	struct {
		std::vector<placed> items;
		bigtime_t end;
	} const cases[] = {
		{{}, 0},
		{{{KIND_VIDEO1, 0, 5}}, 5},
		{{{KIND_VIDEO1, 10, 90}, {KIND_FILTER, 20, 5}}, 100},
		{{{KIND_FILTER, 20, 5}, {KIND_VIDEO2, 10, 90}}, 100},  // not the last in the list
		{{{KIND_VIDEO1, -50, 20}}, 0},                          // before the timeline's start
	};
	for (const auto& c : cases) {
		OwnedList owned;
		// Adding by index through BList skips EventList's ordering by start, so each row's items
		// stay in the order written. In the third row the clip ends at 10 + 90 = 100 and the
		// filter after it at 20 + 5 = 25, so taking the last item's end would give 25.
		for (const placed& p : c.items)
			owned.list.BList::AddItem(new_of_kind(p), owned.list.CountItems());
		EXPECT_EQ(edit_end(&owned.list), c.end);
	}
}

TEST(PlaceCopies, KeepBandsSpacingAndLengthsWithTheEarliestAtTheTarget)
{
	struct {
		const char* what;
		std::vector<placed> items;
		bigtime_t at;
		std::vector<bigtime_t> starts;
	} const cases[] = {
		{"one clip", {{KIND_VIDEO1, 4000000, 1000000}}, 9000000, {9000000}},
		{"spacing kept, list order kept", {{KIND_VIDEO2, 3000000, 10}, {KIND_FILTER, 1000000, 10}},
			500000, {2500000, 500000}},
		{"to an earlier time", {{KIND_TRANSITION, 8000000, 10}, {KIND_VIDEO1, 9000000, 10}}, 0,
			{0, 1000000}},
		{"from before zero", {{KIND_VIDEO1, -2000000, 10}, {KIND_VIDEO2, 1000000, 10}}, 1000000,
			{1000000, 4000000}},
		{"at the same place", {{KIND_FILTER, 700, 10}}, 700, {700}},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		std::vector<EventComposant*> sources;
		for (const placed& p : c.items)
			sources.push_back(new_of_kind(p));
		// Each copy moves by the same shift, the target minus the earliest source start. In the
		// second row that is 500000 - 1000000 = -500000, so 3000000 becomes 2500000, and the
		// results stay in source order.
		std::vector<EventComposant*> copies = place_copies(sources, c.at);
		ASSERT_EQ(copies.size(), c.items.size());
		for (size_t i = 0; i < copies.size(); i++) {
			EXPECT_NE(copies[i], sources[i]);
			EXPECT_EQ(copies[i]->kind, c.items[i].kind);
			EXPECT_EQ(copies[i]->start, c.starts[i]);
			EXPECT_EQ(copies[i]->duration, c.items[i].duration);
			EXPECT_TRUE(copies[i]->selected);
			if (item_kind_is_clip(c.items[i].kind)) {
				EXPECT_EQ(copies[i]->source_begin, 100);
				EXPECT_STREQ(copies[i]->path, sources[i]->path);
				// Equal text at a different address: source and copy are deleted separately below,
				// so they cannot share a path.
				EXPECT_NE(copies[i]->path, sources[i]->path);
			} else {
				EXPECT_EQ(copies[i]->effect_type, 2);
				EXPECT_STREQ(copies[i]->name, "Wipe");
				EXPECT_NE(copies[i]->parameters, sources[i]->parameters);
			}
		}
		for (EventComposant* item : sources)
			delete_event_item(item);
		for (EventComposant* item : copies)
			delete_event_item(item);
	}
	EXPECT_TRUE(place_copies({}, 5).empty());
}

TEST(SplitSecondPart, CutsOnlyStrictlyInsideAndMovesAClipsInPoint)
{
	// A cut needs a time strictly between the start and the end. In the first row it falls 1500000
	// into the clip, which leaves 4000000 - 1500000 = 2500000 for the second part and moves its in
	// point from 500000 to 2000000. secondBegin is not read for effects.
	struct {
		const char* what;
		int32 kind;
		bigtime_t start, duration, begin, at;
		bool cut;
		bigtime_t secondDuration, secondBegin;
	} const cases[] = {
		{"clip in the middle", KIND_VIDEO1, 1000000, 4000000, 500000, 2500000, true, 2500000, 2000000},
		{"second track, near the end", KIND_VIDEO2, 0, 3000000, 0, 2999999, true, 1, 2999999},
		{"filter", KIND_FILTER, 2000000, 2000000, 0, 3000000, true, 1000000, 0},
		{"transition", KIND_TRANSITION, -1000000, 2000000, 0, 0, true, 1000000, 0},
		{"at the start", KIND_VIDEO1, 1000000, 4000000, 0, 1000000, false, 0, 0},
		{"at the end", KIND_VIDEO1, 1000000, 4000000, 0, 5000000, false, 0, 0},
		{"before", KIND_FILTER, 1000000, 4000000, 0, 10, false, 0, 0},
		{"after", KIND_FILTER, 1000000, 4000000, 0, 9000000, false, 0, 0},
		{"no length", KIND_VIDEO1, 1000000, 0, 0, 1000000, false, 0, 0},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		EventComposant* item = item_kind_is_clip(c.kind)
			? new_clip(c.kind, c.start, c.duration, c.begin)
			: new_effect(c.kind, c.start, c.duration, 5, "Blur");
		if (!item_kind_is_clip(c.kind))
			set_parameter(item, 3, 42);
		EventComposant* second = split_second_part(item, c.at);
		EXPECT_EQ(second != nullptr, c.cut);
		EXPECT_EQ(item_is_under(item, c.at), c.cut);
		if (second != nullptr) {
			EXPECT_EQ(second->kind, c.kind);
			EXPECT_EQ(second->start, c.at);
			EXPECT_EQ(second->duration, c.secondDuration);
			if (item_kind_is_clip(c.kind)) {
				EXPECT_EQ(second->source_begin, c.secondBegin);
			} else {
				EXPECT_EQ(parameter(second, 3), 42);
				EXPECT_NE(second->parameters, item->parameters);
				EXPECT_EQ(second->effect_type, 5);
			}
		}
		// The item itself is left alone: the split command shortens it.
		EXPECT_EQ(item->duration, c.duration);
		// Null for the rows that are not cut, so delete_event_item has to accept null.
		delete_event_item(second);
		delete_event_item(item);
	}
}

// Members are built in this order and destroyed in reverse: the history needs the list pointer at
// construction, and goes away before the owner of the list does.
struct EditOperationsTest : ::testing::Test {
	OwnedList owned;
	EventList* list = &owned.list;
	EditHistory history{list};

	EventComposant* add(EventComposant* item)
	{
		list->AddItem(item);
		return item;
	}
};

TEST_F(EditOperationsTest, SplitCutsEveryItemUnderTheTimeAndUndoJoinsThem)
{
	EventComposant* clip = add(new_clip(KIND_VIDEO1, 0, 6000000, 1000000));
	EventComposant* fx = add(new_effect(KIND_FILTER, 2000000, 2000000));
	set_parameter(fx, 0, 9);
	EventComposant* other = add(new_clip(KIND_VIDEO2, 4000000, 1000000));
	const std::string before = picture(list);

	// The latest end is 6000000, so nothing lies under 7000000 and there is no command to run.
	EXPECT_EQ(make_split(list, 7000000), nullptr);
	// At 3000000 the clip and the filter are cut, while other starts at 4000000 and stays whole:
	// three items become five.
	history.Do(make_split(list, 3000000));
	EXPECT_EQ(history.UndoLabel(), "Undo Split");
	ASSERT_EQ(list->CountItems(), 5);
	EXPECT_EQ(clip->duration, 3000000);
	EXPECT_EQ(fx->duration, 1000000);
	EXPECT_EQ(other->duration, 1000000);
	std::vector<EventComposant*> seconds;
	for (int32 i = 0; i < list->CountItems(); i++) {
		EventComposant* item = list->ItemAt(i);
		if (item != clip && item != fx && item != other)
			seconds.push_back(item);
	}
	ASSERT_EQ(seconds.size(), 2u);
	for (EventComposant* second : seconds) {
		EXPECT_EQ(second->start, 3000000);
		if (second->kind == KIND_VIDEO1) {
			EXPECT_EQ(second->duration, 3000000);
			EXPECT_EQ(second->source_begin, 4000000);
		} else {
			EXPECT_EQ(second->kind, KIND_FILTER);
			EXPECT_EQ(second->duration, 1000000);
			EXPECT_EQ(parameter(second, 0), 9);
		}
	}
	const std::string after = picture(list);
	history.Undo();
	EXPECT_EQ(picture(list), before);
	history.Redo();
	EXPECT_EQ(picture(list), after);
}

TEST_F(EditOperationsTest, CutThenPasteElsewhereKeepsTheItemsAndUndoTakesEachBack)
{
	EventComposant* clip = add(new_clip(KIND_VIDEO2, 1000000, 2000000, 300000, "/clips/b.mov"));
	EventComposant* fx = add(new_effect(KIND_TRANSITION, 2000000, 1000000, 6, "Wipe"));
	EventComposant* stays = add(new_clip(KIND_VIDEO1, 0, 9000000));
	set_parameter(fx, 1, -5);
	clip->selected = fx->selected = true;
	const std::string start = picture(list);

	EditClipboard clipboard;
	ASSERT_TRUE(clipboard.CopySelected(list));
	history.Do(make_remove_selected(list, "Cut"));
	EXPECT_EQ(list->CountItems(), 1);
	EXPECT_EQ(list->ItemAt(0), stays);
	set_parameter(fx, 1, 77);  // the clipboard holds copies, not the cut records

	// The clip is the earliest copied item and the effect starts 1000000 after it, so a paste at
	// 10000000 puts them at 10000000 and 11000000. Pasting twice shows that the clipboard is not
	// used up.
	history.Do(clipboard.PasteAt(10000000));
	history.Do(clipboard.PasteAt(20000000));
	EXPECT_EQ(history.UndoLabel(), "Undo Paste");
	ASSERT_EQ(list->CountItems(), 5);
	std::vector<std::string> pasted;
	for (int32 i = 0; i < list->CountItems(); i++) {
		EventComposant* item = list->ItemAt(i);
		if (item == stays)
			continue;
		EXPECT_NE(item, clip);
		EXPECT_NE(item, fx);
		if (item->kind == KIND_VIDEO2) {
			EXPECT_EQ(item->duration, 2000000);
			EXPECT_EQ(item->source_begin, 300000);
			EXPECT_STREQ(item->path, "/clips/b.mov");
			pasted.push_back("clip@" + std::to_string(item->start));
		} else {
			EXPECT_EQ(item->kind, KIND_TRANSITION);
			EXPECT_EQ(parameter(item, 1), -5);
			pasted.push_back("fx@" + std::to_string(item->start));
		}
	}
	std::sort(pasted.begin(), pasted.end());
	EXPECT_EQ(pasted, (std::vector<std::string>{
						  "clip@10000000", "clip@20000000", "fx@11000000", "fx@21000000"}));

	history.Undo();
	history.Undo();
	EXPECT_EQ(list->CountItems(), 1);
	// The 77 was written straight to the record and not through the history, so no undo takes it
	// back. The old value is restored by hand before the last undo returns the cut items and the
	// picture is compared.
	set_parameter(fx, 1, -5);
	history.Undo();
	EXPECT_EQ(picture(list), start);

	// Nothing selected: the clipboard keeps what it has.
	for (int32 i = 0; i < list->CountItems(); i++)
		list->ItemAt(i)->selected = false;
	EXPECT_FALSE(clipboard.CopySelected(list));
	EXPECT_EQ(clipboard.Items().size(), 2u);
	EditClipboard empty;
	EXPECT_EQ(empty.PasteAt(0), nullptr);
}

}  // namespace
