#include "app/DrawApp.h"
#include "media/desktop/DesktopMediaAlert.h"
#include "resources/KestrelResources.h"

int main(int argc, char** argv)
{
	install_kestrel_resources();
	// Errors found by the media nodes (an output file that cannot be made)
	// reach the user as an alert.
	install_desktop_media_alert();
	BApplication::SetArguments(argc, argv);
	DrawApp* app = new DrawApp();
	app->Run();
	delete app;
	return 0;
}
