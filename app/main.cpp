#include "app/DrawApp.h"
#include "media/MediaAlert.h"
#include "platform/interface/Alert.h"
#include "resources/KestrelResources.h"

int main(int argc, char** argv)
{
	install_kestrel_resources();
	// Errors found by the media nodes (an output file that cannot be made)
	// reach the user as an alert that does not hold up the node's thread.
	set_media_alert_hook([](const char* title, const char* text, const char* button) {
		(new BAlert(title, text, button))->Go(nullptr);
	});
	BApplication::SetArguments(argc, argv);
	DrawApp* app = new DrawApp();
	app->Run();
	delete app;
	return 0;
}
