/*
 * Builds file panels without showing them: the caller keeps the pointer, shows the panel and
 * deletes it.
 */
#include "app/FilePanels.h"

#include "platform/app/Message.h"
#include "platform/app/Messenger.h"
#include "platform/interface/Window.h"

BFilePanel* make_panel(file_panel_mode mode, BHandler* target, uint32 what, const char* title,
	const char* button)
{
	BFilePanel* panel;
	if (target != nullptr) {
		BMessenger messenger(target);
		BMessage message(what);
		panel = new BFilePanel(mode, &messenger, nullptr, 0, true, &message);
	} else {
		panel = new BFilePanel(mode);
	}
	panel->Window()->SetTitle(title);
	// Without a button text the panel keeps its own label.
	if (button != nullptr)
		panel->SetButtonLabel(B_DEFAULT_BUTTON, button);
	return panel;
}
