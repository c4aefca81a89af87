/*
 * Owns copies of the selected items and deletes them when they are replaced or the clipboard goes.
 */
#include "model/EditClipboard.h"

#include "model/EditOperations.h"
#include "model/EventListCopy.h"

EditClipboard::~EditClipboard()
{
	Free();
}

void EditClipboard::Free()
{
	for (EventComposant* item : items)
		delete_event_item(item);
	items.clear();
}

bool EditClipboard::CopySelected(const EventList* list)
{
	std::vector<EventComposant*> copies = copy_selected_items(list);
	// An empty selection keeps the previous contents, since Free runs only after this test.
	if (copies.empty())
		return false;
	Free();
	items = std::move(copies);
	return true;
}

std::unique_ptr<EditCommand> EditClipboard::PasteAt(bigtime_t at) const
{
	return make_paste(items, at);
}
