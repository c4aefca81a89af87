/*
 * Opens a movie for reading or creates one for writing, with the outcome kept in fData->init for
 * InitCheck and most other calls to look at. Reading probes the file through our own input,
 * refuses lists, and makes one track per stream. Writing has a fixed order: tags and tracks first,
 * then the header, then packets, which pass one at a time through WritePacket, and last the flush
 * and trailer in CloseFile. A video encoder may open on a thread of its own while further tracks
 * are made; WriteHeader waits for it.
 */
#include "platform/mediafile/MediaFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/mediafile/FileInput.h"
#include "platform/mediafile/MediaFilePrivate.h"
#include "platform/mediafile/PictureColour.h"

using namespace mediafile;

namespace {

// Shared by the whole process and read as each video track is made, so a change does not touch
// encoders already set up. 0 leaves the choice to the library.
std::atomic<int32> sEncoderThreads{0};

// Frames a track's writer may fill ahead of its encoder: one it fills, one
// waiting, one being encoded.
constexpr int32 kEncoderFrames = 3;

// Checks that a path names a readable, non-empty file before the libraries
// see it, so that each case gets its own status.
status_t check_readable(const std::string& path)
{
	if (path.empty())
		return B_BAD_VALUE;
	struct stat info;
	if (stat(path.c_str(), &info) != 0) {
		switch (errno) {
			case EACCES: return B_PERMISSION_DENIED;
			case ENOENT: return B_ENTRY_NOT_FOUND;
			case ELOOP: return B_LINK_LIMIT;
			case ENOTDIR: return B_NOT_A_DIRECTORY;
			case ENAMETOOLONG: return B_NAME_TOO_LONG;
			case ENOMEM: return B_NO_MEMORY;
			default: return B_FROM_POSIX_ERROR(errno);
		}
	}
	if (S_ISDIR(info.st_mode))
		return B_IS_A_DIRECTORY;
	// A device or a FIFO would be read without end.
	if (!S_ISREG(info.st_mode))
		return B_MEDIA_UNSUPPORTED_FILE;
	// The kind of the file is settled by now, so a refusal here is about permission alone.
	if (access(path.c_str(), R_OK) != 0)
		return B_PERMISSION_DENIED;
	if (S_ISREG(info.st_mode) && info.st_size == 0)
		return B_MEDIA_UNSUPPORTED_FILE;
	return B_OK;
}

}  // namespace

void set_encoder_thread_count(int32 count)
{
	sEncoderThreads = count > 0 ? count : 0;
}

status_t MediaFileData::WritePacket(AVPacket* packet)
{
	// All tracks share one muxer context, which takes one call at a time. The lock also keeps the
	// error check below with the write it belongs to.
	std::lock_guard<std::mutex> lock(writeLock);
	int err = av_interleaved_write_frame(context, packet);
	// A failed write of the buffered output shows in the I/O context.
	if (err >= 0 && context->pb != nullptr && context->pb->error < 0)
		err = context->pb->error;
	return err < 0 ? status_for_averror(err) : B_OK;
}

// A constructor cannot return a status: each failure is noted in init and ends the work. What was
// made so far already hangs on fData, where the destructor finds it.
BMediaFile::BMediaFile(const entry_ref* ref)
	: fData(std::make_unique<MediaFileData>())
{
	init_libraries();
	if (ref == nullptr) {
		fData->init = B_BAD_VALUE;
		return;
	}
	fData->path = ref->path();
	status_t status = check_readable(fData->path);
	if (status != B_OK) {
		fData->init = status;
		return;
	}
	// The file protocol named outright: a path with a colon is still a path.
	std::string url = "file:" + fData->path;
	status = open_file_input(fData->path, &fData->input);
	if (status != B_OK) {
		fData->init = status;
		return;
	}
	const AVInputFormat* probed = nullptr;
	// Probing apart from opening tells the format before any demuxer acts on the content. The
	// library rewinds what it read here, so the demuxer starts at the first byte.
	if (av_probe_input_buffer2(fData->input, &probed, url.c_str(), nullptr, 0, 0) < 0
		|| probed == nullptr) {
		fData->init = B_MEDIA_UNSUPPORTED_FILE;
		return;
	}
	// A list names other files to read: never followed.
	if (is_list_format(probed)) {
		fData->init = B_MEDIA_FILE_IS_A_LIST;
		return;
	}
	AVFormatContext* context = avformat_alloc_context();
	if (context == nullptr) {
		fData->init = B_NO_MEMORY;
		return;
	}
	fData->confinement.url = url;
	// The hooks keep a pointer to the confinement. It is a part of fData, which the destructor
	// leaves in place until the context is closed.
	confine_to_file(context, fData->input, &fData->confinement);
	AVDictionary* options = nullptr;
	// Holds the demuxer to the file protocol, whatever address the movie may name.
	av_dict_set(&options, "protocol_whitelist", "file", 0);
	// On failure the library frees the context itself, so fData->context is set only after
	// success. The input is left open and is closed by the destructor.
	int err = avformat_open_input(&context, url.c_str(), probed, &options);
	av_dict_free(&options);
	if (err < 0) {
		status = status_for_averror(err);
		// A failure without a closer code most likely lies in the content, so it is told as an
		// unsupported file.
		fData->init = status == B_ERROR ? B_MEDIA_UNSUPPORTED_FILE : status;
		return;
	}
	fData->context = context;
	err = avformat_find_stream_info(context, nullptr);
	if (err < 0) {
		fData->init = B_MEDIA_UNSUPPORTED_FILE;
		return;
	}
	for (unsigned i = 0; i < context->nb_streams; i++) {
		AVStream* stream = context->streams[i];
		// Each stream starts switched off, so the demuxer gives no packets of it until this
		// setting is changed.
		stream->discard = AVDISCARD_ALL;
		std::unique_ptr<BMediaTrack> track(new BMediaTrack());
		// The track points back at the file's data without owning it; the file owns the track.
		// Tracks are added in stream order, so both have the same index.
		track->fData->file = fData.get();
		track->fData->stream = stream;
		track->fData->init = B_OK;
		fData->tracks.push_back(std::move(track));
	}
	const AVInputFormat* input = context->iformat;
	memset(&fData->fileFormat, 0, sizeof(fData->fileFormat));
	fData->fileFormat.capabilities = B_READABLE | B_KNOWS_ENCODED_VIDEO | B_KNOWS_ENCODED_AUDIO;
	snprintf(fData->fileFormat.short_name, sizeof(fData->fileFormat.short_name), "%s", input->name);
	snprintf(fData->fileFormat.pretty_name, sizeof(fData->fileFormat.pretty_name), "%s",
		input->long_name != nullptr ? input->long_name : input->name);
	fData->init = B_OK;
}

// The checks that can refuse the request come before avio_open, which empties a file that exists
// already. A refused call so leaves the old file as it was.
BMediaFile::BMediaFile(const entry_ref* ref, const media_file_format* format, int32 flags)
	: fData(std::make_unique<MediaFileData>())
{
	init_libraries();
	fData->writing = true;
	if (ref == nullptr || format == nullptr || ref->is_empty()) {
		fData->init = B_BAD_VALUE;
		return;
	}
	fData->path = ref->path();
	// The caller's format serves only by its short name; the full description is filled in from
	// the formats this layer lists.
	if (get_file_format_by_name(format->short_name, &fData->fileFormat) != B_OK) {
		fData->init = B_MEDIA_BAD_FORMAT;
		return;
	}
	struct stat info;
	// A failed stat is not an error here: usually the file does not exist yet, and any other
	// trouble shows when it is opened.
	if (stat(fData->path.c_str(), &info) == 0) {
		if (S_ISDIR(info.st_mode)) {
			fData->init = B_IS_A_DIRECTORY;
			return;
		}
		if (!(flags & B_MEDIA_FILE_REPLACE_MODE)) {
			fData->init = B_FILE_EXISTS;
			return;
		}
	}
	AVFormatContext* context = nullptr;
	int err = avformat_alloc_output_context2(&context, nullptr, format->short_name, fData->path.c_str());
	if (err < 0 || context == nullptr) {
		fData->init = B_MEDIA_BAD_FORMAT;
		return;
	}
	fData->context = context;
	const std::string url = "file:" + fData->path;
	if (prepare_output_file(context, fData->path) != B_OK) {
		fData->init = B_NO_MEMORY;
		return;
	}
	// Formats with this flag do their own output and have no I/O context; CloseFile tests the same
	// flag.
	if (!(context->oformat->flags & AVFMT_NOFILE)) {
		err = avio_open(&context->pb, url.c_str(), AVIO_FLAG_WRITE);
		if (err < 0) {
			fData->init = status_for_averror(err);
			return;
		}
	}
	fData->init = B_OK;
}

BMediaFile::~BMediaFile()
{
	// The trailer needs the tracks and the context, so the file is closed before either goes. The
	// tracks go next, as they point at streams the context owns.
	CloseFile();
	fData->tracks.clear();
	if (fData->context != nullptr) {
		if (fData->writing) {
			if (fData->context->pb != nullptr && !(fData->context->oformat->flags & AVFMT_NOFILE))
				avio_closep(&fData->context->pb);
			avformat_free_context(fData->context);
		} else {
			avformat_close_input(&fData->context);
		}
	}
	// Closed last: the demuxer reads through this input until its context is gone, and closing the
	// context leaves it open.
	close_file_input(&fData->input);
}

status_t BMediaFile::InitCheck() const
{
	return fData->init;
}

status_t BMediaFile::GetFileFormatInfo(media_file_format* outFormat) const
{
	if (outFormat == nullptr)
		return B_BAD_VALUE;
	if (fData->init != B_OK)
		return fData->init;
	*outFormat = fData->fileFormat;
	return B_OK;
}

int32 BMediaFile::CountTracks() const
{
	// A file that failed to open counts no tracks, so a loop over them needs no check of its own.
	return fData->init == B_OK ? int32(fData->tracks.size()) : 0;
}

BMediaTrack* BMediaFile::TrackAt(int32 index)
{
	if (fData->init != B_OK || index < 0 || size_t(index) >= fData->tracks.size())
		return nullptr;
	return fData->tracks[index].get();
}

status_t BMediaFile::ReleaseTrack(BMediaTrack* track)
{
	// Tracks live as long as their file; releasing only checks the pointer.
	for (const auto& t : fData->tracks) {
		// Only the addresses are compared, so a pointer that is no longer valid is not followed.
		if (t.get() == track)
			return B_OK;
	}
	return B_BAD_VALUE;
}

status_t BMediaFile::ReleaseAllTracks()
{
	return B_OK;
}

BMediaTrack* BMediaFile::CreateTrack(media_format* format, const media_codec_info* codec, uint32 flags)
{
	MediaFileData& file = *fData;
	// trackError is set ahead of each group of steps to what a failure there would mean: bad
	// values first, then a codec the container does not take, then memory. A plain return of null
	// so leaves the right reason for TrackError.
	file.trackError = B_BAD_VALUE;
	if (file.init != B_OK || !file.writing || file.headerWritten || file.closed
		|| format == nullptr || codec == nullptr)
		return nullptr;
	if (format->type == B_MEDIA_RAW_AUDIO)
		return CreateSoundTrack(format, codec);
	if (format->type != B_MEDIA_RAW_VIDEO)
		return nullptr;
	const media_raw_video_format& raw = format->u.raw_video;
	int32 width = int32(raw.display.line_width);
	int32 height = int32(raw.display.line_count);
	// Width and height are multiplied as 64-bit numbers: 50000 x 50000 is 2500000000, more than an
	// int32 holds.
	if (raw.display.format != B_RGB32 || width <= 0 || height <= 0 || width > kMaxMediaFrameWidth
		|| height > kMaxMediaFrameHeight || int64(width) * height > kMaxMediaFramePixels)
		return nullptr;
	// 0 leaves the row length open; otherwise rows must follow each other without padding, 7680
	// bytes for a width of 1920.
	if (raw.display.bytes_per_row != 0 && raw.display.bytes_per_row != uint32(width) * 4)
		return nullptr;
	AVRational rate = rational_for_rate(raw.field_rate);
	if (rate.num <= 0)
		return nullptr;

	// The codec must be one this container takes.
	media_format input;
	input.type = B_MEDIA_RAW_VIDEO;
	input.u.raw_video = raw;
	const EncoderEntry* entry = accepted_encoder(file.fileFormat, input, codec->short_name);
	// An encoder in our table may still be absent from the libraries in use, so both lookups must
	// succeed.
	const AVCodec* encoderCodec = avcodec_find_encoder_by_name(codec->short_name);
	file.trackError = B_MEDIA_BAD_FORMAT;
	if (entry == nullptr || encoderCodec == nullptr)
		return nullptr;
	// From here on a failure is the system's (memory, threads).
	file.trackError = B_NO_MEMORY;

	std::unique_ptr<BMediaTrack> track(new BMediaTrack());
	MediaTrackData& d = *track->fData;
	d.file = fData.get();
	d.rawWidth = width;
	d.rawHeight = height;
	d.rawFormat = *format;
	d.encoder = avcodec_alloc_context3(encoderCodec);
	if (d.encoder == nullptr)
		return nullptr;
	AVCodecContext* enc = d.encoder;
	enc->width = width;
	enc->height = height;
	// One tick lasts one frame: at 30000/1001 frames a second it is 1001/30000 of a second, and
	// frames can be timed by their number.
	enc->time_base = av_inv_q(rate);
	enc->framerate = rate;
	enc->pix_fmt = entry->pixelFormat;
	if (raw.pixel_width_aspect > 0 && raw.pixel_height_aspect > 0)
		enc->sample_aspect_ratio = AVRational{raw.pixel_width_aspect, raw.pixel_height_aspect};
	// The encoder chooses its threads (as the ffmpeg CLI lets it): it is a
	// render's largest share of the work, and its frame threads wait on each
	// other, so a share of the cores leaves them idle.
	// A count set for repeatable output holds (but not where the libraries
	// must stay on the calling thread).
	enc->thread_count = kCodecThreads == 1 || sEncoderThreads == 0 ? kCodecThreads
		: sEncoderThreads.load();
	if (entry->qscale > 0) {
		enc->flags |= AV_CODEC_FLAG_QSCALE;
		// The library counts quality in lambda units, 118 to a quantiser step: a qscale of 2
		// becomes 236.
		enc->global_quality = entry->qscale * FF_QP2LAMBDA;
	}
	// Such containers keep the codec's headers once, apart from the pictures. The encoder must
	// know this before it opens, as it makes those headers then.
	if (file.context->oformat->flags & AVFMT_GLOBALHEADER)
		enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
	tag_output_colour(enc);
	d.encoderCodec = encoderCodec;
	d.encoderPixelFormat = enc->pix_fmt;
	const std::string optionText = entry->options;
	// Captures by value, as it may still be running on the other thread after this function has
	// returned.
	auto open = [enc, encoderCodec, optionText]() {
		AVDictionary* options = nullptr;
		if (!optionText.empty())
			av_dict_parse_string(&options, optionText.c_str(), "=", ":", 0);
		const int err = avcodec_open2(enc, encoderCodec, &options);
		// Options the encoder did not take are left in the dictionary and go with it.
		av_dict_free(&options);
		return err;
	};
	if (flags & B_MEDIA_OPEN_ENCODER_ALONGSIDE) {
		// The stream is made now, in the order of the tracks; the encoder
		// opens meanwhile (a large picture's encoder takes a while).
		d.stream = avformat_new_stream(file.context, nullptr);
		if (d.stream == nullptr)
			return nullptr;
		d.init = B_OK;
		// Points at the data, not at the local track pointer, which is moved into the file's list
		// while the thread may be at work.
		MediaTrackData* data = &d;
		try {
			d.opening = std::thread([data, open] { data->openError = open(); });
		} catch (...) {
			d.openError = open();
		}
	} else {
		d.openError = open();
		// The stream is made only after the encoder has opened: a stream cannot be taken out of
		// the context again, so a refused encoder must not leave one.
		if (d.openError >= 0) {
			d.stream = avformat_new_stream(file.context, nullptr);
			if (d.stream == nullptr)
				return nullptr;
		}
		const status_t status = d.FinishEncoder();
		if (status != B_OK) {
			file.trackError = status;
			return nullptr;
		}
	}
	file.trackError = B_OK;
	// A track sits at the index of its stream, whatever order they were finished in. Entries
	// skipped by the resize are null, so loops over the tracks test for that.
	if (file.tracks.size() <= size_t(d.stream->index))
		file.tracks.resize(d.stream->index + 1);
	file.tracks[d.stream->index] = std::move(track);
	return file.tracks[d.stream->index].get();
}

status_t MediaTrackData::Opened()
{
	// Joining makes openError and the opened encoder visible to this thread. It happens once:
	// later calls find nothing to join and return the status kept in init.
	if (opening.joinable()) {
		opening.join();
		init = FinishEncoder();
		if (init != B_OK)
			file->trackError = init;
	}
	return init;
}

// Needs an encoder whose opening has ended, with the result in openError. It fills in the stream
// from the encoder and starts the encoding thread.
status_t MediaTrackData::FinishEncoder()
{
	AVCodecContext* enc = encoder;
	const int err = openError;
	if (err < 0) {
		// Two codes mean something particular here. A refused value says that the encoder cannot
		// take this picture or setting, and EAGAIN that a thread could not be started, where
		// status_for_averror would answer B_WOULD_BLOCK.
		return err == AVERROR(EINVAL) || err == AVERROR_PATCHWELCOME ? B_MEDIA_BAD_FORMAT
			: err == AVERROR(EAGAIN) ? B_NO_MORE_THREADS : status_for_averror(err);
	}
	// The copy includes the headers the encoder made while opening, so it cannot come earlier.
	if (stream == nullptr || avcodec_parameters_from_context(stream->codecpar, enc) < 0)
		return B_NO_MEMORY;
	const AVRational rate = enc->framerate;
	// A wish only: the muxer may choose another time base when the header is written.
	stream->time_base = enc->time_base;
	stream->avg_frame_rate = rate;
	stream->sample_aspect_ratio = enc->sample_aspect_ratio;
	prepare_output_stream(file->context, stream, rate);

	const int32 width = rawWidth, height = rawHeight;
	// BGR0 is B_RGB32's own layout: those frames are taken as they are.
	if (enc->pix_fmt != AV_PIX_FMT_BGRA && enc->pix_fmt != AV_PIX_FMT_BGR0) {
		// Same size, colour only: the plain (vectorised) path.
		SwsContext* converter = sws_getContext(width, height, AV_PIX_FMT_BGRA, width, height,
			enc->pix_fmt, SWS_BICUBIC, nullptr, nullptr, nullptr);
		// A trial to find out now, not at the first frame, whether the library can do this
		// conversion. The context is freed at once.
		if (converter == nullptr)
			return B_NO_MEMORY;
		sws_freeContext(converter);
		encodeConverts = true;
		encodeConverter.SetColours(PictureColour{SWS_CS_ITU601, true},
			output_colour(width, height, enc->pix_fmt));
	}
	MediaTrackData* data = this;
	// Comes last, when the fields Encode may use are set. The thread holds a plain pointer to this
	// data, so it must end before the data goes.
	encoderThread = std::make_unique<EncoderThread>(
		[data](AVFrame* frame) { return data->Encode(frame); }, enc->pix_fmt, width, height,
		kEncoderFrames);
	init = B_OK;
	return B_OK;
}

status_t BMediaFile::TrackError() const
{
	return fData->trackError;
}

status_t BMediaFile::SetTag(const char* key, const char* value)
{
	MediaFileData& file = *fData;
	if (file.init != B_OK)
		return file.init;
	// Tags are written with the header, so a later one would be lost; it is refused instead.
	if (!file.writing || file.headerWritten || key == nullptr || value == nullptr)
		return B_NOT_ALLOWED;
	// The library copies both strings. A key set before gets the new value.
	return av_dict_set(&file.context->metadata, key, value, 0) < 0 ? B_NO_MEMORY : B_OK;
}

std::string BMediaFile::ReadTag(const char* key) const
{
	if (fData->init != B_OK || fData->context == nullptr || key == nullptr)
		return std::string();
	// Without flags the case of the key does not matter: `title` finds `TITLE` as well.
	const AVDictionaryEntry* entry = av_dict_get(fData->context->metadata, key, nullptr, 0);
	return entry != nullptr && entry->value != nullptr ? entry->value : std::string();
}

status_t BMediaFile::CommitHeader()
{
	MediaFileData& file = *fData;
	if (file.init != B_OK)
		return file.init;
	if (!file.writing || file.closed)
		return B_NOT_ALLOWED;
	// Asking again is harmless: the header is written once.
	if (file.headerWritten)
		return B_OK;
	if (file.context->nb_streams == 0)
		return B_NO_INIT;
	return file.WriteHeader();
}

status_t MediaFileData::WriteHeader()
{
	if (headerWritten)
		return B_OK;
	for (const auto& track : tracks) {
		if (track && track->fData->encoder != nullptr) {
			// The muxer reads each stream's parameters when it writes the header, and an encoder
			// still opening has not filled them in yet. The first one that failed stops the
			// header.
			const status_t opened = track->fData->Opened();
			if (opened != B_OK)
				return opened;
		}
	}
	// QuickTime and MPEG-4 keep tags of other names only when asked to.
	AVDictionary* options = nullptr;
	if (context->metadata != nullptr && (strcmp(context->oformat->name, "mov") == 0
			|| strcmp(context->oformat->name, "mp4") == 0))
		av_dict_set(&options, "movflags", "use_metadata_tags", 0);
	int err = avformat_write_header(context, &options);
	av_dict_free(&options);
	if (err < 0)
		return status_for_averror(err);
	// Set only on success, as CloseFile flushes the tracks and writes the trailer only after a
	// header.
	headerWritten = true;
	return B_OK;
}

status_t BMediaFile::CloseFile()
{
	MediaFileData& file = *fData;
	// A file read, or one closed already, has nothing left to do and gives B_OK; one that could
	// not be created gives its error again.
	if (!file.writing || file.init != B_OK || file.closed)
		return file.init == B_OK || !file.writing ? B_OK : file.init;
	status_t status = B_OK;
	// A file with tracks but no header yet still gets one, so that it can be closed as a whole
	// file.
	if (!file.headerWritten && file.context->nb_streams > 0)
		status = CommitHeader();
	if (file.headerWritten) {
		for (const auto& track : file.tracks) {
			if (track && track->fData->encoder != nullptr) {
				// The encoder is used by its thread until the queue is empty. Only then may the
				// call without a frame, which fetches what the encoder still holds, run on this
				// thread.
				status_t flushed = track->fData->encoderThread->Drain();
				if (flushed == B_OK)
					flushed = track->fData->Encode(nullptr);
				// The first error is the one returned, but the remaining tracks are still flushed
				// and the file is still closed.
				if (status == B_OK)
					status = flushed;
			}
			if (track && track->fData->sound != nullptr) {
				status_t flushed = track->fData->sound->Finish();
				if (status == B_OK)
					status = flushed;
			}
		}
		// Must follow every flush, as no packet can be written after the trailer.
		int err = av_write_trailer(file.context);
		if (err < 0 && status == B_OK)
			status = status_for_averror(err);
	}
	if (file.context->pb != nullptr && !(file.context->oformat->flags & AVFMT_NOFILE)) {
		// Pushes out the bytes still buffered, so that a full disk, say, shows in the error field
		// before the context is gone.
		avio_flush(file.context->pb);
		if (file.context->pb->error < 0 && status == B_OK)
			status = status_for_averror(file.context->pb->error);
		int err = avio_closep(&file.context->pb);
		if (err < 0 && status == B_OK)
			status = status_for_averror(err);
	}
	// Set after a failure too: a second call, such as the destructor's, must not write another
	// trailer.
	file.closed = true;
	return status;
}
