/*
 * Supplies the fixed look of the interface, meaning fill patterns, colours and menu settings, and
 * reads the keyboard's modifiers from Qt. The values are built in, and the menu background comes
 * from ui_color so that both agree.
 */
#include "platform/interface/InterfaceDefs.h"

#include <QGuiApplication>

#include <cstring>

#include "platform/interface/QtGlue.h"

const pattern B_SOLID_HIGH = {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
const pattern B_SOLID_LOW = {{0, 0, 0, 0, 0, 0, 0, 0}};
// 0xaa and 0x55 are 10101010 and 01010101 in binary, so alternating rows form a checkerboard.
const pattern B_MIXED_COLORS = {{0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55}};

rgb_color ui_color(color_which which)
{
	switch (which) {
		case B_PANEL_BACKGROUND_COLOR:
		case B_MENU_BACKGROUND_COLOR:
		case B_CONTROL_BACKGROUND_COLOR:
			return make_color(216, 216, 216);
		case B_MENU_SELECTION_BACKGROUND_COLOR:
			return make_color(168, 168, 168);
		case B_DOCUMENT_BACKGROUND_COLOR:
			return make_color(255, 255, 255);
		case B_KEYBOARD_NAVIGATION_COLOR:
			return make_color(0, 0, 229);
		case B_WINDOW_TAB_COLOR:
			return make_color(255, 203, 0);
		// The text colours have no case of their own and come out black here.
		default:
			return make_color(0, 0, 0);
	}
}

uint32 modifiers()
{
	// Without an application object there is no keyboard to ask, so no modifier is reported.
	if (QCoreApplication::instance() == nullptr)
		return 0;
	return qt_to_modifiers(QGuiApplication::queryKeyboardModifiers());
}

status_t get_menu_info(menu_info* info)
{
	if (info == nullptr)
		return B_BAD_VALUE;
	// Clearing the struct first also ends the names: strncpy writes at most 63 of the 64 bytes,
	// and the last stays zero.
	std::memset(info, 0, sizeof(*info));
	info->font_size = 12;
	std::strncpy(info->f_family, "DejaVu Sans", sizeof(info->f_family) - 1);
	std::strncpy(info->f_style, "Book", sizeof(info->f_style) - 1);
	info->background_color = ui_color(B_MENU_BACKGROUND_COLOR);
	info->separator = 0;
	info->click_to_open = true;
	info->triggers_always_shown = false;
	return B_OK;
}
