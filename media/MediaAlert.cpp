/*
 * Guards one process-wide hook with a mutex, for both swapping and reading.
 */
#include "media/MediaAlert.h"

#include <cstdio>
#include <mutex>

namespace {
std::mutex sLock;
MediaAlertHook sHook;
}

MediaAlertHook set_media_alert_hook(MediaAlertHook hook)
{
	std::lock_guard<std::mutex> lock(sLock);
	MediaAlertHook previous = std::move(sHook);
	sHook = std::move(hook);
	return previous;
}

void show_media_alert(const char* title, const char* text, const char* button)
{
	MediaAlertHook hook;
	{
		// Copying lets the hook run unlocked, so it can block or call set_media_alert_hook without
		// deadlocking.
		std::lock_guard<std::mutex> lock(sLock);
		hook = sHook;
	}
	if (hook)
		hook(title, text, button);
	else
		fprintf(stderr, "%s: %s\n", title, text);
}
