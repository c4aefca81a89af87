// The node that reads one movie file: it decodes the file's first video
// track into B_RGB32 frames and sends one frame per buffer downstream,
// on request (offline) or paced by its time source (real time).
#pragma once

#include "platform/kernel/OS.h"
#include "platform/media/BufferProducer.h"
#include "platform/media/Controllable.h"
#include "platform/media/MediaEventLooper.h"
#include "platform/storage/EntryRef.h"
#include "platform/support/Locker.h"

#include <memory>

class BBufferGroup;
class DecodeTally;
class BMediaFile;
class BMediaRoster;
class BMediaTrack;

class FileReader : public BMediaEventLooper, public BBufferProducer, public BControllable {
public:
	FileReader(const char* name, const char* path, int32 internal_id);
	~FileReader() override;

	// The file's status: B_OK once the file is open and has a video track.
	virtual status_t InitCheck() const;
	// Sends the next frame (offline production). B_ERROR without a buffer.
	virtual status_t SendAdditionalBuffer();
	virtual void InitOfflineMode();

	// BMediaNode
	BMediaAddOn* AddOn(int32* internalID) const override;
	void NodeRegistered() override;
	void Start(bigtime_t performanceTime) override;
	void SetTimeSource(BTimeSource* timeSource) override;
	void Preroll() override;
	status_t HandleMessage(int32 code, const void* data, size_t size) override;

	// BBufferProducer
	status_t FormatSuggestionRequested(media_type type, int32 quality, media_format* format) override;
	status_t FormatProposal(const media_source& output, media_format* format) override;
	status_t FormatChangeRequested(const media_source& source, const media_destination& destination,
		media_format* ioFormat, int32* _deprecated_) override;
	status_t GetNextOutput(int32* cookie, media_output* outOutput) override;
	status_t DisposeOutputCookie(int32 cookie) override;
	status_t SetBufferGroup(const media_source& forSource, BBufferGroup* group) override;
	status_t VideoClippingChanged(const media_source& forSource, int16 numShorts, int16* clipData,
		const media_video_display_info& display, int32* _deprecated_) override;
	status_t GetLatency(bigtime_t* outLatency) override;
	status_t PrepareToConnect(const media_source& what, const media_destination& where,
		media_format* format, media_source* outSource, char* outName) override;
	void Connect(status_t error, const media_source& source, const media_destination& destination,
		const media_format& format, char* ioName) override;
	void Disconnect(const media_source& what, const media_destination& where) override;
	void LateNoticeReceived(const media_source& what, bigtime_t howMuch,
		bigtime_t performanceTime) override;
	void EnableOutput(const media_source& what, bool enabled, int32* _deprecated_) override;
	status_t SetPlayRate(int32 numer, int32 denom) override;
	void AdditionalBufferRequested(const media_source& source, media_buffer_id previousBuffer,
		bigtime_t previousTime, const media_seek_tag* previousTag) override;
	void LatencyChanged(const media_source& source, const media_destination& destination,
		bigtime_t newLatency, uint32 flags) override;

	// BControllable: parameter 0 is the file path.
	status_t GetParameterValue(int32 id, bigtime_t* lastChange, void* value, size_t* ioSize) override;
	void SetParameterValue(int32 id, bigtime_t when, const void* value, size_t size) override;

	// Counts the frames decoded and those sent black because they could
	// not be decoded, and the pictures decoded and converted (a render's
	// readers share one tally).
	void SetDecodeTally(std::shared_ptr<DecodeTally> tally) { fDecodeTally = std::move(tally); }

	// BMediaEventLooper
	void HandleEvent(const media_timed_event* event, bigtime_t lateness,
		bool realTimeEvent = false) override;

private:
	void OpenFile();
	// The output format with the size and field rate that `format` asks
	// for kept: the track decodes straight to any size. False when `format`
	// cannot be produced.
	bool Offer(const media_format& format, media_format* offered) const;
	void HandleStart(bigtime_t performanceTime);
	void HandleStop();
	static status_t FrameGeneratorEntry(void* data);
	void FrameGenerator();

	int32 FrameWidth() const;
	int32 FrameHeight() const;
	size_t FrameBytes() const;
	// Black in the connected format.
	void FillBlack(void* data) const;
	double FieldRate() const;
	bigtime_t StampFor(int64 frameCounter) const;
	void FillHeader(media_header* header, bigtime_t startTime);
	// Decodes the frame showing at the next tick's media time into `data`;
	// black past the end of the track or when the frame cannot be decoded.
	status_t DecodeNextFrame(void* data);
	void Rebase(bigtime_t performanceTime);
	// Moves the decoder to the frame showing at `mediaTime` without sending it.
	void DecodeAhead(bigtime_t mediaTime);

	status_t fInitStatus;
	BMediaRoster* fRoster;
	int32 fInternalID;
	bool fRegistered;

	BLocker fLock;
	BBufferGroup* fBufferGroup;
	size_t fBufferSize;  // bytes of each buffer of the group

	thread_id fFrameThread;
	// Read by the frame generator as it starts, while the node thread may stop it.
	std::atomic<sem_id> fFrameSync;

	int64 fFrameCount;
	uint32 fFrameBase;
	bigtime_t fPerformanceTimeBase;
	bigtime_t fProcessingLatency;
	bool fLatencyMeasured = false;  // by the first frame decoded

	// The clip's own time line: the media time of the next frame is
	// fMediaTimeBase + fMediaFrames ticks of the connected field rate.
	bigtime_t fMediaTimeBase;
	int64 fMediaFrames;

	media_output fOutput;
	media_raw_video_format fConnectedFormat;

	std::atomic<bool> fRunning;
	std::atomic<bool> fConnected;
	std::atomic<bool> fEnabled;

	char* fPath;
	bigtime_t fPathChanged;

	status_t fFileStatus;
	entry_ref fRef;
	media_format fTrackFormat;
	BMediaFile* fMediaFile;
	BMediaTrack* fTrack;
	int32 fTrackCount;

	float fLeft, fTop, fRight, fBottom;
	color_space fColorSpace;

	int64 fFramesSent;
	int64 fFramesInTrack;
	int64 fLastDecodeCount;

	void NoteDecode(bigtime_t mediaTime, status_t status);
	// Adds the track's pictures decoded and converted since the last call
	// to the tally.
	void TallyPictures();
	std::shared_ptr<DecodeTally> fDecodeTally;
	// The consumer connected last offline, and its latency.
	media_destination fLatencyDestination = media_destination::null;
	bigtime_t fDestinationLatency = 0;
	int64 fTalliedDecoded = 0;
	int64 fTalliedConverted = 0;
};
