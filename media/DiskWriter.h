// The node that writes the render's output: every raw video frame it
// receives becomes one frame of the video track of a new movie file. It
// hands its own buffers to the producer and, offline, pulls the stream a
// few frames ahead of the one it writes.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/OutputFormat.h"
#include "platform/media/BufferConsumer.h"
#include "platform/media/FileInterface.h"
#include "platform/media/MediaEventLooper.h"
#include "platform/mediafile/FrameScaler.h"
#include "platform/mediafile/MediaFormats.h"
#include "platform/storage/EntryRef.h"

class BBuffer;
class BBufferGroup;
class BMediaFile;
class BMediaTrack;
class DiskWriterSound;
class SoundMixer;

class DiskWriter : public BMediaEventLooper, public BBufferConsumer, public BFileInterface {
public:
	// The track is `format`'s size and rate (its size already one the
	// encoder takes).
	DiskWriter(entry_ref ref, media_file_format file_format, media_codec_info video_codec,
		media_codec_info audio_codec, uint32 internal_id,
		const output_format& format = output_format());
	~DiskWriter() override;

	// BMediaNode
	BMediaAddOn* AddOn(int32* internalID) const override;
	void NodeRegistered() override;
	void Start(bigtime_t performanceTime) override;
	status_t HandleMessage(int32 code, const void* data, size_t size) override;
	status_t RequestCompleted(const media_request_info& info) override;

	// BBufferConsumer
	status_t AcceptFormat(const media_destination& dest, media_format* format) override;
	status_t GetNextInput(int32* cookie, media_input* outInput) override;
	void DisposeInputCookie(int32 cookie) override;
	void BufferReceived(BBuffer* buffer) override;
	void ProducerDataStatus(const media_destination& forWhom, int32 status,
		bigtime_t atPerformanceTime) override;
	status_t GetLatencyFor(const media_destination& forWhom, bigtime_t* outLatency,
		media_node_id* outTimeSource) override;
	status_t Connected(const media_source& producer, const media_destination& where,
		const media_format& withFormat, media_input* outInput) override;
	void Disconnected(const media_source& producer, const media_destination& where) override;
	status_t FormatChanged(const media_source& producer, const media_destination& consumer,
		int32 changeTag, const media_format& format) override;

	// BFileInterface
	status_t GetNextFileFormat(int32* cookie, media_file_format* outFormat) override;
	void DisposeFileFormatCookie(int32 cookie) override;
	status_t GetDuration(bigtime_t* outDuration) override;
	status_t SniffRef(const entry_ref& file, char* outMimeType, float* outQuality) override;
	status_t SetRef(const entry_ref& file, bool create, bigtime_t* outDuration) override;
	status_t GetRef(entry_ref* outRef, char* outMimeType) override;

	// BMediaEventLooper
	void HandleEvent(const media_timed_event* event, bigtime_t lateness,
		bool realTimeEvent = false) override;
	virtual void SetOfflineTime(bigtime_t offlineTime);

	// The raw format of the output track: B_RGB32 at the output's size and rate.
	media_format TrackFormat() const;

	// How the writing went, readable from any thread and after the node is
	// gone: the first frame write that failed, and the closing of the file
	// (set by the destructor).
	struct write_result {
		std::atomic<status_t> write{B_OK};
		std::atomic<status_t> close{B_OK};
		std::atomic<bool> closed{false};
		// The audio encoder refused the sound's rate or channels.
		std::atomic<bool> sound_refused{false};
		std::atomic<int64> frames{0};  // frames written (or handed to the hook)
	};
	std::shared_ptr<write_result> Result() const { return fResult; }

	// Hands every frame, B_RGB32 at the track's size, to `hook` on the
	// node's thread instead of writing it; SetRef then creates no file. Its
	// result counts as the frame's write. Set before SetRef.
	using frame_hook = std::function<status_t(const uint32* bits, int32 width, int32 height)>;
	void SetFrameHook(frame_hook hook) { fFrameHook = std::move(hook); }
	// The first `count` frames received are taken and not written (the
	// frames a part renders before its own). Set before the first roll.
	void SetSkippedFrames(int64 count) { fSkipped = count; }
	// A tag the file gets when SetRef creates it.
	void SetFileTag(const std::string& key, const std::string& value)
	{
		fTags.emplace_back(key, value);
	}

	// Gives the file a sound track, encoded with the audio codec, of the
	// mixer's sound, mixed and encoded on a thread of its own: after each
	// frame the sound up to the frame's end may be written, so that the file
	// interleaves and the sound lasts as long as the picture. Set before
	// SetRef.
	void SetSound(std::shared_ptr<SoundMixer> mixer) { fSound = std::move(mixer); }

private:
	status_t CreateBuffers(const media_format& format);
	void DeleteBuffers();
	// Writes the buffer's frame; true when the buffer was handed on (the
	// encoder recycles it), else it is still the caller's to recycle.
	bool WriteBuffer(BBuffer* buffer);
	status_t CreateSoundTrack();
	// Starts the sound's thread (when there is a sound track).
	void StartSound();
	// Lets the sound be written up to the end of `frames` frames.
	void WriteSoundFor(int64 frames);
	// Waits for the sound up to the last frame written and stops its thread.
	void FinishSound();
	void NoteWrite(status_t status);
	status_t WriteFrame(const void* bits, int32 flags);
	void HandleStopEvent(const media_timed_event* event);
	status_t MimeTypeOf(const entry_ref& ref, char* outMimeType);

	uint32 fInternalID;
	BMediaAddOn* fAddOn;
	media_file_format fFileFormat;
	media_codec_info fVideoCodec;
	media_codec_info fAudioCodec;
	media_input fInput;
	bool fConnected;
	bool fRegistered;

	BBufferGroup* fBufferGroup;
	static constexpr int32 kRingSize = 3;
	std::vector<uint8> fRingMemory[kRingSize];  // the ring's frame memory
	BBuffer* fRingBuffers[kRingSize];

	entry_ref fRef;
	BMediaFile* fMediaFile;
	BMediaTrack* fTrack;
	int32 fDataStatus;
	bigtime_t fStartedAt = INT64_MIN;  // performance time of the last start
	// Frames asked for upstream and not yet received, at most kFramesAhead.
	static constexpr int32 kFramesAhead = 3;
	int32 fFramesAhead = 0;

	int32 fTrackWidth;
	int32 fTrackHeight;
	frame_rate fTrackRate;
	// Frames of another size are scaled to the track's.
	FrameScaler fScaler;
	std::vector<uint8> fScaled;

	std::shared_ptr<write_result> fResult;
	frame_hook fFrameHook;
	int64 fSkipped = 0;
	std::vector<std::pair<std::string, std::string>> fTags;

	std::shared_ptr<SoundMixer> fSound;
	BMediaTrack* fSoundTrack = nullptr;
	std::unique_ptr<DiskWriterSound> fSoundWriter;
	int64 fFramesWritten = 0;
};
