// A seeded run of drops, moves, resizes and deletes, checking after every
// step what the list holds and what the canvas shows.
#include "TimelineFixture.h"

#include <algorithm>
#include <cmath>
#include <random>

using timeline::band_of_kind;
using timeline::item_hit;

namespace {

rgb fill_of(const EventComposant* item)
{
	if (item->selected)
		return kSelectedGreen;
	switch (item->kind) {
		case KIND_FILTER: return kFilterBlue;
		case KIND_TRANSITION: return kTransitionGreen;
		default: return kClipGrey;
	}
}

bool same_band(int32 a, int32 b)
{
	return band_of_kind(a).top == band_of_kind(b).top;
}

}  // namespace

class TimelineSequenceTest : public TimelineTest {
protected:
	// Every column of every band, just under the band's top line, shows the
	// last item in list order that covers it: its outline on its ends, its
	// fill between; white where no item is.
	void ExpectDrawnInBands(int step)
	{
		Pixels pixels(view);
		BRect bounds = view->Bounds();
		std::vector<EventComposant*> items = Items();
		bigtime_t start = items.empty() ? 0 : items.front()->start;
		for (const EventComposant* item : items)
			start = std::min(start, item->start);
		for (int32 kind : {KIND_VIDEO1, KIND_FILTER, KIND_VIDEO2}) {
			float row = band_of_kind(kind).top + 2;
			int wrong = 0;
			for (float x = bounds.left; x <= bounds.right; x++) {
				const EventComposant* top = nullptr;
				int covering = 0;
				for (const EventComposant* item : items) {
					if (!same_band(item->kind, kind))
						continue;
					float left = X(item->start), right = X(item->start + item->duration);
					if (left <= x && x <= right) {
						top = item;
						covering++;
					}
				}
				// Nothing, shaded before the movie starts.
				rgb want = x < X(start) ? kBeforeMovie : kWhite;
				if (top != nullptr) {
					bool edge = x == X(top->start) || x == X(top->start + top->duration);
					want = edge ? kBlack : fill_of(top);
				}
				// Where items lie over each other, the hatching may cross the row.
				bool hatched = covering >= 2 && pixels.At(x, row) == kBlack;
				if (pixels.At(x, row) != want && !hatched && wrong++ < 3)
					ADD_FAILURE() << "step " << step << ": band " << kind << " at x " << x << " shows "
								  << pixels.At(x, row) << ", not " << want;
			}
			EXPECT_EQ(wrong, 0) << "step " << step;
		}
	}

	// A point on the item that the pointer can reach, between `from` pixels
	// after its start and `to` before its end; false when there is none.
	bool PointOn(const EventComposant* item, float from, float to, std::mt19937& random, BPoint* where)
	{
		BRect bounds = view->Bounds();
		float left = std::max(X(item->start) + from, bounds.left + 1);
		float right = std::min(X(item->start + item->duration) - to, bounds.right - 1);
		if (left > right)
			return false;
		timeline::band b = band_of_kind(item->kind);
		std::uniform_int_distribution<int> column{int(std::ceil(left)), int(std::floor(right))};
		if (column.a() > column.b())
			return false;
		*where = BPoint(float(column(random)), b.top + 5);
		return true;
	}
};

TEST_F(TimelineSequenceTest, DropsMovesResizesAndDeletesKeepTheListAndTheBandsRight)
{
	std::mt19937 random(20261225);
	std::uniform_int_distribution<int> percent(0, 99);
	std::vector<EventComposant*> expected;
	int drops = 0, moves = 0, resizes = 0, deletes = 0;
	const float visible = view->Bounds().Width();

	for (int step = 0; step < 150; step++) {
		int roll = percent(random);
		std::vector<EventComposant*> items = Items();
		EventComposant* target = items.empty()
			? nullptr
			: items[std::uniform_int_distribution<size_t>(0, items.size() - 1)(random)];
		BPoint where;
		if (target == nullptr || roll < 35) {
			// A drop somewhere on the visible part, in start order among the items.
			int kind = std::uniform_int_distribution<int>(0, 3)(random);
			float x = float(std::uniform_int_distribution<int>(0, int(visible) - 40)(random));
			int32 length = std::uniform_int_distribution<int32>(0, 5000000)(random);
			float y = kind == KIND_VIDEO1 ? 45 : kind == KIND_VIDEO2 ? 95
										  : float(std::uniform_int_distribution<int>(31, 130)(random));
			std::string name = "item-" + std::to_string(step);
			BMessage drag = kind <= KIND_VIDEO2 ? ClipDrag(Clip(name + ".mov"), length)
				: EffectDrag(kind == KIND_FILTER ? MSG_FX_DROP : MSG_TRANSITION_DROP, kind, name.c_str(), length);
			EventComposant* item = Drop(drag, BPoint(x, y));
			ASSERT_NE(item, nullptr) << "step " << step;
			EXPECT_EQ(item->kind, kind) << "step " << step;
			EXPECT_EQ(item->start, timeline::x_to_time(x, Scale())) << "step " << step;
			EXPECT_EQ(item->duration, length) << "step " << step;
			auto at = std::find_if(expected.begin(), expected.end(),
				[item](const EventComposant* stored) { return stored->start >= item->start; });
			expected.insert(at, item);
			drops++;
		} else if (roll < 60) {
			if (!PointOn(target, 1, 6, random, &where))
				continue;
			float dx = float(std::uniform_int_distribution<int>(-60, 60)(random));
			Drag(where, dx, std::uniform_int_distribution<int>(1, 5)(random));
			moves++;
		} else if (roll < 85) {
			if (!PointOn(target, std::max(0.0f, X(target->start + target->duration) - X(target->start) - 4),
					0, random, &where))
				continue;
			float dx = float(std::uniform_int_distribution<int>(-80, 80)(random));
			Drag(where, dx, std::uniform_int_distribution<int>(1, 5)(random));
			resizes++;
		} else {
			if (!PointOn(target, 0, 0, random, &where))
				continue;
			// A click picks one of the items under it: the top one, or the
			// one under the only one of them selected.
			std::vector<int32> hits;
			std::vector<bool> selected;
			for (size_t i = 0; i < items.size(); i++)
				if (item_hit(*items[i], Scale(), where)) {
					hits.push_back(int32(i));
					selected.push_back(items[i]->selected);
				}
			int32 picked = timeline::pick_under_click(hits, selected);
			Click(where);
			std::vector<EventComposant*> kept;
			for (EventComposant* item : expected)
				if (picked < 0 || item != items[picked])
					kept.push_back(item);
			key_down(view, "\x7f");
			process_gui_events();
			expected = kept;
			deletes++;
		}

		ASSERT_EQ(Items(), expected) << "step " << step;
		for (const EventComposant* item : Items())
			ASSERT_GE(item->duration, 0) << "step " << step;
		ExpectDrawnInBands(step);
		if (HasFailure())
			break;
	}
	// The run did a bit of everything.
	EXPECT_GT(drops, 20);
	EXPECT_GT(moves, 10);
	EXPECT_GT(resizes, 10);
	EXPECT_GT(deletes, 5);
}
