// One entry of a menu: a label, a message and a keyboard shortcut, or a
// submenu.
#pragma once

#include <string>

#include "platform/interface/Invoker.h"
#include "platform/interface/Rect.h"

class BMenu;
class QAction;

class BMenuItem : public BInvoker {
public:
	// `shortcut` is a character typed with the command key (Ctrl), plus the
	// keys in `modifiers` (B_SHIFT_KEY); 0 for none.
	BMenuItem(const char* label, BMessage* message, char shortcut = 0, uint32 modifiers = 0);
	explicit BMenuItem(BMenu* submenu, BMessage* message = nullptr);
	~BMenuItem() override;

	virtual void SetLabel(const char* label);
	const char* Label() const { return fLabel.c_str(); }
	virtual void SetEnabled(bool enabled);
	// Shown when the pointer rests on the item.
	void SetToolTip(const char* text);
	const char* ToolTipText() const { return fToolTip.c_str(); }
	bool IsEnabled() const { return fEnabled; }
	virtual void SetMarked(bool marked);
	bool IsMarked() const { return fMarked; }
	virtual void SetShortcut(char shortcut, uint32 modifiers);
	char Shortcut(uint32* modifiers = nullptr) const;

	BMenu* Submenu() const { return fSubmenu; }
	BMenu* Menu() const { return fMenu; }
	BRect Frame() const { return BRect(); }

	status_t Invoke(BMessage* message = nullptr) override;

	QAction* Action() const { return fAction; }

protected:
	void* InvokeSource() override { return this; }
	BMessenger DefaultTarget() const override;
	void AddInvokeFields(BMessage* message) override;

private:
	friend class BMenu;
	void UpdateAction();
	std::string fLabel;
	std::string fToolTip;
	BMenu* fSubmenu;
	BMenu* fMenu;
	QAction* fAction;
	char fShortcut;
	uint32 fModifiers;
	bool fEnabled;
	bool fMarked;
	bool fSeparator;

protected:
	struct SeparatorTag {};
	explicit BMenuItem(SeparatorTag);
};

class BSeparatorItem : public BMenuItem {
public:
	BSeparatorItem();
};
