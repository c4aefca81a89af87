/*
 * Builds windows on top of Qt. A window is a looper that owns either a widget of its own, holding
 * a tree of views under one top view, or an adopted widget without views. Input, activation and
 * close requests arrive as messages, which the dispatcher has handled on the GUI thread and
 * DispatchMessage turns into hook calls; moves and resizes call their hooks directly under the
 * window's lock. Shared lists hold the living windows and the order in which they were active,
 * which decides who gets the focus when one leaves. Shortcuts are registered with Qt once per key
 * combination, and what they do is looked up when they are pressed.
 */
#include "platform/interface/Window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QTimer>

#include <algorithm>
#include <cstring>

#include "platform/app/Message.h"
#include "platform/app/Messenger.h"
#include "platform/interface/Button.h"
#include "platform/interface/MenuBar.h"
#include "platform/interface/MenuItem.h"
#include "platform/interface/QtGlue.h"
#include "platform/interface/View.h"
#include "platform/interface/WindowWidget.h"

namespace {
// A static inside a function exists from its first use, whatever the order in which globals are
// set up. Windows join at the end of their setup and leave first thing in their destructor.
std::vector<BWindow*>& all_windows()
{
	static std::vector<BWindow*> windows;
	return windows;
}

// Returns a reference, so that set_application_menu_bar can assign through it.
BMenuBar*& shared_menu_bar()
{
	static BMenuBar* bar = nullptr;
	return bar;
}

BMenu* root_menu(BMenu* menu)
{
	while (menu->Supermenu() != nullptr)
		menu = menu->Supermenu();
	return menu;
}

// Compares addresses and never follows the pointer, so it may be asked about a window that has
// been deleted.
bool window_alive(BWindow* window)
{
	auto& list = all_windows();
	return std::find(list.begin(), list.end(), window) != list.end();
}

// Windows in the order they were last active, the most recent first.
std::vector<BWindow*>& activation_order()
{
	static std::vector<BWindow*> order;
	return order;
}

void forget_activation(BWindow* window)
{
	auto& order = activation_order();
	order.erase(std::remove(order.begin(), order.end(), window), order.end());
}

void note_activation(BWindow* window)
{
	// Taken out first, so that a window stands in the order only once.
	forget_activation(window);
	activation_order().insert(activation_order().begin(), window);
}

// A window that goes away while active hands the focus back to the window
// that had it before, rather than to whichever the window manager picks.
void activate_previous(BWindow* leaving)
{
	for (BWindow* w : activation_order()) {
		// Windows with an adopted widget have no widget here and are passed over as well.
		if (w == leaving || w->IsHidden() || w->Private()->widget == nullptr)
			continue;
		w->Activate();
		// Leaves the loop right after activating, since an activation can reorder the list being
		// walked.
		return;
	}
}

Qt::WindowFlags qt_flags(window_look look, window_feel feel, uint32 flags)
{
	Qt::WindowFlags f;
	switch (look) {
		case B_FLOATING_WINDOW_LOOK: f = Qt::Tool; break;
		case B_MODAL_WINDOW_LOOK: f = Qt::Dialog; break;
		case B_BORDERED_WINDOW_LOOK:
		case B_NO_BORDER_WINDOW_LOOK: f = Qt::Window | Qt::FramelessWindowHint; break;
		default: f = Qt::Window; break;
	}
	if (feel == B_FLOATING_ALL_WINDOW_FEEL || feel == B_MODAL_ALL_WINDOW_FEEL)
		f |= Qt::WindowStaysOnTopHint;
	if (!(f & Qt::FramelessWindowHint)) {
		// With CustomizeWindowHint Qt adds no buttons by itself, so each one is asked for.
		// B_NOT_RESIZABLE alone removes the maximize button but keeps close and minimize.
		f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
		if (!(flags & B_NOT_CLOSABLE))
			f |= Qt::WindowCloseButtonHint;
		if (!(flags & B_NOT_ZOOMABLE) && !(flags & B_NOT_RESIZABLE))
			f |= Qt::WindowMaximizeButtonHint;
		if (!(flags & B_NOT_MINIMIZABLE))
			f |= Qt::WindowMinimizeButtonHint;
	}
	return f;
}

// Together with feel_of, splits a window type into the look and feel that the other constructor
// takes directly.
window_look look_of(window_type type)
{
	switch (type) {
		case B_MODAL_WINDOW: return B_MODAL_WINDOW_LOOK;
		case B_BORDERED_WINDOW: return B_BORDERED_WINDOW_LOOK;
		case B_FLOATING_WINDOW: return B_FLOATING_WINDOW_LOOK;
		case B_DOCUMENT_WINDOW: return B_DOCUMENT_WINDOW_LOOK;
		default: return B_TITLED_WINDOW_LOOK;
	}
}

window_feel feel_of(window_type type)
{
	switch (type) {
		case B_MODAL_WINDOW: return B_MODAL_APP_WINDOW_FEEL;
		case B_FLOATING_WINDOW: return B_FLOATING_APP_WINDOW_FEEL;
		// Bordered, titled and document windows differ in look only.
		default: return B_NORMAL_WINDOW_FEEL;
	}
}

int qt_key_for(uint32 key)
{
	if (key == ' ')
		return Qt::Key_Space;
	if (key >= 'a' && key <= 'z')
		return Qt::Key_A + int(key - 'a');
	if (key >= 'A' && key <= 'Z')
		return Qt::Key_A + int(key - 'A');
	// Qt numbers letters by their capitals, so 'c' and 'C' both became Key_C above. Digits and
	// ASCII punctuation have the same values in Qt and pass through.
	return int(key);
}

// Searches depth first in menu order. The command key is ignored on both sides, because
// RegisterShortcut drops it: an item with command and shift matches mods of shift alone.
BMenuItem* find_shortcut_item(BMenu* menu, uint32 key, uint32 mods)
{
	for (int32 i = 0; i < menu->CountItems(); i++) {
		BMenuItem* item = menu->ItemAt(i);
		if (item->Submenu() != nullptr) {
			if (BMenuItem* found = find_shortcut_item(item->Submenu(), key, mods))
				return found;
			continue;
		}
		uint32 itemMods = 0;
		char c = item->Shortcut(&itemMods);
		// A disabled item is passed over, so a later one with the same keys can still match.
		if (c == 0 || !item->IsEnabled())
			continue;
		if (uint32(std::tolower(uchar(c))) == uint32(std::tolower(int(key)))
			&& (itemMods & ~B_COMMAND_KEY) == (mods & ~B_COMMAND_KEY))
			return item;
	}
	return nullptr;
}
// A panel's own widget: its activations count, and when it goes away the
// focus goes back to the window that had it before.
class AdoptedWatcher : public QObject {
public:
	// As a child of the widget the watcher is deleted along with it.
	AdoptedWatcher(BWindow* window, QWidget* widget) : QObject(widget), window(window) {}
	bool eventFilter(QObject* object, QEvent* event) override
	{
		// The filter is installed on the adopted widget only, so the cast holds.
		QWidget* widget = static_cast<QWidget*>(object);
		if (event->type() == QEvent::ActivationChange && widget->isActiveWindow())
			note_activation(window);
		else if (event->type() == QEvent::Hide && !activation_order().empty()
			&& activation_order().front() == window)
			activate_previous(window);
		// False lets the widget handle the event as usual.
		return false;
	}

private:
	BWindow* window;
};
}  // namespace

// Gets an entry when Show, Hide or Quit really changes what is visible, not for nested calls that
// only count.
std::vector<visibility_change>& window_visibility_log()
{
	static std::vector<visibility_change> log;
	return log;
}

// ---- WindowWidget

WindowWidget::WindowWidget(BWindow* w, Qt::WindowFlags flags) : QWidget(nullptr, flags), window(w)
{
}

void WindowWidget::closeEvent(QCloseEvent* event)
{
	// Qt never closes the window itself. The request goes through QuitRequested, which may refuse.
	event->ignore();
	if (window != nullptr && closable)
		window->PostMessage(B_QUIT_REQUESTED);
}

void WindowWidget::changeEvent(QEvent* event)
{
	QWidget::changeEvent(event);
	if (event->type() == QEvent::ActivationChange && window != nullptr) {
		// Only gaining the focus is noted; a window that loses it keeps its place until another
		// one moves ahead.
		if (isActiveWindow())
			note_activation(window);
		BMessage message(B_WINDOW_ACTIVATED);
		message.AddBool("active", isActiveWindow());
		window->PostMessage(&message);
	}
}

void WindowWidget::resizeEvent(QResizeEvent*)
{
	if (window == nullptr || window->TopView() == nullptr)
		return;
	BView* top = window->TopView();
	// Rectangles include their right and bottom edges, so 300 pixels make a width of 299.
	float w = float(width() - 1), h = float(height() - 1);
	// BWindow::ResizeTo may have resized the top view already. Whichever of the two comes first
	// does the work, and FrameResized is called once.
	if (top->Frame().Width() == w && top->Frame().Height() == h)
		return;
	window->Lock();
	top->ResizeTo(w, h);
	window->FrameResized(w, h);
	window->Unlock();
}

void WindowWidget::moveEvent(QMoveEvent*)
{
	if (window == nullptr)
		return;
	window->Lock();
	window->FrameMoved(BPoint(float(geometry().x()), float(geometry().y())));
	window->Unlock();
}

// ---- WindowPrivate

void WindowPrivate::RegisterShortcut(BWindow* window, uint32 key, uint32 mods)
{
	// Brings keys into the form that ShortcutActivated compares: 'S' with command and shift
	// becomes 's' with shift.
	key = uint32(std::tolower(int(key)));
	mods &= ~B_COMMAND_KEY;
	// Two Qt shortcuts with the same keys in one window are ambiguous, and neither would send
	// activated.
	for (auto& combo : registered)
		if (combo.first == key && combo.second == mods)
			return;
	registered.push_back({key, mods});
	// Plain keys are heard alone; every other key with the command key.
	int sequence = (mods & kPlainKey) ? (key == B_ESCAPE ? int(Qt::Key_Escape) : qt_key_for(key))
									  : int(Qt::CTRL) | qt_key_for(key);
	if (mods & B_SHIFT_KEY)
		sequence |= int(Qt::SHIFT);
	if (mods & B_OPTION_KEY)
		sequence |= int(Qt::ALT);
	// Qt's CTRL already stands for the command key here, so the control key becomes META. Key 'q'
	// with the option key gives Ctrl+Alt+Q.
	if (mods & B_CONTROL_KEY)
		sequence |= int(Qt::META);
	QShortcut* shortcut = new QShortcut(QKeySequence(sequence), widget);
	shortcut->setContext(Qt::WindowShortcut);
	// With the widget as context the connection ends when the widget is deleted, which ~BWindow
	// does before it deletes this object.
	QObject::connect(shortcut, &QShortcut::activated, widget,
		[this, window, key, mods]() { ShortcutActivated(window, key, mods); });
}

// Finds out at the time of the press what the keys mean, so changes to menus and shortcuts since
// registration count. The window's menu bars come first, then its own shortcuts, then the
// application's menu.
void WindowPrivate::ShortcutActivated(BWindow* window, uint32 key, uint32 mods)
{
	window->Lock();
	// The menu bar first, in menu order: the first item with these keys wins.
	for (int32 i = 0; i < window->CountChildren(); i++) {
		BMenuBar* bar = dynamic_cast<BMenuBar*>(window->ChildAt(i));
		if (bar == nullptr)
			continue;
		if (BMenuItem* item = find_shortcut_item(bar, key, mods)) {
			if (item->Menu() != nullptr)
				item->Menu()->ItemTriggered(item);
			window->Unlock();
			return;
		}
	}
	for (const Shortcut& s : shortcuts) {
		if (s.key == key && (s.modifiers & ~B_COMMAND_KEY) == mods) {
			// A copy is sent, so the stored message stays with the list and doesn't collect a
			// "when" at each press.
			BMessage copy(*s.message);
			copy.AddInt64("when", system_time());
			// A target in another looper has to be reached through that looper; without a target
			// the window gets the message.
			if (s.target != nullptr && s.target->Looper() != window)
				BMessenger(s.target).SendMessage(&copy);
			else
				window->PostMessage(&copy, s.target);
			window->Unlock();
			return;
		}
	}
	// Released before the shared menu is searched, so this window isn't locked while another
	// window's item is triggered.
	window->Unlock();
	// Then the application's menu, whichever window shows it.
	BMenuBar* shared = shared_menu_bar();
	// A shared bar in this window is left out, as the window's own bars have been searched.
	if (shared != nullptr && shared->Window() != window)
		if (BMenuItem* item = find_shortcut_item(shared, key, mods))
			if (item->Menu() != nullptr)
				item->Menu()->ItemTriggered(item);
}

void register_menu_shortcuts(BWindow* window, BMenu* menu)
{
	if (window == nullptr || menu == nullptr)
		return;
	// The application's menu is heard in every window.
	if (root_menu(menu) == shared_menu_bar()) {
		// Windows with an adopted widget are skipped, having no widget to attach shortcuts to.
		// Windows made later get the menu's keys in Init.
		for (BWindow* w : all_windows())
			if (w->Private()->widget != nullptr)
				register_shortcuts_of(w, menu);
		return;
	}
	register_shortcuts_of(window, menu);
}

// Can be called again after a menu has changed, because RegisterShortcut ignores keys it already
// has. Disabled items are registered too; whether an item is enabled is checked at the press.
void register_shortcuts_of(BWindow* window, BMenu* menu)
{
	for (int32 i = 0; i < menu->CountItems(); i++) {
		BMenuItem* item = menu->ItemAt(i);
		if (item->Submenu() != nullptr) {
			register_shortcuts_of(window, item->Submenu());
			continue;
		}
		uint32 mods = 0;
		char c = item->Shortcut(&mods);
		if (c != 0)
			window->Private()->RegisterShortcut(window, uint32(uchar(c)), mods);
	}
}

void set_application_menu_bar(BMenuBar* bar)
{
	// Stored first, because register_menu_shortcuts compares against it to decide that every
	// window must hear the menu. A bar that isn't in a window yet registers nothing here.
	shared_menu_bar() = bar;
	if (bar != nullptr)
		register_menu_shortcuts(bar->Window(), bar);
}

BMenuBar* application_menu_bar()
{
	return shared_menu_bar();
}

// ---- BWindow

BWindow::BWindow(BRect frame, const char* title, window_type type, uint32 flags, uint32)
	: BLooper(title), fPrivate(new WindowPrivate), fTopView(nullptr), fTitle(title ? title : ""),
	  fLook(look_of(type)), fFeel(feel_of(type)), fFlags(flags), fQuitting(false)
{
	Init(frame);
}

BWindow::BWindow(BRect frame, const char* title, window_look look, window_feel feel,
	uint32 flags, uint32)
	: BLooper(title), fPrivate(new WindowPrivate), fTopView(nullptr), fTitle(title ? title : ""),
	  fLook(look), fFeel(feel), fFlags(flags), fQuitting(false)
{
	Init(frame);
}

BWindow::BWindow(QWidget* widget, const char* title)
	: BLooper(title), fPrivate(new WindowPrivate), fTopView(nullptr), fTitle(title ? title : ""),
	  fLook(B_TITLED_WINDOW_LOOK), fFeel(B_NORMAL_WINDOW_FEEL), fFlags(0), fQuitting(false)
{
	ensure_gui_application();
	// An adopted widget: no views of ours, only showing, hiding and the title.
	fPrivate->adopted = widget;
	widget->installEventFilter(new AdoptedWatcher(this, widget));
	widget->setWindowTitle(QString::fromStdString(fTitle));
	all_windows().push_back(this);
	BWindow* self = this;
	SetDispatcher([self]() {
		// The window may be gone by the time the GUI thread gets to it.
		run_on_gui_thread([self]() {
			if (window_alive(self))
				self->DispatchPending();
		});
	});
}

// Shared by the two constructors that make their own widget. The widget has to exist before the
// top view is put into it, and the window joins the list once its parts are in place.
void BWindow::Init(BRect frame)
{
	ensure_gui_application();
	WindowWidget* widget = new WindowWidget(this, qt_flags(fLook, fFeel, fFlags));
	fPrivate->widget = widget;
	widget->closable = !(fFlags & B_NOT_CLOSABLE);
	widget->setWindowTitle(QString::fromStdString(fTitle));
	// The destructor deletes the widget, so Qt must not do so on closing.
	widget->setAttribute(Qt::WA_DeleteOnClose, false);
	if (fFeel == B_MODAL_APP_WINDOW_FEEL || fFeel == B_MODAL_ALL_WINDOW_FEEL)
		widget->setWindowModality(Qt::ApplicationModal);
	QRect geometry = to_qrect(frame);
	// An empty or inverted frame still gives a window of at least one pixel.
	if (geometry.width() < 1)
		geometry.setWidth(1);
	if (geometry.height() < 1)
		geometry.setHeight(1);
	widget->setGeometry(geometry);
	// Width less one, as the right edge is included: 400 pixels run from 0 to 399.
	fTopView = new BView(BRect(0, 0, geometry.width() - 1, geometry.height() - 1), "top view",
		B_FOLLOW_ALL, B_WILL_DRAW | B_FRAME_EVENTS);
	fTopView->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	fTopView->Private()->widget->setParent(widget);
	fTopView->Private()->Place(fTopView);
	// setParent hides a widget, so it has to be shown again afterwards.
	fTopView->Private()->widget->show();
	fTopView->AttachTo(this);
	// Comes after setGeometry, since a fixed size is taken from the widget's current one.
	ApplySizeFlags();
	all_windows().push_back(this);
	if (shared_menu_bar() != nullptr)
		register_shortcuts_of(this, shared_menu_bar());
	BWindow* self = this;
	SetDispatcher([self]() {
		// The window may be gone by the time the GUI thread gets to it.
		run_on_gui_thread([self]() {
			if (window_alive(self))
				self->DispatchPending();
		});
	});
}

void BWindow::ApplySizeFlags()
{
	WindowWidget* w = fPrivate->widget;
	if (w == nullptr)
		return;
	QSize size = w->size();
	bool fixedW = (fFlags & (B_NOT_RESIZABLE | B_NOT_H_RESIZABLE)) != 0;
	bool fixedH = (fFlags & (B_NOT_RESIZABLE | B_NOT_V_RESIZABLE)) != 0;
	// Turns a limit into pixels: 199 becomes 200. The cap is applied while the value is still a
	// float, so a huge limit can't overflow the int.
	auto clamp = [](float v) { return int(std::min(v + 1, float(QWIDGETSIZE_MAX))); };
	// A fixed direction gets the current size as both minimum and maximum; B_NOT_H_RESIZABLE pins
	// the width and leaves the height free.
	w->setMinimumSize(fixedW ? size.width() : clamp(fPrivate->minW),
		fixedH ? size.height() : clamp(fPrivate->minH));
	w->setMaximumSize(fixedW ? size.width() : clamp(fPrivate->maxW),
		fixedH ? size.height() : clamp(fPrivate->maxH));
}

BWindow::~BWindow()
{
	// Off the list first: a dispatch still queued for the GUI thread then finds the window gone.
	auto& list = all_windows();
	list.erase(std::remove(list.begin(), list.end(), this), list.end());
	// Done before the widgets are deleted, so that a hide event from an adopted one no longer
	// finds this window at the front of the order.
	forget_activation(this);
	if (fTopView != nullptr) {
		fTopView->DetachFrom();
		delete fTopView;
	}
	for (auto& s : fPrivate->shortcuts)
		delete s.message;
	if (fPrivate->widget != nullptr) {
		// Deleting a widget can still cause events, and the handlers in WindowWidget check this
		// pointer.
		fPrivate->widget->window = nullptr;
		delete fPrivate->widget;
	}
	delete fPrivate->adopted;
	delete fPrivate;
}

void BWindow::WindowActivated(bool) {}
void BWindow::FrameMoved(BPoint) {}
void BWindow::FrameResized(float, float) {}
void BWindow::MenusBeginning() {}

void BWindow::MessageReceived(BMessage* message)
{
	BLooper::MessageReceived(message);
}

// Asked when B_QUIT_REQUESTED reaches the window; returning false keeps it open.
bool BWindow::QuitRequested()
{
	return true;
}

void BWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
	BView* view = dynamic_cast<BView*>(handler);
	switch (message->what) {
		case B_MOUSE_DOWN:
		case B_MOUSE_UP:
		case B_MOUSE_MOVED: {
			// The view may have left this window since the message was posted; its input is then
			// dropped.
			if (view == nullptr || view->Window() != this)
				return;
			BPoint where;
			find_point(message, "where", &where);
			if (message->what == B_MOUSE_DOWN) {
				view->MouseDown(where);
			} else if (message->what == B_MOUSE_UP) {
				view->MouseUp(where);
			} else {
				int32 transit = B_INSIDE_VIEW;
				message->FindInt32("be:transit", &transit);
				BMessage drag;
				bool dragging = message->FindMessage("be:drag_message", &drag) == B_OK;
				// The drag message is a local, valid only during the call; null means nothing is
				// being dragged.
				view->MouseMoved(where, uint32(transit), dragging ? &drag : nullptr);
			}
			return;
		}
		case B_KEY_DOWN:
		case '_KYU': {
			if (view == nullptr || view->Window() != this)
				return;
			const char* bytes = nullptr;
			if (message->FindString("bytes", &bytes) != B_OK || bytes == nullptr)
				return;
			if (message->what == B_KEY_DOWN)
				view->KeyDown(bytes, int32(std::strlen(bytes)));
			else
				view->KeyUp(bytes, int32(std::strlen(bytes)));
			return;
		}
		case B_WINDOW_ACTIVATED: {
			bool active = false;
			message->FindBool("active", &active);
			WindowActivated(active);
			// Tells parents before their children, after the window's own hook. It is a
			// std::function because the lambda calls itself.
			std::function<void(BView*)> tell = [&](BView* v) {
				v->WindowActivated(active);
				for (int32 i = 0; i < v->CountChildren(); i++)
					tell(v->ChildAt(i));
			};
			if (fTopView != nullptr)
				tell(fTopView);
			return;
		}
		case B_QUIT_REQUESTED:
			// A quit request meant for another handler takes the ordinary way through BLooper.
			if (handler == nullptr || handler == this) {
				if (QuitRequested())
					Quit();
				return;
			}
			break;
		default:
			if (message->HasData("_drop_point_", B_POINT_TYPE))
				message->SetDropped(true);
			break;
	}
	BLooper::DispatchMessage(message, handler);
}

thread_id BWindow::Run()
{
	return BLooper::Run();
}

void BWindow::Show()
{
	// The first Show also starts the looper.
	if (!IsRunning())
		Run();
	// Show and Hide are counted, and the window is visible when the count drops to 0. After two
	// Hides it is 2, so one Show leaves the window hidden. Surplus Shows count as well: from -1
	// the next Hide only returns to 0.
	fPrivate->hideCount--;
	if (fPrivate->hideCount != 0)
		return;
	// Exactly one of the two pointers is set, depending on the constructor.
	QWidget* w = fPrivate->widget ? static_cast<QWidget*>(fPrivate->widget) : fPrivate->adopted;
	window_visibility_log().push_back({fTitle, true, system_time()});
	w->show();
	w->raise();
	if (!(fFlags & B_AVOID_FOCUS))
		w->activateWindow();
}

void BWindow::Hide()
{
	fPrivate->hideCount++;
	if (fPrivate->hideCount != 1)
		return;
	QWidget* w = fPrivate->widget ? static_cast<QWidget*>(fPrivate->widget) : fPrivate->adopted;
	window_visibility_log().push_back({fTitle, false, system_time()});
	// Asked before hiding, because a hidden widget is no longer the active one.
	bool wasActive = w->isActiveWindow();
	w->hide();
	if (wasActive)
		activate_previous(this);
}

bool BWindow::IsHidden() const
{
	return fPrivate->hideCount > 0;
}

bool BWindow::IsActive() const
{
	QWidget* w = fPrivate->widget ? static_cast<QWidget*>(fPrivate->widget) : fPrivate->adopted;
	return w->isActiveWindow();
}

void BWindow::Activate(bool active)
{
	QWidget* w = fPrivate->widget ? static_cast<QWidget*>(fPrivate->widget) : fPrivate->adopted;
	// Activate(false) does nothing.
	if (active) {
		w->raise();
		w->activateWindow();
	}
}

void BWindow::Quit()
{
	// Only the first call does the work.
	if (fQuitting)
		return;
	fQuitting = true;
	QWidget* w = fPrivate->widget ? static_cast<QWidget*>(fPrivate->widget) : fPrivate->adopted;
	// A window that was already hidden had its entry written by Hide.
	if (!IsHidden())
		window_visibility_log().push_back({fTitle, false, system_time()});
	bool wasActive = w->isActiveWindow();
	w->hide();
	if (wasActive)
		activate_previous(this);
	// Keeps a window that is quitting from being chosen when another one hands back the focus.
	forget_activation(this);
	BLooper::Quit();
}

void BWindow::AddChild(BView* child, BView* before)
{
	if (fTopView == nullptr)
		return;
	fTopView->AddChild(child, before);
	if (BMenuBar* bar = dynamic_cast<BMenuBar*>(child)) {
		// The first menu bar added becomes the key menu bar; later ones don't replace it.
		if (fPrivate->keyMenuBar == nullptr)
			fPrivate->keyMenuBar = bar;
	}
}

bool BWindow::RemoveChild(BView* child)
{
	// Cleared so that the pointer doesn't outlast the bar's stay in the window.
	if (fPrivate->keyMenuBar == child)
		fPrivate->keyMenuBar = nullptr;
	return fTopView != nullptr && fTopView->RemoveChild(child);
}

int32 BWindow::CountChildren() const
{
	return fTopView ? fTopView->CountChildren() : 0;
}

BView* BWindow::ChildAt(int32 index) const
{
	return fTopView ? fTopView->ChildAt(index) : nullptr;
}

BView* BWindow::FindView(const char* name) const
{
	return fTopView ? fTopView->FindView(name) : nullptr;
}

BView* BWindow::FindView(BPoint point) const
{
	if (fTopView == nullptr)
		return nullptr;
	QWidget* w = fTopView->Private()->widget->childAt(QPoint(int(point.x), int(point.y)));
	// The deepest widget may be a control's native one, so this climbs to the nearest widget that
	// belongs to a view.
	while (w != nullptr) {
		if (ViewWidget* vw = dynamic_cast<ViewWidget*>(w))
			return vw->view;
		w = w->parentWidget();
	}
	// Points over no child widget get the top view as well.
	return fTopView;
}

BView* BWindow::CurrentFocus() const
{
	QWidget* w = QApplication::focusWidget();
	while (w != nullptr) {
		// Qt has one focus widget for the whole application, so a view in another window counts as
		// no focus here.
		if (ViewWidget* vw = dynamic_cast<ViewWidget*>(w))
			return vw->view != nullptr && vw->view->Window() == this ? vw->view : nullptr;
		w = w->parentWidget();
	}
	return nullptr;
}

BView* BWindow::LastMouseMovedView() const
{
	return nullptr;
}

BMenuBar* BWindow::KeyMenuBar() const
{
	return fPrivate->keyMenuBar;
}

void BWindow::SetKeyMenuBar(BMenuBar* bar)
{
	fPrivate->keyMenuBar = bar;
}

void BWindow::SetDefaultButton(BButton* button)
{
	// The old button is switched off before the new one is switched on.
	if (fPrivate->defaultButton != nullptr && fPrivate->defaultButton != button)
		fPrivate->defaultButton->MakeDefault(false);
	fPrivate->defaultButton = button;
	if (button != nullptr && !button->IsDefault())
		button->MakeDefault(true);
	// The shortcuts are made once and look up the default button when pressed, so a later change
	// of button needs no new ones. Return and the keypad's Enter are separate keys to Qt.
	if (button != nullptr && fPrivate->widget != nullptr && !fPrivate->enterShortcut) {
		fPrivate->enterShortcut = true;
		for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
			QShortcut* s = new QShortcut(QKeySequence(key), fPrivate->widget);
			s->setContext(Qt::WindowShortcut);
			QObject::connect(s, &QShortcut::activated, fPrivate->widget, [this]() {
				if (fPrivate->defaultButton != nullptr && fPrivate->defaultButton->IsEnabled())
					fPrivate->defaultButton->Click();
			});
		}
	}
}

BButton* BWindow::DefaultButton() const
{
	return fPrivate->defaultButton;
}

// Takes over the message, which is deleted when the shortcut is removed or replaced or the window
// is destroyed.
void BWindow::AddShortcut(uint32 key, uint32 mods, BMessage* message, BHandler* target)
{
	if (message == nullptr)
		return;
	key = uint32(std::tolower(int(key)));
	// Keeps at most one entry for a key and its modifiers, so the latest message wins.
	RemoveShortcut(key, mods);
	fPrivate->shortcuts.push_back({key, mods & ~B_COMMAND_KEY, message, target});
	if (fPrivate->widget != nullptr)
		fPrivate->RegisterShortcut(this, key, mods);
}

void BWindow::AddPlainKeyShortcut(uint32 key, BMessage* message, BHandler* target)
{
	// The kPlainKey bit stays in the stored modifiers, so 'a' alone and command with 'a' are
	// separate shortcuts.
	AddShortcut(key, kPlainKey, message, target);
}

void BWindow::RemoveShortcut(uint32 key, uint32 mods)
{
	// Just the message entry goes. The keys remain registered with Qt, so adding them again needs
	// no new shortcut.
	key = uint32(std::tolower(int(key)));
	auto& list = fPrivate->shortcuts;
	for (auto it = list.begin(); it != list.end(); ++it) {
		if (it->key == key && it->modifiers == (mods & ~B_COMMAND_KEY)) {
			delete it->message;
			list.erase(it);
			// Erasing makes the iterator invalid, and there can't be a second match.
			return;
		}
	}
}

BRect BWindow::Frame() const
{
	QWidget* w = fPrivate->widget ? static_cast<QWidget*>(fPrivate->widget) : fPrivate->adopted;
	return to_brect(w->geometry());
}

BRect BWindow::Bounds() const
{
	BRect frame = Frame();
	return BRect(0, 0, frame.Width(), frame.Height());
}

void BWindow::MoveTo(BPoint where)
{
	QWidget* w = fPrivate->widget ? static_cast<QWidget*>(fPrivate->widget) : fPrivate->adopted;
	QRect g = w->geometry();
	// Sets the area inside the window's frame, the same one Frame reports, so MoveBy doesn't drift
	// by the width of the decoration.
	w->setGeometry(int(std::lround(where.x)), int(std::lround(where.y)), g.width(), g.height());
}

void BWindow::MoveBy(float dx, float dy)
{
	BRect frame = Frame();
	MoveTo(BPoint(frame.left + dx, frame.top + dy));
}

void BWindow::ResizeTo(float width, float height)
{
	if (fPrivate->widget == nullptr) {
		fPrivate->adopted->resize(int(width) + 1, int(height) + 1);
		return;
	}
	// std::clamp needs a minimum no greater than the maximum, which SetSizeLimits sees to.
	width = std::clamp(width, fPrivate->minW, fPrivate->maxW);
	height = std::clamp(height, fPrivate->minH, fPrivate->maxH);
	WindowWidget* w = fPrivate->widget;
	// Rounds, then adds one for the inclusive edge: a width of 199.6 makes 201 pixels.
	int iw = std::max(1, int(std::lround(width)) + 1), ih = std::max(1, int(std::lround(height)) + 1);
	// Fixed-size windows are resized by the program, never by the user.
	w->setMinimumSize(0, 0);
	// Lifts the limits for the moment, since a fixed size would hold the widget at its old one.
	// ApplySizeFlags then sets them again around the new size.
	w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
	w->resize(iw, ih);
	ApplySizeFlags();
	// Qt may put off the resize event, for instance while the widget is hidden, so the views are
	// resized here. If the event has already come, the sizes agree and nothing is done twice.
	if (fTopView != nullptr
		&& (fTopView->Frame().Width() != iw - 1 || fTopView->Frame().Height() != ih - 1)) {
		Lock();
		fTopView->ResizeTo(float(iw - 1), float(ih - 1));
		FrameResized(float(iw - 1), float(ih - 1));
		Unlock();
	}
}

void BWindow::ResizeBy(float dx, float dy)
{
	BRect frame = Frame();
	ResizeTo(frame.Width() + dx, frame.Height() + dy);
}

void BWindow::SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight)
{
	// A negative minimum becomes 0 and a maximum below the minimum is raised to it: 200 and 100
	// give 200 for both.
	fPrivate->minW = std::max(0.0f, minWidth);
	fPrivate->maxW = std::max(fPrivate->minW, maxWidth);
	fPrivate->minH = std::max(0.0f, minHeight);
	fPrivate->maxH = std::max(fPrivate->minH, maxHeight);
	ApplySizeFlags();
}

void BWindow::GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight,
	float* maxHeight) const
{
	// Null skips a value the caller doesn't want.
	if (minWidth) *minWidth = fPrivate->minW;
	if (maxWidth) *maxWidth = fPrivate->maxW;
	if (minHeight) *minHeight = fPrivate->minH;
	if (maxHeight) *maxHeight = fPrivate->maxH;
}

void BWindow::SetZoomLimits(float maxWidth, float maxHeight)
{
	fPrivate->zoomW = maxWidth;
	fPrivate->zoomH = maxHeight;
}

void BWindow::Zoom()
{
	// The smaller of zoom and size limit wins in each direction. There is no way back to the
	// earlier size, so a second call changes nothing.
	ResizeTo(std::min(fPrivate->zoomW, fPrivate->maxW), std::min(fPrivate->zoomH, fPrivate->maxH));
}

void BWindow::SetTitle(const char* title)
{
	fTitle = title ? title : "";
	SetName(fTitle.c_str());
	QWidget* w = fPrivate->widget ? static_cast<QWidget*>(fPrivate->widget) : fPrivate->adopted;
	w->setWindowTitle(QString::fromStdString(fTitle));
}

void BWindow::SetFlags(uint32 flags)
{
	fFlags = flags;
	if (fPrivate->widget != nullptr)
		fPrivate->widget->closable = !(flags & B_NOT_CLOSABLE);
	ApplySizeFlags();
}

void BWindow::ConvertToScreen(BPoint* point) const
{
	// With the frame's left edge at 100, a point at x 20 becomes 120.
	BRect frame = Frame();
	point->x += frame.left;
	point->y += frame.top;
}

void BWindow::ConvertFromScreen(BPoint* point) const
{
	BRect frame = Frame();
	point->x -= frame.left;
	point->y -= frame.top;
}

void BWindow::UpdateIfNeeded()
{
	// Only the GUI thread may run its own events; elsewhere the call has no effect.
	if (!on_gui_thread())
		return;
	QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
	// User input is held back, so no click or key arrives in the middle of the caller's work, but
	// other queued events may run.
	QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

int32 BWindow::CountWindows()
{
	return int32(all_windows().size());
}

BWindow* BWindow::WindowAt(int32 index)
{
	auto& list = all_windows();
	// Indexes follow the order of creation and shift down when an earlier window goes; outside the
	// range the answer is null.
	return index >= 0 && index < int32(list.size()) ? list[index] : nullptr;
}
