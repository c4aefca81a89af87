// A label and a pop-up menu; the field shows the marked item's label when
// the menu takes its label from the marked item.
#pragma once

#include <string>

#include "platform/interface/View.h"

class BMenu;
class BMenuItem;
class QLabel;
class QPushButton;

class BMenuField : public BView {
public:
	BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	~BMenuField() override;

	BMenu* Menu() const { return fMenu; }
	// The item that stands for the menu in the field.
	BMenuItem* MenuItem() const;
	void SetLabel(const char* label);
	const char* Label() const { return fLabel.c_str(); }
	void SetDivider(float position);
	float Divider() const { return fDivider; }
	void SetEnabled(bool enabled);
	bool IsEnabled() const { return fEnabled; }
	void NativeResized() override;
	void AttachedToWindow() override;

	// The text the field shows now.
	const char* FieldText() const;

private:
	friend class BMenu;
	void MenuChanged();
	void Layout();
	BMenu* fMenu;
	BMenuItem* fMenuItem;  // holds the menu
	std::string fLabel;
	mutable std::string fFieldText;
	float fDivider;
	bool fEnabled;
	QLabel* fLabelWidget;
	QPushButton* fButton;
};
