/*
 * Places a label beside a button that opens a menu, and keeps the button's text in step with that
 * menu. The constructor sets the menu's fOwnerField to this field, so BMenu::ItemsChanged can
 * report changes to MenuChanged.
 */
#include "platform/interface/MenuField.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "platform/interface/Menu.h"
#include "platform/interface/MenuItem.h"
#include "platform/interface/QtGlue.h"
#include "platform/interface/Window.h"

BMenuField::BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
	uint32 resizingMode, uint32 flags)
	: BView(frame, name, resizingMode, flags), fMenu(menu), fMenuItem(nullptr),
	  fLabel(label ? label : ""), fDivider(0), fEnabled(true), fLabelWidget(nullptr),
	  fButton(nullptr)
{
	QWidget* box = new QWidget;
	fLabelWidget = new QLabel(QString::fromUtf8(fLabel.c_str()), box);
	fButton = new QPushButton(box);
	fButton->setStyleSheet("text-align: left; padding-left: 6px;");
	fDivider = fLabel.empty() ? 0 : StringWidth(fLabel.c_str()) + 5;
	if (fMenu != nullptr) {
		// This item takes ownership of the menu. It is in no menu itself, so the menu's
		// Supermenu() is null and searches for the window end at fOwnerField.
		fMenuItem = new BMenuItem(fMenu);
		fMenu->fOwnerField = this;
		fButton->setMenu(fMenu->NativeMenu());
	}
	SetNativeContent(box);
	Layout();
	MenuChanged();
}

BMenuField::~BMenuField()
{
	// Cleared first, because deleting fMenuItem deletes the menu, and its items' removal would
	// otherwise call MenuChanged on a field being destroyed.
	if (fMenu != nullptr)
		fMenu->fOwnerField = nullptr;
	fButton->setMenu(nullptr);
	delete fMenuItem;
}

BMenuItem* BMenuField::MenuItem() const
{
	return fMenuItem;
}

void BMenuField::Layout()
{
	int w = int(Bounds().Width()) + 1, h = int(Bounds().Height()) + 1;
	int divider = int(fDivider);
	fLabelWidget->setGeometry(0, 0, divider, h);
	fLabelWidget->setVisible(divider > 0);
	// Bounds 199 wide make w 200; a divider of 45 leaves 155 for the button, while one of 195
	// would leave 5, so 10 is used.
	fButton->setGeometry(divider, 0, std::max(10, w - divider), h);
}

void BMenuField::MenuChanged()
{
	if (fMenu == nullptr)
		return;
	BMenuItem* marked = fMenu->FindMarked();
	// In this mode the text is empty while nothing is marked.
	if (fMenu->IsLabelFromMarked())
		fFieldText = marked != nullptr ? marked->Label() : "";
	else
		fFieldText = fMenu->Name();
	fButton->setText(QString::fromUtf8(fFieldText.c_str()));
}

const char* BMenuField::FieldText() const
{
	return fFieldText.c_str();
}

void BMenuField::SetLabel(const char* label)
{
	fLabel = label ? label : "";
	fLabelWidget->setText(QString::fromUtf8(fLabel.c_str()));
}

void BMenuField::SetDivider(float position)
{
	fDivider = std::max(0.0f, position);
	Layout();
}

void BMenuField::SetEnabled(bool enabled)
{
	fEnabled = enabled;
	fButton->setEnabled(enabled);
	fLabelWidget->setEnabled(enabled);
	if (fMenu != nullptr)
		fMenu->NativeMenu()->setEnabled(enabled);
}

void BMenuField::NativeResized()
{
	Layout();
}

void BMenuField::AttachedToWindow()
{
	if (Parent() != nullptr)
		SetViewColor(Parent()->ViewColor());
	MenuChanged();
}
