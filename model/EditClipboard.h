// What Copy and Cut took from the timeline: deep copies of the items,
// owned here, from which every Paste makes new copies.
#pragma once

#include <memory>
#include <vector>

#include "model/EditCommand.h"
#include "platform/support/SupportDefs.h"

class EditClipboard {
public:
	EditClipboard() = default;
	~EditClipboard();
	EditClipboard(const EditClipboard&) = delete;
	EditClipboard& operator=(const EditClipboard&) = delete;

	// Keeps copies of the selected items of `list`. False, and the clipboard
	// unchanged, when nothing is selected.
	bool CopySelected(const EventList* list);
	bool IsEmpty() const { return items.empty(); }
	const std::vector<EventComposant*>& Items() const { return items; }

	// The "Paste" command putting copies at `at`; null when empty.
	std::unique_ptr<EditCommand> PasteAt(bigtime_t at) const;

private:
	void Free();
	std::vector<EventComposant*> items;
};
