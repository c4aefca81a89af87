/*
 * Shows the window in which a render's output is chosen and turns its marks into an
 * output_settings record. The marked menu items are the selection itself; beside them the window
 * holds output_ref, the accepted output file, and `kept`, the choice that cancelling returns to.
 * The encoder menus depend on the marked format, size and rate, so they are rebuilt when these
 * change. ApplyTo carries the selection to a document, and changes of the attached document come
 * back through SetSelections. Saving checks the typed path, renews `kept` and tells the
 * application.
 */
#include "media/desktop/ProjectPrefsWin.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>

#include "media/desktop/CodecMenuItem.h"
#include "media/desktop/FileFormatMenuItem.h"
#include "media/desktop/ProjectPrefsLayout.h"
#include "media/desktop/SameFile.h"
#include "model/EditDocument.h"
#include "model/MessageCodes.h"
#include "platform/app/Message.h"
#include "platform/app/Messenger.h"
#include "platform/interface/Alert.h"
#include "platform/interface/Application.h"
#include "platform/interface/Button.h"
#include "platform/interface/MenuField.h"
#include "platform/interface/MenuItem.h"
#include "platform/interface/PopUpMenu.h"
#include "platform/interface/TextControl.h"
#include "platform/interface/View.h"
#include "platform/storage/FilePanel.h"
#include "platform/storage/Path.h"

namespace {
const char* const kAlertTitle = "Project Settings";

// The picture sizes and rates offered; the first of each is the default.
const struct {
	int32 width, height;
	const char* label;
} kPictureSizes[] = {
	{320, 240, "320 \u00d7 240"}, {640, 360, "640 \u00d7 360"}, {640, 480, "640 \u00d7 480"},
	{1280, 720, "1280 \u00d7 720"}, {1920, 1080, "1920 \u00d7 1080"},
	{3840, 2160, "3840 \u00d7 2160"}, {0, 0, "Same as the first clip"},
};
const frame_rate kFrameRates[] = {
	{2997, 100}, {2997, 125}, {24, 1}, {25, 1}, {30, 1}, {50, 1}, {2997, 50}, {60, 1},
};
const char* const kOddSizeNote = "Odd sizes are rounded down to even ones";

std::string size_label(int32 width, int32 height)
{
	for (const auto& size : kPictureSizes) {
		if (size.width == width && size.height == height)
			return size.label;
	}
	return std::to_string(width) + " \u00d7 " + std::to_string(height);
}

int32 int32_of(const BMessage* message, const char* name, int32 fallback)
{
	int32 value = fallback;
	message->FindInt32(name, &value);
	return value;
}

// Serves both picture menus: with a rate the message carries only num and den, without one only
// width and height. Both kinds share one code, since either choice calls for new encoder menus.
// The menu item made with the message owns it.
BMessage* picture_message(int32 width, int32 height, const frame_rate* rate)
{
	BMessage* message = new BMessage(MSG_PICTURE_CHOSEN);
	if (rate != nullptr) {
		message->AddInt32("num", rate->num);
		message->AddInt32("den", rate->den);
	} else {
		message->AddInt32("width", width);
		message->AddInt32("height", height);
	}
	return message;
}

// The audio menu's entry for a movie without sound.
const char* const kNoSound = "None";

media_format raw_audio_input()
{
	media_format format;
	format.type = B_MEDIA_RAW_AUDIO;
	// The wildcard leaves sample rate and channels open, so the audio encoders are not narrowed
	// down by them.
	format.u.raw_audio = media_raw_audio_format::wildcard;
	return format;
}

// Go without an invoker waits until the alert is closed, so a caller that returns afterwards
// leaves the user in the settings window to correct the entry.
void warn(const std::string& text)
{
	(new BAlert(kAlertTitle, text.c_str(), "OK", nullptr, nullptr, B_WIDTH_AS_USUAL,
		 B_WARNING_ALERT))->Go();
}

void clear_menu(BMenu* menu)
{
	// The last argument deletes the items too. Pointers to them, and to the records they carry,
	// are dead after this call.
	menu->RemoveItems(0, menu->CountItems(), true);
}

// Marks the codec item of `menu` with this short name; false when there is none.
bool mark_codec(BMenu* menu, const char* shortName)
{
	for (int32 i = 0; i < menu->CountItems(); i++) {
		// The cast passes over the entries that stand for no encoder, which are plain menu items.
		auto* item = dynamic_cast<CodecMenuItem*>(menu->ItemAt(i));
		if (item != nullptr && strcmp(item->codec.short_name, shortName) == 0) {
			item->SetMarked(true);
			return true;
		}
	}
	return false;
}
}  // namespace

ProjectPrefsWin::ProjectPrefsWin(BRect frame, const media_listing& mediaLists)
	: BWindow(frame, "Project Settings", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL,
		  B_NOT_ZOOMABLE | B_NOT_RESIZABLE | B_ASYNCHRONOUS_CONTROLS),
	  save_button(nullptr), choose_button(nullptr), file_name(nullptr), format_field(nullptr),
	  audio_field(nullptr), video_field(nullptr), size_field(nullptr), rate_field(nullptr),
	  save_panel(nullptr), enabled(true),
	  background(nullptr), lists(mediaLists)
{
	background = new BView(Bounds(), "background", B_FOLLOW_ALL, B_WILL_DRAW);
	rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	background->SetViewColor(panel);
	background->SetLowColor(panel);
	AddChild(background);

	// The labels, the menu names, the fields below and the layout's menu_rows are matched by
	// index, so a new row has to be put at the same place in each of them.
	constexpr int kRows = prefs_layout::kMenuRows;
	const char* labels[kRows] = {"File format", "Audio encoding", "Video encoding", "Picture size",
		"Frame rate"};
	const char* menuNames[kRows] = {"Format", "Audio", "Video", "Size", "Rate"};
	prefs_layout_input in;
	in.bounds = Bounds();
	in.menu_label_width = 0;
	for (const char* label : labels)
		in.menu_label_width = std::max(in.menu_label_width, background->StringWidth(label));
	in.name_label_width = background->StringWidth("File Name:");

	// The text control and the Save button are first made with provisional frames, because the
	// layout needs their preferred sizes. They get their real places once layout_project_prefs has
	// answered.
	file_name = new BTextControl(BRect(0, 0, 100, 20), "File Name", "File Name:", "", nullptr);
	float ignored = 0;
	file_name->GetPreferredSize(&ignored, &in.text_height);
	save_button = new BButton(BRect(0, 0, 75, 24), "Save", "Save", new BMessage(MSG_SETTINGS_SAVE),
		B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
	save_button->GetPreferredSize(&in.save_width, &in.save_height);
	prefs_layout layout = layout_project_prefs(in);

	BMenuField** fields[kRows] = {&format_field, &audio_field, &video_field, &size_field,
		&rate_field};
	for (int i = 0; i < kRows; i++) {
		BPopUpMenu* menu = new BPopUpMenu(menuNames[i]);
		menu->SetRadioMode(true);
		menu->SetLabelFromMarked(true);
		*fields[i] = new BMenuField(layout.menu_rows[i], menuNames[i], labels[i], menu);
		(*fields[i])->SetDivider(layout.menu_divider);
		background->AddChild(*fields[i]);
	}

	file_name->MoveTo(layout.file_name.LeftTop());
	file_name->ResizeTo(layout.file_name.Width(), layout.file_name.Height());
	file_name->SetDivider(layout.name_divider);
	background->AddChild(file_name);
	choose_button = new BButton(layout.choose, "ChooseButton", "Choose...",
		new BMessage(MSG_CHOOSE_OUTPUT));
	background->AddChild(choose_button);

	save_button->MoveTo(layout.save.LeftTop());
	save_button->ResizeTo(layout.save.Width(), layout.save.Height());
	background->AddChild(save_button);
	SetDefaultButton(save_button);

	// The picture menus come first: BuildFormatMenu goes on to fill the encoder menus, and these
	// are asked about the marked size and rate.
	BuildPictureMenus();
	BuildFormatMenu();
	BMessenger self(this);
	// The panel sends this code instead of its usual one, and to this window, so its answer
	// arrives in MessageReceived and goes to PanelAnswered.
	BMessage answer(MSG_OUTPUT_PANEL);
	save_panel = new BFilePanel(B_SAVE_PANEL, &self, nullptr, 0, false, &answer, nullptr, false, true);
	AddPlainKeyShortcut(B_ESCAPE, new BMessage(MSG_SETTINGS_CANCEL));
	// Gives Cancel something to return to before anything was saved or set: the defaults marked
	// above.
	GetSelections(&kept);
	shown_extension = MarkedExtension();
}

std::string path_for_format(const std::string& path, const std::string& oldExtension,
	const std::string& newExtension)
{
	if (path.empty() || newExtension.empty())
		return path;
	size_t slash = path.rfind('/');
	size_t dot = path.rfind('.');
	// A dot counts only within the last name, and not as the first character after the slash. In
	// "/a.b/clip" it belongs to the folder and in "/a/.clip" it starts the name, so both paths get
	// the new extension appended.
	bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
	auto lower = [](std::string s) {
		for (char& c : s)
			c = char(std::tolower(uchar(c)));
		return s;
	};
	if (!hasExtension)
		return path + "." + newExtension;
	// With mov as the old extension and mp4 as the new, "film.MOV" becomes "film.mp4", while
	// "film.bak" stays because that ending did not come from the format.
	if (lower(path.substr(dot + 1)) != lower(oldExtension))
		return path;
	return path.substr(0, dot + 1) + newExtension;
}

std::string ProjectPrefsWin::MarkedExtension()
{
	auto* item = dynamic_cast<FileFormatMenuItem*>(format_field->Menu()->FindMarked());
	return item != nullptr ? item->format.file_extension : "";
}

void ProjectPrefsWin::Cancel()
{
	// Puts back the marks, the output file and the typed name together, so the window shows the
	// kept choice when it is opened again.
	SetSelections(kept);
	Hide();
}

ProjectPrefsWin::~ProjectPrefsWin()
{
	// The observer calls into this window, so it must be gone before the window is.
	if (document != nullptr)
		document->RemoveObserver(observer);
	delete save_panel;
}

void ProjectPrefsWin::BuildFormatMenu()
{
	BMenu* menu = format_field->Menu();
	clear_menu(menu);
	media_file_format format;
	int32 cookie = 0;
	while (lists.next_file_format && lists.next_file_format(&cookie, &format) == B_OK) {
		// Formats that can hold no video, raw or encoded, are not offered.
		if ((format.capabilities & (B_KNOWS_RAW_VIDEO | B_KNOWS_ENCODED_VIDEO)) == 0)
			continue;
		menu->AddItem(new FileFormatMenuItem(&format));
	}
	// The encoder menus follow the first format at once, so that they are
	// ready while the window has not been shown yet.
	if (menu->CountItems() > 0)
		menu->ItemAt(0)->SetMarked(true);
	BuildEncoderMenus();
}

// The encoders are asked about frames of the marked size and rate.
void ProjectPrefsWin::BuildEncoderMenus()
{
	output_format picture;
	GetSelectedPicture(&picture);
	// Filling marks the first entry of each menu, so a caller that wants to keep the chosen
	// encoders has to mark them again afterwards.
	FillEncoderMenu(audio_field, raw_audio_input(), MSG_AUDIO_CODEC_CHOSEN);
	FillEncoderMenu(video_field, encoder_query_format(picture), MSG_VIDEO_CODEC_CHOSEN);
}

void ProjectPrefsWin::BuildPictureMenus()
{
	BMenu* sizes = size_field->Menu();
	for (const auto& size : kPictureSizes)
		sizes->AddItem(new BMenuItem(size.label, picture_message(size.width, size.height, nullptr)));
	// The first clip may have any size: say what happens to an odd one.
	sizes->AddItem(new BSeparatorItem());
	BMenuItem* note = new BMenuItem(kOddSizeNote, nullptr);
	note->SetEnabled(false);
	sizes->AddItem(note);
	BMenu* rates = rate_field->Menu();
	for (const frame_rate& rate : kFrameRates)
		rates->AddItem(new BMenuItem(frame_rate_label(rate).c_str(), picture_message(0, 0, &rate)));
	sizes->ItemAt(0)->SetMarked(true);
	rates->ItemAt(0)->SetMarked(true);
}

void ProjectPrefsWin::GetSelectedPicture(output_format* format)
{
	if (format == nullptr)
		return;
	// Collected in a fresh record, so whatever has no marked item falls back to output_format's
	// defaults and not to the caller's old values. A size of 0 × 0 stands for that of the first
	// clip.
	output_format made;
	BMenuItem* size = size_field->Menu()->FindMarked();
	if (size != nullptr && size->Message() != nullptr) {
		size->Message()->FindInt32("width", &made.width);
		size->Message()->FindInt32("height", &made.height);
	}
	BMenuItem* rate = rate_field->Menu()->FindMarked();
	if (rate != nullptr && rate->Message() != nullptr) {
		rate->Message()->FindInt32("num", &made.rate.num);
		rate->Message()->FindInt32("den", &made.rate.den);
	}
	*format = made;
}

// Marks the size and rate, adding an item for one the menus do not list.
void ProjectPrefsWin::MarkPicture(const output_format& format)
{
	// When the right items are marked already, nothing is done, which also spares the encoder
	// menus a rebuild that would reset their marks.
	output_format shown;
	GetSelectedPicture(&shown);
	if (shown.width == format.width && shown.height == format.height && shown.rate == format.rate)
		return;
	auto mark = [](BMenu* menu, const std::function<bool(BMessage*)>& matches, int32 insertAt,
		BMenuItem* made) {
		for (int32 i = 0; i < menu->CountItems(); i++) {
			BMenuItem* item = menu->ItemAt(i);
			if (item->Message() != nullptr && matches(item->Message())) {
				item->SetMarked(true);
				delete made;
				return;
			}
		}
		// A new size goes in at index 7, the number of sizes listed, and so lands above the
		// separator and the note. The rate menu has no such tail, so a new rate goes to its end.
		// The menu owns `made` from here on; when an item matched above, no menu took it and it
		// was deleted.
		menu->AddItem(made, insertAt);
		made->SetMarked(true);
	};
	mark(size_field->Menu(), [&](BMessage* m) {
		return int32_of(m, "width", -1) == format.width && int32_of(m, "height", -1) == format.height;
	}, int32(std::size(kPictureSizes)),
		new BMenuItem(size_label(format.width, format.height).c_str(),
			picture_message(format.width, format.height, nullptr)));
	mark(rate_field->Menu(), [&](BMessage* m) {
		return int32_of(m, "num", 0) > 0
			&& frame_rate{int32_of(m, "num", 0), int32_of(m, "den", 1)} == format.rate;
	}, rate_field->Menu()->CountItems(),
		new BMenuItem(frame_rate_label(format.rate).c_str(), picture_message(0, 0, &format.rate)));
	BuildEncoderMenus();
}

void ProjectPrefsWin::FillEncoderMenu(BMenuField* field, const media_format& input, uint32 what)
{
	BMenu* menu = field->Menu();
	clear_menu(menu);
	auto* formatItem = dynamic_cast<FileFormatMenuItem*>(format_field->Menu()->FindMarked());
	if (formatItem != nullptr && lists.next_encoder) {
		media_codec_info codec;
		int32 cookie = 0;
		while (lists.next_encoder(&cookie, &formatItem->format, &input, &codec) == B_OK)
			menu->AddItem(new CodecMenuItem(&codec, what));
	}
	if (menu->CountItems() > 0) {
		// Sound can be left out of the movie.
		if (field == audio_field)
			menu->AddItem(new BMenuItem(kNoSound, new BMessage(what)));
		// A field may have been disabled when the previous format offered no encoder, so it is set
		// again on each filling.
		field->SetEnabled(enabled);
		menu->ItemAt(0)->SetMarked(true);
		menu->ItemAt(0)->Invoke();
	} else {
		// A disabled field still needs a marked entry, since its label is taken from the mark. The
		// text differs from kNoSound, so GetSelectedFormatInfo does not take it for a choice of no
		// sound.
		BMenuItem* none = new BMenuItem("None available", nullptr);
		menu->AddItem(none);
		none->SetMarked(true);
		field->SetEnabled(false);
	}
}

void ProjectPrefsWin::GetSelectedFormatInfo(media_file_format* format, media_codec_info* audio,
	media_codec_info* video)
{
	// A record is written only when its menu gives an answer, and a null pointer skips it; with
	// "None available" marked the caller's record stays as it was. The entry for no sound carries
	// no encoder, so it is known by its label and yields a fresh record.
	if (auto* item = dynamic_cast<FileFormatMenuItem*>(format_field->Menu()->FindMarked());
		item != nullptr && format != nullptr)
		*format = item->format;
	BMenuItem* marked = audio_field->Menu()->FindMarked();
	if (auto* item = dynamic_cast<CodecMenuItem*>(marked); item != nullptr && audio != nullptr)
		*audio = item->codec;
	else if (marked != nullptr && audio != nullptr && strcmp(marked->Label(), kNoSound) == 0)
		*audio = media_codec_info();
	if (auto* item = dynamic_cast<CodecMenuItem*>(video_field->Menu()->FindMarked());
		item != nullptr && video != nullptr)
		*video = item->codec;
}

void ProjectPrefsWin::GetSelectedEntry(entry_ref* ref)
{
	if (ref != nullptr)
		*ref = output_ref;
}

void ProjectPrefsWin::GetSelections(output_settings* settings)
{
	GetSelectedFormatInfo(&settings->file_format, &settings->audio_codec, &settings->video_codec);
	GetSelectedEntry(&settings->output_ref);
	// Assigns only the output_format part of the settings; the formats and the file set above are
	// not touched.
	GetSelectedPicture(settings);
}

void ProjectPrefsWin::ApplyTo(EditDocument* edit)
{
	if (!Lock())
		return;
	// Starts from the document's own output, so that settings without a control in this window
	// keep their values. The window is unlocked again before the document takes the result.
	output_settings chosen = edit->Output();
	GetSelections(&chosen);
	Unlock();
	edit->SetOutput(chosen);
}

void ProjectPrefsWin::SetSelections(const output_settings& settings)
{
	if (!Lock())
		return;
	// The order matters: the format decides which encoders are listed, and MarkPicture may list
	// them anew for another size or rate. Both reset the encoder marks, so the encoders are marked
	// last. A format that is not in the menu leaves the present one marked.
	BMenu* formats = format_field->Menu();
	for (int32 i = 0; i < formats->CountItems(); i++) {
		auto* item = dynamic_cast<FileFormatMenuItem*>(formats->ItemAt(i));
		if (item != nullptr && strcmp(item->format.short_name, settings.file_format.short_name) == 0) {
			item->SetMarked(true);
			BuildEncoderMenus();
			break;
		}
	}
	MarkPicture(settings);
	// No audio encoder beside a video one is a choice of no sound; with
	// neither (nothing chosen yet) the format's usual ones stay marked.
	if (settings.audio_codec.short_name[0] == '\0' && settings.video_codec.short_name[0] != '\0') {
		if (BMenuItem* none = audio_field->Menu()->FindItem(kNoSound))
			none->SetMarked(true);
	} else if (!mark_codec(audio_field->Menu(), settings.audio_codec.short_name)
		&& settings.audio_codec.short_name[0] == '\0' && audio_field->Menu()->CountItems() > 0) {
		audio_field->Menu()->ItemAt(0)->SetMarked(true);
	}
	mark_codec(video_field->Menu(), settings.video_codec.short_name);
	output_ref = settings.output_ref;
	file_name->SetText(settings.output_ref.path().c_str());
	// Cancel passes `kept` itself as `settings`, so it must not be changed before this line.
	kept = settings;
	shown_extension = MarkedExtension();
	Unlock();
}

void ProjectPrefsWin::SetClipPathsSource(std::function<std::vector<std::string>()> source)
{
	if (!Lock())
		return;
	clip_paths = std::move(source);
	Unlock();
}

namespace {
// Whether two choices name the same output, as a project file keeps it.
bool same_choice(const output_settings& a, const output_settings& b)
{
	// Both sides go through the project file's form, so a difference that would not be saved there
	// does not count as one.
	project_output x = project_output_from_settings(a), y = project_output_from_settings(b);
	return x.path == y.path && x.file_format == y.file_format && x.video_codec == y.video_codec
		&& x.audio_codec == y.audio_codec && x.picture.width == y.picture.width
		&& x.picture.height == y.picture.height && x.picture.rate == y.picture.rate
		&& x.sample_rate == y.sample_rate && x.channels == y.channels;
}
}  // namespace

void ProjectPrefsWin::SetDocument(std::shared_ptr<EditDocument> edit)
{
	if (!Lock())
		return;
	// The old document must stop calling before it is let go, or its changes would still reach
	// this window.
	if (document != nullptr)
		document->RemoveObserver(observer);
	document = std::move(edit);
	if (document != nullptr) {
		observer = document->AddObserver([this](int64, bool) { DocumentChanged(); });
		// SetSelections takes the window's lock a second time, so the lock has to nest within one
		// thread.
		SetSelections(document->Output());
	}
	Unlock();
}

void ProjectPrefsWin::DocumentChanged()
{
	// Called for changes of any kind. Without the comparison, an edit that leaves the output alone
	// would wipe out choices made here but not saved yet.
	if (document != nullptr && !same_choice(document->Output(), kept))
		SetSelections(document->Output());
}

bool ProjectPrefsWin::RefuseClip(const char* path)
{
	// A source given by SetClipPathsSource goes before the document; with neither there are no
	// clips and nothing is refused.
	std::vector<std::string> clips = clip_paths ? clip_paths()
		: document != nullptr ? document->ClipPaths() : std::vector<std::string>();
	for (const std::string& clip : clips) {
		if (same_file(path, clip)) {
			warn(std::string("\"") + path + "\" is a clip of the timeline: a render into it would "
				"overwrite its own input. Choose another output file.");
			return true;
		}
	}
	return false;
}

void ProjectPrefsWin::PanelAnswered(BMessage* message)
{
	entry_ref directory;
	const char* name = nullptr;
	if (message->FindRef("directory", &directory) != B_OK || message->FindString("name", &name) != B_OK)
		return;
	BDirectory folder(&directory);
	// The last argument keeps a symbolic link from being followed, so the entry is the name the
	// user picked. The file need not exist yet.
	BEntry chosen(&folder, name, false);
	BPath path;
	if (chosen.InitCheck() != B_OK || chosen.GetPath(&path) != B_OK || RefuseClip(path.Path()))
		return;
	// Reached only when the path was accepted; on a refusal the earlier output stays. `kept` is
	// not renewed here, so Cancel still goes back to the file before this one.
	entry = chosen;
	entry.GetRef(&output_ref);
	file_name->SetText(path.Path());
}

void ProjectPrefsWin::SavePressed()
{
	std::string text = file_name->Text();
	BEntry typed(text.c_str(), false);
	if (text.empty()) {
		warn("Type the name of the output file, or choose it with \"Choose...\".");
		return;
	}
	// An entry for a missing file is valid as long as its folder exists, so a new name passes and
	// only a missing folder ends here.
	if (typed.InitCheck() != B_OK) {
		warn("\"" + text + "\" is not a file in an existing folder: there is no folder to write "
			"the output file into.");
		return;
	}
	BPath path;
	typed.GetPath(&path);
	if (typed.IsDirectory()) {
		warn("\"" + text + "\" is a folder. Type the name of the output file inside it.");
		return;
	}
	if (RefuseClip(path.Path()))
		return;
	// output_ref has to be set before GetSelections, which reads the file from it and not from the
	// text. A typed name therefore counts only once it has been saved.
	entry = typed;
	entry.GetRef(&output_ref);
	// A name typed without its folder goes to the current one: say which.
	file_name->SetText(path.Path());
	// Renewed before the application is told and the window hides, so that a later Cancel returns
	// to this choice.
	GetSelections(&kept);
	if (be_app != nullptr)
		be_app->PostMessage(MSG_SETTINGS_CHOSEN);
	Hide();
}

void ProjectPrefsWin::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case MSG_FORMAT_CHOSEN: {
			BuildEncoderMenus();
			// The file's extension follows the format, unless the user gave it another.
			std::string extension = MarkedExtension();
			std::string typed = file_name->Text();
			// shown_extension still belongs to the format marked before, so only a name with that
			// ending, or with none, is changed.
			std::string renamed = path_for_format(typed, shown_extension, extension);
			if (renamed != typed && !typed.empty())
				file_name->SetText(renamed.c_str());
			shown_extension = extension;
			break;
		}
		case MSG_SETTINGS_CANCEL:
			Cancel();
			break;
		case MSG_PICTURE_CHOSEN: {
			// Keep the encoders chosen where the new size and rate allow them.
			media_codec_info audio, video;
			// Copied out before the rebuild, which deletes the items holding these records. An
			// encoder that the new list lacks leaves the mark where the rebuild put it.
			GetSelectedFormatInfo(nullptr, &audio, &video);
			BuildEncoderMenus();
			mark_codec(audio_field->Menu(), audio.short_name);
			mark_codec(video_field->Menu(), video.short_name);
			break;
		}
		case MSG_AUDIO_CODEC_CHOSEN:
		case MSG_VIDEO_CODEC_CHOSEN:
			// The mark is the selection.
			break;
		case MSG_CHOOSE_OUTPUT:
			save_panel->Show();
			break;
		case MSG_OUTPUT_PANEL:
			PanelAnswered(message);
			break;
		case MSG_SETTINGS_SAVE:
			SavePressed();
			break;
		default:
			BWindow::MessageReceived(message);
			break;
	}
}

void ProjectPrefsWin::DispatchMessage(BMessage* message, BHandler* handler)
{
	// Files dropped here are played, as if opened with the program.
	if (message->what == B_SIMPLE_DATA && message->WasDropped()) {
		if (be_app != nullptr) {
			// Caught before the message reaches any view, so a drop on the text control counts as
			// well. The copy lets the code be changed while the received message stays as it is.
			BMessage refs(*message);
			refs.what = B_REFS_RECEIVED;
			be_app->PostMessage(&refs);
		}
		return;
	}
	BWindow::DispatchMessage(message, handler);
}

bool ProjectPrefsWin::QuitRequested()
{
	// The close box hides the window: the application keeps using it. When
	// the application quits it asks without a message, and the window goes.
	BMessage* current = CurrentMessage();
	if (current != nullptr && current->what == B_QUIT_REQUESTED) {
		// Like Escape, the close box drops choices that were not saved.
		Cancel();
		return false;
	}
	return true;
}
