// A menu item that stands for one encoder; it carries a copy of the
// encoder's record and sends the message code it was given.
#pragma once

#include "platform/interface/MenuItem.h"
#include "platform/mediafile/MediaFormats.h"

class CodecMenuItem : public BMenuItem {
public:
	CodecMenuItem(const media_codec_info* info, uint32 what);

	media_codec_info codec;
};
