/*
 * Reports the primary screen's size as a rectangle starting at (0, 0), whichever screen or window
 * the object was made for.
 */
#include "platform/interface/Screen.h"

#include <QGuiApplication>
#include <QScreen>

#include "platform/interface/QtGlue.h"

BScreen::BScreen(screen_id) {}

BScreen::BScreen(BWindow*) {}

BRect BScreen::Frame() const
{
	ensure_gui_application();
	QScreen* screen = QGuiApplication::primaryScreen();
	if (screen == nullptr)
		return BRect(0, 0, 1023, 767);
	QRect g = screen->geometry();
	return BRect(0, 0, g.width() - 1, g.height() - 1);
}
