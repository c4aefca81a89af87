// The "Project Settings" window: the output file's format, its audio and
// video encoders, its picture size and frame rate, and its name. A view of
// the edit document's output choice: it shows the document's choice
// whenever that changes (a project opened, restored or begun). "Save" posts
// MSG_SETTINGS_CHOSEN to the application, which has the window make its
// selections the document's choice (ApplyTo). The close box and Escape go
// back to the document's choice.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "media/desktop/MediaListing.h"
#include "model/OutputSettings.h"
#include "platform/interface/Window.h"
#include "platform/storage/Entry.h"
#include "platform/storage/EntryRef.h"

// `path` with the extension of a newly chosen format: its extension is
// replaced when it is the previous format's (`oldExtension`) or there is
// none; an extension the user typed for himself stays. Compared without
// regard to case; extensions without their dot.
std::string path_for_format(const std::string& path, const std::string& oldExtension,
	const std::string& newExtension);

class BButton;
class EditDocument;
class BFilePanel;
class BMenu;
class BMenuField;
class BTextControl;
class BView;

class ProjectPrefsWin : public BWindow {
public:
	explicit ProjectPrefsWin(BRect frame, const media_listing& lists = media_listing::platform());
	~ProjectPrefsWin() override;

	// Copies the marked format and encoders; a destination whose menu has
	// no marked record (nothing, or "None available") is left as it is.
	void GetSelectedFormatInfo(media_file_format* format, media_codec_info* audio,
		media_codec_info* video);
	void GetSelectedEntry(entry_ref* ref);
	// The marked picture size (0 x 0 for "Same as the first clip") and rate.
	void GetSelectedPicture(output_format* format);
	// All of the above into one output choice.
	void GetSelections(output_settings* settings);
	// "Save": the edit's output choice becomes the selections.
	void ApplyTo(EditDocument* edit);
	// Shows a loaded project's choice: marks its format and encoders (by
	// their short names, where the lists have them), its picture size and
	// rate (added to their menus when they are not listed) and fills
	// "File Name".
	void SetSelections(const output_settings& settings);
	// The paths of the timeline's clips, which the output must not be.
	void SetClipPathsSource(std::function<std::vector<std::string>()> source);
	// The document whose output choice the window shows and sets; its
	// timeline's clips are refused as the output.
	void SetDocument(std::shared_ptr<EditDocument> edit);

	void MessageReceived(BMessage* message) override;
	void DispatchMessage(BMessage* message, BHandler* handler) override;
	bool QuitRequested() override;

	BButton* save_button;
	BButton* choose_button;
	BTextControl* file_name;
	BMenuField* format_field;
	BMenuField* audio_field;
	BMenuField* video_field;
	BMenuField* size_field;
	BMenuField* rate_field;
	BFilePanel* save_panel;
	entry_ref output_ref;
	BEntry entry;
	bool enabled;

private:
	void BuildFormatMenu();
	void BuildEncoderMenus();
	void FillEncoderMenu(BMenuField* field, const media_format& input, uint32 what);
	void BuildPictureMenus();
	void MarkPicture(const output_format& format);
	void PanelAnswered(BMessage* message);
	void SavePressed();
	// Is `path` one of the timeline's clips? Then the user is told so.
	bool RefuseClip(const char* path);
	// The close box and Escape: the choices go back to what the project
	// has, and the window hides.
	void Cancel();
	// The marked format's file extension ("" when none is marked).
	std::string MarkedExtension();
	// The document's choice changed: shown, unless it is what is shown.
	void DocumentChanged();

	// What the project has: shown again when the window is cancelled.
	output_settings kept;
	// The extension of the format marked before the last change.
	std::string shown_extension;

	BView* background;
	media_listing lists;
	std::function<std::vector<std::string>()> clip_paths;
	std::shared_ptr<EditDocument> document;
	int32 observer = 0;
};
