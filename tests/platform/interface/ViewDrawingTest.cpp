/*
 * Paints a known scene in a view, reads single pixels back from its backing image and compares
 * them with exact colors; scrolling, redrawing, tiling, resizing and bitmap layout are checked in
 * the same exact way. The fixture's view is 120 by 80 pixels with a white view color, so any pixel
 * that nothing painted reads 0xffffff. Pixel takes positions in the backing image, which differ
 * from view coordinates once the view is scrolled. The coordinates in SceneView::Draw are repeated
 * in the tests, so both must change together.
 */
#include "GuiFixture.h"

#include "platform/interface/Font.h"

namespace {
// Draws a fixed scene: what the view's Draw paints is read back from the
// backing image.
class SceneView : public BView {
public:
	explicit SceneView(BRect frame) : BView(frame, "scene", B_FOLLOW_ALL, B_WILL_DRAW | B_FRAME_EVENTS) {}
	void Draw(BRect update) override
	{
		draws++;
		lastUpdate = update;
		SetHighColor(255, 0, 0);
		// Covers 2 to 5 in both directions, four by four pixels, since both edges belong to the
		// rectangle.
		FillRect(BRect(2, 2, 5, 5));
		SetHighColor(0, 0, 255);
		StrokeLine(BPoint(10, 0), BPoint(10, 9));
		SetHighColor(0, 255, 0);
		StrokeRect(BRect(20, 20, 29, 24));
		// Announces how many AddLine calls follow before EndLineArray.
		BeginLineArray(2);
		AddLine(BPoint(40, 0), BPoint(49, 0), make_color(255, 255, 0));
		AddLine(BPoint(40, 2), BPoint(49, 2), make_color(0, 255, 255));
		EndLineArray();
		SetHighColor(0, 0, 0);
		// The point is the left end of the baseline; the text test relies on x 60 and y 40.
		DrawString("Kestrel", BPoint(60, 40));
	}
	void FrameResized(float w, float h) override { resized = BPoint(w, h); }
	int draws = 0;
	BRect lastUpdate;
	BPoint resized;
};
}  // namespace

class ViewDrawingTest : public GuiTest {
protected:
	void SetUp() override
	{
		GuiTest::SetUp();
		window->Lock();
		view = new SceneView(BRect(0, 0, 119, 79));
		// Set before the view is added, so that its first painting already has a white ground.
		view->SetViewColor(255, 255, 255);
		window->AddChild(view);
		window->Unlock();
	}
	SceneView* view = nullptr;
};

TEST_F(ViewDrawingTest, RectanglesIncludeTheirRightAndBottomEdges)
{
	struct Case {
		int x, y;
		uint32 want;
	};
	// Pairs pixels on the edge of a shape with neighbors just outside it, so a shape one pixel too
	// large or too small fails.
	const Case cases[] = {
		{2, 2, 0xff0000}, {5, 5, 0xff0000}, {6, 5, 0xffffff}, {5, 6, 0xffffff}, {1, 2, 0xffffff},
		{10, 0, 0x0000ff}, {10, 9, 0x0000ff}, {10, 10, 0xffffff},  // both line ends drawn
		{20, 20, 0x00ff00}, {29, 24, 0x00ff00}, {25, 22, 0xffffff},  // outline only
		{45, 0, 0xffff00}, {45, 2, 0x00ffff}, {45, 1, 0xffffff},     // a batch of lines
	};
	for (const Case& c : cases)
		EXPECT_EQ(Pixel(view, c.x, c.y), c.want) << c.x << "," << c.y;
	EXPECT_EQ(view->Bounds(), BRect(0, 0, 119, 79));
}

TEST_F(ViewDrawingTest, TextIsDrawnAtItsBaselineWithItsMeasuredWidth)
{
	float width = view->StringWidth("Kestrel");
	EXPECT_GT(width, 20);
	int dark = 0, darkBelowBaseline = 0, darkPastEnd = 0;
	// The scanned area holds the text alone; the other shapes end at x 49 or before.
	for (int y = 20; y < 50; y++)
		for (int x = 55; x < 118; x++)
			if (Pixel(view, x, y) != 0xffffff) {
				dark++;
				// The baseline is at 40 and two rows are allowed for soft edges. None of the
				// letters in this word reaches below the baseline.
				darkBelowBaseline += y > 42;
				darkPastEnd += x > 60 + width + 1;
			}
	EXPECT_GT(dark, 30);
	EXPECT_EQ(darkBelowBaseline, 0);
	EXPECT_EQ(darkPastEnd, 0);
	BFont font;
	font.SetSize(24);
	EXPECT_GT(font.StringWidth("Kestrel"), width);
}

TEST_F(ViewDrawingTest, ScrollingMovesTheBoundsOrigin)
{
	window->Lock();
	view->ScrollTo(BPoint(3, 1));
	window->Unlock();
	// The size stays the same and only the origin moves: 119 + 3 is 122 and 79 + 1 is 80.
	EXPECT_EQ(view->Bounds(), BRect(3, 1, 122, 80));
	// Drawn at view (2..5, 2..5): now at backing (-1..2, 1..4).
	EXPECT_EQ(Pixel(view, 0, 1), 0xff0000u);
	// View point (5, 5), the last corner of the red square, less the scroll of (3, 1); the next
	// check is one pixel past it.
	EXPECT_EQ(Pixel(view, 2, 4), 0xff0000u);
	EXPECT_EQ(Pixel(view, 3, 4), 0xffffffu);
	EXPECT_EQ(view->lastUpdate.left, 3);
	// Screen and view points convert both ways, scroll position included.
	BPoint screen = view->ConvertToScreen(BPoint(10, 20));
	BPoint back = view->ConvertFromScreen(screen);
	EXPECT_EQ(back, BPoint(10, 20));
	BPoint origin = view->ConvertToScreen(BPoint(3, 1));
	// View point (3, 1) is now the top left visible point, and the view sits at the window's
	// corner.
	EXPECT_EQ(origin, window->Frame().LeftTop());
}

TEST_F(ViewDrawingTest, DrawingOutsideDrawLandsOnTopUntilTheNextInvalidate)
{
	// Confirms that the spot is blank first; Draw paints nothing there.
	EXPECT_EQ(Pixel(view, 80, 70), 0xffffffu);
	window->Lock();
	view->SetHighColor(10, 20, 30);
	view->FillRect(BRect(80, 70, 85, 75));
	window->Unlock();
	// The color 10, 20, 30 written in hex.
	EXPECT_EQ(Pixel(view, 80, 70), 0x0a141eu);
	int draws = view->draws;
	EXPECT_EQ(Pixel(view, 85, 75), 0x0a141eu);
	EXPECT_EQ(view->draws, draws);  // no redraw was asked for
	window->Lock();
	// The view color is put back under the area and Draw does not paint there, so the extra square
	// vanishes.
	view->Invalidate(BRect(80, 70, 85, 75));
	window->Unlock();
	EXPECT_EQ(Pixel(view, 80, 70), 0xffffffu);
	EXPECT_EQ(view->draws, draws + 1);
}

TEST_F(ViewDrawingTest, ViewBitmapIsTiledBelowTheDrawing)
{
	BBitmap tile(BRect(0, 0, 3, 1), B_RGB32);
	uint32* bits = static_cast<uint32*>(tile.Bits());
	// Rows of four 4-byte pixels need no padding, so the two rows follow on directly: words 0 to 3
	// are the first row, 4 to 7 the second.
	for (int i = 0; i < 8; i++)
		bits[i] = i < 4 ? 0xff112233u : 0xff445566u;
	window->Lock();
	view->SetViewBitmap(&tile);
	window->Unlock();
	EXPECT_EQ(Pixel(view, 100, 60), 0x112233u);  // rows 60, 62, ... from the tile's first row
	EXPECT_EQ(Pixel(view, 101, 61), 0x445566u);
	EXPECT_EQ(Pixel(view, 3, 3), 0xff0000u);     // Draw paints over it
}

TEST_F(ViewDrawingTest, ResizingFollowsTheModesAndReportsTheNewSize)
{
	window->Lock();
	// Its right edge is 10 from the parent's right edge, 119 - 109, and must still be so
	// afterwards: 169 - 159.
	BView* right = new BView(BRect(100, 0, 109, 9), "right", B_FOLLOW_RIGHT | B_FOLLOW_TOP, 0);
	view->AddChild(right);
	// The window's bounds were 199 by 99, so both directions grow by 50.
	window->ResizeTo(249, 149);
	window->Unlock();
	EXPECT_EQ(view->Frame(), BRect(0, 0, 169, 129));  // follows all sides: +50, +50
	EXPECT_EQ(view->resized, BPoint(169, 129));
	EXPECT_EQ(right->Frame(), BRect(150, 0, 159, 9));
	EXPECT_EQ(window->Bounds(), BRect(0, 0, 249, 149));
}

TEST(BitmapTest, Rgb32RowsAreFourBytesAPixel)
{
	BBitmap bitmap(BRect(0, 0, 399, 68), B_RGB32);
	ASSERT_EQ(bitmap.InitCheck(), B_OK);
	EXPECT_EQ(bitmap.BytesPerRow(), 1600);
	// Rows 0 to 68 make 69 rows, and 400 pixels of 4 bytes make the 1600 for each.
	EXPECT_EQ(bitmap.BitsLength(), 1600 * 69);
	EXPECT_EQ(bitmap.ColorSpace(), B_RGB32);
	EXPECT_EQ(bitmap.Bounds(), BRect(0, 0, 399, 68));
	BBitmap gray(BRect(0, 0, 2, 0), B_GRAY8);
	// Three one-byte pixels take 3 bytes, rounded up to 4.
	EXPECT_EQ(gray.BytesPerRow(), 4);  // rows padded to whole words
	// Edges are included, so a right edge of -1 leaves no columns, and InitCheck reports it.
	EXPECT_EQ(BBitmap(BRect(0, 0, -1, 5), B_RGB32).InitCheck(), B_BAD_VALUE);
	EXPECT_EQ(BBitmap(BRect(0, 0, 5, 5), B_YCbCr422).InitCheck(), B_BAD_VALUE);
}
