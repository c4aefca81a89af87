// The preview window ("Preview"): the edit's picture at the playhead, as a
// render writes it. Pictures are made off the window thread by a feed that
// keeps only the newest request; each one arrives as MSG_PREVIEW_FRAME.
// Playback, at normal speed or shuttled faster or backwards, is one
// continuous stream instead, whose frames arrive at their times as
// MSG_PREVIEW_STREAM_FRAME.
#pragma once

#include <memory>
#include <string>

#include "platform/interface/View.h"
#include "platform/interface/Window.h"
#include "render/FrameGrabber.h"

class BBitmap;
class EditDocument;
class EventList;
class PreviewFeed;
class PreviewStream;

// Draws the picture fitted into its bounds, black around.
class PreviewView : public BView {
public:
	explicit PreviewView(BRect frame);
	~PreviewView() override;

	void Draw(BRect updateRect) override;
	void SetFrame(const preview_frame& frame);
	// A line over the picture ("" for none).
	void SetNote(const std::string& text);
	const std::string& Note() const { return note; }
	const BBitmap* Bitmap() const { return bitmap.get(); }

private:
	std::unique_ptr<BBitmap> bitmap;
	std::string note;
};

class PreviewWin : public BWindow {
public:
	PreviewWin();
	~PreviewWin() override;

	// Shows the picture of the snapshot `items` at timeline time `time`,
	// once it is made. Any thread.
	void ShowTime(std::shared_ptr<const EventList> items, bigtime_t time);
	// The output's size and rate: the pictures are those a render makes. Any thread.
	void SetOutputFormat(const output_format& format);
	// Plays the snapshot `items` from timeline time `time`
	// at `speed` (1 normal, 2, 4, 8 faster, negative backwards), in place of
	// any stream under way. Window thread.
	void Play(std::shared_ptr<const EventList> items, bigtime_t time, int32 speed = 1);
	// Ends the stream at once; its last picture stays. Window thread.
	void StopPlaying();
	// A clip of the clip bin alone, from its first picture (`length` µs
	// long, a second when not known), as the preview shows an edit.
	void ShowClip(const std::string& path, bigtime_t length);
	// Shows `edit` at the playhead `time`; while it plays (`streaming`, at
	// `speed`), plays it as one stream, started again when the edit changed,
	// the speed changed or the playback clock was set elsewhere (its
	// timeline time less clock reading times speed, `clockOffset`, moved).
	// Window thread.
	void Follow(const EditDocument& edit, bigtime_t time, bool streaming, bigtime_t clockOffset,
		bool editChanged, int32 speed = 1);
	bool Streaming() const { return stream != nullptr; }
	PreviewStream* Stream() const { return stream.get(); }
	// Streams started so far.
	int64 StreamsStarted() const { return streams_started; }

	void MessageReceived(BMessage* message) override;

	// The picture shown, and the request it answered (0: none yet).
	const preview_frame& Shown() const { return shown; }
	int64 ShownSerial() const { return shown_serial; }
	bigtime_t ShownTime() const { return shown_time; }
	const std::string& ErrorText() const { return error_text; }
	PreviewFeed* Feed() const { return feed.get(); }

	PreviewView* preview_view;

private:
	// The clock offset of the stream under way.
	bigtime_t clock_offset = 0;
	int32 stream_speed = 1;
	std::unique_ptr<FrameGrabber> grabber;
	std::unique_ptr<PreviewFeed> feed;
	std::unique_ptr<PreviewStream> stream;
	std::shared_ptr<const preview_frame> stream_frame;  // the stream's frame shown
	int64 streams_started = 0;
	preview_frame shown;
	int64 shown_serial;
	bigtime_t shown_time;
	std::string error_text;
};
