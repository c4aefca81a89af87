/*
 * Keeps a list window in step with the edit document and runs imports through it. Import adds the
 * files to the document and records them as a batch; ClipsChanged, run as the document's observer,
 * matches the list entries to the clips and hands unread ones to the loader. The loader's message
 * leads to ClipsLoaded, which writes each outcome back to the document and counts down the batch.
 * Entries are therefore changed from the document's state, not directly by an import or a finished
 * read.
 */
#include "ui/rushwin.h"

#include "media/desktop/ReadFirstPicture.h"
#include "model/EditDocument.h"
#include "model/MessageCodes.h"
#include "platform/app/AppDefs.h"
#include "platform/app/Message.h"
#include "platform/interface/Alert.h"
#include "platform/interface/Application.h"
#include "platform/interface/Bitmap.h"
#include "platform/interface/ScrollView.h"
#include "ui/ClipLoader.h"
#include "ui/RushListItem.h"
#include "ui/RushListView.h"

namespace {
const char* const kBadMediaText =
	"This is not a Media File, or the codec for this media is not available";
}

std::string refused_media_text(const std::vector<std::string>& names)
{
	// No names leaves the bare text; otherwise a blank line follows it, then one name per line.
	std::string text = kBadMediaText;
	if (!names.empty())
		text += "\n";
	for (const std::string& name : names)
		text += "\n" + name;
	return text;
}

rushwin::rushwin(std::shared_ptr<EditDocument> edit)
	: BWindow(BRect(5, 120, 155, 370), "Rush BoX", B_FLOATING_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL,
		  B_NOT_CLOSABLE | B_ASYNCHRONOUS_CONTROLS),
	  list_view(nullptr),
	  document(edit != nullptr ? std::move(edit) : std::make_shared<EditDocument>()),
	  loader(nullptr), next_batch(1), observer(0)
{
	BRect frame = Bounds();
	frame.right -= B_V_SCROLL_BAR_WIDTH;
	list_view = new RushListView(frame, "List");
	list_view->document = document.get();
	AddChild(new BScrollView("scroll_rushes", list_view, B_FOLLOW_ALL_SIDES, 0, false, true,
		B_FANCY_BORDER));
	loader = new ClipLoader(BMessenger(this), MSG_CLIPS_LOADED);
	list_view->SetInvocationMessage(new BMessage(MSG_CLIP_INVOKED));
	// The loader must exist by now, since ClipsChanged may call it. The direct call after
	// registering lists the clips the document already holds.
	observer = document->AddClipsObserver([this]() { ClipsChanged(); });
	ClipsChanged();
}

rushwin::~rushwin()
{
	// The observer captures `this` and uses the loader, so it is removed before either goes away.
	document->RemoveClipsObserver(observer);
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
		case MSG_CLIP_INVOKED: {
			// A double click: the clip in the Preview.
			auto* item = dynamic_cast<RushListItem*>(list_view->ItemAt(list_view->CurrentSelection()));
			// With nothing selected the cast yields null and the message is dropped.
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
	std::vector<int32> added;
	entry_ref ref;
	for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++) {
		added.push_back(document->AddClip(ref.path()));
		batch.names.push_back(ref.name() != nullptr ? ref.name() : "");
	}
	// A message without refs uses up no batch number.
	if (added.empty())
		return;
	// Three files imported as batch 1 get the places {1, 0}, {1, 1} and {1, 2}, with `pending` at
	// 3. A position indexes both `names` and `refused`.
	int32 id = next_batch++;
	batch.pending = int32(added.size());
	batch.refused.assign(added.size(), false);
	batches[id] = std::move(batch);
	for (int32 i = 0; i < int32(added.size()); i++)
		batch_of[added[i]] = {id, i};
}

RushListItem* rushwin::EntryFor(int32 id, int32* index) const
{
	// When no entry has the id, `index` is left untouched.
	for (int32 i = 0; i < list_view->CountItems(); i++) {
		auto* item = static_cast<RushListItem*>(list_view->ItemAt(i));
		if (item->id == id) {
			if (index != nullptr)
				*index = i;
			return item;
		}
	}
	return nullptr;
}

void rushwin::ClipsChanged()
{
	if (!Lock())
		return;
	// Going backwards, a removal shifts only entries already checked. RemoveItem hands the entry
	// back, so it is deleted here.
	for (int32 i = list_view->CountItems() - 1; i >= 0; i--)
		if (document->FindClip(static_cast<RushListItem*>(list_view->ItemAt(i))->id) == nullptr)
			delete list_view->RemoveItem(i);
	const std::vector<project_clip>& clips = document->Clips();
	for (int32 position = 0; position < int32(clips.size()); position++) {
		const project_clip& clip = clips[size_t(position)];
		int32 index = -1;
		RushListItem* item = EntryFor(clip.id, &index);
		if (item == nullptr) {
			entry_ref ref(clip.path.c_str());
			item = new RushListItem(&ref);
			item->id = clip.id;
			// A new entry takes its clip's place in the document, capped at the list's end so that
			// the index stays valid.
			index = std::min(position, list_view->CountItems());
			list_view->AddItem(item, index);
		}
		if (clip.state == CLIP_MISSING && !item->IsMissing()) {
			item->SetMissing();
			list_view->InvalidateItem(index);
		} else if (clip.state == CLIP_READ && item->IsLoading()) {
			item->SetThumbnail(clip.facts.thumbnail != nullptr
				? bitmap_of_picture(*clip.facts.thumbnail) : nullptr);
			if (clip.facts.has_length)
				item->SetLength(clip.facts.length);
			item->SetSound(clip.facts.has_sound);
			list_view->InvalidateItem(index);
		} else if (clip.state == CLIP_READING && reading.insert(clip.id).second) {
			// The insert succeeds only for an id not yet in `reading`, so further document changes
			// during a read don't load the clip twice.
			loader->Load(clip.id, *item->ref);
		}
	}
	Unlock();
}

void rushwin::ClipsLoaded()
{
	for (clip_load_result& result : loader->TakeResults()) {
		reading.erase(result.id);
		// A clip removed while it was read is forgotten.
		if (result.status == B_OK)
			document->LearnClip(result.id, result.facts);
		else
			document->RemoveClip(result.id);
		// Clips that came with the document rather than through Import have no batch, so their
		// failure raises no alert.
		auto place = batch_of.find(result.id);
		if (place == batch_of.end())
			continue;
		int32 batchId = place->second.batch;
		import_batch& batch = batches[batchId];
		if (result.status != B_OK)
			batch.refused[size_t(place->second.position)] = true;
		batch_of.erase(place);
		// If the second of three files is refused, `pending` goes 2, 1, 0 and the alert at 0 names
		// that file alone.
		if (--batch.pending > 0)
			continue;
		// One alert for the import, naming its refused files in import order.
		std::vector<std::string> refused;
		for (size_t i = 0; i < batch.names.size(); i++)
			if (batch.refused[i])
				refused.push_back(batch.names[i]);
		// `batch` refers into the map, so the names are copied out before this erase.
		batches.erase(batchId);
		if (!refused.empty())
			(new BAlert("Bad Media", refused_media_text(refused).c_str(), "Sorry"))->Go();
	}
}
