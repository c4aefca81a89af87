/*
 * Joins a view to the Qt widget that stands for it on screen. Painting starts from Qt: the paint
 * event first brings the backing image up to date, which runs the view's Draw with a painter on
 * that image, and then copies the image to the screen. Input runs the other way: mouse, wheel, key
 * and drag events become messages posted to the view's window with the view as handler. The view's
 * scroll origin ties the two together, being added to incoming positions and subtracted when
 * drawing. Without a view in a window no input is posted.
 */
#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QWheelEvent>

#include "platform/app/Message.h"
#include "platform/interface/QtGlue.h"
#include "platform/interface/View.h"
#include "platform/interface/Window.h"
#include "platform/kernel/OS.h"

namespace {
// Counts presses in a row, since Qt itself tells only single from double clicks. One shared
// counter serves all widgets; a press on another widget starts again at 1.
struct ClickCounter {
	QWidget* widget = nullptr;
	qint64 when = 0;
	QPointF where;
	int32 clicks = 0;

	int32 Count(QWidget* w, QPointF at)
	{
		qint64 now = QDateTime::currentMSecsSinceEpoch();
		// Each press is compared with the one before it, not with the first: quick presses at x
		// 10, 14 and 18 count 1, 2, 3, although the last is 8 away from the first.
		bool again = w == widget && now - when <= QApplication::doubleClickInterval()
			&& std::abs(at.x() - where.x()) < 5 && std::abs(at.y() - where.y()) < 5;
		clicks = again ? clicks + 1 : 1;
		widget = w;
		when = now;
		where = at;
		return clicks;
	}
};
ClickCounter sClicks;

// The key bytes for keys without a character of their own.
int special_key_byte(int key)
{
	switch (key) {
		case Qt::Key_Backspace: return B_BACKSPACE;
		case Qt::Key_Return:
		case Qt::Key_Enter: return B_ENTER;
		case Qt::Key_Tab: return B_TAB;
		case Qt::Key_Escape: return B_ESCAPE;
		case Qt::Key_Left: return B_LEFT_ARROW;
		case Qt::Key_Right: return B_RIGHT_ARROW;
		case Qt::Key_Up: return B_UP_ARROW;
		case Qt::Key_Down: return B_DOWN_ARROW;
		case Qt::Key_Insert: return B_INSERT;
		case Qt::Key_Delete: return B_DELETE;
		case Qt::Key_Home: return B_HOME;
		case Qt::Key_End: return B_END;
		case Qt::Key_PageUp: return B_PAGE_UP;
		case Qt::Key_PageDown: return B_PAGE_DOWN;
		// Zero tells PostKey to use the key's text instead.
		default: return 0;
	}
}
}  // namespace

ViewWidget::ViewWidget(BView* v, QWidget* parent) : QWidget(parent), view(v)
{
	// Without tracking, Qt reports moves only while a button is down.
	setMouseTracking(true);
	setAcceptDrops(true);
	// paintEvent fills the exposed area from the backing image, so Qt needn't erase it first.
	setAttribute(Qt::WA_OpaquePaintEvent, true);
}

ViewWidget::~ViewWidget()
{
	delete fDragMessage;
}

void ViewWidget::EnsureBackingSize()
{
	// A widget may be 0 pixels wide or high, but a painter can't work on a null image.
	QSize want = size().expandedTo(QSize(1, 1));
	if (backing.size() == want)
		return;
	QImage fresh(want, QImage::Format_ARGB32_Premultiplied);
	fresh.fill(view != nullptr ? to_qcolor(view->ViewColor()) : QColor(Qt::white));
	// The old pixels stay in the top left corner until the repaint replaces them.
	if (!backing.isNull()) {
		QPainter p(&fresh);
		p.drawImage(0, 0, backing);
	}
	backing = fresh;
	dirty = QRegion(rect());
}

void ViewWidget::UpdateBacking()
{
	if (view == nullptr)
		return;
	EnsureBackingSize();
	// Taken and cleared before Draw runs, so an area marked dirty during Draw is kept for the next
	// pass. EnsureBackingSize has to come first, as it may mark the whole widget.
	QRegion region = dirty & QRegion(QRect(QPoint(0, 0), backing.size()));
	dirty = QRegion();
	if (region.isEmpty())
		return;
	BWindow* window = view->Window();
	// Painting comes from a Qt event and not from the window's dispatch, so the lock has to be
	// taken here.
	bool locked = window != nullptr && window->Lock();
	BPoint origin = view->Private()->origin;
	QPainter p(&backing);
	p.setClipRegion(region);
	QRect box = region.boundingRect();
	rgb_color color = view->ViewColor();
	// Source mode replaces the old pixels with their alpha; blending a transparent colour would
	// leave the previous drawing in place.
	p.setCompositionMode(QPainter::CompositionMode_Source);
	p.fillRect(box, color == B_TRANSPARENT_COLOR ? QColor(Qt::transparent) : to_qcolor(color));
	p.setCompositionMode(QPainter::CompositionMode_SourceOver);
	if (hasViewBitmap) {
		QPointF anchor(viewBitmapDest.left - origin.x, viewBitmapDest.top - origin.y);
		if (viewBitmapOptions & B_TILE_BITMAP) {
			QBrush brush(viewBitmap);
			// Tiles are laid out from the destination's corner and move with scrolling: left 10
			// with origin 30 puts the anchor at -20.
			brush.setTransform(QTransform::fromTranslate(anchor.x(), anchor.y()));
			p.fillRect(box, brush);
		} else {
			// Edges are inclusive, so a destination from 0 to 63 covers 64 pixels; the bitmap is
			// scaled to fit.
			p.drawImage(QRectF(anchor, QSizeF(viewBitmapDest.Width() + 1, viewBitmapDest.Height() + 1)),
				viewBitmap);
		}
	}
	if (view->Flags() & B_WILL_DRAW) {
		// From here on the painter takes view coordinates: with the origin at y 100, a line at y
		// 120 lands on row 20 of the backing. The clip set above stays where it was.
		p.translate(-origin.x, -origin.y);
		// Set only while Draw runs, as it points to a local painter.
		painter = &p;
		view->Draw(to_brect(box).OffsetByCopy(origin.x, origin.y));
		painter = nullptr;
	}
	p.end();
	if (locked)
		window->Unlock();
}

void ViewWidget::paintEvent(QPaintEvent* event)
{
	UpdateBacking();
	QPainter p(this);
	p.setCompositionMode(QPainter::CompositionMode_Source);
	p.drawImage(event->rect(), backing, event->rect());
}

void ViewWidget::resizeEvent(QResizeEvent*)
{
	EnsureBackingSize();
	if (native != nullptr)
		native->setGeometry(0, 0, width(), height());
}

// Local is in widget pixels. It is rounded down, not towards zero, so that -0.5, just left of the
// view, becomes -1 and not 0, which would count as inside.
void ViewWidget::PostMouse(uint32 what, QPointF local, Qt::MouseButtons buttons,
	Qt::KeyboardModifiers mods, int32 clicks, uint32 transit)
{
	if (view == nullptr || view->Window() == nullptr)
		return;
	BPoint origin = view->Private()->origin;
	BMessage message(what);
	message.AddInt64("when", system_time());
	add_point(&message, "where", BPoint(float(std::floor(local.x())) + origin.x,
		float(std::floor(local.y())) + origin.y));
	QPointF global = mapToGlobal(local);
	add_point(&message, "screen_where", BPoint(float(global.x()), float(global.y())));
	message.AddInt32("buttons", int32(qt_to_buttons(buttons)));
	message.AddInt32("modifiers", int32(qt_to_modifiers(mods)));
	if (what == B_MOUSE_DOWN)
		message.AddInt32("clicks", clicks);
	if (what == B_MOUSE_MOVED)
		message.AddInt32("be:transit", int32(transit));
	view->Window()->PostMessage(&message, view);
}

void ViewWidget::mousePressEvent(QMouseEvent* event)
{
	if (focusPolicy() & Qt::ClickFocus)
		setFocus(Qt::MouseFocusReason);
	int32 clicks = sClicks.Count(this, event->position());
	PostMouse(B_MOUSE_DOWN, event->position(), event->buttons(), event->modifiers(), clicks, 0);
}

void ViewWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
	// Qt sends this in place of the second press. Passing it on gives the view a press for each
	// release and lets the count reach 2 and beyond.
	mousePressEvent(event);
}

void ViewWidget::mouseMoveEvent(QMouseEvent* event)
{
	// While a button is held Qt keeps sending moves from outside the widget too, so the transit
	// comes from the position.
	bool inside = rect().contains(event->position().toPoint());
	PostMouse(B_MOUSE_MOVED, event->position(), event->buttons(), event->modifiers(), 0,
		inside ? B_INSIDE_VIEW : B_OUTSIDE_VIEW);
}

void ViewWidget::mouseReleaseEvent(QMouseEvent* event)
{
	PostMouse(B_MOUSE_UP, event->position(), event->buttons(), event->modifiers(), 0, 0);
}

void ViewWidget::wheelEvent(QWheelEvent* event)
{
	if (view == nullptr || view->Window() == nullptr)
		return;
	BPoint origin = view->Private()->origin;
	QPointF local = event->position();
	BMessage message(B_MOUSE_WHEEL_CHANGED);
	message.AddInt64("when", system_time());
	add_point(&message, "where", BPoint(float(std::floor(local.x())) + origin.x,
		float(std::floor(local.y())) + origin.y));
	message.AddInt32("modifiers", int32(qt_to_modifiers(event->modifiers())));
	// Qt counts eighths of a degree, 120 to a notch, positive away from the user.
	message.AddFloat("be:wheel_delta_x", -float(event->angleDelta().x()) / 120.0f);
	// One notch towards the user is -120 and gives 1.0; a finer step of -30 gives 0.25.
	message.AddFloat("be:wheel_delta_y", -float(event->angleDelta().y()) / 120.0f);
	view->Window()->PostMessage(&message, view);
	// An accepted wheel event isn't passed on to the parent widget.
	event->accept();
}

void ViewWidget::enterEvent(QEnterEvent* event)
{
	mouseInside = true;
	PostMouse(B_MOUSE_MOVED, event->position(), QGuiApplication::mouseButtons(),
		QGuiApplication::keyboardModifiers(), 0, B_ENTERED_VIEW);
}

void ViewWidget::leaveEvent(QEvent*)
{
	mouseInside = false;
	// A leave event carries no position, so the cursor is asked.
	PostMouse(B_MOUSE_MOVED, mapFromGlobal(QCursor::pos()), QGuiApplication::mouseButtons(),
		QGuiApplication::keyboardModifiers(), 0, B_EXITED_VIEW);
}

void ViewWidget::PostKey(uint32 what, QKeyEvent* event)
{
	if (view == nullptr || view->Window() == nullptr)
		return;
	std::string bytes;
	// Special keys go first, because Qt has text of its own for some, such as a carriage return
	// for Return. Keys with neither, like Shift alone, post nothing.
	if (int special = special_key_byte(event->key()))
		bytes.assign(1, char(special));
	else
		bytes = event->text().toStdString();
	if (bytes.empty())
		return;
	BMessage message(what);
	message.AddInt64("when", system_time());
	message.AddString("bytes", bytes.c_str());
	message.AddInt32("key", int32(event->nativeScanCode()));
	// Only the first byte, kept positive by the cast: for a two-byte UTF-8 character starting with
	// 0xC3 this is 195.
	message.AddInt32("raw_char", int32(uint8(bytes[0])));
	message.AddInt32("modifiers", int32(qt_to_modifiers(event->modifiers())));
	view->Window()->PostMessage(&message, view);
}

void ViewWidget::keyPressEvent(QKeyEvent* event)
{
	PostKey(B_KEY_DOWN, event);
}

void ViewWidget::keyReleaseEvent(QKeyEvent* event)
{
	// BWindow::DispatchMessage turns this code into KeyUp.
	PostKey('_KYU', event);
}

void ViewWidget::DragMoved(const QMimeData* data, QPoint local, bool entering)
{
	BMessage drag;
	if (view == nullptr || view->Window() == nullptr || !message_from_mime(data, &drag))
		return;
	delete fDragMessage;
	// Kept for DragLeft, since Qt's leave event brings no data.
	fDragMessage = new BMessage(drag);
	dragInside = true;
	BPoint origin = view->Private()->origin;
	BMessage message(B_MOUSE_MOVED);
	message.AddInt64("when", system_time());
	add_point(&message, "where", BPoint(float(local.x()) + origin.x, float(local.y()) + origin.y));
	message.AddInt32("buttons", B_PRIMARY_MOUSE_BUTTON);
	message.AddInt32("modifiers", int32(modifiers()));
	message.AddInt32("be:transit", entering ? B_ENTERED_VIEW : B_INSIDE_VIEW);
	message.AddMessage("be:drag_message", &drag);
	view->Window()->PostMessage(&message, view);
}

void ViewWidget::DragLeft()
{
	// No held message means that no drag of ours is over the view, so no exit is reported.
	if (fDragMessage == nullptr || view == nullptr || view->Window() == nullptr)
		return;
	dragInside = false;
	BPoint origin = view->Private()->origin;
	QPoint local = mapFromGlobal(QCursor::pos());
	BMessage message(B_MOUSE_MOVED);
	message.AddInt64("when", system_time());
	add_point(&message, "where", BPoint(float(local.x()) + origin.x, float(local.y()) + origin.y));
	message.AddInt32("buttons", B_PRIMARY_MOUSE_BUTTON);
	message.AddInt32("modifiers", int32(modifiers()));
	message.AddInt32("be:transit", B_EXITED_VIEW);
	message.AddMessage("be:drag_message", fDragMessage);
	delete fDragMessage;
	fDragMessage = nullptr;
	view->Window()->PostMessage(&message, view);
}

bool ViewWidget::Dropped(const QMimeData* data, QPoint local)
{
	BMessage message;
	if (view == nullptr || view->Window() == nullptr || !message_from_mime(data, &message))
		return false;
	dragInside = false;
	delete fDragMessage;
	fDragMessage = nullptr;
	QPointF global = mapToGlobal(QPointF(local));
	// In screen coordinates; BWindow::DispatchMessage knows a drop by this field.
	add_point(&message, "_drop_point_", BPoint(float(global.x()), float(global.y())));
	message.SetDropped(true);
	view->Window()->PostMessage(&message, view);
	return true;
}

void ViewWidget::dragEnterEvent(QDragEnterEvent* event)
{
	BMessage probe;
	// Data that holds no message is left unaccepted, and Qt then sends no moves or drop for it.
	if (!message_from_mime(event->mimeData(), &probe))
		return;
	event->acceptProposedAction();
	DragMoved(event->mimeData(), event->position().toPoint(), true);
}

void ViewWidget::dragMoveEvent(QDragMoveEvent* event)
{
	event->acceptProposedAction();
	DragMoved(event->mimeData(), event->position().toPoint(), false);
}

void ViewWidget::dragLeaveEvent(QDragLeaveEvent*)
{
	DragLeft();
}

void ViewWidget::dropEvent(QDropEvent* event)
{
	if (Dropped(event->mimeData(), event->position().toPoint()))
		event->acceptProposedAction();
}
