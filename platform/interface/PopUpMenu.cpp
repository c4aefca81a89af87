/*
 * Runs a menu at a point of the screen and returns the pick. The pick comes from the test chooser
 * if one is set, else from QMenu's own loop, and both pass the same check before delivery.
 * Delivery calls Invoke directly, not ItemTriggered, so Go itself marks nothing.
 */
#include "platform/interface/PopUpMenu.h"

#include <QAction>
#include <QMenu>
#include <QSignalBlocker>

#include <memory>
#include <vector>

#include "platform/interface/InterfaceTesting.h"
#include "platform/interface/MenuItem.h"
#include "platform/interface/QtGlue.h"

BPopUpMenu::BPopUpMenu(const char* name, bool radioMode, bool labelFromMarked, menu_layout layout)
	: BMenu(name, layout)
{
	SetRadioMode(radioMode);
	SetLabelFromMarked(labelFromMarked);
}

BPopUpMenu::~BPopUpMenu() = default;

BMenuItem* BPopUpMenu::Go(BPoint screenPoint, bool deliversMessage, bool, bool)
{
	BMenuItem* chosen = nullptr;
	if (interface_testing::popup_chooser()) {
		chosen = ItemAt(interface_testing::popup_chooser()(*this));
	} else if (!gui_is_headless()) {
		// The pick is delivered below, as asked, not by the items themselves.
		std::vector<std::unique_ptr<QSignalBlocker>> quiet;
		// The blockers end with this block, so the actions signal again before the item is
		// invoked.
		for (int32 i = 0; i < CountItems(); i++)
			quiet.push_back(std::make_unique<QSignalBlocker>(ItemAt(i)->Action()));
		QAction* action = NativeMenu()->exec(QPoint(int(screenPoint.x), int(screenPoint.y)));
		for (int32 i = 0; i < CountItems() && action != nullptr; i++)
			if (ItemAt(i)->Action() == action)
				chosen = ItemAt(i);
	}
	// The chooser can name a separator or a disabled item, which count as no pick.
	if (chosen != nullptr && (dynamic_cast<BSeparatorItem*>(chosen) != nullptr || !chosen->IsEnabled()))
		chosen = nullptr;
	if (chosen != nullptr && deliversMessage)
		chosen->Invoke();
	return chosen;
}
