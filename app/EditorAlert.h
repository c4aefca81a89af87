// The editor's warnings (one alert with an "OK" button, shown without
// waiting) and the questions it asks before it leaves or replaces something.
#pragma once

#include <string>

#include "platform/interface/Alert.h"

inline void show_alert(const char* title, const std::string& text)
{
	(new BAlert(title, text.c_str(), "OK", nullptr, nullptr, B_WIDTH_AS_USUAL,
		 B_WARNING_ALERT))->Go(nullptr);
}

// "Save changes to NAME?": 0 "Save", 1 "Don't Save", 2 "Cancel".
inline int32 ask_to_save_changes(const std::string& name)
{
	std::string text = "Save changes to " + name + "?";
	return (new BAlert("Unsaved changes", text.c_str(), "Save", "Don't Save", "Cancel",
		B_WIDTH_AS_USUAL, B_WARNING_ALERT))->Go();
}

// Whether to replace a file that is not a movie (`reason` says what it is).
inline bool ask_to_replace(const std::string& reason)
{
	// Without a display the first button answers: nothing is replaced.
	return (new BAlert("Render", (reason + "\n\nReplace it with the movie?").c_str(), "Cancel",
		"Replace", nullptr, B_WIDTH_AS_USUAL, B_WARNING_ALERT))->Go() == 1;
}

// Whether to restore the copy an earlier run left of unsaved changes to `name`.
inline bool ask_to_restore(const std::string& name)
{
	std::string text = "Kestrel did not end properly. Restore the unsaved changes to " + name
		+ "?";
	BAlert* alert = new BAlert("Recovery", text.c_str(), "Restore", "Discard");
	// Return keeps the work: nothing is lost by a reflex.
	alert->SetDefaultButton(0);
	return alert->Go() == 0;
}

// The "About" box.
inline void show_about()
{
	(new BAlert("About", "Kestrel!\n\n"
		"Open-source video editing software: clips on two video tracks, 23 filters and "
		"7 transitions, rendered into a new movie file through a chain of media nodes.\n\n"
		"Written by the Kestrel developers, with thanks to everyone who tried it, "
		"reported what went wrong and sent fixes.", "OK!", nullptr, nullptr, B_WIDTH_AS_USUAL,
		B_INFO_ALERT))->Go();
}

// A file given to the editor that it cannot play.
inline void show_cannot_play(const char* path)
{
	std::string text = std::string("\"") + path + "\" cannot be played: it is not a movie file, "
		"or the codec for this movie is not available.";
	(new BAlert("Attention", text.c_str(), "OK"))->Go(nullptr);
}
