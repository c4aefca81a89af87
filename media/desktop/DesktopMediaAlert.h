// Points the media nodes' alert hook at a window alert, for the desktop
// program; kestrel-render keeps the default (a line on standard error).
#pragma once

void install_desktop_media_alert();
