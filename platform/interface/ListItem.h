// An entry of a list view. It draws itself into the list view's frame for it.
#pragma once

#include <string>

#include "platform/interface/Rect.h"
#include "platform/support/SupportDefs.h"

class BFont;
class BView;

class BListItem {
public:
	explicit BListItem(uint32 outlineLevel = 0, bool expanded = true);
	virtual ~BListItem();

	float Height() const { return fHeight; }
	float Width() const { return fWidth; }
	void SetHeight(float height) { fHeight = height; }
	void SetWidth(float width) { fWidth = width; }
	bool IsSelected() const { return fSelected; }
	void Select() { fSelected = true; }
	void Deselect() { fSelected = false; }
	virtual void SetEnabled(bool enabled) { fEnabled = enabled; }
	bool IsEnabled() const { return fEnabled; }
	uint32 OutlineLevel() const { return fLevel; }

	// Sets the width from the owner and the height from the font.
	virtual void Update(BView* owner, const BFont* font);
	virtual void DrawItem(BView* owner, BRect frame, bool complete = false) = 0;

private:
	float fWidth;
	float fHeight;
	uint32 fLevel;
	bool fSelected;
	bool fEnabled;
};

// A list entry that shows a line of text.
class BStringItem : public BListItem {
public:
	explicit BStringItem(const char* text, uint32 outlineLevel = 0, bool expanded = true);
	void DrawItem(BView* owner, BRect frame, bool complete = false) override;
	void Update(BView* owner, const BFont* font) override;
	const char* Text() const { return fText.c_str(); }
	void SetText(const char* text) { fText = text ? text : ""; }

private:
	std::string fText;
	float fBaseline;
};
