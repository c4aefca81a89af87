/*
 * Shows a small centred window with a logo and holds the caller until the showing time is over.
 * The picture is loaded when the window is activated, not when it is built, and ShowAtStart keeps
 * the window updated while it waits.
 */
#include "app/SplashScreen.h"

#include "platform/interface/Bitmap.h"
#include "platform/interface/Screen.h"
#include "platform/interface/View.h"
#include "platform/kernel/OS.h"
#include "platform/translation/TranslationUtils.h"

namespace {
bigtime_t sShowingTime = 1000000;
}

bigtime_t SplashScreen::ShowingTime()
{
	return sShowingTime;
}

void SplashScreen::SetShowingTime(bigtime_t time)
{
	sShowingTime = time;
}

SplashScreen::SplashScreen()
	: BWindow(BRect(0, 0, 399, 70), "SplashScreen", B_BORDERED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL,
		  B_NOT_MOVABLE | B_NOT_RESIZABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE),
	  logo_view(nullptr), logo(nullptr)
{
	BRect screen = BScreen().Frame();
	BRect frame = Frame();
	// On a frame 1919 wide, the left edge lands at 959.5 - 199.5 = 760.
	MoveTo(screen.Width() * 0.5f - frame.Width() * 0.5f,
		screen.Height() * 0.5f - frame.Height() * 0.5f);
}

SplashScreen::~SplashScreen()
{
	delete logo;
}

void SplashScreen::WindowActivated(bool active)
{
	if (!active)
		return;
	logo_view = new BView(Bounds(), "splashview", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	AddChild(logo_view);
	delete logo;
	logo = BTranslationUtils::GetBitmap("KestrelLogo");
	logo_view->SetViewBitmap(logo, B_FOLLOW_TOP | B_FOLLOW_LEFT, B_TILE_BITMAP);
}

void SplashScreen::ShowAtStart()
{
	SplashScreen* splash = new SplashScreen();
	splash->Show();
	bigtime_t shown = system_time();
	// Wakes about every 10 ms to draw, so the wait can overrun by roughly one such step.
	while (system_time() - shown < ShowingTime()) {
		splash->UpdateIfNeeded();
		snooze(10000);
	}
	// Quit needs the window locked and deletes it, so splash must not be used afterwards.
	splash->Lock();
	splash->Quit();
}
