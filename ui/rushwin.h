// The clip bin "Rush BoX": the movie files the user imported, through the
// import panel or dropped from the desktop. Every file of an import gets
// an entry at once; its thumbnail and length are read off the window
// thread and fill in when ready. Files the bin does not take are taken out
// again and named in one alert per import.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/interface/Window.h"

class ClipLoader;
class RushListView;

class rushwin : public BWindow {
public:
	rushwin();
	~rushwin() override;

	void MessageReceived(BMessage* message) override;

	// Files still being read.
	int32 CountLoading() const { return int32(batch_of.size()); }

	RushListView* list_view;

private:
	void Import(BMessage* message);
	// The clips of an opened or restored project, in place of the list:
	// those whose file is gone are marked.
	void ListProjectClips(BMessage* message);
	void ClipsLoaded();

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
	std::map<int32, batch_place> batch_of;  // entry id -> its import
	int32 next_id;
	int32 next_batch;
};

// The text of the alert for refused files: the one-file text, then their names.
std::string refused_media_text(const std::vector<std::string>& names);
