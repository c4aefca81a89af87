/*
 * Wraps a Qt file dialog as a panel that answers with messages. The dialog's accepted and rejected
 * signals lead to Confirm and Cancel, the same methods a program can call directly, so both routes
 * behave alike. Confirm builds the answer and sends it to the target, then Closed hides the panel
 * and sends the cancel notice. The answer therefore goes out before the notice. The panel owns its
 * message copy and its window, and the window owns the dialog.
 */
#include "platform/storage/FilePanel.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QStringList>

#include <filesystem>

#include "platform/app/AppDefs.h"
#include "platform/app/Message.h"
#include "platform/interface/Application.h"
#include "platform/interface/QtGlue.h"
#include "platform/interface/Window.h"
#include "platform/storage/Entry.h"
#include "platform/storage/Path.h"

namespace {
// A completion list left on screen would keep the pointer grab and take the
// next click meant for another window.
void close_completions(QFileDialog* dialog)
{
	// The search covers nested children too, so it reaches completers deep inside the dialog.
	for (QCompleter* completer : dialog->findChildren<QCompleter*>())
		if (completer->popup() != nullptr && completer->popup()->isVisible())
			completer->popup()->hide();
}

// The panel's window is the dialog itself.
class PanelWindow : public BWindow {
public:
	PanelWindow(QFileDialog* dialog, const char* title) : BWindow(dialog, title) {}
};
}  // namespace

// The target and message are copied, so the caller may drop its own after the call.
BFilePanel::BFilePanel(file_panel_mode mode, BMessenger* target, const entry_ref* directory,
	uint32 nodeFlavors, bool allowMultipleSelection, BMessage* message, BRefFilter*, bool modal,
	bool hideWhenDone)
	: fMode(mode), fHasTarget(target != nullptr), fMessage(nullptr), fFlavors(nodeFlavors),
	  fMultiple(allowMultipleSelection), fHideWhenDone(hideWhenDone), fDialog(nullptr),
	  fWindow(nullptr)
{
	if (target != nullptr)
		fTarget = *target;
	if (message != nullptr)
		fMessage = new BMessage(*message);
	// Qt needs its application object before any widget is created.
	ensure_gui_application();
	fDialog = new QFileDialog;
	// The completers that close_completions looks for are children of Qt's own dialog; a native
	// one would not expose them.
	fDialog->setOption(QFileDialog::DontUseNativeDialog, true);
	fDialog->setModal(modal);
	if (mode == B_SAVE_PANEL) {
		fDialog->setAcceptMode(QFileDialog::AcceptSave);
		fDialog->setFileMode(QFileDialog::AnyFile);
	} else {
		fDialog->setAcceptMode(QFileDialog::AcceptOpen);
		// Folders are picked only when the flavor is exactly B_DIRECTORY_NODE. B_ANY_NODE, which
		// includes that bit, still gets a file mode.
		if (nodeFlavors == B_DIRECTORY_NODE)
			fDialog->setFileMode(QFileDialog::Directory);
		else
			fDialog->setFileMode(
				allowMultipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
	}
	fDialog->setDirectory(directory != nullptr && !directory->is_empty()
			? QString::fromStdString(directory->path())
			: QDir::currentPath());
	const char* title = mode == B_SAVE_PANEL ? "Save" : "Open";
	fDialog->setWindowTitle(title);
	fWindow = new PanelWindow(fDialog, title);
	QObject::connect(fDialog, &QFileDialog::finished, fDialog,
		[this]() { close_completions(fDialog); });
	// Using the dialog as context ends the connection with the dialog, which matters because the
	// lambda captures the panel.
	QObject::connect(fDialog, &QFileDialog::accepted, fDialog, [this]() {
		std::vector<std::string> paths;
		for (const QString& file : fDialog->selectedFiles())
			paths.push_back(file.toStdString());
		Confirm(paths);
	});
	QObject::connect(fDialog, &QFileDialog::rejected, fDialog, [this]() { Cancel(); });
}

BFilePanel::~BFilePanel()
{
	// Cut first, so that nothing the dialog emits while being deleted can call back into a
	// half-destroyed panel. Destroying a panel thus sends no cancel notice from here.
	if (fDialog != nullptr)
		fDialog->disconnect();
	// The window owns the dialog.
	delete fWindow;
	delete fMessage;
}

void BFilePanel::Show()
{
	if (fWindow->IsHidden())
		fWindow->Show();
	else
		fWindow->Activate();
}

// Does nothing when already hidden, so WasHidden runs once per actual hiding. The cancel notice
// comes from Closed, not from here.
void BFilePanel::Hide()
{
	if (!fWindow->IsHidden()) {
		close_completions(fDialog);
		fWindow->Hide();
		WasHidden();
	}
}

bool BFilePanel::IsShowing() const
{
	return !fWindow->IsHidden();
}

// Resolved at each call: without a target of its own, the panel addresses whatever be_app is at
// that moment.
BMessenger BFilePanel::Messenger() const
{
	return fHasTarget ? fTarget : BMessenger(be_app);
}

void BFilePanel::SetTarget(BMessenger target)
{
	fTarget = target;
	fHasTarget = true;
}

// Keeps a copy. Null returns the panel to the default codes chosen in Confirm.
void BFilePanel::SetMessage(BMessage* message)
{
	delete fMessage;
	fMessage = message != nullptr ? new BMessage(*message) : nullptr;
}

void BFilePanel::SetButtonLabel(file_panel_button button, const char* label)
{
	fLabels[button] = label ? label : "";
	fDialog->setLabelText(button == B_DEFAULT_BUTTON ? QFileDialog::Accept : QFileDialog::Reject,
		QString::fromUtf8(fLabels[button].c_str()));
}

const char* BFilePanel::ButtonLabel(file_panel_button button) const
{
	// An empty stored label, whether never set or set from null, is reported as null.
	return fLabels[button].empty() ? nullptr : fLabels[button].c_str();
}

void BFilePanel::SetSaveText(const char* text)
{
	fDialog->selectFile(QString::fromUtf8(text ? text : ""));
}

void BFilePanel::SetPanelDirectory(const char* path)
{
	if (path != nullptr)
		fDialog->setDirectory(QString::fromUtf8(path));
}

void BFilePanel::SetPanelDirectory(const entry_ref* ref)
{
	if (ref != nullptr)
		SetPanelDirectory(ref->path().c_str());
}

void BFilePanel::SetHistory(const std::vector<std::string>& paths)
{
	// Kept here as well as in the dialog, so History() returns exactly what was passed in.
	fHistory = paths;
	QStringList list;
	for (const std::string& path : paths)
		list << QString::fromUtf8(path.c_str());
	fDialog->setHistory(list);
}

void BFilePanel::GetPanelDirectory(entry_ref* ref) const
{
	if (ref != nullptr)
		ref->set_path(fDialog->directory().absolutePath().toStdString().c_str());
}

// An empty list is ignored: no answer, and the panel stays as it is.
void BFilePanel::Confirm(const std::vector<std::string>& paths)
{
	if (paths.empty())
		return;
	BMessage answer(fMessage != nullptr ? fMessage->what
		: fMode == B_SAVE_PANEL          ? uint32(B_SAVE_REQUESTED)
										 : uint32(B_REFS_RECEIVED));
	// Copies the whole message, so fields the owner put in it travel back along with the picked
	// entries.
	if (fMessage != nullptr)
		answer = *fMessage;
	if (fMode == B_SAVE_PANEL) {
		// "/tmp/out/movie.mkv" is sent as directory "/tmp/out" and name "movie.mkv". If the path
		// cannot be split, neither the answer nor the cancel notice is sent.
		BPath path(paths.front().c_str());
		BPath folder;
		if (path.InitCheck() != B_OK || path.GetParent(&folder) != B_OK)
			return;
		entry_ref directory(folder.Path());
		answer.AddRef("directory", &directory);
		answer.AddString("name", path.Leaf());
	} else {
		// Without multiple selection, paths after the first are dropped.
		size_t count = fMultiple ? paths.size() : 1;
		for (size_t i = 0; i < count; i++) {
			entry_ref ref;
			// A path whose folder does not exist is left out, yet the answer is still sent, so a
			// receiver must cope with fewer refs than were picked, or none.
			if (get_ref_for_path(paths[i].c_str(), &ref) == B_OK)
				answer.AddRef("refs", &ref);
		}
	}
	Messenger().SendMessage(&answer);
	if (fHideWhenDone)
		Closed();
}

void BFilePanel::Cancel()
{
	Closed();
}

void BFilePanel::Closed()
{
	close_completions(fDialog);
	// The dialog may still be on screen when a program calls Confirm or Cancel itself.
	if (fDialog->isVisible())
		fDialog->hide();
	Hide();
	BMessage notice(B_CANCEL);
	// This is 0 when the panel has no message of its own, even though the answer then used a
	// default code.
	notice.AddInt32("old_what", int32(fMessage != nullptr ? fMessage->what : 0));
	// Lets the target tell panels apart; the pointer is good only while the panel lives.
	notice.AddPointer("source", this);
	Messenger().SendMessage(&notice);
}

// Does nothing here; subclasses override it to learn that Hide has taken the panel off screen.
void BFilePanel::WasHidden() {}
void BFilePanel::SelectionChanged() {}
