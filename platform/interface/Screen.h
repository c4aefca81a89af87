// The screen a window is on.
#pragma once

#include "platform/interface/Rect.h"
#include "platform/support/GraphicsDefs.h"

class BWindow;

struct screen_id {
	int32 id;
};
constexpr screen_id B_MAIN_SCREEN_ID = {0};

class BScreen {
public:
	explicit BScreen(screen_id id = B_MAIN_SCREEN_ID);
	explicit BScreen(BWindow* window);

	bool IsValid() const { return true; }
	// The screen's pixels, edges included: a 1280 x 800 screen is (0, 0, 1279, 799).
	BRect Frame() const;
	color_space ColorSpace() const { return B_RGB32; }
};
