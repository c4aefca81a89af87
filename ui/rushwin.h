// The clip bin "Rush BoX": a view of the edit document's clips, the movie
// files the user imported through the import panel or dropped from the
// desktop. Every file of an import is listed at once; it is read once, off
// the window thread, and what that taught (thumbnail, length, size, rate,
// sound) is kept with the clip in the document. Files the bin does not take
// are taken out again and named in one alert per import.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/interface/Window.h"

class ClipLoader;
class EditDocument;
class RushListItem;
class RushListView;

class rushwin : public BWindow {
public:
	// Shows the clips of `edit` (a document of its own when null).
	explicit rushwin(std::shared_ptr<EditDocument> edit = nullptr);
	~rushwin() override;

	void MessageReceived(BMessage* message) override;

	// Files still being read.
	int32 CountLoading() const { return int32(reading.size()); }

	RushListView* list_view;
	std::shared_ptr<EditDocument> document;

private:
	void Import(BMessage* message);
	void ClipsLoaded();
	// The list follows the document's clips: entries for new clips, the
	// facts learned shown, entries of removed clips taken out; clips to be
	// read are given to the loader.
	void ClipsChanged();
	RushListItem* EntryFor(int32 id, int32* index = nullptr) const;

	struct import_batch {
		int32 pending = 0;
		std::vector<std::string> names;  // leaf names, in import order
		std::vector<bool> refused;
	};
	struct batch_place {
		int32 batch;
		int32 position;
	};
	ClipLoader* loader;
	std::map<int32, import_batch> batches;
	std::map<int32, batch_place> batch_of;  // clip id -> its import
	std::set<int32> reading;                // clips given to the loader
	int32 next_batch;
	int32 observer;
};

// The text of the alert for refused files: the one-file text, then their names.
std::string refused_media_text(const std::vector<std::string>& names);
