// Message codes that the platform itself sends or understands.
#pragma once

#include "platform/support/SupportDefs.h"

// Gives messages and their fields numeric codes, written as four-character constants. Their value
// is implementation-defined, though the usual compilers put the first character in the highest
// byte. Flattened messages hold these numbers, so changing one makes data flattened earlier
// unreadable.
enum {
	B_QUIT_REQUESTED = '_QRQ',
	B_READY_TO_RUN = '_RTR',
	B_REFS_RECEIVED = 'RREF',
	B_SIMPLE_DATA = 'DATA',
	B_CANCEL = '_CNC',
	B_ABOUT_REQUESTED = '_ABR',
	B_WINDOW_ACTIVATED = '_ACT',
	B_MOUSE_DOWN = '_MDN',
	B_MOUSE_UP = '_MUP',
	B_MOUSE_MOVED = '_MMV',
	B_KEY_DOWN = '_KYD',
	B_MOUSE_WHEEL_CHANGED = '_MWC',  // "where", "be:wheel_delta_x", "be:wheel_delta_y" (notches)
	B_NO_REPLY = '_NRP',
	B_MESSAGE_NOT_UNDERSTOOD = '_MNU',
	B_PULSE = '_PUL',
	B_CUT = 'CCUT',
	B_COPY = 'COPY',
	B_PASTE = 'PSTE',
	B_SELECT_ALL = 'SALL',
	B_SAVE_REQUESTED = 'SAVE',
	B_NODE_MONITOR = 'NDMN',
	B_CONTROL_INVOKED = 'CIVK',
	B_CONTROL_MODIFIED = 'CMOD',
};

// Field type codes of BMessage.
enum {
	// A wildcard for lookups; BMessage refuses to add a field of this type.
	B_ANY_TYPE = 'ANYT',
	B_BOOL_TYPE = 'BOOL',
	B_INT8_TYPE = 'BYTE',
	B_INT16_TYPE = 'SHRT',
	B_INT32_TYPE = 'LONG',
	B_INT64_TYPE = 'LLNG',
	B_FLOAT_TYPE = 'FLOT',
	B_DOUBLE_TYPE = 'DBLE',
	B_STRING_TYPE = 'CSTR',
	B_POINTER_TYPE = 'PNTR',
	// Equals B_REFS_RECEIVED without a clash, since one is a field's type and the other a
	// message's code.
	B_REF_TYPE = 'RREF',
	B_MESSAGE_TYPE = 'MSGG',
	B_RAW_TYPE = 'RAWT',
	B_POINT_TYPE = 'BPNT',
	B_RECT_TYPE = 'RECT',
	B_MESSENGER_TYPE = 'MSNG',
};
