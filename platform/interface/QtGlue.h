// Private to the interface layer: the Qt side of views and windows.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QWidget>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/interface/Font.h"
#include "platform/interface/InterfaceDefs.h"
#include "platform/interface/Rect.h"
#include "platform/kernel/OS.h"
#include "platform/support/GraphicsDefs.h"

class BButton;
class BHandler;
class BMenu;
class BMenuBar;
class BMessage;
class BScrollBar;
class BView;
class BWindow;
class QMimeData;

// Creates the process's QApplication when there is none yet.
void ensure_gui_application();
// True when there is no real display (the offscreen or minimal platform).
bool gui_is_headless();
bool on_gui_thread();
// Runs `work` on the GUI thread's event loop, after what is running now.
void run_on_gui_thread(std::function<void()> work);

inline QColor to_qcolor(rgb_color c) { return QColor(c.red, c.green, c.blue, c.alpha); }
QFont to_qfont(const BFont& font);
// The pixels a rectangle covers, edges included.
inline QRect to_qrect(BRect r)
{
	int l = int(std::floor(r.left)), t = int(std::floor(r.top));
	int rr = int(std::floor(r.right)), b = int(std::floor(r.bottom));
	return QRect(QPoint(l, t), QPoint(rr, b));
}
inline BRect to_brect(const QRect& r) { return BRect(r.left(), r.top(), r.right(), r.bottom()); }

// Point fields of input messages.
void add_point(BMessage* message, const char* name, BPoint point);
status_t find_point(const BMessage* message, const char* name, BPoint* point);
uint32 qt_to_modifiers(Qt::KeyboardModifiers mods);
// The mouse buttons as B_PRIMARY_MOUSE_BUTTON and the others.
uint32 qt_to_buttons(Qt::MouseButtons buttons);

// The MIME type that carries a flattened message in a drag.
extern const char* const kMessageMimeType;
// A message from drag data: a flattened message, or files as a simple-data
// message with "refs". Returns false when the data carries neither.
bool message_from_mime(const QMimeData* data, BMessage* message);

class ViewWidget : public QWidget {
public:
	ViewWidget(BView* view, QWidget* parent);
	~ViewWidget() override;

	BView* view;
	QImage backing;
	QRegion dirty;
	QPainter* painter = nullptr;  // set while Draw runs
	QWidget* native = nullptr;    // a control's own widget, filling the view
	QImage viewBitmap;
	BRect viewBitmapDest;
	uint32 viewBitmapOptions = 0;
	bool hasViewBitmap = false;
	bool mouseInside = false;
	bool dragInside = false;

	// Brings the backing image up to date: redraws what was invalidated.
	void UpdateBacking();
	void EnsureBackingSize();

	// The same steps a real drag takes, also used by tests.
	void DragMoved(const QMimeData* data, QPoint local, bool entering);
	void DragLeft();
	bool Dropped(const QMimeData* data, QPoint local);

protected:
	void paintEvent(QPaintEvent* event) override;
	void resizeEvent(QResizeEvent* event) override;
	void mousePressEvent(QMouseEvent* event) override;
	void mouseDoubleClickEvent(QMouseEvent* event) override;
	void mouseMoveEvent(QMouseEvent* event) override;
	void mouseReleaseEvent(QMouseEvent* event) override;
	void wheelEvent(QWheelEvent* event) override;
	void enterEvent(QEnterEvent* event) override;
	void leaveEvent(QEvent* event) override;
	void keyPressEvent(QKeyEvent* event) override;
	void keyReleaseEvent(QKeyEvent* event) override;
	void dragEnterEvent(QDragEnterEvent* event) override;
	void dragMoveEvent(QDragMoveEvent* event) override;
	void dragLeaveEvent(QDragLeaveEvent* event) override;
	void dropEvent(QDropEvent* event) override;

private:
	void PostMouse(uint32 what, QPointF local, Qt::MouseButtons buttons,
		Qt::KeyboardModifiers mods, int32 clicks, uint32 transit);
	void PostKey(uint32 what, QKeyEvent* event);
	BMessage* fDragMessage = nullptr;
};

struct ViewPrivate {
	ViewWidget* widget = nullptr;
	BPoint origin;      // the bounds' left top: the scroll position
	BRect frame;        // in the parent's coordinates
	BScrollBar* hbar = nullptr;
	BScrollBar* vbar = nullptr;
	bool hidden = false;

	// The painter to draw with: Draw's own, or one on the backing image for
	// drawing outside Draw. Painting outside Draw schedules a repaint.
	QPainter* Begin(BView* view, bool* temporary);
	void End(QPainter* painter, bool temporary, const QRect& touched);
	void Place(BView* view);
};

class WindowWidget;

// Marks a shortcut whose key works without the command key.
constexpr uint32 kPlainKey = 0x80000000;

struct WindowPrivate {
	WindowWidget* widget = nullptr;
	QWidget* adopted = nullptr;  // a panel's own widget instead of ours
	BButton* defaultButton = nullptr;
	bool enterShortcut = false;
	float zoomW = 1e6f, zoomH = 1e6f;
	struct Shortcut {
		uint32 key;
		uint32 modifiers;
		BMessage* message;
		BHandler* target;
	};
	std::vector<Shortcut> shortcuts;
	std::vector<std::pair<uint32, uint32>> registered;  // key combinations with a QShortcut
	BMenuBar* keyMenuBar = nullptr;
	float minW = 0, maxW = 1e6f, minH = 0, maxH = 1e6f;
	bool shown = false;
	int32 hideCount = 1;

	void RegisterShortcut(BWindow* window, uint32 key, uint32 modifiers);
	void ShortcutActivated(BWindow* window, uint32 key, uint32 modifiers);
};

// Registers the shortcuts of every item of a menu (and its submenus) with a window.
// The application's menu bar (set_application_menu_bar) registers with every window.
void register_menu_shortcuts(BWindow* window, BMenu* menu);
// Registers them with this window only.
void register_shortcuts_of(BWindow* window, BMenu* menu);

// Every change of a window's visibility, for tests (GUI thread only).
struct visibility_change {
	std::string title;
	bool shown;
	bigtime_t when;
};
std::vector<visibility_change>& window_visibility_log();
