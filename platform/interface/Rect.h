// A rectangle whose edges are all part of it: a rectangle from left 0 to
// right 9 covers ten pixel columns, and Width() is 9.
#pragma once

#include <algorithm>

#include "platform/interface/Point.h"

// Holds four float edges that callers may write directly, so nothing keeps them in order.
// OffsetBy, OffsetTo and InsetBy change the rectangle in place and return it for chaining, while
// the Copy forms change a copy and leave the original alone. The operators & and | combine the
// edges without checking validity, so a caller tests the result with IsValid.
class BRect {
public:
	float left = 0;
	float top = 0;
	// With right and bottom at -1, a default rectangle has a Width() of -1 and fails IsValid().
	float right = -1;
	float bottom = -1;

	constexpr BRect() = default;
	constexpr BRect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
	constexpr BRect(BPoint leftTop, BPoint rightBottom)
		: left(leftTop.x), top(leftTop.y), right(rightBottom.x), bottom(rightBottom.y) {}

	void Set(float l, float t, float r, float b) { left = l; top = t; right = r; bottom = b; }

	constexpr float Width() const { return right - left; }
	constexpr float Height() const { return bottom - top; }
	// Pixel counts covered by the rectangle (edges included).
	constexpr int IntegerWidth() const { return int(right - left); }
	constexpr int IntegerHeight() const { return int(bottom - top); }
	constexpr bool IsValid() const { return left <= right && top <= bottom; }

	constexpr BPoint LeftTop() const { return BPoint(left, top); }
	constexpr BPoint RightBottom() const { return BPoint(right, bottom); }
	constexpr BPoint LeftBottom() const { return BPoint(left, bottom); }
	constexpr BPoint RightTop() const { return BPoint(right, top); }

	constexpr bool Contains(BPoint p) const
	{
		return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
	}
	constexpr bool Contains(const BRect& r) const
	{
		// Compares edges only: the invalid default rectangle counts as contained in (0, 0, 9, 9).
		return r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom;
	}
	constexpr bool Intersects(const BRect& r) const
	{
		// A shared edge is enough: columns 0 to 9 meet 9 to 20, but not 10 to 20.
		return IsValid() && r.IsValid() && r.left <= right && r.right >= left && r.top <= bottom
			&& r.bottom >= top;
	}

	BRect& OffsetBy(float dx, float dy) { left += dx; right += dx; top += dy; bottom += dy; return *this; }
	BRect& OffsetBy(BPoint d) { return OffsetBy(d.x, d.y); }
	BRect& OffsetTo(float x, float y) { return OffsetBy(x - left, y - top); }
	BRect& OffsetTo(BPoint p) { return OffsetTo(p.x, p.y); }
	// Negative amounts grow the rectangle. Too large an inset crosses the edges: 0 to 9 inset by 5
	// becomes 5 to 4, which is invalid.
	BRect& InsetBy(float dx, float dy) { left += dx; right -= dx; top += dy; bottom -= dy; return *this; }
	BRect OffsetByCopy(float dx, float dy) const { BRect r(*this); return r.OffsetBy(dx, dy); }
	BRect OffsetToCopy(float x, float y) const { BRect r(*this); return r.OffsetTo(x, y); }
	BRect InsetByCopy(float dx, float dy) const { BRect r(*this); return r.InsetBy(dx, dy); }

	// Intersection and union.
	BRect operator&(const BRect& r) const
	{
		// Rectangles that do not meet give an invalid result: 0 to 4 and 6 to 9 give left 6, right
		// 4.
		return BRect(std::max(left, r.left), std::max(top, r.top), std::min(right, r.right),
			std::min(bottom, r.bottom));
	}
	BRect operator|(const BRect& r) const
	{
		return BRect(std::min(left, r.left), std::min(top, r.top), std::max(right, r.right),
			std::max(bottom, r.bottom));
	}
	constexpr bool operator==(const BRect& r) const
	{
		return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
	}
	constexpr bool operator!=(const BRect& r) const { return !(*this == r); }
};
