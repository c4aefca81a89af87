/*
 * Both the label and the copy read the record, so def must not be null.
 */
#include "media/desktop/FileFormatMenuItem.h"

#include "model/MessageCodes.h"
#include "platform/app/Message.h"

FileFormatMenuItem::FileFormatMenuItem(const media_file_format* def)
	: BMenuItem(def->pretty_name, new BMessage(MSG_FORMAT_CHOSEN)), format(*def)
{
}
