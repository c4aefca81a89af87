/*
 * Implements views on top of Qt widgets: each view has a ViewWidget with a backing image, and the
 * drawing calls paint into that image in view coordinates. They all pass through
 * ViewPrivate::Begin and End, which share a painter that is already open or make a short-lived
 * one. Position comes from the frame and the scroll origin, which Place turns into widget
 * geometry. The view tree exists twice, in fChildren and as Qt parents, and AddChild and
 * RemoveChild keep the two in step. Attaching to a window makes every view of the subtree a
 * handler of that window before the hooks run. Invalidate only collects dirty area, which is drawn
 * later.
 */
#include "platform/interface/View.h"

#include <QCursor>
#include <QDrag>
#include <QGuiApplication>
#include <QMimeData>
#include <QPixmap>
#include <QPointer>
#include <QApplication>

#include <algorithm>
#include <cstring>

#include "platform/app/Message.h"
#include "platform/interface/Bitmap.h"
#include "platform/interface/DragState.h"
#include "platform/interface/QtGlue.h"
#include "platform/interface/ScrollBar.h"
#include "platform/interface/Window.h"

namespace {

QImage image_from_bitmap(const BBitmap* bitmap)
{
	if (bitmap == nullptr || !bitmap->IsValid())
		return QImage();
	QImage::Format format = QImage::Format_RGB32;
	switch (bitmap->ColorSpace()) {
		case B_RGB32: format = QImage::Format_RGB32; break;
		case B_RGBA32: format = QImage::Format_ARGB32; break;
		case B_GRAY8: format = QImage::Format_Grayscale8; break;
		// Other color spaces give a null image, which callers treat as nothing to draw.
		default: return QImage();
	}
	QImage wrapped(static_cast<const uchar*>(bitmap->Bits()), bitmap->PixelWidth(),
		bitmap->PixelHeight(), bitmap->BytesPerRow(), format);
	// The wrapper only borrows the bitmap's memory. The deep copy lets the result outlive the
	// bitmap, as SetViewBitmap needs.
	return wrapped.copy();
}

// Reduces a pattern to one flat color: solid low gives the low color, the mixed pattern gives the
// average (0 and 255 make 127), and anything else gives the high color.
QColor pattern_color(const BView* view, const pattern& p)
{
	if (std::memcmp(&p, &B_SOLID_LOW, sizeof(p)) == 0)
		return to_qcolor(view->LowColor());
	if (std::memcmp(&p, &B_MIXED_COLORS, sizeof(p)) == 0) {
		rgb_color h = view->HighColor(), l = view->LowColor();
		return QColor((h.red + l.red) / 2, (h.green + l.green) / 2, (h.blue + l.blue) / 2);
	}
	return to_qcolor(view->HighColor());
}

// Only B_OP_ALPHA and B_OP_OVER blend. All other modes replace the pixels, alpha included.
void set_mode(QPainter* painter, drawing_mode mode)
{
	painter->setCompositionMode(mode == B_OP_ALPHA || mode == B_OP_OVER
			? QPainter::CompositionMode_SourceOver
			: QPainter::CompositionMode_Source);
}

}  // namespace

// ---- ViewPrivate

QPainter* ViewPrivate::Begin(BView* view, bool* temporary)
{
	// An open painter is shared. This save() pairs with the restore() in End, so the pen, brush
	// and hints of one call do not leak into the next.
	if (widget->painter != nullptr) {
		*temporary = false;
		widget->painter->save();
		set_mode(widget->painter, view->DrawingMode());
		return widget->painter;
	}
	*temporary = true;
	widget->EnsureBackingSize();
	// Whatever is still invalid is drawn first, so this lands on top of it.
	widget->UpdateBacking();
	QPainter* painter = new QPainter(&widget->backing);
	// Lets callers draw in view coordinates: with the origin at y 100, a point at y 120 lands on
	// row 20 of the backing.
	painter->translate(-origin.x, -origin.y);
	set_mode(painter, view->DrawingMode());
	return painter;
}

void ViewPrivate::End(QPainter* painter, bool temporary, const QRect& touched)
{
	if (!temporary) {
		painter->restore();
		return;
	}
	// The painter must be finished before it is deleted and before the widget shows the backing.
	painter->end();
	delete painter;
	// The area is moved into widget coordinates and widened by a pixel for soft edges. It is not
	// added to dirty, so this alone does not ask for a new Draw over what was just painted.
	widget->update(touched.translated(int(-origin.x), int(-origin.y)).adjusted(-1, -1, 1, 1));
}

void ViewPrivate::Place(BView* view)
{
	BPoint parentOrigin;
	if (view->Parent() != nullptr)
		parentOrigin = view->Parent()->Private()->origin;
	// The frame is in the parent's coordinates, so the parent's scrolling is taken off: left 10 in
	// a parent scrolled to 4 gives x 6.
	int x = int(std::lround(frame.left - parentOrigin.x));
	int y = int(std::lround(frame.top - parentOrigin.y));
	// A frame's width is the distance between its first and last pixel, so 0 to 99 is a width of
	// 99 but 100 pixels. An inverted frame is held at 0.
	int w = std::max(0, int(std::lround(frame.Width())) + 1);
	int h = std::max(0, int(std::lround(frame.Height())) + 1);
	widget->setGeometry(x, y, w, h);
	if (widget->native != nullptr)
		widget->native->setGeometry(0, 0, w, h);
}

// ---- BView

BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
	: BHandler(name), fPrivate(new ViewPrivate), fWindow(nullptr), fParent(nullptr),
	  fResizingMode(resizingMode), fFlags(flags), fHigh{0, 0, 0, 255}, fLow{255, 255, 255, 255},
	  fViewColor{255, 255, 255, 255}, fDrawingMode(B_OP_COPY), fPenSize(1), fFont(be_plain_font),
	  fInLineArray(false)
{
	// Qt needs its application object before the first widget is made.
	ensure_gui_application();
	fPrivate->frame = frame;
	fPrivate->widget = new ViewWidget(this, nullptr);
	// Without a parent the widget would appear as a window of its own; AddChild shows it.
	fPrivate->widget->hide();
	fPrivate->Place(this);
	// Run again after the widget exists, because the flags also decide its focus policy.
	SetFlags(flags);
}

BView::~BView()
{
	// Leaves the tree or window first, while the widget and the private data still exist. Derived
	// parts are already destroyed here, so this view's own DetachedFromWindow runs in the base
	// version.
	if (fParent != nullptr)
		fParent->RemoveChild(this);
	else if (fWindow != nullptr)
		DetachFrom();
	// Children are owned. Each is unlinked before it is deleted, so its destructor finds no parent
	// and leaves this list alone.
	while (!fChildren.empty()) {
		BView* child = fChildren.back();
		RemoveChild(child);
		delete child;
	}
	// Cleared first, so the widget holds no pointer to a dying view during its own destruction.
	fPrivate->widget->view = nullptr;
	delete fPrivate->widget;
	delete fPrivate;
}

// These hooks do nothing here, so an override has no need to call the base version.
void BView::AttachedToWindow() {}
void BView::AllAttached() {}
void BView::DetachedFromWindow() {}
void BView::Draw(BRect) {}
void BView::MouseDown(BPoint) {}
void BView::MouseMoved(BPoint, uint32, const BMessage*) {}
void BView::MouseUp(BPoint) {}
void BView::MouseWheel(BPoint, float, float) {}
void BView::KeyDown(const char*, int32) {}
void BView::KeyUp(const char*, int32) {}
void BView::FrameResized(float, float) {}
void BView::FrameMoved(BPoint) {}
void BView::WindowActivated(bool) {}
void BView::TargetedByScrollView(BScrollView*) {}

void BView::MessageReceived(BMessage* message)
{
	// Wheel turns arrive as messages and are unpacked for the MouseWheel hook; everything else
	// goes on to BHandler.
	if (message->what == B_MOUSE_WHEEL_CHANGED) {
		BPoint where;
		float dx = 0, dy = 0;
		find_point(message, "where", &where);
		message->FindFloat("be:wheel_delta_x", &dx);
		message->FindFloat("be:wheel_delta_y", &dy);
		MouseWheel(where, dx, dy);
		return;
	}
	BHandler::MessageReceived(message);
}

void BView::MakeFocus(bool focus)
{
	// Focus is given up only if this widget holds it, so the call does not take it from another
	// view.
	if (focus)
		fPrivate->widget->setFocus(Qt::OtherFocusReason);
	else if (fPrivate->widget->hasFocus())
		fPrivate->widget->clearFocus();
}

bool BView::IsFocus() const
{
	// With native content the keyboard focus sits in the inner Qt control, so a focused widget
	// below this one counts too.
	QWidget* focused = QApplication::focusWidget();
	return focused != nullptr
		&& (focused == fPrivate->widget
			|| (fPrivate->widget->native != nullptr && fPrivate->widget->isAncestorOf(focused)));
}

void BView::AddChild(BView* child, BView* before)
{
	// A child that still has a parent is refused; it must be removed there first.
	if (child == nullptr || child->fParent != nullptr)
		return;
	// A null "before" is never in the list, so the search ends at the end and the child is
	// appended.
	auto at = std::find(fChildren.begin(), fChildren.end(), before);
	fChildren.insert(at, child);
	child->fParent = this;
	child->SetNextHandler(this);
	child->fPrivate->widget->setParent(fPrivate->widget);
	// Placed after the new parent is set, because Place subtracts the parent's scroll origin.
	child->fPrivate->Place(child);
	if (before != nullptr)
		child->fPrivate->widget->stackUnder(before->fPrivate->widget);
	// Changing the parent hides a Qt widget, so it is shown again unless Hide was called on the
	// view.
	if (!child->fPrivate->hidden)
		child->fPrivate->widget->show();
	// Under a parent without a window the child waits, and is attached along with that parent
	// later.
	if (fWindow != nullptr) {
		child->AttachTo(fWindow);
	}
}

void BView::AttachTo(BWindow* window)
{
	// Attach the whole subtree first, then announce it top-down and bottom-up.
	std::vector<BView*> order;
	// Parents are collected before their children, and every view has its window and handler chain
	// set before the first hook is called. For A with children B and C, AttachedToWindow runs A,
	// B, C and AllAttached runs C, B, A.
	std::function<void(BView*)> collect = [&](BView* view) {
		view->fWindow = window;
		window->AddHandler(view);
		// Unhandled messages climb from view to parent, and from the topmost view to the window.
		view->SetNextHandler(view->fParent != nullptr ? static_cast<BHandler*>(view->fParent)
													  : static_cast<BHandler*>(window));
		order.push_back(view);
		for (BView* child : view->fChildren)
			collect(child);
	};
	collect(this);
	for (BView* view : order)
		view->AttachedToWindow();
	for (auto it = order.rbegin(); it != order.rend(); ++it)
		(*it)->AllAttached();
	// Marked last, so colors and sizes set in the hooks count for the first drawing.
	for (BView* view : order)
		view->Invalidate();
}

// Works from the deepest views upward. Each hook runs while fWindow is still set, so it can still
// reach the window.
void BView::DetachFrom()
{
	std::function<void(BView*)> detach = [&](BView* view) {
		for (BView* child : view->fChildren)
			detach(child);
		view->DetachedFromWindow();
		if (view->fWindow != nullptr)
			view->fWindow->RemoveHandler(view);
		view->fWindow = nullptr;
	};
	detach(this);
}

// Only direct children are found. The child is not deleted; from here on it belongs to the caller.
bool BView::RemoveChild(BView* child)
{
	auto it = std::find(fChildren.begin(), fChildren.end(), child);
	if (it == fChildren.end())
		return false;
	// Detached while still linked, so the hooks see the old parent.
	if (child->fWindow != nullptr)
		child->DetachFrom();
	fChildren.erase(it);
	child->fParent = nullptr;
	child->SetNextHandler(nullptr);
	// Hidden before it loses its parent, as a parentless widget is a top-level window to Qt.
	child->fPrivate->widget->hide();
	child->fPrivate->widget->setParent(nullptr);
	return true;
}

bool BView::RemoveSelf()
{
	return fParent != nullptr && fParent->RemoveChild(this);
}

BView* BView::ChildAt(int32 index) const
{
	return index >= 0 && index < int32(fChildren.size()) ? fChildren[index] : nullptr;
}

// Searches depth first and does not test this view itself. A match below the first child wins over
// a later child of the same name.
BView* BView::FindView(const char* name) const
{
	if (name == nullptr)
		return nullptr;
	for (BView* child : fChildren) {
		if (std::strcmp(child->Name(), name) == 0)
			return child;
		if (BView* found = child->FindView(name))
			return found;
	}
	return nullptr;
}

BView* BView::NextSibling() const
{
	if (fParent == nullptr)
		return nullptr;
	auto& list = fParent->fChildren;
	auto it = std::find(list.begin(), list.end(), this);
	return it == list.end() || it + 1 == list.end() ? nullptr : *(it + 1);
}

BRect BView::Frame() const
{
	return fPrivate->frame;
}

// The frame's size placed at the scroll origin: a view scrolled to y 50 has its top at 50.
BRect BView::Bounds() const
{
	BRect frame = fPrivate->frame;
	return BRect(fPrivate->origin.x, fPrivate->origin.y, fPrivate->origin.x + frame.Width(),
		fPrivate->origin.y + frame.Height());
}

void BView::MoveTo(BPoint where)
{
	BRect& frame = fPrivate->frame;
	// An unchanged position returns early, so FrameMoved reports only real moves.
	if (frame.LeftTop() == where)
		return;
	frame.OffsetTo(where);
	fPrivate->Place(this);
	if (fFlags & B_FRAME_EVENTS)
		FrameMoved(where);
}

void BView::MoveBy(float dx, float dy)
{
	MoveTo(BPoint(fPrivate->frame.left + dx, fPrivate->frame.top + dy));
}

void BView::ResizeTo(float width, float height)
{
	BRect& frame = fPrivate->frame;
	float dx = width - frame.Width(), dy = height - frame.Height();
	if (dx == 0 && dy == 0)
		return;
	frame.right = frame.left + width;
	frame.bottom = frame.top + height;
	fPrivate->Place(this);
	// Children follow the edges their resizing mode names.
	for (BView* child : fChildren) {
		uint32 mode = child->fResizingMode;
		// The low four bits hold the horizontal rule and the next four the vertical one.
		uint32 h = mode & 0xf, v = (mode >> 4) & 0xf;
		BRect f = child->Frame();
		// mx and my move the child, gx and gy make it grow. If the parent gets 20 wider, a child
		// following the right edge moves by 20, one following both sides grows by 20 and a
		// centered one moves by 10. Following the left edge changes nothing.
		float mx = 0, my = 0, gx = 0, gy = 0;
		if (h == (B_FOLLOW_RIGHT & 0xf))
			mx = dx;
		else if (h == (B_FOLLOW_LEFT_RIGHT & 0xf))
			gx = dx;
		else if (h == (B_FOLLOW_H_CENTER & 0xf))
			mx = dx / 2;
		if (v == ((B_FOLLOW_BOTTOM >> 4) & 0xf))
			my = dy;
		else if (v == ((B_FOLLOW_TOP_BOTTOM >> 4) & 0xf))
			gy = dy;
		else if (v == ((B_FOLLOW_V_CENTER >> 4) & 0xf))
			my = dy / 2;
		if (mx != 0 || my != 0)
			child->MoveTo(f.left + mx, f.top + my);
		// The child's own ResizeTo carries the change down to its children.
		if (gx != 0 || gy != 0)
			child->ResizeTo(f.Width() + gx, f.Height() + gy);
	}
	Invalidate();
	// Comes after the children are laid out, and the FrameResized hook last, so both see the final
	// layout.
	NativeResized();
	if (fFlags & B_FRAME_EVENTS)
		FrameResized(width, height);
}

void BView::ResizeBy(float dx, float dy)
{
	ResizeTo(fPrivate->frame.Width() + dx, fPrivate->frame.Height() + dy);
}

void BView::GetPreferredSize(float* width, float* height)
{
	// A size hint counts pixels while view sizes are one less, so a hint of 80 gives 79. Without
	// native content the current size is the preferred one.
	if (fPrivate->widget->native != nullptr) {
		QSize hint = fPrivate->widget->native->sizeHint();
		*width = float(hint.width() - 1);
		*height = float(hint.height() - 1);
		return;
	}
	*width = Bounds().Width();
	*height = Bounds().Height();
}

void BView::ResizeToPreferred()
{
	float w, h;
	GetPreferredSize(&w, &h);
	ResizeTo(w, h);
}

void BView::ScrollTo(BPoint where)
{
	// A scroll bar that scrolls this view in return arrives with the origin already set and stops
	// here, so the two do not call each other forever.
	if (where == fPrivate->origin)
		return;
	fPrivate->origin = where;
	// The children's frames stay as they are; only their widgets move, because Place takes off the
	// new origin.
	for (BView* child : fChildren)
		child->fPrivate->Place(child);
	if (fPrivate->hbar != nullptr && fPrivate->hbar->Value() != where.x)
		fPrivate->hbar->SetValue(where.x);
	if (fPrivate->vbar != nullptr && fPrivate->vbar->Value() != where.y)
		fPrivate->vbar->SetValue(where.y);
	Invalidate();
}

void BView::ScrollBy(float dx, float dy)
{
	ScrollTo(BPoint(fPrivate->origin.x + dx, fPrivate->origin.y + dy));
}

BScrollBar* BView::ScrollBar(orientation direction) const
{
	return direction == B_HORIZONTAL ? fPrivate->hbar : fPrivate->vbar;
}

void BView::ConvertToScreen(BPoint* point) const
{
	*point = ConvertToScreen(*point);
}

BPoint BView::ConvertToScreen(BPoint point) const
{
	// Qt knows nothing of the scroll origin, so it is removed before mapping; ConvertFromScreen
	// adds it back afterwards.
	QPointF local(point.x - fPrivate->origin.x, point.y - fPrivate->origin.y);
	QPointF global = fPrivate->widget->mapToGlobal(local);
	return BPoint(float(global.x()), float(global.y()));
}

void BView::ConvertFromScreen(BPoint* point) const
{
	*point = ConvertFromScreen(*point);
}

BPoint BView::ConvertFromScreen(BPoint point) const
{
	QPointF local = fPrivate->widget->mapFromGlobal(QPointF(point.x, point.y));
	return BPoint(float(local.x()) + fPrivate->origin.x, float(local.y()) + fPrivate->origin.y);
}

// Only the corner is mapped. Nothing is scaled, so the size carries over.
BRect BView::ConvertToScreen(BRect rect) const
{
	BPoint lt = ConvertToScreen(rect.LeftTop());
	return rect.OffsetToCopy(lt.x, lt.y);
}

BRect BView::ConvertFromScreen(BRect rect) const
{
	BPoint lt = ConvertFromScreen(rect.LeftTop());
	return rect.OffsetToCopy(lt.x, lt.y);
}

void BView::ConvertToParent(BPoint* point) const
{
	// With the frame's left at 10 and the origin at 30, x 35 becomes 15 in the parent's
	// coordinates. ConvertFromParent is the exact reverse.
	point->x += fPrivate->frame.left - fPrivate->origin.x;
	point->y += fPrivate->frame.top - fPrivate->origin.y;
}

void BView::ConvertFromParent(BPoint* point) const
{
	point->x -= fPrivate->frame.left - fPrivate->origin.x;
	point->y -= fPrivate->frame.top - fPrivate->origin.y;
}

void BView::SetFlags(uint32 flags)
{
	fFlags = flags;
	ViewWidget* w = fPrivate->widget;
	// Navigable views take focus by Tab or click, others by click only.
	w->setFocusPolicy((flags & B_NAVIGABLE) ? Qt::StrongFocus : Qt::ClickFocus);
}

void BView::Show()
{
	fPrivate->hidden = false;
	// Without a parent only the flag is stored, and AddChild acts on it later.
	if (fParent != nullptr)
		fPrivate->widget->show();
}

void BView::Hide()
{
	fPrivate->hidden = true;
	fPrivate->widget->hide();
}

// A view counts as hidden if it or any ancestor was hidden; the window's own state is not asked.
bool BView::IsHidden() const
{
	if (fPrivate->hidden)
		return true;
	return fParent != nullptr ? fParent->IsHidden() : false;
}

void BView::SetViewColor(rgb_color color)
{
	fViewColor = color;
	Invalidate();
}

void BView::SetFont(const BFont* font, uint32 mask)
{
	if (font == nullptr)
		return;
	// The full mask copies the whole font, a smaller one only the named parts. Nothing is redrawn
	// here; the font takes effect at the next DrawString.
	if (mask == B_FONT_ALL) {
		fFont = *font;
		return;
	}
	if (mask & B_FONT_FAMILY_AND_STYLE) {
		std::string family, style;
		font->GetFamilyAndStyle(&family, &style);
		fFont.SetFamilyAndStyle(family.c_str(), style.c_str());
	}
	if (mask & B_FONT_SIZE)
		fFont.SetSize(font->Size());
	if (mask & B_FONT_SPACING)
		fFont.SetSpacing(font->Spacing());
	if (mask & B_FONT_ENCODING)
		fFont.SetEncoding(font->Encoding());
	if (mask & B_FONT_FACE)
		fFont.SetFace(font->Face());
	if (mask & B_FONT_FLAGS)
		fFont.SetFlags(font->Flags());
}

// ---- drawing

void BView::StrokeLine(BPoint to, const pattern& p)
{
	StrokeLine(fPen, to, p);
}

void BView::StrokeLine(BPoint from, BPoint to, const pattern& p)
{
	// The pen moves to the end point, so calls that give only a target draw a connected path.
	fPen = to;
	bool temporary;
	QPainter* painter = fPrivate->Begin(this, &temporary);
	QColor color = pattern_color(this, p);
	QRect touched = to_qrect(BRect(std::min(from.x, to.x), std::min(from.y, to.y),
		std::max(from.x, to.x), std::max(from.y, to.y)));
	// Horizontal and vertical lines are filled as a thin rectangle. Slanted ones use a pen of
	// width 0, which Qt draws one pixel wide, so fPenSize has no part in either.
	if (from.x == to.x || from.y == to.y) {
		painter->fillRect(touched, color);
	} else {
		painter->setRenderHint(QPainter::Antialiasing, false);
		painter->setPen(QPen(color, 0));
		QPoint a(int(std::floor(from.x)), int(std::floor(from.y)));
		QPoint b(int(std::floor(to.x)), int(std::floor(to.y)));
		painter->drawLine(a, b);
		// Makes sure that the end pixel is covered as well.
		painter->drawPoint(b);
	}
	fPrivate->End(painter, temporary, touched);
}

void BView::StrokeRect(BRect rect, const pattern& p)
{
	if (!rect.IsValid())
		return;
	bool temporary;
	QPainter* painter = fPrivate->Begin(this, &temporary);
	QColor color = pattern_color(this, p);
	QRect r = to_qrect(rect);
	// Four strips one pixel thick. QRect's right() and bottom() are the last pixels inside, so the
	// border stays within the rectangle, whatever the pen size.
	painter->fillRect(QRect(r.left(), r.top(), r.width(), 1), color);
	painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), color);
	painter->fillRect(QRect(r.left(), r.top(), 1, r.height()), color);
	painter->fillRect(QRect(r.right(), r.top(), 1, r.height()), color);
	fPrivate->End(painter, temporary, r);
}

void BView::FillRect(BRect rect, const pattern& p)
{
	if (!rect.IsValid())
		return;
	bool temporary;
	QPainter* painter = fPrivate->Begin(this, &temporary);
	QRect r = to_qrect(rect);
	painter->fillRect(r, pattern_color(this, p));
	fPrivate->End(painter, temporary, r);
}

void BView::StrokeEllipse(BRect rect, const pattern& p)
{
	bool temporary;
	QPainter* painter = fPrivate->Begin(this, &temporary);
	painter->setRenderHint(QPainter::Antialiasing, true);
	painter->setPen(QPen(pattern_color(this, p), fPenSize));
	painter->setBrush(Qt::NoBrush);
	// The half pixel puts the outline on pixel centers, so a pen of width 1 covers whole pixels.
	painter->drawEllipse(QRectF(rect.left + 0.5, rect.top + 0.5, rect.Width(), rect.Height()));
	fPrivate->End(painter, temporary, to_qrect(rect));
}

void BView::FillEllipse(BRect rect, const pattern& p)
{
	bool temporary;
	QPainter* painter = fPrivate->Begin(this, &temporary);
	painter->setRenderHint(QPainter::Antialiasing, true);
	painter->setPen(Qt::NoPen);
	painter->setBrush(pattern_color(this, p));
	// A filled shape must include its last row and column, hence the extra 1: 0 to 9 is ten
	// pixels.
	painter->drawEllipse(QRectF(rect.left, rect.top, rect.Width() + 1, rect.Height() + 1));
	fPrivate->End(painter, temporary, to_qrect(rect));
}

void BView::StrokeRoundRect(BRect rect, float xRadius, float yRadius, const pattern& p)
{
	bool temporary;
	QPainter* painter = fPrivate->Begin(this, &temporary);
	painter->setRenderHint(QPainter::Antialiasing, true);
	painter->setPen(QPen(pattern_color(this, p), fPenSize));
	painter->setBrush(Qt::NoBrush);
	painter->drawRoundedRect(QRectF(rect.left + 0.5, rect.top + 0.5, rect.Width(), rect.Height()),
		xRadius, yRadius);
	fPrivate->End(painter, temporary, to_qrect(rect));
}

void BView::FillRoundRect(BRect rect, float xRadius, float yRadius, const pattern& p)
{
	bool temporary;
	QPainter* painter = fPrivate->Begin(this, &temporary);
	painter->setRenderHint(QPainter::Antialiasing, true);
	painter->setPen(Qt::NoPen);
	painter->setBrush(pattern_color(this, p));
	painter->drawRoundedRect(QRectF(rect.left, rect.top, rect.Width() + 1, rect.Height() + 1),
		xRadius, yRadius);
	fPrivate->End(painter, temporary, to_qrect(rect));
}

void BView::FillTriangle(BPoint a, BPoint b, BPoint c, const pattern& p)
{
	bool temporary;
	QPainter* painter = fPrivate->Begin(this, &temporary);
	painter->setRenderHint(QPainter::Antialiasing, true);
	painter->setPen(Qt::NoPen);
	painter->setBrush(pattern_color(this, p));
	// Corners name pixels, so each point is moved to its pixel's center.
	QPointF points[3] = {{a.x + 0.5, a.y + 0.5}, {b.x + 0.5, b.y + 0.5}, {c.x + 0.5, c.y + 0.5}};
	painter->drawPolygon(points, 3);
	// The box around the three corners tells End which part of the widget to repaint.
	BRect box(std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::max({a.x, b.x, c.x}),
		std::max({a.y, b.y, c.y}));
	fPrivate->End(painter, temporary, to_qrect(box));
}

void BView::DrawString(const char* text)
{
	DrawString(text, fPen);
}

void BView::DrawString(const char* text, BPoint where)
{
	DrawString(text, text ? int32(std::strlen(text)) : 0, where);
}

void BView::DrawString(const char* text, int32 length, BPoint where)
{
	// Nothing to draw still moves the pen, as the caller asked for a position.
	if (text == nullptr || length <= 0) {
		fPen = where;
		return;
	}
	// The length counts UTF-8 bytes, not characters.
	QString string = QString::fromUtf8(text, length);
	QFont font = to_qfont(fFont);
	QFontMetricsF metrics(font);
	float width = float(metrics.horizontalAdvance(string));
	bool temporary;
	QPainter* painter = fPrivate->Begin(this, &temporary);
	// Text blends whatever the view's drawing mode is; replacing pixels would spoil the soft edges
	// of the letters.
	painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
	painter->setFont(font);
	painter->setRenderHint(QPainter::TextAntialiasing, !(fFont.Flags() & B_DISABLE_ANTIALIASING));
	painter->setPen(to_qcolor(fHigh));
	painter->drawText(QPointF(where.x, where.y), string);
	// "where" lies on the baseline, so the touched area reaches up by the ascent and down by the
	// descent.
	BRect box(where.x, where.y - float(metrics.ascent()), where.x + width,
		where.y + float(metrics.descent()));
	fPrivate->End(painter, temporary, to_qrect(box));
	// The pen ends behind the text, so the next string without a position continues the line.
	fPen = BPoint(where.x + width, where.y);
}

void BView::DrawBitmap(const BBitmap* bitmap)
{
	DrawBitmap(bitmap, fPen);
}

void BView::DrawBitmap(const BBitmap* bitmap, BPoint where)
{
	if (bitmap == nullptr)
		return;
	BRect bounds = bitmap->Bounds();
	// The destination has the bitmap's own size, so nothing is scaled.
	DrawBitmap(bitmap, bounds, bounds.OffsetToCopy(where.x, where.y));
}

void BView::DrawBitmap(const BBitmap* bitmap, BRect destination)
{
	if (bitmap == nullptr)
		return;
	DrawBitmap(bitmap, bitmap->Bounds(), destination);
}

void BView::DrawBitmap(const BBitmap* bitmap, BRect source, BRect destination)
{
	QImage image = image_from_bitmap(bitmap);
	// A null, invalid or unsupported bitmap ends here, before a painter is opened, so the code
	// below can rely on a valid one.
	if (image.isNull() || !destination.IsValid())
		return;
	BRect b = bitmap->Bounds();
	bool temporary;
	QPainter* painter = fPrivate->Begin(this, &temporary);
	painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
	// The source is given in the bitmap's coordinates, which need not start at 0, while the image
	// always does. The extra 1 includes the last pixel on each side.
	QRectF src(source.left - b.left, source.top - b.top, source.Width() + 1, source.Height() + 1);
	QRectF dst(destination.left, destination.top, destination.Width() + 1, destination.Height() + 1);
	painter->drawImage(dst, image, src);
	fPrivate->End(painter, temporary, to_qrect(destination));
}

void BView::BeginLineArray(int32 count)
{
	// Lines left from an earlier array are dropped. The count only reserves memory, so more lines
	// can be added.
	fLines.clear();
	fLines.reserve(size_t(std::max(0, count)));
	fInLineArray = true;
}

void BView::AddLine(BPoint from, BPoint to, rgb_color color)
{
	// Lines added outside BeginLineArray and EndLineArray are ignored.
	if (fInLineArray)
		fLines.push_back(Line{from, to, color});
}

void BView::EndLineArray()
{
	fInLineArray = false;
	// StrokeLine takes its color from fHigh and moves the pen, so both are saved here and put back
	// after the loop.
	rgb_color high = fHigh;
	BPoint pen = fPen;
	for (const Line& line : fLines) {
		fHigh = line.color;
		StrokeLine(line.from, line.to);
	}
	fLines.clear();
	fHigh = high;
	fPen = pen;
}

void BView::SetViewBitmap(const BBitmap* bitmap, BRect, BRect destination, uint32, uint32 options)
{
	ViewWidget* w = fPrivate->widget;
	// The image is a copy, so the caller may delete the bitmap. One that cannot be converted
	// leaves the view with no background image.
	w->viewBitmap = image_from_bitmap(bitmap);
	w->hasViewBitmap = !w->viewBitmap.isNull();
	w->viewBitmapDest = destination;
	w->viewBitmapOptions = options;
	Invalidate();
}

void BView::SetViewBitmap(const BBitmap* bitmap, uint32 followFlags, uint32 options)
{
	if (bitmap == nullptr) {
		ClearViewBitmap();
		return;
	}
	SetViewBitmap(bitmap, bitmap->Bounds(), bitmap->Bounds(), followFlags, options);
}

void BView::ClearViewBitmap()
{
	fPrivate->widget->hasViewBitmap = false;
	fPrivate->widget->viewBitmap = QImage();
	Invalidate();
}

void BView::Invalidate()
{
	Invalidate(Bounds());
}

void BView::Invalidate(BRect rect)
{
	// Turned from view into widget coordinates and clipped, so areas scrolled out of sight cost
	// nothing.
	QRect r = to_qrect(rect).translated(int(-fPrivate->origin.x), int(-fPrivate->origin.y));
	r = r.intersected(QRect(QPoint(0, 0), fPrivate->widget->size()));
	if (r.isEmpty())
		return;
	// Areas add up until the backing is next updated. Nothing is drawn during this call.
	fPrivate->widget->dirty += r;
	fPrivate->widget->update(r);
}

void BView::Sync() const
{
	fPrivate->widget->UpdateBacking();
}

void BView::Flush() const
{
	fPrivate->widget->UpdateBacking();
}

void BView::GetMouse(BPoint* location, uint32* buttons, bool)
{
	// Asks Qt for the pointer as it is now, not as it was when the current message was sent.
	if (location != nullptr)
		*location = ConvertFromScreen(BPoint(float(QCursor::pos().x()), float(QCursor::pos().y())));
	if (buttons != nullptr)
		*buttons = qt_to_buttons(QGuiApplication::mouseButtons());
}

void BView::DragMessage(BMessage* message, BRect dragRect, BHandler* replyTo)
{
	if (message == nullptr)
		return;
	(void)replyTo;
	// Flattened at once, so the drag that runs later does not depend on the caller's message.
	std::string flat = message->Flatten();
	DragState::Started(flat);
	if (gui_is_headless() || DragState::IsScripted())
		return;  // no pointer to follow; tests drop the recorded drag themselves
	// The outline of the dragged rectangle follows the pointer.
	QRect outline = to_qrect(dragRect);
	// A null or empty pixmap could not be painted on, so each side is at least one pixel.
	QPixmap pixmap(std::max(1, outline.width()), std::max(1, outline.height()));
	pixmap.fill(Qt::transparent);
	{
		// The inner block ends the painter before the pixmap is copied into the lambda.
		QPainter p(&pixmap);
		p.setPen(QPen(Qt::black, 1, Qt::DotLine));
		p.drawRect(0, 0, pixmap.width() - 1, pixmap.height() - 1);
	}
	BPoint pointer;
	GetMouse(&pointer, nullptr, false);
	// The pointer's place inside the dragged rectangle, both in view coordinates, so the outline
	// does not jump when the drag starts.
	QPoint hot(int(pointer.x - dragRect.left), int(pointer.y - dragRect.top));
	// Becomes null if the widget is deleted before the queued drag runs.
	QPointer<ViewWidget> source(fPrivate->widget);
	QByteArray bytes(flat.data(), qsizetype(flat.size()));
	// Run the drag after the current message: it has its own event loop.
	run_on_gui_thread([source, bytes, pixmap, hot]() {
		if (source.isNull())
			return;
		// Qt disposes of the drag object when the drag is over, and the drag owns the data it is
		// given.
		QDrag* drag = new QDrag(source.data());
		QMimeData* data = new QMimeData;
		data->setData(kMessageMimeType, bytes);
		drag->setMimeData(data);
		drag->setPixmap(pixmap);
		drag->setHotSpot(hot);
		drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
	});
}

BBitmap* BView::CopyBackingImage()
{
	ViewWidget* w = fPrivate->widget;
	// Sizes the backing and draws what is still dirty, so the copy shows the current state.
	w->EnsureBackingSize();
	w->UpdateBacking();
	QImage image = w->backing.convertToFormat(QImage::Format_RGB32);
	// The caller owns the bitmap. On failure it comes back invalid, not null, so IsValid must be
	// checked.
	BBitmap* bitmap = new BBitmap(BRect(0, 0, image.width() - 1, image.height() - 1), B_RGB32);
	if (!bitmap->IsValid())
		return bitmap;
	// Copied row by row, as the image and the bitmap may pad their rows differently.
	for (int y = 0; y < image.height(); y++)
		std::memcpy(static_cast<uint8*>(bitmap->Bits()) + size_t(y) * bitmap->BytesPerRow(),
			image.constScanLine(y), size_t(image.width()) * 4);
	return bitmap;
}

void BView::SetToolTip(const char* text)
{
	// Null clears the tip.
	fToolTip = text ? text : "";
	QString tip = QString::fromUtf8(fToolTip.c_str());
	fPrivate->widget->setToolTip(tip);
	// The control's own widgets ask their parents when they have none.
	if (fPrivate->widget->native != nullptr)
		fPrivate->widget->native->setToolTip(tip);
}

void BView::SetNativeContent(void* widget)
{
	// A cast from void* adjusts nothing, so the caller must pass the address as a QWidget pointer.
	QWidget* native = static_cast<QWidget*>(widget);
	fPrivate->widget->native = native;
	// Takes over a tip that was set before the content was.
	native->setToolTip(fPrivate->widget->toolTip());
	// The view's widget becomes the Qt parent, so the native widget is deleted along with it.
	native->setParent(fPrivate->widget);
	native->setGeometry(0, 0, fPrivate->widget->width(), fPrivate->widget->height());
	native->show();
}
