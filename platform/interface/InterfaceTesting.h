// What a user does with the mouse and keyboard, for tests that run without a
// pointer device (QT_QPA_PLATFORM=offscreen). Each call feeds the same path a
// real event takes; run process_gui_events() to let the windows handle it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/interface/Point.h"
#include "platform/kernel/OS.h"

class BMessage;
class BPopUpMenu;
class BView;
class BWindow;

namespace interface_testing {

// Runs the GUI thread's event loop for about `duration` microseconds (at least one pass).
void process_gui_events(bigtime_t duration = 0);
// Runs the event loop until `done` is true or `timeout` passes; returns `done()`.
bool process_gui_events_until(const std::function<bool()>& done, bigtime_t timeout = 2000000);

// Mouse input at a point in the view's coordinates. After the first
// synthesised press, a drag a view starts is only recorded (as offscreen),
// also under a display: no held button would end the window system's drag.
void mouse_down(BView* view, BPoint where, int32 clicks = 1, uint32 modifiers = 0);
void mouse_moved(BView* view, BPoint where, bool buttonDown = false, uint32 modifiers = 0);
void mouse_up(BView* view, BPoint where);
void mouse_exit(BView* view);
void click(BView* view, BPoint where, int32 clicks = 1, uint32 modifiers = 0);
// The wheel turned by `notches` over the point (negative: away from the user).
void mouse_wheel(BView* view, BPoint where, float notches, uint32 modifiers = 0);

// A key typed while the view has the focus ("\x7f" is Delete).
void key_down(BView* view, const char* bytes, uint32 modifiers = 0);
// The command key (Ctrl) plus `key`, with Shift when `modifiers` has B_SHIFT_KEY
// (B_ESCAPE and ' ': Escape and Space alone).
// Returns false when the window has no such shortcut.
bool type_shortcut(BWindow* window, char key, uint32 modifiers = 0);
// Text typed into the control that has the focus in the window (a panel's
// name field), then Return when `enter`.
void type_text(BWindow* window, const char* text, bool enter = false);
// Does a pop-up (a completion list, an open menu) show anywhere?
bool popup_showing();
// The shortcuts the window answers, as Qt names them ("Ctrl+Shift+R").
std::vector<std::string> window_shortcuts(BWindow* window);

// The drag that a view started last (DragMessage) moves over and drops on a view.
bool drag_last_over(BView* target, BPoint where);
bool drop_last_drag(BView* target, BPoint where);
// A drag of `message` (as DragMessage would carry it) moving over or dropped on a view.
bool drag_message_over(BView* target, BPoint where, const BMessage& message);
bool drop_message(BView* target, BPoint where, const BMessage& message);
// The drag that is over the view leaves it.
void drag_leave(BView* target);
// Files dragged from the desktop and dropped on a view.
bool drop_files(BView* target, BPoint where, const std::vector<std::string>& paths);
// Forgets the last drag.
void clear_last_drag();

// A press and release of the secondary (right) button.
void right_click(BView* view, BPoint where);
// While set, a pop-up menu's Go asks this which item the user picks (its
// index; -1: none) instead of showing the menu. Empty: shown as usual.
using popup_choice = std::function<int32(const BPopUpMenu& menu)>;
void set_popup_chooser(popup_choice chooser);
const popup_choice& popup_chooser();

// Every Show and Hide that changed a window's visibility, in order.
struct window_event {
	std::string title;
	bool shown;
	bigtime_t when;
};
std::vector<window_event> window_events();
void clear_window_events();

// Is the window on the screen for the window system (not only for us)?
bool window_visible(BWindow* window);

}  // namespace interface_testing
