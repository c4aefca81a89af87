/*
 * Plays the user for tests: it builds Qt events and hands them straight to a view's widget, so
 * handlers have run by the time a helper returns. Points are given in view coordinates and
 * converted by local_point. A scripted press marks DragState, so a drag it starts is only
 * recorded; drag_last_over and drop_last_drag then replay that record on a target view. Work that
 * is posted rather than sent needs process_gui_events to turn the loop. The views must already
 * have their widgets, and Qt requires these calls on the GUI thread.
 */
#include "platform/interface/InterfaceTesting.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QShortcut>
#include <QUrl>

#include "platform/app/Message.h"
#include "platform/interface/DragState.h"
#include "platform/interface/InterfaceDefs.h"
#include "platform/interface/QtGlue.h"
#include "platform/interface/View.h"
#include "platform/interface/Window.h"
#include "platform/interface/WindowWidget.h"

namespace interface_testing {

namespace {
// Command becomes Qt's Control and Option becomes Alt; other modifier bits are dropped.
Qt::KeyboardModifiers qt_mods(uint32 mods)
{
	Qt::KeyboardModifiers result;
	if (mods & B_SHIFT_KEY)
		result |= Qt::ShiftModifier;
	if (mods & B_COMMAND_KEY)
		result |= Qt::ControlModifier;
	if (mods & B_OPTION_KEY)
		result |= Qt::AltModifier;
	return result;
}

// Takes off the scroll offset: with bounds starting at (0, 100), the view point (10, 130) is (10,
// 30) in the widget.
QPointF local_point(BView* view, BPoint where)
{
	BPoint origin = view->Bounds().LeftTop();
	return QPointF(where.x - origin.x, where.y - origin.y);
}

void send_mouse(BView* view, QEvent::Type type, BPoint where, Qt::MouseButtons buttons,
	uint32 mods)
{
	ViewWidget* widget = view->Private()->widget;
	QPointF local = local_point(view, where);
	// Qt wants the button that changed, which is none for a move, and separately the buttons held
	// after the event. A release therefore names the left button but passes an empty `buttons`.
	QMouseEvent event(type, local, widget->mapToGlobal(local),
		type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, qt_mods(mods));
	QApplication::sendEvent(widget, &event);
}
}  // namespace

// Runs at least one round, even for a duration of 0.
void process_gui_events(bigtime_t duration)
{
	ensure_gui_application();
	bigtime_t end = system_time() + duration;
	do {
		QCoreApplication::sendPostedEvents();
		QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
		// Sleeps a millisecond between rounds so that a long wait does not keep the processor
		// busy.
		if (duration > 0)
			snooze(1000);
	} while (system_time() < end);
	// One more round delivers what the last turn of the loop posted.
	QCoreApplication::sendPostedEvents();
	QCoreApplication::processEvents();
}

// The condition is tested before the clock, so one that already holds succeeds even with a timeout
// of 0. Events are handled in slices of 2000 microseconds, so the return can come slightly after
// the timeout.
bool process_gui_events_until(const std::function<bool()>& done, bigtime_t timeout)
{
	bigtime_t end = system_time() + timeout;
	while (!done()) {
		if (system_time() >= end)
			return false;
		process_gui_events(2000);
	}
	return true;
}

// Leaves the button held: clicks = 2 sends press, release, press, and the caller ends it with
// mouse_up. A count of 1 or less sends a single press.
void mouse_down(BView* view, BPoint where, int32 clicks, uint32 mods)
{
	// Must come before the press, whose handler may start a drag at once. The mark stays set for
	// the rest of the run.
	DragState::SetScripted();
	// Clicks in a row: presses close together count up, as a user's do.
	for (int32 i = 1; i < clicks; i++) {
		send_mouse(view, QEvent::MouseButtonPress, where, Qt::LeftButton, mods);
		send_mouse(view, QEvent::MouseButtonRelease, where, Qt::NoButton, mods);
	}
	send_mouse(view, QEvent::MouseButtonPress, where, Qt::LeftButton, mods);
}

void mouse_moved(BView* view, BPoint where, bool buttonDown, uint32 mods)
{
	send_mouse(view, QEvent::MouseMove, where, buttonDown ? Qt::LeftButton : Qt::NoButton, mods);
}

void mouse_up(BView* view, BPoint where)
{
	send_mouse(view, QEvent::MouseButtonRelease, where, Qt::NoButton, 0);
}

void mouse_exit(BView* view)
{
	QEvent event(QEvent::Leave);
	QApplication::sendEvent(view->Private()->widget, &event);
}

void click(BView* view, BPoint where, int32 clicks, uint32 mods)
{
	mouse_down(view, where, clicks, mods);
	mouse_up(view, where);
}

// Builds its own events because send_mouse names the left button for every press and release.
void right_click(BView* view, BPoint where)
{
	ViewWidget* widget = view->Private()->widget;
	QPointF local = local_point(view, where);
	QMouseEvent press(QEvent::MouseButtonPress, local, widget->mapToGlobal(local), Qt::RightButton,
		Qt::RightButton, Qt::NoModifier);
	QApplication::sendEvent(widget, &press);
	QMouseEvent release(QEvent::MouseButtonRelease, local, widget->mapToGlobal(local),
		Qt::RightButton, Qt::NoButton, Qt::NoModifier);
	QApplication::sendEvent(widget, &release);
}

namespace {
popup_choice& chooser_slot()
{
	static popup_choice chooser;
	return chooser;
}
}  // namespace

void set_popup_chooser(popup_choice chooser)
{
	chooser_slot() = std::move(chooser);
}

const popup_choice& popup_chooser()
{
	return chooser_slot();
}

void mouse_wheel(BView* view, BPoint where, float notches, uint32 mods)
{
	ViewWidget* widget = view->Private()->widget;
	QPointF local = local_point(view, where);
	// Qt counts 120 units to a wheel notch, positive away from the user. The sign is turned here,
	// so 1 notch becomes -120 and scrolls down, and -0.5 becomes 60.
	QWheelEvent event(local, widget->mapToGlobal(local), QPoint(), QPoint(0, int(-notches * 120)),
		Qt::NoButton, qt_mods(mods), Qt::NoScrollPhase, false);
	QApplication::sendEvent(widget, &event);
}

// Sends only a press, with no release. A single byte gets a key code: "a" gives the key A with the
// text "a". Longer strings, such as one UTF-8 character of two bytes, keep key 0 and are carried
// by the text alone.
void key_down(BView* view, const char* bytes, uint32 mods)
{
	std::string text = bytes ? bytes : "";
	int key = 0;
	QString qtext = QString::fromStdString(text);
	if (text.size() == 1) {
		// Control bytes become Qt's named keys, and their text is cleared so that the raw byte is
		// not taken for typed input.
		switch (uint8(text[0])) {
			case B_DELETE: key = Qt::Key_Delete; qtext.clear(); break;
			case B_BACKSPACE: key = Qt::Key_Backspace; qtext.clear(); break;
			case B_ENTER: key = Qt::Key_Return; qtext.clear(); break;
			case B_UP_ARROW: key = Qt::Key_Up; qtext.clear(); break;
			case B_DOWN_ARROW: key = Qt::Key_Down; qtext.clear(); break;
			case B_LEFT_ARROW: key = Qt::Key_Left; qtext.clear(); break;
			case B_RIGHT_ARROW: key = Qt::Key_Right; qtext.clear(); break;
			case B_ESCAPE: key = Qt::Key_Escape; qtext.clear(); break;
			case B_HOME: key = Qt::Key_Home; qtext.clear(); break;
			case B_END: key = Qt::Key_End; qtext.clear(); break;
			default: key = QChar(text[0]).toUpper().unicode(); break;
		}
	}
	QKeyEvent event(QEvent::KeyPress, key, qt_mods(mods), qtext);
	QApplication::sendEvent(view->Private()->widget, &event);
}

// Fires the first matching shortcut by emitting its signal, so the window needs neither focus nor
// to be visible. False means that no shortcut has this key. Of `mods`, only Shift is looked at.
bool type_shortcut(BWindow* window, char key, uint32 mods)
{
	if (window->Private()->widget == nullptr)
		return false;
	// Escape and space stand alone; other keys get Ctrl. Both 'c' and 'C' give Key_A + 2, which is
	// Ctrl+C.
	int sequence = key == B_ESCAPE ? int(Qt::Key_Escape)
		: key == ' '               ? int(Qt::Key_Space)
		: int(Qt::CTRL) | (std::isalpha(uchar(key)) ? Qt::Key_A + (std::tolower(key) - 'a')
													: int(uchar(key)));
	if (mods & B_SHIFT_KEY)
		sequence |= int(Qt::SHIFT);
	QKeySequence wanted(sequence);
	for (QShortcut* shortcut : window->Private()->widget->findChildren<QShortcut*>()) {
		if (shortcut->key() == wanted) {
			emit shortcut->activated();
			return true;
		}
	}
	return false;
}

void type_text(BWindow* window, const char* text, bool enter)
{
	QWidget* top = window->Private()->widget != nullptr
		? static_cast<QWidget*>(window->Private()->widget)
		: window->Private()->adopted;
	// Chosen once, so the whole text goes to this widget even if a key moves the focus.
	QWidget* target = top->focusWidget() != nullptr ? top->focusWidget() : top;
	auto send = [target](int key, const QString& chars) {
		QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, chars);
		QApplication::sendEvent(target, &press);
		QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, chars);
		QApplication::sendEvent(target, &release);
	};
	for (QChar c : QString::fromUtf8(text ? text : ""))
		send(c.toUpper().unicode(), QString(c));
	if (enter)
		send(Qt::Key_Return, QString());
}

bool popup_showing()
{
	for (QWidget* w : QApplication::topLevelWidgets())
		if (w->isVisible() && (w->windowType() == Qt::Popup))
			return true;
	return QApplication::activePopupWidget() != nullptr;
}

std::vector<std::string> window_shortcuts(BWindow* window)
{
	std::vector<std::string> result;
	if (window->Private()->widget == nullptr)
		return result;
	// The strings are in Qt's portable form, such as "Ctrl+C".
	for (QShortcut* shortcut : window->Private()->widget->findChildren<QShortcut*>())
		result.push_back(shortcut->key().toString().toStdString());
	return result;
}

namespace {
// The caller owns the result, which is null when no drag is recorded.
QMimeData* last_drag_data()
{
	std::string flat;
	if (!DragState::Last(&flat))
		return nullptr;
	QMimeData* data = new QMimeData;
	data->setData(kMessageMimeType, QByteArray(flat.data(), qsizetype(flat.size())));
	return data;
}
}  // namespace

bool drag_last_over(BView* target, BPoint where)
{
	QMimeData* data = last_drag_data();
	if (data == nullptr)
		return false;
	ViewWidget* widget = target->Private()->widget;
	// The last argument tells DragMoved whether the drag is new to this widget. The record is
	// kept, so one drag can pass over several views before it is dropped.
	widget->DragMoved(data, local_point(target, where).toPoint(), !widget->dragInside);
	delete data;
	return true;
}

bool drop_last_drag(BView* target, BPoint where)
{
	QMimeData* data = last_drag_data();
	if (data == nullptr)
		return false;
	bool done = target->Private()->widget->Dropped(data, local_point(target, where).toPoint());
	delete data;
	// The record is used up even if the target refused the drop, so a second call returns false
	// until another drag is recorded.
	DragState::Clear();
	return done;
}

namespace {
// Wraps a message as a drag would carry it, without touching the recorded drag. The caller owns
// the result.
QMimeData* message_data(const BMessage& message)
{
	std::string flat = message.Flatten();
	QMimeData* data = new QMimeData;
	data->setData(kMessageMimeType, QByteArray(flat.data(), qsizetype(flat.size())));
	return data;
}
}  // namespace

bool drag_message_over(BView* target, BPoint where, const BMessage& message)
{
	QMimeData* data = message_data(message);
	ViewWidget* widget = target->Private()->widget;
	widget->DragMoved(data, local_point(target, where).toPoint(), !widget->dragInside);
	delete data;
	return true;
}

bool drop_message(BView* target, BPoint where, const BMessage& message)
{
	QMimeData* data = message_data(message);
	bool done = target->Private()->widget->Dropped(data, local_point(target, where).toPoint());
	delete data;
	return done;
}

void drag_leave(BView* target)
{
	target->Private()->widget->DragLeft();
}

// Files travel as local URLs instead of a flattened message, but go through the same Dropped call.
bool drop_files(BView* target, BPoint where, const std::vector<std::string>& paths)
{
	QMimeData data;
	QList<QUrl> urls;
	for (const std::string& path : paths)
		urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
	data.setUrls(urls);
	return target->Private()->widget->Dropped(&data, local_point(target, where).toPoint());
}

void clear_last_drag()
{
	DragState::Clear();
}

// Returns a copy, so clearing the log later does not change a list already taken.
std::vector<window_event> window_events()
{
	std::vector<window_event> events;
	for (const auto& e : window_visibility_log())
		events.push_back({e.title, e.shown, e.when});
	return events;
}

void clear_window_events()
{
	window_visibility_log().clear();
}

// A window with neither its own widget nor an adopted one counts as not visible.
bool window_visible(BWindow* window)
{
	QWidget* w = window->Private()->widget != nullptr ? window->Private()->widget
													  : window->Private()->adopted;
	return w != nullptr && w->isVisible();
}

}  // namespace interface_testing
