// The editor's file panels (import, open, save), made on first use.
#pragma once

#include "platform/storage/FilePanel.h"

class BHandler;

// A file panel answering `target` with `what` (the application, with the
// panel's own messages, when there is none), titled and with its button named.
BFilePanel* make_panel(file_panel_mode mode, BHandler* target, uint32 what, const char* title,
	const char* button = nullptr);
