// A slider over an integer range. The message is sent when the user lets go
// of the thumb; the modification message on every move.
#pragma once

#include <string>

#include "platform/interface/Control.h"

class QSlider;

class BSlider : public BControl {
public:
	BSlider(BRect frame, const char* name, const char* label, BMessage* message, int32 minValue,
		int32 maxValue, thumb_style thumbType = B_BLOCK_THUMB,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_NAVIGABLE | B_WILL_DRAW | B_FRAME_EVENTS);
	~BSlider() override;

	void SetValue(int32 value) override;
	void SetModificationMessage(BMessage* message);
	BMessage* ModificationMessage() const { return fModification; }
	void SetLimits(int32 minValue, int32 maxValue);
	void GetLimits(int32* minValue, int32* maxValue) const;
	void SetHashMarks(hash_mark_location where);
	void SetHashMarkCount(int32 count);
	void SetLimitLabels(const char* minLabel, const char* maxLabel);
	thumb_style Style() const { return fStyle; }
	void SetStyle(thumb_style style) { fStyle = style; }
	void SetLabel(const char* label) override;
	void NativeResized() override;
	// Room for the label over the bar and the bar itself.
	void GetPreferredSize(float* width, float* height) override;

	// The text shown at the right end of the label line, asked again at
	// every change of the value (also while the thumb is dragged); null:
	// none. Subclasses show the value in their own terms.
	virtual const char* UpdateText() const { return nullptr; }
	// Asks UpdateText again (for subclasses whose text changed otherwise).
	void UpdateTextChanged();
	// The text shown now.
	const char* ShownText() const { return fShownText.c_str(); }

	// What the user does: dragging the thumb to a value, then letting go.
	void DragThumbTo(int32 value);
	void ReleaseThumb();

protected:
	void EnabledChanged() override;

private:
	void Layout();
	QSlider* fSlider;
	void* fLabelWidget;
	void* fValueWidget;
	std::string fShownText;
	BMessage* fModification;
	int32 fMin;
	int32 fMax;
	thumb_style fStyle;
	bool fSetting;
};
