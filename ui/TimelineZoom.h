// The timeline's zoom and scrolling: the scale (pixels per second) from the
// slider, the mouse wheel or "Zoom to Fit", the scroll bars' range for the
// timeline's length, and scrolling that keeps a time or the playhead in view.
#pragma once

class TimeView;

class TimelineZoom {
public:
	explicit TimelineZoom(TimeView& view) : view(view) {}

	void FixupScrollBars();
	// Takes the scale from the zoom slider and redraws.
	void Rescale();
	// Sets the scale; the scroll position keeps the time under view x `anchorX`.
	void ZoomTo(double newScale, float anchorX);
	// The whole edit in the view.
	void ZoomToFit();
	// Scrolls so that the playhead shows.
	void ShowPlayhead();
	void ScrollToX(float x);

private:
	TimeView& view;
};
