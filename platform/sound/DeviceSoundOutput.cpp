/*
 * Plays a BSoundPlayer through Qt's audio sink and picks the output that playback uses. Start
 * creates a thread and builds the sink and its source there; the sink then pulls frames from the
 * player through PlayerDevice. Two atomic counters cross the threads, frames pulled and frames
 * played, and FramesPending subtracts them. Stop takes everything down in reverse, and it must run
 * before the player goes away.
 */
#include "platform/sound/DeviceSoundOutput.h"

#include "platform/media/SoundOutputs.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QIODevice>
#include <QMediaDevices>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// What the sink reads: the player's queue, silence where it runs dry. Reads
// happen on the sink's own thread.
class PlayerDevice : public QIODevice {
public:
	// Both pointers are borrowed and must outlive the device.
	PlayerDevice(BSoundPlayer* player, std::atomic<int64>* pulled)
		:
		fPlayer(player),
		fPulled(pulled)
	{
	}

	bool isSequential() const override { return true; }
	// A constant, since the player can fill a request at any time and the sink should not see the
	// source as empty.
	qint64 bytesAvailable() const override { return 1 << 20; }

protected:
	qint64 readData(char* data, qint64 maxSize) override
	{
		const qint64 frameBytes = qint64(sizeof(float)) * fPlayer->Format().channel_count;
		// Whole frames only: a stereo float frame is 8 bytes, so a request for 1003 bytes yields
		// 125 frames and returns 1000.
		const int32 frames = int32(maxSize / frameBytes);
		if (frames <= 0)
			return 0;
		fPlayer->FillBuffer(reinterpret_cast<float*>(data), frames);
		fPulled->fetch_add(frames, std::memory_order_relaxed);
		return frames * frameBytes;
	}

	qint64 writeData(const char*, qint64) override { return -1; }

private:
	BSoundPlayer* fPlayer;
	std::atomic<int64>* fPulled;
};

class DeviceSoundOutput : public BSoundOutput {
public:
	explicit DeviceSoundOutput(const QAudioDevice& device)
		:
		fDevice(device)
	{
	}

	~DeviceSoundOutput() override { Stop(); }

	status_t Start(BSoundPlayer* player) override
	{
		// Makes a second Start a restart, so the old thread and sink are not leaked.
		Stop();
		const sound_format& format = player->Format();
		QAudioFormat qformat;
		qformat.setSampleRate(format.frame_rate);
		qformat.setChannelCount(format.channel_count);
		qformat.setSampleFormat(QAudioFormat::Float);
		if (!fDevice.isFormatSupported(qformat))
			return B_MEDIA_BAD_FORMAT;

		// Written before the thread starts, because the timer on that thread reads it.
		fFrameRate = format.frame_rate;
		fPulled = 0;
		fProcessed = 0;
		fThread = new QThread;
		fThread->setObjectName("sound output");
		fThread->start(QThread::TimeCriticalPriority);
		bool started = false;
		// The sink lives on its thread, so a busy window never starves it.
		QObject anchor;
		anchor.moveToThread(fThread);
		// The call runs on the thread the anchor was moved to. Blocking until it returns keeps the
		// captured locals valid and makes `started` readable afterwards.
		QMetaObject::invokeMethod(&anchor, [&] {
			fSink = new QAudioSink(fDevice, qformat);
			// The duration is in microseconds: 60 ms, or 2880 frames at 48000 Hz.
			fSink->setBufferSize(int(qformat.bytesForDuration(60000)));
			fSource = new PlayerDevice(player, &fPulled);
			fSource->open(QIODevice::ReadOnly);
			fSink->start(fSource);
			started = fSink->error() == QAudio::NoError;
			// The sink is read on its own thread only; the clock reads this copy.
			auto* timer = new QTimer(fSink);
			// The timer is the sink's child, so it is deleted with the sink and cannot fire on a
			// dead one.
			QObject::connect(timer, &QTimer::timeout, fSink, [this] {
				// Microseconds to frames: 500000 at 48000 Hz is 24000.
				fProcessed.store(fSink->processedUSecs() * fFrameRate / 1000000,
					std::memory_order_relaxed);
			});
			timer->start(5);
		}, Qt::BlockingQueuedConnection);
		anchor.moveToThread(nullptr);
		if (!started) {
			Stop();
			return B_ERROR;
		}
		return B_OK;
	}

	void Stop() override
	{
		if (fThread == nullptr)
			return;
		if (fSink != nullptr) {
			QAudioSink* sink = fSink;
			PlayerDevice* source = fSource;
			// The sink is stopped and deleted on the thread it lives on, and before the source it
			// reads from. Blocking ensures both are gone before the thread is told to quit.
			QMetaObject::invokeMethod(sink, [sink, source] {
				sink->stop();
				delete sink;
				delete source;
			}, Qt::BlockingQueuedConnection);
			fSink = nullptr;
			fSource = nullptr;
		}
		fThread->quit();
		// The thread object may be deleted only once its thread has finished.
		fThread->wait();
		delete fThread;
		fThread = nullptr;
	}

	// 4800 frames pulled and 1920 played leave 2880. The played count is refreshed by a 5 ms
	// timer, so the result can lag a little; the floor of 0 keeps it from going negative.
	int64 FramesPending() const override
	{
		// What the sink has taken less what the device has played.
		return std::max<int64>(fPulled.load(std::memory_order_relaxed)
			- fProcessed.load(std::memory_order_relaxed), 0);
	}

	const char* Name() const override { return "device"; }

private:
	QAudioDevice fDevice;
	QThread* fThread = nullptr;
	QAudioSink* fSink = nullptr;
	PlayerDevice* fSource = nullptr;
	std::atomic<int64> fPulled{0};
	std::atomic<int64> fProcessed{0};
	int32 fFrameRate = 48000;
};

}  // namespace

// A sound file takes precedence over KESTREL_SOUND. Values of KESTREL_SOUND other than "null"
// still lead to the device, provided a Qt application object exists and the machine has a default
// output.
std::unique_ptr<BSoundOutput> make_sound_output()
{
	const char* file = std::getenv("KESTREL_SOUND_FILE");
	if (file != nullptr && file[0] != '\0')
		return std::make_unique<FileSoundOutput>(file);
	const char* choice = std::getenv("KESTREL_SOUND");
	if ((choice != nullptr && std::strcmp(choice, "null") == 0)
		|| QCoreApplication::instance() == nullptr)
		return std::make_unique<NullSoundOutput>();
	const QAudioDevice device = QMediaDevices::defaultAudioOutput();
	if (device.isNull())
		return std::make_unique<NullSoundOutput>();
	return std::make_unique<DeviceSoundOutput>(device);
}
