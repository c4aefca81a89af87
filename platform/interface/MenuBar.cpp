/*
 * Shows a menu's items as a row in a QMenuBar. ItemsChanged refills the row whenever BMenu reports
 * a change, and attaching to a window registers the shortcuts and fits the height.
 */
#include "platform/interface/MenuBar.h"

#include <QAction>
#include <QMenuBar>

#include "platform/interface/MenuItem.h"
#include "platform/interface/QtGlue.h"
#include "platform/interface/Window.h"

BMenuBar::BMenuBar(BRect frame, const char* name, uint32 resizingMode, menu_layout layout,
	bool resizeToFit)
	: BMenu(frame, name, resizingMode, B_WILL_DRAW | B_FRAME_EVENTS, layout, resizeToFit),
	  fBar(new QMenuBar)
{
	fBar->setNativeMenuBar(false);
	SetNativeContent(fBar);
}

BMenuBar::~BMenuBar()
{
	if (application_menu_bar() == this)
		set_application_menu_bar(nullptr);
	for (QAction* action : fBar->actions())
		fBar->removeAction(action);
}

void BMenuBar::ItemsChanged()
{
	for (QAction* action : fBar->actions())
		fBar->removeAction(action);
	for (int32 i = 0; i < CountItems(); i++)
		fBar->addAction(ItemAt(i)->Action());
	BMenu::ItemsChanged();
}

void BMenuBar::GetPreferredSize(float* width, float* height)
{
	// One less than Qt's pixel counts: a hint of 200 by 24 gives 199 by 23.
	QSize hint = fBar->sizeHint();
	*width = float(hint.width() - 1);
	*height = float(hint.height() - 1);
}

void BMenuBar::AttachedToWindow()
{
	// While the bar had no window, Rebuild skipped the shortcuts of the items added to it, so they
	// are registered now.
	register_menu_shortcuts(Window(), this);
	if (Window()->KeyMenuBar() == nullptr)
		Window()->SetKeyMenuBar(this);
	if (!fResizeToFit)
		return;
	// The bar takes the height its items need; a window too low for it grows.
	float width, height;
	GetPreferredSize(&width, &height);
	ResizeTo(Frame().Width(), height);
	BRect bounds = Window()->Bounds();
	if (bounds.bottom < Frame().bottom)
		Window()->ResizeTo(bounds.Width(), Frame().bottom);
}
