#include "media/desktop/DesktopMediaAlert.h"

#include "media/MediaAlert.h"
#include "platform/interface/Alert.h"

void install_desktop_media_alert()
{
	// Shown without waiting, so that the node's thread is not held up.
	set_media_alert_hook([](const char* title, const char* text, const char* button) {
		(new BAlert(title, text, button))->Go(nullptr);
	});
}
