// A rectangular area of a window that draws itself and receives the mouse and
// keyboard. A view draws into its own backing image with integer-valued
// coordinates; rectangles include their right and bottom edges, and the
// bounds' origin moves with scrolling.
#pragma once

#include <string>
#include <vector>

#include "platform/app/Handler.h"
#include "platform/interface/Font.h"
#include "platform/interface/InterfaceDefs.h"
#include "platform/interface/Rect.h"

class BBitmap;
class BMessage;
class BScrollBar;
class BScrollView;
class BWindow;
struct ViewPrivate;

class BView : public BHandler {
public:
	BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
	~BView() override;

	// Hooks.
	virtual void AttachedToWindow();
	virtual void AllAttached();
	virtual void DetachedFromWindow();
	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void MouseUp(BPoint where);
	// The wheel turned over the view by the given notches (positive y: towards
	// the user). The current message holds "modifiers".
	virtual void MouseWheel(BPoint where, float deltaX, float deltaY);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void KeyUp(const char* bytes, int32 numBytes);
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void FrameMoved(BPoint newPosition);
	virtual void MakeFocus(bool focus = true);
	virtual void WindowActivated(bool active);
	virtual void TargetedByScrollView(BScrollView* scrollView);
	void MessageReceived(BMessage* message) override;

	// The tree of views.
	void AddChild(BView* child, BView* before = nullptr);
	bool RemoveChild(BView* child);
	bool RemoveSelf();
	BView* Parent() const { return fParent; }
	BWindow* Window() const { return fWindow; }
	int32 CountChildren() const { return int32(fChildren.size()); }
	BView* ChildAt(int32 index) const;
	BView* FindView(const char* name) const;
	BView* NextSibling() const;

	// Geometry. Frame is in the parent's coordinates, bounds in the view's own.
	BRect Frame() const;
	BRect Bounds() const;
	void MoveTo(BPoint where);
	void MoveTo(float x, float y) { MoveTo(BPoint(x, y)); }
	void MoveBy(float dx, float dy);
	void ResizeTo(float width, float height);
	void ResizeBy(float dx, float dy);
	virtual void GetPreferredSize(float* width, float* height);
	virtual void ResizeToPreferred();
	void ScrollTo(BPoint where);
	void ScrollTo(float x, float y) { ScrollTo(BPoint(x, y)); }
	void ScrollBy(float dx, float dy);
	BScrollBar* ScrollBar(orientation direction) const;

	void ConvertToScreen(BPoint* point) const;
	BPoint ConvertToScreen(BPoint point) const;
	void ConvertFromScreen(BPoint* point) const;
	BPoint ConvertFromScreen(BPoint point) const;
	BRect ConvertToScreen(BRect rect) const;
	BRect ConvertFromScreen(BRect rect) const;
	void ConvertToParent(BPoint* point) const;
	void ConvertFromParent(BPoint* point) const;

	uint32 Flags() const { return fFlags; }
	void SetFlags(uint32 flags);
	uint32 ResizingMode() const { return fResizingMode; }
	void SetResizingMode(uint32 mode) { fResizingMode = mode; }

	void Show();
	void Hide();
	bool IsHidden() const;
	bool IsFocus() const;

	// Colours and pen.
	void SetHighColor(rgb_color color) { fHigh = color; }
	void SetHighColor(uint8 r, uint8 g, uint8 b, uint8 a = 255) { fHigh = rgb_color{r, g, b, a}; }
	rgb_color HighColor() const { return fHigh; }
	void SetLowColor(rgb_color color) { fLow = color; }
	void SetLowColor(uint8 r, uint8 g, uint8 b, uint8 a = 255) { fLow = rgb_color{r, g, b, a}; }
	rgb_color LowColor() const { return fLow; }
	void SetViewColor(rgb_color color);
	void SetViewColor(uint8 r, uint8 g, uint8 b, uint8 a = 255) { SetViewColor(rgb_color{r, g, b, a}); }
	rgb_color ViewColor() const { return fViewColor; }
	void SetDrawingMode(drawing_mode mode) { fDrawingMode = mode; }
	drawing_mode DrawingMode() const { return fDrawingMode; }
	void SetPenSize(float size) { fPenSize = size; }
	float PenSize() const { return fPenSize; }
	void MovePenTo(BPoint where) { fPen = where; }
	void MovePenTo(float x, float y) { fPen = BPoint(x, y); }
	void MovePenBy(float dx, float dy) { fPen.x += dx; fPen.y += dy; }
	BPoint PenLocation() const { return fPen; }

	void SetFont(const BFont* font, uint32 mask = B_FONT_ALL);
	void GetFont(BFont* font) const { *font = fFont; }
	void SetFontSize(float size) { fFont.SetSize(size); }
	float StringWidth(const char* text) const { return fFont.StringWidth(text); }
	float StringWidth(const char* text, int32 length) const { return fFont.StringWidth(text, length); }
	void GetFontHeight(font_height* height) const { fFont.GetHeight(height); }

	// Drawing. Outside Draw these paint straight into the backing image and
	// schedule a repaint of what they touched.
	void StrokeLine(BPoint to, const pattern& p = B_SOLID_HIGH);
	void StrokeLine(BPoint from, BPoint to, const pattern& p = B_SOLID_HIGH);
	void StrokeRect(BRect rect, const pattern& p = B_SOLID_HIGH);
	void FillRect(BRect rect, const pattern& p = B_SOLID_HIGH);
	void StrokeEllipse(BRect rect, const pattern& p = B_SOLID_HIGH);
	void FillEllipse(BRect rect, const pattern& p = B_SOLID_HIGH);
	void StrokeRoundRect(BRect rect, float xRadius, float yRadius, const pattern& p = B_SOLID_HIGH);
	void FillRoundRect(BRect rect, float xRadius, float yRadius, const pattern& p = B_SOLID_HIGH);
	void FillTriangle(BPoint a, BPoint b, BPoint c, const pattern& p = B_SOLID_HIGH);
	// Draws at the pen, which then moves to the text's end; the pen is the baseline's left end.
	void DrawString(const char* text);
	void DrawString(const char* text, BPoint where);
	void DrawString(const char* text, int32 length, BPoint where);
	void DrawBitmap(const BBitmap* bitmap);
	void DrawBitmap(const BBitmap* bitmap, BPoint where);
	void DrawBitmap(const BBitmap* bitmap, BRect destination);
	void DrawBitmap(const BBitmap* bitmap, BRect source, BRect destination);
	void DrawBitmapAsync(const BBitmap* bitmap, BRect destination) { DrawBitmap(bitmap, destination); }
	void DrawBitmapAsync(const BBitmap* bitmap, BRect source, BRect destination)
	{
		DrawBitmap(bitmap, source, destination);
	}

	// A batch of lines drawn together.
	void BeginLineArray(int32 count);
	void AddLine(BPoint from, BPoint to, rgb_color color);
	void EndLineArray();

	// A bitmap drawn as the view's background, below everything Draw paints.
	void SetViewBitmap(const BBitmap* bitmap, BRect source, BRect destination,
		uint32 followFlags = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 options = B_TILE_BITMAP);
	void SetViewBitmap(const BBitmap* bitmap, uint32 followFlags = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 options = B_TILE_BITMAP);
	void ClearViewBitmap();

	// Text shown while the pointer rests over the view (and its control's
	// widgets); empty: none.
	void SetToolTip(const char* text);
	const char* ToolTipText() const { return fToolTip.c_str(); }

	void Invalidate();
	void Invalidate(BRect rect);
	void Sync() const;
	void Flush() const;

	// The pointer's position in view coordinates and the buttons held down.
	void GetMouse(BPoint* location, uint32* buttons, bool checkMessageQueue = true);

	// Starts dragging a copy of the message; the outline follows the pointer.
	void DragMessage(BMessage* message, BRect dragRect, BHandler* replyTo = nullptr);

	// A copy of the backing image (B_RGB32) as last drawn, after pending
	// drawing has been done. The caller owns it.
	BBitmap* CopyBackingImage();

	ViewPrivate* Private() const { return fPrivate; }

protected:
	// Controls put their native widget inside the view.
	void SetNativeContent(void* widget);
	// The view's size changed (always called, whatever the flags).
	virtual void NativeResized() {}

private:
	friend class BWindow;
	friend struct ViewPrivate;
	void AttachTo(BWindow* window);
	void DetachFrom();

	ViewPrivate* fPrivate;
	BWindow* fWindow;
	BView* fParent;
	std::vector<BView*> fChildren;
	uint32 fResizingMode;
	uint32 fFlags;
	rgb_color fHigh;
	rgb_color fLow;
	rgb_color fViewColor;
	drawing_mode fDrawingMode;
	float fPenSize;
	BPoint fPen;
	BFont fFont;
	struct Line {
		BPoint from, to;
		rgb_color color;
	};
	std::vector<Line> fLines;
	bool fInLineArray;
	std::string fToolTip;
};
