/*
 * Builds an editor for a parameter web by asking a theme for a control per parameter and stacking
 * the results in one view. That view owns both the controls and the web, so deleting it frees
 * everything.
 */
#include "platform/interface/MediaTheme.h"

#include <algorithm>

#include "platform/interface/ParameterControls.h"
#include "platform/interface/View.h"
#include "platform/media/ParameterWeb.h"

namespace {
constexpr float kMargin = 5;
constexpr float kSpacing = 4;
constexpr float kSliderHeight = 38;
constexpr float kMenuFieldHeight = 22;
constexpr float kDefaultWidth = 175;

// The editor of a whole web: the controls one under the other, in the
// web's order. It keeps the web that its controls edit.
class ParameterWebView : public BView {
public:
	ParameterWebView(BRect frame, BParameterWeb* web)
		: BView(frame, "parameter view", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_WILL_DRAW),
		  fWeb(web)
	{
	}
	~ParameterWebView() override
	{
		// The controls go before the web, since they edit parameters that belong to it.
		while (CountChildren() > 0) {
			BView* child = ChildAt(0);
			RemoveChild(child);
			delete child;
		}
		delete fWeb;
	}
	void AttachedToWindow() override
	{
		if (Parent() != nullptr)
			SetViewColor(Parent()->ViewColor());
	}

private:
	BParameterWeb* fWeb;
};

class DefaultTheme : public BMediaTheme {};
}  // namespace

BMediaTheme::~BMediaTheme() = default;

BMediaTheme* BMediaTheme::PreferredTheme()
{
	// One shared object for the whole program; callers must not delete it.
	static DefaultTheme theme;
	return &theme;
}

BView* BMediaTheme::MakeViewFor(BParameter* parameter, float width)
{
	// Leaves a margin on both sides, so a width of 175 gives 165, but never less than 20.
	float inner = std::max(20.0f, width - 2 * kMargin);
	switch (parameter->Type()) {
		// The casts below rely on Type() matching the parameter's real class.
		case B_CONTINUOUS_PARAMETER:
			return new ParameterSlider(BRect(0, 0, inner, kSliderHeight - 1),
				static_cast<BContinuousParameter*>(parameter));
		case B_DISCRETE_PARAMETER:
			return new ParameterMenuField(BRect(0, 0, inner, kMenuFieldHeight - 1),
				static_cast<BDiscreteParameter*>(parameter));
		default:
			return nullptr;
	}
}

BView* BMediaTheme::ViewFor(BParameterWeb* web, const BRect* hintRect, BMediaTheme* usingTheme)
{
	if (web == nullptr)
		return nullptr;
	BMediaTheme* theme = usingTheme != nullptr ? usingTheme : PreferredTheme();
	float width = hintRect != nullptr && hintRect->IsValid() ? hintRect->Width() : kDefaultWidth;
	ParameterWebView* view = new ParameterWebView(BRect(0, 0, width, 0), web);
	float y = kSpacing;
	for (int32 i = 0; i < web->CountParameters(); i++) {
		BView* control = theme->MakeViewFor(web->ParameterAt(i), width);
		// Parameters without a control take up no space.
		if (control == nullptr)
			continue;
		control->MoveTo(kMargin, y);
		view->AddChild(control);
		// Height() is one less than the pixel rows. A slider of 38 rows moves y from 4 to 4 + 37 +
		// 1 + 4 = 46.
		y += control->Frame().Height() + 1 + kSpacing;
	}
	// After that one slider the height is set to 45, which is rows 0 to 45; without controls it is
	// 0.
	view->ResizeTo(width, y > kSpacing ? y - 1 : 0);
	return view;
}
