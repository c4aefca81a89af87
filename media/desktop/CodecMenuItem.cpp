/*
 * The label comes from the encoder's record, so info must not be null.
 */
#include "media/desktop/CodecMenuItem.h"

#include "platform/app/Message.h"

CodecMenuItem::CodecMenuItem(const media_codec_info* info, uint32 what)
	: BMenuItem(info->pretty_name, new BMessage(what)), codec(*info)
{
}
