// How the timeline canvas paints: the ruler, the band lines, the items with
// their labels, the playhead and the highlight of a band under a drag. The
// timeline view decides what to draw; this draws it on the view.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "model/EventComposant.h"
#include "platform/interface/Rect.h"

class BView;
class EventList;
struct SoundPeaks;

class TimelinePainter {
public:
	explicit TimelinePainter(BView& view) : view(view) {}

	// The ruler and the lines between the bands within `update`, and the
	// time before `movieStart` (the first item), where nothing is rendered, shaded.
	void Ruler(BRect update, double scale, bigtime_t movieStart);
	// What a clip's waveform is drawn from: null while it is not known.
	using peaks_function =
		std::function<std::shared_ptr<const SoundPeaks>(const EventComposant*)>;
	// The items that paint anything within `update`; `missing` tells the
	// clips whose file is gone, labelled so in red; `peaks` (may be empty)
	// gives the clips' waveforms, drawn under their labels.
	void Items(const EventList* items, BRect update, double scale,
		const std::function<bool(const EventComposant*)>& missing,
		const peaks_function& peaks = {});
	// The playhead at `x` (and, at a `speed` other than 0, its speed tag).
	void Playhead(float x, float bottom, double speed);
	// What the playhead covers at `x`.
	BRect PlayheadArea(float x, float bottom, double speed) const;
	// A band that takes the dragged clip (`clip`) or effect.
	void DropBand(BRect band, bool clip);

private:
	// A sound's fade in and fade out as lines across its rectangle.
	void FadeRamps(const EventComposant& item, double scale);
	void Item(const EventComposant& item, double scale, const std::string& label, bool missing,
		BRect update, const peaks_function& peaks);
	// Does the item paint anything within the update rectangle?
	bool NeedsDrawing(const EventComposant& item, const std::string& label, BRect update,
		double scale) const;
	// The label's width in the label font, measured once per text.
	float LabelWidth(const std::string& label) const;

	BView& view;
	mutable std::unordered_map<std::string, float> label_widths;
};
