/*
 * Deinterlaces decoded frames with libavfilter's bwdif filter, using a library loaded at run time
 * so that the program starts without it. Make builds a graph of source, filter and sink for one
 * frame size and pixel format, and must succeed before Push or Pull is called. Frames go in
 * through Push and come out through Pull, which answers B_WOULD_BLOCK when it needs more input.
 * Finish marks the end of the input, after which Pull hands out what the filter still holds and
 * then B_LAST_BUFFER_ERROR.
 */
#include "platform/mediafile/Deinterlacer.h"

#include <dlfcn.h>

#include <cstdio>
#include <mutex>
#include <string>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

namespace mediafile {

namespace {

// The filter library's functions that a deinterlacer calls.
struct FilterLibrary {
	decltype(&avfilter_graph_alloc) graphAlloc = nullptr;
	decltype(&avfilter_graph_free) graphFree = nullptr;
	decltype(&avfilter_get_by_name) getByName = nullptr;
	decltype(&avfilter_graph_create_filter) createFilter = nullptr;
	decltype(&avfilter_link) link = nullptr;
	decltype(&avfilter_graph_config) config = nullptr;
	decltype(&av_buffersrc_add_frame_flags) addFrame = nullptr;
	decltype(&av_buffersink_get_frame) getFrame = nullptr;
	bool loaded = false;
};

template <typename Function>
bool resolve(void* handle, const char* name, Function* out)
{
	*out = reinterpret_cast<Function>(dlsym(handle, name));
	return *out != nullptr;
}

// The library these headers belong to, loaded once.
const FilterLibrary& filter_library()
{
	static FilterLibrary library;
	static std::once_flag once;
	// Runs once for the whole process, so a failed load is remembered too and each later Make
	// returns false without trying again.
	std::call_once(once, [] {
		// The major version comes from the headers compiled against, so the structures used here
		// match the library's: major 9 asks for libavfilter.so.9.
		const std::string name = "libavfilter.so." + std::to_string(LIBAVFILTER_VERSION_MAJOR);
		void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
		if (handle == nullptr)
			return;
		FilterLibrary& l = library;
		// Stops at the first name not found, leaving `loaded` false; callers then never meet a
		// table with gaps.
		l.loaded = resolve(handle, "avfilter_graph_alloc", &l.graphAlloc)
			&& resolve(handle, "avfilter_graph_free", &l.graphFree)
			&& resolve(handle, "avfilter_get_by_name", &l.getByName)
			&& resolve(handle, "avfilter_graph_create_filter", &l.createFilter)
			&& resolve(handle, "avfilter_link", &l.link)
			&& resolve(handle, "avfilter_graph_config", &l.config)
			&& resolve(handle, "av_buffersrc_add_frame_flags", &l.addFrame)
			&& resolve(handle, "av_buffersink_get_frame", &l.getFrame);
	});
	return library;
}

}  // namespace

Deinterlacer::~Deinterlacer()
{
	Reset();
}

void Deinterlacer::Reset()
{
	// Freeing the graph also frees its filters, so fIn and fOut are merely cleared. A graph exists
	// only if the library loaded, so graphFree is set here.
	if (fGraph != nullptr)
		filter_library().graphFree(&fGraph);
	fGraph = nullptr;
	fIn = nullptr;
	fOut = nullptr;
	fFinished = false;
}

bool Deinterlacer::Make(const AVFrame* frame, AVRational timeBase)
{
	Reset();
	const FilterLibrary& l = filter_library();
	if (!l.loaded)
		return false;
	fGraph = l.graphAlloc();
	if (fGraph == nullptr)
		return false;
	fGraph->nb_threads = codec_threads(kDecoderThreads);
	char args[256];
	// An unknown aspect has a zero numerator; the source filter is given square pixels instead.
	const AVRational sar = frame->sample_aspect_ratio.num > 0 ? frame->sample_aspect_ratio
		: AVRational{1, 1};
	snprintf(args, sizeof(args), "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=%d/%d",
		frame->width, frame->height, frame->format, timeBase.num, timeBase.den, sar.num, sar.den);
	const AVFilter* bwdif = l.getByName("bwdif");
	AVFilterContext* deinterlace = nullptr;
	// The steps run in order and stop at the first failure; Reset then frees whatever part of the
	// graph was built. send_frame gives one frame out per frame in, and deint=interlaced leaves
	// frames not marked as interlaced alone.
	if (bwdif == nullptr
		|| l.createFilter(&fIn, l.getByName("buffer"), "in", args, nullptr, fGraph) < 0
		|| l.createFilter(&deinterlace, bwdif, "deinterlace",
			"mode=send_frame:parity=auto:deint=interlaced", nullptr, fGraph) < 0
		|| l.createFilter(&fOut, l.getByName("buffersink"), "out", nullptr, nullptr, fGraph) < 0
		|| l.link(fIn, 0, deinterlace, 0) < 0 || l.link(deinterlace, 0, fOut, 0) < 0
		|| l.config(fGraph, nullptr) < 0) {
		Reset();
		return false;
	}
	return true;
}

status_t Deinterlacer::Push(AVFrame* frame)
{
	// KEEP_REF leaves the caller's reference in place; without it the filter would take the frame
	// over and leave it blank.
	return filter_library().addFrame(fIn, frame, AV_BUFFERSRC_FLAG_KEEP_REF) < 0 ? B_BAD_DATA : B_OK;
}

status_t Deinterlacer::Pull(AVFrame* frame)
{
	const int err = filter_library().getFrame(fOut, frame);
	if (err >= 0)
		return B_OK;
	if (err == AVERROR_EOF)
		return B_LAST_BUFFER_ERROR;
	// No frame is ready. Before Finish another Push may help; afterwards no input can come, so the
	// same answer means the end.
	if (err == AVERROR(EAGAIN))
		return fFinished ? B_LAST_BUFFER_ERROR : B_WOULD_BLOCK;
	return B_BAD_DATA;
}

void Deinterlacer::Finish()
{
	fFinished = true;
	// Refused only when the graph has failed: then nothing more comes out.
	if (filter_library().addFrame(fIn, nullptr, 0) < 0)
		Reset();
}

}  // namespace mediafile
