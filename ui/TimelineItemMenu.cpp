/*
 * Builds the popup from a table of labels and message codes, gives each command its own message
 * and target, then runs it at the pointer's screen position.
 */
#include "ui/TimelineItemMenu.h"

#include "model/MessageCodes.h"
#include "platform/app/Message.h"
#include "platform/interface/Application.h"
#include "platform/interface/MenuItem.h"
#include "platform/interface/PopUpMenu.h"
#include "platform/interface/View.h"

void show_item_menu(BView* view, EventComposant* item, BPoint where, bigtime_t time)
{
	BPopUpMenu menu("item", false, false);
	const struct {
		const char* label;
		uint32 what;
	} rows[] = {
		{"Copy", MSG_COPY}, {"Cut", MSG_CUT}, {"Delete", MSG_DELETE_SELECTED},
		{"Split", MSG_SPLIT_AT}, {nullptr, 0}, {"Inspector", MSG_INSPECT_ITEM},
	};
	for (const auto& row : rows) {
		// A null label stands for a separator and carries no message.
		if (row.label == nullptr) {
			menu.AddSeparatorItem();
			continue;
		}
		BMessage* message = new BMessage(row.what);
		// Only this message carries the item; the commands sent to the view must find their items
		// there.
		if (row.what == MSG_INSPECT_ITEM)
			message->AddPointer("Composant", item);
		if (row.what == MSG_SPLIT_AT)
			message->AddInt64("time", time);
		BMenuItem* entry = new BMenuItem(row.label, message);
		if (row.what == MSG_INSPECT_ITEM)
			entry->SetTarget(be_app);
		else
			entry->SetTarget(view);
		menu.AddItem(entry);
	}
	BPoint screen = where;
	view->ConvertToScreen(&screen);
	// Passing true makes the menu send the chosen entry's message to its target.
	menu.Go(screen, true);
}
