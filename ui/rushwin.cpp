#include "ui/rushwin.h"

#include <algorithm>
#include <filesystem>

#include "model/MessageCodes.h"
#include "platform/app/AppDefs.h"
#include "platform/app/Message.h"
#include "platform/interface/Alert.h"
#include "platform/interface/Bitmap.h"
#include "platform/interface/ScrollView.h"
#include "ui/ClipLoader.h"
#include "platform/interface/Application.h"
#include "ui/RushListItem.h"
#include "ui/RushListView.h"

namespace {
const char* const kBadMediaText =
	"This is not a Media File, or the codec for this media is not available";
}

std::string refused_media_text(const std::vector<std::string>& names)
{
	std::string text = kBadMediaText;
	if (!names.empty())
		text += "\n";
	for (const std::string& name : names)
		text += "\n" + name;
	return text;
}

rushwin::rushwin()
	: BWindow(BRect(5, 120, 155, 370), "Rush BoX", B_FLOATING_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL,
		  B_NOT_CLOSABLE | B_ASYNCHRONOUS_CONTROLS),
	  list_view(nullptr), loader(nullptr), next_id(1), next_batch(1)
{
	BRect frame = Bounds();
	frame.right -= B_V_SCROLL_BAR_WIDTH;
	list_view = new RushListView(frame, "List");
	AddChild(new BScrollView("scroll_rushes", list_view, B_FOLLOW_ALL_SIDES, 0, false, true,
		B_FANCY_BORDER));
	loader = new ClipLoader(BMessenger(this), MSG_CLIPS_LOADED);
	list_view->SetInvocationMessage(new BMessage(MSG_CLIP_INVOKED));
}

rushwin::~rushwin()
{
	delete loader;
}

void rushwin::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case B_SIMPLE_DATA:
		case MSG_IMPORT_PANEL:
			Import(message);
			break;
		case MSG_CLIPS_LOADED:
			ClipsLoaded();
			break;
		case MSG_PROJECT_CLIPS:
			ListProjectClips(message);
			break;
		case MSG_CLIP_INVOKED: {
			// A double click: the clip in the Preview.
			auto* item = dynamic_cast<RushListItem*>(list_view->ItemAt(list_view->CurrentSelection()));
			if (item == nullptr || be_app == nullptr)
				break;
			BMessage show(MSG_PREVIEW_CLIP);
			show.AddRef("ref", item->ref);
			if (item->HasLength())
				show.AddInt64("length", item->Length());
			be_app->PostMessage(&show);
			break;
		}
		default:
			BWindow::MessageReceived(message);
			break;
	}
}

void rushwin::Import(BMessage* message)
{
	import_batch batch;
	std::vector<RushListItem*> added;
	entry_ref ref;
	for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++) {
		RushListItem* item = new RushListItem(&ref);
		item->id = next_id++;
		list_view->AddItem(item);
		added.push_back(item);
		batch.names.push_back(ref.name() != nullptr ? ref.name() : "");
	}
	if (added.empty())
		return;
	int32 id = next_batch++;
	batch.pending = int32(added.size());
	batch.refused.assign(added.size(), false);
	batches[id] = std::move(batch);
	for (int32 i = 0; i < int32(added.size()); i++) {
		batch_of[added[i]->id] = {id, i};
		loader->Load(added[i]->id, *added[i]->ref);
	}
}

void rushwin::ListProjectClips(BMessage* message)
{
	while (!list_view->IsEmpty())
		delete list_view->RemoveItem(int32(0));
	// In the project's order: the present clips are read as an import reads
	// them, the missing ones are listed marked between them.
	BMessage present(MSG_IMPORT_PANEL);
	auto importPresent = [&]() {
		if (present.HasData("refs", B_REF_TYPE))
			Import(&present);
		present.MakeEmpty();
	};
	const char* path = nullptr;
	for (int32 i = 0; message->FindString("path", i, &path) == B_OK; i++) {
		entry_ref ref(path);
		std::error_code error;
		if (std::filesystem::exists(path, error)) {
			present.AddRef("refs", &ref);
			continue;
		}
		importPresent();
		RushListItem* item = new RushListItem(&ref);
		item->id = next_id++;
		item->SetMissing();
		list_view->AddItem(item);
	}
	importPresent();
}

void rushwin::ClipsLoaded()
{
	for (clip_load_result& result : loader->TakeResults()) {
		int32 index = -1;
		for (int32 i = 0; i < list_view->CountItems() && index < 0; i++)
			if (static_cast<RushListItem*>(list_view->ItemAt(i))->id == result.id)
				index = i;
		RushListItem* item = static_cast<RushListItem*>(list_view->ItemAt(index));
		auto place = batch_of.find(result.id);
		if (place == batch_of.end()) {
			delete result.thumbnail;
			continue;
		}
		int32 batchId = place->second.batch;
		import_batch& batch = batches[batchId];
		if (result.status != B_OK) {
			batch.refused[place->second.position] = true;
			if (item != nullptr)
				delete list_view->RemoveItem(index);
		} else if (item != nullptr) {
			item->SetThumbnail(result.thumbnail);
			if (result.length_status == B_OK)
				item->SetLength(result.length);
			item->SetSound(result.has_sound);
			list_view->InvalidateItem(index);
		} else {
			delete result.thumbnail;  // deleted while it was read
		}
		batch_of.erase(place);
		if (--batch.pending > 0)
			continue;
		// One alert for the import, naming its refused files in import order.
		std::vector<std::string> refused;
		for (size_t i = 0; i < batch.names.size(); i++)
			if (batch.refused[i])
				refused.push_back(batch.names[i]);
		batches.erase(batchId);
		if (!refused.empty())
			(new BAlert("Bad Media", refused_media_text(refused).c_str(), "Sorry"))->Go();
	}
}
