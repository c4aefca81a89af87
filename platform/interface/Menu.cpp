/*
 * Keeps an ordered list of items and mirrors it into a QMenu. Adding and removing end in Rebuild,
 * which refills the QMenu in list order and calls ItemsChanged, so that a menu bar, an owning
 * field and the menus above can follow. A picked item comes back through ItemTriggered. The menu
 * owns the items in its list, and an item owns its action and its submenu.
 */
#include "platform/interface/Menu.h"

#include <QAction>
#include <QMenu>

#include <algorithm>
#include <cstring>

#include "platform/app/Message.h"
#include "platform/interface/MenuField.h"
#include "platform/interface/MenuItem.h"
#include "platform/interface/QtGlue.h"
#include "platform/interface/Window.h"

BMenu::BMenu(const char* name, menu_layout layout)
	: BMenu(BRect(0, 0, 0, 0), name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW, layout, true)
{
}

BMenu::BMenu(BRect frame, const char* name, uint32 resizingMode, uint32 flags, menu_layout layout,
	bool resizeToFit)
	: BView(frame, name, resizingMode, flags), fMenu(nullptr), fSuperitem(nullptr),
	  fLayout(layout), fEnabled(true), fRadioMode(false), fLabelFromMarked(false),
	  fResizeToFit(resizeToFit), fOwnerField(nullptr)
{
	fMenu = new QMenu(QString::fromUtf8(Name()));
	// Items may say more in a tooltip (a recent project's full path).
	fMenu->setToolTipsVisible(true);
}

BMenu::~BMenu()
{
	// RemoveItem clears the item's link to this menu before the delete; otherwise the item's
	// destructor would call RemoveItem again. The QMenu goes last because RemoveItem still uses
	// it.
	while (!fItems.empty()) {
		BMenuItem* item = fItems.back();
		RemoveItem(item);
		delete item;
	}
	delete fMenu;
}

bool BMenu::AddItem(BMenuItem* item)
{
	return AddItem(item, CountItems());
}

bool BMenu::AddItem(BMenuItem* item, int32 index)
{
	// An item can be in one menu at a time, and an index equal to the count appends. On false
	// nothing has changed and the caller still owns the item.
	if (item == nullptr || item->fMenu != nullptr || index < 0 || index > CountItems())
		return false;
	fItems.insert(fItems.begin() + index, item);
	item->fMenu = this;
	// Needs the link set above: the action is checkable when its menu is in radio mode.
	item->UpdateAction();
	if (item->IsMarked() && fRadioMode)
		ItemMarked(item);
	Rebuild();
	return true;
}

bool BMenu::AddItem(BMenu* submenu)
{
	return submenu != nullptr && AddItem(new BMenuItem(submenu));
}

bool BMenu::AddSeparatorItem()
{
	return AddItem(new BSeparatorItem);
}

bool BMenu::RemoveItem(BMenuItem* item)
{
	auto it = std::find(fItems.begin(), fItems.end(), item);
	if (it == fItems.end())
		return false;
	fItems.erase(it);
	item->fMenu = nullptr;
	fMenu->removeAction(item->Action());
	Rebuild();
	return true;
}

BMenuItem* BMenu::RemoveItem(int32 index)
{
	BMenuItem* item = ItemAt(index);
	if (item != nullptr)
		RemoveItem(item);
	return item;
}

bool BMenu::RemoveItems(int32 index, int32 count, bool deleteItems)
{
	if (index < 0 || count < 0 || index + count > CountItems())
		return false;
	for (int32 i = 0; i < count; i++) {
		// Later items move down after a removal, so the index stays: index 2 and count 3 take what
		// was at 2, 3 and 4.
		BMenuItem* item = RemoveItem(index);
		if (deleteItems)
			delete item;
	}
	return true;
}

BMenuItem* BMenu::ItemAt(int32 index) const
{
	return index >= 0 && index < CountItems() ? fItems[index] : nullptr;
}

int32 BMenu::IndexOf(const BMenuItem* item) const
{
	auto it = std::find(fItems.begin(), fItems.end(), item);
	return it == fItems.end() ? -1 : int32(it - fItems.begin());
}

BMenuItem* BMenu::FindItem(const char* label) const
{
	if (label == nullptr)
		return nullptr;
	// Depth first: an item's submenu is searched before the next item, so with equal labels the
	// first in that order wins.
	for (BMenuItem* item : fItems) {
		if (std::strcmp(item->Label(), label) == 0)
			return item;
		if (item->Submenu() != nullptr)
			if (BMenuItem* found = item->Submenu()->FindItem(label))
				return found;
	}
	return nullptr;
}

BMenuItem* BMenu::FindItem(uint32 command) const
{
	for (BMenuItem* item : fItems) {
		if (item->Message() != nullptr && item->Message()->what == command)
			return item;
		if (item->Submenu() != nullptr)
			if (BMenuItem* found = item->Submenu()->FindItem(command))
				return found;
	}
	return nullptr;
}

BMenuItem* BMenu::FindMarked() const
{
	for (BMenuItem* item : fItems)
		if (item->IsMarked())
			return item;
	return nullptr;
}

BMenu* BMenu::SubmenuAt(int32 index) const
{
	BMenuItem* item = ItemAt(index);
	return item != nullptr ? item->Submenu() : nullptr;
}

BMenu* BMenu::Supermenu() const
{
	return fSuperitem != nullptr ? fSuperitem->Menu() : nullptr;
}

status_t BMenu::SetTargetForItems(BHandler* target)
{
	status_t result = B_OK;
	for (BMenuItem* item : fItems) {
		status_t status = item->SetTarget(target);
		// A failure does not stop the loop; the last one is returned.
		if (status != B_OK)
			result = status;
	}
	return result;
}

status_t BMenu::SetTargetForItems(BMessenger messenger)
{
	for (BMenuItem* item : fItems)
		item->SetTarget(messenger);
	return B_OK;
}

void BMenu::SetEnabled(bool enabled)
{
	fEnabled = enabled;
	fMenu->setEnabled(enabled);
	if (fSuperitem != nullptr)
		fSuperitem->SetEnabled(enabled);
	ItemsChanged();
}

void BMenu::ItemMarked(BMenuItem* item)
{
	if (fRadioMode) {
		for (BMenuItem* other : fItems)
			if (other != item && other->IsMarked()) {
				// Set directly, since SetMarked would report each unmarking; ItemsChanged runs
				// once below, when a single mark is left.
				other->fMarked = false;
				other->UpdateAction();
			}
	}
	ItemsChanged();
}

void BMenu::ItemTriggered(BMenuItem* item)
{
	BMenu* root = this;
	while (root->Supermenu() != nullptr)
		root = root->Supermenu();
	BWindow* window = root->Window();
	if (window == nullptr && root->fOwnerField != nullptr)
		window = static_cast<BMenuField*>(root->fOwnerField)->Window();
	if (window != nullptr)
		window->Lock();
	// Marked before the message goes out, so that a receiver asking for the marked item finds the
	// new one.
	if (fRadioMode)
		item->SetMarked(true);
	item->Invoke();
	if (window != nullptr)
		window->Unlock();
}

void BMenu::Rebuild()
{
	// Taking an action out of a QMenu does not delete it. Refilling from empty puts an item
	// inserted in the middle in its place.
	for (QAction* action : fMenu->actions())
		fMenu->removeAction(action);
	for (BMenuItem* item : fItems)
		fMenu->addAction(item->Action());
	ItemsChanged();
	// New shortcuts work at once in a window that shows the menu.
	BMenu* root = this;
	while (root->Supermenu() != nullptr)
		root = root->Supermenu();
	if (root->Window() != nullptr)
		register_menu_shortcuts(root->Window(), this);
}

void BMenu::ItemsChanged()
{
	if (fOwnerField != nullptr)
		static_cast<BMenuField*>(fOwnerField)->MenuChanged();
	// Climbs one menu at a time, so a change deep in a submenu reaches the field or bar at the
	// top.
	if (BMenu* super = Supermenu())
		super->ItemsChanged();
}
