/*
 * Joins encoded video by moving packets from one container to another and giving them new time
 * stamps. ChunkSource opens an input and walks its video packets, turning each show time into a
 * frame index counted from the first packet. get_encoded_video_info uses that walk to measure a
 * source, and its reorder result is what SetReorder expects. BMediaChunkCopier sets up the output
 * track from a model file, then CopyVideoChunks runs the same walk for each source, with one
 * decode counter shared by all the copies.
 */
#include "platform/mediafile/ChunkCopy.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/mediafile/FFmpegSupport.h"
#include "platform/mediafile/MediaFilePrivate.h"

using namespace mediafile;

namespace {

// An input file opened for its chunks only.
struct ChunkSource {
	AVFormatContext* context = nullptr;
	AVStream* stream = nullptr;

	~ChunkSource()
	{
		if (context != nullptr)
			avformat_close_input(&context);
	}

	status_t Open(const char* path)
	{
		init_libraries();
		if (path == nullptr || path[0] == '\0')
			return B_BAD_VALUE;
		AVDictionary* options = nullptr;
		// Only the file protocol may be opened, also for anything the container refers to. The
		// "file:" prefix keeps a path with a colon in it from being read as another protocol.
		av_dict_set(&options, "protocol_whitelist", "file", 0);
		std::string url = std::string("file:") + path;
		int err = avformat_open_input(&context, url.c_str(), nullptr, &options);
		av_dict_free(&options);
		if (err < 0) {
			context = nullptr;
			status_t status = status_for_averror(err);
			// The general error is narrowed to an unsupported file; more specific ones, such as a
			// missing file, keep their own status.
			return status == B_ERROR ? B_MEDIA_UNSUPPORTED_FILE : status;
		}
		if (avformat_find_stream_info(context, nullptr) < 0)
			return B_MEDIA_UNSUPPORTED_FILE;
		int index = av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
		if (index < 0)
			return B_STREAM_NOT_FOUND;
		stream = context->streams[index];
		// The demuxer may now drop the other streams' packets. ForEachChunk still checks the
		// stream index, so it does not depend on this.
		for (unsigned i = 0; i < context->nb_streams; i++) {
			if (int(i) != index)
				context->streams[i]->discard = AVDISCARD_ALL;
		}
		return B_OK;
	}

	// The chunks in file order with their show times in frames from the first.
	struct Chunk {
		AVPacket* packet;
		int64 frame;
	};
	// Calls `each` with the packet and its frame index until the file ends or a status other than
	// B_OK comes back. The packet is unreferenced after each call, so a callback that wants to
	// keep the data must take its own reference.
	template <typename Each>
	status_t ForEachChunk(AVRational frameBase, Each each)
	{
		AVPacket* packet = av_packet_alloc();
		if (packet == nullptr)
			return B_NO_MEMORY;
		status_t status = B_OK;
		int64 origin = INT64_MIN;
		while (status == B_OK) {
			int err = av_read_frame(context, packet);
			if (err == AVERROR_EOF)
				break;
			if (err < 0) {
				status = status_for_averror(err);
				break;
			}
			if (packet->stream_index == stream->index) {
				// Without a show time the chunk has no place on the frame grid, so the walk ends
				// with an error instead of guessing one.
				if (packet->pts == AV_NOPTS_VALUE) {
					status = B_MEDIA_BAD_FORMAT;
				} else {
					// Rounds to the nearest frame, which absorbs coarse container time stamps.
					// With a time base of 1/90000 and a frame base of 1/25, a pts of 7200 becomes
					// frame 2.
					int64 frame = av_rescale_q_rnd(packet->pts, stream->time_base, frameBase,
						AVRounding(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
					// The first chunk in file order defines frame 0, so a source whose times start
					// late still begins at its firstFrame in the joined track.
					if (origin == INT64_MIN)
						origin = frame;
					status = each(packet, frame - origin);
				}
			}
			av_packet_unref(packet);
		}
		av_packet_free(&packet);
		return status;
	}
};

// The decoder-facing parameters, in a form two files compare by.
std::string parameter_text(const AVCodecParameters* p, AVRational aspect)
{
	char text[512];
	snprintf(text, sizeof(text),
		"codec %s, %dx%d, pixel format %s, profile %d, level %d, aspect %d:%d, "
		"colour %d/%d/%d/%d, field order %d, %d bits per sample, ",
		avcodec_get_name(p->codec_id), p->width, p->height,
		av_get_pix_fmt_name(AVPixelFormat(p->format)) != nullptr
			? av_get_pix_fmt_name(AVPixelFormat(p->format)) : "none",
		p->profile, p->level, aspect.num, aspect.den, p->color_range, p->color_primaries,
		p->color_trc, p->color_space, p->field_order, p->bits_per_raw_sample);
	std::string all(text);
	// The stream headers (parameter sets) themselves.
	all += "header";
	static const char kHex[] = "0123456789abcdef";
	for (int i = 0; i < p->extradata_size; i++) {
		// Two digits per byte, high half first: 0x1f is added as "1f". Any difference in the
		// headers therefore makes the texts differ.
		all += kHex[p->extradata[i] >> 4];
		all += kHex[p->extradata[i] & 15];
	}
	return all;
}

}  // namespace

status_t
get_encoded_video_info(const char* path, const char* tagKey, encoded_video_info* info)
{
	if (info == nullptr)
		return B_BAD_VALUE;
	*info = encoded_video_info();
	ChunkSource source;
	status_t status = source.Open(path);
	if (status != B_OK)
		return status;
	const AVCodecParameters* p = source.stream->codecpar;
	info->codec = avcodec_get_name(p->codec_id);
	AVRational aspect = p->sample_aspect_ratio;
	// A zero numerator means the aspect is unknown. Taking it as 1:1 lets such a file match one
	// that states square pixels.
	if (aspect.num == 0)
		aspect = AVRational{1, 1};
	info->parameters = parameter_text(p, aspect);
	if (tagKey != nullptr) {
		const AVDictionaryEntry* entry = av_dict_get(source.context->metadata, tagKey, nullptr, 0);
		if (entry != nullptr && entry->value != nullptr)
			info->tag = entry->value;
	}
	AVRational frameBase = av_inv_q(source.stream->avg_frame_rate.num > 0
		? source.stream->avg_frame_rate : source.stream->r_frame_rate);
	if (frameBase.num <= 0 || frameBase.den <= 0)
		return B_MEDIA_BAD_FORMAT;
	int64 count = 0;
	status = source.ForEachChunk(frameBase, [&](AVPacket* packet, int64 frame) {
		if (count == 0)
			info->starts_on_key_frame = (packet->flags & AV_PKT_FLAG_KEY) != 0;
		// How far a chunk's place in decode order runs ahead of its show index, at its largest.
		// Chunks showing frames 0, 3, 1, 2 give 0, -2, 1, 1, so reorder is 1.
		info->reorder = std::max(info->reorder, count - frame);
		count++;
		return B_OK;
	});
	info->frames = count;
	return status;
}

// The state behind the copier. `stream` belongs to the format context of `file`, so it is good
// only as long as that context is.
struct ChunkCopierData {
	status_t init = B_NO_INIT;
	std::unique_ptr<BMediaFile> file;
	AVStream* stream = nullptr;
	AVRational frameBase{1, 25};
	int64 reorder = 0;
	int64 nextDecode = 0;  // chunks written so far
};

BMediaChunkCopier::BMediaChunkCopier(const entry_ref* ref, const media_file_format* format,
	const char* model, double frameRate)
	: fData(std::make_unique<ChunkCopierData>())
{
	init_libraries();
	ChunkCopierData& d = *fData;
	if (ref == nullptr || format == nullptr || ref->is_empty() || frameRate <= 0) {
		d.init = B_BAD_VALUE;
		return;
	}
	d.frameBase = av_inv_q(rational_for_rate(frameRate));
	ChunkSource source;
	// The model is needed only in the constructor: its parameters are copied into the new stream,
	// and `source` closes on return.
	status_t status = source.Open(model);
	if (status != B_OK) {
		d.init = status;
		return;
	}
	d.file = std::make_unique<BMediaFile>(ref, format, B_MEDIA_FILE_REPLACE_MODE);
	if (d.file->InitCheck() != B_OK) {
		d.init = d.file->InitCheck();
		return;
	}
	AVFormatContext* context = d.file->fData->context;
	d.stream = avformat_new_stream(context, nullptr);
	if (d.stream == nullptr || avcodec_parameters_copy(d.stream->codecpar, source.stream->codecpar) < 0) {
		d.init = B_NO_MEMORY;
		return;
	}
	// The container chooses its own tag for the codec.
	d.stream->codecpar->codec_tag = 0;
	// The query answers 1 for a codec the container can hold, 0 for one it cannot and a negative
	// value when it does not know; the last two are both refused.
	if (avformat_query_codec(context->oformat, d.stream->codecpar->codec_id,
			FF_COMPLIANCE_NORMAL) != 1) {
		d.init = B_MEDIA_BAD_FORMAT;
		return;
	}
	d.stream->time_base = d.frameBase;
	d.stream->avg_frame_rate = av_inv_q(d.frameBase);
	d.stream->sample_aspect_ratio = source.stream->codecpar->sample_aspect_ratio;
	prepare_output_stream(context, d.stream, d.stream->avg_frame_rate);
	d.init = B_OK;
}

BMediaChunkCopier::~BMediaChunkCopier() = default;

status_t
BMediaChunkCopier::InitCheck() const
{
	return fData->init;
}

BMediaFile*
BMediaChunkCopier::File() const
{
	return fData->file.get();
}

void
BMediaChunkCopier::SetReorder(int64 reorder)
{
	// Must stay fixed once copying starts. Going from 0 to 1 after 100 chunks would give the next
	// one decode time 99 again, and decode times have to rise.
	fData->reorder = std::max<int64>(0, reorder);
}

status_t
BMediaChunkCopier::CopyVideoChunks(const char* path, int64 firstFrame)
{
	ChunkCopierData& d = *fData;
	if (d.init != B_OK)
		return d.init;
	// Comes before any packet, since writing the header may change the stream's time_base, which
	// the rescaling below reads.
	status_t status = d.file->CommitHeader();
	if (status != B_OK)
		return status;
	ChunkSource source;
	status = source.Open(path);
	if (status != B_OK)
		return status;
	// Indices are counted at the source's own rate and then placed unchanged on the output's grid,
	// so frame k stays frame k even where the two rates differ.
	AVRational sourceBase = av_inv_q(source.stream->avg_frame_rate.num > 0
		? source.stream->avg_frame_rate : source.stream->r_frame_rate);
	if (sourceBase.num <= 0 || sourceBase.den <= 0)
		return B_MEDIA_BAD_FORMAT;
	// Show times are the frame's index on the grid; decode times count the
	// chunks, less the most any chunk is decoded early, so that they rise
	// across the joins and never pass a show time.
	return source.ForEachChunk(sourceBase, [&](AVPacket* packet, int64 frame) {
		packet->stream_index = d.stream->index;
		packet->pts = firstFrame + frame;
		// With reorder 1, chunks showing 0, 3, 1, 2 get decode times -1, 0, 1, 2, none later than
		// its show time. After a source of 100 chunks the next one starts at 99.
		packet->dts = d.nextDecode - d.reorder;
		packet->duration = 1;
		// The byte position referred to the source file and means nothing in the new one.
		packet->pos = -1;
		d.nextDecode++;
		av_packet_rescale_ts(packet, d.frameBase, d.stream->time_base);
		return d.file->fData->WritePacket(packet);
	});
}

status_t
BMediaChunkCopier::CloseFile()
{
	ChunkCopierData& d = *fData;
	if (d.init != B_OK)
		return d.init;
	return d.file->CloseFile();
}
