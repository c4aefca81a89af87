// How the media nodes tell the user about an error: a settable hook, so
// that the nodes need no window code. By default it prints "Title: text"
// on standard error; the application points it at a modal alert.
#pragma once

#include <functional>

// Shows one alert with a title, a text and one button; returns when done.
using MediaAlertHook = std::function<void(const char* title, const char* text, const char* button)>;

// Replaces the hook (null: back to the default); returns the previous one.
MediaAlertHook set_media_alert_hook(MediaAlertHook hook);
void show_media_alert(const char* title, const char* text, const char* button);
