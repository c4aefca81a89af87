/*
 * Exercises an edit document through its public calls, each test building its own document and
 * comparing it before and after. An edit goes in as a dropped item or as a captured item state
 * that is altered and handed to ChangeItem. The outcome is then read from the returned status, the
 * picture of the item list, the version number and the undo count. Fixed cases come first: limits,
 * merged steps, snapshots, observers, replacement and the clip list. A seeded random run then
 * mixes the requests and holds each one to the same bargain: one exact undo step, or no change.
 */
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include <gtest/gtest.h>

#include "model/EditDocument.h"
#include "model/ProjectFile.h"
#include "tests/model/TimelineItems.h"

using namespace edittest;

namespace {

// The returned pointer stays the handle to the item on the timeline, because Drop takes the object
// itself: later calls pass it to ChangeItem and read its new start from it. A refused drop is
// recorded as a failure, yet the test goes on; ASSERT_EQ cannot be used in a function that returns
// a value.
EventComposant* on(EditDocument& document, EventComposant* item)
{
	EXPECT_EQ(document.Drop(item), B_OK);
	return item;
}

// Starts from the item's present state so that only the two times differ. A state built from
// nothing would ask ChangeItem to alter the other fields as well.
item_state moved(const EventComposant* item, bigtime_t start, bigtime_t duration)
{
	item_state state = capture_item_state(item);
	state.start = start;
	state.duration = duration;
	return state;
}

TEST(EditDocument, TimesOutOfRangeAreRefusedAndChangeNothing)
{
	// The picture and version taken before the loop serve all cases, so an accepted case has to be
	// undone before the next one runs. The first case shows why a plain sum will not do:
	// 9223372036854775000 leaves only 807 below the 64-bit maximum, and adding a duration of
	// 2000000 would overflow. The limit itself is inclusive: kMaxItemTime - 10 plus 10 is
	// accepted, while kMaxItemTime - 5 plus 10 ends 5 too late and is refused.
	EditDocument document;
	EventComposant* clip = on(document, new_clip(KIND_VIDEO1, 0, 2000000));
	const std::string before = picture(document.Items());
	const int64 version = document.Version();
	struct Case {
		const char* what;
		bigtime_t start, duration, begin;
		status_t status;
	} cases[] = {
		{"start typed near the top", 9223372036854775000, 2000000, 0, B_BAD_VALUE},
		{"length past the top", 1, INT64_MAX, 0, B_BAD_VALUE},
		{"negative length", 0, -1, 0, B_BAD_VALUE},
		{"negative in-point", 0, 1, -5, B_BAD_VALUE},
		{"an end past what a project holds", kMaxItemTime - 5, 10, 0, B_BAD_VALUE},
		{"a start before it", -kMaxItemTime - 1, 10, 0, B_BAD_VALUE},
		{"the latest end a project holds", kMaxItemTime - 10, 10, 0, B_OK},
		{"a negative start", -1000000, 10, 0, B_OK},
	};
	for (const Case& c : cases) {
		item_state state = moved(clip, c.start, c.duration);
		state.source_begin = c.begin;
		EXPECT_EQ(document.ChangeItem(clip, state, "Change Time"), c.status) << c.what;
		if (c.status != B_OK) {
			EXPECT_EQ(picture(document.Items()), before) << c.what;
			EXPECT_EQ(document.Version(), version) << c.what;
		} else {
			EXPECT_EQ(clip->start, c.start) << c.what;
			document.Undo();
		}
	}
}

// Refusals are mixed with accepted changes on the same two items, so a check that is too strict
// fails as surely as one that is too loose.
TEST(EditDocument, KindsAndParametersMustBeKnownToTheDescriptions)
{
	EditDocument document;
	EventComposant* clip = on(document, new_clip(KIND_VIDEO1, 0, 2000000));
	EventComposant* blur = on(document, new_effect(KIND_FILTER, 0, 2000000, 1, "Blur"));
	EXPECT_EQ(document.Drop(new_effect(KIND_FILTER, 0, 1, 999, "None")), B_BAD_VALUE);
	EXPECT_EQ(document.Drop(new_clip(KIND_VIDEO2, 0, -1)), B_BAD_VALUE);
	// Only the clip and the blur count; neither refused drop may leave its item in the list.
	EXPECT_EQ(document.Items()->CountItems(), 2);

	// A clip may move between video tracks, but it cannot turn into an effect by a change of kind.
	item_state track = capture_item_state(clip);
	track.kind = KIND_VIDEO2;
	EXPECT_EQ(document.ChangeItem(clip, track, "Change Track"), B_OK);
	item_state effect = capture_item_state(clip);
	effect.kind = KIND_FILTER;
	EXPECT_EQ(document.ChangeItem(clip, effect, "Change Track"), B_BAD_VALUE);

	// A parameter is an id with its raw bytes. Refused in turn are an id the effect lacks, a value
	// of two bytes where four are due, and the same id given twice. The last list is accepted, and
	// bytes 3, 0, 0, 0 read back as the number 3, lowest byte first.
	item_state values = capture_item_state(blur);
	values.parameters = {{12345, {1, 0, 0, 0}}};
	EXPECT_EQ(document.ChangeItem(blur, values, "Change Parameters"), B_BAD_VALUE);
	values.parameters = {{0, {1, 0}}};
	EXPECT_EQ(document.ChangeItem(blur, values, "Change Parameters"), B_BAD_VALUE);
	values.parameters = {{0, {1, 0, 0, 0}}, {0, {2, 0, 0, 0}}};
	EXPECT_EQ(document.ChangeItem(blur, values, "Change Parameters"), B_BAD_VALUE);
	values.parameters = {{0, {3, 0, 0, 0}}};
	EXPECT_EQ(document.ChangeItem(blur, values, "Change Parameters"), B_OK);
	EXPECT_EQ(parameter(blur, 0), 3);

	// An item no longer on the timeline is no part of the edit.
	blur->selected = true;
	// The deleted item has to stay readable, since the next line captures its state through the
	// old pointer. Being alive is not enough for ChangeItem, which looks for the item on the
	// timeline and reports that it is not there.
	ASSERT_EQ(document.DeleteSelected(), B_OK);
	EXPECT_EQ(document.ChangeItem(blur, moved(blur, 5, 5), "Change Time"), B_ENTRY_NOT_FOUND);
}

TEST(EditDocument, ASeriesIsOneStepAndNoneWhenItComesBack)
{
	EditDocument document;
	EventComposant* clip = on(document, new_clip(KIND_VIDEO1, 0, 2000000));
	// Changes sharing a merge key fold into one undo step, so the drop and three moves make 2
	// steps, not 4. A new series needs a new key.
	int64 gesture = document.NewMergeKey();
	for (bigtime_t start : {100000, 200000, 300000})
		ASSERT_EQ(document.ChangeItem(clip, moved(clip, start, 2000000), "Move", gesture), B_OK);
	EXPECT_EQ(document.History().UndoCount(), 2);
	EXPECT_EQ(document.History().UndoName(), "Move");

	// Despite its name, this holds the version after the last move, with the clip at 300000. The
	// undo then takes the whole series back to start 0.
	int64 dropped = document.Version();
	document.Undo();
	// The second series runs from 0 to 500000 and back to 0. Its net change is nothing, so its
	// step disappears and the drop is again the latest one, but the redo it displaced does not
	// return.
	int64 back = document.NewMergeKey();
	ASSERT_EQ(document.ChangeItem(clip, moved(clip, 500000, 2000000), "Move", back), B_OK);
	ASSERT_EQ(document.ChangeItem(clip, moved(clip, 0, 2000000), "Move", back), B_OK);
	EXPECT_EQ(document.History().UndoCount(), 1);
	EXPECT_EQ(document.History().UndoName(), "Drop");
	EXPECT_NE(document.Version(), dropped);  // the redo of the first move went
	EXPECT_FALSE(document.History().CanRedo());
}

// Asking twice without an edit gives the same shared list. The items in it are copies, not the
// live ones, which is what lets a reader keep an old snapshot while ChangeItem alters the live
// clip in place.
TEST(EditDocument, OneSnapshotPerVersionSharedByEveryReader)
{
	EditDocument document;
	EventComposant* clip = on(document, new_clip(KIND_VIDEO1, 0, 2000000));
	std::shared_ptr<const EventList> first = document.Snapshot();
	EXPECT_EQ(document.Snapshot(), first);
	EXPECT_NE(first->ItemAt(0), clip);
	document.ChangeItem(clip, moved(clip, 1000000, 2000000), "Move");
	std::shared_ptr<const EventList> second = document.Snapshot();
	EXPECT_NE(second, first);
	EXPECT_EQ(first->ItemAt(0)->start, 0);  // an older snapshot stays as it was
	EXPECT_EQ(second->ItemAt(0)->start, 1000000);
}

TEST(EditDocument, ObserversHearEveryNewVersionAlsoOfTheOutput)
{
	EditDocument document;
	std::vector<std::pair<int64, bool>> heard;
	// The callback must run before Drop or Undo returns, because the count is checked straight
	// afterwards. Undo announces the earlier version number, 0, rather than a new one, and the
	// flag tells it apart from a fresh edit.
	int32 id = document.AddObserver([&](int64 version, bool fromHistory) {
		heard.emplace_back(version, fromHistory);
	});
	EventComposant* clip = on(document, new_clip(KIND_VIDEO1, 0, 2000000));
	document.Undo();
	ASSERT_EQ(heard.size(), 2u);
	EXPECT_EQ(heard[0], std::make_pair(int64(1), false));
	EXPECT_EQ(heard[1], std::make_pair(int64(0), true));
	(void)clip;

	output_settings output;
	output.width = 640;
	document.SetOutput(output);
	EXPECT_EQ(document.Output().width, 640);
	ASSERT_EQ(heard.size(), 3u);
	EXPECT_NE(heard[2].first, 0);  // a new state, though the items are as they were
	document.RemoveObserver(id);
	document.Redo();
	EXPECT_EQ(heard.size(), 3u);
}

TEST(EditDocument, ReplacingMarksMissingClipsAndStartsAFreshHistory)
{
	namespace fs = std::filesystem;
	// The process id in the folder name keeps runs at the same time from removing each other's
	// files.
	fs::path folder = fs::temp_directory_path() / ("edit-document-" + std::to_string(getpid()));
	fs::create_directories(folder);
	std::string present = (folder / "present.mov").string();
	std::ofstream(present) << "x";
	EditDocument document;
	on(document, new_clip(KIND_VIDEO1, 0, 2000000));
	EventList* list = new EventList;
	EventComposant* here = new_clip(KIND_VIDEO1, 0, 1, 0, present);
	EventComposant* gone = new_clip(KIND_VIDEO2, 0, 1, 0, (folder / "gone.mov").string());
	list->AddItem(here);
	list->AddItem(gone);
	// The document adopts this very list instead of copying it, so the two item pointers still
	// work for IsMissing afterwards. The earlier drop can no longer be undone.
	document.Replace(list);
	EXPECT_EQ(document.Items(), list);
	EXPECT_FALSE(document.History().CanUndo());
	EXPECT_FALSE(document.IsMissing(here));
	EXPECT_TRUE(document.IsMissing(gone));
	fs::remove_all(folder);
}

// The clips of the bin: listed by an import, told what reading taught,
// taken out; an opened edit lists its timeline's clips, keeping what is
// known of files read before and unchanged, the missing ones marked. None
// of it is a step of the history.
TEST(EditDocument, ClipsAreListedLearnedAndReplacedWithTheEdit)
{
	namespace fs = std::filesystem;
	fs::path folder = fs::temp_directory_path() / ("edit-clips-" + std::to_string(getpid()));
	fs::create_directories(folder);
	std::string kept = (folder / "kept.mov").string(), changed = (folder / "changed.mov").string();
	std::string gone = (folder / "gone.mov").string();
	std::ofstream(kept) << "kept";
	std::ofstream(changed) << "changed";
	EditDocument document;
	int heard = 0;
	int32 id = document.AddClipsObserver([&] { heard++; });
	const int64 version = document.Version();

	// Adding the same path twice gives two entries with their own ids, so three clips are listed
	// for two files.
	const int32 a = document.AddClip(kept), b = document.AddClip(changed);
	const int32 c = document.AddClip(kept);
	EXPECT_NE(a, b);
	ASSERT_EQ(document.Clips().size(), 3u);
	EXPECT_EQ(document.FindClip(b)->state, CLIP_READING);
	// Pairs the file's present size and time with a made-up length. The lengths 5 and 7 mark whose
	// facts come back later.
	auto read = [](const std::string& path, int64 length) {
		clip_facts facts;
		EXPECT_TRUE(file_stamp(path, &facts.file_size, &facts.file_time));
		facts.opens = facts.has_length = true;
		facts.length = length;
		return facts;
	};
	EXPECT_EQ(document.LearnClip(a, read(kept, 5)), B_OK);
	EXPECT_EQ(document.LearnClip(b, read(changed, 7)), B_OK);
	EXPECT_EQ(document.RemoveClip(c), B_OK);
	EXPECT_EQ(document.RemoveClip(c), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(document.LearnClip(c, read(kept, 5)), B_ENTRY_NOT_FOUND);
	// Three additions, two lessons and one removal make 6 calls. The two requests for the clip
	// already removed fail without a call.
	EXPECT_EQ(heard, 6);
	EXPECT_EQ(document.Version(), version);
	EXPECT_FALSE(document.History().CanUndo());

	// Known: what was read, as long as the file is as it was.
	EXPECT_EQ(document.KnownClips().size(), 2u);
	// Appending takes the file from 7 to 18 bytes, so its stamp differs even if the clock has not
	// visibly advanced. The facts learned for it no longer count as known, which leaves one entry
	// out of two.
	std::ofstream(changed, std::ios::app) << " and longer";
	std::map<std::string, clip_facts> known = document.KnownClips();
	ASSERT_EQ(known.size(), 1u);
	EXPECT_EQ(known.at(kept).length, 5);
	clip_facts_lookup lookup = lookup_in(&known);
	EXPECT_NE(lookup(kept), nullptr);
	EXPECT_EQ(lookup(changed), nullptr);

	EventList* list = new EventList;
	bigtime_t start = 0;
	// Four items name three files. The clip list keeps one entry for each path in order of first
	// appearance, and the whole replacement is announced once, which brings the count to 7.
	for (const std::string& path : {changed, gone, kept, changed})
		list->AddItem(new_clip(KIND_VIDEO1, start++, 1, 0, path));
	document.Replace(list);
	EXPECT_EQ(heard, 7);
	const std::vector<project_clip>& clips = document.Clips();
	ASSERT_EQ(clips.size(), 3u);
	EXPECT_EQ(clips[0].path, changed);
	EXPECT_EQ(clips[0].state, CLIP_READING);  // to be read again
	EXPECT_EQ(clips[1].path, gone);
	EXPECT_EQ(clips[1].state, CLIP_MISSING);
	EXPECT_EQ(clips[2].path, kept);
	EXPECT_EQ(clips[2].state, CLIP_READ);
	EXPECT_EQ(clips[2].facts.length, 5);
	// A null list empties the clips and is announced too, the eighth call. The addition after the
	// observer is removed must leave the count there.
	document.Replace(nullptr);
	EXPECT_TRUE(document.Clips().empty());
	document.RemoveClipsObserver(id);
	document.AddClip(kept);
	EXPECT_EQ(heard, 8);
	fs::remove_all(folder);
}

// Random requests of every kind a user makes: each either makes its step,
// which undo takes back exactly and redo makes again, or is refused and
// leaves the document as it was.
class RandomRequests : public ::testing::TestWithParam<uint32> {};

TEST_P(RandomRequests, EachAppliesAndIsUndoneExactlyOrIsRefusedWithNothingChanged)
{
	EditDocument document;
	// The seed fixes the sequence of draws for one build. Several draws sit in the arguments of a
	// single call, whose order of evaluation is left to the compiler, so another toolchain may
	// produce other requests from the same seed.
	std::mt19937 rng(GetParam());
	auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
	auto time = [&](bigtime_t low, bigtime_t high) {
		return std::uniform_int_distribution<bigtime_t>(low, high)(rng);
	};
	// The empty check has to come first: pick(0) would ask for a distribution from 0 to -1, which
	// is undefined.
	auto any = [&]() -> EventComposant* {
		int32 count = document.Items()->CountItems();
		return count == 0 ? nullptr : document.Items()->ItemAt(pick(count));
	};
	auto wild = [&]() {
		// Mostly ordinary times, now and then one at the edge of 64 bits.
		switch (pick(8)) {
			case 0: return (pick(2) == 0 ? INT64_MAX : kMaxItemTime) - time(0, 3000000);
			case 1: return -time(0, 3000000);
			default: return time(0, 60000000);
		}
	};
	std::map<std::string, int> applied, refused;
	int sounds_seen = 0;
	for (int step = 0; step < 1200; step++) {
		// Selection is redrawn before the picture and version are taken, so its effects belong to
		// the starting state and are not blamed on the request.
		for (int32 i = 0; i < document.Items()->CountItems(); i++)
			document.Select(document.Items()->ItemAt(i), pick(3) == 0);
		const std::string before = picture(document.Items());
		const int64 version = document.Version();
		const int32 steps = document.History().UndoCount();
		std::string what;
		status_t status = B_BAD_VALUE;
		EventComposant* item = any();
		// Of nine equally likely draws, 1 and 2 both move or resize, and 6 and 7 fall to the
		// default and split. The other requests have one draw each.
		switch (pick(9)) {
			case 0:
				what = "drop";
				switch (pick(3)) {
					case 0:
						// The lower bounds of -1 let an invalid value through now and then, so
						// some drops are refused for more than their start.
						status = document.Drop(
							new_clip(KIND_VIDEO1 + pick(2), wild(), time(-1, 20000000), time(-1, 90)));
						break;
					case 1:
						status = document.Drop(
							new_effect(KIND_FILTER + pick(2), wild(), time(-1, 9000000), pick(25)));
						break;
					default: {
						EventComposant* sound = new_clip(KIND_AUDIO, wild(), time(-1, 20000000),
							time(-1, 90), "/music/theme.wav");
						sound->fade_in = time(-1, 3000000);
						sound->fade_out = time(0, 3000000);
						sound->volume_change = int32(time(-110, 110));
						status = document.Drop(sound);
						break;
					}
				}
				break;
			// Where the chosen item does not suit the request, continue leaves the whole step, not
			// just the switch, and the step counts as neither applied nor refused.
			case 8: {
				what = "sound";
				if (item == nullptr || !item_has_file(item))
					continue;
				item_state state = capture_item_state(item);
				switch (pick(5)) {
					case 0: state.fade_in = time(-1000, 5000000); break;
					case 1: state.fade_out = time(-1000, 5000000); break;
					case 2: state.volume_change = int32(time(-120, 120)); break;
					case 3: state.mute = !state.mute; break;
					// A clip goes to the audio track, a sound to a video track.
					default: state.kind = item->kind == KIND_AUDIO ? KIND_VIDEO1 : KIND_AUDIO; break;
				}
				status = document.ChangeItem(item, state, "Change Sound");
				break;
			}
			case 1:
			case 2: {
				what = "move or resize";
				if (item == nullptr)
					continue;
				// The conditional picks which field is assigned, so a single request changes the
				// start or the duration, never both.
				item_state state = capture_item_state(item);
				(pick(2) == 0 ? state.start : state.duration) = wild();
				status = document.ChangeItem(item, state, "Move");
				break;
			}
			case 3: {
				what = "parameters";
				if (item == nullptr || item_has_file(item))
					continue;
				item_state state = capture_item_state(item);
				int32 value = int32(time(-100, 100));
				std::vector<uint8> bytes(4);
				std::memcpy(bytes.data(), &value, 4);
				// The id is drawn from 0 to 5 without regard to the effect, so it may be one the
				// effect does not have.
				state.parameters = {{pick(6), bytes}};
				status = document.ChangeItem(item, state, "Change Parameters");
				break;
			}
			case 4:
				what = "delete";
				status = pick(2) == 0 ? document.DeleteSelected() : document.CutSelected();
				break;
			case 5:
				what = "paste";
				// Copying must not add a step of its own, as the copy and the paste together may
				// raise the undo count by only one.
				document.CopySelected();
				status = document.PasteAt(wild());
				break;
			default:
				what = "split";
				status = document.SplitAt(time(0, 60000000));
				break;
		}
		SCOPED_TRACE("step " + std::to_string(step) + ": " + what);
		const std::string after = picture(document.Items());
		// Counted before the undo below, so a sound that is about to be taken off still registers.
		// One sound counts again in each step it survives; the sum shows presence, not how many
		// there were.
		for (int32 i = 0; i < document.Items()->CountItems(); i++)
			sounds_seen += document.Items()->ItemAt(i)->kind == KIND_AUDIO ? 1 : 0;
		ASSERT_EQ(list_fault(document.Items()), "");
		// B_OK without a new step, such as a move to the same start, is held to the same rule as a
		// refusal: nothing may differ. A history that dropped old steps to stay within a cap would
		// end up here with a changed picture and fail.
		if (status != B_OK || document.History().UndoCount() == steps) {
			refused[what]++;
			ASSERT_EQ(after, before);
			ASSERT_EQ(document.Version(), version);
			continue;
		}
		applied[what]++;
		ASSERT_EQ(document.History().UndoCount(), steps + 1);
		ASSERT_NE(document.Version(), version);
		// Whatever a request produced, split halves and pasted items included, must itself pass
		// the check of item states. The check works on a captured copy, so the item is not
		// touched.
		for (int32 i = 0; i < document.Items()->CountItems(); i++) {
			const EventComposant* shown = document.Items()->ItemAt(i);
			item_state state = capture_item_state(shown);
			ASSERT_EQ(item_state_fault(state, shown->effect_type, &state), "") << "item " << i;
		}
		// Undo has to bring back the old version number as well as the old picture. Ending on the
		// redo leaves the request applied, so the timeline grows from step to step and later
		// requests meet a fuller edit.
		ASSERT_TRUE(document.Undo());
		ASSERT_EQ(picture(document.Items()), before);
		ASSERT_EQ(document.Version(), version);
		ASSERT_TRUE(document.Redo());
		ASSERT_EQ(picture(document.Items()), after);
	}
	// Guards against a run that proves nothing because some request never succeeded. The names
	// must match the strings set in the switch; a name that was never counted reads as 0 and
	// fails.
	for (const char* what : {"drop", "move or resize", "parameters", "delete", "paste", "split", "sound"})
		EXPECT_GT(applied[what], 0) << what;
	// Delete and split are left out here, so a run passes even if neither was ever refused.
	for (const char* what : {"drop", "move or resize", "parameters", "paste", "sound"})
		EXPECT_GT(refused[what], 0) << what;
	// Sounds took part: some stand on the timeline or were undone off it.
	EXPECT_GT(sounds_seen, 0);
}

// Each seed is a test of its own with a fresh document and 1200 steps, and the counts above must
// hold for each of them separately.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomRequests, ::testing::Values(1u, 7u, 2027u));

}  // namespace
