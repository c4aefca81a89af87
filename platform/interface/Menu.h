// A list of menu items, shown as a column (a menu) or a row (a menu bar).
#pragma once

#include <string>
#include <vector>

#include "platform/app/Messenger.h"
#include "platform/interface/View.h"

class BMenuItem;
class BHandler;
class BLooper;
class QMenu;

class BMenu : public BView {
public:
	explicit BMenu(const char* name, menu_layout layout = B_ITEMS_IN_COLUMN);
	~BMenu() override;

	bool AddItem(BMenuItem* item);
	bool AddItem(BMenuItem* item, int32 index);
	bool AddItem(BMenu* submenu);
	bool AddSeparatorItem();
	// Removing gives the item back to the caller.
	bool RemoveItem(BMenuItem* item);
	BMenuItem* RemoveItem(int32 index);
	bool RemoveItems(int32 index, int32 count, bool deleteItems = false);

	int32 CountItems() const { return int32(fItems.size()); }
	BMenuItem* ItemAt(int32 index) const;
	int32 IndexOf(const BMenuItem* item) const;
	BMenuItem* FindItem(const char* label) const;
	BMenuItem* FindItem(uint32 command) const;
	BMenuItem* FindMarked() const;
	BMenu* SubmenuAt(int32 index) const;
	BMenuItem* Superitem() const { return fSuperitem; }
	BMenu* Supermenu() const;

	virtual status_t SetTargetForItems(BHandler* target);
	virtual status_t SetTargetForItems(BMessenger messenger);
	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const { return fEnabled; }
	virtual void SetRadioMode(bool on) { fRadioMode = on; }
	bool IsRadioMode() const { return fRadioMode; }
	virtual void SetLabelFromMarked(bool on) { fLabelFromMarked = on; }
	bool IsLabelFromMarked() const { return fLabelFromMarked; }
	menu_layout Layout() const { return fLayout; }

	QMenu* NativeMenu() const { return fMenu; }

protected:
	BMenu(BRect frame, const char* name, uint32 resizingMode, uint32 flags, menu_layout layout,
		bool resizeToFit);
	// An item was added, removed or changed: native widgets follow.
	virtual void ItemsChanged();

private:
	friend class BMenuItem;
	friend class BMenuField;
	void ItemMarked(BMenuItem* item);
	void Rebuild();

public:
	// The user chose the item (a click or its shortcut): marks it in radio
	// mode and invokes it.
	void ItemTriggered(BMenuItem* item);

private:

	std::vector<BMenuItem*> fItems;
	QMenu* fMenu;
	BMenuItem* fSuperitem;
	menu_layout fLayout;
	bool fEnabled;
	bool fRadioMode;
	bool fLabelFromMarked;

protected:
	bool fResizeToFit;
	// Called after any change of the items, for the owner of the menu (a menu field).
	void* fOwnerField;
};
