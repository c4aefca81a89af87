#include <gtest/gtest.h>

#include "app/DrawApp.h"
#include "app/MenuWindow.h"
#include "platform/app/Message.h"

// Each case runs the real event loop, which must end by itself.
TEST(QuitTest, QuitFromTheMenuEndsTheLoop)
{
	DrawApp* app = new DrawApp;
	BMessage quit(B_QUIT_REQUESTED);
	app->PostMessage(&quit);
	app->Run();  // returns once the loop has ended
	EXPECT_TRUE(app->IsQuitting());
	EXPECT_EQ(BWindow::CountWindows(), 0);  // every window was asked and quit
	delete app;
}

TEST(QuitTest, ClosingTheMainMenuWindowEndsTheProgram)
{
	DrawApp* app = new DrawApp;
	// The user closes the main menu window; the program's other windows
	// cannot be closed themselves.
	app->menu_window->PostMessage(B_QUIT_REQUESTED);
	app->Run();
	EXPECT_TRUE(app->IsQuitting());
	delete app;
}
