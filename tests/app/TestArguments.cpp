// The test runner's own flags (--gtest_filter=...) are not files for the
// editor to open: every application in these tests starts with none. And
// they start without the splash's second; the splash test asks for it.
#include "app/SplashScreen.h"
#include "platform/interface/Application.h"

namespace {
struct NoArguments {
	NoArguments()
	{
		static char name[] = "app_tests";
		char* argv[] = {name};
		BApplication::SetArguments(1, argv);
		SplashScreen::SetShowingTime(0);
	}
} no_arguments;
}  // namespace
