// The window that shows the logo for a second at start-up.
#pragma once

#include "platform/interface/Window.h"

class BBitmap;
class BView;

class SplashScreen : public BWindow {
public:
	SplashScreen();
	~SplashScreen() override;

	// How long start-up shows the splash: a second, unless a test of the
	// editor asked for less.
	static bigtime_t ShowingTime();
	static void SetShowingTime(bigtime_t time);
	// Shows the splash for ShowingTime() and closes it; start-up waits here
	// while the window is drawn.
	static void ShowAtStart();

	void WindowActivated(bool active) override;

	BView* logo_view;
	BBitmap* logo;
};
