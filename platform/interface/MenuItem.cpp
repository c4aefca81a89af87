/*
 * Ties a label, a message and an optional submenu to one QAction. The setters store the new state
 * and UpdateAction copies it to the action. A click travels from the action to the menu's
 * ItemTriggered and back to Invoke, which sends the message; DefaultTarget finds the window above
 * the item.
 */
#include "platform/interface/MenuItem.h"

#include <QAction>
#include <QMenu>

#include "platform/app/Message.h"
#include "platform/interface/Menu.h"
#include "platform/interface/MenuField.h"
#include "platform/interface/QtGlue.h"
#include "platform/interface/Window.h"

BMenuItem::BMenuItem(const char* label, BMessage* message, char shortcut, uint32 modifiers)
	: BInvoker(message, nullptr), fLabel(label ? label : ""), fSubmenu(nullptr), fMenu(nullptr),
	  fAction(nullptr), fShortcut(shortcut), fModifiers(modifiers), fEnabled(true),
	  fMarked(false), fSeparator(false)
{
	ensure_gui_application();
	fAction = new QAction;
	QObject::connect(fAction, &QAction::triggered, fAction, [this]() {
		if (fMenu != nullptr)
			fMenu->ItemTriggered(this);
	});
	UpdateAction();
}

BMenuItem::BMenuItem(BMenu* submenu, BMessage* message)
	: BMenuItem(submenu != nullptr ? submenu->Name() : "", message)
{
	// The item owns the submenu from here on and deletes it in its destructor.
	fSubmenu = submenu;
	if (submenu != nullptr) {
		submenu->fSuperitem = this;
		fAction->setMenu(submenu->NativeMenu());
	}
	UpdateAction();
}

BMenuItem::BMenuItem(SeparatorTag) : BMenuItem("", nullptr)
{
	fSeparator = true;
	fAction->setSeparator(true);
}

BMenuItem::~BMenuItem()
{
	// Leaves the menu while the action still exists, because RemoveItem takes it out of the QMenu.
	if (fMenu != nullptr)
		fMenu->RemoveItem(this);
	if (fSubmenu != nullptr) {
		// Both links are cut before the delete: the submenu removes its items as it dies, and
		// would otherwise report those changes up through this half-destroyed item.
		fAction->setMenu(nullptr);
		fSubmenu->fSuperitem = nullptr;
		delete fSubmenu;
	}
	delete fAction;
}

void BMenuItem::UpdateAction()
{
	QString text = QString::fromUtf8(fLabel.c_str());
	// Qt reads a single ampersand as a mnemonic mark, so "Cut & Paste" becomes "Cut && Paste".
	text.replace("&", "&&");
	if (fShortcut != 0) {
		QString keys = "Ctrl+";
		if (fModifiers & B_SHIFT_KEY)
			keys += "Shift+";
		if (fModifiers & B_OPTION_KEY)
			keys += "Alt+";
		keys += QChar(std::toupper(uchar(fShortcut)));
		// Text after a tab is shown in the shortcut column: 'r' with B_SHIFT_KEY reads
		// "Ctrl+Shift+R". This is display only; register_menu_shortcuts takes care of the keys.
		text += "\t" + keys;
	}
	fAction->setText(text);
	fAction->setEnabled(fEnabled);
	fAction->setCheckable(fMarked || (fMenu != nullptr && fMenu->IsRadioMode()));
	fAction->setChecked(fMarked);
}

void BMenuItem::SetLabel(const char* label)
{
	fLabel = label ? label : "";
	UpdateAction();
	if (fMenu != nullptr)
		fMenu->ItemsChanged();
}

void BMenuItem::SetToolTip(const char* text)
{
	fToolTip = text != nullptr ? text : "";
	fAction->setToolTip(QString::fromUtf8(fToolTip.c_str()));
}

void BMenuItem::SetEnabled(bool enabled)
{
	fEnabled = enabled;
	UpdateAction();
}

void BMenuItem::SetMarked(bool marked)
{
	if (marked == fMarked)
		return;
	fMarked = marked;
	UpdateAction();
	if (marked && fMenu != nullptr)
		fMenu->ItemMarked(this);
	else if (fMenu != nullptr)
		fMenu->ItemsChanged();
}

void BMenuItem::SetShortcut(char shortcut, uint32 modifiers)
{
	fShortcut = shortcut;
	fModifiers = modifiers;
	UpdateAction();
}

char BMenuItem::Shortcut(uint32* modifiers) const
{
	// The command key is implied in what is stored and added here, so B_SHIFT_KEY comes back as
	// B_SHIFT_KEY | B_COMMAND_KEY.
	if (modifiers != nullptr)
		*modifiers = fShortcut != 0 ? (fModifiers | B_COMMAND_KEY) : 0;
	return fShortcut;
}

status_t BMenuItem::Invoke(BMessage* message)
{
	if (!fEnabled)
		return B_ERROR;
	return BInvoker::Invoke(message);
}

BMessenger BMenuItem::DefaultTarget() const
{
	// The window the menu is in, through the menus above it.
	BMenu* menu = fMenu;
	while (menu != nullptr && menu->Supermenu() != nullptr)
		menu = menu->Supermenu();
	if (menu == nullptr)
		return BMessenger();
	if (menu->Window() != nullptr)
		return BMessenger(menu->Window());
	// A field's menu may have no window of its own, so the field's window stands in.
	if (menu->fOwnerField != nullptr) {
		BMenuField* field = static_cast<BMenuField*>(menu->fOwnerField);
		if (field->Window() != nullptr)
			return BMessenger(field->Window());
	}
	return BMessenger();
}

void BMenuItem::AddInvokeFields(BMessage* message)
{
	// The index counts within the item's own menu, not from the top menu.
	if (fMenu != nullptr)
		message->AddInt32("index", fMenu->IndexOf(this));
}

BSeparatorItem::BSeparatorItem() : BMenuItem(SeparatorTag{}) {}
