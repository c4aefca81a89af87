/*
 * Chooses the content frame of a new window by measuring the visible top-level widgets and trying
 * a small set of corners. place_new_window drives the steps: free_screen_area picks a strip beside
 * the marked windows, fit_size shrinks the content when asked, and place_window picks the corner.
 * Placement works on outer frames, so the border sizes are added before it and taken off after it.
 */
#include "platform/interface/WindowPlacement.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "platform/interface/QtGlue.h"
#include "platform/interface/Screen.h"
#include "platform/interface/Window.h"
#include "platform/interface/WindowWidget.h"

namespace {
const char* const kUncovered = "kestrel-keep-uncovered";
constexpr float kGap = 4;

// Shared area in pixels: spans 0..9 and 5..14 share 9 - 5 + 1 = 5 columns. Both extents are tested
// because two negative ones would multiply to a positive area.
float overlap(BRect a, BRect b)
{
	float w = std::min(a.right, b.right) - std::max(a.left, b.left) + 1;
	float h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top) + 1;
	return w > 0 && h > 0 ? w * h : 0;
}

// An inverted rectangle counts as 0; free_screen_area makes one when the avoided windows reach a
// screen edge.
float area_of(BRect r)
{
	return r.right < r.left || r.bottom < r.top ? 0 : (r.Width() + 1) * (r.Height() + 1);
}
}  // namespace

BRect free_screen_area(BRect screen, const std::vector<BRect>& avoid)
{
	bool any = false;
	BRect all;
	for (const BRect& r : avoid) {
		if (overlap(r, screen) <= 0)
			continue;
		all = any ? all | r : r;
		any = true;
	}
	if (!any)
		return screen;
	const BRect sides[] = {
		BRect(screen.left, all.bottom + 1 + kGap, screen.right, screen.bottom),
		BRect(screen.left, screen.top, screen.right, all.top - 1 - kGap),
		BRect(all.right + 1 + kGap, screen.top, screen.right, screen.bottom),
		BRect(screen.left, screen.top, all.left - 1 - kGap, screen.bottom),
	};
	BRect best = sides[0];
	// Only a strictly larger strip wins, so ties go to the earlier side: below, above, right, then
	// left.
	for (const BRect& side : sides)
		if (area_of(side) > area_of(best))
			best = side;
	return area_of(best) > 0 ? best : screen;
}

void fit_size(float w, float h, float maxW, float maxH, float* outW, float* outH)
{
	// For 800 x 400 into 400 x 300 the scale is min(1, 0.5, 0.75) = 0.5, giving 400 x 200. The
	// inner max calls keep a zero size from dividing.
	float scale = std::min({1.0f, maxW / std::max(w, 1.0f), maxH / std::max(h, 1.0f)});
	*outW = std::max(1.0f, std::floor(w * scale));
	*outH = std::max(1.0f, std::floor(h * scale));
}

BPoint place_window(BRect area, float w, float h, BPoint preferred, const std::vector<BRect>& keep)
{
	// Candidates are the area's edges, the preferred point and spots kGap clear of each kept
	// rectangle. With r.left 100 and w 50, x is 46, so the window ends at 95 and four columns stay
	// free.
	std::vector<float> xs = {area.left, area.right - w + 1, preferred.x};
	std::vector<float> ys = {area.top, area.bottom - h + 1, preferred.y};
	for (const BRect& r : keep) {
		xs.push_back(r.right + 1 + kGap);
		xs.push_back(r.left - w - kGap);
		ys.push_back(r.bottom + 1 + kGap);
		ys.push_back(r.top - h - kGap);
	}
	BPoint best = BPoint(area.left, area.top);
	float bestCover = -1, bestDistance = 0;
	for (float x : xs) {
		// The outer max wins when the window is wider than the area, so it then starts at the left
		// edge.
		x = std::max(area.left, std::min(x, area.right - w + 1));
		for (float y : ys) {
			y = std::max(area.top, std::min(y, area.bottom - h + 1));
			BRect frame(x, y, x + w - 1, y + h - 1);
			float cover = 0;
			for (const BRect& r : keep)
				cover += overlap(frame, r);
			float distance = std::hypot(x - preferred.x, y - preferred.y);
			// A bestCover of -1 means nothing was tried yet, as a real cover is never negative.
			if (bestCover < 0 || cover < bestCover || (cover == bestCover && distance < bestDistance)) {
				best = BPoint(x, y);
				bestCover = cover;
				bestDistance = distance;
			}
		}
	}
	return best;
}

void keep_window_uncovered(BWindow* window)
{
	if (window != nullptr && window->Private()->widget != nullptr)
		window->Private()->widget->setProperty(kUncovered, true);
}

BRect place_new_window(float w, float h, bool fit)
{
	ensure_gui_application();
	BRect screen = BScreen().Frame();
	std::vector<BRect> shown, uncovered;
	// The window system's frame around a window's content, as the windows shown have it.
	float left = 0, top = 0, right = 0, bottom = 0;
	for (QWidget* widget : QApplication::topLevelWidgets()) {
		if (!widget->isVisible())
			continue;
		QRect f = widget->frameGeometry(), g = widget->geometry();
		BRect frame = to_brect(f);
		shown.push_back(frame);
		if (widget->property(kUncovered).toBool())
			uncovered.push_back(frame);
		// The widest border seen on each side is kept; with no visible widget all four stay 0.
		left = std::max(left, float(g.left() - f.left()));
		top = std::max(top, float(g.top() - f.top()));
		right = std::max(right, float(f.right() - g.right()));
		bottom = std::max(bottom, float(f.bottom() - g.bottom()));
	}
	BRect area = free_screen_area(screen, uncovered);
	if (fit)
		fit_size(w, h, area.Width() + 1 - left - right, area.Height() + 1 - top - bottom, &w, &h);
	float fw = w + left + right, fh = h + top + bottom;
	BPoint centre((area.left + area.right + 1 - fw) / 2, (area.top + area.bottom + 1 - fh) / 2);
	BPoint at = place_window(area, fw, fh, centre, shown);
	return BRect(at.x + left, at.y + top, at.x + left + w - 1, at.y + top + h - 1);
}
