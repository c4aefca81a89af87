// The timeline draws only the items an update reaches, labels included:
// whatever part of it is redrawn, it looks exactly as after a full redraw.
#include "TimelineFixture.h"

#include <cstring>
#include <memory>

#include "model/parameter_list.h"

namespace {

class TimeViewRedrawTest : public TimelineTest {
protected:
	// Clips of 0.4 s on the first track and filters of 0.3 s, whose labels
	// reach far past their ends at a small scale, over long second-track clips.
	void Fill()
	{
		std::string clip = Clip("a clip with a rather long name.mov");
		EventList* list = new EventList;
		for (int i = 0; i < 60; i++) {
			const bool effect = i % 3 == 1, second = i % 3 == 2;
			EventComposant* item = new EventComposant;
			std::memset(static_cast<void*>(item), 0, sizeof(*item));
			item->kind = effect ? KIND_FILTER : second ? KIND_VIDEO2 : KIND_VIDEO1;
			item->start = bigtime_t(i / 3) * 3000000 + (effect ? 700000 : 0);
			item->duration = second ? 2900000 : effect ? 300000 : 400000;
			if (effect) {
				item->name = strdup(i % 2 ? "Blur" : "Colour Balance And More");
				item->parameters = new parameter_list;
			} else {
				item->path = strdup(i == 9 ? (folder / "gone.mov").c_str() : clip.c_str());
			}
			item->selected = i == 12 || i == 13;
			list->AddItem(item);
		}
		view->ReplaceItems(list);
	}
	std::unique_ptr<BBitmap> Image() { return std::unique_ptr<BBitmap>(view->CopyBackingImage()); }
	static bool Same(const BBitmap& a, const BBitmap& b)
	{
		return a.BitsLength() == b.BitsLength()
			&& std::memcmp(a.Bits(), b.Bits(), size_t(a.BitsLength())) == 0;
	}
};

TEST_F(TimeViewRedrawTest, AnyStripRedrawnLooksAsAfterAFullRedraw)
{
	Fill();
	struct {
		int32 scale;
		float scroll;
	} const views[] = {{10, 0}, {10, 130}, {25, 0}, {25, 700}, {100, 2000}};
	for (const auto& v : views) {
		view->scale = v.scale;
		view->FixupScrollBars();
		view->ScrollTo(v.scroll, 0);
		// The first drawing of items sets their font, which the ruler then uses.
		view->Invalidate();
		Image();
		view->Invalidate();
		std::unique_ptr<BBitmap> full = Image();
		BRect bounds = view->Bounds();
		int strips = 0;
		for (float x = bounds.left; x <= bounds.right; x += 23) {
			view->Invalidate(BRect(x, 0, x + 3, bounds.bottom));
			EXPECT_TRUE(Same(*full, *Image())) << "scale " << v.scale << " strip at " << x;
			// Only the middle band's rows.
			view->Invalidate(BRect(x, timeline::kMiddleTop, x + 9, timeline::kMiddleBottom));
			EXPECT_TRUE(Same(*full, *Image())) << "scale " << v.scale << " band strip at " << x;
			strips++;
		}
		EXPECT_GT(strips, 10);
	}
}

}  // namespace
