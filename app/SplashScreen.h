// The window that shows the logo for a second at start-up.
#pragma once

#include "platform/interface/Window.h"

class BBitmap;
class BView;

class SplashScreen : public BWindow {
public:
	SplashScreen();
	~SplashScreen() override;

	void WindowActivated(bool active) override;

	BView* logo_view;
	BBitmap* logo;
};
