// A menu item that stands for one file format; it carries a copy of the
// format's record and sends MSG_FORMAT_CHOSEN.
#pragma once

#include "platform/interface/MenuItem.h"
#include "platform/mediafile/MediaFormats.h"

class FileFormatMenuItem : public BMenuItem {
public:
	explicit FileFormatMenuItem(const media_file_format* def);

	media_file_format format;
};
