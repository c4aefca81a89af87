/*
 * Joins the interface classes to Qt: it creates the one QApplication, hands work to its thread,
 * and translates fonts, points, keys, buttons and dragged data. The thread that first calls
 * ensure_gui_application becomes the GUI thread. Other threads reach it through run_on_gui_thread,
 * which queues the work and returns.
 */
#include "platform/interface/QtGlue.h"

#include <QApplication>
#include <QMimeData>
#include <QThread>
#include <QUrl>

#include <cstdlib>
#include <deque>
#include <mutex>
#include <filesystem>

#include "platform/app/Message.h"

const char* const kMessageMimeType = "application/x-kestrel-message";

void ensure_gui_application()
{
	if (QCoreApplication::instance() != nullptr)
		return;
	// With no display at all, draw offscreen instead of failing to start.
	if (getenv("QT_QPA_PLATFORM") == nullptr && getenv("DISPLAY") == nullptr
		&& getenv("WAYLAND_DISPLAY") == nullptr)
		setenv("QT_QPA_PLATFORM", "offscreen", 1);
	// Static because QApplication keeps references to argc and argv for as long as it lives.
	static int argc = 1;
	static char name[] = "kestrel";
	static char* argv[] = {name, nullptr};
	new QApplication(argc, argv);
	QApplication::setQuitOnLastWindowClosed(false);
}

bool gui_is_headless()
{
	// Before the application exists the answer is true, even under a display.
	if (QCoreApplication::instance() == nullptr)
		return true;
	QString name = QGuiApplication::platformName();
	return name == "offscreen" || name == "minimal";
}

bool on_gui_thread()
{
	QCoreApplication* app = QCoreApplication::instance();
	return app != nullptr && QThread::currentThread() == app->thread();
}

namespace {
// Work for the GUI thread, handed over under our own lock (so that the hand
// over is visible to thread checkers); Qt's queue only carries the wake-up.
std::mutex sWorkLock;
std::deque<std::function<void()>> sWork;

void run_pending_work()
{
	for (;;) {
		std::function<void()> work;
		{
			std::lock_guard<std::mutex> lock(sWorkLock);
			if (sWork.empty())
				return;
			work = std::move(sWork.front());
			sWork.pop_front();
		}
		// Runs outside the lock, so that the work may itself call run_on_gui_thread without a
		// deadlock.
		work();
	}
}
}  // namespace

void run_on_gui_thread(std::function<void()> work)
{
	ensure_gui_application();
	{
		std::lock_guard<std::mutex> lock(sWorkLock);
		sWork.push_back(std::move(work));
	}
	// Queued even when called on the GUI thread, so the work does not run inside this call. One
	// wake-up empties the queue: after three quick calls the first may run all three jobs, and the
	// other two find nothing.
	QMetaObject::invokeMethod(QCoreApplication::instance(), &run_pending_work, Qt::QueuedConnection);
}

QFont to_qfont(const BFont& font)
{
	std::string family, style;
	font.GetFamilyAndStyle(&family, &style);
	QFont q(QString::fromStdString(family));
	// Qt refuses a pixel size of zero or less, so 0.3 becomes 1, while 12.6 rounds to 13.
	q.setPixelSize(std::max(1, int(std::lround(font.Size()))));
	uint16 face = font.Face();
	// The style name counts as well as the face bits: "Bold Oblique" gives bold and italic with no
	// bit set.
	bool bold = (face & B_BOLD_FACE) != 0 || style.find("Bold") != std::string::npos;
	q.setBold(bold);
	q.setItalic((face & B_ITALIC_FACE) != 0 || style.find("Oblique") != std::string::npos
		|| style.find("Italic") != std::string::npos);
	q.setUnderline((face & B_UNDERSCORE_FACE) != 0);
	q.setStrikeOut((face & B_STRIKEOUT_FACE) != 0);
	if (font.Flags() & B_DISABLE_ANTIALIASING)
		q.setStyleStrategy(QFont::NoAntialias);
	q.setKerning(font.Spacing() != B_FIXED_SPACING);
	return q;
}

void add_point(BMessage* message, const char* name, BPoint point)
{
	float xy[2] = {point.x, point.y};
	message->AddData(name, B_POINT_TYPE, xy, sizeof(xy));
}

status_t find_point(const BMessage* message, const char* name, BPoint* point)
{
	const void* data = nullptr;
	ssize_t size = 0;
	status_t status = message->FindData(name, B_POINT_TYPE, &data, &size);
	if (status != B_OK)
		return status;
	// The data must be exactly the two floats that add_point writes, x then y. On failure the
	// caller's point is left as it was.
	if (size != ssize_t(2 * sizeof(float)))
		return B_BAD_DATA;
	const float* xy = static_cast<const float*>(data);
	*point = BPoint(xy[0], xy[1]);
	return B_OK;
}

uint32 qt_to_modifiers(Qt::KeyboardModifiers mods)
{
	uint32 result = 0;
	if (mods & Qt::ShiftModifier)
		result |= B_SHIFT_KEY;
	// Ctrl is the command key.
	if (mods & Qt::ControlModifier)
		result |= B_COMMAND_KEY;
	if (mods & Qt::AltModifier)
		result |= B_OPTION_KEY;
	// Ctrl already stands for the command key, so the control key is taken from Meta.
	if (mods & Qt::MetaModifier)
		result |= B_CONTROL_KEY;
	return result;
}

uint32 qt_to_buttons(Qt::MouseButtons buttons)
{
	uint32 result = 0;
	if (buttons & Qt::LeftButton)
		result |= B_PRIMARY_MOUSE_BUTTON;
	if (buttons & Qt::RightButton)
		result |= B_SECONDARY_MOUSE_BUTTON;
	if (buttons & Qt::MiddleButton)
		result |= B_TERTIARY_MOUSE_BUTTON;
	return result;
}

bool message_from_mime(const QMimeData* data, BMessage* message)
{
	if (data == nullptr)
		return false;
	if (data->hasFormat(kMessageMimeType)) {
		QByteArray bytes = data->data(kMessageMimeType);
		// Our own format wins over URLs, and if it can't be read there is no fallback to them.
		return message->Unflatten(bytes.constData(), bytes.size()) == B_OK;
	}
	if (data->hasUrls()) {
		BMessage files(B_SIMPLE_DATA);
		for (const QUrl& url : data->urls()) {
			if (!url.isLocalFile())
				continue;
			entry_ref ref(url.toLocalFile().toStdString().c_str());
			files.AddRef("refs", &ref);
		}
		// Links that are not local files were skipped: two files and a web link give two refs, a
		// web link alone gives false and leaves the message untouched.
		if (!files.HasData("refs"))
			return false;
		*message = files;
		return true;
	}
	return false;
}
