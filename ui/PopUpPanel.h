// What the inspector's three panels share: the title line, the time fields
// and "OK". Each panel is a view named "PopUpView" that follows the window's
// left, right and top edges; attached to the inspector it shows the times of
// the inspected item as whole microseconds, with minutes and seconds in each
// field's tooltip.
#pragma once

#include <string>

#include "platform/interface/InterfaceDefs.h"
#include "platform/interface/View.h"

class BButton;
class BCheckBox;
class BSlider;
class BTextControl;
struct EventComposant;

class PopUpPanel : public BView {
public:
	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;

	// Shows the item's times in the fields.
	void ShowTimes(const EventComposant* item);
	// Shows one time in one of the fields.
	static void ShowTime(BTextControl* control, bigtime_t time);
	// Shows a clip's volume and mute.
	void ShowSound(const EventComposant* item);

	BButton* ok_button;
	BTextControl* begin_control;  // the clip panel only, else null
	BTextControl* volume_control;  // the clip panel only: its sound's volume in percent
	BSlider* volume_slider;        // the clip panel only: the same volume, dragged
	BCheckBox* mute_box;           // the clip panel only
	// The clip panel only, taking input for sounds of the audio track alone:
	// their fade lengths (µs).
	BTextControl* fade_in_control;
	BTextControl* fade_out_control;
	BTextControl* time_control;
	BTextControl* duration_control;
	menu_info menu_look;

protected:
	struct field {
		const char* name;
		BRect frame;
	};
	// `begin` has a null name for the effect panels.
	PopUpPanel(BRect frame, const char* titlePrefix, field time, field begin, field duration,
		BRect okFrame);
	// The item's text after the title prefix.
	virtual const char* TitleText(const EventComposant* item) const = 0;

private:
	// Places the fields and the button at their preferred sizes; the panel
	// takes the height they need.
	void LayOut();
	const EventComposant* Item() const;
	std::string fTitlePrefix;
};

class PopUpFiltre : public PopUpPanel {
public:
	explicit PopUpFiltre(BRect frame);

protected:
	const char* TitleText(const EventComposant* item) const override;
};

class PopUpTransition : public PopUpPanel {
public:
	explicit PopUpTransition(BRect frame);

protected:
	const char* TitleText(const EventComposant* item) const override;
};

class PopUpVideo : public PopUpPanel {
public:
	explicit PopUpVideo(BRect frame);

protected:
	const char* TitleText(const EventComposant* item) const override;
};
